/*
 * Checks how the application code in OSEnv is compared and which product values are built in. The
 * first test writes codes into the global and asks both IsApp and IsLauncherApp; the second reads
 * only the table of defaults.
 */
#include <gtest/gtest.h>

#include "Env.h"
#include "StringUtil.h"

TEST(Env, AppCodesCompareByTagOrWholeLauncherName)
{
    // Tags compare four bytes with letter case, so "keva" selects none. The launcher name ignores
    // case but must be complete: "Pivelm" is refused.
    struct Case {
        const char* szCode;
        DWORD dwTag; // the tag it selects, 0 for none
        bool bLauncher;
    } cases[] = {
        {"TBKN", APP_TBKN, false},
        {"KEVA", APP_KEVA, false},
        {"KEVADEM", APP_KEVA, false}, // only the first four bytes count
        {"keva", 0, false},
        {"WUDA", APP_WUDA, false},
        {"TELU", APP_TELU, false},
        {"Pivelmo", 0, true},
        {"PIVELMO", 0, true},
        {"pivelMO", 0, true},
        {"Pivelm", 0, false},
        {"", 0, false},
    };
    const DWORD tags[] = {APP_TBKN, APP_KEVA, APP_WUDA, APP_TELU};
    for (const Case& c : cases) {
        StrCopy(OSEnv.szAppCode, c.szCode);
        // Trying all four tags also proves that a code does not match a second one.
        for (DWORD tag : tags)
            EXPECT_EQ(IsApp(tag), tag == c.dwTag) << c.szCode;
        EXPECT_EQ(IsLauncherApp(), c.bLauncher) << c.szCode;
    }
    StrCopy(OSEnv.szAppCode, "TBKNLONGER");
    EXPECT_STREQ(OSEnv.szAppCode, "TBKNLON") << "at most seven characters";
    // Leaves an empty code behind for tests that run later.
    OSEnv.szAppCode[0] = 0;
}

TEST(Env, ProductDescriptionHasItsBuiltInValues)
{
    // The local name hides the global AppInfo, which other tests may have changed.
    const tagAPPINFO& AppInfo = AppInfoDefaults; // AppInfo starts as a copy
    EXPECT_EQ(AppInfo.dwWidth, 1280u);
    EXPECT_EQ(AppInfo.dwHeight, 720u);
    EXPECT_EQ(AppInfo.dwColorBits, 16u);
    EXPECT_STREQ(AppInfo.szMakerId, "PLX");
    EXPECT_STREQ(AppInfo.szAppCode, "TBKN");
    EXPECT_STREQ(AppInfo.szLibName, "libTBKN.so");
    EXPECT_STREQ(AppInfo.szAssetDir, "KEVA/Assets/");
    EXPECT_STREQ(AppInfo.szTitle, "TBKN");

    ASSERT_EQ(AppInfo.nLanguages, 12u);
    // The position is the language number: "pl" is 5 and "ru" is 6, so reordering the table would
    // renumber languages.
    const char* codes[] = {"en", "de", "fr", "it", "es", "pl", "ru", "nl", "pt", "jp", "ko", "zh"};
    for (int i = 0; i < 12; ++i) {
        EXPECT_STREQ(AppInfo.Languages.szCode[i], codes[i]) << i;
        // Japanese and Korean are listed with windows-1252 as well.
        const char* page = i == 5 ? "windows-1250" : i == 6 ? "windows-1251" : i == 11 ? "gb2312" : "windows-1252";
        EXPECT_STREQ(AppInfo.Languages.szCodePage[i], page) << i;
    }
    // Unused places must be empty strings up to MAX_LANGUAGES.
    for (int i = 12; i < MAX_LANGUAGES; ++i) {
        EXPECT_STREQ(AppInfo.Languages.szCode[i], "") << i;
        EXPECT_STREQ(AppInfo.Languages.szCodePage[i], "") << i;
    }
}
