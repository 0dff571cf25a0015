// The demo main menu, pause menu and how-to pages on the whole engine, their
// buttons tapped through the menu handler: toggles, questions, the profile
// reset, paging and the pause buttons.
#include <cstring>
#include <functional>

#include "Cheats.h"
#include "GameStates.h"
#include "IniFile.h"
#include "MainMenu.h"
#include "MessageBox.h"
#include "Menu2D.h"
#include "PlayFixture.h"
#include "RenderState.h"
#include "SaveFile.h"
#include "SoundManager.h"
#include "WMFile.h"

namespace {

// A tap that asks a question runs in the frame's update; inside the box's
// loop the answer is clicked, press and release frames apart.
std::function<void()> g_Tap;
// The answer for the open box: true clicks Yes, false clicks No.
bool g_bYes;
int g_nBoxFrames;

// Turns a point given as fractions of the scene into the packed position of a mouse message, y in
// the high 16 bits and x in the low 16. With a 1136 by 640 virtual screen and no offset, (0.5,
// 0.5) gives x 568 and y 320, packed as 0x01400238.
int64_t SceneToWindow(float fx, float fy)
{
    const int x = (int)(fx * VirtualScreen.dwWidth) + VirtualScreen.iOffsetX;
    const int y = (int)(fy * VirtualScreen.dwHeight) + VirtualScreen.iOffsetY;
    // The casts to WORD keep a negative x from spreading its sign bits into y's half.
    return (int64_t)(((DWORD)(WORD)y << 16) | (DWORD)(WORD)x);
}

// Serves both the outer frame and the box's loop: the tap started at the bottom does not return
// until its box closes, and meanwhile this function is called again with bModalLoop set.
void AnsweringUpdate()
{
    if (OSEnv.bModalLoop) {
        ++g_nBoxFrames;
        // The outer frame is still inside the tap, so the count that PlayCounter returns is moved
        // on here; time read from it would otherwise stand still while the box is open.
        ++g_qwPlayFrames;
        // Yes is button 0, or button 1 when swapped, and No is the other one. Swapped and
        // answering No: iYes is 1, so button 0 is clicked.
        const int iYes = MsgBox.bSwapped ? 1 : 0;
        const tagRECTF r = GetMessageBoxButtonRect(g_bYes ? iYes : 1 - iYes);
        const int64_t at = SceneToWindow((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // Exact frame numbers send each message once per TapAnswering call, which is where the
        // count restarts. A second box opened by the same tap would carry on counting and miss
        // these clicks.
        if (g_nBoxFrames == 20)
            DispatchShellMessage({WM_MOUSEMOVE, 0, at});
        if (g_nBoxFrames == 21)
            DispatchShellMessage({WM_LBUTTONDOWN, 1, at});
        if (g_nBoxFrames == 24)
            DispatchShellMessage({WM_LBUTTONUP, 0, at});
        return;
    }
    if (g_Tap) {
        // Emptied before the call so the tap runs once; the local copy keeps the callable alive
        // while it runs.
        auto tap = g_Tap;
        g_Tap = nullptr;
        tap();
    }
}

class MainMenu : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        // Set before the menu is loaded, because the layout's welcome text is expected to hold
        // this name.
        StrCopy(OSEnv.Slots[0].szName, "Ann");
        OSEnv.dwSlot = 0;
        // The slot's section name in the save file, the "0" that the reset test reads and writes.
        StrCopy(OSEnv.szSlot, "0");
        OSEnv.dwHints = 5;
        ASSERT_NE(pMenu, nullptr) << "made by the game's start";
        ASSERT_NE(pHowTo, nullptr);
        // Leaves the how-to scene without pages, the state the first tap of the how-to test
        // depends on.
        pHowTo->Unload();
        LoadMenu(pMenu, "MenuMainPC");
        pMenu->dwMenuState = MENU_MAIN;
        OSEnv.pfnUpdate = AnsweringUpdate;
    }
    void TearDown() override
    {
        OSEnv.bQuit = 0;
        PlayTest::TearDown();
    }

    static void LoadMenu(CMenu2D* pScene, const char* szName)
    {
        char szPath[260];
        StrCopy(szPath, szName);
        // A failed ASSERT returns from this helper alone; the calling test carries on after it.
        ASSERT_TRUE(FindLayout(szPath)) << szName;
        BeginVirtualScreen();
        ASSERT_TRUE(pScene->Load(SCENE_MENU, szPath, szName));
        EndVirtualScreen();
    }

    // Returns the first element with exactly this name. A miss fails the test without stopping it
    // and yields a shared dummy, so the reference stays valid.
    static tagELEMENT& Named(CMenu2D* pScene, const char* szName)
    {
        for (DWORD i = 0; i < pScene->nElements; ++i)
            if (strcmp(pScene->pElements[i].szName, szName) == 0)
                return pScene->pElements[i];
        ADD_FAILURE() << "no " << szName;
        static tagELEMENT none;
        return none;
    }
    tagELEMENT& Named(const char* szName) { return Named(pMenu, szName); }

    // The tap in a frame of its own, any question answered; how many frames
    // a box was open.
    int TapAnswering(const char* szName, bool bYes)
    {
        g_bYes = bYes;
        g_nBoxFrames = 0;
        // Neither handled (0) nor fallen through (1), so a tap that did not run fails the check
        // below.
        int r = -1;
        // Captures locals by reference, so it has to run within the Pass that follows, before this
        // function returns.
        g_Tap = [&] { r = Tap(szName); };
        Pass();
        EXPECT_EQ(r, 0) << szName << " is handled";
        EXPECT_EQ(OSEnv.bMessageBox, 0u);
        return g_nBoxFrames;
    }

    // A handled tap refreshes every toggle, as the menu scene does.
    int Tap(const char* szName, CMenu2D* pScene = nullptr)
    {
        CMenu2D* s = pScene ? pScene : pMenu;
        const int r = OnMenuElement(&Named(s, szName), MENU_TAP);
        if (r == 0)
            for (DWORD i = 0; i < s->nElements; ++i)
                OnMenuElement(&s->pElements[i], MENU_TOGGLES);
        return r;
    }
};

} // namespace

TEST_F(MainMenu, TheDemoLayoutsButtons)
{
    EXPECT_STREQ(Named("mm_play0").szDisplayName, "PLAY");
    EXPECT_EQ(Named("mm_play0").iMenuKind, 1);
    EXPECT_EQ(Named("mm_play1").iMenuKind, 2);
    EXPECT_STREQ(Named("mm_quit0").szDisplayName, "Quit");
    EXPECT_STREQ(Named("mm_followus0").szDisplayName, "Authors");
    EXPECT_STREQ(Named("mm_welcome").szDisplayName, "Welcome, Ann!");
    EXPECT_EQ(Named("mm_welcome").iMenuKind, 256);
    for (const char* b : {"mm_play0", "mm_play1"}) {
        EXPECT_EQ(Named(b).rcHit.left, 428) << b << ": the dummy's larger area";
        EXPECT_EQ(Named(b).rcHit.bottom, 274) << b;
        EXPECT_EQ(Named(b).rc.left, 448) << b;
    }
    EXPECT_EQ(Named("mm_a_dummy_play").bFound, 1u);
    EXPECT_EQ(Named("mm_a_dummy_play").iMenuKind, -1);
    EXPECT_EQ(Named("mm_sound0").iMenuKind, 5);
    EXPECT_EQ(Named("mm_sound1").iMenuKind, 6);
    EXPECT_EQ(Named("mm_fullscreen0").iMenuKind, 5) << "a PC keeps the full-screen choice";
}

TEST_F(MainMenu, SoundAndMusicPairsToggleAndSwap)
{
    pSoundManager->SetMasterVolume(1.0f);
    pMusicPlayer[0]->SetVolume(1.0f);
    // Setting the volumes directly involves no tap, so the pairs are refreshed by hand. bFound 1
    // hides an element, and one of each pair shows at a time.
    for (DWORD i = 0; i < pMenu->nElements; ++i)
        OnMenuElement(&pMenu->pElements[i], MENU_TOGGLES);
    EXPECT_EQ(Named("mm_sound0").bFound, 1u) << "the muted look is hidden while the sound plays";
    EXPECT_EQ(Named("mm_sound1").bFound, 0u);

    EXPECT_EQ(Tap("mm_sound1"), 0);
    EXPECT_EQ(pSoundManager->fMasterGain, 0.0f);
    EXPECT_EQ(Named("mm_sound0").bFound, 0u);
    EXPECT_EQ(Named("mm_sound1").bFound, 1u);
    EXPECT_EQ(Tap("mm_sound0"), 0);
    EXPECT_EQ(pSoundManager->fMasterGain, 1.0f);
    EXPECT_EQ(Named("mm_sound0").bFound, 1u);

    EXPECT_EQ(Tap("mm_music1"), 0);
    EXPECT_EQ(pMusicPlayer[0]->fVolume, 0.0f);
    EXPECT_EQ(Named("mm_music0").bFound, 0u);
    EXPECT_EQ(Named("mm_music1").bFound, 1u);
    EXPECT_EQ(Tap("mm_music0"), 0);
    EXPECT_EQ(pMusicPlayer[0]->fVolume, 1.0f);
}

TEST_F(MainMenu, ResetAsksOnlyWithProgressAndWritesTheSlot)
{
    EXPECT_EQ(TapAnswering("mm_reset0", true), 0) << "a fresh slot is not asked";

    LoadSaveFile();
    OSEnv.dwLvlNo = OSEnv.dwMaxLvlNo = 3;
    OSEnv.dwScore = 1200;
    OSEnv.dwHints = 2;
    OSEnv.dwTutorial = OSEnv.dwTutorialExt = 1;
    pSave->SetInt("0", "Tutorial", 1); // as the first tutorial's check leaves it
    pSave->SetInt("0", "TutorialExt", 1);
    EXPECT_GT(TapAnswering("mm_reset0", false), 0) << "asked";
    EXPECT_EQ(OSEnv.iBoxResult, 0);
    EXPECT_EQ(OSEnv.dwScore, 1200u) << "No keeps the progress";
    // The default of -1 differs from both 0 and 1, so a missing key cannot pass for a stored
    // value.
    EXPECT_EQ(pSave->GetInt("0", "Tutorial", -1), 1) << "No keeps the saved tutorial";

    EXPECT_GT(TapAnswering("mm_reset0", true), 0);
    EXPECT_EQ(OSEnv.iBoxResult, 1);
    EXPECT_EQ(OSEnv.dwLvlNo, 0u);
    EXPECT_EQ(OSEnv.dwMaxLvlNo, 0u);
    EXPECT_EQ(OSEnv.dwScore, 0u);
    EXPECT_EQ(OSEnv.dwHints, 5u);
    EXPECT_EQ(OSEnv.dwTutorial, 0u);
    EXPECT_EQ(OSEnv.dwTutorialExt, 0u);
    // The keys the next start and the tutorial check read back.
    for (const char* k : {"OSEnv.dwLvlNo", "OSEnv.dwScore", "Tutorial", "TutorialExt"})
        EXPECT_EQ(pSave->GetInt("0", k, -1), 0) << k;
    // The reset stores the current level's type, or 0 when there is no level.
    EXPECT_EQ(pSave->GetInt("0", "CLevel2D.dwType", -1), pLevel ? (int)pLevel->dwType : 0);
    EXPECT_EQ(pSave->GetInt("0", "OSEnv.dwHints", -1), 5);
}

TEST_F(MainMenu, QuitPlayAndAuthors)
{
    EXPECT_GT(TapAnswering("mm_quit0", false), 0);
    EXPECT_EQ(OSEnv.bQuit, 0u) << "No stays";
    EXPECT_GT(TapAnswering("mm_quit0", true), 0);
    EXPECT_EQ(OSEnv.bQuit, 1u);
    OSEnv.bQuit = 0; // the main-menu state would fade out to quitting

    EXPECT_EQ(Tap("mm_play0"), 0);
    EXPECT_EQ(OSEnv.dwNextState, (DWORD)STATE_MAP);
    EXPECT_EQ(RenderState.dwFadeState, (DWORD)FADE_OUT);
    // The newer tap replaces the map as next state, although the fade out has already been
    // started.
    EXPECT_EQ(Tap("mm_followus0"), 0);
    EXPECT_EQ(OSEnv.dwNextState, (DWORD)STATE_CREDITS);
    EXPECT_EQ(Tap("mm_bkgd"), 1) << "no action: the tap falls through";
}

TEST_F(MainMenu, HowToOpensOnlyWithPagesAndPages)
{
    EXPECT_EQ(Tap("mm_howto0"), 0);
    EXPECT_EQ(pHowTo->dwMenuState, (DWORD)MENU_NONE) << "no pages loaded: nothing to open";

    LoadMenu(pHowTo, "HowToPC");
    ASSERT_EQ(pHowTo->nPages, 5u);
    EXPECT_EQ(Named(pHowTo, "ht_b_picture").bFound, 1u);
    // A page other than the first, so the check for page 0 shows that opening rewinds.
    pHowTo->dwPage = 3;
    EXPECT_EQ(Tap("mm_howto0"), 0);
    EXPECT_EQ(pHowTo->dwMenuState, (DWORD)MENU_HOWTO);
    EXPECT_EQ(pHowTo->dwPage, 0u);
    EXPECT_GT(pHowTo->fLevelFade, 0.0f);
    EXPECT_EQ(pHowTo->fFadeTarget, 1.0f);

    OSEnv.dwBackKey = 1;
    EXPECT_EQ(Tap("ht_left", pHowTo), 0);
    EXPECT_EQ(pHowTo->dwPage, 4u) << "left of the first page is the last";
    EXPECT_EQ(OSEnv.dwBackKey, 0u) << "a tap on open pages uses up the back key";
    EXPECT_EQ(Tap("ht_right", pHowTo), 0);
    EXPECT_EQ(pHowTo->dwPage, 0u) << "right of the last page is the first";
    Tap("ht_right", pHowTo);
    EXPECT_EQ(pHowTo->dwPage, 1u);
    pHowTo->dwPage = 9; // past the end, as another layout's page may leave it
    Tap("ht_right", pHowTo);
    EXPECT_EQ(pHowTo->dwPage, 0u);
    pHowTo->dwPage = 9;
    Tap("ht_left", pHowTo);
    EXPECT_EQ(pHowTo->dwPage, 4u);

    EXPECT_EQ(Tap("ht_close", pHowTo), 0);
    // Closing runs the fade with a negative value towards 0, opening with a positive one towards
    // 1.
    EXPECT_EQ(pHowTo->fLevelFade, -1.0f);
    EXPECT_EQ(pHowTo->fFadeTarget, 0.0f);

    // With an unsigned count of 0, stepping left to the last page would wrap around to a huge
    // number.
    pHowTo->nPages = 0;
    pHowTo->dwPage = 0;
    Tap("ht_right", pHowTo);
    Tap("ht_left", pHowTo);
    EXPECT_EQ(pHowTo->dwPage, 0u) << "without pages paging changes nothing";
}

TEST_F(MainMenu, ThePauseMenu)
{
    CMenu2D pause;
    LoadMenu(&pause, "MenuPause");
    CMenu2D* pMain = pMenu;
    // Named and Tap work on pMenu, so it points at the local menu until the end of the test. The
    // checks in between are EXPECTs, which carry on after a failure; an ASSERT would return early
    // and leave pMenu on a destroyed object.
    pMenu = &pause;
    pause.dwMenuState = MENU_PAUSE;
    EXPECT_STREQ(Named("mp_resume0").szDisplayName, "Resume");
    EXPECT_STREQ(Named("mp_end0").szDisplayName, "End");

    OSEnv.dwBackKey = 1;
    OSEnv.dwState = STATE_PAUSE_MENU;
    EXPECT_EQ(Tap("mp_resume0"), 0);
    EXPECT_EQ(OSEnv.dwState, STATE_PLAY);
    EXPECT_EQ(OSEnv.dwBackKey, 0u);
    // Cleared so that the 4 below must come from this tap.
    dwResult = 0;
    EXPECT_EQ(Tap("mp_end0"), 0);
    EXPECT_EQ(dwResult, 4u) << "aborted";
    EXPECT_EQ(RenderState.dwFadeState, (DWORD)FADE_OUT);
    RenderState.dwFadeState = FADE_NONE;
    pMenu = pMain;
}
