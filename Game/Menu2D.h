#pragma once
// The main menu, the pause overlay and the how-to pages (stand-in: the base
// scene and the element search until the menu scenes land).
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
    // The base load, then each element's kind from the last '2', '1' or '0'
    // of its name and the menu handler's init.
    int Load(DWORD dwKind, const char* szPath, const char* szName) override;
    // pMenu's next element whose action word is the name (ignoring case):
    // a name starts at element 0, null goes on after the last found.
    static tagELEMENT* FindElement(const char* szName);
    DWORD dwMenuState;
};

class CHowTo : public CMenu2D {
public:
    CHowTo() : dwPage(0), nPages(0) {}
    // The menu load; each "_picture" element counts a page.
    int Load(DWORD dwKind, const char* szPath, const char* szName) override;
    DWORD dwPage;
    DWORD nPages;
};

extern CMenu2D* pMenu;
extern CHowTo* pHowTo;
