// The GUI main menus of the engine demo KEVA (a level list), the product
// WUDA and the launcher Pivelmo: each one dialog callback.
#include <cstring>

#include "Env.h"
#include "FrameFactor.h"
#include "GameConfig.h"
#include "GameHooks.h"
#include "GameStates.h"
#include "GuiDialog.h"
#include "IniFile.h"
#include "Level2D.h"
#include "LevelTable.h"
#include "MainMenu.h"
#include "RenderState.h"
#include "StringUtil.h"
#include "TableView.h"
#include "WMFile.h"
#include "Window.h"

namespace {

// Answers the events of three menu dialogs, each callback in the same order: set up on the shown
// event, fade to STATE_QUIT on back, then tell clicks apart by element id. The choices are kept
// outside the dialogs, the type in pLevel->dwType and the level in OSEnv.dwLvlNo, and the labels
// and buttons are refreshed from there after a change. A click that starts a fade returns
// kConsumed.
enum : DWORD {
    ID_LIST = 9001,
    ID_PLAY = 9002,
    ID_TYPE = 9003,
    ID_STORE = 9004, // WUDA; KEVA: rebuild the level list
    ID_QUIT = 9009,
};

// Consumed or not, as the dialog callbacks answer.
constexpr int kConsumed = 0;
constexpr int kGoOn = 1;

// The click bit is looked at only for input events, since dwParam comes with the other events too.
bool IsClick(DWORD dwEvent, DWORD dwParam) { return dwEvent == GUIEVENT_INPUT && (dwParam & GUIIN_CLICK); }

void OnShown(CGuiDialog* pDialog)
{
    ResetFrameTimer();
    pDialog->StaggerButtons(0.0f, -0.125f);
}

// The remainder keeps the result within the three labels whatever dwType holds: 5 gives 2, and no
// pLevel gives 0.
DWORD LevelType() { return pLevel ? pLevel->dwType % 3 : 0; }

void CycleLevelType()
{
    // Counts on from the reduced value, so dwType ends up between 0 and 2: 2 goes to 0, and so
    // does 5.
    if (pLevel)
        pLevel->dwType = (LevelType() + 1) % 3;
}

CTableView* LevelList(CGuiDialog* pDialog)
{
    // The cast gives null for a missing element as well as for one of another class, so callers
    // have a single null case to handle.
    CImageTable* p = dynamic_cast<CImageTable*>(pDialog->FindElement(ID_LIST));
    return p ? p->pTable : nullptr;
}

// The play and type buttons wait for a chosen level.
void UpdateLevelButtons(CGuiDialog* pDialog)
{
    CTableView* pList = LevelList(pDialog);
    const bool bEmpty = !pList || pList->GetCount() == 0;
    // Both bounds are needed: -1 stands for no choice, and with five rows only 0 to 4 count as
    // chosen.
    const bool bChosen = pList && pList->GetSelected() >= 0 && pList->GetSelected() < pList->GetCount();
    pDialog->SetElementState(ID_LIST, bEmpty ? GUISTATE_DISABLED : GUISTATE_NORMAL);
    pDialog->SetElementState(ID_PLAY, bChosen ? GUISTATE_NORMAL : GUISTATE_DISABLED);
    pDialog->SetElementState(ID_TYPE, bChosen ? GUISTATE_NORMAL : GUISTATE_DISABLED);
    // Indexed by LevelType, so the order must stay words, pictures, shapes.
    static const char* const kLabels[] = {"IDS_LABEL_WORDS", "IDS_LABEL_PICTURES", "IDS_LABEL_SHAPES"};
    pDialog->SetElementText(ID_TYPE, GetText(kLabels[LevelType()], 1));
}

void FillLevelList(CGuiDialog* pDialog)
{
    if (CTableView* pList = LevelList(pDialog)) {
        pList->Clear();
        // Drops the old choice, so a refilled list starts with the play and type buttons disabled.
        pList->SetSelected(-1);
        // The count is held to MAX_LEVELS so that the loop stays within Levels. The index i goes
        // into the row, and the play click reads the row's dwId back as the level number.
        const DWORD n = OSEnv.dwLvlCount < (DWORD)MAX_LEVELS ? OSEnv.dwLvlCount : (DWORD)MAX_LEVELS;
        for (DWORD i = 0; i < n; ++i)
            pList->AddItem(nullptr, nullptr, Levels[i].szPath, "", 0xffffffffu, i, nullptr);
    }
    UpdateLevelButtons(pDialog);
}

// WUDA's type label: the text table's entry, the old text when it has none.
void SetTypeLabel(CGuiDialog* pDialog)
{
    static const char* const kLabels[] = {"IDS_LABEL_WORDS", "IDS_LABEL_PICS", "IDS_LABEL_SHAPES"};
    const char* szKey = kLabels[LevelType()];
    // Eight bytes are enough because only the returned length matters here; the label itself comes
    // from GetText below. Without an entry the button keeps the text it has.
    char szProbe[8];
    if (!pTexts || pTexts->GetString(OSEnv.szLangCode, szKey, "", szProbe, sizeof szProbe) <= 0)
        return;
    char szLabel[256];
    CopyLabel(szLabel, sizeof szLabel, GetText(szKey, 1));
    pDialog->SetElementText(ID_TYPE, szLabel);
}

void PlayMusic(const char* szName)
{
    if (pMusicPlayer[0])
        pMusicPlayer[0]->PlayMusic(szName, 1);
}

// The launcher's products lie beside it, each in its own folder.
void RunSibling(const char* szProgram)
{
    // Works on a copy because the callers pass string literals. "TELU\TELU.exe" becomes
    // "TELU/TELU.exe".
    char szPath[260];
    StrCopy(szPath, szProgram);
    for (char* p = szPath; *p; ++p)
        if (*p == '\\')
            *p = '/';
    RunChildProgram(szPath, "-child=1");
}

} // namespace

int OnLevelListMenuEvent(CGuiDialog* pDialog, CImage* pElement, DWORD dwEvent, DWORD dwParam, DWORD)
{
    if (!pDialog)
        return kGoOn;
    if (dwEvent == GUIEVENT_SHOWN) {
        OnShown(pDialog);
        FillLevelList(pDialog);
        return kGoOn;
    }
    if (dwEvent == GUIEVENT_BACK) {
        FadeOutTo(STATE_QUIT);
        return kConsumed;
    }
    // The shown and back events are dealt with above this test, as they do not need an element.
    if (!pElement || !IsClick(dwEvent, dwParam))
        return kGoOn;
    switch (pElement->dwId) {
    case ID_LIST:
        // Choosing a level enables the buttons that wait for one.
        UpdateLevelButtons(pDialog);
        return kGoOn;
    case ID_PLAY: {
        CTableView* pList = LevelList(pDialog);
        // Without a list or a selected row the click does nothing, even if the button was enabled.
        tagCTVITEM* pRow = pList ? pList->GetItem(pList->GetSelected()) : nullptr;
        if (!pRow)
            return kGoOn;
        // The level number has to be in place before the fade leads on to STATE_LOAD_LEVEL.
        OSEnv.dwLvlNo = pRow->dwId;
        FadeOutTo(STATE_LOAD_LEVEL);
        return kConsumed;
    }
    case ID_TYPE:
        CycleLevelType();
        UpdateLevelButtons(pDialog);
        return kGoOn;
    case ID_STORE:
        // The table is read again first; refilling the list also clears the selection, so a level
        // must be chosen anew.
        LoadLevelTable();
        FillLevelList(pDialog);
        return kGoOn;
    case ID_QUIT:
        FadeOutTo(STATE_QUIT);
        return kConsumed;
    default:
        return kGoOn;
    }
}

int OnMainMenuDlgEvent(CGuiDialog* pDialog, CImage* pElement, DWORD dwEvent, DWORD dwParam, DWORD)
{
    if (!pDialog)
        return kGoOn;
    if (dwEvent == GUIEVENT_SHOWN) {
        OnShown(pDialog);
        SetTypeLabel(pDialog);
        PlayMusic("Menu");
        return kGoOn;
    }
    if (dwEvent == GUIEVENT_BACK) {
        FadeOutTo(STATE_QUIT);
        return kConsumed;
    }
    if (!pElement || !IsClick(dwEvent, dwParam))
        return kGoOn;
    switch (pElement->dwId) {
    case ID_PLAY:
        PlaySfx(pSfxSelect);
        // The music changes with the click, ahead of the fade. OSEnv.dwLvlNo is not touched, so
        // the level it already holds is the one played.
        PlayMusic("Game");
        FadeOutTo(STATE_LOAD_LEVEL);
        return kConsumed;
    case ID_TYPE:
        PlaySfx(pSfxSelect);
        CycleLevelType();
        SetTypeLabel(pDialog);
        return kConsumed;
    case ID_STORE: {
        PlaySfx(pSfxSelect);
        char szUrl[256];
        GetStoreLink(szUrl, sizeof szUrl);
        OpenUrl(szUrl);
        return kGoOn;
    }
    case ID_QUIT:
        PlaySfx(pSfxSelect);
        FadeOutTo(STATE_QUIT);
        return kConsumed;
    default:
        return kGoOn;
    }
}

int OnLauncherMenuEvent(CGuiDialog* pDialog, CImage* pElement, DWORD dwEvent, DWORD dwParam, DWORD)
{
    if (!pDialog)
        return kGoOn;
    if (dwEvent == GUIEVENT_SHOWN) {
        OnShown(pDialog);
    } else if (dwEvent == GUIEVENT_BACK) {
        FadeOutTo(STATE_QUIT);
    } else if (pElement && IsClick(dwEvent, dwParam)) {
        switch (pElement->dwId) {
        // The launcher uses 9001 to 9003 for its three programs; the names given to these ids
        // above do not apply here.
        case 9001:
            RunSibling("TELU\\TELU.exe");
            break;
        case 9002:
            RunSibling("BIRO\\BIRO.exe");
            break;
        case 9003:
            RunSibling("FEPK\\FEPK.exe");
            break;
        case ID_QUIT:
            // Sets the quit flag directly, with no fade, whereas the back event goes through
            // FadeOutTo.
            OSEnv.bQuit = 1;
            break;
        default:
            break;
        }
    }
    return kGoOn;
}
