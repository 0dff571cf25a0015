#pragma once
// The hidden-object levels in playing order, and the first-time tutorials.
#include "Types.h"

struct tagLEVELINFO {
    DWORD dwIndex; // position in the table (a scanned level: folder number - 1)
    DWORD dwType;  // hidden-object kind
    DWORD dwEnv;   // weather
    char szName[260];
    char szPath[260]; // the layout's Level.ini, or the name when none was found
};

enum { MAX_LEVELS = 100 };

extern tagLEVELINFO Levels[MAX_LEVELS];

// From the game config's [HO] "Levels" and "Envs", else (and for KEVA) from
// the layout folders H01 to H100; also resolves the HUD layout.
void LoadLevelTable();
// Each play frame: the how-to pages the first time a player plays, and the
// first time a bonus game runs.
void CheckTutorial();
