// Stand-in until the game start lands: an empty save table in memory,
// written nowhere.
#include "SaveFile.h"

#include <cstdio>

#include "Env.h"
#include "IniFile.h"

CIniFile* pSave;
char szSavePath[260];
char szSavePass[32];

void LoadSaveFile()
{
    delete pSave;
    pSave = new CIniFile;
}

bool WriteSaveFile() { return pSave != nullptr; }

void FreeSaveFile()
{
    delete pSave;
    pSave = nullptr;
}

void SetCurrentSlot(DWORD dwSlot)
{
    OSEnv.dwSlot = dwSlot;
    snprintf(OSEnv.szSlot, sizeof OSEnv.szSlot, "%u", (unsigned)dwSlot);
}

void ReadSlotProgress() {}
void WriteFreshSlot(const char*) {}
float SavedVolume(float fValue) { return fValue; }
