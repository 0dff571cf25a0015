// Stand-in until the menu elements land: no element has an action, so every
// tap passes down.
#include "MainMenu.h"

int OnMenuElement(tagELEMENT*, int iMode) { return iMode == MENU_TAP ? 1 : 0; }
