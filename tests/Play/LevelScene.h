#pragma once
// A level scene on a started engine, as the game's start makes one (without
// its save file), with frames that run only the level's update and render in
// place of the game flow. Shared by the play tests and the frame benchmark.
#include "Draw2D.h"
#include "Env.h"
#include "FrameFactor.h"
#include "GameConfig.h"
#include "Level2D.h"
#include "ParticleManager.h"
#include "Renderer.h"
#include "SceneView.h"
#include "StringUtil.h"
#include "VirtualScreen.h"

inline QWORD g_qwPlayFrames;
inline QWORD PlayCounter() { return g_qwPlayFrames; }

inline void UpdateLevelOnly()
{
    if (pLevel)
        pLevel->Update();
}

inline void RenderLevelOnly()
{
    BeginFrame(0);
    BeginScene();
    if (pLevel)
        pLevel->Render();
    EndScene();
    PresentFrame();
}

// The particle manager, an empty level and the tuning (made by the game's start
// where it ran); frames run the level.
inline void MakeLevelScene()
{
    // The game's start makes them; a harness that runs without it makes them here.
    if (!pParticleManager || !pLevel) {
        BeginVirtualScreen();
        if (!pParticleManager)
            pParticleManager = new CParticleManager;
        if (!pLevel)
            pLevel = new CLevel2D;
        EndVirtualScreen();
        LoadGameCfg();
    }
    fFrameRate = 60.0f;
    OSEnv.pfnUpdate = UpdateLevelOnly;
    OSEnv.pfnRender = RenderLevelOnly;
}

// A level of the demo table: layout, HUD and weather, then Start; false
// (and nothing started) when a layout is not found or does not load.
inline bool StartLevelScene(const char* szName, DWORD dwKind, DWORD dwWeather)
{
    char szPath[260];
    StrCopy(szPath, szName);
    StrCopy(szHudPath, "HUD");
    if (!FindLayout(szPath) || !FindLayout(szHudPath))
        return false;
    BeginVirtualScreen();
    const bool ok = pLevel->Load(dwKind, szPath, szName) != 0;
    if (ok) {
        pLevel->LoadHud(dwWeather);
        pLevel->Start();
    }
    EndVirtualScreen();
    if (ok)
        OSEnv.dwState = STATE_PLAY;
    return ok;
}
