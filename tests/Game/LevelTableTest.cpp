// The level table from the game config's [HO] lists or from the layout
// folders, and the clamp of the saved level index.
#include <gtest/gtest.h>

#include <string>

#include "FileLayer.h"
#include "GameFixture.h"
#include "Level2D.h"
#include "LevelTable.h"
#include "StringUtil.h"

namespace {

class LevelTableTest : public GameTest {
protected:
    // The product code and resolution are part of the paths that Config and Layout write, so they
    // must be set before a table is loaded. The device root points into the temporary folder to
    // keep real files out of the scan.
    void SetUp() override
    {
        GameTest::SetUp();
        StrCopy(OSEnv.szAppCode, "TBKN");
        StrCopy(cv.szResolution, "0640");
        StrCopy(szDeviceRoot, tmp.File("device/").c_str());
        new CXFile("", "");
        ASSERT_NE(pFile, nullptr);
    }
    void TearDown() override
    {
        delete pFile;
        // A global that outlives the test, so its usual value is put back.
        StrCopy(szDeviceRoot, "/sdcard/PLX/");
        GameTest::TearDown();
    }
    void Config(const std::string& ho) { ASSERT_TRUE(tmp.Write("Data/Res/Cfg/TBKN.cfg.txt", "[HO]\r\n" + ho)); }
    void Layout(const char* szName) { ASSERT_TRUE(tmp.Write(std::string("Data/") + szName + "/0640/Level.ini", "[Level]\r\n")); }
};

struct TableCase {
    const char* szName;
    std::string ho;
    DWORD dwDip;
    DWORD nLevels;
    std::string names; // entry names and types "H03:1 H05:0"
    std::string envs;  // entry weathers "0 6"
};

std::string Names()
{
    std::string s;
    for (DWORD i = 0; i < OSEnv.dwLvlCount; ++i)
        s += std::string(i ? " " : "") + Levels[i].szName + ":" + std::to_string(Levels[i].dwType);
    return s;
}

std::string Envs()
{
    std::string s;
    for (DWORD i = 0; i < OSEnv.dwLvlCount; ++i)
        s += std::string(i ? " " : "") + std::to_string(Levels[i].dwEnv);
    return s;
}

TEST_F(LevelTableTest, TheConfigListsTheLevels)
{
    // Levels holds pairs of number and type, Envs pairs of level number and weather, so "2, 6"
    // gives level 2 weather 6. In the fifth row 0 and 101 are out of range and the last 9 has no
    // partner, which leaves 1, 5. Dip switch 0x1000 makes every listed type 1.
    const TableCase cases[] = {
        {"pairs", "Levels=3, 1, 5, 0\r\n", 0, 2, "H03:1 H05:0", "0 0"},
        {"picture mode", "Levels=3, 1, 5, 0, 7, 2\r\n", 0x1000, 3, "H03:1 H05:1 H07:1", "0 0 0"},
        {"weather of the second level", "Levels=1,0 2,0\r\nEnvs=2, 6\r\n", 0, 2, "H01:0 H02:0", "0 6"},
        {"a number without a type ends the list", "Levels=1, 2, 4\r\n", 0, 1, "H01:2", "0"},
        {"weather numbers outside 1 to 100", "Levels=1, 0\r\nEnvs=0, 3, 101, 4, 1, 5, 9\r\n", 0, 1, "H01:0", "5"},
        {"three digits", "Levels=100, 0, 123, 3\r\n", 0, 2, "H100:0 H123:3", "0 0"},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.szName);
        Config(c.ho);
        OSEnv.dwDipSwitch = c.dwDip;
        OSEnv.dwLvlNo = 0;
        LoadLevelTable();
        EXPECT_EQ(OSEnv.dwLvlCount, c.nLevels);
        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(Envs(), c.envs);
    }
}

// Level 1 has a layout and gets its full path. Level 2 has none and keeps the bare name, so the
// positions of listed levels do not depend on which folders exist.
TEST_F(LevelTableTest, AListedLevelKeepsItsEntryWithoutALayoutAndTheHudIsResolved)
{
    Layout("H01");
    Layout("HUD");
    Config("Levels=1, 0, 2, 1\r\n");
    LoadLevelTable();
    ASSERT_EQ(OSEnv.dwLvlCount, 2u);
    EXPECT_STREQ(Levels[0].szPath, "Data/H01/0640/Level.ini");
    EXPECT_STREQ(Levels[1].szPath, "H02");
    EXPECT_STREQ(szHudPath, "Data/HUD/0640/Level.ini");
}

TEST_F(LevelTableTest, TheSavedIndexIsClamped)
{
    Layout("H01");
    Layout("H04");
    // An index past the end becomes the last one: 7 with five levels gives 4, and with the two
    // scanned folders 1. A saved -1 is the largest DWORD, so it is clamped the same way.
    const struct {
        const char* szName;
        std::string ho;
        DWORD dwSaved, dwExpected;
    } cases[] = {
        {"7 with five levels", "Levels=1,0 2,0 3,0 4,0 5,0\r\n", 7, 4},
        {"within the table", "Levels=1,0 2,0 3,0 4,0 5,0\r\n", 2, 2},
        {"an empty list scans the folders", "", 7, 1},
        {"-1 with the folders", "", (DWORD)-1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        Config(c.ho);
        OSEnv.dwLvlNo = c.dwSaved;
        LoadLevelTable();
        EXPECT_EQ(OSEnv.dwLvlNo, c.dwExpected) << Names();
    }
    // The scan numbers entries by folder.
    EXPECT_EQ(Names(), "H01:0 H04:0");
    // The table position is 1, but dwIndex comes from the folder number: H04 gives 4 - 1 = 3.
    EXPECT_EQ(Levels[1].dwIndex, 3u);
}

TEST_F(LevelTableTest, WithoutAnyLevelTheIndexIsZero)
{
    // With no entries, count - 1 would wrap around to the largest DWORD, so an empty table needs
    // an index of 0 of its own.
    for (DWORD saved : {7u, (DWORD)-1}) {
        // Host.calls gathers text, so the message of the first pass would satisfy the second.
        Host.calls.clear();
        Config("");
        OSEnv.dwLvlNo = saved;
        LoadLevelTable();
        EXPECT_EQ(OSEnv.dwLvlCount, 0u);
        EXPECT_EQ(OSEnv.dwLvlNo, 0u) << saved;
        EXPECT_NE(Host.calls.find("fatal=No levels, please create data!"), std::string::npos);
    }
}

} // namespace
