#pragma once
// A hidden-object scene built in memory (no images, no GL) on a 1136 x 640
// screen with the "0640" safe frame, the real input state fed through its
// raw pointer, a fake counter (one count = one 1/60 s frame) and the default
// tuning at 60 frames per second.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FrameFactor.h"
#include "GameConfig.h"
#include "GameFixture.h"
#include "Input.h"
#include "Level2D.h"
#include "Memory.h"
#include "ParticleManager.h"
#include "PointEmitter.h"
#include "Timer.h"

inline QWORD g_qwSceneFrames;
inline QWORD SceneCounter() { return g_qwSceneFrames; }

class SceneTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        g_qwSceneFrames = 0;
        SetCounterSource(SceneCounter, 60);
        GameCfg = tagGAMECFG();
        fFI = 1.0f;
        fFrameRate = 60.0f;
        OSEnv.dwWidth = cv.dwWidth = 1136;
        OSEnv.dwHeight = cv.dwHeight = 640;
        cv.rcSafe = {141, 0, 994, 640};
        cv.fScale = 1.0f;
        SeedRandom(1);
        pInput = new CInput;
        pParticleManager = new CParticleManager;
        level = std::make_unique<CLevel2D>();
        pLevel = level.get();
    }

    void TearDown() override
    {
        level.reset();
        pLevel = nullptr;
        delete pParticleManager;
        pParticleManager = nullptr;
        delete pInput;
        pInput = nullptr;
        SetCounterSource(nullptr);
        GameCfg = tagGAMECFG();
        dwLevelStartScore = dwLevelScore = dwTries = dwResult = 0;
        GameTest::TearDown();
    }

    // A background and one findable item per rectangle, then the HUD
    // rectangles of the demo HUD, and Start.
    void Build(DWORD dwKind, const std::vector<tagRECT>& items)
    {
        CLevel2D& s = *level;
        s.dwType = dwKind;
        s.nElements = (DWORD)items.size() + 1;
        s.pElements = (tagELEMENT*)AllocZeroedMemory(s.nElements * sizeof(tagELEMENT));
        ASSERT_NE(s.pElements, nullptr);
        s.pElements[0].rc = {0, 0, 1136, 640};
        s.pElements[0].bStatic = 1;
        for (size_t i = 0; i < items.size(); ++i) {
            tagELEMENT& e = s.pElements[i + 1];
            e.rc = e.rcHit = items[i];
            e.fParallax = e.fPlaneScale = e.fPlaneAlpha = 1.0f;
            snprintf(e.szDisplayName, sizeof(e.szDisplayName), "item %zu", i + 1);
        }
        s.rcHud[HUDR_ALL] = {0, 560, 1136, 640};
        s.rcHud[HUDR_MENU] = {8, 568, 72, 632};
        s.rcHud[HUDR_HINT] = {80, 568, 144, 632};
        s.rcHud[HUDR_STRIP] = {472, 570, 998, 630};
        s.pSplashes = new CLL<tagSPLASH>;
        s.Start();
    }

    // Items 1..n in a row above the HUD, 60 x 60, 80 apart.
    static std::vector<tagRECT> Row(int n)
    {
        std::vector<tagRECT> r;
        for (int i = 0; i < n; ++i)
            r.push_back({160 + 80 * i, 100, 220 + 80 * i, 160});
        return r;
    }

    // One frame as the game runs it: input, the scene's update, then what
    // the HUD drawing steps (takes and popups).
    void Frame()
    {
        pInput->Update();
        level->Update();
        level->StepTakes(false);
        StepSplashes(level->pSplashes, false, false);
        ++g_qwSceneFrames;
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }

    // Press at (x, y), release at (x + dx, y + dy) a frame later.
    void Tap(int x, int y, int dx = 0, int dy = 0)
    {
        pInput->RawA = {1, x, y};
        Frame();
        pInput->RawA = {0, x + dx, y + dy};
        Frame();
    }

    // A tap on the centre of element i.
    void TapItem(int i)
    {
        const tagRECT& r = level->pElements[i].rc;
        Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    // The element index of the n-th item in play (from 1).
    int InPlay(int n) const
    {
        for (DWORD i = 1; i < level->nElements; ++i)
            if (level->pElements[i].bInPlay && !level->pElements[i].bStatic && --n == 0)
                return (int)i;
        return -1;
    }

    const tagSPLASH* LastSplash() const { return level->pSplashes ? level->pSplashes->pLast : nullptr; }

    std::unique_ptr<CLevel2D> level;
};
