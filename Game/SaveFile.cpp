/*
 * Keeps the player names and progress in one table, pSave, that is loaded from and written to an
 * enciphered file. LoadSaveFile has to run first; without a table the other functions that use it
 * do nothing. The setters change the table in memory only, and WriteSaveFile then puts it on disk.
 * SetCurrentSlot chooses the section from which ReadSlotProgress fills OSEnv.
 */
#include "SaveFile.h"

#include <cmath>

#include "Env.h"
#include "FileLayer.h"
#include "IniFile.h"
#include "Level2D.h"
#include "Log.h"
#include "Memory.h"
#include "StringUtil.h"

CIniFile* pSave;
char szSavePath[260];
char szSavePass[32];

static const char* const kSaveSections[] = {"Config", "0", "1", "2"};

static bool HasSaveSection(CIniFile& ini)
{
    // One known section is enough to show that the file was deciphered properly.
    for (const char* s : kSaveSections)
        if (ini.HasSection(s))
            return true;
    return false;
}

// A save that cannot be read back would be overwritten by the next writer
// and lost for good; it is kept beside for whoever can still recover it.
static void KeepUnreadableSave()
{
    char szBak[300];
    StrFormat(szBak, sizeof(szBak), "%s%s.sav.bak", OSEnv.szLocalDir, AppInfo.szAppCode);
    bool ok = pFile && pFile->Copy(szSavePath, szBak);
    if (pLog)
        pLog->Print(LOG_MESSAGE, ok ? "Save file could not be read, kept as %s" : "Save file could not be read, nor kept as %s",
                    szBak);
    // Drops whatever was half read, so the game goes on with an empty table.
    pSave->Clear();
}

void LoadSaveFile()
{
    FreeSaveFile();
    pSave = new CIniFile;
    if (!pSave || !pFile)
        return;
    const DWORD n = pFile->GetFileSize(szSavePath);
    if (n == 0)
        return; // missing or empty: a first start
    const bool bPlain = (OSEnv.dwDipSwitch & DIPSW_PLAIN_INI) != 0;
    // Enciphered data comes in blocks of 16 bytes, so a file of 100 bytes, 4 over, can't be whole.
    if (!bPlain && n % 16 != 0) {
        KeepUnreadableSave();
        return;
    }
    pSave->LoadEncrypted(szSavePath, szSavePass);
    if (!HasSaveSection(*pSave))
        KeepUnreadableSave();
}

bool WriteSaveFile()
{
    if (!pSave)
        return false;
    if (pSave->SaveEncrypted(szSavePath, szSavePass))
        return true;
    if (pLog)
        pLog->Print(LOG_MESSAGE, "Save file %s NOT written", szSavePath);
    return false;
}

void FreeSaveFile()
{
    delete pSave;
    pSave = nullptr;
}

void WriteSaveConfig()
{
    if (!pSave)
        return;
    pSave->SetInt("Config", "OSEnv.dwSlot", (int)OSEnv.dwSlot);
    for (int i = 0; i < 3; ++i) {
        char szKey[32];
        StrFormat(szKey, sizeof(szKey), "OSEnv.Slots[%d].szName", i);
        pSave->SetString("Config", szKey, OSEnv.Slots[i].szName);
    }
}

void SetCurrentSlot(DWORD dwSlot)
{
    // A slot above 2 falls back to 0; number and section name change together.
    OSEnv.dwSlot = dwSlot <= 2 ? dwSlot : 0;
    StrFormat(OSEnv.szSlot, sizeof(OSEnv.szSlot), "%u", (unsigned)OSEnv.dwSlot);
}

void ReadSlotProgress()
{
    if (!pSave)
        return;
    // The highest level isn't read separately: it starts equal to the saved level.
    OSEnv.dwLvlNo = OSEnv.dwMaxLvlNo = (DWORD)pSave->GetInt(OSEnv.szSlot, "OSEnv.dwLvlNo", 0);
    OSEnv.dwScore = (DWORD)pSave->GetInt(OSEnv.szSlot, "OSEnv.dwScore", 0);
    OSEnv.dwHints = (DWORD)pSave->GetInt(OSEnv.szSlot, "OSEnv.dwHints", 5);
}

void WriteFreshSlot(const char* szSection)
{
    if (!pSave)
        return;
    pSave->SetInt(szSection, "OSEnv.dwLvlNo", 0);
    pSave->SetInt(szSection, "OSEnv.dwScore", 0);
    pSave->SetInt(szSection, "OSEnv.dwHints", 5);
    pSave->SetInt(szSection, "CLevel2D.dwType", pLevel ? (int)pLevel->dwType : 0);
    pSave->SetInt(szSection, "Tutorial", 0);
    pSave->SetInt(szSection, "TutorialExt", 0);
}

float SavedVolume(float fValue)
{
    // Not-a-number would pass both comparisons below unchanged. Infinities also give 1, while -0.5
    // gives 0 and 1.5 gives 1.
    if (!std::isfinite(fValue))
        return 1.0f;
    return fValue < 0.0f ? 0.0f : fValue > 1.0f ? 1.0f : fValue;
}
