#pragma once
// The game's cheat rows of the debug menu.
#include "Types.h"

struct tagCTVITEM;

// Row ids.
enum : DWORD {
    CHEAT_WIN = 258,
    CHEAT_FAIL = 260,
    CHEAT_HINTS = 262,
    CHEAT_CURRENT = 264,
    CHEAT_ADVANCE = 266,
    CHEAT_SAFE_FRAME = 268,
    CHEAT_LANGUAGE = 270,
};

// Appends the rows to the open debug menu (only with a level scene).
void AddCheats();
// The rows' callback, inside the menu's input step.
tagCTVITEM* OnCheat(tagCTVITEM* pRow);
// A message box's result callback: the confirmation sound.
void PlaySelectSound(int iResult);
