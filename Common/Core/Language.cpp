/*
 * Picks the current language from the table in AppInfo and records it in OSEnv along with the
 * platform values. SetPlatformInfo hands its code to SetLanguage, which runs the hook, searches
 * the table and lets UseLanguage copy the chosen entry. GetSystemLanguage stands apart: it reads
 * only the environment and fills the caller's buffer.
 */
#include "Language.h"

#include <cstdlib>

#include "Env.h"
#include "StringUtil.h"

PFNREADLANGUAGES pfnReadLanguages;

void SetPlatformInfo(DWORD dwSdkLevel, DWORD bEmulator, const char* szLangCode, const char* szPackage,
                     const char* szLocalDir)
{
    OSEnv.dwSdkLevel = dwSdkLevel;
    OSEnv.bEmulator = bEmulator;
    SetLanguage(szLangCode);
    StrCopy(OSEnv.szPackage, szPackage);
    StrFormat(OSEnv.szBaseDir, sizeof(OSEnv.szBaseDir), "%s/%s/", AppInfo.szMakerId, AppInfo.szAppCode);
    StrCopy(OSEnv.szLocalDir, szLocalDir);
    OSEnv.bBackQuits = 1;
}

int FindLanguage(const char* szLangCode)
{
    if (!szLangCode)
        return -1;
    // The count is capped at the table's capacity, so a larger nLanguages cannot lead the search
    // past the arrays.
    DWORD n = AppInfo.nLanguages < (DWORD)MAX_LANGUAGES ? AppInfo.nLanguages : (DWORD)MAX_LANGUAGES;
    for (DWORD i = 0; i < n; ++i) {
        if (StrICmp(AppInfo.Languages.szCode[i], szLangCode) == 0)
            return (int)i;
    }
    return -1;
}

void UseLanguage(int iIndex)
{
    if (iIndex < 0 || iIndex >= MAX_LANGUAGES)
        iIndex = 0;
    OSEnv.dwLanguage = (DWORD)iIndex;
    StrCopy(OSEnv.szLangCode, AppInfo.Languages.szCode[iIndex]);
    StrCopy(OSEnv.szEncoding, AppInfo.Languages.szCodePage[iIndex]);
}

void SetLanguage(const char* szLangCode)
{
    // The hook must run before the search, because FindLanguage reads the table it rebuilds.
    if (pfnReadLanguages)
        pfnReadLanguages();
    StrCopy(OSEnv.szRequestedLang, szLangCode);
    int iIndex = FindLanguage(szLangCode);
    UseLanguage(iIndex < 0 ? 0 : iIndex);
}

static bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void GetSystemLanguage(char* szCode, size_t cap)
{
    // The first of these that is set decides, as for the messages locale.
    static const char* const kVars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    const char* szLocale = nullptr;
    // An empty variable counts as unset, but LC_ALL=C ends the search even when LANG is de_DE, and
    // gives "en".
    for (const char* szVar : kVars) {
        const char* szValue = getenv(szVar);
        if (szValue && szValue[0]) {
            szLocale = szValue;
            break;
        }
    }
    // "C" and "POSIX" name no language: English.
    if (szLocale && IsAsciiLetter(szLocale[0]) && IsAsciiLetter(szLocale[1]) &&
        StrNICmp(szLocale, "POSIX", 5) != 0) {
        // "de_DE.UTF-8" becomes "de"; "C" fails the letter test at its terminator, while "POSIX"
        // starts with two letters and needs its own test.
        char szTwo[3] = {szLocale[0], szLocale[1], 0};
        StrCopy(szCode, cap, szTwo);
    } else {
        StrCopy(szCode, cap, "en");
    }
}
