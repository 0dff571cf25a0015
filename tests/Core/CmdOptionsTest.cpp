/*
 * Runs lists of name and value pairs through ApplyCmdOptions and compares the globals OSEnv and
 * AppInfo, and the returned swap value, with what each list should give. The second test covers
 * the number parsers for decimal and hexadecimal text. Together they show that unreadable text
 * leaves the earlier value in place.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CmdOptions.h"
#include "Env.h"
#include "NumberText.h"

namespace {
// The initial values are the outcome of an empty option list, so a case states only what it
// changes.
struct Expect {
    DWORD dwDipSwitch = 0;
    DWORD bFullscreen = 0;
    DWORD dwWidth = 1280;
    DWORD dwHeight = 720;
    DWORD dwColorBits = 16;
    // This one is compared with the return value of ApplyCmdOptions, not with a global.
    DWORD dwSwap = 1;
    DWORD bChild = 0;
};

struct OptionCase {
    const char* szWhat;
    std::vector<tagCMDOPTION> options;
    Expect expect;
};

// Lambdas without captures convert to this plain function pointer, which lets a table row edit a
// default Expect in place.
Expect With(void (*change)(Expect&))
{
    Expect e;
    change(e);
    return e;
}
} // namespace

TEST(CmdOptions, Table)
{
    const OptionCase cases[] = {
        {"defaults", {}, Expect{}},
        {"every option",
         {{"-dipsw", "80000001"},
          {"-f", "1"},
          {"-w", "1024"},
          {"-h", "576"},
          {"-d", "32"},
          {"-s", "0"},
          {"-child", "1"}},
         With([](Expect& e) {
             // The switch word is read as hexadecimal even without "0x", while "1024" for the
             // width is decimal.
             e.dwDipSwitch = 0x80000001;
             e.bFullscreen = 1;
             e.dwWidth = 1024;
             e.dwHeight = 576;
             e.dwColorBits = 32;
             e.dwSwap = 0;
             e.bChild = 1;
         })},
        {"later options win, names ignore case",
         {{"-w", "800"}, {"-W", "1024"}, {"-F", "1"}, {"-f", "0"}},
         With([](Expect& e) { e.dwWidth = 1024; })},
        {"hexadecimal with prefix", {{"-DIPSW", "0x20000000"}}, With([](Expect& e) { e.dwDipSwitch = 0x20000000; })},
        {"decimal stops at the first other character", {{"-h", "600px"}}, With([](Expect& e) { e.dwHeight = 600; })},
        {"missing name or value", {{nullptr, "1"}, {"-f", nullptr}, {"-w", "640"}, {"-w", nullptr}},
         With([](Expect& e) { e.dwWidth = 640; })},
        {"whole names only", {{"-width", "640"}, {"-", "1"}, {"-ff", "1"}, {"child", "1"}}, Expect{}},
        {"no digits leaves the value", {{"-w", "640"}, {"-w", "wide"}, {"-dipsw", "zz"}},
         With([](Expect& e) { e.dwWidth = 640; })},
        {"window size must be positive", {{"-w", "0"}, {"-h", "-5"}}, Expect{}},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.szWhat);
        // Options are written into globals, so both are reset for each case; otherwise a width
        // from one row would still be there in the next.
        OSEnv = {};
        AppInfo = AppInfoDefaults;
        DWORD dwSwap = ApplyCmdOptions(c.options.data(), (int)c.options.size());
        EXPECT_EQ(OSEnv.dwDipSwitch, c.expect.dwDipSwitch);
        EXPECT_EQ(OSEnv.bFullscreen, c.expect.bFullscreen);
        EXPECT_EQ(AppInfo.dwWidth, c.expect.dwWidth);
        EXPECT_EQ(AppInfo.dwHeight, c.expect.dwHeight);
        EXPECT_EQ(AppInfo.dwColorBits, c.expect.dwColorBits);
        EXPECT_EQ(dwSwap, c.expect.dwSwap);
        EXPECT_EQ(OSEnv.bChild, c.expect.bChild);
    }
    // Later tests in the same process should not see the last row's settings.
    OSEnv = {};
    AppInfo = AppInfoDefaults;
}

TEST(NumberText, DecimalAndHex)
{
    // Decimal reading stops at the 'x' of "0x1F" and gives 0, but "ff" has no decimal digit and
    // fails. Values out of range stop at the limits: 99999999999 becomes 2147483647. In
    // hexadecimal a negative text gives 0xFFFFFFFF too; -7 does not wrap to 0xFFFFFFF9.
    const struct {
        const char* szText;
        bool bDec;
        int iDec;
        bool bHex;
        DWORD dwHex;
    } cases[] = {
        {"12", true, 12, true, 0x12},
        {" -7\n", true, -7, true, 0xFFFFFFFFu},
        {"0x1F", true, 0, true, 0x1F},
        {"ff", false, 0, true, 0xFF},
        {"99999999999", true, 2147483647, true, 0xFFFFFFFFu},
        {"-99999999999", true, -2147483647 - 1, true, 0xFFFFFFFFu},
        {"", false, 0, false, 0},
        {"=1", false, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szText);
        // 42 is a marker: after a failed parse the output must still hold it.
        int i = 42;
        DWORD dw = 42;
        EXPECT_EQ(ParseDecimal(c.szText, &i), c.bDec);
        EXPECT_EQ(i, c.bDec ? c.iDec : 42);
        EXPECT_EQ(ParseHex(c.szText, &dw), c.bHex);
        EXPECT_EQ(dw, c.bHex ? c.dwHex : 42u);
    }
}
