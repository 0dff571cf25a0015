// Stubs until the game flow is built: an empty frame.
#include "GameFlow.h"

#include "Renderer.h"

void UpdateGame()
{
}

void RenderGame()
{
    BeginFrame(0);
    BeginScene();
    EndScene();
    PresentFrame();
}
