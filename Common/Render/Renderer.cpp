/*
 * Runs the frame and the renderer's start and shutdown. A frame goes BeginFrame, BeginScene,
 * EndScene, PresentFrame, in that order: the first picks and clears the target, EndScene finishes
 * bloom and lays the overlays on top, and PresentFrame brings the result to the window. With
 * virtual-scene scaling the frame is drawn into the main target, pushed in BeginFrame and popped
 * in PresentFrame, so that switch must not change in between. InitRenderer needs the record's
 * defaults in place and the text hook set; ShutdownRenderer empties the record again.
 */
#include "Renderer.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "Draw2D.h"
#include "Env.h"
#include "Lighting.h"
#include "Log.h"
#include "MathLib.h"
#include "OnScreenMessage.h"
#include "PostProcessShaders.h"
#include "RenderCaps.h"
#include "RenderState.h"
#include "RenderTarget.h"
#include "ScreenRect.h"
#include "Screenshot.h"
#include "ShaderMaster.h"
#include "ShaderPrograms.h"
#include "Texture.h"
#include "Timer.h"
#include "VertexBuffer.h"
#include "VirtualScreen.h"
#include "Window.h"

tagRENDERERHOOKS RendererHooks;
QWORD qwPresentMicros;

// Position, normal and texture coordinates: what 3D drawing starts a frame with.
static constexpr DWORD FRAME_ATTRIBS = VTX_ATTR_POSITION | VTX_ATTR_NORMAL | VTX_ATTR_TEXCOORD0;

// The saved copy belongs to the caller and has to live until EndOverlayState. Fog has no field in
// tagRENDERSTATE, so it is switched apart and restored from the global setting bFog.
void BeginOverlayState(tagRENDERSTATE* pSaved)
{
    GetRenderState(pSaved);
    tagRENDERSTATE overlay = *pSaved;
    overlay.dwBlendMode = BLEND_ALPHA;
    overlay.bDepthTest = 0;
    overlay.bDepthWrite = 0;
    overlay.dwFrontFace = 0;
    overlay.bWireframe = 0;
    overlay.bTexture = 1;
    SetRenderState(&overlay);
    SetFog(0);
}

void EndOverlayState(const tagRENDERSTATE* pSaved)
{
    SetRenderState(pSaved);
    SetFog(bFog);
}

// Begin2D over the whole output, pixels from its top-left corner.
static void Begin2DOutput(DWORD& w, DWORD& h)
{
    GetOutputExtent(w, h);
    Begin2D(0.0f, (float)w, 0.0f, (float)h);
}

void ClearFrame()
{
    DWORD w, h;
    GetOutputExtent(w, h);
    tagITEXINFO* bloom = RenderState.iBloom == 2 ? GetBloomTarget() : nullptr;
    if (bloom) {
        w = (DWORD)bloom->iWidth;
        h = (DWORD)bloom->iHeight;
    }
    // glClear obeys the scissor box and the depth mask, so the box is set first, and depth writing
    // has to be on for the depth to be cleared.
    SetViewportScissor(1, 0, 0, (int)w, (int)h);
    const float* c = ShaderValues.vFogColor;
    glClearColor(c[0], c[1], c[2], c[3]);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const tagVIRTUALSCREEN& v = VirtualScreen;
    if (RenderState.dwVirtualScreen && v.pBorder) {
        BindTexture(0, v.pBorder);
        DrawRectDepth(0.0f, 0.0f, 0.1f, (float)w, (float)h, v.ua, v.va, v.ub, v.vb, v.dwBorderColor,
                      RECTDEPTH_NO_TEST);
    }
}

// With virtual-scene scaling the whole frame goes into the main target.
static bool ScalesTheFrame()
{
    return (OSEnv.dwDipSwitch & DIPSW_VIRTUAL_SCREEN) != 0;
}

void BeginFrame(DWORD dwFlags)
{
    // Pushed before the clear, so the clear reaches the main target. When no target can be made
    // the push is refused and the frame goes to the window.
    if (ScalesTheFrame())
        PushRenderTarget(GetMainTarget());
    float w = (float)OSEnv.dwWidth, h = (float)OSEnv.dwHeight;
    SetScreenRect(w / 2, h / 2, w, h, OSEnv.fAspect);
    tagRENDERSTATE& r = RenderState;
    r.dwWorldChanges = r.dwViewChanges = r.dwProjChanges = 0;
    r.dwTriangles = 0;
    r.dwTextureChanges = 0;
    r.dwMaterialChanges = 0;
    r.dwStateChanges = 0;
    r.dwLightingChanges = 0;
    r.dwTextureBytes = 0;
    EnableVertexAttribs(FRAME_ATTRIBS, 1);
    if (!(dwFlags & FRAME_NO_CLEAR))
        ClearFrame();
    if (r.dwVirtualScreen)
        SetVirtualViewport();
}

void BeginScene()
{
    if (RendererHooks.pfnBeginTextFrame)
        RendererHooks.pfnBeginTextFrame();
    if (!RenderState.bNoBloom)
        BeginBloom();
}

// Moves the fade one frame on and draws it over the whole output. At 3 the
// quad is invisible, at 4 opaque black until a fade-in starts.
static void DrawFade()
{
    tagRENDERSTATE& r = RenderState;
    // The end is tested before drawing and the step is taken after it, so a step that overshoots,
    // say to 1.04, is cut to 1 before the alpha is computed. From 0 with steps of 0.0625 the state
    // becomes FADE_DONE_IN on the 17th frame.
    if (r.dwFadeState == FADE_IN && r.fFade >= 1.0f) {
        r.fFade = 1.0f;
        r.dwFadeState = FADE_DONE_IN;
    } else if (r.dwFadeState == FADE_OUT && r.fFade <= 0.0f) {
        r.fFade = 0.0f;
        r.dwFadeState = FADE_DONE_OUT;
    }
    SetOutputViewport();
    tagRENDERSTATE saved;
    BeginOverlayState(&saved);
    DWORD w, h;
    Begin2DOutput(w, h);
    DWORD alpha = FloatToByte(1.0f - r.fFade);
    DrawTexturedRect(pWhiteTexture, 0.0f, 0.0f, (float)w, (float)h, 0.0f, 0.0f, 1.0f, 1.0f, alpha << 24);
    End2D();
    EndOverlayState(&saved);
    if (r.dwFadeState == FADE_IN)
        r.fFade += r.fFadeSpeed * fFI;
    else if (r.dwFadeState == FADE_OUT)
        r.fFade -= r.fFadeSpeed * fFI;
}

void EndScene()
{
    // Bloom is finished first so that message box, fade and debug output are drawn over it and
    // take no part in it.
    if (!RenderState.bNoBloom)
        EndBloom();
    if (RendererHooks.pfnUpdateMessageBox)
        RendererHooks.pfnUpdateMessageBox();
    SetVirtualViewport();
    EnableVertexAttribs(VTX_ATTRS_2D, 0);
    // With a buffer bound, GL reads vertex and index pointers as offsets into it; unbinding makes
    // them client addresses again.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (RenderState.dwVirtualScreen)
        LeaveVirtualScreen();
    if (RenderState.dwFadeState != FADE_NONE)
        DrawFade();
    if (OSEnv.pfnDrawOnScreenMessage)
        OSEnv.pfnDrawOnScreenMessage();
    if (RendererHooks.pfnDrawDebugOverlay)
        RendererHooks.pfnDrawDebugOverlay();
    if (RendererHooks.pfnDrawDebugMenu)
        RendererHooks.pfnDrawDebugMenu();
    if (RendererHooks.pfnEndTextFrame)
        RendererHooks.pfnEndTextFrame();
}

// The main target stretched over the window's client area.
static void PresentMainTarget()
{
    tagITEXINFO* main = GetMainTarget();
    // The pop comes before the size test, so a window without a client area still leaves the stack
    // balanced. It also resolves the samples and binds the window, which the drawing below needs.
    PopRenderTarget(main);
    DWORD w = 0, h = 0;
    if (!main || !GetClientSize(&w, &h) || !w || !h)
        return;
    SetViewportScissor(1, 0, 0, (int)w, (int)h);
    tagRENDERSTATE saved;
    // Overlay blending changes nothing here: a GL_RGB target samples with alpha 1 and the tint is
    // white, so the picture is drawn opaque.
    BeginOverlayState(&saved);
    Begin2D(0.0f, (float)w, 0.0f, (float)h);
    // The target's rows run from the bottom.
    DrawTexturedRect(main, 0.0f, 0.0f, (float)w, (float)h, 0.0f, 1.0f, 1.0f, 0.0f, 0xFFFFFFFF);
    End2D();
    EndOverlayState(&saved);
}

void PresentFrame()
{
    QWORD start = GetTickMicros();
    // The frame as drawn at the screen size: from the main target before it
    // is stretched over the window, and always before the swap, after which
    // the back buffer's content is undefined.
    if (RenderState.bScreenshot) {
        tagITEXINFO* main = ScalesTheFrame() ? GetCurrentRenderTarget() : nullptr;
        if (main)
            TakeScreenshot((DWORD)main->iWidth, (DWORD)main->iHeight);
        else
            TakeScreenshot(OSEnv.dwWidth, OSEnv.dwHeight);
        RenderState.bScreenshot = 0;
    }
    if (ScalesTheFrame())
        PresentMainTarget();
    if (pfnDiscardFramebufferEXT) {
        // The window's own depth buffer is named GL_DEPTH_EXT in this call, where a framebuffer
        // object takes GL_DEPTH_ATTACHMENT. Depth is not needed after the swap, and discarding it
        // spares tiled GPUs writing it out.
        const GLenum depth = GL_DEPTH_EXT;
        pfnDiscardFramebufferEXT(GL_FRAMEBUFFER, 1, &depth);
    }
    PresentAppFrame();
    qwPresentMicros += GetTickMicros() - start;
    FrameTimerTick();
    ++OSEnv.dwFrameCount;
}

// The render-target size of the engine settings (0: the screen's), raised to
// powers of two on devices that need them.
static int TargetSide(int iSize, DWORD dwScreen)
{
    // A setting of 0 on a 1280-wide screen gives 1280, or 2048 where powers of two are required.
    DWORD n = iSize > 0 ? (DWORD)iSize : dwScreen;
    return (int)(RenderState.dwCaps & RCAPS_NONPOW2 ? n : NextPowerOfTwo(n));
}

// A default texture missing from the data or unreadable is made in memory
// (one pixel of its colour), so that binding it never finds nothing.
static tagITEXINFO* LoadDefaultTexture(const char* szName, DWORD dwColor)
{
    tagITEXINFO* t = LoadTexture(szName, 0);
    if (t)
        return t;
    t = CreateFilledTexture(GL_RGBA, 1, 1, TEXUSAGE_GENERATED, szName, &dwColor);
    if (pLog)
        pLog->Print(LOG_MESSAGE, TextureFileExists(szName) ? "%s could not be read: made in memory"
                                                           : "%s is missing: made in memory",
                    szName);
    return t;
}

static void LoadDefaultTextures()
{
    pDummyTexture = LoadDefaultTexture("Data/Res/Tex/Dummy", 0xFFFFFFFF);
    pWhiteTexture = LoadDefaultTexture("Data/Res/Tex/White", 0xFFFFFFFF);
    // Stored low byte first, 0xFF0000FF is the bytes FF 00 00 FF: opaque red in GL_RGBA order.
    pRedTexture = LoadDefaultTexture("Data/Res/Tex/Red", 0xFF0000FF);
}

int InitRenderer()
{
    tagRENDERSTATE& r = RenderState;
    // The capabilities come first: half floats, target sizes and anisotropy below depend on them.
    DetectRenderCaps();
    if (!(r.dwCaps & RCAPS_HALFFLOAT))
        r.dwHalfFloatAttribs = 0;
    if (pLog)
        pLog->Print(LOG_MESSAGE, r.dwHalfFloatAttribs ? "Using packed vertices padded to %d bytes"
                                                       : "Using regular vertices padded to %d bytes",
                    (int)r.dwVertexPadding);

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // SetRenderState skips fields equal to the cache, so these direct calls have to give GL what
    // the record already holds; a difference would last until that field next changes.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glFrontFace(r.dwFrontFace ? r.dwFrontFace : GL_CW);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    if (!r.bAlphaTest)
        r.bAlphaTestOn = 0;
    UpdateAlphaReference();
    EnableVertexAttribs(FRAME_ATTRIBS, 1);
    if (AppInfo.dwColorBits == 16)
        glEnable(GL_DITHER);
    else
        glDisable(GL_DITHER);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ResetMaterialBlock();
    LoadDefaultTextures();

    // The one step whose failure ends the start: a missing hook or a 0 result returns 0.
    if (!RendererHooks.pfnInitText || !RendererHooks.pfnInitText("Data/Res/Fnt/Mini"))
        return 0;
    if (RendererHooks.pfnSetMessageBoxDefaults)
        RendererHooks.pfnSetMessageBoxDefaults();

    OSEnv.dwRTFormat = GL_RGB;
    OSEnv.dwShadowRTFormat = GL_RGB;
    OSEnv.iRTXSize = TargetSide(OSEnv.iRTXSize, OSEnv.dwWidth);
    OSEnv.iRTYSize = TargetSide(OSEnv.iRTYSize, OSEnv.dwHeight);
    if (pLog)
        pLog->Print(LOG_MESSAGE, "Render target dimensions: %dx%d", OSEnv.iRTXSize, OSEnv.iRTYSize);
    ResetRenderTargetStack();

    if (!pShaderMaster)
        pShaderMaster = new CShaderMaster;
    if (pShaderMaster)
        pShaderMaster->Init();
    SetDefaultLight(0);
    SetMaterial(nullptr);

    if (r.dwCaps & RCAPS_ANISOTROPY) {
        OSEnv.bAnisotropy = 1;
        OSEnv.iAnisotropy = GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT;
    } else {
        OSEnv.bAnisotropy = 0;
    }

    OSEnv.dwFrameCount = 0;
    SetVirtualScreen(0, OSEnv.dwWidth, OSEnv.dwHeight, nullptr, 0.0f, 0.0f, 1.0f, 1.0f, 0xffffffff);
    Rect2D = {0.0f, (float)OSEnv.dwHeight, (float)OSEnv.dwWidth, 0.0f};
    ResetFrameTimer();
    return 1;
}

void ShutdownRenderer()
{
    DestroyEngineTargets();
    PopLightingStack();
    if (pShaderMaster) {
        pShaderMaster->DeleteShader(pBloomShader);
        pBloomShader = nullptr;
        pShaderMaster->Shutdown();
        delete pShaderMaster;
        pShaderMaster = nullptr;
    }
    if (RendererHooks.pfnFreeFonts)
        RendererHooks.pfnFreeFonts();
    // The named pointers are cleared before the loop below frees the whole list; otherwise they
    // would point at freed records.
    ReleaseAndClear(pPostProcessTexture);
    ReleaseAndClear(pFrameBlurTexture);
    ReleaseAndClear(pRedTexture);
    ReleaseAndClear(pWhiteTexture);
    ReleaseAndClear(pDummyTexture);
    // Whatever is left goes too, whatever its count.
    while (TextureList.pFirst) {
        tagITEXINFO* t = TextureList.pFirst;
        // A count of 1 makes the next release the last one, and the loop relies on that release
        // taking the record off the list.
        t->nRefCount = 1;
        if (t->dwFramebuffer)
            DestroyRenderTarget(t);
        else
            ReleaseTexture(t);
    }
    // Cleared last: destroying targets still binds the default framebuffer recorded here.
    RenderState = tagRENDERSTATE();
}

void PresentBlankFrames(DWORD dwFlags)
{
    SetFog(0);
    // Two rounds, so that with a double-buffered window both buffers hold the blank picture.
    for (int i = 0; i < 2; ++i) {
        BeginFrame(dwFlags);
        BeginScene();
        EndScene();
        PresentFrame();
    }
    SetFog(bFog);
}
