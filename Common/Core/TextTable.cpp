#include "TextTable.h"

#include "Env.h"
#include "IniFile.h"
#include "Language.h"
#include "Log.h"
#include "StringUtil.h"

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
