// Stand-in until the menu elements land.
#include "MainMenu.h"

int OnLevelListMenuEvent(CGuiDialog*, CImage*, DWORD, DWORD, DWORD) { return 1; }
int OnMainMenuDlgEvent(CGuiDialog*, CImage*, DWORD, DWORD, DWORD) { return 1; }
int OnLauncherMenuEvent(CGuiDialog*, CImage*, DWORD, DWORD, DWORD) { return 1; }
