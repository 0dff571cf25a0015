#include "VirtualScreen.h"

void GetVirtualScreenOffset(int& x, int& y)
{
    // No letterbox mode exists yet, so the scene always fills the output.
    x = 0;
    y = 0;
}
