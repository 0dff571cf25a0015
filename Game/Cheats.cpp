// The game's rows of the debug menu: win or fail the running scene, fill the
// hints, move the current and the highest level, the safe-frame marks and
// the language. Stepping rows step down on a left-half click and up on any
// other; they stop at the ends.
#include "Cheats.h"

#include <cstdio>

#include "Env.h"
#include "GameConfig.h"
#include "GameStart.h"
#include "IniFile.h"
#include "Language.h"
#include "Level2D.h"
#include "StoryDialog.h"
#include "TableView.h"
#include "Text.h"
#include "TextTable.h"

namespace {

void LabelFor(DWORD dwId, char* szLabel, size_t cap)
{
    switch (dwId) {
    case CHEAT_WIN:
        snprintf(szLabel, cap, "Cheat: Win");
        break;
    case CHEAT_FAIL:
        snprintf(szLabel, cap, "Cheat: Fail");
        break;
    case CHEAT_HINTS:
        snprintf(szLabel, cap, "Cheat: Hints");
        break;
    case CHEAT_CURRENT:
        snprintf(szLabel, cap, "Cheat: Current %u", (unsigned)OSEnv.dwLvlNo + 1);
        break;
    case CHEAT_ADVANCE:
        snprintf(szLabel, cap, "Cheat: Advance %u", (unsigned)OSEnv.dwMaxLvlNo + 1);
        break;
    case CHEAT_SAFE_FRAME:
        snprintf(szLabel, cap, "Safe Frame: %s", pLevel && pLevel->bSafeFrameMarks ? "On" : "Off");
        break;
    case CHEAT_LANGUAGE:
        snprintf(szLabel, cap, "Cheat: %s", OSEnv.szLangCode);
        break;
    default:
        szLabel[0] = 0;
        break;
    }
}

// One step within 0 .. count - 1; nothing without entries.
void Step(DWORD& dwValue, DWORD nCount, bool bDown)
{
    if (nCount == 0)
        return;
    if (bDown) {
        if (dwValue > 0)
            --dwValue;
    } else if (dwValue + 1 < nCount) {
        ++dwValue;
    }
    if (dwValue >= nCount)
        dwValue = nCount - 1;
}

void SwitchLanguage(bool bDown)
{
    const DWORD nLanguages = AppInfo.nLanguages < (DWORD)MAX_LANGUAGES ? AppInfo.nLanguages : (DWORD)MAX_LANGUAGES;
    if (nLanguages == 0)
        return;
    Step(dwLangIndex, nLanguages, bDown);
    SetLanguage(AppInfo.Languages.szCode[dwLangIndex]);
    LoadTextTable();
    ReloadFonts();
    if (pLevel)
        pLevel->ReloadTexts();
    if (pDialog)
        pDialog->ReloadTexts();
    OSEnv.bRelayout = 1;
    LoadMenuLayout();
    if (pConfig)
        pConfig->SetString("Config", "LangID", OSEnv.szLangCode);
}

} // namespace

tagCTVITEM* OnCheat(tagCTVITEM* pRow)
{
    if (!pRow || !pLevel)
        return pRow;
    const bool bDown = pRow->dwState == CTV_LEFT;
    switch (pRow->dwId) {
    case CHEAT_WIN:
        pLevel->nItemsLeft = 0;
        pLevel->nTakesInFlight = 0;
        if (pLevel->pBonus)
            pLevel->pBonus->fTimeLeft = 0.0f;
        OSEnv.bDebugMenu = 0;
        break;
    case CHEAT_FAIL:
        pLevel->fTimeLeft = 0.0f;
        OSEnv.bDebugMenu = 0;
        break;
    case CHEAT_HINTS:
        OSEnv.dwHints = pLevel->nMaxHints;
        break;
    case CHEAT_CURRENT:
        Step(OSEnv.dwLvlNo, OSEnv.dwLvlCount, bDown);
        break;
    case CHEAT_ADVANCE:
        Step(OSEnv.dwMaxLvlNo, OSEnv.dwLvlCount, bDown);
        break;
    case CHEAT_SAFE_FRAME:
        pLevel->bSafeFrameMarks = !pLevel->bSafeFrameMarks;
        break;
    case CHEAT_LANGUAGE:
        SwitchLanguage(bDown);
        break;
    default:
        return pRow;
    }
    char szLabel[256];
    LabelFor(pRow->dwId, szLabel, sizeof szLabel);
    if (pDebugMenu)
        pDebugMenu->SetItemTitle(pRow, szLabel);
    return pRow;
}

void AddCheats()
{
    if (!pLevel || !pDebugMenu)
        return;
    static const DWORD kRows[] = {CHEAT_WIN,     CHEAT_FAIL,       CHEAT_HINTS,   CHEAT_CURRENT,
                                  CHEAT_ADVANCE, CHEAT_SAFE_FRAME, CHEAT_LANGUAGE};
    for (DWORD dwId : kRows) {
        char szLabel[256];
        LabelFor(dwId, szLabel, sizeof szLabel);
        pDebugMenu->AddItem(nullptr, nullptr, szLabel, "", 0xffffffffu, dwId, OnCheat);
    }
}

void PlaySelectSound(int)
{
    PlaySfx(pSfxSelect);
}
