#pragma once
// What each menu button does (stand-in until the menu elements land).
#include "Types.h"

struct tagELEMENT;

// OnMenuElement modes.
enum : int {
    MENU_INIT = 0,    // the layout was loaded: kind, action word, label
    MENU_TAP = 1,     // returns 0 when handled, non-zero to pass the tap down
    MENU_TOGGLES = 2, // refresh the toggles
    MENU_PLACE = 3,
};

int OnMenuElement(tagELEMENT* pElement, int iMode);
