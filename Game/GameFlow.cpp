// The game flow as far as the engine needs it: the start fades in, a pause
// returns to the game at once (TBKN keeps no paused screen), and every frame
// runs the renderer's brackets. The states of the game follow with it.
#include "GameFlow.h"

#include "Env.h"
#include "RenderState.h"
#include "Renderer.h"

enum : DWORD {
    STATE_START = 0,
    STATE_LOADED = 4,
    STATE_PAUSED = 32,
};

void UpdateGame()
{
    if (OSEnv.bModalLoop)
        return;
    switch (OSEnv.dwState) {
    case STATE_START:
        OSEnv.dwState = STATE_LOADED;
        RenderState.dwFadeState = FADE_IN;
        RenderState.fFade = 0.0f;
        break;
    case STATE_PAUSED:
        OSEnv.dwState = OSEnv.dwPausedState;
        break;
    default:
        break;
    }
}

void RenderGame()
{
    BeginFrame(0);
    BeginScene();
    EndScene();
    PresentFrame();
}
