#pragma once
// Platform information and the choice of the current language.
#include <cstddef>

#include "Types.h"

// Stores the platform values, chooses the language for szLangCode, sets the
// package path, the first base folder and the local folder, and lets the back
// key offer to quit.
void SetPlatformInfo(DWORD dwSdkLevel, DWORD bEmulator, const char* szLangCode, const char* szPackage,
                     const char* szLocalDir);

// Rebuilds the language table through the game's hook, then makes the first
// entry whose code matches (without regard to case) the current language;
// entry 0 when none does. The requested code is kept as asked.
void SetLanguage(const char* szLangCode);

// Index of the language table entry with this code (ASCII case ignored), or -1.
int FindLanguage(const char* szLangCode);

// Makes entry iIndex the current language: index, code and code page.
void UseLanguage(int iIndex);

// The game's reader of the manifest's language list, run by SetLanguage.
typedef void (*PFNREADLANGUAGES)();
extern PFNREADLANGUAGES pfnReadLanguages;

// The system's language as a two-letter code ("en" when the locale names none).
void GetSystemLanguage(char* szCode, size_t cap);
