#pragma once
// Switches of the PNG loader, fixed for this game.
#include "Types.h"

// Palette images: pixels of the first pixel's colour become transparent (on).
extern DWORD bPngPaletteKey;
// 8-bit RGB images: the same colour key, as 32 bits (off).
extern DWORD bPngRgbKey;
// 32-bit textures keep a CPU copy of their pixels (off).
extern DWORD bPngKeepCopy;
