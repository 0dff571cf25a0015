#pragma once
// What each menu button does, and the GUI main menus of KEVA, WUDA and the
// launcher (stand-ins until the menu elements land).
#include "Types.h"

struct tagELEMENT;
class CGuiDialog;
class CImage;

// OnMenuElement modes.
enum : int {
    MENU_INIT = 0,    // the layout was loaded: kind, action word, label
    MENU_TAP = 1,     // returns 0 when handled, non-zero to pass the tap down
    MENU_TOGGLES = 2, // refresh the toggles
    MENU_PLACE = 3,
};

int OnMenuElement(tagELEMENT* pElement, int iMode);

// The GUI main menus' callbacks (every event goes on).
int OnLevelListMenuEvent(CGuiDialog* pDialog, CImage* pElement, DWORD dwEvent, DWORD dwParam, DWORD dwReserved);
int OnMainMenuDlgEvent(CGuiDialog* pDialog, CImage* pElement, DWORD dwEvent, DWORD dwParam, DWORD dwReserved);
int OnLauncherMenuEvent(CGuiDialog* pDialog, CImage* pElement, DWORD dwEvent, DWORD dwParam, DWORD dwReserved);
