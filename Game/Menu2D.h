#pragma once
// The main menu, the pause overlay and the how-to pages (stand-in: the base
// scene until the menu scenes land).
#include "Level2D.h"

// CMenu2D::dwMenuState
enum : DWORD {
    MENU_NONE = 0,
    MENU_MAIN = 1,
    MENU_PAUSE = 2,
    MENU_HOWTO = 3,
};

class CMenu2D : public CLevel2D {
public:
    CMenu2D() : dwMenuState(MENU_NONE) {}
    DWORD dwMenuState;
};

class CHowTo : public CMenu2D {
public:
    CHowTo() : dwPage(0), nPages(0) {}
    DWORD dwPage;
    DWORD nPages;
};

extern CMenu2D* pMenu;
extern CHowTo* pHowTo;
