// The profile dialog. Element ids: for slot i, 3i is the name field, 3i + 1
// the "OK"/"New" button and 3i + 2 "Delete"; 9 closes the dialog.
#include "Profiles.h"

#include <cmath>
#include <cstring>

#include "App.h"
#include "Cheats.h"
#include "Draw2D.h"
#include "Env.h"
#include "FileLayer.h"
#include "FrameFactor.h"
#include "GameConfig.h"
#include "GameHooks.h"
#include "GuiDialog.h"
#include "IniFile.h"
#include "Menu2D.h"
#include "MessageBox.h"
#include "RenderState.h"
#include "RenderTarget.h"
#include "Renderer.h"
#include "SaveFile.h"
#include "StringUtil.h"
#include "Text.h"
#include "Window.h"

CGuiDialog* pProfileDlg;
DWORD dwEditSlot;
DWORD dwNamedSlots;
float fDimLevel, fDimSpeed, fDimTarget;

enum : DWORD { ID_CLOSE = 9 };

static constexpr float kGuiSpeed = 0.05f;

bool HasProfileDialog()
{
    return FileExists(PROFILE_DIALOG_FILE);
}

// Shows the dialog and stays in the nested loop until the closing fade in RenderProfileModal
// clears OSEnv.bModalLoop. It neither deletes the dialog nor turns bBackQuits on again;
// DestroyProfileDialog does both.
bool RunProfileDialog()
{
    if (!HasProfileDialog())
        return false;
    fGuiTimeSpeed = kGuiSpeed;
    OSEnv.bBackQuits = 0;
    pProfileDlg = new CGuiDialog(PROFILE_DIALOG_FILE, OnProfileDialogEvent);
    if (!pProfileDlg)
        return false;
    fDimLevel = 0.0f;
    fDimSpeed = RenderState.fFadeSpeed;
    fDimTarget = 1.0f;
    pProfileDlg->Show();
    RunModalLoop(UpdateProfileModal, RenderProfileModal, false);
    return true;
}

// Accepts null. The caller's pointer is left dangling, so the caller must reset it, as
// DestroyProfileDialog does.
void DeleteGuiDialog(CGuiDialog* pDialog)
{
    if (!pDialog)
        return;
    pDialog->Clear();
    delete pDialog;
}

void DestroyProfileDialog()
{
    DeleteGuiDialog(pProfileDlg);
    pProfileDlg = nullptr;
    OSEnv.bBackQuits = 1;
    // CloseProfileDialog made the speed negative; this makes it positive again.
    fGuiTimeSpeed = kGuiSpeed;
}

void UpdateProfileModal()
{
    // While a message box is up, such as the question in DeleteProfile, the dialog beneath must
    // not take the same input.
    if (!OSEnv.bMessageBox && pProfileDlg)
        pProfileDlg->HandleInput();
}

// Draws a complete frame of its own: menu, dim, then dialog. It also moves the dim, and so decides
// when the modal loop ends.
void RenderProfileModal()
{
    BeginFrame(0);
    BeginScene();
    BeginBloom();
    if (pMenu && pMenu->dwMenuState)
        pMenu->Render();
    const float W = (float)OSEnv.dwWidth, H = (float)OSEnv.dwHeight;
    Begin2D(0.0f, W, 0.0f, H);
    Set2DView(0.5f, 0.5f, 1.0f, 1.0f);
    // A full dim gives alpha 192, about three quarters black; half gives 96.
    const DWORD dwDim = (DWORD)(int)(std::fabs(fDimLevel) * 192.0f);
    DrawTexturedRect(nullptr, 0.0f, 0.0f, W, H, 0.0f, 0.0f, 1.0f, 1.0f, dwDim << 24);
    End2D();
    if (pProfileDlg) {
        SelectFont(pFontDialog);
        const float a = fDimLevel < 0.0f ? 0.0f : fDimLevel > 1.0f ? 1.0f : fDimLevel;
        pProfileDlg->Render(((DWORD)(a * 255.0f) << 24) | 0xffffffu);
        RestoreFont(true);
    }
    fDimLevel += fDimSpeed * fFI;
    // The sign of the speed tells opening from closing. Opening stops at the target and the loop
    // goes on; closing ends the loop once the target is reached.
    if (fDimSpeed > 0.0f) {
        if (fDimLevel > fDimTarget)
            fDimLevel = fDimTarget;
    } else if (fDimLevel <= fDimTarget) {
        fDimLevel = fDimTarget;
        OSEnv.bModalLoop = 0;
    }
    EndBloom();
    EndScene();
    PresentFrame();
}

// Slot 1, for example, owns the elements 3, 4 and 5. The middle button stays usable for an empty
// slot, where it creates a player; the name and "Delete" need a named one.
bool UpdateSlotElements(DWORD dwSlot)
{
    const DWORD id = dwSlot * 3;
    const bool bNamed = OSEnv.Slots[dwSlot].szName[0] != 0;
    pProfileDlg->SetElementText(id + 1, GetText(bNamed ? "OK" : "New", 1));
    pProfileDlg->SetElementText(id + 2, GetText("Delete", 1));
    pProfileDlg->SetElementText(id, OSEnv.Slots[dwSlot].szName);
    pProfileDlg->SetElementState(id, bNamed ? GUISTATE_NORMAL : GUISTATE_DISABLED);
    pProfileDlg->SetElementState(id + 2, bNamed ? GUISTATE_NORMAL : GUISTATE_DISABLED);
    pProfileDlg->SetElementState(id + 1, GUISTATE_NORMAL);
    return bNamed;
}

void DisableSlotElements(DWORD dwSlot)
{
    for (DWORD id = dwSlot * 3; id < dwSlot * 3 + 3; ++id)
        pProfileDlg->SetElementState(id, GUISTATE_DISABLED);
}

// Recounts the named slots, on which closing depends: with none, the close button is disabled and
// CloseProfileDialog refuses, so a player must be created first.
void UpdateProfileDialog()
{
    if (!pProfileDlg)
        return;
    dwNamedSlots = 0;
    for (DWORD i = 0; i < 3; ++i)
        if (UpdateSlotElements(i))
            ++dwNamedSlots;
    pProfileDlg->SetElementState(ID_CLOSE, dwNamedSlots ? GUISTATE_NORMAL : GUISTATE_DISABLED);
}

// A named slot becomes the current player, with that player's progress.
static void SelectProfile(DWORD dwSlot)
{
    // The slot must be set first, because ReadSlotProgress reads the section that OSEnv.szSlot
    // names.
    SetCurrentSlot(dwSlot);
    ReadSlotProgress();
    OSEnv.dwTutorial = 0;
    // The bonus tutorial's flag is the player's too.
    OSEnv.dwTutorialExt = 0;
}

static void StopNameEntry()
{
    // The handler is removed first, so ending the input finds no OnNameEntered to call.
    OSEnv.pfnTextInput = nullptr;
    EndTextInput();
}

int OnProfileDialogEvent(CGuiDialog*, CImage* pElement, DWORD dwEvent, DWORD dwParam, DWORD)
{
    switch (dwEvent) {
    case GUIEVENT_SHOWN:
        ResetFrameTimer();
        if (pProfileDlg)
            pProfileDlg->StaggerButtons(0.0f, -0.125f);
        dwEditSlot = OSEnv.dwSlot;
        dwNamedSlots = 0;
        UpdateProfileDialog();
        break;
    case GUIEVENT_INPUT: {
        if (!(dwParam & GUIIN_CLICK) || !pElement)
            break;
        // Id 7 gives slot 2 and remainder 1, its "OK"/"New" button. A click on a name field,
        // remainder 0, does nothing.
        const DWORD a = pElement->dwId, b = a / 3;
        if (a == ID_CLOSE) {
            CloseProfileDialog();
        } else if (a < ID_CLOSE && a % 3 == 1) {
            dwEditSlot = b;
            // An empty slot does not become current yet; that waits until OnNameEntered gets a
            // name.
            if (OSEnv.Slots[b].szName[0]) {
                SelectProfile(b);
                CloseProfileDialog();
            } else {
                StartNameEntry();
            }
        } else if (a < ID_CLOSE && a % 3 == 2) {
            dwEditSlot = b;
            DeleteProfile();
        }
        break;
    }
    case GUIEVENT_BACK:
        CloseProfileDialog();
        break;
    case GUIEVENT_COVERED:
        StopNameEntry();
        if (pSave) {
            // WriteSaveFile stores only what the table holds, so the slot and names must be put
            // there first.
            WriteSaveConfig();
            WriteSaveFile();
        }
        break;
    default:
        break;
    }
    return 1;
}

void StartNameEntry()
{
    if (!pProfileDlg)
        return;
    // All three slots are disabled while typing; then only the edited name field is enabled again
    // and given the caret.
    for (DWORD i = 0; i < 3; ++i)
        DisableSlotElements(i);
    const DWORD id = dwEditSlot * 3;
    pProfileDlg->SetElementState(id, GUISTATE_NORMAL);
    pProfileDlg->SetElementFlags(id, GUIF_CARET);
    OSEnv.pfnTextInput = OnNameEntered;
    OSEnv.nTextMax = 31;
    memset(OSEnv.szTextInput, 0, sizeof(OSEnv.szTextInput));
    BeginTextInput();
}

// '|' reads back from the save as a line break, which would split the name's
// line; it never enters a name.
static void DropBars(char* szOut, size_t cap, const char* szText)
{
    size_t n = 0;
    // One place is kept for the closing zero: with cap 4, "A|BCD" becomes "ABC".
    for (const char* p = szText; *p && n + 1 < cap; ++p)
        if (*p != '|')
            szOut[n++] = *p;
    szOut[n] = 0;
}

// Called with each state of the text. While bTextInput is set, it either shows the name so far or,
// on the back key, cancels and restores the buttons. Once bTextInput is clear, the entry is
// complete and a name that isn't empty creates the player.
void OnNameEntered(const char* szText)
{
    if (!pProfileDlg)
        return;
    char szName[sizeof(OSEnv.Slots[0].szName)];
    DropBars(szName, sizeof(szName), szText ? szText : "");
    const DWORD id = dwEditSlot * 3;
    if (OSEnv.bTextInput) {
        if (OSEnv.dwBackKey != 1) {
            pProfileDlg->SetElementText(id, szName);
            return;
        }
        // Clears the key press, as it has been used up by the cancel.
        OSEnv.dwBackKey = 0;
        StopNameEntry();
        UpdateProfileDialog();
        pProfileDlg->ClearElementFlags(id, GUIF_CARET);
        return;
    }
    StopNameEntry();
    if (szName[0]) {
        SetCurrentSlot(dwEditSlot);
        StrCopy(OSEnv.Slots[OSEnv.dwSlot].szName, szName);
        // The running game and the saved section are reset to the same values, 5 hints included.
        // The name itself enters the save table later, through WriteSaveConfig.
        OSEnv.dwLvlNo = OSEnv.dwMaxLvlNo = OSEnv.dwScore = 0;
        OSEnv.dwTutorial = OSEnv.dwTutorialExt = 0;
        OSEnv.dwHints = 5;
        WriteFreshSlot(OSEnv.szSlot);
        WriteSaveFile();
    }
    // This must come before closing: for the first player dwNamedSlots is still 0, and
    // CloseProfileDialog would refuse.
    UpdateProfileDialog();
    pProfileDlg->ClearElementFlags(id, GUIF_CARET);
    if (szName[0])
        CloseProfileDialog();
}

void DeleteProfile()
{
    if (dwEditSlot > 2)
        return;
    ShowMessageBox(GetText("Are you sure?", 1), MSGBOX_TITLE_QUESTION, MSGBOX_YES_NO, PlaySelectSound);
    if (OSEnv.iBoxResult != 1)
        return;
    // Only the name goes; the slot's saved progress stays until WriteFreshSlot overwrites it for a
    // new player.
    memset(OSEnv.Slots[dwEditSlot].szName, 0, sizeof(OSEnv.Slots[0].szName));
    if (dwEditSlot == OSEnv.dwSlot) {
        // The first named slot takes over: with slots 0 and 2 left, that is 0. With none left,
        // slot 0 becomes current without a name.
        DWORD dwNext = 0;
        for (DWORD i = 0; i < 3; ++i) {
            if (OSEnv.Slots[i].szName[0]) {
                dwNext = i;
                break;
            }
        }
        // The new current player plays on with that player's own progress.
        SelectProfile(dwNext);
    }
    UpdateProfileDialog();
}

// Only starts the closing: the dim runs from 1 to 0, and RenderProfileModal ends the loop when it
// gets there.
void CloseProfileDialog()
{
    if (!dwNamedSlots || !pProfileDlg)
        return;
    pProfileDlg->StaggerButtons(1.0f, 0.0f);
    fGuiTimeSpeed = -kGuiSpeed;
    fDimLevel = 1.0f;
    fDimSpeed = -RenderState.fFadeSpeed;
    fDimTarget = 0.0f;
}
