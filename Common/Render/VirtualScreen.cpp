// Stub until render targets and the virtual screen are built.
#include "VirtualScreen.h"

void BeginVirtualScreen()
{
}

void GetVirtualScreenOffset(int& x, int& y)
{
    // No letterbox mode exists yet, so the scene always fills the output.
    x = 0;
    y = 0;
}

void GrabFrame(int)
{
}

void DrawGrabbedFrame(float, DWORD)
{
}
