#pragma once
// The game's states (OSEnv.dwState); the engine knows 32 to 36 by number.
#include "DebugMenu.h"
#include "Env.h"
#include "Types.h"

// Game states (OSEnv.dwState).
enum : DWORD {
    STATE_START = 0,
    STATE_LOGOS = 1,
    STATE_TITLE = 2,
    STATE_LOADING = 3,
    STATE_LOADED = 4,
    STATE_MAIN_MENU = 5,
    STATE_CREDITS = 11,
    STATE_MAP = 13,
    STATE_LOAD_LEVEL = 14,
    // 17 play, 18 won, 19 failed, 22 pause menu: Level2D.h
    STATE_ENTER_PLAY = 26,
    STATE_LEAVE_LEVEL = 30,
    STATE_CREDITS_END = 31,
    STATE_PAUSED = 32,
    STATE_PAUSED_WAIT = 33,
    STATE_RESUMED = 34,
    // 36, the debug menu: DebugMenu.h
    STATE_QUIT = 37,
};

// The state a frame runs: the debug menu stands over the one it opened in.
inline DWORD FlowState()
{
    return OSEnv.dwState == STATE_DEBUG_MENU ? OSEnv.dwMenuState : OSEnv.dwState;
}
