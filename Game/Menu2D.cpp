// Stand-in until the menu scenes land.
#include "Menu2D.h"

CMenu2D* pMenu;
CHowTo* pHowTo;
