#pragma once
// The menu layouts (main menu, pause overlay) as buttons with pressed looks
// and labels, every tap handed to OnMenuElement; and the how-to pages.
#include "Level2D.h"

// CMenu2D::dwMenuState
enum : DWORD {
    MENU_NONE = 0,
    MENU_MAIN = 1,
    MENU_PAUSE = 2,
    MENU_HOWTO = 3,
};

// tagELEMENT::iMenuKind
enum : int {
    MENUKIND_NONE = 0,
    MENUKIND_BUTTON = 1,   // shown, hidden while pressed
    MENUKIND_PRESSED = 2,  // shown only while pressed
    MENUKIND_THIRD = 3,    // hidden
    MENUKIND_SHOWN = 4,    // a button that stays shown
    MENUKIND_WELCOME = 256,
};

class CMenu2D : public CLevel2D {
public:
    CMenu2D();

    int Load(DWORD dwKind, const char* szPath, const char* szName) override;
    void Start() override;
    void Update() override;
    void Render() override;

    // pMenu's elements whose action word is szName (case-insensitive): with a
    // name the first one; with null the next one after the last found.
    static tagELEMENT* FindElement(const char* szName);

    DWORD dwMenuState; // MENU_*

protected:
    void StepFade();
};

class CHowTo : public CMenu2D {
public:
    CHowTo();

    int Load(DWORD dwKind, const char* szPath, const char* szName) override;
    void Update() override;
    void Render() override;

    DWORD dwPage; // from 0
    DWORD nPages;
};

// The menu kind a name gives: the number at its last '2', else its last '1',
// else its last '0', plus 1; 0 without any of them.
int MenuKindOf(const char* szName);

extern CMenu2D* pMenu;
extern CHowTo* pHowTo;
