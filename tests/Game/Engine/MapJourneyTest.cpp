// A player's way through the demo on the whole engine: the main menu's play
// button opens the map, the next scene's marker starts it, a won scene leads
// back to the map and on; after the second scene the bonus board is offered,
// played and skipped. Every tap lands where the layouts put the buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "GameConfig.h"
#include "GameEngineFixture.h"
#include "Level2D.h"
#include "Map2D.h"
#include "Match3.h"
#include "Menu2D.h"
#include "RenderState.h"
#include "StoryDialog.h"

namespace {

class MapJourney : public GameEngineTest {
protected:
    static bool Idle() { return RenderState.dwFadeState == FADE_NONE; }

    // Passes, noting each state the flow enters.
    bool Until(bool (*done)(), int nMax = 2000)
    {
        for (int i = 0; i < nMax; ++i) {
            if (done())
                return true;
            const bool bOn = Pass();
            if (seen.empty() || seen.back() != OSEnv.dwState)
                seen.push_back(OSEnv.dwState);
            if (!bOn)
                break;
        }
        return done();
    }

    void Run(int n)
    {
        for (int i = 0; i < n; ++i) {
            Pass();
            if (seen.empty() || seen.back() != OSEnv.dwState)
                seen.push_back(OSEnv.dwState);
        }
    }

    // A tap on the centre of a layout element drawn without a view of its own.
    void TapElement(const CLevel2D* pScene, const char* szName)
    {
        const tagELEMENT* e = Named(pScene, szName);
        ASSERT_NE(e, nullptr) << szName;
        TapScene((e->rc.left + e->rc.right) / 2, (e->rc.top + e->rc.bottom) / 2);
    }

    // The main menu, faded in and answering taps.
    void ReachMainMenu()
    {
        ASSERT_TRUE(Until([] { return OSEnv.dwState == STATE_MAIN_MENU && Idle() && pMenu && pMenu->nElements > 0; }));
        Run(30);
        ASSERT_EQ(OSEnv.dwState, (DWORD)STATE_MAIN_MENU);
    }

    // On the map, once its view has settled on the next scene, tap its marker
    // and wait for the scene to play.
    void PlayFromMap(int nMarker)
    {
        ASSERT_TRUE(Until([] { return OSEnv.dwState == STATE_MAP && pMap->bViewSwapped && Idle(); }));
        Run(120); // the zoom's tap delay and the pan to the next scene
        ASSERT_EQ(OSEnv.dwState, (DWORD)STATE_MAP);
        const tagPOINT p = MarkerOnScreen(nMarker);
        ASSERT_TRUE(p.x >= 0 && p.x < (int)VirtualScreen.dwWidth && p.y >= 0 && p.y < (int)VirtualScreen.dwHeight)
            << "marker " << nMarker << " on screen at " << p.x << ", " << p.y;
        TapScene(p.x, p.y);
        ASSERT_TRUE(Until([] { return OSEnv.dwState == STATE_PLAY && Idle(); }, 600)) << "state " << OSEnv.dwState;
        EXPECT_EQ(OSEnv.dwLvlNo, (DWORD)(nMarker - 1));
        // The conversation and the first tutorial are other tests' concern.
        if (pDialog)
            pDialog->dwShowState = 0;
        Run(2);
    }

    // The level's own hook for the last item found.
    void Win()
    {
        dwResult = 1;
        OSEnv.dwState = STATE_WON;
        seen.push_back(STATE_WON);
        Run(1);
    }

    void TapResult()
    {
        TapScene(500, 300, 80); // after the result's first second
        ASSERT_TRUE(Until([] { return OSEnv.dwState == STATE_MAP || OSEnv.dwState == STATE_CREDITS_END; }, 400));
    }

    std::vector<DWORD> seen;
};

TEST_F(MapJourney, TheMapLeadsFromSceneToSceneAndTheBonusAfterTheSecondIsSkipped)
{
    Start();
    OSEnv.dwTutorial = 1; // as a player who has read the pages
    ReachMainMenu();
    TapElement(pMenu, "mm_play0");
    PlayFromMap(1);
    ASSERT_EQ(pLevel->pBonus, nullptr);
    Win();
    EXPECT_EQ(pLevel->pBonus, nullptr) << "no bonus after the first scene";
    TapResult();
    EXPECT_EQ(OSEnv.dwLvlNo, 1u);

    PlayFromMap(2);
    Win();
    // The second scene won: the board takes over the level's play.
    ASSERT_EQ(OSEnv.dwState, (DWORD)STATE_PLAY)
        << "kinds " << pMatch3->nBlockKinds << ", every " << GameCfg.dwM3Freq << " scenes";
    ASSERT_EQ(pLevel->pBonus, pMatch3);
    // The first board opens the how-to at the bonus's page; closed, play resumes.
    Run(2);
    ASSERT_EQ(pHowTo->dwMenuState, (DWORD)MENU_HOWTO);
    EXPECT_EQ(pHowTo->dwPage, 4u);
    Run(60);
    TapElement(pHowTo, "ht_close");
    ASSERT_TRUE(Until([] { return pHowTo->dwMenuState == MENU_NONE; }, 200));
    // Blocks fall and the lead-in counts down before the board takes taps.
    ASSERT_TRUE(Until([] { return pMatch3->fTimeLeft < pMatch3->fTimeLimit - 0.1f; }, 600))
        << "time left " << pMatch3->fTimeLeft;
    const tagRECT& r = pMatch3->rcSkip;
    ASSERT_LT(r.left, r.right);
    TapScene((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ASSERT_TRUE(Until([] { return OSEnv.dwState == STATE_WON; }, 30));
    EXPECT_EQ(pMatch3->fTimeLeft, 0.0f) << "skipped";
    TapResult();
    EXPECT_EQ(OSEnv.dwState, (DWORD)STATE_MAP);
    EXPECT_EQ(OSEnv.dwLvlNo, 2u);
    EXPECT_EQ(OSEnv.dwMaxLvlNo, 2u) << "the third scene reached";

    PlayFromMap(3);
    EXPECT_EQ(pLevel->pBonus, nullptr) << "the board goes with the level it followed";

    // From the menu: the map, then each scene's loading, play and result in turn.
    std::vector<DWORD> path;
    for (DWORD s : seen)
        if (s == STATE_MAP || s == STATE_LOAD_LEVEL || s == STATE_PLAY || s == STATE_WON)
            if (path.empty() || path.back() != s)
                path.push_back(s);
    const std::vector<DWORD> expected = {STATE_MAP,  STATE_LOAD_LEVEL, STATE_PLAY, STATE_WON, STATE_MAP,
                                         STATE_LOAD_LEVEL, STATE_PLAY, STATE_WON,  STATE_PLAY, STATE_WON,
                                         STATE_MAP,  STATE_LOAD_LEVEL, STATE_PLAY};
    EXPECT_EQ(path, expected);
}

TEST_F(MapJourney, TheHowToPagesOpenFromTheMenuTurnAndClose)
{
    Start();
    ReachMainMenu();
    ASSERT_NE(pHowTo, nullptr);
    ASSERT_EQ(pHowTo->nPages, 5u);
    TapElement(pMenu, "mm_howto0");
    ASSERT_TRUE(Until([] { return pHowTo->dwMenuState == MENU_HOWTO; }, 30));
    EXPECT_EQ(pHowTo->dwPage, 0u);
    EXPECT_EQ(OSEnv.bBackQuits, 0u) << "back closes the pages, not the game";
    Run(60);
    TapElement(pHowTo, "ht_right");
    Run(10);
    EXPECT_EQ(pHowTo->dwPage, 1u);
    TapElement(pHowTo, "ht_left");
    Run(10);
    EXPECT_EQ(pHowTo->dwPage, 0u);
    TapElement(pHowTo, "ht_left");
    Run(10);
    EXPECT_EQ(pHowTo->dwPage, 4u) << "left from the first page wraps to the last";
    TapElement(pHowTo, "ht_close");
    ASSERT_TRUE(Until([] { return pHowTo->dwMenuState == MENU_NONE; }, 200));
    EXPECT_EQ(OSEnv.dwState, (DWORD)STATE_MAIN_MENU);
    Run(2);
    EXPECT_EQ(OSEnv.bBackQuits, 1u);
}

} // namespace
