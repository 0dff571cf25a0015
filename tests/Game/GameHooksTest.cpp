/*
 * Runs the game's start-up and window hooks against small files written to a temporary folder and
 * compares the globals they fill: cv, AppInfo, OSEnv, RenderState and VirtualScreen. Most tests
 * write the meta file with Meta, call one hook and read the results; table tests often call Reset
 * first, because the hooks keep earlier values when a setting is missing. Calls into the window
 * layer end up in Host, where their order can be checked. pFile and pTexts are globals that the
 * fixtures here create, delete and set back to null.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "FileLayer.h"
#include "FrameFactor.h"
#include "GameFixture.h"
#include "GameHooks.h"
#include "Log.h"
#include "IniFile.h"
#include "RenderState.h"
#include "ShaderPrograms.h"
#include "StringUtil.h"
#include "Text.h"
#include "VirtualScreen.h"

namespace {

class ResolutionTest : public GameTest {};

TEST_F(ResolutionTest, SceneWindowMenuAndSafeFrameFollowTheEnabledEntries)
{
    // One requested size with the scene, window and menu sizes and the safe frame it must lead to.
    // The expected sizes are written out rather than computed, so a change in the rounding shows
    // up here.
    struct Case {
        const char* name;
        const char* meta;     // meta file lines
        const char* appCode;  // OSEnv.szAppCode preset (skips the AppId value)
        DWORD w, h;           // requested size
        float aspect;
        const char* folder;
        DWORD sceneW, sceneH, winW, winH, menuW, menuH;
        // The safe frame is the centred 4:3 part of the scene: at height 640 it is 640 x 4 / 3 =
        // 853.3 wide, (1136 - 853.3) / 2 = 141.3 is left at each side, and truncation gives 141
        // and 994.
        int safeLeft, safeRight;
    } cases[] = {
        // Only "0640": 640 x 1.7777778 = 1137.8 -> 1137 -> 1144; 1144 / 1.7777778 = 643.5 -> 648.
        {"default table on a PC", "Platform 1\n", "", 1280, 720, 1280.0f / 720.0f, "0640", 1136, 640, 1144, 640, 1144,
         648, 141, 994},
        {"720 and 1080 are equally near 900: the first wins", "Platform 1\nResolutions 720, 1080\n", "", 1600, 900,
         1600.0f / 900.0f, "0720", 1280, 720, 1280, 720, 1280, 720, 160, 1120},
        {"nearest of all enabled", "Platform 1\nResolutions 480,640,720 768 900,1080\n", "", 1366, 768,
         1366.0f / 768.0f, "0768", 1368, 768, 1368, 768, 1368, 776, 172, 1196},
        {"1536 is never chosen", "Platform 1\nResolutions 1080 1536\n", "", 2728, 1536, 2728.0f / 1536.0f, "1080",
         1920, 1080, 1920, 1080, 1920, 1080, 240, 1680},
        // Below 4:3 the width is kept: 1136 / 1.25 = 908.8 -> 908 -> 912.
        {"narrow aspect keeps the scene width", "Platform 1\n", "", 1000, 800, 1.25f, "0640", 1136, 640, 1136, 912,
         1136, 640, 141, 994},
        {"portrait request keeps the scene width", "Platform 1\n", "", 720, 1280, 720.0f / 1280.0f, "0640", 1136, 640,
         1136, 2024, 1136, 640, 141, 994},
        {"off a PC the requested width is kept at the scene height", "", "", 1000, 640, 1000.0f / 640.0f, "0640", 1136,
         640, 1000, 640, 1000, 568, 141, 994},
        {"WUDA takes 0480 over 0640", "", "WUDA", 1280, 720, 1280.0f / 720.0f, "0480", 856, 480, 856, 480, 856, 488, 108,
         748},
        {"WUDA keeps an enabled 0900", "Resolutions 640 900\n", "WUDA", 1600, 900, 1600.0f / 900.0f, "0900", 1600, 900,
         1600, 900, 1600, 904, 200, 1400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A resolution chosen earlier survives when no entry fits, as the next test shows, so a
        // case must not start from the result of the one before.
        Reset();
        Meta(c.meta);
        // Set after Reset and before the choice, because the product code changes the outcome:
        // with the same request, WUDA gets 0480 where the default is 0640.
        StrCopy(OSEnv.szAppCode, c.appCode);
        ChooseResolution(c.w, c.h, c.aspect);
        EXPECT_STREQ(cv.szResolution, c.folder);
        EXPECT_EQ(cv.dwWidth, c.sceneW);
        EXPECT_EQ(cv.dwHeight, c.sceneH);
        EXPECT_EQ(AppInfo.dwWidth, c.winW);
        EXPECT_EQ(AppInfo.dwHeight, c.winH);
        EXPECT_EQ(cv.dwMenuWidth, c.menuW);
        EXPECT_EQ(cv.dwMenuHeight, c.menuH);
        EXPECT_EQ(cv.rcSafe.left, c.safeLeft);
        EXPECT_EQ(cv.rcSafe.right, c.safeRight);
        EXPECT_EQ(cv.rcSafe.top, 0);
        EXPECT_EQ(cv.rcSafe.bottom, (int)c.sceneH);
    }
}

TEST_F(ResolutionTest, NoEnabledEntryKeepsThePreviousChoice)
{
    Meta("Platform 1\n");
    ChooseResolution(1280, 720, 1280.0f / 720.0f);
    ASSERT_STREQ(cv.szResolution, "0640");
    // 1536 is enabled but is never chosen, so this list offers nothing and the 0640 from the first
    // call has to stay.
    Meta("Platform 1\nResolutions 1536\n");
    ChooseResolution(1920, 1080, 1920.0f / 1080.0f);
    EXPECT_STREQ(cv.szResolution, "0640");
    EXPECT_EQ(cv.dwHeight, 640u);
    // The window follows the new aspect at the kept scene height.
    EXPECT_EQ(AppInfo.dwWidth, 1144u);
}

TEST_F(ResolutionTest, NothingEverChosenLeavesTheWindowSizeAlone)
{
    // No entry matches 2000 and there is no earlier choice to fall back on, so the scene size
    // stays 0. The window must not be computed from that height, or it would become 0 as well.
    Meta("Platform 1\nResolutions 2000\n");
    ChooseResolution(1280, 720, 1280.0f / 720.0f);
    EXPECT_EQ(cv.dwWidth, 0u);
    EXPECT_EQ(AppInfo.dwWidth, 1280u);
    EXPECT_EQ(AppInfo.dwHeight, 720u);
}

// The fraction is dropped before rounding up: 1136.9 becomes 1136, already a multiple of 8, where
// rounding the float itself up would give 1144. In the same way 0.5 becomes 0, not 8, and a
// negative size gives 0 instead of a huge unsigned number.
TEST(RoundUp8, TruncatesThenRaisesToAMultipleOfEight)
{
    struct Case {
        float in;
        DWORD out;
    } cases[] = {{1137.8f, 1144}, {1136.0f, 1136}, {1136.9f, 1136}, {1.0f, 8}, {0.5f, 0}, {0.0f, 0}, {-3.0f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(RoundUp8(c.in), c.out) << c.in;
}

class AppIdTest : public GameTest {};

TEST_F(AppIdTest, TheManifestNamesTheProductOnce)
{
    // The product code is cut to seven characters in OSEnv and to four in AppInfo, and the library
    // and asset names are built from the seven. The title is the rest of the line with its double
    // space kept. The platform value is read as hexadecimal, so 11 means 0x11.
    Meta("AppId ACME WUDAGAME9 help@acme.example The Wuda  Game\nPlatform 11\n");
    ReadAppId();
    EXPECT_STREQ(AppInfo.szMakerId, "ACME");
    EXPECT_STREQ(OSEnv.szAppCode, "WUDAGAM");
    EXPECT_STREQ(AppInfo.szAppCode, "WUDA");
    EXPECT_STREQ(AppInfo.szSupport, "help@acme.example");
    EXPECT_STREQ(AppInfo.szTitle, "The Wuda  Game");
    EXPECT_STREQ(AppInfo.szLibName, "libWUDAGAM.so");
    EXPECT_STREQ(AppInfo.szAssetDir, "WUDAGAM/Assets/");
    EXPECT_EQ(OSEnv.dwPlatform, 0x11u);

    // Later calls only read the platform flags.
    Meta("AppId X Y Z W\nPlatform 1\n");
    // Preset to a different value, so the 0x1 below can only come from the second read.
    OSEnv.dwPlatform = 0x10000000;
    ReadAppId();
    EXPECT_STREQ(AppInfo.szMakerId, "ACME");
    EXPECT_STREQ(OSEnv.szAppCode, "WUDAGAM");
    EXPECT_EQ(OSEnv.dwPlatform, 0x1u);
}

// Fields are taken from left to right and each missing one keeps its default by itself: a line
// with maker and code changes both, while the title stays TBKN and is not derived from the new
// code.
TEST_F(AppIdTest, MissingFieldsKeepTheBuiltInValues)
{
    struct Case {
        const char* meta;
        const char* maker;
        const char* code;
        const char* title;
    } cases[] = {
        {"", "PLX", "TBKN", "TBKN"},
        {"AppId ACME\n", "ACME", "TBKN", "TBKN"},
        {"AppId ACME KEVA\n", "ACME", "KEVA", "TBKN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meta);
        Reset();
        Meta(c.meta);
        // With no Platform line in the meta file this value must come through untouched.
        OSEnv.dwPlatform = 0x10000000;
        ReadAppId();
        EXPECT_STREQ(AppInfo.szMakerId, c.maker);
        EXPECT_STREQ(OSEnv.szAppCode, c.code);
        EXPECT_STREQ(AppInfo.szTitle, c.title);
        EXPECT_STREQ(AppInfo.szSupport, "support@plx-games.example");
        EXPECT_EQ(OSEnv.dwPlatform, 0x10000000u); // no "Platform" value
    }
}

// An AppId is taken whole or not at all: one field that is too long leaves maker, code and title
// at their defaults and sets the exit code. The limit is 255 characters, so 256 is refused and 255
// passes.
TEST_F(AppIdTest, AnAppIdTooLongForItsFieldsIsRefusedAndLoggedOnceTheLogExists)
{
    const std::string manifestHead = "<manifest><application><activity><meta-data android:name=\"AppId\" "
                                     "android:value=\"";
    const std::string manifestTail = "\"/></activity></application></manifest>";
    struct Case {
        const char* what;
        std::string meta;     // KEVA.mta.txt
        std::string manifest; // TBKN/Droid/AndroidManifest.xml, when not empty
        bool refused;
    } cases[] = {
        {"maker of 300", "AppId " + std::string(300, 'm') + " TBKN a@b.c Title\n", "", true},
        {"support of 256", "AppId ACME TBKN " + std::string(256, 's') + " Title\n", "", true},
        {"100000 characters in the manifest", "",
         manifestHead + "ACME WUDA a@b.c " + std::string(100000, 't') + manifestTail, true},
        {"maker of 255 fits", "AppId " + std::string(255, 'm') + " WUDA a@b.c Title\n", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        // The manifest written for the third case would otherwise still be there for the fourth.
        std::filesystem::remove_all(tmp.File("TBKN"));
        Meta(c.meta);
        if (!c.manifest.empty()) {
            ASSERT_TRUE(tmp.Write("TBKN/Droid/AndroidManifest.xml", c.manifest));
        }
        ReadAppId();
        std::string logPath = tmp.File("appid.log.txt");
        // ReadAppId ran before any log existed, so the refusal has to be kept until a CLog is
        // made. The log is deleted at once so that the file is finished before it is read back.
        delete new CLog(logPath.c_str(), 4);
        std::string log = ReadWholeFile(logPath);
        if (c.refused) {
            EXPECT_EQ(OSEnv.dwExitCode, 1u) << "the start fails";
            EXPECT_STREQ(AppInfo.szMakerId, "PLX") << "nothing of it is taken";
            EXPECT_STREQ(OSEnv.szAppCode, "TBKN");
            EXPECT_STREQ(AppInfo.szTitle, "TBKN");
            EXPECT_NE(log.find("The manifest's AppId is too long to use: refused"), std::string::npos) << log;
        } else {
            EXPECT_EQ(OSEnv.dwExitCode, 0u);
            EXPECT_EQ(strlen(AppInfo.szMakerId), 255u);
            EXPECT_STREQ(OSEnv.szAppCode, "WUDA");
            EXPECT_EQ(log.find("refused"), std::string::npos) << log;
        }
    }
}

class LanguagesTest : public GameTest {};

// Commas and spaces both separate the fields. A code without a code page is dropped, so the
// trailing "de" does not count; a carriage return at the end is not part of the code page; a code
// of 20 characters is cut to 15.
TEST_F(LanguagesTest, PairsOfCodeAndCodePage)
{
    struct Case {
        const char* value;
        DWORD count;
        const char* lastCode;
        const char* lastCodePage;
    } cases[] = {
        {"en, windows-1252, de", 1, "en", "windows-1252"},
        {"en,windows-1252 pl  windows-1250", 2, "pl", "windows-1250"},
        {"zh gb2312\r", 1, "zh", "gb2312"},
        {"abcdefghijklmnopqrst windows-1252", 1, "abcdefghijklmno", "windows-1252"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Reset();
        Meta(std::string("Languages ") + c.value + "\n");
        ReadLanguages();
        // Stops the test on a wrong count, since the last entry checked below would then not be
        // the one the case means.
        ASSERT_EQ(AppInfo.nLanguages, c.count);
        EXPECT_STREQ(AppInfo.Languages.szCode[c.count - 1], c.lastCode);
        EXPECT_STREQ(AppInfo.Languages.szCodePage[c.count - 1], c.lastCodePage);
    }
}

// Without a Languages line the built-in table of 12 stays. Of the 20 pairs l0 to l19 the first 16
// are kept, so index 15 holds l15.
TEST_F(LanguagesTest, AtMostSixteenPairsAndNoValueKeepsTheTable)
{
    ReadLanguages();
    EXPECT_EQ(AppInfo.nLanguages, 12u);
    EXPECT_STREQ(AppInfo.Languages.szCode[11], "zh");

    std::string value;
    for (int i = 0; i < 20; ++i)
        value += "l" + std::to_string(i) + " cp" + std::to_string(i) + ", ";
    Meta("Languages " + value + "\n");
    ReadLanguages();
    EXPECT_EQ(AppInfo.nLanguages, 16u);
    EXPECT_STREQ(AppInfo.Languages.szCode[15], "l15");
}

class CmdFileTest : public GameTest {};

// The meta file's platform value decides whether the command file is used at all: null means it
// was not asked for, while a file that is asked for but absent yields the full-screen line.
TEST_F(CmdFileTest, OnlyWhenThePlatformAsksAndMissingMeansFullScreen)
{
    Meta("Platform 10000000\n");
    EXPECT_EQ(ReadCmdFile(), nullptr);

    Meta("Platform 1\n");
    const char* line = ReadCmdFile();
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line, "-f=1\r\n");
    EXPECT_EQ(std::string(OSEnv.szLocalDir), Host.localDir);

    // The first line only, read as text.
    ASSERT_TRUE(tmp.Write("local/TBKN.cmd.txt", "-w=800 -h=600\r\n-f=0\r\n"));
    // Reading as text turns the file's CR LF into one LF, whereas the built-in line above keeps
    // both characters.
    EXPECT_STREQ(ReadCmdFile(), "-w=800 -h=600\n");
}

class FullscreenTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_TRUE(tmp.MakeDir("local"));
        StrCopy(OSEnv.szLocalDir, Host.localDir.c_str());
        // The constructor stores the new object in pFile, which is why the result is not kept
        // here. TearDown deletes it through that pointer.
        new CXFile("", "");
        ASSERT_NE(pFile, nullptr);
    }
    void TearDown() override
    {
        delete pFile;
        pFile = nullptr;
        GameTest::TearDown();
    }
};

// fullscreenSeen being 1 proves that the flag is flipped before ChooseWindowMode runs, so the mode
// is chosen for the new setting; applying it comes second. The second toggle replaces the line in
// the command file and does not append to it.
TEST_F(FullscreenTest, FlipsWritesTheCommandFileAndAppliesTheWindowMode)
{
    OSEnv.bInitialized = 1;
    OSEnv.dwPlatform = 0x1;
    ToggleFullscreen();
    EXPECT_EQ(OSEnv.bFullscreen, 1u);
    EXPECT_EQ(Host.fullscreenSeen, 1);
    EXPECT_EQ(Host.calls, "choose apply ");
    EXPECT_EQ(OSEnv.bRelayout, 1u);
    EXPECT_EQ(tmp.Read("local/TBKN.cmd.txt"), "-f=1\r\n");

    ToggleFullscreen();
    EXPECT_EQ(OSEnv.bFullscreen, 0u);
    EXPECT_EQ(tmp.Read("local/TBKN.cmd.txt"), "-f=0\r\n");
}

// Each row meets one of the two conditions and misses the other, so both are needed. A refused
// toggle must leave no trace: no flag, no host call and no file.
TEST_F(FullscreenTest, NothingBeforeStartOrOffAPc)
{
    struct Case {
        DWORD initialized, platform;
    } cases[] = {{0, 0x1}, {1, 0x10000000}};
    for (const Case& c : cases) {
        OSEnv.bInitialized = c.initialized;
        OSEnv.dwPlatform = c.platform;
        ToggleFullscreen();
        EXPECT_EQ(OSEnv.bFullscreen, 0u);
        EXPECT_EQ(Host.calls, "");
        EXPECT_FALSE(tmp.Exists("local/TBKN.cmd.txt"));
    }
}

class TextTest : public GameTest {
protected:
    // Replaces the table, so a test can load several in turn. A failed ASSERT leaves only this
    // helper, not the test that called it.
    void Load(const std::string& text)
    {
        delete pTexts;
        pTexts = new CIniFile;
        ASSERT_NE(pTexts, nullptr);
        ASSERT_TRUE(pTexts->Parse(text.data(), (DWORD)text.size()));
    }
    void TearDown() override
    {
        delete pTexts;
        pTexts = nullptr;
        GameTest::TearDown();
    }
};

// The letter é is the byte E9 in windows-1252 and C3 A9 in UTF-8. The byte order mark EF BB BF at
// the start marks a UTF-8 table; without it the text is taken to be in OSEnv.szEncoding.
// Conversion happens only when the table and the request differ. A bar in the text becomes a line
// break, and a key not found in the current language comes back as the text.
TEST_F(TextTest, LooksUpInTheLanguageAndConvertsByTheTablesEncoding)
{
    StrCopy(OSEnv.szLangCode, "fr");
    StrCopy(OSEnv.szEncoding, "windows-1252");
    struct Case {
        const char* name;
        std::string table;
        const char* key;
        int utf8;
        std::string expect;
    } cases[] = {
        {"code page table, code page asked", "[fr]\nCAFE=caf\xe9|ouvert\n", "CAFE", 0, "caf\xe9\nouvert"},
        {"code page table, UTF-8 asked", "[fr]\nCAFE=caf\xe9\n", "CAFE", 1, "caf\xc3\xa9"},
        {"UTF-8 table, UTF-8 asked", "\xef\xbb\xbf[fr]\nCAFE=caf\xc3\xa9\n", "CAFE", 1, "caf\xc3\xa9"},
        {"UTF-8 table, code page asked", "\xef\xbb\xbf[fr]\nCAFE=caf\xc3\xa9\n", "CAFE", 0, "caf\xe9"},
        {"other language's section", "[en]\nCAFE=coffee\n[fr]\n", "CAFE", 0, "CAFE"},
        {"missing key, UTF-8 asked", "[fr]\nA=b\n", "IDS_MISSING", 1, "IDS_MISSING"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.table);
        EXPECT_EQ(std::string(GetText(c.key, c.utf8)), c.expect);
    }
}

TEST_F(TextTest, WithoutATableTheKeyIsTheText)
{
    EXPECT_STREQ(GetText("IDS_BACK_QUIT_GAME", 0), "IDS_BACK_QUIT_GAME");
    EXPECT_STREQ(GetText(nullptr, 1), "");
}

// The key is the pointer returned by the call before, so GetText must be done with the key before
// it overwrites an earlier result. A gives "B", and B gives "final".
TEST_F(TextTest, AnEarlierResultCanBeTheKey)
{
    StrCopy(OSEnv.szLangCode, "en");
    Load("[en]\nA=B\nB=final\n");
    const char* first = GetText("A", 0);
    EXPECT_STREQ(GetText(first, 0), "final");
}

TEST_F(TextTest, ALongTextConvertsAsMuchAsFits)
{
    StrCopy(OSEnv.szLangCode, "en");
    StrCopy(OSEnv.szEncoding, "windows-1252");
    // 1000 one-byte characters become 2000 bytes of UTF-8: cut at whole characters.
    Load("[en]\nLONG=" + std::string(1000, '\xe9') + "\n");
    std::string out = GetText("LONG", 1);
    // 1022 bytes are 511 whole characters of two bytes. The check of the last two bytes would
    // catch a character cut in half.
    EXPECT_EQ(out.size(), 1022u);
    EXPECT_EQ(out.substr(0, 4), "\xc3\xa9\xc3\xa9");
    EXPECT_EQ(out.substr(out.size() - 2), "\xc3\xa9");
}

class ConfigureTest : public GameTest {
protected:
    // Fog on and 30 frames a second are the opposite of what ConfigureApp must leave, so the test
    // cannot pass on values that were there already.
    void SetUp() override
    {
        GameTest::SetUp();
        RenderState = tagRENDERSTATE();
        InitRendererDefaults();
        bFog = 1;
        fFrameRate = 30.0f;
    }
    void TearDown() override
    {
        // Only the first test makes a CXFile; for the others this deletes a null pointer, which
        // does nothing.
        delete pFile;
        pFile = nullptr;
        RenderState = tagRENDERSTATE();
        fFrameRate = 30.0f;
        GameTest::TearDown();
    }
};

TEST_F(ConfigureTest, TunesTheEngineForTheProduct)
{
    new CXFile("", "");
    ASSERT_NE(pFile, nullptr);
    StrCopy(OSEnv.szAppCode, "TBKN");
    StrCopy(AppInfo.szTitle, "Hidden Things");
    EXPECT_EQ(ConfigureApp(), 1);
    EXPECT_STREQ(pFile->GetBaseFolder(), "TBKN/Droid/assets/");
    EXPECT_EQ(fFrameRate, 60.0f);
    EXPECT_EQ(RenderState.fFade, 0.0f);
    EXPECT_EQ(RenderState.bLighting, 0u);
    EXPECT_EQ(bFog, 0u);
    EXPECT_NE(OSEnv.pfnDebugMenuItems, nullptr);
    EXPECT_EQ(Host.calls, "title=Hidden Things ");
    EXPECT_EQ(FontDefaults.fBaseSize, 24.0f);
    EXPECT_EQ(FontDefaults.dwAtlasWidth, 512u);
    EXPECT_EQ(FontDefaults.dwAtlasHeight, 512u);
    EXPECT_EQ(FontDefaults.dwAtlasDepth, 1u);
    EXPECT_EQ(FontDefaults.dwPoolSize, 0x200000u);
}

// Without several cores the limiter goes on and bloom stays; with them bloom is switched off,
// unless the platform has the 0x100000 bit. On a PC the limiter is not touched.
TEST_F(ConfigureTest, FrameLimitAndBloomByPlatformAndCores)
{
    struct Case {
        DWORD platform;
        QWORD caps;
        DWORD frameLimit, noBloom;
    } cases[] = {
        {0x10000000, 0, 1, 0},
        {0x10000000, CAPS_MULTICORE, 0, 1},
        {0x10100000, CAPS_MULTICORE, 0, 0}, // the platform asks for bloom
        {0x1, 0, 0, 0},                     // a PC keeps the limiter as it is
        {0x1, CAPS_MULTICORE, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        OSEnv.dwPlatform = c.platform;
        OSEnv.qwCaps = c.caps;
        // Cleared for each row, because ConfigureApp leaves the limiter alone on a PC and a 1 from
        // an earlier row would remain.
        OSEnv.bFrameLimit = 0;
        RenderState.bNoBloom = 0;
        ConfigureApp();
        EXPECT_EQ(OSEnv.bFrameLimit, c.frameLimit);
        EXPECT_EQ(RenderState.bNoBloom, c.noBloom);
    }
}

class ResizeScenesTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        RenderState = tagRENDERSTATE();
        VirtualScreen = tagVIRTUALSCREEN();
    }
    void TearDown() override
    {
        RenderState = tagRENDERSTATE();
        VirtualScreen = tagVIRTUALSCREEN();
        GameTest::TearDown();
    }
};

TEST_F(ResizeScenesTest, SetsTheSceneAsVirtualScreenAndTheWindowAsOutput)
{
    Meta("Platform 1\n");
    // bInitialized is still 0, so this call must not even choose a resolution.
    ResizeScenes(1280, 720, 1280.0f / 720.0f);
    EXPECT_EQ(cv.dwWidth, 0u) << "nothing before the engine has started";
    EXPECT_EQ(RenderState.dwVirtualScreen, 0u);

    OSEnv.bInitialized = 1;
    OSEnv.dwWidth = 1280;
    OSEnv.dwHeight = 800;
    OSEnv.fAspect = 1.6f;
    ResizeScenes(1280, 800, 1.6f);
    EXPECT_EQ(RenderState.dwVirtualScreen, 1u);
    EXPECT_EQ(VirtualScreen.dwWidth, 1136u);
    EXPECT_EQ(VirtualScreen.dwHeight, 640u);
    EXPECT_EQ(VirtualScreen.dwBorderColor, 0xffffffffu);
    // A PC scales the scene: the output is the chosen window, R8(640 x 1.6) x 640.
    EXPECT_NE(OSEnv.dwDipSwitch & DIPSW_VIRTUAL_SCREEN, 0u);
    // 640 x 1.6 = 1024 is already a multiple of 8, so rounding adds nothing. The output is
    // narrower than the 1136 wide scene, which is why the two sizes are kept apart.
    EXPECT_EQ(VirtualScreen.dwOutputWidth, 1024u);
    EXPECT_EQ(VirtualScreen.dwOutputHeight, 640u);
}

} // namespace
