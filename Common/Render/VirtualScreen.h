#pragma once
// The virtual screen: the game lays out and hit-tests a scene at a fixed
// design size, centred (letterboxed) inside the real output. Between
// BeginVirtualScreen and EndVirtualScreen the screen size everyone reads
// (OSEnv.dwWidth, dwHeight, fAspect) is the scene's and the pointer positions
// are in scene pixels.
#include "Input.h"
#include "Types.h"

struct tagITEXINFO;

struct tagVIRTUALSCREEN {
    DWORD dwOutputWidth, dwOutputHeight; // the real drawing area
    float fOutputAspect;
    DWORD bOutputSet;                    // the first SetVirtualScreen took the screen size
    DWORD dwWidth, dwHeight;             // the scene
    int iOffsetX, iOffsetY;              // (output - scene) / 2
    tagITEXINFO* pBorder;                // drawn over the whole output by ClearFrame
    float ua, va, ub, vb;
    DWORD dwBorderColor;
    DWORD bActive;                       // between Begin and End
    tagPOINTERSTATE SavedA, SavedB;      // the pointers as the window layer gave them
};
extern tagVIRTUALSCREEN VirtualScreen;

// Mode 0 switches the mapping off (RenderState.dwVirtualScreen).
void SetVirtualScreen(DWORD dwMode, DWORD dwWidth, DWORD dwHeight, tagITEXINFO* pBorder, float ua, float va, float ub,
                      float vb, DWORD dwBorderColor);
void SetVirtualScreenBorder(DWORD dwMode, tagITEXINFO* pBorder, float ua, float va, float ub, float vb,
                            DWORD dwBorderColor);
// The output size after a window resize; only with the virtual-scene scaling
// DIP bit, which PC platforms switch on here. Re-creates the main target.
void ResizeOutput(DWORD dwWidth, DWORD dwHeight);

// Does nothing while the mode is off or the screen is already entered (a
// nested modal frame must not shift the pointers twice).
void BeginVirtualScreen();
// Does nothing unless entered.
void EndVirtualScreen();
// Enters and sets viewport and scissor to the scene rectangle.
void ReenterVirtualScreen();
// Leaves and sets viewport and scissor to the whole output.
void LeaveVirtualScreen();

// The scene's offset inside the output while entered, else (0, 0).
void GetVirtualScreenOffset(int& x, int& y);
// The output size while entered, else the screen size.
void GetOutputSize(DWORD& dwWidth, DWORD& dwHeight);
void GetScreenSize(DWORD& dwWidth, DWORD& dwHeight);
// The real drawing area: the output once the virtual screen has one, else the screen.
void GetOutputExtent(DWORD& dwWidth, DWORD& dwHeight);

// Viewport and scissor (scissor test on) to the scene rectangle inside the output.
void SetVirtualViewport();
// Viewport and scissor (scissor test on) to the whole output.
void SetOutputViewport();
// On: scissor box (x, y, w, h) in scene pixels, GL orientation. Off: back to
// the scene rectangle.
void SetScissor(DWORD bOn, int x, int y, int w, int h);
// Viewport and scissor to the rectangle; the scissor test on or off.
void SetViewportScissor(DWORD bOn, int x, int y, int w, int h);

void GrabFrame(int iCopy);
// Draws the grabbed frame over the whole screen at depth z, tinted.
void DrawGrabbedFrame(float z, DWORD dwColor);
