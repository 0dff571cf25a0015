#pragma once
// Numbers read from option and settings texts, as scanf's %d and %x read them:
// leading blanks, then a sign or a "0x", then digits; the rest is ignored.
#include "Types.h"

// False, leaving the value alone, when no digit is there. Values beyond the
// range are clamped to it.
bool ParseDecimal(const char* szText, int* piValue);
bool ParseHex(const char* szText, DWORD* pdwValue);
