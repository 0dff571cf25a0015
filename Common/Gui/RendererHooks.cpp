#include "RendererHooks.h"

#include "MessageBox.h"
#include "Renderer.h"
#include "Text.h"

void InstallRendererHooks()
{
    RendererHooks.pfnInitText = InitText;
    RendererHooks.pfnFreeFonts = FreeFonts;
    RendererHooks.pfnBeginTextFrame = ResetTextBatches;
    RendererHooks.pfnEndTextFrame = EndTextFrame;
    RendererHooks.pfnUpdateMessageBox = UpdateMessageBox;
}
