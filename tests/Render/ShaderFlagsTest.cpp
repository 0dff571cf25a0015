/*
 * Checks the two texts that CShaderMaster builds from a flag word: the define lines that
 * GetDefines returns and the bar-separated names from GetFlagNames that also appear in log
 * messages. Both walk one table downwards, so the order of the output follows the position in the
 * table and not the value of the bit.
 */
#include <gtest/gtest.h>

#include <string>

#include "ShaderMaster.h"

TEST(ShaderFlags, DefineTextAndFlagNamesWalkTheTableFromTheTop)
{
    struct Case {
        DWORD dwFlags;
        const char* szDefines;
        const char* szNames;
    } cases[] = {
        {0, "\r\n\r\n", ""},
        {SHADERF_PS, "#define _PS\r\n\r\n\r\n", "SHADERF_PS"},
        {SHADERF_VS | SHADERF_INSTANCING, "#define _VS\r\n#define _INSTANCING\r\n\r\n\r\n",
         "SHADERF_VS | SHADERF_INSTANCING"},
        // 0x40 stands before 0x20 in the table, so the downward walk meets 0x20 first.
        {0x60, "#define _DETAILMAP\r\n#define _LIGHTMAP\r\n\r\n\r\n", "SHADERF_DETAILMAP | SHADERF_LIGHTMAP"},
        {SHADERF_PSSHADOW | SHADERF_SFXPASS2 | SHADERF_LIGHT1,
         "#define _PSSHADOW\r\n#define _SFXPASS2\r\n#define _LIGHT1\r\n\r\n\r\n",
         "SHADERF_PSSHADOW | SHADERF_SFXPASS2 | SHADERF_LIGHT1"},
    };
    // Wrapping the results in std::string compares text instead of addresses. Two extra line ends
    // close every define text, so flag word 0 still yields those, while its name text is empty.
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(CShaderMaster::GetDefines(c.dwFlags)), c.szDefines) << std::hex << c.dwFlags;
        EXPECT_EQ(std::string(CShaderMaster::GetFlagNames(c.dwFlags)), c.szNames) << std::hex << c.dwFlags;
    }
}

TEST(ShaderFlags, EveryBitNamesOneFlagAndLightZeroNeverAppears)
{
    std::string all = CShaderMaster::GetDefines(0xFFFFFFFF);
    size_t lines = 0;
    for (size_t pos = 0; (pos = all.find("#define ", pos)) != std::string::npos; ++pos)
        ++lines;
    // The table runs from entry 0 to entry 32, one more than there are bits, so the _LIGHT0 entry
    // must add no line.
    EXPECT_EQ(lines, 32u);
    EXPECT_EQ(all.find("_LIGHT0"), std::string::npos);
    EXPECT_EQ(all.rfind("#define _PSSHADOW\r\n", 0), 0u) << "entry 32 first";
    EXPECT_NE(all.find("#define _INSTANCING\r\n\r\n\r\n"), std::string::npos) << "entry 0 last";

    std::string names = CShaderMaster::GetFlagNames(0xFFFFFFFF);
    EXPECT_EQ(names.rfind("SHADERF_PSSHADOW | SHADERF_PS | ", 0), 0u);
    EXPECT_EQ(names.find("SHADERF_LIGHT0"), std::string::npos);
}
