// The game's start and shut-down on the whole engine: the save file read at
// start, written at quit, kept aside when it cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Cipher.h"
#include "GameEngineFixture.h"
#include "IniFile.h"
#include "LevelTable.h"
#include "Memory.h"
#include "SaveFile.h"
#include "SaveText.h"
#include "TextLines.h"

namespace {

class GameStartTest : public GameEngineTest {
protected:
    // A save file enciphered with the demo pass phrase.
    void WriteSave(const std::string& text, const char* szPass = DEMO_PASS)
    {
        DWORD n = (DWORD)text.size();
        BYTE* p = EncryptBuffer(text.data(), &n, szPass);
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(tmp.Write("home/.local/share/PLX/TBKN/TBKN.sav", std::string((const char*)p, n)));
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
    Stop();

    EXPECT_EQ(Saved("Config", "OSEnv.dwSlot"), "0");
    EXPECT_EQ(Saved("Config", "OSEnv.Slots[0].szName"), "Player");
    EXPECT_EQ(Saved("0", "OSEnv.dwHints"), "5");
    EXPECT_EQ(Saved("0", "OSEnv.dwLvlNo"), "0");
    EXPECT_EQ(Saved("0", "SoundVolume"), "1.000000");
    for (const auto& e : std::filesystem::directory_iterator(localDir))
        EXPECT_EQ(e.path().filename().string().find(".~tmp"), std::string::npos) << e.path();
    for (const std::string& line : LogLines()) {
        for (const char* bad : {"Could NOT", "Critical", DEMO_PASS})
            EXPECT_EQ(line.find(bad), std::string::npos) << line;
    }
}

} // namespace
