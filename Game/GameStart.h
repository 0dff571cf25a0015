#pragma once
// The game's start-up and shut-down, and the menu scene's layout.
#include "Types.h"

class CDialog;

// The language index at game start (the cheats cycle it).
extern DWORD dwLangIndex;

int InitGame();
void ShutdownGame();
// (Re)builds the menu scene for the current state; honours OSEnv.bRelayout.
void LoadMenuLayout();
void DeleteDialog(CDialog* pDialog);
// A layout by name, its "PC" variant first on PC platforms.
bool FindPlatformLayout(char (&szPath)[260], const char* szName);
