#pragma once
// The save file: section "Config" (current slot, the three names) and one
// section per player slot ("0", "1", "2") with that player's progress and
// settings, enciphered with the product's pass phrase.
#include "Types.h"

class CIniFile;

extern CIniFile* pSave;
extern char szSavePath[260];
extern char szSavePass[32];

// Reads the save of the local folder into a new pSave (empty when missing).
// An undecipherable file is first copied aside to "<save>.bak".
void LoadSaveFile();
// Writes the whole table enciphered; false (and a log line) when it failed.
bool WriteSaveFile();
void FreeSaveFile();

// [Config]: the current slot and the three names.
void WriteSaveConfig();
// The slot's save section name: "0", "1" or "2".
void SetCurrentSlot(DWORD dwSlot);
// The progress of the current slot from its section.
void ReadSlotProgress();
// The fresh-player values of a slot's section (new profile, reset).
void WriteFreshSlot(const char* szSection);
// A volume as saved: 0 to 1, 1 when not a number.
float SavedVolume(float fValue);
