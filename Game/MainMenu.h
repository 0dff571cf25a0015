#pragma once
// The GUI main menus of KEVA, WUDA and the launcher (stand-in until the menu
// elements land: every event goes on).
#include "Types.h"

class CGuiDialog;
class CImage;

int OnLevelListMenuEvent(CGuiDialog* pDialog, CImage* pElement, DWORD dwEvent, DWORD dwParam, DWORD dwReserved);
int OnMainMenuDlgEvent(CGuiDialog* pDialog, CImage* pElement, DWORD dwEvent, DWORD dwParam, DWORD dwReserved);
int OnLauncherMenuEvent(CGuiDialog* pDialog, CImage* pElement, DWORD dwEvent, DWORD dwParam, DWORD dwReserved);
