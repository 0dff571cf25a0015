// Stub until the debug menu is built.
#include "DebugMenu.h"

void UpdateDebugMenu()
{
}
