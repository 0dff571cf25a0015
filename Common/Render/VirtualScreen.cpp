// Stub until render targets and the virtual screen are built.
#include "VirtualScreen.h"

void BeginVirtualScreen()
{
}

void GrabFrame(int)
{
}

void DrawGrabbedFrame(float, DWORD)
{
}
