/*
 * Loads the current language's texts and hands them out in the encoding the caller asks for.
 * LoadTextTable replaces pTexts; LookupText then reads it and converts only when the table's
 * encoding, told by bBOM, differs from the wanted one.
 */
#include "TextTable.h"

#include "Env.h"
#include "IniFile.h"
#include "Language.h"
#include "Log.h"
#include "StringUtil.h"
#include "TextEncoding.h"

// The table of the current language code from the given name pattern.
static bool LoadTextsAs(const char* szPattern)
{
    char szPath[260];
    if (!StrFormat(szPath, sizeof(szPath), szPattern, OSEnv.szLangCode))
        return false;
    return pTexts->Load(szPath) != 0;
}

static bool LoadLanguageTexts()
{
    if (IsPcPlatform() && LoadTextsAs("Data/Res/Cfg/Texts%sPC.ini"))
        return true;
    return LoadTextsAs("Data/Res/Cfg/Texts%s.ini");
}

void LoadTextTable()
{
    delete pTexts;
    pTexts = new CIniFile();
    if (!pTexts) {
        if (pLog)
            pLog->Print(LOG_ERROR, "Could NOT create the text table!");
        return;
    }
    if (LoadLanguageTexts())
        return;
    UseLanguage(0);
    LoadLanguageTexts();
}

const char* LookupText(const char* szKey, int bUtf8, char* szOut, size_t cap)
{
    if (!szOut || cap == 0)
        return szOut;
    char key[1024], text[1024];
    StrCopy(key, szKey ? szKey : "");
    bool bTableUtf8 = pTexts && pTexts->bBOM;
    if (pTexts)
        pTexts->GetString(OSEnv.szLangCode, key, key, text, sizeof(text));
    else
        StrCopy(text, key);
    // The converters take an int size, so a larger cap is limited to the int maximum.
    int n = cap > 0x7fffffff ? 0x7fffffff : (int)cap;
    bool bWantUtf8 = bUtf8 != 0;
    if (bWantUtf8 == bTableUtf8 || !text[0]) {
        StrCopy(szOut, cap, text);
    } else if (bWantUtf8) {
        // Three bytes a character may not fit: then convert what does.
        if (!CodePageToUtf8(text, szOut, n))
            ConvertText(text, 0, OSEnv.szEncoding, szOut, n, "utf-8");
    } else if (!Utf8ToCodePage(text, szOut, n)) {
        // Utf8ToCodePage needs strlen + 1 bytes: 10 bytes of text with cap 10 are refused, and
        // this converts as much as fits. That call has already filled an empty szEncoding.
        char szTo[64];
        StrFormat(szTo, sizeof(szTo), "%s//ignore", OSEnv.szEncoding);
        ConvertText(text, 0, "utf-8", szOut, n, szTo);
    }
    return szOut;
}
