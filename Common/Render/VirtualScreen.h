#pragma once
// Virtual screen and frame copies.
#include "Types.h"

void BeginVirtualScreen();
void GrabFrame(int iCopy);
// Draws the grabbed frame over the whole screen at depth z, tinted.
void DrawGrabbedFrame(float z, DWORD dwColor);
