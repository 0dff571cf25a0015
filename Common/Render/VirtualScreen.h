#pragma once
// Virtual screen and frame copies.
#include "Types.h"

void BeginVirtualScreen();
// The scene's offset inside the output while the virtual screen is active, else (0, 0).
void GetVirtualScreenOffset(int& x, int& y);
void GrabFrame(int iCopy);
// Draws the grabbed frame over the whole screen at depth z, tinted.
void DrawGrabbedFrame(float z, DWORD dwColor);
