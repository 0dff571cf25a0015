// The game's start and shut-down on the whole engine: the save file read at
// start, written at quit, kept aside when it cannot be read.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Cipher.h"
#include "GameEngineFixture.h"
#include "IniFile.h"
#include "LevelTable.h"
#include "Memory.h"
#include "OnScreenMessage.h"
#include "SaveFile.h"
#include "SaveText.h"
#include "SoundManager.h"
#include "WMFile.h"
#include "TextLines.h"

namespace {

// Plants a save in the home folder before Start and reads back what Stop wrote. The engine's state
// lives in globals that outlast Stop, so a test that starts the game twice resets OSEnv, AppInfo
// and the meta data in between.
class GameStartTest : public GameEngineTest {
protected:
    // A save file enciphered with the demo pass phrase.
    void WriteSave(const std::string& text, const char* szPass = DEMO_PASS)
    {
        // The length goes in as that of the plain text and comes back as that of the enciphered
        // bytes, which is the length to write.
        DWORD n = (DWORD)text.size();
        BYTE* p = EncryptBuffer(text.data(), &n, szPass);
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(tmp.Write("home/.local/share/PLX/TBKN/TBKN.sav", std::string((const char*)p, n)));
        // The caller owns the enciphered buffer; the string above has already copied it.
        FreeMemory(p);
    }

    std::string SavedText() { return DecipherFile(localDir + "TBKN.sav", DEMO_PASS); }

    // The value of a key in a section of the saved text.
    std::string Saved(const std::string& section, const std::string& key)
    {
        std::string text = SavedText();
        CIniFile ini;
        ini.Parse(text.data(), (DWORD)text.size());
        char v[256];
        ini.GetString(section.c_str(), key.c_str(), "<none>", v, sizeof(v));
        return v;
    }

    std::vector<std::string> LogLines() { return TextLines(ReadWholeFile(logPath)); }
};

TEST_F(GameStartTest, AFirstStartShowsTheLogosReachesTheMenuAndQuitWritesTheSave)
{
    Start();
    EXPECT_STREQ(OSEnv.Slots[0].szName, "Player");
    EXPECT_EQ(OSEnv.dwHints, 5u);
    EXPECT_EQ(OSEnv.dwLvlCount, 4u);
    ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_MAIN_MENU; }, 1000));
    EXPECT_STREQ(OnScreenMessage.szText, "") << "no error was shown";
    Stop();

    // Read only after Stop, since with no save planted the file exists only once the game has
    // quit.
    EXPECT_EQ(Saved("Config", "OSEnv.dwSlot"), "0");
    EXPECT_EQ(Saved("Config", "OSEnv.Slots[0].szName"), "Player");
    EXPECT_EQ(Saved("0", "OSEnv.dwHints"), "5");
    EXPECT_EQ(Saved("0", "OSEnv.dwLvlNo"), "0");
    // Volumes are saved as text with six decimals, so the comparison is with that exact string.
    EXPECT_EQ(Saved("0", "SoundVolume"), "1.000000");
    for (const auto& e : std::filesystem::directory_iterator(localDir))
        EXPECT_EQ(e.path().filename().string().find(".~tmp"), std::string::npos) << e.path();
    for (const std::string& line : LogLines()) {
        // The pass phrase is in the list too: it must not leak into the log.
        for (const char* bad : {"Could NOT", "Critical", DEMO_PASS})
            EXPECT_EQ(line.find(bad), std::string::npos) << line;
    }
}

struct SaveCase {
    const char* szName;
    std::string save;     // the save file's text (enciphered with the demo pass phrase)
    DWORD dwSlot;         // the current slot after start
    const char* szPlayer; // its name
    DWORD dwLvlNo, dwHints;
};

TEST_F(GameStartTest, TheSaveIsReadIntoTheCurrentSlot)
{
    // A slot out of range falls back to 0, and so does the section read: slot 7 takes its name
    // from Slots[0] and its 9 hints from [0]. A level index of 7 is cut to 3, the last of the
    // table's 4. Keys left out give "Player", level 0 and 5 hints.
    const SaveCase cases[] = {
        {"slot 2 unnamed", "[Config]\nOSEnv.dwSlot=2\nOSEnv.Slots[0].szName=Ann\n[2]\nOSEnv.dwLvlNo=2\n", 2, "Player",
         2, 5},
        {"slot 7 reads as 0", "[Config]\nOSEnv.dwSlot=7\nOSEnv.Slots[0].szName=Ann\n[0]\nOSEnv.dwHints=9\n", 0,
         "Ann", 0, 9},
        {"slot -1 reads as 0", "[Config]\nOSEnv.dwSlot=-1\n[0]\nOSEnv.dwLvlNo=1\n", 0, "Player", 1, 5},
        {"a saved index past the table", "[Config]\nOSEnv.dwSlot=1\nOSEnv.Slots[1].szName=Bo\n[1]\nOSEnv.dwLvlNo=7\n",
         1, "Bo", 3, 5},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.szName);
        WriteSave(c.save);
        Start();
        EXPECT_EQ(OSEnv.dwSlot, c.dwSlot);
        EXPECT_EQ(std::string(OSEnv.szSlot), std::to_string(c.dwSlot));
        EXPECT_STREQ(OSEnv.Slots[OSEnv.dwSlot].szName, c.szPlayer);
        EXPECT_EQ(OSEnv.dwLvlNo, c.dwLvlNo);
        EXPECT_EQ(OSEnv.dwHints, c.dwHints);
        Stop();
        // A value out of range is corrected, not treated as an unreadable file, so no copy is set
        // aside.
        EXPECT_FALSE(HasLocalFile("TBKN.sav.bak"));
        // The corrected slot is what gets saved: the 7 comes back as 0.
        EXPECT_EQ(Saved("Config", "OSEnv.dwSlot"), std::to_string(c.dwSlot));
        // Without the reset a value could carry over: the second case leaves 9 hints, and the
        // third names none and expects 5.
        OSEnv = tagOSENV();
        AppInfo = AppInfoDefaults;
        ResetMetaData();
    }
}

TEST_F(GameStartTest, VolumesAreKeptWithinZeroToOne)
{
    // Not-a-number needs its own case because every ordered comparison with it is false, so a
    // plain range check can let it through.
    WriteSave("[Config]\nOSEnv.dwSlot=0\n[0]\nSoundVolume=5.0\nMusicVolume=nan\n");
    Start();
    ASSERT_NE(pSoundManager, nullptr);
    ASSERT_NE(pMusicPlayer[0], nullptr);
    // The gain is checked only with sound enabled; the music volume is checked either way.
    if (pSoundManager->bEnabled) {
        EXPECT_EQ(pSoundManager->fMasterGain, 1.0f);
    }
    EXPECT_EQ(pMusicPlayer[0]->fVolume, 1.0f);
    Stop();
    EXPECT_EQ(Saved("0", "MusicVolume"), "1.000000");

    // Replaces the save that Stop has just written; this time one value lies below the range and
    // one inside it, which must stay as it is.
    WriteSave("[Config]\nOSEnv.dwSlot=0\n[0]\nSoundVolume=-2\nMusicVolume=0.25\n");
    OSEnv = tagOSENV();
    AppInfo = AppInfoDefaults;
    ResetMetaData();
    Start();
    if (pSoundManager->bEnabled) {
        EXPECT_EQ(pSoundManager->fMasterGain, 0.0f);
    }
    EXPECT_EQ(pMusicPlayer[0]->fVolume, 0.25f);
}

// A save that cannot be deciphered is kept byte for byte before anything
// writes the save, and its garbage is never written back.
TEST_F(GameStartTest, AnUnreadableSaveIsKeptAside)
{
    // A fixed pattern, the same in each run: 11, 48, 85 and so on, wrapping at 256. The 48 bytes
    // divide evenly into 8 or 16 byte blocks; the 33 taken from them below do not.
    std::string random(48, '\0');
    for (size_t i = 0; i < random.size(); ++i)
        random[i] = (char)(i * 37 + 11);
    // Names slot 1, so the check for slot 0 below would fail if this text were read after all.
    const char* szOther = "[Config]\nOSEnv.dwSlot=1\n[1]\n";
    DWORD n = (DWORD)strlen(szOther);
    BYTE* pWrong = EncryptBuffer(szOther, &n, "another phrase");
    ASSERT_NE(pWrong, nullptr);
    const std::string wrong((const char*)pWrong, n);
    FreeMemory(pWrong);
    const struct {
        const char* szName;
        std::string bytes;
    } cases[] = {
        {"random whole blocks", random},
        {"wrong pass phrase", wrong},
        {"33 bytes", random.substr(0, 33)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        // Drops the copy of the case before, so that the one found below comes from this start;
        // removing a file that is not there is no error.
        std::filesystem::remove(localDir + "TBKN.sav.bak");
        ASSERT_TRUE(tmp.Write("home/.local/share/PLX/TBKN/TBKN.sav", c.bytes));
        Start();
        // Compared before Stop, as the copy must exist before the quit writes a new save.
        EXPECT_EQ(LocalFile("TBKN.sav.bak"), c.bytes);
        EXPECT_EQ(OSEnv.dwSlot, 0u);
        EXPECT_STREQ(OSEnv.Slots[0].szName, "Player");
        Stop();
        const std::string text = SavedText();
        // Searching backwards from position 0 matches only at the very start of the text, so
        // anything ahead of the first section fails.
        EXPECT_EQ(text.rfind("[0]", 0), 0u) << "a fresh table: " << text;
        EXPECT_NE(text.find("OSEnv.Slots[0].szName=Player"), std::string::npos);
        bool bLogged = false;
        for (const std::string& line : LogLines())
            bLogged = bLogged || line.find("TBKN.sav.bak") != std::string::npos;
        EXPECT_TRUE(bLogged);
        OSEnv = tagOSENV();
        AppInfo = AppInfoDefaults;
        ResetMetaData();
    }
}

TEST_F(GameStartTest, AFailedWriteKeepsTheOldSave)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "a read-only folder does not stop root";
    WriteSave("[Config]\nOSEnv.dwSlot=0\n[0]\nOSEnv.dwScore=40\n");
    const std::string old = LocalFile("TBKN.sav");
    Start();
    // A read-only folder stops files from being created or renamed in it, but not writes into an
    // existing file. Unchanged bytes therefore also show that the old save is not overwritten in
    // place.
    std::filesystem::permissions(localDir, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    // Differs from the saved 40, so a write that did get through would change the file.
    OSEnv.dwScore = 99;
    Stop();
    // Given back before the check, so the folder can be emptied again whatever the result.
    std::filesystem::permissions(localDir, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_EQ(LocalFile("TBKN.sav"), old);
}

} // namespace
