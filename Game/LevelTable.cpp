/*
 * Builds the table of playable levels and opens the how-to pages on a player's first play and
 * first bonus game. LoadLevelTable fills Levels from the config's pairs or from the layout folders
 * it finds, then fits the level number in OSEnv to the count, so a number stored there later is
 * not checked here. CheckTutorial keeps its flags in OSEnv and in the save slot, so the pages do
 * not reopen in a later run.
 */
#include "LevelTable.h"

#include <cstring>

#include "App.h"
#include "Env.h"
#include "GameConfig.h"
#include "GameHooks.h"
#include "IniFile.h"
#include "Level2D.h"
#include "Menu2D.h"
#include "NumberText.h"
#include "SaveFile.h"
#include "StoryDialog.h"
#include "RenderState.h"
#include "FrameFactor.h"
#include "StringUtil.h"
#include "Timer.h"

tagLEVELINFO Levels[MAX_LEVELS];

// Keeps dwLvlNo a valid index: with 12 levels, a saved 40 becomes 11. Zero is handled first
// because an unsigned 0 - 1 would wrap to the largest DWORD.
static void ClampLevelNo()
{
    // With no level the index is 0, whatever the save held.
    if (OSEnv.dwLvlCount == 0)
        OSEnv.dwLvlNo = 0;
    else if (OSEnv.dwLvlNo >= OSEnv.dwLvlCount - 1)
        OSEnv.dwLvlNo = OSEnv.dwLvlCount - 1;
}

static void ReadListedLevels(CIniFile& cfg)
{
    char szValue[1024];
    cfg.GetString("HO", "Levels", "", szValue, sizeof(szValue));
    const char* p = szValue;
    char szNumber[32], szType[32];
    DWORD n = 0;
    // Pieces are taken in pairs, number then type, so a trailing number without a type adds no
    // level. The test of n keeps a long list inside the table.
    while (n < MAX_LEVELS && NextPiece(p, szNumber, sizeof(szNumber)) && NextPiece(p, szType, sizeof(szType))) {
        int iNumber = 0, iType = 0;
        ParseDecimal(szNumber, &iNumber);
        ParseDecimal(szType, &iType);
        tagLEVELINFO& l = Levels[n];
        StrFormat(l.szName, sizeof(l.szName), "H%02d", iNumber);
        StrCopy(l.szPath, l.szName);
        FindLayout(l.szPath);
        l.dwIndex = n;
        l.dwType = (OSEnv.dwDipSwitch & DIPSW_PICTURE_MODE) ? SCENE_PICTURES : (DWORD)iType;
        ++n;
    }
    OSEnv.dwLvlCount = n;

    cfg.GetString("HO", "Envs", "", szValue, sizeof(szValue));
    p = szValue;
    while (NextPiece(p, szNumber, sizeof(szNumber)) && NextPiece(p, szType, sizeof(szType))) {
        int iNumber = 0, iEnv = 0;
        ParseDecimal(szNumber, &iNumber);
        ParseDecimal(szType, &iEnv);
        // The number is a table position counted from 1, so 3 sets Levels[2]; one outside the
        // table is ignored.
        if (iNumber >= 1 && iNumber <= MAX_LEVELS)
            Levels[iNumber - 1].dwEnv = (DWORD)iEnv;
    }
}

static void ScanLevelFolders()
{
    DWORD n = 0;
    for (int i = 1; i <= MAX_LEVELS; ++i) {
        char szPath[260];
        StrFormat(szPath, sizeof(szPath), "H%02d", i);
        if (!FindLayout(szPath))
            continue;
        // Found folders are packed: with only H01 and H03, H03 lands in slot 1 but gets dwIndex 2.
        tagLEVELINFO& l = Levels[n++];
        StrCopy(l.szPath, szPath);
        l.dwIndex = (DWORD)(i - 1);
        StrFormat(l.szName, sizeof(l.szName), "H%02d", i);
    }
    OSEnv.dwLvlCount = n;
    if (!n)
        ShowFatalError("No levels, please create data!", 0);
}

void LoadLevelTable()
{
    // The folder scan writes neither dwType nor dwEnv, so they have to start at zero.
    memset(Levels, 0, sizeof(Levels));
    OSEnv.dwLvlCount = 0;
    if (IsApp(APP_KEVA)) {
        ScanLevelFolders();
    } else {
        char szPath[260];
        StrFormat(szPath, sizeof(szPath), "Data/Res/Cfg/%s.cfg.txt", OSEnv.szAppCode);
        CIniFile cfg;
        cfg.Load(szPath);
        ReadListedLevels(cfg);
        if (!OSEnv.dwLvlCount)
            ScanLevelFolders();
    }
    // Once the table is final: a saved index the listed levels would clamp
    // may still fit the scanned ones.
    ClampLevelNo();
    StrCopy(szHudPath, "HUD");
    FindLayout(szHudPath);
}

// The how-to pages opened at a page, as the menu's "howto" button opens them.
static void OpenHowTo(DWORD dwPage)
{
    if (pHowTo->dwMenuState != MENU_HOWTO) {
        StartTimedEvent("MainMenu_HowTo");
        pHowTo->dwMenuState = MENU_HOWTO;
        pHowTo->fLevelFade = RenderState.fFadeSpeed * fFI;
        pHowTo->fFadeTarget = 1.0f;
    }
    pHowTo->dwPage = dwPage;
}

// Unloaded pages would open empty, never slide out, and play would never resume.
static bool HowToLoaded()
{
    return pHowTo && pHowTo->pElements && pHowTo->nElements;
}

void CheckTutorial()
{
    if (IsApp(APP_KEVA) || IsApp(APP_WUDA) || (pDialog && pDialog->dwShowState) || !pSave)
        return;
    // A zero flag is looked up in the save on each call. While the pages are not loaded it stays
    // zero, so a later call tries again.
    if (!OSEnv.dwTutorial) {
        OSEnv.dwTutorial = (DWORD)pSave->GetInt(OSEnv.szSlot, "Tutorial", 0);
        if (!OSEnv.dwTutorial && HowToLoaded()) {
            OSEnv.dwTutorial = 1;
            pSave->SetInt(OSEnv.szSlot, "Tutorial", 1);
            WriteSaveFile();
            OpenHowTo(0);
        }
    }
    if (pLevel && pLevel->pBonus && !OSEnv.dwTutorialExt) {
        OSEnv.dwTutorialExt = (DWORD)pSave->GetInt(OSEnv.szSlot, "TutorialExt", 0);
        if (!OSEnv.dwTutorialExt && HowToLoaded()) {
            OSEnv.dwTutorialExt = 1;
            pSave->SetInt(OSEnv.szSlot, "TutorialExt", 1);
            WriteSaveFile();
            OpenHowTo(4);
        }
    }
}
