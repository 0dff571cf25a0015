// The first-time tutorials: the how-to pages opened once per player and
// remembered in the save, and never opened when there are no pages.
#include <gtest/gtest.h>

#include "FileLayer.h"
#include "FrameFactor.h"
#include "GameFixture.h"
#include "IniFile.h"
#include "Level2D.h"
#include "LevelTable.h"
#include "Menu2D.h"
#include "RenderState.h"
#include "SaveFile.h"
#include "StringUtil.h"

namespace {

// Sets up the globals that CheckTutorial works on, with a real save file in a temporary folder.
// How-to pages are absent until a test calls Pages.
class TutorialTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        StrCopy(OSEnv.szAppCode, "TBKN");
        StrCopy(OSEnv.szSlot, "0");
        // The save is written as plain text, which lets the tests search it for "Tutorial=1".
        OSEnv.dwDipSwitch = DIPSW_PLAIN_INI;
        new CXFile("", "");
        StrCopy(szSavePath, tmp.File("TBKN.sav").c_str());
        pSave = new CIniFile;
        pHowTo = new CHowTo;
        pLevel = new CLevel2D;
        // With fFI at 1, one fade step is exactly 0.0625, the value the first test expects.
        RenderState.fFadeSpeed = 0.0625f;
        fFI = 1.0f;
    }
    void TearDown() override
    {
        // The elements are a member of this fixture, not an allocation of the menu, so they are
        // detached before the menu is deleted.
        pHowTo->pElements = nullptr;
        pHowTo->nElements = 0;
        delete pHowTo;
        pHowTo = nullptr;
        // This may still point to a board that was local to the test and is already destroyed.
        pLevel->pBonus = nullptr;
        delete pLevel;
        pLevel = nullptr;
        FreeSaveFile();
        delete pFile;
        RenderState = tagRENDERSTATE();
        GameTest::TearDown();
    }
    // Pages as the loaded layout would give them.
    void Pages() { pHowTo->pElements = &page, pHowTo->nElements = 1; }
    std::string SaveText() const { return tmp.Read("TBKN.sav"); }

    tagELEMENT page{};
};

TEST_F(TutorialTest, AFreshPlayerGetsPageZeroOnceAndTheSaveRemembersIt)
{
    Pages();
    CheckTutorial();
    EXPECT_EQ(pHowTo->dwMenuState, (DWORD)MENU_HOWTO);
    EXPECT_EQ(pHowTo->dwPage, 0u);
    EXPECT_EQ(pHowTo->fLevelFade, 0.0625f) << "the first step of the slide";
    EXPECT_EQ(pHowTo->fFadeTarget, 1.0f);
    EXPECT_EQ(OSEnv.dwTutorial, 1u);
    EXPECT_NE(SaveText().find("Tutorial=1"), std::string::npos);

    pHowTo->dwMenuState = MENU_NONE;
    // With the flag in memory cleared, only the saved value can keep the page from opening a
    // second time.
    OSEnv.dwTutorial = 0; // a new selection of the same player
    CheckTutorial();
    EXPECT_EQ(pHowTo->dwMenuState, (DWORD)MENU_NONE) << "read back from the save";
    EXPECT_EQ(OSEnv.dwTutorial, 1u);
}

TEST_F(TutorialTest, TheBonusGameOpensPageFour)
{
    Pages();
    // The first tutorial is marked as seen, which leaves the bonus one. It has its own flag, so
    // each is shown once independently of the other.
    pSave->SetInt("0", "Tutorial", 1);
    CLevel2D board;
    pLevel->pBonus = &board;
    CheckTutorial();
    EXPECT_EQ(pHowTo->dwMenuState, (DWORD)MENU_HOWTO);
    EXPECT_EQ(pHowTo->dwPage, 4u);
    EXPECT_EQ(OSEnv.dwTutorialExt, 1u);
    EXPECT_NE(SaveText().find("TutorialExt=1"), std::string::npos);
}

// The flags must stay 0 here: if they were set with nothing shown, the player would miss the
// tutorial once pages are available.
TEST_F(TutorialTest, WithoutPagesNothingIsSetOrWritten)
{
    CLevel2D board;
    pLevel->pBonus = &board;
    CheckTutorial();
    EXPECT_EQ(pHowTo->dwMenuState, (DWORD)MENU_NONE);
    EXPECT_EQ(OSEnv.dwTutorial, 0u);
    EXPECT_EQ(OSEnv.dwTutorialExt, 0u);
    EXPECT_TRUE(SaveText().empty());
}

// Pages are present, so the application code alone is what holds the tutorial back.
TEST_F(TutorialTest, KevaAndWudaHaveNoTutorials)
{
    Pages();
    for (const char* szApp : {"KEVA", "WUDA"}) {
        StrCopy(OSEnv.szAppCode, szApp);
        CheckTutorial();
        EXPECT_EQ(pHowTo->dwMenuState, (DWORD)MENU_NONE) << szApp;
    }
}

} // namespace
