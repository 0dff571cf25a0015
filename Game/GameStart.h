#pragma once
// The game's start-up and shut-down, and the menu scene's layout.
#include "Types.h"

// The language index at game start (the cheats cycle it).
extern DWORD dwLangIndex;

int InitGame();
void ShutdownGame();
// (Re)builds the menu scene for the current state; honours OSEnv.bRelayout.
// Stand-in until the game start lands: nothing to rebuild.
void LoadMenuLayout();
