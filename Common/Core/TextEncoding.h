#pragma once
// Conversions between the language code page (OSEnv.szEncoding), UTF-8 and
// UTF-16LE, and the processor core count.
//
// Every conversion clears its whole output first and keeps room for the
// terminator, so the result is always terminated; sizes are in bytes and the
// result counts what was written (UTF-16 units for Utf8ToUtf16). Text the
// converter cannot take ends the conversion there, keeping what came before.
#include "Types.h"

int Utf8ToUtf16(const char* szText, char16_t* pOut, int nOutBytes);
int Utf16ToUtf8(const char16_t* wszText, char* pOut, int nOutBytes);
// nLength is not used: the text's own terminator decides.
int ConvertText(const char* szText, int nLength, const char* szFrom, char* pOut, int nOutBytes, const char* szTo);
// From the current code page ("windows-1252" when none is set). Refuses
// (returns 0, output untouched) an output below 3 x strlen + 1 bytes.
int CodePageToUtf8(const char* szText, char* pOut, int nOutBytes);
// To the current code page, dropping characters it lacks. Refuses an output
// below strlen + 1 bytes.
int Utf8ToCodePage(const char* szText, char* pOut, int nOutBytes);

int WideStrLen(const char16_t* wszText);
// Low 8 bits of each unit, at most nCount - 1 of them, terminated.
int WideToNarrow(const char16_t* wszText, char* pOut, int nCount);

// Physical cores where the system tells them apart, else online processors.
DWORD GetCpuCoreCount();
// The same over a sysfs-style cpu folder ("online", cpuN/topology/...);
// 0 when the folder does not describe the cores.
DWORD CountCpuCores(const char* szCpuDir);
