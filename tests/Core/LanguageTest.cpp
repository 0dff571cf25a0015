/*
 * Runs the language choice against the table in AppInfo and reads the result back from the global
 * OSEnv, so the order of setup and call matters in every test built on the start-up fixture. A
 * code is looked up in the table, and the entry found supplies the index, the language code and
 * the encoding. SetPlatformInfo makes the same choice while it stores the platform's values and
 * builds the base directory. The last test stands apart: it derives a language code from the
 * process's locale variables, which a guard object puts back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Env.h"
#include "Language.h"
#include "StartupFixture.h"
#include "StringUtil.h"

using LanguageTest = StartupTest;

TEST_F(LanguageTest, ChoiceByCode)
{
    // A code must match an entry as a whole, though not in case: "DE" finds entry 1, while "d" and
    // "deu" match nothing and end at entry 0.
    const struct {
        const char* szCode;
        DWORD dwIndex;
        const char* szLangCode;
        const char* szEncoding;
    } cases[] = {
        {"en", 0, "en", "windows-1252"}, {"de", 1, "de", "windows-1252"}, {"DE", 1, "de", "windows-1252"},
        {"pl", 5, "pl", "windows-1250"}, {"ru", 6, "ru", "windows-1251"}, {"zh", 11, "zh", "gb2312"},
        {"xx", 0, "en", "windows-1252"}, {"", 0, "en", "windows-1252"},   {"d", 0, "en", "windows-1252"},
        {"deu", 0, "en", "windows-1252"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szCode);
        // 99 is no expected index, so a call that left the field untouched would fail even where
        // entry 0 is expected.
        OSEnv.dwLanguage = 99;
        SetLanguage(c.szCode);
        EXPECT_EQ(OSEnv.dwLanguage, c.dwIndex);
        EXPECT_STREQ(OSEnv.szLangCode, c.szLangCode);
        EXPECT_STREQ(OSEnv.szEncoding, c.szEncoding);
        // The banner shows what was asked for, also when it is not offered.
        EXPECT_STREQ(OSEnv.szRequestedLang, c.szCode);
    }
}

TEST_F(LanguageTest, EmptyTableChoosesEntryZero)
{
    // Just the count is cleared. The text of entry 0 stays in the table, which is why "en" can
    // still be read from it.
    AppInfo.nLanguages = 0;
    SetLanguage("de");
    EXPECT_EQ(OSEnv.dwLanguage, 0u);
    EXPECT_STREQ(OSEnv.szLangCode, "en");
}

TEST_F(LanguageTest, GameHookRebuildsTheTableBeforeTheChoice)
{
    // The hook empties AppInfo first, so no built-in entry survives behind the two new ones. "ru"
    // at index 1 instead of 6 shows that the search ran on the rebuilt table.
    pfnReadLanguages = [] {
        AppInfo = {};
        AppInfo.nLanguages = 2;
        StrCopy(AppInfo.Languages.szCode[0], "pl");
        StrCopy(AppInfo.Languages.szCodePage[0], "windows-1250");
        StrCopy(AppInfo.Languages.szCode[1], "ru");
        StrCopy(AppInfo.Languages.szCodePage[1], "windows-1251");
    };
    SetLanguage("ru");
    EXPECT_EQ(OSEnv.dwLanguage, 1u);
    EXPECT_STREQ(OSEnv.szEncoding, "windows-1251");
    SetLanguage("de"); // in the built-in table, not in the product's
    EXPECT_EQ(OSEnv.dwLanguage, 0u);
    EXPECT_STREQ(OSEnv.szLangCode, "pl");
}

TEST_F(LanguageTest, CodePageIsCutToItsField)
{
    // 31 characters go in and 15 come out, which leaves one byte of a 16-byte field for the
    // terminator.
    StrCopy(AppInfo.Languages.szCodePage[1], "a-code-page-name-of-31-chars-xx");
    SetLanguage("de");
    EXPECT_STREQ(OSEnv.szEncoding, "a-code-page-nam");
}

TEST_F(LanguageTest, PlatformInfo)
{
    SetPlatformInfo(9, 1, "fr", "", "");
    EXPECT_EQ(OSEnv.dwSdkLevel, 9u);
    EXPECT_EQ(OSEnv.bEmulator, 1u);
    EXPECT_EQ(OSEnv.dwLanguage, 2u);
    EXPECT_STREQ(OSEnv.szRequestedLang, "fr");
    EXPECT_STREQ(OSEnv.szPackage, "");
    EXPECT_STREQ(OSEnv.szBaseDir, "PLX/TBKN/");
    EXPECT_STREQ(OSEnv.szLocalDir, "");
    EXPECT_EQ(OSEnv.bBackQuits, 1u);

    // The base directory is joined from these two ids, so they must be set before the call: "ACME"
    // and "WUDA" give "ACME/WUDA/".
    StrCopy(AppInfo.szMakerId, "ACME");
    StrCopy(AppInfo.szAppCode, "WUDA");
    SetPlatformInfo(21, 0, "xx", "/data/app/base.apk", "/data/local/");
    EXPECT_EQ(OSEnv.bEmulator, 0u);
    EXPECT_EQ(OSEnv.dwLanguage, 0u);
    EXPECT_STREQ(OSEnv.szPackage, "/data/app/base.apk");
    EXPECT_STREQ(OSEnv.szBaseDir, "ACME/WUDA/");
    EXPECT_STREQ(OSEnv.szLocalDir, "/data/local/");
}

namespace {
// Sets the locale variables for one case and restores them afterwards.
class LocaleVars {
public:
    LocaleVars()
    {
        // The values are copied because a later setenv may invalidate what getenv returned. An
        // empty optional records "not set", which differs from set but empty.
        for (int i = 0; i < 3; ++i) {
            const char* v = getenv(kNames[i]);
            saved[i] = v ? std::optional<std::string>(v) : std::nullopt;
        }
    }
    ~LocaleVars()
    {
        for (int i = 0; i < 3; ++i)
            Set(i, saved[i] ? saved[i]->c_str() : nullptr);
    }
    void Set(int i, const char* value)
    {
        if (value)
            setenv(kNames[i], value, 1);
        else
            unsetenv(kNames[i]);
    }
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};

private:
    std::optional<std::string> saved[3];
};
} // namespace

TEST(SystemLanguage, FromTheLocaleVariables)
{
    // LC_ALL goes before LC_MESSAGES, and that before LANG. An empty variable is passed over, but
    // "C" in LC_ALL ends the search with "en" although LANG names German. Territory and encoding
    // are cut off: "de_DE.UTF-8" gives "de".
    const struct {
        const char* szAll;
        const char* szMessages;
        const char* szLang;
        const char* szExpected;
    } cases[] = {
        {nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, "de_DE.UTF-8", "de"},
        {nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "fr"},
        {"it_IT", "fr_FR", "de_DE", "it"},
        {"", "", "pl_PL", "pl"},
        {nullptr, nullptr, "C", "en"},
        {nullptr, nullptr, "C.UTF-8", "en"},
        {nullptr, nullptr, "POSIX", "en"},
        {"C", nullptr, "de_DE", "en"},
        {nullptr, nullptr, "ru", "ru"},
    };
    LocaleVars vars;
    for (const auto& c : cases) {
        vars.Set(0, c.szAll);
        vars.Set(1, c.szMessages);
        vars.Set(2, c.szLang);
        // The marker makes a call that writes nothing visible.
        char szCode[16] = "??";
        GetSystemLanguage(szCode, sizeof(szCode));
        EXPECT_STREQ(szCode, c.szExpected) << (c.szAll ? c.szAll : "-") << " " << (c.szMessages ? c.szMessages : "-")
                                           << " " << (c.szLang ? c.szLang : "-");
    }
}
