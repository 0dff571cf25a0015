/*
 * Checks which language file LoadTextTable opens and which language it leaves in OSEnv. A case
 * writes small ini files, picks a platform and a language, loads, and reads a key whose value is
 * the name of the file it came from. The table pTexts is global, so the fixture deletes it when a
 * test ends. The last test reads the demo data instead of written files.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Env.h"
#include "FileLayer.h"
#include "IniFile.h"
#include "Language.h"
#include "StartupFixture.h"
#include "StringUtil.h"
#include "TextTable.h"

namespace {

class TextTableTest : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        files = new CXFile("", "");
        ASSERT_NE(files, nullptr);
    }
    void TearDown() override
    {
        // The table goes before the file layer, and the pointer is cleared because it is global
        // and would otherwise dangle into the next test.
        delete pTexts;
        pTexts = nullptr;
        delete files;
        StartupTest::TearDown();
    }

    // Each table names itself under the key "WHICH" in its language's section.
    void WriteTable(const std::string& name, const std::string& code)
    {
        WriteFile("Data/Res/Cfg/" + name, "[" + code + "]\r\nWHICH=" + name + "\r\n");
    }

    std::string Loaded()
    {
        // Tells a missing table from a table without the key: the second gives the empty default,
        // which the cases with no usable file expect.
        if (!pTexts)
            return "<no table>";
        char sz[64];
        // Looking in the section of the current code also checks that szLangCode agrees with the
        // file: after falling back to English the key is found only under [en].
        pTexts->GetString(OSEnv.szLangCode, "WHICH", "", sz, sizeof(sz));
        return sz;
    }

    CXFile* files = nullptr;
};

struct TextCase {
    const char* szWhat;
    DWORD dwPlatform;
    const char* szLang;   // chosen through SetLanguage
    const char* szForced; // then set as a forced code outside the table, or null
    std::vector<std::pair<std::string, std::string>> tables; // file name, section
    std::string loaded;
    DWORD dwLanguage;
    const char* szLangCode;
    const char* szEncoding;
};

} // namespace

TEST_F(TextTableTest, OrderAndFallback)
{
    const DWORD PC = 0x00000001, PC2 = 0x00000010, MOBILE = 0x10000000;
    // For pl on a PC the search ends at Textsen.ini, since neither a pl table nor TextsenPC.ini
    // exists, and the language drops to 0. Off the PC, the PC names are skipped even if nothing
    // else exists.
    const TextCase cases[] = {
        {"PC table first", PC, "de", nullptr, {{"TextsdePC.ini", "de"}, {"Textsde.ini", "de"}}, "TextsdePC.ini", 1,
         "de", "windows-1252"},
        {"either PC bit", PC2, "de", nullptr, {{"TextsdePC.ini", "de"}, {"Textsde.ini", "de"}}, "TextsdePC.ini", 1,
         "de", "windows-1252"},
        {"PC without its own table", PC, "ru", nullptr, {{"Textsru.ini", "ru"}}, "Textsru.ini", 6, "ru",
         "windows-1251"},
        {"not a PC", MOBILE, "de", nullptr, {{"TextsdePC.ini", "de"}, {"Textsde.ini", "de"}}, "Textsde.ini", 1, "de",
         "windows-1252"},
        {"language 0 on PC", PC, "de", nullptr, {{"TextsenPC.ini", "en"}, {"Textsen.ini", "en"}}, "TextsenPC.ini", 0,
         "en", "windows-1252"},
        {"language 0 plain table on PC", PC, "pl", nullptr, {{"Textsen.ini", "en"}}, "Textsen.ini", 0, "en",
         "windows-1252"},
        {"language 0 not a PC", MOBILE, "de", nullptr, {{"TextsdePC.ini", "de"}, {"Textsen.ini", "en"}},
         "Textsen.ini", 0, "en", "windows-1252"},
        {"no table anywhere", PC, "de", nullptr, {}, "", 0, "en", "windows-1252"},
        {"PC tables only, not a PC", MOBILE, "de", nullptr, {{"TextsdePC.ini", "de"}, {"TextsenPC.ini", "en"}}, "", 0,
         "en", "windows-1252"},
        {"forced code with its table", PC, "de", "xx", {{"Textsxx.ini", "xx"}, {"TextsenPC.ini", "en"}},
         "Textsxx.ini", 1, "xx", "windows-1252"},
        {"forced code without a table", PC, "de", "xx", {{"TextsenPC.ini", "en"}}, "TextsenPC.ini", 0, "en",
         "windows-1252"},
        {"names in another letter case", PC, "de", nullptr, {{"TEXTSDEPC.INI", "de"}}, "TEXTSDEPC.INI", 1, "de",
         "windows-1252"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.szWhat);
        // Files left from the case before could satisfy this one: an old TextsdePC.ini would win
        // where the fallback to English is expected.
        RemoveFile("Data");
        for (const auto& [name, section] : c.tables)
            WriteTable(name, section);
        OSEnv.dwPlatform = c.dwPlatform;
        SetLanguage(c.szLang);
        // Set after SetLanguage, so dwLanguage keeps the earlier choice: de then xx expects 1
        // beside the code xx, but 0 and en if xx has no table.
        if (c.szForced)
            StrCopy(OSEnv.szLangCode, c.szForced);
        LoadTextTable();
        EXPECT_EQ(Loaded(), c.loaded);
        EXPECT_EQ(OSEnv.dwLanguage, c.dwLanguage);
        EXPECT_STREQ(OSEnv.szLangCode, c.szLangCode);
        EXPECT_STREQ(OSEnv.szEncoding, c.szEncoding);
    }
}

TEST_F(TextTableTest, ReloadReplacesTheTable)
{
    OSEnv.dwPlatform = 0x1;
    WriteFile("Data/Res/Cfg/TextsdePC.ini", "[de]\nONLY_DE=1\n");
    WriteFile("Data/Res/Cfg/TextsenPC.ini", "[en]\nONLY_EN=1\n");
    SetLanguage("de");
    LoadTextTable();
    ASSERT_NE(pTexts, nullptr);
    EXPECT_EQ(pTexts->GetInt("de", "ONLY_DE", 0), 1);

    SetLanguage("en");
    LoadTextTable();
    ASSERT_NE(pTexts, nullptr);
    // The default 0 shows that the old table is gone, not merged with the new one.
    EXPECT_EQ(pTexts->GetInt("de", "ONLY_DE", 0), 0);
    EXPECT_EQ(pTexts->GetInt("en", "ONLY_EN", 0), 1);
}

TEST_F(TextTableTest, DemoTableIsUtf8)
{
    const char* szSource = getenv("KEVA_SOURCE_DIR");
    ASSERT_NE(szSource, nullptr);
    files->SetBaseFolder((std::string(szSource) + "/TBKN/Droid/assets/").c_str());
    OSEnv.dwPlatform = 0x1;
    SetLanguage("en");
    LoadTextTable();
    ASSERT_NE(pTexts, nullptr);
    EXPECT_EQ(pTexts->bBOM, 1u);
    char sz[256];
    EXPECT_GT(pTexts->GetString("en", "IDS_BACK_QUIT_GAME", "", sz, sizeof(sz)), 0);
}
