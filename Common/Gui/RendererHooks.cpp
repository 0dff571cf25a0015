/*
 * Fills the renderer's table of function pointers with the text, message box and debug drawing
 * functions; it has to run before the renderer calls through them, and a repeated call just stores
 * the same pointers.
 */
#include "RendererHooks.h"

#include "DebugMenu.h"
#include "DebugOverlay.h"
#include "MessageBox.h"
#include "Renderer.h"
#include "Text.h"
#include "TextFormat.h"

void InstallRendererHooks()
{
    RendererHooks.pfnInitText = InitText;
    RendererHooks.pfnFreeFonts = FreeFonts;
    RendererHooks.pfnBeginTextFrame = ResetTextBatches;
    RendererHooks.pfnEndTextFrame = EndTextFrame;
    RendererHooks.pfnSetMessageBoxDefaults = SetMessageBoxDefaults;
    RendererHooks.pfnUpdateMessageBox = UpdateMessageBox;
    RendererHooks.pfnDrawOnScreenText = DrawOnScreenText;
    RendererHooks.pfnDrawDebugOverlay = DrawDebugOverlay;
    RendererHooks.pfnDrawDebugMenu = DrawDebugMenu;
}
