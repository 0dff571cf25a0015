// The cheat rows on the whole engine, clicked as the debug menu's input step
// clicks a row: its half in the row state, then the row's callback.
#include <string>

#include "Cheats.h"
#include "GameStart.h"
#include "IniFile.h"
#include "PlayFixture.h"
#include "StoryDialog.h"
#include "TableView.h"

namespace {

// Gives every test a debug menu of its own, filled with the cheat rows. The menu is made after the
// play fixture has set up the level, since AddCheats adds nothing without one, and is deleted
// before that fixture ends.
class Cheats : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        pDebugMenu = new CTableView;
        AddCheats();
    }
    void TearDown() override
    {
        delete pDebugMenu;
        pDebugMenu = nullptr;
        PlayTest::TearDown();
    }

    tagCTVITEM* Row(DWORD dwId) const { return pDebugMenu->FindItem(dwId); }
    // The row must exist, but a row without a title reads as an empty label.
    std::string Label(DWORD dwId) const { return Row(dwId)->szTitle ? Row(dwId)->szTitle : ""; }

    // Sets the clicked half and then calls the row's callback, which tells left from right by that
    // state and has to return the row itself.
    void ClickRow(DWORD dwId, bool bLeftHalf)
    {
        tagCTVITEM* r = Row(dwId);
        ASSERT_NE(r, nullptr);
        r->dwState = bLeftHalf ? CTV_LEFT : CTV_RIGHT;
        EXPECT_EQ(r->pfnCallback(r), r);
    }
};

} // namespace

// Labels are written when the rows are added, so the menu is filled again once the level number is
// set. Level 0 is shown as 1.
TEST_F(Cheats, TheRowsInOrderWithTheirLabels)
{
    OSEnv.dwLvlNo = 0;
    pDebugMenu->Clear();
    AddCheats();
    ASSERT_EQ(pDebugMenu->GetCount(), 7);
    const char* labels[] = {"Cheat: Win",     "Cheat: Fail",     "Cheat: Hints", "Cheat: Current 1",
                            "Cheat: Advance 1", "Safe Frame: Off", "Cheat: en"};
    const DWORD ids[] = {258, 260, 262, 264, 266, 268, 270};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(pDebugMenu->GetItem(i)->dwId, ids[i]);
        EXPECT_STREQ(pDebugMenu->GetItem(i)->szTitle, labels[i]);
        EXPECT_EQ(pDebugMenu->GetItem(i)->dwColour, 0xffffffffu);
    }

    CLevel2D* pSaved = pLevel;
    pLevel = nullptr;
    pDebugMenu->Clear();
    AddCheats();
    EXPECT_EQ(pDebugMenu->GetCount(), 0) << "no level scene, no rows";
    // Put back so that the rest of the fixture finds the level it made.
    pLevel = pSaved;
}

// Win and fail do not change the scene here; they bring the counters to zero and close the menu.
TEST_F(Cheats, WinFailAndHints)
{
    PlayLevel("H01", SCENE_WORDS, 0);
    CLevel2D board;
    pLevel->pBonus = &board;
    OSEnv.bDebugMenu = 1;
    ClickRow(CHEAT_WIN, false);
    EXPECT_EQ(pLevel->nItemsLeft, 0u);
    EXPECT_EQ(pLevel->nTakesInFlight, 0);
    EXPECT_EQ(board.fTimeLeft, 0.0f) << "a running bonus board ends too";
    EXPECT_EQ(OSEnv.bDebugMenu, 0u) << "the menu closes";
    // The board lives on this function's stack, so the level has to let go of it before the test
    // ends.
    pLevel->pBonus = nullptr;

    OSEnv.bDebugMenu = 1;
    ClickRow(CHEAT_FAIL, true);
    EXPECT_EQ(pLevel->fTimeLeft, 0.0f);
    EXPECT_EQ(OSEnv.bDebugMenu, 0u);

    OSEnv.bDebugMenu = 1;
    // Starts from 1 so that filling up to the level's maximum shows.
    OSEnv.dwHints = 1;
    ClickRow(CHEAT_HINTS, false);
    EXPECT_EQ(OSEnv.dwHints, pLevel->nMaxHints);
    EXPECT_EQ(OSEnv.bDebugMenu, 1u) << "stays open";
}

// The right half steps up and the left half down, from 0 to the level count less one. With three
// levels, three steps up from 0 give 1, 2 and 2, and the label shows 3.
TEST_F(Cheats, LevelRowsStepWithinTheTableAndStopAtItsEnds)
{
    OSEnv.dwLvlCount = 3;
    OSEnv.dwLvlNo = 0;
    ClickRow(CHEAT_CURRENT, true);
    EXPECT_EQ(OSEnv.dwLvlNo, 0u);
    EXPECT_EQ(Label(CHEAT_CURRENT), "Cheat: Current 1");
    ClickRow(CHEAT_CURRENT, false);
    ClickRow(CHEAT_CURRENT, false);
    ClickRow(CHEAT_CURRENT, false);
    EXPECT_EQ(OSEnv.dwLvlNo, 2u) << "the last level stays";
    EXPECT_EQ(Label(CHEAT_CURRENT), "Cheat: Current 3");
    ClickRow(CHEAT_CURRENT, true);
    EXPECT_EQ(OSEnv.dwLvlNo, 1u);

    OSEnv.dwMaxLvlNo = 0;
    ClickRow(CHEAT_ADVANCE, false);
    EXPECT_EQ(OSEnv.dwMaxLvlNo, 1u);
    EXPECT_EQ(Label(CHEAT_ADVANCE), "Cheat: Advance 2");

    // Without levels the rows change nothing.
    OSEnv.dwLvlCount = 0;
    OSEnv.dwLvlNo = 0;
    // The old value lies outside an empty table and still has to stay. With unsigned numbers, a
    // last level of 0 - 1 would be a huge one.
    OSEnv.dwMaxLvlNo = 7;
    for (bool bLeft : {true, false}) {
        ClickRow(CHEAT_CURRENT, bLeft);
        ClickRow(CHEAT_ADVANCE, bLeft);
    }
    EXPECT_EQ(OSEnv.dwLvlNo, 0u);
    EXPECT_EQ(OSEnv.dwMaxLvlNo, 7u);
}

// The label has to follow the flag in both directions, as it is the row's only sign of the state.
TEST_F(Cheats, SafeFrameMarks)
{
    ClickRow(CHEAT_SAFE_FRAME, false);
    EXPECT_EQ(pLevel->bSafeFrameMarks, 1u);
    EXPECT_EQ(Label(CHEAT_SAFE_FRAME), "Safe Frame: On");
    ClickRow(CHEAT_SAFE_FRAME, true);
    EXPECT_EQ(pLevel->bSafeFrameMarks, 0u);
    EXPECT_EQ(Label(CHEAT_SAFE_FRAME), "Safe Frame: Off");
}

TEST_F(Cheats, TheLanguageRowReloadsAndStoresTheLanguage)
{
    const DWORD n = AppInfo.nLanguages;
    ASSERT_GT(n, 1u);
    ASSERT_STREQ(AppInfo.Languages.szCode[0], "en");
    ASSERT_NE(pConfig, nullptr);
    // The stored language is removed so that the value read later must come from the click.
    pConfig->DeleteKey("Config", "LangID");
    ASSERT_NE(pDialog, nullptr) << "made by the game's start";
    char szPath[260] = "Scenes";
    ASSERT_TRUE(FindLayout(szPath));
    BeginVirtualScreen();
    ASSERT_TRUE(pDialog->Load(SCENE_DIALOG, szPath, "Scenes"));
    EndVirtualScreen();
    OSEnv.dwLvlNo = 0;
    ASSERT_TRUE(pDialog->StartIntro());
    // Moved past the first line, so that a restarted conversation can be told from one left alone.
    pDialog->iLine = 1;

    // At the last entry a step to the right cannot go further, yet the click still stores the
    // language and renews the label.
    dwLangIndex = n - 1;
    ClickRow(CHEAT_LANGUAGE, false);
    EXPECT_EQ(dwLangIndex, n - 1) << "at the last entry the same language again";
    char szLang[16];
    pConfig->GetString("Config", "LangID", "", szLang, sizeof szLang);
    EXPECT_STREQ(szLang, OSEnv.szLangCode);
    EXPECT_EQ(Label(CHEAT_LANGUAGE), std::string("Cheat: ") + OSEnv.szLangCode);

    // From entry 1 the left half leads to entry 0, which was checked above to be "en".
    dwLangIndex = 1;
    pDialog->iLine = 1;
    ClickRow(CHEAT_LANGUAGE, true);
    EXPECT_EQ(dwLangIndex, 0u);
    EXPECT_EQ(Label(CHEAT_LANGUAGE), "Cheat: en");
    pConfig->GetString("Config", "LangID", "", szLang, sizeof szLang);
    EXPECT_STREQ(szLang, "en");
    EXPECT_EQ(pDialog->iLine, 0) << "the open conversation starts again";
    EXPECT_EQ(OSEnv.bRelayout, 1u) << "the layouts are rebuilt for the new texts";
    OSEnv.bRelayout = 0;

    // Without languages the row changes nothing.
    pConfig->DeleteKey("Config", "LangID");
    // With an empty language table nothing may be stored, so the deleted key still reads as an
    // empty string of length 0, and the conversation keeps its line.
    AppInfo.nLanguages = 0;
    pDialog->iLine = 1;
    ClickRow(CHEAT_LANGUAGE, true);
    EXPECT_EQ(pConfig->GetString("Config", "LangID", "", szLang, sizeof szLang), 0);
    EXPECT_EQ(pDialog->iLine, 1);
    dwLangIndex = 0;
}
