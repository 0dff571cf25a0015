// The demo map and the demo bonus board on the whole engine: markers by
// progress, taps on scenes (the replay question answered by clicks on its
// buttons), the map's own view between visits; the board after a won scene,
// read back from the screen, skipped through the HUD, and loaded twice.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Env.h"
#include "Input.h"
#include "Map2D.h"
#include "Match3.h"
#include "MessageBox.h"
#include "PlayFixture.h"
#include "RenderState.h"
#include "StringUtil.h"
#include "Texture.h"

namespace {

// The fixture's 60 Hz counter is too coarse for the game clock, which the
// map's zoom-tap delay reads: the same frames at 120,000 counts a second.
QWORD FineCounter() { return g_qwPlayFrames * 2000; }

class MapPlay : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        if (HasFatalFailure())
            return;
        SetCounterSource(FineCounter, 120000);
        ResetFrameTimer();
        OSEnv.dwLvlCount = 4;
        OSEnv.dwMaxLvlNo = 2;
        char szPath[260] = "Map";
        ASSERT_TRUE(FindLayout(szPath));
        delete pMap; // the game's, replaced by the test's own
        pMap = new CMap2D;
        // As the game's loading state prepares it.
        BeginVirtualScreen();
        pMap->EnterView();
        ASSERT_TRUE(pMap->Load(SCENE_MAP, szPath, "Map"));
        pMap->Start();
        pMap->LeaveView();
        EndVirtualScreen();
        OSEnv.pfnUpdate = MapUpdate;
        OSEnv.pfnRender = MapRender;
        nAnswerX = -1;
    }

    void TearDown() override
    {
        delete pMap;
        pMap = nullptr;
        PlayTest::TearDown();
    }

    // The map state: entered, started, updated while no fade runs.
    void Visit()
    {
        BeginVirtualScreen();
        pMap->EnterView();
        pMap->Start();
        EndVirtualScreen();
        OSEnv.dwState = 13;
        OSEnv.dwNextState = 0;
        RenderState.dwFadeState = FADE_NONE;
        RenderState.fFade = 1.0f;
        Passes(20);
    }

    static void MapUpdate()
    {
        if (OSEnv.bModalLoop) {
            // The question box: its answer clicked once it is fully shown.
            ++g_qwPlayFrames;
            ++nBoxFrames;
            const int cx = nAnswerX + VirtualScreen.iOffsetX, cy = kButtonY + VirtualScreen.iOffsetY;
            if (nBoxFrames == 20) {
                Send(WM_MOUSEMOVE, 0, At(cx, cy));
                Send(WM_LBUTTONDOWN, 1, At(cx, cy));
            } else if (nBoxFrames == 22) {
                Send(WM_LBUTTONUP, 0, At(cx, cy));
            }
            return;
        }
        if (RenderState.dwFadeState == FADE_NONE && pMap)
            pMap->Update();
    }

    static void MapRender()
    {
        BeginFrame(0);
        BeginScene();
        if (pMap)
            pMap->Render();
        EndScene();
        PresentFrame();
    }

    // The screen point of marker n's centre through the map's view.
    static tagPOINT MarkerOnScreen(int n)
    {
        for (DWORD i = 0; i < pMap->nElements; ++i) {
            const tagELEMENT& e = pMap->pElements[i];
            if (MapMarkerNumber(e) != n)
                continue;
            const float x = (float)(e.rc.left + e.rc.right) / 2, y = (float)(e.rc.top + e.rc.bottom) / 2;
            return {(int)((x - cv.vOrigin.x * (float)OSEnv.dwWidth) * cv.fScale),
                    (int)((y - cv.vOrigin.y * (float)OSEnv.dwHeight) * cv.fScale)};
        }
        return {-1, -1};
    }

    const tagELEMENT* Marker(int n) const
    {
        for (DWORD i = 0; i < pMap->nElements; ++i)
            if (MapMarkerNumber(pMap->pElements[i]) == n)
                return &pMap->pElements[i];
        return nullptr;
    }

    void TapMarker(int n)
    {
        const tagPOINT p = MarkerOnScreen(n);
        ASSERT_TRUE(p.x >= 0 && p.x < 1136 && p.y >= 0 && p.y < 640) << "marker " << n << " on screen";
        nBoxFrames = 0;
        Click(p.x, p.y);
    }

    void ClearFade()
    {
        RenderState.dwFadeState = FADE_NONE;
        RenderState.fFade = 1.0f;
        OSEnv.dwNextState = 0;
    }

    // The box's first (Yes) and second (No) button centres.
    static constexpr int kYesX = (int)(0.4f * 1136), kNoX = (int)(0.6f * 1136);
    static constexpr int kButtonY = (int)((0.571875f + 0.03125f) * 640);
    static inline int nAnswerX = -1;
    static inline int nBoxFrames = 0;
};

TEST_F(MapPlay, MarkersFollowProgressAndTapsStartReachedScenes)
{
    Visit();
    for (int n = 1; n <= 3; ++n) {
        ASSERT_NE(Marker(n), nullptr);
        EXPECT_EQ(Marker(n)->bFound, 0u) << "scene " << n << " reached";
        EXPECT_EQ(Marker(n)->bHinted, n == 3 ? 1u : 0u);
    }
    EXPECT_EQ(Marker(4)->bFound, 1u) << "scene 4 not reached";
    EXPECT_GT(Marker(3)->fPulse, 0.0f) << "the next scene pulses";
    EXPECT_EQ(cv.fScale, 1.5f);
    // The first visit starts centred on the next scene (its top-left corner).
    EXPECT_NEAR(cv.vCenter.x, 700.0f / 1136.0f, 1e-4f);
    EXPECT_NEAR(cv.vCenter.y, 300.0f / 640.0f, 1e-4f);

    TapMarker(3);
    EXPECT_EQ(OSEnv.dwNextState, 14u);
    EXPECT_EQ(RenderState.dwFadeState == FADE_OUT || RenderState.dwFadeState == 4, true);
    EXPECT_EQ(OSEnv.dwLvlNo, 2u);
    ClearFade();

    // Scene 1, panned into sight, is asked about; only a Yes starts it.
    cv.vCenter = {0.4f, 0.75f};
    Passes(2);
    OSEnv.dwLvlNo = 2;
    nAnswerX = kNoX;
    TapMarker(1);
    EXPECT_NE(strstr(MsgBox.szText, "replay scene 1?"), nullptr) << MsgBox.szText;
    EXPECT_EQ(OSEnv.iBoxResult, 0);
    Passes(2);
    EXPECT_EQ(OSEnv.dwNextState, 0u);
    EXPECT_EQ(OSEnv.dwLvlNo, 2u);
    nAnswerX = kYesX;
    TapMarker(1);
    EXPECT_EQ(OSEnv.iBoxResult, 1);
    EXPECT_EQ(OSEnv.dwNextState, 14u);
    EXPECT_EQ(OSEnv.dwLvlNo, 0u);
    ClearFade();

    // Where the hidden marker of scene 4 lies nothing starts.
    cv.vCenter = {0.66f, 0.4f};
    Passes(2);
    nAnswerX = kYesX;
    TapMarker(4);
    Passes(2);
    EXPECT_EQ(OSEnv.dwNextState, 0u);
    EXPECT_EQ(RenderState.dwFadeState, (DWORD)FADE_NONE);
}

TEST_F(MapPlay, AMarkerPastTheLevelTableStartsNothing)
{
    // A save may hold any reached index: scene 4 is next, but there are 3 levels.
    OSEnv.dwLvlCount = 3;
    OSEnv.dwMaxLvlNo = 3;
    Visit();
    EXPECT_EQ(Marker(4)->bHinted, 1u);
    TapMarker(4);
    Passes(2);
    EXPECT_EQ(OSEnv.dwNextState, 0u);
    EXPECT_EQ(RenderState.dwFadeState, (DWORD)FADE_NONE);
}

TEST_F(MapPlay, ForTeluAnyTapStartsTheCurrentLevel)
{
    StrCopy(OSEnv.szAppCode, "TELU");
    Visit();
    Click(20, 20);
    EXPECT_EQ(OSEnv.dwNextState, 14u);
    StrCopy(OSEnv.szAppCode, "TBKN");
}

TEST_F(MapPlay, TheMapKeepsItsViewBetweenVisitsAndGivesTheGameItsOwn)
{
    cv.fScale = 1.25f;
    cv.vCenter = {0.55f, 0.45f};
    const tagVIEW game = cv;
    Visit();
    cv.vCenter = {0.45f, 0.6f};
    Passes(2);
    const tagVECTOR2 left = cv.vCenter;
    BeginVirtualScreen();
    pMap->LeaveView();
    EndVirtualScreen();
    EXPECT_EQ(memcmp(&cv, &game, sizeof(cv)), 0) << "the game's view is back";
    EXPECT_EQ(pInput->fZoom, 1.25f);
    cv.fScale = 1.0f;
    cv.vCenter = {0.5f, 0.5f};

    BeginVirtualScreen();
    pMap->EnterView();
    pMap->Start();
    EndVirtualScreen();
    EXPECT_EQ(cv.fScale, 1.5f) << "each visit starts at zoom 1.5";
    EXPECT_FLOAT_EQ(cv.vCenter.x, left.x) << "the centre is kept";
    EXPECT_FLOAT_EQ(cv.vCenter.y, left.y);
    EXPECT_NE(cv.vScroll.x, 0.0f) << "and scrolls to the next scene";
    const tagVECTOR2 start = cv.vCenter;
    Passes(10);
    EXPECT_GT(cv.vCenter.x, start.x);
}

class BonusPlay : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        if (HasFatalFailure())
            return;
        char szPath[260] = "M3";
        ASSERT_TRUE(FindLayout(szPath));
        delete pMatch3; // the game's, replaced by the test's own
        pMatch3 = new CMatch3;
        BeginVirtualScreen();
        ASSERT_EQ(pMatch3->Load(SCENE_MATCH3, szPath, "M3"), 1);
        EndVirtualScreen();
        ASSERT_EQ(pMatch3->nBlockKinds, 6u);
        OSEnv.dwLvlNo = 1;
        PlayLevel("H02", SCENE_PICTURES, 0);
        // The level is won; the bonus's turn has come (every second level).
        OSEnv.dwState = STATE_WON;
        ASSERT_TRUE(pLevel->OfferBonus(pMatch3, pMatch3->nBlockKinds));
        ASSERT_EQ(OSEnv.dwState, STATE_PLAY);
    }

    void TearDown() override
    {
        if (pLevel)
            pLevel->pBonus = nullptr;
        delete pMatch3;
        pMatch3 = nullptr;
        PlayTest::TearDown();
    }

    // A scene point through the board's view, in screen pixels.
    static tagPOINT OnScreen(float x, float y)
    {
        return {(int)((x - cvBonus.vOrigin.x * 1136.0f) * cvBonus.fScale),
                (int)((y - cvBonus.vOrigin.y * 640.0f) * cvBonus.fScale)};
    }
};

TEST_F(BonusPlay, FallingBlocksAreCutAtTheBoardsTopEdge)
{
    // Row 1's blocks fall from a board height up; once their top lies above
    // the board's top edge (scene y 110), only the picture may show there.
    const tagCELL& cell = pMatch3->Cells[1 + 1 * 8];
    for (int i = 0; i < 60 && !(cell.fOffsetY >= -82.0f && cell.fOffsetY <= -70.0f); ++i)
        ASSERT_TRUE(Pass());
    ASSERT_GE(cell.fOffsetY, -82.0f);
    ASSERT_LE(cell.fOffsetY, -70.0f);
    CRawImage shot;
    Screenshot(shot);
    ASSERT_EQ(cvBonus.fScale, 1.35f);
    const int ox = VirtualScreen.iOffsetX;
    // Pixels brighter than the dark board picture in a scene rectangle.
    auto bright = [&](float l, float t, float r, float b) {
        const tagPOINT p0 = OnScreen(l, t), p1 = OnScreen(r, b);
        int n = 0;
        for (int y = std::max(p0.y, 0); y <= p1.y; ++y)
            for (int x = p0.x; x <= p1.x; ++x) {
                const DWORD c = shot.GetPixel(x + ox, y);
                n += std::max({c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF}) > 150 ? 1 : 0;
            }
        return n;
    };
    // Column 1's block of row 1 spans scene y 80 to 116 just now.
    EXPECT_EQ(bright(452.0f, 84.0f, 484.0f, 106.0f), 0) << "above the board: its picture only";
    EXPECT_GT(bright(452.0f, 120.0f, 484.0f, 180.0f), 10) << "blocks inside it";
}

TEST_F(BonusPlay, UntilTheBoardViewHasAScaleTheBoardIsDrawnInThePlainView)
{
    pMatch3->fTimeLeft = pMatch3->fTimeLimit; // past the lead-in: no countdown over the board
    Passes(60);                               // every block at rest
    OSEnv.pfnUpdate = [] {};                  // the view stays as set
    auto shotAt = [&](float fScale, CRawImage& img) {
        cvBonus.fScale = fScale;
        cvBonus.vCenter = {0.5f, 0.5f};
        Screenshot(img);
        ASSERT_GT(img.dwWidth, 0u);
    };
    CRawImage plain, unscaled;
    ASSERT_NO_FATAL_FAILURE(shotAt(1.0f, plain));
    ASSERT_NO_FATAL_FAILURE(shotAt(0.0f, unscaled));
    const int ox = VirtualScreen.iOffsetX, oy = VirtualScreen.iOffsetY;
    int nDiffer = 0, nBright = 0;
    for (int y = 110; y < 430; ++y)
        for (int x = 408; x < 728; ++x) {
            const DWORD c = plain.GetPixel(x + ox, y + oy);
            nDiffer += c != unscaled.GetPixel(x + ox, y + oy) ? 1 : 0;
            nBright += std::max({c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF}) > 150 ? 1 : 0;
        }
    EXPECT_GT(nBright, 1000) << "the board's blocks are drawn";
    EXPECT_EQ(nDiffer, 0) << "no view of scale 0: drawn as at scale 1";
}

TEST_F(BonusPlay, TheCountdownShowsInTheLastSecondOfTheLeadIn)
{
    Passes(60); // every block at rest
    auto shotAt = [&](float fLeft, CRawImage& img) {
        pMatch3->fTimeLeft = fLeft;
        Screenshot(img);
    };
    CRawImage goShot, playShot;
    shotAt(60.5f, goShot);
    shotAt(59.5f, playShot);
    const tagPOINT c = OnScreen(568.0f, 270.0f);
    const int ox = VirtualScreen.iOffsetX;
    int nDiffer = 0;
    for (int y = c.y - 30; y <= c.y + 30; ++y)
        for (int x = c.x - 60; x <= c.x + 60; ++x)
            nDiffer += goShot.GetPixel(x + ox, y) != playShot.GetPixel(x + ox, y) ? 1 : 0;
    EXPECT_GT(nDiffer, 400) << "\"Go!\" over the board's centre";
}

TEST_F(BonusPlay, TheSkipButtonEndsTheBoardAsSkippedOnTheNextFrame)
{
    pMatch3->fTimeLeft = pMatch3->fTimeLimit;
    Passes(2);
    const tagRECT& r = pMatch3->rcSkip;
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Passes(1);
    EXPECT_EQ(OSEnv.dwState, STATE_WON);
    EXPECT_EQ(dwResult, 3u);
    EXPECT_EQ(pMatch3->fTimeLeft, 0.0f);
}

TEST_F(BonusPlay, ASecondLoadHoldsEachImageOnceAndUnloadFreesThem)
{
    // The board's images, with the references and the texture count of the
    // first load.
    auto images = [] {
        std::vector<tagITEXINFO*> v = {pMatch3->pBkgd, pMatch3->pCellImage, pMatch3->pSkipImage,
                                       pMatch3->pSkipImagePressed};
        v.insert(v.end(), pMatch3->pBlocks, pMatch3->pBlocks + pMatch3->nBlockKinds);
        return v;
    };
    std::vector<std::string> names;
    std::vector<int> refs;
    for (const tagITEXINFO* t : images()) {
        ASSERT_NE(t, nullptr);
        names.push_back(t->szName);
        refs.push_back(t->nRefCount);
    }
    const int nFirst = GetTextureCount();
    char szPath[260] = "M3";
    ASSERT_TRUE(FindLayout(szPath));
    BeginVirtualScreen();
    ASSERT_EQ(pMatch3->Load(SCENE_MATCH3, szPath, "M3"), 1);
    EndVirtualScreen();
    EXPECT_EQ(GetTextureCount(), nFirst);
    const std::vector<tagITEXINFO*> again = images();
    for (size_t i = 0; i < again.size(); ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_NE(again[i], nullptr);
        EXPECT_STREQ(again[i]->szName, names[i].c_str());
        EXPECT_EQ(again[i]->nRefCount, refs[i]) << "the first load's reference released";
    }

    pLevel->pBonus = nullptr;
    pMatch3->Unload();
    for (const std::string& name : names)
        for (int n = 0; n < GetTextureCount(); ++n)
            EXPECT_STRNE(GetTextureByIndex(n)->szName, name.c_str()) << "still loaded after the unload";
}

} // namespace
