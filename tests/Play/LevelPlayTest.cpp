// The demo levels played on the whole engine: each one won by clicking its
// items, and one lost by missing; the safe-frame marks, a HUD-less scene and
// the timer bar read back from the screen.
#include <cstring>
#include <string>

#include "Env.h"
#include "Input.h"
#include "PlayFixture.h"
#include "StringUtil.h"

namespace {

using LevelPlay = PlayTest;

// Where a click finds element i: its centre, or in a spot-the-difference
// level the same place in the left half.
tagPOINT ClickPoint(const CLevel2D& s, DWORD i)
{
    const tagRECT& r = s.pElements[i].rc;
    tagPOINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    if (s.dwType == SCENE_DIFFERENCES)
        p.x -= (int)cv.dwWidth / 2;
    return p;
}

// A words scene of a fixture folder with the HUD layout named there (a
// missing one gives the fallback HUD), started.
void StartScene(const std::string& folder, const char* szName, const char* szHud)
{
    BeginVirtualScreen();
    const bool ok = pLevel->Load(SCENE_WORDS, (folder + "/Level.ini").c_str(), szName) != 0;
    if (ok) {
        StrCopy(szHudPath, (folder + "/" + szHud).c_str());
        pLevel->LoadHud(0);
        pLevel->Start();
    }
    EndVirtualScreen();
    ASSERT_TRUE(ok) << folder;
}

TEST_F(LevelPlay, EachDemoLevelIsWonByFindingItsItems)
{
    struct {
        const char* szName;
        DWORD dwKind, dwWeather;
        DWORD nItems;
    } const levels[] = {{"H01", 0, 0, 6}, {"H02", 1, 1, 6}, {"H03", 2, 4, 6}, {"H04", 3, 0, 6}};
    for (const auto& l : levels) {
        SCOPED_TRACE(l.szName);
        OSEnv.dwScore = 0;
        PlayLevel(l.szName, l.dwKind, l.dwWeather);
        EXPECT_EQ(pLevel->nItemsLeft, l.nItems);
        EXPECT_EQ(pLevel->fTimeLimit, 120.0f) << "the HUD's time120";
        EXPECT_EQ(pLevel->nHud, 13u);
        if (l.dwWeather) {
            EXPECT_NE(pWeather, nullptr);
        }
        Passes(2);
        for (DWORD i = 1; i < pLevel->nElements; ++i) {
            const tagELEMENT& e = pLevel->pElements[i];
            if (e.bStatic || !e.bInPlay || e.bFound)
                continue;
            const tagPOINT p = ClickPoint(*pLevel, i);
            Click(p.x, p.y);
            EXPECT_EQ(e.bFound, 1u) << e.szName << " at " << p.x << ", " << p.y;
        }
        EXPECT_EQ(pLevel->nBadClicks, 0u);
        EXPECT_GE(OSEnv.dwScore, 600u);
        for (int n = 0; n < 120 && OSEnv.dwState == STATE_PLAY; ++n)
            Pass();
        EXPECT_EQ(OSEnv.dwState, STATE_WON);
        EXPECT_EQ(dwResult, 1u);
        // The overlay pays the seconds left out as points.
        const DWORD dwScore = OSEnv.dwScore;
        Passes(5);
        EXPECT_EQ(OSEnv.dwScore, dwScore + 50);
        EXPECT_GT(pLevel->fLevelFade, 0.0f);
        pLevel->Unload();
        pLevel->FreeHud();
        EXPECT_EQ(pWeather, nullptr);
    }
}

TEST_F(LevelPlay, AHitZoneWithoutAnImageIsListedFoundAndWon)
{
    const std::string whitePng = WhitePng();
    ASSERT_FALSE(whitePng.empty());
    ASSERT_TRUE(tmp.Write("zone/z_bkgd.png", whitePng));
    ASSERT_TRUE(tmp.Write("zone/Level.ini", "[Level]\r\nNumFiles=2\r\n"
                                            "z_bkgd=0, 0, 1136, 640, 0, 0, 0, 0, 1, 0, 0, z_bkgd\r\n"
                                            "z_01_dummy_door=400, 100, 500, 300, 0, 0, 0, 0, 0, 0, 0, z_01_dummy_door\r\n"));
    StrCopy(szHudPath, "HUD");
    ASSERT_TRUE(FindLayout(szHudPath));
    BeginVirtualScreen();
    ASSERT_TRUE(pLevel->Load(SCENE_PICTURES, tmp.File("zone/Level.ini").c_str(), "zone"));
    pLevel->LoadHud(0);
    pLevel->Start();
    EndVirtualScreen();
    OSEnv.dwState = STATE_PLAY;
    const tagELEMENT& e = pLevel->pElements[1];
    ASSERT_EQ(e.bNotDrawn, 1u);
    ASSERT_EQ(e.bInPlay, 1u);
    Passes(2);
    EXPECT_EQ(e.fTakeScale, 1.0f) << "listed in the strip at full size";
    EXPECT_GT(pLevel->fStripWidth, 0.0f) << "by its name";
    Click(450, 200);
    EXPECT_EQ(e.bFound, 1u);
    for (int n = 0; n < 120 && OSEnv.dwState == STATE_PLAY; ++n)
        Pass();
    EXPECT_EQ(OSEnv.dwState, STATE_WON);
}

TEST_F(LevelPlay, MissesUntilTheTimeIsGoneLoseTheLevel)
{
    PlayLevel("H01", 0, 0);
    Passes(2);
    OSEnv.dwScore = 1000;
    // 120 seconds: the 2 free misses and 12 penalties.
    for (int n = 0; n < 14 && OSEnv.dwState == STATE_PLAY; ++n)
        Click(1100, 20);
    EXPECT_EQ(OSEnv.dwState, STATE_FAILED);
    EXPECT_EQ(dwResult, 2u);
    EXPECT_EQ(pLevel->fTimeLeft, 0.0f);
    EXPECT_EQ(OSEnv.dwScore, 400u);
    Passes(3);
    EXPECT_EQ(OSEnv.dwScore, 400u) << "no payout after a loss";
}

TEST_F(LevelPlay, SafeFrameMarksAndAHudlessScene)
{
    // A white background, an item left of the 4:3 frame, no HUD layout.
    const std::string whitePng = WhitePng();
    ASSERT_FALSE(whitePng.empty());
    for (const char* f : {"bkgd.png", "out_item.png", "out_item_b.png"})
        ASSERT_TRUE(tmp.Write(std::string("marks/") + f, whitePng));
    ASSERT_TRUE(tmp.Write("marks/Level.ini", "[Level]\r\nNumFiles=2\r\n"
                                             "bkgd=0, 0, 1136, 640, 0, 0, 0, 0, 1, 0, 0, m_bkgd\r\n"
                                             "out_item=20, 100, 100, 180, 0, 0, 0, 0, 0, 0, 0, m_out_item\r\n"));
    ASSERT_NO_FATAL_FAILURE(StartScene(tmp.File("marks"), "marks", "NoHud.ini"));
    EXPECT_EQ(pLevel->pElements[1].dwWarnings, (DWORD)ELEMW_NOT_SAFE);
    EXPECT_EQ(pLevel->rcHud[HUDR_ALL].left, 1136 / 5) << "the fallback HUD";
    OSEnv.dwState = STATE_PLAY;
    pLevel->bSafeFrameMarks = 1;
    Passes(2);

    CRawImage shot;
    Screenshot(shot);
    ASSERT_EQ(shot.dwWidth, VirtualScreen.dwOutputWidth);
    const int ox = VirtualScreen.iOffsetX;
    const CRawImage* img = &shot;
    // The main target has the window's 16-bit colour: white is near white.
    auto white = [&](int x, int y) {
        const DWORD c = img->GetPixel(x + ox, y);
        return (c & 0xFF) > 240 && (c >> 8 & 0xFF) > 240 && (c >> 16 & 0xFF) > 240;
    };
    auto red = [&](int x, int y) { return (int)(img->GetPixel(x + ox, y) & 0xFF); };
    auto green = [&](int x, int y) { return (int)(img->GetPixel(x + ox, y) >> 8 & 0xFF); };
    EXPECT_TRUE(white(568, 300)) << "inside the frame: the white background";
    EXPECT_GT(red(60, 300), 200) << "left bar: white under half red";
    EXPECT_NEAR(green(60, 300), 128, 12);
    EXPECT_NEAR(green(1060, 300), 128, 12) << "right bar";
    EXPECT_NEAR(red(60, 140), 128, 12) << "the warned item is black under the bar";
    EXPECT_LT(green(60, 140), 12);
    EXPECT_NEAR(green(400, 630), 64, 12) << "the translucent box stands for the HUD";

    pLevel->bSafeFrameMarks = 0;
    CRawImage plain;
    Screenshot(plain);
    img = &plain;
    EXPECT_TRUE(white(60, 300));
    EXPECT_TRUE(white(60, 140)) << "marks off: drawn as it is";
}

// A player's pinch or wheel holds back the release that ends it; a zoom the
// game sets itself (the map's, undone by the scene's start while a
// conversation holds the camera) does not, however late the camera sees it.
TEST_F(LevelPlay, OnlyAPlayersZoomHoldsBackTheNextTap)
{
    PlayLevel("H01", 0, 0);
    SetInputZoom(1.5f);
    pLevel->UpdateCamera(); // the map's camera
    pLevel->Start();
    Passes(90);
    pInput->bReleased = 1;
    pLevel->UpdateCamera();
    EXPECT_EQ(pInput->bReleased, 1u) << "the scene's own zoom";

    pInput->fZoom = 1.3f; // a wheel notch or a pinch
    pInput->bReleased = 1;
    pLevel->UpdateCamera();
    EXPECT_EQ(pInput->bReleased, 0u) << "the release that ends a zoom is no tap";
}

TEST_F(LevelPlay, TheTimerBarIsTheTimeLeftsShareOfItsElementAndNoWider)
{
    // A black scene and HUD; the white bar 400..600 holds 60 s.
    const std::string black = GreyPng(0), white = WhitePng();
    ASSERT_FALSE(black.empty());
    ASSERT_FALSE(white.empty());
    for (const char* f : {"bkgd.png", "hud_panel.png", "hud_items.png", "hud_points.png"})
        ASSERT_TRUE(tmp.Write(std::string("timer/") + f, black));
    for (const char* f : {"item.png", "item_b.png", "hud_time60.png"})
        ASSERT_TRUE(tmp.Write(std::string("timer/") + f, white));
    ASSERT_TRUE(tmp.Write("timer/Level.ini", "[Level]\r\nNumFiles=2\r\n"
                                             "bkgd=0, 0, 1136, 640, 0, 0, 0, 0, 1, 0, 0, t_bkgd\r\n"
                                             "item=500, 100, 580, 180, 0, 0, 0, 0, 0, 0, 0, t_item\r\n"));
    ASSERT_TRUE(tmp.Write("timer/Hud.ini", "[Level]\r\nNumFiles=4\r\n"
                                           "hud_panel=0, 560, 1136, 640, 0, 0, 0, 0, 0, 0, 0, hud_panel\r\n"
                                           "hud_items=700, 568, 960, 632, 0, 0, 0, 0, 0, 0, 0, hud_items\r\n"
                                           "hud_points=980, 568, 1130, 632, 0, 0, 0, 0, 0, 0, 0, hud_points\r\n"
                                           "hud_time60=400, 580, 600, 620, 0, 0, 0, 0, 0, 0, 0, hud_time60\r\n"));
    ASSERT_NO_FATAL_FAILURE(StartScene(tmp.File("timer"), "timer", "Hud.ini"));
    ASSERT_EQ(pLevel->fTimeLimit, 60.0f);
    OSEnv.dwState = STATE_PLAY;
    Passes(60); // the HUD slides in

    struct {
        float fLeft;
        int xLit, xDark; // the bar's last lit pixel column, the first dark one
    } cases[] = {
        {30.0f, 495, 505},
        {60.0f, 595, 604},
        {64.5f, 595, 604}, // the bonus lead-in's time: still the whole element
    };
    const int ox = VirtualScreen.iOffsetX;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fLeft);
        pLevel->fTimeLeft = c.fLeft;
        CRawImage shot;
        Screenshot(shot);
        ASSERT_EQ(shot.dwWidth, VirtualScreen.dwOutputWidth);
        EXPECT_GT(shot.GetPixel(c.xLit + ox, 600) & 0xFF, 200u);
        EXPECT_LT(shot.GetPixel(c.xDark + ox, 600) & 0xFF, 40u);
        EXPECT_LT(shot.GetPixel(612 + ox, 600) & 0xFF, 40u) << "nothing right of the element";
    }
}

} // namespace
