/*
 * Lets a scene of fixed size be drawn centred in an output of another size. Between
 * BeginVirtualScreen and EndVirtualScreen, OSEnv reports the scene's size and the pointers are in
 * scene pixels; ending restores both. The shared VirtualScreen record holds both sizes, the
 * offsets and the saved pointers, so SetVirtualScreen must supply a scene size before beginning
 * has any effect.
 */
#include "VirtualScreen.h"

#include <GLES2/gl2.h>

#include "Env.h"
#include "RenderState.h"
#include "ScreenRect.h"

tagVIRTUALSCREEN VirtualScreen;

// A 1280 x 720 scene in a 1920 x 1080 output gets offsets 320 and 180. The signed casts let a
// scene larger than the output have negative offsets.
static void ComputeOffsets()
{
    tagVIRTUALSCREEN& v = VirtualScreen;
    v.iOffsetX = ((int)v.dwOutputWidth - (int)v.dwWidth) / 2;
    v.iOffsetY = ((int)v.dwOutputHeight - (int)v.dwHeight) / 2;
}

void SetVirtualScreenBorder(DWORD dwMode, tagITEXINFO* pBorder, float ua, float va, float ub, float vb,
                            DWORD dwBorderColor)
{
    tagVIRTUALSCREEN& v = VirtualScreen;
    RenderState.dwVirtualScreen = dwMode;
    v.pBorder = pBorder;
    v.ua = ua;
    v.va = va;
    v.ub = ub;
    v.vb = vb;
    v.dwBorderColor = dwBorderColor;
}

void SetVirtualScreen(DWORD dwMode, DWORD dwWidth, DWORD dwHeight, tagITEXINFO* pBorder, float ua, float va, float ub,
                      float vb, DWORD dwBorderColor)
{
    tagVIRTUALSCREEN& v = VirtualScreen;
    SetVirtualScreenBorder(dwMode, pBorder, ua, va, ub, vb, dwBorderColor);
    // The output size is taken from OSEnv only once, because OSEnv holds the scene's size while
    // the virtual screen is active.
    if (!v.bOutputSet) {
        v.bOutputSet = 1;
        v.dwOutputWidth = OSEnv.dwWidth;
        v.dwOutputHeight = OSEnv.dwHeight;
        v.fOutputAspect = OSEnv.fAspect;
    }
    v.dwWidth = dwWidth;
    v.dwHeight = dwHeight;
    ComputeOffsets();
}

void ResizeOutput(DWORD dwWidth, DWORD dwHeight)
{
    if (IsPcPlatform())
        OSEnv.dwDipSwitch |= DIPSW_VIRTUAL_SCREEN;
    // A zero side is ignored, which also protects the aspect division below.
    if (!(OSEnv.dwDipSwitch & DIPSW_VIRTUAL_SCREEN) || !dwWidth || !dwHeight)
        return;
    tagVIRTUALSCREEN& v = VirtualScreen;
    v.bOutputSet = 1;
    v.dwOutputWidth = dwWidth;
    v.dwOutputHeight = dwHeight;
    ComputeOffsets();
    v.fOutputAspect = (float)dwWidth / (float)dwHeight;
}

// A pointer's position and press position in scene pixels; its normalised
// position over the scene.
static void ShiftPointer(tagPOINTERSTATE& p, const tagVIRTUALSCREEN& v)
{
    // With offsets 320 and 180, output pixel (960, 540) becomes (640, 360), or (0.5, 0.5) in a
    // 1280 x 720 scene. Pointers over the border fall outside 0 to 1.
    p.ptPos.x -= v.iOffsetX;
    p.ptPos.y -= v.iOffsetY;
    p.ptPress.x -= v.iOffsetX;
    p.ptPress.y -= v.iOffsetY;
    p.vPos.x = (float)p.ptPos.x / (float)v.dwWidth;
    p.vPos.y = (float)p.ptPos.y / (float)v.dwHeight;
}

void BeginVirtualScreen()
{
    tagVIRTUALSCREEN& v = VirtualScreen;
    // The active check keeps a repeated call from saving pointers already shifted and shifting
    // them again.
    if (!RenderState.dwVirtualScreen || v.bActive || !v.dwWidth || !v.dwHeight)
        return;
    OSEnv.dwWidth = v.dwWidth;
    OSEnv.dwHeight = v.dwHeight;
    OSEnv.fAspect = (float)v.dwWidth / (float)v.dwHeight;
    if (pInput) {
        tagPOINTERSTATE& a = *pInput;
        v.SavedA = a;
        v.SavedB = pInput->B;
        ShiftPointer(a, v);
        ShiftPointer(pInput->B, v);
    }
    v.bActive = 1;
}

void EndVirtualScreen()
{
    tagVIRTUALSCREEN& v = VirtualScreen;
    if (!RenderState.dwVirtualScreen || !v.bActive)
        return;
    OSEnv.dwWidth = v.dwOutputWidth;
    OSEnv.dwHeight = v.dwOutputHeight;
    OSEnv.fAspect = v.fOutputAspect;
    if (pInput) {
        tagPOINTERSTATE& a = *pInput;
        // Restores the saved state whole, so pointer changes made while active are lost.
        a = v.SavedA;
        pInput->B = v.SavedB;
    }
    v.bActive = 0;
    SetScreenRect((float)v.dwOutputWidth / 2, (float)v.dwOutputHeight / 2, (float)v.dwOutputWidth,
                  (float)v.dwOutputHeight, v.fOutputAspect);
}

// The box is set even with the test off. It matters beside the viewport because glClear obeys the
// scissor but not the viewport.
void SetViewportScissor(DWORD bOn, int x, int y, int w, int h)
{
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    if (bOn)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
}

void GetOutputExtent(DWORD& dwWidth, DWORD& dwHeight)
{
    const tagVIRTUALSCREEN& v = VirtualScreen;
    // Uses the recorded output whether or not the virtual screen is active, unlike GetOutputSize,
    // which reads OSEnv when inactive.
    dwWidth = v.bOutputSet ? v.dwOutputWidth : OSEnv.dwWidth;
    dwHeight = v.bOutputSet ? v.dwOutputHeight : OSEnv.dwHeight;
}

void SetVirtualViewport()
{
    const tagVIRTUALSCREEN& v = VirtualScreen;
    if (!v.dwWidth || !v.dwHeight) {
        SetOutputViewport(); // no scene size yet: the scene is the output
        return;
    }
    SetViewportScissor(1, v.iOffsetX, v.iOffsetY, (int)v.dwWidth, (int)v.dwHeight);
}

void SetOutputViewport()
{
    DWORD w, h;
    GetOutputExtent(w, h);
    SetViewportScissor(1, 0, 0, (int)w, (int)h);
}

// The viewport is set even when beginning does nothing, for example when already active.
void ReenterVirtualScreen()
{
    BeginVirtualScreen();
    SetVirtualViewport();
}

void LeaveVirtualScreen()
{
    EndVirtualScreen();
    SetOutputViewport();
}

void GetVirtualScreenOffset(int& x, int& y)
{
    const tagVIRTUALSCREEN& v = VirtualScreen;
    x = v.bActive ? v.iOffsetX : 0;
    y = v.bActive ? v.iOffsetY : 0;
}

void GetOutputSize(DWORD& dwWidth, DWORD& dwHeight)
{
    const tagVIRTUALSCREEN& v = VirtualScreen;
    dwWidth = v.bActive ? v.dwOutputWidth : OSEnv.dwWidth;
    dwHeight = v.bActive ? v.dwOutputHeight : OSEnv.dwHeight;
}

// Gives the scene's size while the virtual screen is active.
void GetScreenSize(DWORD& dwWidth, DWORD& dwHeight)
{
    dwWidth = OSEnv.dwWidth;
    dwHeight = OSEnv.dwHeight;
}

void SetScissor(DWORD bOn, int x, int y, int w, int h)
{
    // Turning the scissor off widens the box to the whole scene and leaves the test enabled, so
    // drawing still stays off the border.
    if (!bOn) {
        SetVirtualViewport();
        return;
    }
    const tagVIRTUALSCREEN& v = VirtualScreen;
    // Moves a box from scene to output pixels: x 10 with offset 320 becomes 330. The test itself
    // is not enabled here; SetVirtualViewport does that.
    glScissor(x + v.iOffsetX, y + v.iOffsetY, w, h);
}

void GrabFrame(int)
{
}

void DrawGrabbedFrame(float, DWORD)
{
}
