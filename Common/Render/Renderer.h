#pragma once
// The renderer's life cycle and frame bracket. Every frame runs BeginFrame,
// BeginScene, the game's drawing, EndScene, PresentFrame. EndScene owns the
// screen fade and draws what lies on top of the scene; PresentFrame shows the
// frame and measures the frame factor (FrameFactor.h).
#include "FrameFactor.h"
#include "Types.h"

// BeginFrame flags.
constexpr DWORD FRAME_NO_CLEAR = 0x1;

// The text system and the dialogs sit above the renderer: they hand it these
// entry points when the engine starts (InstallRendererHooks in the text
// library). A missing one is skipped, except InitText, without which the
// renderer does not start.
struct tagRENDERERHOOKS {
    bool (*pfnInitText)(const char* szDefaultFont);
    void (*pfnFreeFonts)();
    void (*pfnBeginTextFrame)();   // empties every font's batch
    void (*pfnEndTextFrame)();
    void (*pfnSetMessageBoxDefaults)();
    void (*pfnUpdateMessageBox)(); // draws and answers an open box
    void (*pfnDrawOnScreenText)(const char* szText, DWORD dwColour); // the on-screen message's text
    void (*pfnDrawDebugOverlay)(); // statistics and the texture viewer
    void (*pfnDrawDebugMenu)();    // when the menu is open
};
extern tagRENDERERHOOKS RendererHooks;

// Microseconds spent in PresentFrame since start (the overlay's "flip").
extern QWORD qwPresentMicros;

// 1 on success; 0 when the default font cannot be loaded.
int InitRenderer();
void ShutdownRenderer();
void BeginFrame(DWORD dwFlags);
void ClearFrame();
void BeginScene();
void EndScene();
void PresentFrame();

// Saves the state into pSaved and applies the state of overlays drawn over
// the frame (alpha blending, no depth, no culling, texturing, no fog).
void BeginOverlayState(struct tagRENDERSTATE* pSaved);
// Applies the saved state again and the fog switch.
void EndOverlayState(const struct tagRENDERSTATE* pSaved);

// Two whole empty frames with the fog off.
void PresentBlankFrames(DWORD dwFlags);
