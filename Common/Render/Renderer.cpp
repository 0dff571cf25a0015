// Stub until the renderer is built: starts without GL work and presents the
// window's buffer so the frame loop runs.
#include "Renderer.h"

#include "Window.h"

int InitRenderer()
{
    return 1;
}

void ShutdownRenderer()
{
}

void BeginFrame(DWORD)
{
}

void BeginScene()
{
}

void EndScene()
{
}

void PresentFrame()
{
    PresentAppFrame();
}
