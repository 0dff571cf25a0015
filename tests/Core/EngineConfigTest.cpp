/*
 * Checks how ReadEngineConfig carries the settings in pConfig over into OSEnv and the render
 * switches, and which log lines it writes. Each table case starts from the same prepared state,
 * takes a snapshot, edits that into the expected state, runs the reader and compares. Two more
 * tests cover a start without a settings table, and saving a table after it was read. The reader
 * finds its table through the global pConfig, so the tests must set it first and delete it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "EngineConfig.h"
#include "Env.h"
#include "FileLayer.h"
#include "IniFile.h"
#include "Log.h"
#include "StartupFixture.h"
#include "TempDir.h"

namespace {

// The engine state that the settings may change.
struct ConfigState {
    DWORD dwDipSwitch;
    DWORD dwLanguage;
    // The texts are copied into strings, so a snapshot does not follow when OSEnv changes later.
    std::string langCode;
    std::string encoding;
    tagRENDERSWITCHES switches;
    int iRTXSize, iRTYSize, iShadowRTXSize, iShadowRTYSize;
};

// The initialisers go by position and must stay in the order of ConfigState's fields. The four
// sizes are all int, so swapping two of them would still compile.
ConfigState Current(const tagRENDERSWITCHES& sw)
{
    return {OSEnv.dwDipSwitch,  OSEnv.dwLanguage, OSEnv.szLangCode,     OSEnv.szEncoding,    sw,
            OSEnv.iRTXSize,     OSEnv.iRTYSize,   OSEnv.iShadowRTXSize, OSEnv.iShadowRTYSize};
}

// Comparing field by field makes a failure name the setting that is wrong.
void ExpectState(const ConfigState& got, const ConfigState& want)
{
    EXPECT_EQ(got.dwDipSwitch, want.dwDipSwitch);
    EXPECT_EQ(got.dwLanguage, want.dwLanguage);
    EXPECT_EQ(got.langCode, want.langCode);
    EXPECT_EQ(got.encoding, want.encoding);
    EXPECT_EQ(got.switches.bDisableDXT, want.switches.bDisableDXT);
    EXPECT_EQ(got.switches.bDisablePVR, want.switches.bDisablePVR);
    EXPECT_EQ(got.switches.bDisableATC, want.switches.bDisableATC);
    EXPECT_EQ(got.switches.bDisableETC, want.switches.bDisableETC);
    EXPECT_EQ(got.switches.bForcePOW2, want.switches.bForcePOW2);
    EXPECT_EQ(got.iRTXSize, want.iRTXSize);
    EXPECT_EQ(got.iRTYSize, want.iRTYSize);
    EXPECT_EQ(got.iShadowRTXSize, want.iShadowRTXSize);
    EXPECT_EQ(got.iShadowRTYSize, want.iShadowRTYSize);
}

struct ConfigCase {
    const char* szWhat;
    std::optional<std::string> text; // nullopt: no settings file
    void (*change)(ConfigState&);    // from the starting state to the expected one
    std::vector<std::string> logLines;
};

class EngineConfigTest : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        Begin();
    }
    // Kept apart from SetUp because the table test calls it again before each case, to remove what
    // the previous one changed.
    void Begin()
    {
        ResetStartup();
        // A start in German with some switches already set by the renderer defaults.
        SetLanguage("de");
        OSEnv.dwDipSwitch = 0x20000000;
        // The sizes differ from what the cases expect, so a key that was not applied shows up.
        OSEnv.iRTXSize = 512;
        OSEnv.iRTYSize = 256;
        OSEnv.iShadowRTXSize = 1024;
        OSEnv.iShadowRTYSize = 1024;
    }
    void TearDown() override
    {
        // Covers a test that an ASSERT left early. After a normal end the pointer may already be
        // null, and deleting null does nothing.
        delete pConfig;
        pConfig = nullptr;
        StartupTest::TearDown();
    }

    // The values alternate, and the "every key" case inverts all five, so a switch stored in its
    // neighbour's place is noticed.
    tagRENDERSWITCHES start = {true, false, true, false, true};
};

// Log lines between the start and stop lines.
std::vector<std::string> LogLines(const std::string& path)
{
    std::string text = ReadWholeFile(path);
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        // A last line without a line end is taken up to the end of the text; pos then becomes size
        // + 2 and the loop stops.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        // rfind with position 0 can match only at the start of the line, so this drops the lines
        // that begin with the marker.
        if (line.rfind("--- Log ", 0) != 0)
            lines.push_back(line);
        pos = end + 2;
    }
    return lines;
}

} // namespace

TEST_F(EngineConfigTest, KeysInTableOrder)
{
    // A shadow target side that has no key becomes 8, whatever it was, which is why nearly all
    // cases set it. The ordinary target sizes keep their 512 and 256 instead.
    const ConfigCase cases[] = {
        {"no settings file", std::nullopt,
         [](ConfigState& s) {
             s.iShadowRTXSize = 8;
             s.iShadowRTYSize = 8;
         },
         {}},
        {"every key",
         "[Config]\nDIPSW=80000001\nLangID=ru\nEncoding=koi8-r\nDisableDXT=0\nDisablePVR=1\nDisableATC=0\n"
         "DisableETC=1\nForcePOW2=0\nRTXSize=640\nRTYSize=360\nShadowRTXSize=2048\nShadowRTYSize=512\n",
         [](ConfigState& s) {
             // DIPSW is hexadecimal without a prefix.
             s.dwDipSwitch = 0x80000001;
             s.dwLanguage = 6;
             s.langCode = "ru";
             // The language first brings its own encoding, windows-1251, and the Encoding key then
             // replaces it. The log shows both steps, so the order matters.
             s.encoding = "koi8-r";
             s.switches = {false, true, false, true, false};
             s.iRTXSize = 640;
             s.iRTYSize = 360;
             s.iShadowRTXSize = 2048;
             s.iShadowRTYSize = 512;
         },
         {"Read DIP switch 0x80000001", "Forced language to ru", "  Using encoding windows-1251",
          "Forced encoding to koi8-r"}},
        {"the settings replace the word from the command line", "[Config]\n12_DIPSW=0\n",
         [](ConfigState& s) {
             // Digits and an underscore before a key name are ignored, so "12_DIPSW" is DIPSW. The
             // value 0 clears the 0x20000000 set in Begin; the words are not merged.
             s.dwDipSwitch = 0;
             s.iShadowRTXSize = s.iShadowRTYSize = 8;
         },
         {"Read DIP switch 0x00000000"}},
        {"language not in the table changes the code only", "[Config]\nLangID=xx\n",
         [](ConfigState& s) {
             // The language number and the encoding stay those of German, and no encoding line is
             // logged.
             s.langCode = "xx";
             s.iShadowRTXSize = s.iShadowRTYSize = 8;
         },
         {"Forced language to xx"}},
        {"language code in other letter case", "[Config]\nLangID=PL\n",
         [](ConfigState& s) {
             // The lookup ignores letter case, but the code is stored as written, "PL".
             s.dwLanguage = 5;
             s.langCode = "PL";
             s.encoding = "windows-1250";
             s.iShadowRTXSize = s.iShadowRTYSize = 8;
         },
         {"Forced language to PL", "  Using encoding windows-1250"}},
        {"texts are cut to 15 characters", "[Config]\nLangID=abcdefghijklmnopqrstuvwxyz\nEncoding=0123456789abcdefXYZ\n",
         [](ConfigState& s) {
             // The cut comes after the 15th letter, 'o'. The shortened code matches no language,
             // so the number stays as it was.
             s.langCode = "abcdefghijklmno";
             s.encoding = "0123456789abcde";
             s.iShadowRTXSize = s.iShadowRTYSize = 8;
         },
         {"Forced language to abcdefghijklmno", "Forced encoding to 0123456789abcde"}},
        {"prefixed and differently cased keys", "[config]\n3_rtxsize=800\nshadowrtysize=16\n",
         [](ConfigState& s) {
             s.iRTXSize = 800;
             // Each side falls back by itself: only the height has a key here, which gives 8 by
             // 16.
             s.iShadowRTXSize = 8;
             s.iShadowRTYSize = 16;
         },
         {}},
        {"empty and unreadable values keep the current ones", "[Config]\nDIPSW=\nLangID=\nRTXSize=big\nDisableDXT=x\n",
         [](ConfigState& s) { s.iShadowRTXSize = s.iShadowRTYSize = 8; }, {}},
        {"keys of other sections are not read", "[Other]\nDIPSW=1\nRTXSize=1\n[Config]\nRTYSize=2\n",
         [](ConfigState& s) {
             s.iRTYSize = 2;
             s.iShadowRTXSize = s.iShadowRTYSize = 8;
         },
         {}},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.szWhat);
        Begin();
        std::string logPath = tmp.File("test.log.txt");
        auto* log = new CLog(logPath.c_str(), LOG_BANNER);
        ASSERT_NE(log, nullptr);
        pConfig = new CIniFile();
        ASSERT_NE(pConfig, nullptr);
        // Without text the table exists but is empty, unlike in the next test, which creates none.
        if (c.text) {
            EXPECT_EQ(pConfig->Parse(c.text->data(), (DWORD)c.text->size()), 1);
        }
        tagRENDERSWITCHES sw = start;
        // The snapshot has to be taken before the reader runs. Fields that the case does not
        // change must then come out as they were.
        ConfigState want = Current(sw);
        c.change(want);
        ReadEngineConfig(sw);
        ExpectState(Current(sw), want);
        // The log is closed before its file is read back, so that the file is complete.
        delete log;
        EXPECT_EQ(LogLines(logPath), c.logLines);
        delete pConfig;
        pConfig = nullptr;
    }
}

TEST_F(EngineConfigTest, NoTableChangesOnlyTheShadowTarget)
{
    // No CIniFile is made in this test, and the reader must cope with that: the shadow target
    // still drops to 8 by 8.
    tagRENDERSWITCHES sw = start;
    ConfigState want = Current(sw);
    want.iShadowRTXSize = want.iShadowRTYSize = 8;
    ReadEngineConfig(sw);
    ExpectState(Current(sw), want);
}
TEST_F(EngineConfigTest, EveryLineIsWrittenBack)
{
    // The text mixes an unknown key, a line without '=', a prefixed key, a blank line and a
    // foreign section. Saving must give it back byte for byte, with the CRLF line ends.
    const std::string text = "[Config]\r\nLangID=de\r\nUnknownKey=7\r\nnot a key line\r\n7_DIPSW=1\r\n\r\n"
                             "[Other]\r\nx=1\r\n";
    WriteFile("TBKN.cfg.txt", text);
    CXFile files("", "");
    const std::string path = tmp.File("TBKN.cfg.txt");
    pConfig = new CIniFile(path.c_str());
    ASSERT_NE(pConfig, nullptr);
    tagRENDERSWITCHES sw = start;
    ReadEngineConfig(sw);
    ASSERT_EQ(pConfig->Save(path.c_str()), 1);
    EXPECT_EQ(tmp.Read("TBKN.cfg.txt"), text);
}
