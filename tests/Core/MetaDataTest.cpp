/*
 * Checks how GetMetaData finds a named value, first in the product's Android manifest and then in
 * KEVA.mta.txt, and how GetProgramName derives the product code that names the manifest folder.
 * The fixture tests write the source files relative to a temporary current folder, look names up
 * through Get and compare the optional results. The product code lives in the global AppInfo and
 * OSEnv records, which the fixture resets around each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "Env.h"
#include "Log.h"
#include "MetaData.h"
#include "StartupFixture.h"

namespace {

// Puts the entries inside the activity element, the only place from which they are expected to be
// read.
std::string Manifest(const std::string& entries)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\" package=\"com.plx.test\">\n"
           " <application android:label=\"Test\">\n"
           "  <activity android:name=\".Main\">\n" +
           entries +
           "  </activity>\n"
           " </application>\n"
           "</manifest>\n";
}

// Name and value go in unescaped, so they must not hold quotes, ampersands or angle brackets.
std::string Entry(const std::string& name, const std::string& value)
{
    return "   <meta-data android:name=\"" + name + "\" android:value=\"" + value + "\"/>\n";
}

struct MetaCase {
    const char* szWhat;
    // In both sources nullopt means that the file is not written at all, unlike a file that lacks
    // the name.
    std::optional<std::string> manifest; // TBKN/Droid/AndroidManifest.xml
    std::optional<std::string> metaFile; // KEVA.mta.txt
    const char* szName;
    // Nullopt stands for a null result and differs from "", which a bare name in the meta file
    // gives.
    std::optional<std::string> expected;
};

class MetaDataTest : public StartupTest {
protected:
    // Copies the text at once, so that a comparison does not depend on how long the returned
    // pointer stays good.
    std::optional<std::string> Get(const char* szName)
    {
        const char* szValue = GetMetaData(szName);
        if (!szValue)
            return std::nullopt;
        return std::string(szValue);
    }
};

} // namespace

TEST_F(MetaDataTest, SourcesAndMatchingRules)
{
    // Longer than the 1023 characters that the last case expects to get back.
    const std::string longValue(1500, 'v');
    // In the meta file the name is compared as a prefix, one character after it is skipped and the
    // rest of the line is the value, line feed included. "Platforms=7\n" asked for Platform
    // therefore loses the "s" and gives "=7\n". In "Platform\n" the line feed itself is the
    // skipped character, which leaves "". Manifest names, in contrast, must match whole and in
    // case.
    const MetaCase cases[] = {
        {"manifest value", Manifest(Entry("Platform", "11")), "Platform=5\n", "Platform", "11"},
        {"manifest name is exact", Manifest(Entry("platform", "11")), std::nullopt, "Platform", std::nullopt},
        {"first manifest entry of the name", Manifest(Entry("Logos", "a") + Entry("Logos", "b")), std::nullopt,
         "Logos", "a"},
        {"empty manifest value falls through", Manifest(Entry("Platform", "")), "Platform=5\n", "Platform",
         "5\n"},
        {"entry outside the activity is not read",
         "<manifest><application><meta-data android:name=\"Platform\" android:value=\"11\"/>"
         "<activity/></application></manifest>",
         std::nullopt, "Platform", std::nullopt},
        {"damaged manifest falls through", "<manifest><application><activity>", "Platform=5\n", "Platform",
         "5\n"},
        {"no manifest, meta file", std::nullopt, "AppId=PLX TBKN a@b.c Title\n", "AppId", "PLX TBKN a@b.c Title\n"},
        {"prefix and any separator", std::nullopt, "Platform:5\n", "Platform", "5\n"},
        {"meta file ignores case", std::nullopt, "PLATFORM=5\n", "platform", "5\n"},
        {"first matching line wins", std::nullopt, "Features=1\nPlatform=5\nPlatform=6\n", "Platform", "5\n"},
        {"longer name on the line still matches", std::nullopt, "Platforms=7\n", "Platform", "=7\n"},
        {"CR before LF dropped", std::nullopt, "Platform=5\r\n", "Platform", "5\n"},
        {"lone CR kept", std::nullopt, "Platform=5\r6\n", "Platform", "5\r6\n"},
        {"last line without line end", std::nullopt, "Features=1\nPlatform=5", "Platform", "5"},
        {"bare name at the end", std::nullopt, "Platform", "Platform", ""},
        {"bare name with line end", std::nullopt, "Platform\n", "Platform", ""},
        {"bare name with CR LF", std::nullopt, "Platform\r\n", "Platform", ""},
        {"missing everywhere", Manifest(Entry("AppId", "x")), "AppId=y\n", "Platform", std::nullopt},
        {"no sources", std::nullopt, std::nullopt, "Platform", std::nullopt},
        {"long manifest value keeps its terminator", Manifest(Entry("FlurryId", longValue)), std::nullopt,
         "FlurryId", longValue.substr(0, 1023)},
    };
    for (const MetaCase& c : cases) {
        SCOPED_TRACE(c.szWhat);
        // The cases share one folder, so the files of the case before must go or they would answer
        // this one.
        RemoveFile("TBKN");
        RemoveFile("KEVA.mta.txt");
        if (c.manifest)
            WriteFile("TBKN/Droid/AndroidManifest.xml", *c.manifest);
        if (c.metaFile)
            WriteFile("KEVA.mta.txt", *c.metaFile);
        EXPECT_EQ(Get(c.szName), c.expected);
    }
}

// A manifest that is missing or cannot be read leaves a log line, once a run,
// even when it is read before the log exists.
TEST_F(MetaDataTest, WhatIsWrongWithTheManifestIsLoggedOnce)
{
    struct Case {
        const char* what;
        std::optional<std::string> manifest;
        const char* line; // null: no line
    } cases[] = {
        {"garbage", std::string("\x89PNG\r\n\x1a\n<manifest><app"), "The manifest TBKN/Droid/AndroidManifest.xml could not be read ("},
        {"cut short", Manifest(Entry("Platform", "1")).substr(0, 200), "could not be read ("},
        {"missing", std::nullopt, "No manifest TBKN/Droid/AndroidManifest.xml: the built-in values apply"},
        {"sound", Manifest(Entry("Platform", "1")), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts a new run for each case; otherwise a report already made for an earlier case
        // could silence this one.
        ResetStartup();
        RemoveFile("TBKN");
        if (c.manifest)
            WriteFile("TBKN/Droid/AndroidManifest.xml", *c.manifest);
        // Two lookups give a repeated message the chance to appear.
        Get("AppId");
        Get("Platform");
        std::string path = tmp.File("meta.log.txt");
        // The log is created only after the lookups, so the message must have been kept until now.
        // It is deleted at once so that the file is finished before it is read.
        delete new CLog(path.c_str(), 4);
        std::string log = ReadWholeFile(path);
        if (!c.line) {
            EXPECT_EQ(log.find("manifest"), std::string::npos) << log;
            continue;
        }
        size_t at = log.find(c.line);
        EXPECT_NE(at, std::string::npos) << log;
        // The search resumes behind the expected text, which may hold the word "manifest" itself;
        // a further hit would be a second report.
        EXPECT_EQ(log.find("manifest", at + strlen(c.line)), std::string::npos) << "once: " << log;
    }
}

TEST_F(MetaDataTest, LongMetaLineIsReadInPieces)
{
    // Lines are read 1023 characters at a time, as fgets would.
    std::string line = "Platform=" + std::string(1100, '7') + "\n";
    WriteFile("KEVA.mta.txt", line);
    auto value = Get("Platform");
    ASSERT_TRUE(value);
    // The first piece holds 1023 characters, of which "Platform=" takes 9, leaving 1014 sevens and
    // no line feed.
    EXPECT_EQ(*value, std::string(1023 - 9, '7'));
}

TEST_F(MetaDataTest, FilesFoundWhateverTheirLetterCase)
{
    // The product code comes out as lower-case tbkn, so even the folder TBKN has to be found
    // without regard to case.
    sProgramPath = "/opt/games/tbkn";
    WriteFile("TBKN/droid/androidmanifest.XML", Manifest(Entry("Platform", "1")));
    WriteFile("keva.MTA.txt", "Logos=a, b\n");
    EXPECT_EQ(Get("Platform"), "1");
    EXPECT_EQ(Get("Logos"), "a, b\n");
}

TEST_F(MetaDataTest, CrLfMetaFileReadsLikeLf)
{
    const char* lines[] = {"AppId=PLX TBKN support@plx.example The Title", "Platform=1", "Languages=en, windows-1252",
                           "Resolutions=720, 1080", "FlurryId=secret"};
    std::string lf, crlf;
    for (const char* l : lines) {
        lf += std::string(l) + "\n";
        crlf += std::string(l) + "\r\n";
    }
    // Logos is in neither version of the file, so a missing name is compared as well.
    const char* names[] = {"AppId", "Platform", "Languages", "Resolutions", "FlurryId", "Logos"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        WriteFile("KEVA.mta.txt", lf);
        auto fromLf = Get(name);
        WriteFile("KEVA.mta.txt", crlf);
        EXPECT_EQ(Get(name), fromLf);
    }
}

TEST_F(MetaDataTest, FirstCallNamesTheProductAfterTheProgram)
{
    sProgramPath = "/home/u/bin/Game7.bin";
    WriteFile("Game7/Droid/AndroidManifest.xml", Manifest(Entry("AppId", "PLX G7 a@b.c G")));
    // The value can only come from the Game7 folder, so the code must be taken from the program
    // path before the manifest is looked for.
    EXPECT_EQ(Get("AppId"), "PLX G7 a@b.c G");
    EXPECT_STREQ(AppInfo.szAppCode, "Game7");

    // Only the first call takes the program name.
    StrCopy(AppInfo.szAppCode, "G7");
    // No source holds Platform; the lookup is made for its side effect, as naming the product
    // again would put Game7 back.
    EXPECT_EQ(Get("Platform"), std::nullopt);
    EXPECT_STREQ(AppInfo.szAppCode, "G7");
}

TEST_F(MetaDataTest, ProductCodeOnceKnownNamesTheManifestFolder)
{
    WriteFile("TBKN/Droid/AndroidManifest.xml", Manifest(Entry("Platform", "1")));
    WriteFile("WUDA/Droid/AndroidManifest.xml", Manifest(Entry("Platform", "2")));
    EXPECT_EQ(Get("Platform"), "1");
    // A code in OSEnv takes precedence over the one in AppInfo, and the folder follows it even
    // after a manifest has been read.
    StrCopy(OSEnv.szAppCode, "WUDA");
    EXPECT_EQ(Get("Platform"), "2");
}

TEST_F(MetaDataTest, UnknownProgramKeepsTheBuiltInCode)
{
    // An empty path makes FakeProgramPath return false, as if the system could not tell the
    // program's name.
    sProgramPath.clear();
    WriteFile("TBKN/Droid/AndroidManifest.xml", Manifest(Entry("Platform", "1")));
    EXPECT_EQ(Get("Platform"), "1");
    EXPECT_STREQ(AppInfo.szAppCode, AppInfoDefaults.szAppCode);
}

TEST(ProgramName, FolderAndExtensionAreDropped)
{
    // Both kinds of slash end a folder, and only the last dot of the file name starts an
    // extension: "my.game.exe" keeps "my.game", and the dot in "/dir.d/prog" does not count.
    const struct {
        const char* szPath;
        const char* szName;
    } cases[] = {
        {"/opt/games/TBKN", "TBKN"},
        {"C:\\Games\\TBKN.exe", "TBKN"},
        {"my.game.exe", "my.game"},
        {"/dir.d/prog", "prog"},
        {"TELU", "TELU"},
        {"", ""},
    };
    for (const auto& c : cases) {
        char szName[16];
        GetProgramName(c.szPath, szName, sizeof(szName));
        EXPECT_STREQ(szName, c.szName) << c.szPath;
    }
    // Four bytes hold three characters and the terminator, so "Pivelmo" is cut to "Piv".
    char szSmall[4];
    GetProgramName("/x/Pivelmo.exe", szSmall, sizeof(szSmall));
    EXPECT_STREQ(szSmall, "Piv");
}

// Reads the manifest of the source tree, not one written by the test, and needs KEVA_SOURCE_DIR in
// the environment to find it.
TEST_F(MetaDataTest, DemoManifest)
{
    const char* szSource = getenv("KEVA_SOURCE_DIR");
    ASSERT_NE(szSource, nullptr);
    std::filesystem::current_path(szSource);
    sProgramPath = std::string(szSource) + "/build/TBKN";

    auto appId = Get("AppId");
    ASSERT_TRUE(appId);
    char szMaker[256] = "", szCode[256] = "", szSupport[256] = "", szTitle[256] = "";
    // Three words without spaces, then the rest of the line, so the title may contain spaces. Each
    // width of 255 leaves room for the terminator, and a result of 4 means that no field is
    // missing.
    ASSERT_EQ(sscanf(appId->c_str(), "%255s %255s %255s %255[^\n]", szMaker, szCode, szSupport, szTitle), 4);
    EXPECT_STREQ(szCode, "TBKN");

    auto platform = Get("Platform");
    ASSERT_TRUE(platform);
    // The value is a set of flags written in hexadecimal, so "10" would mean 16.
    EXPECT_NE(strtoul(platform->c_str(), nullptr, 16) & PLATFORM_PC, 0u);

    auto languages = Get("Languages");
    ASSERT_TRUE(languages);
    // Searching backwards from position 0 can match only at the start, so English must come first
    // in the list.
    EXPECT_EQ(languages->rfind("en,", 0), 0u) << *languages;
}
