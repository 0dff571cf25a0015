#pragma once
// The engine's own message boxes.
#include "Types.h"

struct tagFONTINFO;

// Font, box and text colours (0xAABBGGRR), text flags and text width (a
// fraction of the screen width) of every box and of the on-screen message.
void SetMessageBoxStyle(tagFONTINFO* pFont, DWORD dwBoxColor, DWORD dwTextColor, DWORD dwFlags, float fWidth);
