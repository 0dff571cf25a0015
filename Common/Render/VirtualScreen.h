#pragma once
// The virtual screen: a scene of fixed design size centred in the output.
#include "Types.h"

// The scene's offset inside the output while the virtual screen is active, else (0, 0).
void GetVirtualScreenOffset(int& x, int& y);
