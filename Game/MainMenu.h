#pragma once
// What the menu buttons do: the menu handler the menu scenes call for every
// element of a menu layout, and the GUI main menus of KEVA, WUDA and the
// launcher.
#include <cstddef>

#include "Types.h"

class CGuiDialog;
class CImage;
struct tagELEMENT;

// OnMenuElement modes.
enum : int {
    MENU_INIT = 0,
    MENU_TAP = 1,
    MENU_TOGGLES = 2,
    MENU_PLACE = 3,
};

// tagELEMENT::dwWarnings bits used as placement requests (cleared by MENU_PLACE).
enum : DWORD {
    MENUP_RIGHT = 0x1, // move right by half the extra screen width
    MENUP_LEFT = 0x2,  // move left by it
};

// For MENU_TAP 0 when the tap was handled (the menu then refreshes its
// toggles), 1 to let it fall through to the elements below.
int OnMenuElement(tagELEMENT* e, int iMode);

int OnLevelListMenuEvent(CGuiDialog* pDialog, CImage* pElement, DWORD dwEvent, DWORD dwParam, DWORD dwReserved);
int OnMainMenuDlgEvent(CGuiDialog* pDialog, CImage* pElement, DWORD dwEvent, DWORD dwParam, DWORD dwReserved);
int OnLauncherMenuEvent(CGuiDialog* pDialog, CImage* pElement, DWORD dwEvent, DWORD dwParam, DWORD dwReserved);

// The label text at most cap - 1 bytes, cut before a partial UTF-8 character.
void CopyLabel(char* szOut, size_t cap, const char* szText);
// The text-table entry of "Welcome, %s!" with the name in its first "%s";
// any other '%' is kept as text.
void FormatWelcome(char* szOut, size_t cap, const char* szName);
// The store address of "more games" for the current app code.
void GetStoreLink(char* szOut, size_t cap);
