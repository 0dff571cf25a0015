#pragma once
// The debug menu: a list at the bottom left of the screen whose rows toggle
// or cycle renderer and engine switches. The select key (Tab) opens and
// closes it when DIP bit 31 allows; the game adds its own rows first.
#include <cstddef>

#include "Types.h"

struct tagCTVITEM;

// The game state while the menu is open.
constexpr DWORD STATE_DEBUG_MENU = 36;
// Lines of the log that "Show Log" shows at most.
constexpr int DEBUG_LOG_LINES = 50;

// Kept from one opening to the next.
extern int iDebugMenuSel;
extern float fDebugMenuScroll;

// Once per frame from the frame tick, before the virtual screen is entered.
void UpdateDebugMenu();
// A clicked row by its id; 0 closes the menu. A left-half click steps back.
int OnDebugMenuItem(tagCTVITEM* pRow);
// The renderer's scene end: the open menu over the output.
void DrawDebugMenu();
// The row's label for the current state of its switch into szOut; false for
// an id the engine does not know.
bool FormatDebugMenuLabel(DWORD dwId, char* szOut, size_t cap);
// Removes the CRs of the text in place and returns where its last nLines
// lines begin.
char* LastLines(char* szText, int nLines);
