#pragma once
// The three player profiles and their dialog: pick a player, create one by
// typing a name, or delete one. It runs in the engine's nested modal loop
// over the dimmed main menu.
#include "Types.h"

class CGuiDialog;
class CImage;

extern CGuiDialog* pProfileDlg;
extern DWORD dwEditSlot;   // the slot the last action concerns
extern DWORD dwNamedSlots; // named slots at the last refresh
// The dim behind the dialog (and the main menu's), moved per frame unit.
extern float fDimLevel, fDimSpeed, fDimTarget;

constexpr const char* PROFILE_DIALOG_FILE = "Data/DlgProfile/DlgProfile.ini";

// Opens and runs the dialog until it has closed; false without its file.
bool RunProfileDialog();
void DestroyProfileDialog();
int OnProfileDialogEvent(CGuiDialog* pDialog, CImage* pElement, DWORD dwEvent, DWORD dwParam, DWORD dwReserved);
void UpdateProfileModal();
void RenderProfileModal();
void UpdateProfileDialog();
// One slot's three elements; whether the slot is named.
bool UpdateSlotElements(DWORD dwSlot);
void StartNameEntry();
void OnNameEntered(const char* szText);
void DeleteProfile();
void CloseProfileDialog();
void DeleteGuiDialog(CGuiDialog* pDialog);
void DisableSlotElements(DWORD dwSlot);
bool HasProfileDialog();
