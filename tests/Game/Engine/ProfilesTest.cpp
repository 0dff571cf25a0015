// The profile dialog tapped and typed into through the real dialog, in the
// engine's nested modal loop, over the main menu.
#include <gtest/gtest.h>

#include <cstring>

#include "Cipher.h"
#include "IniFile.h"
#include "Memory.h"
#include "ProfileDialogFixture.h"
#include "SaveText.h"

namespace {

// Plays queued taps, keys, typed names and question-box answers against the running profile
// dialog, then checks the outcome twice: in the live OSEnv and in the save file. A test that needs
// existing players writes an encrypted save before StartAtMenu, so that the start loads it. The
// input is queued next with rising times, and RunDialog plays it through. Saved then reads the
// file back without the engine's cipher, so a fault in that cipher cannot hide itself.
class ProfilesTest : public ProfileDialogTest {
protected:
    void WriteSave(const std::string& text)
    {
        DWORD n = (DWORD)text.size();
        // n goes in as the text length and comes back as the length of the encrypted block, which
        // is the size to write.
        BYTE* p = EncryptBuffer(text.data(), &n, DEMO_PASS);
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(tmp.Write("home/.local/share/PLX/TBKN/TBKN.sav", std::string((const char*)p, n)));
        FreeMemory(p);
    }

    std::string Saved(const char* szSection, const char* szKey)
    {
        std::string text = DecipherFile(localDir + "TBKN.sav", DEMO_PASS);
        CIniFile ini;
        ini.Parse(text.data(), (DWORD)text.size());
        char v[256];
        ini.GetString(szSection, szKey, "<none>", v, sizeof(v));
        return v;
    }
};

TEST_F(ProfilesTest, WithNoProfileOnlyCreatingOneLeavesTheDialog)
{
    StartAtMenu();
    OSEnv.Slots[0].szName[0] = 0;
    Key(VK_ESCAPE, 60);                  // back does nothing
    TapScene(kCloseX, kCloseY, 70);      // Close is disabled
    // Slot 2 gives y = 140 + 80 * 2 + 30 = 330, with x = 643.
    TapScene(kNewX, RowY(2), 80);        // New in slot 2
    Type(90, u"Zoe");
    RunDialog();
    // A time past 100 shows that neither the back key at 60 nor the tap on Close at 70 ended the
    // loop.
    EXPECT_GT(Now(), 100u) << "open until the name was entered";
    EXPECT_EQ(OSEnv.dwSlot, 2u);
    EXPECT_STREQ(OSEnv.szSlot, "2");
    EXPECT_STREQ(OSEnv.Slots[2].szName, "Zoe");
    EXPECT_EQ(OSEnv.dwHints, 5u);
    EXPECT_EQ(Saved("Config", "OSEnv.dwSlot"), "2");
    EXPECT_EQ(Saved("Config", "OSEnv.Slots[2].szName"), "Zoe");
    EXPECT_EQ(Saved("2", "OSEnv.dwHints"), "5");
    EXPECT_EQ(Saved("2", "Tutorial"), "0");
    EXPECT_EQ(Saved("2", "TutorialExt"), "0");
    EXPECT_EQ(OSEnv.bBackQuits, 1u);
}

TEST_F(ProfilesTest, DeletingTheCurrentProfileTakesTheLowestNamedWithItsProgress)
{
    WriteSave("[Config]\nOSEnv.dwSlot=2\nOSEnv.Slots[0].szName=Ann\nOSEnv.Slots[2].szName=Cy\n"
              "[0]\nOSEnv.dwLvlNo=1\nOSEnv.dwScore=300\nOSEnv.dwHints=2\n[2]\nOSEnv.dwLvlNo=3\nOSEnv.dwScore=900\n");
    StartAtMenu();
    ASSERT_EQ(OSEnv.dwSlot, 2u);
    EXPECT_EQ(OSEnv.dwLvlNo, 3u);
    // Set in memory only, so the zero expected at the end proves a reset rather than a flag that
    // was never raised.
    OSEnv.dwTutorialExt = 1;
    TapScene(kDeleteX, RowY(2), 60); // Cy, the current one
    AnswerBox(false, 110);           // no: nothing changes
    TapScene(kDeleteX, RowY(2), 160);
    AnswerBox(true, 210);            // yes: Ann takes over
    TapScene(kNewX, RowY(0), 260);   // "OK" on Ann selects her and closes
    RunDialog();
    EXPECT_EQ(OSEnv.dwSlot, 0u);
    EXPECT_STREQ(OSEnv.Slots[2].szName, "");
    EXPECT_EQ(OSEnv.dwLvlNo, 1u);
    EXPECT_EQ(OSEnv.dwMaxLvlNo, 1u);
    EXPECT_EQ(OSEnv.dwScore, 300u);
    EXPECT_EQ(OSEnv.dwHints, 2u);
    EXPECT_EQ(OSEnv.dwTutorialExt, 0u) << "the previous player's bonus tutorial flag";
    EXPECT_EQ(Saved("Config", "OSEnv.dwSlot"), "0");
    EXPECT_EQ(Saved("Config", "OSEnv.Slots[2].szName"), "");
    // Stopping first lets the checks below cover whatever the shutdown writes: Cy's 900 must
    // survive that too.
    Stop();
    EXPECT_EQ(Saved("2", "OSEnv.dwScore"), "900") << "the deleted player's section is left alone";
    EXPECT_EQ(Saved("0", "OSEnv.dwScore"), "300");
}

TEST_F(ProfilesTest, AnsweringNoKeepsTheProfile)
{
    WriteSave("[Config]\nOSEnv.dwSlot=1\nOSEnv.Slots[1].szName=Bo\n");
    StartAtMenu();
    TapScene(kDeleteX, RowY(1), 60);
    AnswerBox(false, 110);
    // The counterpart of the next test, where the same tap on Close finds no named slot and has no
    // effect.
    TapScene(kCloseX, kCloseY, 160); // Bo is still there, so Close closes
    RunDialog();
    EXPECT_STREQ(OSEnv.Slots[1].szName, "Bo");
    EXPECT_EQ(OSEnv.dwSlot, 1u);
    EXPECT_EQ(Saved("Config", "OSEnv.Slots[1].szName"), "Bo");
}

TEST_F(ProfilesTest, DeletingTheLastProfileLeavesSlotZeroUnnamedUntilANewOne)
{
    WriteSave("[Config]\nOSEnv.dwSlot=1\nOSEnv.Slots[1].szName=Bo\n[1]\nOSEnv.dwLvlNo=2\n");
    StartAtMenu();
    TapScene(kDeleteX, RowY(1), 60);
    AnswerBox(true, 110);
    TapScene(kCloseX, kCloseY, 160); // nothing named: Close does nothing
    TapScene(kNewX, RowY(1), 180);
    // 20 two-byte characters, a bar and a bell: 15 characters fit 31 bytes.
    Type(190, u"\u00e9\u00e9\u00e9\u00e9\u00e9|\u00e9\u00e9\u00e9\u00e9\u00e9\u0007\u00e9\u00e9\u00e9\u00e9\u00e9"
              u"\u00e9\u00e9\u00e9\u00e9\u00e9");
    RunDialog();
    EXPECT_EQ(OSEnv.dwSlot, 1u);
    // The save gave slot 1 level 2, and deleting a player leaves the section in the file, so a new
    // player in the same slot must start from 0 instead of inheriting it.
    EXPECT_EQ(OSEnv.dwLvlNo, 0u);
    EXPECT_STREQ(OSEnv.Slots[0].szName, "");
    const std::string name = OSEnv.Slots[1].szName;
    EXPECT_EQ(name.size(), 30u);
    EXPECT_EQ(name.find('|'), std::string::npos);
    // Steps by whole two-byte characters, so a name cut in the middle of one would fail here, as
    // would a bell that got through.
    for (size_t i = 0; i < name.size(); i += 2)
        EXPECT_EQ(name.substr(i, 2), "\xc3\xa9") << i;
    EXPECT_EQ(Saved("Config", "OSEnv.Slots[1].szName"), name);
}

} // namespace
