// Stand-in until the game start lands.
#include "Profiles.h"

bool RunProfileDialog() { return false; }
void DestroyProfileDialog() {}
