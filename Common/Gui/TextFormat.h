#pragma once
// Formatting wrappers around the text system, and the drawing half of the
// on-screen message (the renderer keeps its timing).
#include "Types.h"

// Formats into 2048 bytes and draws at (fx x screen width, fy x screen height).
void DrawTextAt(float fx, float fy, float z, DWORD dwColour, const char* szFormat, ...)
    __attribute__((format(printf, 5, 6)));
// Formats into 2048 bytes and draws in opaque white at (x, screen height - y).
void DrawTextAtPoint(float x, float y, float z, int iUnused, const char* szFormat, ...)
    __attribute__((format(printf, 5, 6)));
int GetTextSizeOf(const char* szText, int* pSize);
void WrapTextTo(char* szText, float fWidth);

// In the message-box font, centred at the bottom of the screen rectangle.
void DrawOnScreenText(const char* szText, DWORD dwColour);
