// The per-product variants of the flow that need no scene: KEVA skips logos,
// title and loading; KEVA and WUDA wait for a tap when paused; the engine
// quits on back only in the main menu.
#include <gtest/gtest.h>

#include <vector>

#include "GameFixture.h"
#include "GameConfig.h"
#include "GameFlow.h"
#include "GameStates.h"
#include "GuiDialog.h"
#include "Input.h"
#include "Level2D.h"
#include "Match3.h"
#include "Menu2D.h"
#include "Profiles.h"
#include "RenderState.h"
#include "StringUtil.h"

namespace {

class GameFlowVariants : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        RenderState = tagRENDERSTATE();
        pInput = new CInput;
    }
    void TearDown() override
    {
        DeleteGuiDialog(pMainMenuDlg);
        pMainMenuDlg = nullptr;
        delete pInput;
        pInput = nullptr;
        RenderState = tagRENDERSTATE();
        GameTest::TearDown();
    }
    std::vector<DWORD> Run(int n)
    {
        std::vector<DWORD> seen;
        for (int i = 0; i < n; ++i) {
            UpdateGame();
            seen.push_back(OSEnv.dwState);
        }
        return seen;
    }
};

TEST_F(GameFlowVariants, KevaGoesStraightToItsMenu)
{
    StrCopy(OSEnv.szAppCode, "KEVA");
    EXPECT_EQ(Run(6), (std::vector<DWORD>{1, 2, 3, 4, 5, 5}));
    EXPECT_NE(pMainMenuDlg, nullptr) << "the GUI main menu";
    EXPECT_EQ(OSEnv.bBackQuits, 1u);
}

TEST_F(GameFlowVariants, KevaAndWudaWaitForATapWhenPaused)
{
    for (const char* szApp : {"KEVA", "WUDA"}) {
        StrCopy(OSEnv.szAppCode, szApp);
        OSEnv.dwState = STATE_PAUSED;
        OSEnv.dwPausedState = STATE_MAIN_MENU;
        EXPECT_EQ(Run(2), (std::vector<DWORD>{33, 33})) << szApp;
        pInput->bReleased = 1;
        EXPECT_EQ(Run(1), (std::vector<DWORD>{34})) << szApp;
        pInput->bReleased = 0;
        EXPECT_EQ(OSEnv.bBackQuits, 0u);
    }
}

TEST_F(GameFlowVariants, TbknReturnsFromPauseAtOnceAndPlayGetsTheBackKey)
{
    StrCopy(OSEnv.szAppCode, "TBKN");
    const struct {
        DWORD dwPaused, dwBackKey;
    } cases[] = {{17, 1}, {13, 0}, {19, 0}};
    for (const auto& c : cases) {
        OSEnv.dwState = STATE_PAUSED;
        OSEnv.dwPausedState = c.dwPaused;
        OSEnv.dwBackKey = 0;
        OSEnv.dwState = STATE_PAUSED;
        UpdateGame();
        // The handler of the returned state runs from the next frame.
        EXPECT_EQ(OSEnv.dwState, c.dwPaused);
        EXPECT_EQ(OSEnv.dwBackKey, c.dwBackKey) << c.dwPaused;
    }
}

TEST_F(GameFlowVariants, TheQuitStateQuitsAndUnlistedStatesDoNothing)
{
    OSEnv.dwState = 25;
    UpdateGame();
    EXPECT_EQ(OSEnv.dwState, 25u);
    OSEnv.dwState = 26;
    UpdateGame();
    EXPECT_EQ(OSEnv.dwState, 17u);
    OSEnv.dwState = STATE_QUIT;
    UpdateGame();
    EXPECT_EQ(OSEnv.bQuit, 1u);
}

} // namespace

namespace {

// The bonus board after a won level: offered when its block kinds are
// loaded, its turn has come and it has not run on this level.
TEST_F(GameFlowVariants, TheBonusBoardIsOfferedOnItsTurnOnce)
{
    StrCopy(OSEnv.szAppCode, "TBKN");
    pLevel = new CLevel2D;
    pMatch3 = new CMatch3;
    tagELEMENT cell{};
    pMatch3->pElements = &cell;
    pMatch3->nElements = 1;
    pMatch3->dwType = SCENE_MATCH3;
    const int iFreq = GameCfg.dwM3Freq;
    GameCfg.dwM3Freq = 5;
    const struct {
        DWORD dwLvlNo, nKinds, bPlayed;
        bool bOffered;
    } cases[] = {
        {4, 6, 0, true},   // the fifth level
        {3, 6, 0, false},  // not its turn
        {4, 0, 0, false},  // no block kinds loaded
        {4, 6, 1, false},  // already played on this level
        {9, 6, 0, true},
    };
    for (const auto& c : cases) {
        OSEnv.dwLvlNo = c.dwLvlNo;
        pMatch3->nBlockKinds = c.nKinds;
        pLevel->bBonusPlayed = c.bPlayed;
        pLevel->pBonus = nullptr;
        OSEnv.dwState = STATE_WON;
        RenderState.dwFadeState = FADE_IN; // no tap handling this frame
        UpdateGame();
        EXPECT_EQ(OSEnv.dwState, c.bOffered ? (DWORD)STATE_PLAY : (DWORD)STATE_WON) << c.dwLvlNo << " " << c.nKinds;
        EXPECT_EQ(pLevel->pBonus, c.bOffered ? pMatch3 : nullptr);
    }
    GameCfg.dwM3Freq = iFreq;
    pLevel->pBonus = nullptr;
    pMatch3->pElements = nullptr;
    pMatch3->nElements = 0;
    delete pMatch3;
    pMatch3 = nullptr;
    delete pLevel;
    pLevel = nullptr;
}

} // namespace

namespace {

// Without its layout nothing could leave the pause menu: play goes on.
TEST_F(GameFlowVariants, ThePauseMenuWithoutItsLayoutReturnsToPlayAtOnce)
{
    StrCopy(OSEnv.szAppCode, "TBKN");
    pMenu = new CMenu2D;
    OSEnv.dwState = STATE_PAUSE_MENU;
    UpdateGame();
    EXPECT_EQ(OSEnv.dwState, (DWORD)STATE_PLAY);
    EXPECT_EQ(pMenu->dwMenuState, (DWORD)MENU_NONE);
    delete pMenu;
    pMenu = nullptr;
}

} // namespace
