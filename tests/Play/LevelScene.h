#pragma once
// The level scene the game's start made on a started engine, with frames that run only the level's update and render in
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

// The game's start made the particle manager, the level and the tuning;
// frames run the level.
inline void MakeLevelScene()
{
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
