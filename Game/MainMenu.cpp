// Stand-in until the menu elements land: no element has an action, so every
// tap passes down, and the GUI main menus' events go on.
#include "MainMenu.h"

int OnMenuElement(tagELEMENT*, int iMode) { return iMode == MENU_TAP ? 1 : 0; }

int OnLevelListMenuEvent(CGuiDialog*, CImage*, DWORD, DWORD, DWORD) { return 1; }
int OnMainMenuDlgEvent(CGuiDialog*, CImage*, DWORD, DWORD, DWORD) { return 1; }
int OnLauncherMenuEvent(CGuiDialog*, CImage*, DWORD, DWORD, DWORD) { return 1; }
