#pragma once
// The statistics overlay (OSEnv.iShowInfo: 1 short, 2 and 3 long) and the
// texture viewer (OSEnv.iShowTexture: the n-th listed texture; full screen in
// mode 3), drawn by the scene end over the output.
#include "Types.h"

void DrawDebugOverlay();
// The overlay's text for the mode (1 short, else long) into szOut.
void FormatDebugOverlay(int iMode, char* szOut, size_t cap);
