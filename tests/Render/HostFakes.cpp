// The window layer as the renderer's tests see it: presenting counts the
// frames, the client area is the GL test surface.
#include "HostFakes.h"

#include "Window.h"

int nPresents;
DWORD dwClientWidth = 64, dwClientHeight = 64;

void PresentAppFrame()
{
    ++nPresents;
}

bool GetClientSize(DWORD* pdwWidth, DWORD* pdwHeight)
{
    *pdwWidth = dwClientWidth;
    *pdwHeight = dwClientHeight;
    return true;
}
