/*
 * Makes textures that can be drawn into, and decides through a stack which of them, or the window,
 * receives the drawing. Creation adds a target to RenderTargetList and installs ForgetRenderTarget
 * as the hook that clears engine pointers and stack slots when a record goes. Pushing binds a
 * target; popping resolves its samples into the texture and binds the one below, so pushes and
 * pops have to nest. The main and bloom targets and the frame copy are made on first use and kept
 * until DestroyEngineTargets, a resize or a changed sample count replaces or frees them.
 */
#include "RenderTarget.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <initializer_list>

#include "Draw2D.h"
#include "Env.h"
#include "Log.h"
#include "RenderCaps.h"
#include "RenderState.h"
#include "Renderer.h"
#include "Shader.h"
#include "ShaderPrograms.h"
#include "Texture.h"
#include "VirtualScreen.h"

tagRTSTACK RTStack;
CLinkList RenderTargetList;

namespace {
tagITEXINFO* pMainTarget;
tagITEXINFO* pBloomTarget;
DWORD dwBloomSamples; // the multisample count the bloom target was made for
tagITEXINFO* pThirdTarget; // a slot nothing in this game fills
tagITEXINFO* pFrameCopy;
tagITEXINFO* pDepthCopy;

// The window's framebuffer need not be GL name 0, so null maps to the recorded default.
void BindFramebuffer(const tagITEXINFO* pTarget)
{
    glBindFramebuffer(GL_FRAMEBUFFER, pTarget ? pTarget->dwFramebuffer : RenderState.dwDefaultFramebuffer);
}

// A destroyed target leaves the stack: the slots above it move down, so the
// pops that go with the remaining pushes still find their targets on top.
void RemoveFromStack(tagITEXINFO* pTexture)
{
    // Slot 0 stays null for the window, so the scan starts at 1. With A, B, C pushed and B going,
    // C moves to slot 2, slot 3 is cleared and the pointer drops from 3 to 2.
    int kept = 0;
    for (int i = 1; i <= RTStack.iRTStackPtr; ++i)
        if (RTStack.Slots[i] != pTexture)
            RTStack.Slots[++kept] = RTStack.Slots[i];
    if (kept == RTStack.iRTStackPtr)
        return;
    for (int i = kept + 1; i < RT_STACK_SLOTS; ++i)
        RTStack.Slots[i] = nullptr;
    RTStack.iRTStackPtr = kept;
    RTStack.pCurrent = RTStack.Slots[kept];
    BindFramebuffer(RTStack.pCurrent);
}

// A target leaves the list and every engine pointer when its record goes, so
// nothing binds a deleted framebuffer.
void ForgetRenderTarget(tagITEXINFO* pTexture)
{
    tagLLNODE* node = RenderTargetList.Find(pTexture);
    if (node)
        RenderTargetList.Remove(node);
    for (tagITEXINFO** p : {&pMainTarget, &pBloomTarget, &pThirdTarget, &pFrameCopy, &pDepthCopy})
        if (*p == pTexture)
            *p = nullptr;
    RemoveFromStack(pTexture);
}

// A renderbuffer of the target's size; the default one is bound again after.
GLuint MakeRenderbuffer(GLenum format, int w, int h, DWORD dwSamples)
{
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    if (dwSamples && pfnRenderbufferStorageMultisampleANGLE)
        pfnRenderbufferStorageMultisampleANGLE(GL_RENDERBUFFER, (GLsizei)dwSamples, format, w, h);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, RenderState.dwDefaultRenderbuffer);
    return rb;
}

void DeleteFramebufferObjects(tagITEXINFO* t)
{
    GLuint rb[2] = {t->dwColorRB, t->dwDepthRB};
    glDeleteRenderbuffers(2, rb);
    GLuint fb = t->dwFramebuffer;
    glDeleteFramebuffers(1, &fb);
    // Both names are equal when there is no separate resolve framebuffer, so that one is deleted
    // once only.
    if (t->dwResolveFB && t->dwResolveFB != t->dwFramebuffer) {
        GLuint resolve = t->dwResolveFB;
        glDeleteFramebuffers(1, &resolve);
    }
    t->dwColorRB = t->dwDepthRB = t->dwFramebuffer = t->dwResolveFB = 0;
}

DWORD EngineTargetUsage()
{
    return RenderState.dwMultisample ? TEXUSAGE_MULTISAMPLE : 0;
}

void DestroyTarget(tagITEXINFO*& pTarget)
{
    DestroyRenderTarget(pTarget);
    pTarget = nullptr;
}

// The bloom passes work on the whole frame, outside the scene rectangle.
void LeaveSceneForBloom()
{
    if (RenderState.dwVirtualScreen)
        LeaveVirtualScreen();
}
} // namespace

tagITEXINFO* CreateRenderTarget(DWORD dwFormat, int iWidth, int iHeight, DWORD dwUsage, const char* szName)
{
    if (iWidth <= 0 || iHeight <= 0)
        return nullptr;
    tagRENDERSTATE& r = RenderState;
    // The bit is cleared when the device or the settings give no samples, because
    // ResolveRenderTarget later goes by the record's usage.
    if (!(r.dwCaps & RCAPS_FBO_MSAA) || !r.dwMultisample)
        dwUsage &= ~TEXUSAGE_MULTISAMPLE;
    DWORD samples = (dwUsage & TEXUSAGE_MULTISAMPLE) ? r.dwMultisample : 0;
    tagITEXINFO* t = CreateTexture(dwFormat, iWidth, iHeight, dwUsage, szName);
    if (!t)
        return nullptr;
    pfnForgetRenderTarget = ForgetRenderTarget;
    // The texture calls act on whatever is bound to GL_TEXTURE_2D, so they depend on CreateTexture
    // leaving the new texture bound. The null pointer reserves storage without filling it.
    glTexImage2D(GL_TEXTURE_2D, 0, (GLint)dwFormat, iWidth, iHeight, 0, dwFormat, PixelTypeFor(t->nComponents),
                 nullptr);
    // There is one level only, so a mipmap filter would make the texture incomplete; core ES 2.0
    // also demands edge clamping for sizes that are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    t->dwWrapS = t->dwWrapT = GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    t->dwColorRB = MakeRenderbuffer(GL_RGB8_OES, iWidth, iHeight, samples);
    t->dwDepthRB = MakeRenderbuffer(GL_DEPTH_COMPONENT16, iWidth, iHeight, samples);
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t->dwColorRB);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t->dwDepthRB);
    t->dwFramebuffer = fb;
    t->dwResolveFB = fb;
    if (samples && r.dwGpuClass != GPU_POWERVR) {
        // The samples stay in the renderbuffers; the resolve blit fills the texture.
        GLuint resolve = 0;
        glGenFramebuffers(1, &resolve);
        glBindFramebuffer(GL_FRAMEBUFFER, resolve);
        t->dwResolveFB = resolve;
    }
    // Without a separate resolve framebuffer this replaces the colour renderbuffer on the drawing
    // framebuffer, so drawing lands in the texture directly. Otherwise the resolve framebuffer is
    // the one bound here and takes the texture.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->dwGLName, 0);
    // A target GL cannot draw into would fail silently at every frame.
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE && t->dwResolveFB != fb) {
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    }
    // Creation may happen in mid-frame, for instance from ClearFrame, so the current target is
    // bound again.
    BindFramebuffer(RTStack.pCurrent);
    if (status != GL_FRAMEBUFFER_COMPLETE && pLog)
        pLog->Print(LOG_ERROR, "Render target %s (%dx%d) is not complete: 0x%04x", t->szName, iWidth, iHeight,
                    status);
    if (status != GL_FRAMEBUFFER_COMPLETE || !RenderTargetList.AddTail(t)) {
        DeleteFramebufferObjects(t);
        t->nRefCount = 1;
        ReleaseTexture(t);
        return nullptr;
    }
    return t;
}

int DestroyRenderTarget(tagITEXINFO* pTarget)
{
    if (!pTarget)
        return 0;
    DeleteFramebufferObjects(pTarget);
    tagLLNODE* node = RenderTargetList.Find(pTarget);
    if (node)
        RenderTargetList.Remove(node);
    ReleaseTexture(pTarget);
    return 1;
}

bool PushRenderTarget(tagITEXINFO* pTarget)
{
    // Slots 1 to 7 hold targets: with the pointer at 6 a push fills slot 7, and at 7 it is
    // refused.
    if (!pTarget || RTStack.iRTStackPtr >= RT_STACK_SLOTS - 1)
        return false;
    RTStack.Slots[++RTStack.iRTStackPtr] = pTarget;
    BindFramebuffer(pTarget);
    RTStack.pCurrent = pTarget;
    return true;
}

void PopRenderTarget(tagITEXINFO* pTarget)
{
    if (!pTarget)
        return;
    if (RTStack.iRTStackPtr <= 0) {
        if (pLog)
            pLog->Print(LOG_MESSAGE, "iRTStackPtr < 0");
        RTStack.iRTStackPtr = 0;
        RTStack.pCurrent = nullptr;
        BindFramebuffer(nullptr);
        return;
    }
    if (RTStack.Slots[RTStack.iRTStackPtr] != pTarget)
        return;
    // Depth is dropped while the target is still bound, since the discard acts on the bound
    // framebuffer and the resolve changes the binding. Only colour is resolved.
    if (pfnDiscardFramebufferEXT) {
        const GLenum depth = GL_DEPTH_ATTACHMENT;
        pfnDiscardFramebufferEXT(GL_FRAMEBUFFER, 1, &depth);
    }
    ResolveRenderTarget(pTarget);
    RTStack.Slots[RTStack.iRTStackPtr--] = nullptr;
    // From slot 1 this reads slot 0, which is null, and so binds the window.
    RTStack.pCurrent = RTStack.Slots[RTStack.iRTStackPtr];
    BindFramebuffer(RTStack.pCurrent);
}

void ResolveRenderTarget(tagITEXINFO* pTarget)
{
    if (!pTarget || !(pTarget->dwUsage & TEXUSAGE_MULTISAMPLE) || pTarget->dwResolveFB == pTarget->dwFramebuffer)
        return;
    // From here on the target is no longer bound, even when no blit follows, so a caller has to
    // bind what it wants next, as PopRenderTarget does.
    BindFramebuffer(nullptr);
    if (RenderState.dwGpuClass == GPU_POWERVR || !pfnBlitFramebufferANGLE)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER_ANGLE, pTarget->dwFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER_ANGLE, pTarget->dwResolveFB);
    pfnBlitFramebufferANGLE(0, 0, pTarget->iWidth, pTarget->iHeight, 0, 0, pTarget->iWidth, pTarget->iHeight,
                            GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER_ANGLE, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER_ANGLE, 0);
}

tagITEXINFO* GetCurrentRenderTarget()
{
    return RTStack.pCurrent;
}

void ResetRenderTargetStack()
{
    RTStack = tagRTSTACK();
    BindFramebuffer(nullptr);
}

tagITEXINFO* GetMainTarget()
{
    if (!pMainTarget) {
        DWORD w, h;
        GetOutputExtent(w, h);
        pMainTarget = CreateRenderTarget(OSEnv.dwRTFormat, (int)w, (int)h, EngineTargetUsage(), "htexRTMain");
    }
    return pMainTarget;
}

tagITEXINFO* GetBloomTarget()
{
    if (pBloomTarget && dwBloomSamples != RenderState.dwMultisample)
        DestroyTarget(pBloomTarget);
    if (!pBloomTarget) {
        pBloomTarget =
            CreateRenderTarget(OSEnv.dwRTFormat, OSEnv.iRTXSize, OSEnv.iRTYSize, EngineTargetUsage(), "htexRTMain");
        dwBloomSamples = RenderState.dwMultisample;
    }
    return pBloomTarget;
}

void ResizeMainTarget()
{
    if (!pMainTarget)
        return; // the next frame makes it at the new size
    // Where the old target sat on the stack, the new one takes its place, so
    // the frame's pop still finds it (destroying it closes the gap first).
    int slot = 0;
    for (int i = 1; i <= RTStack.iRTStackPtr; ++i)
        if (RTStack.Slots[i] == pMainTarget)
            slot = i;
    DestroyTarget(pMainTarget);
    GetMainTarget();
    if (!slot || !pMainTarget)
        return;
    // With main in slot 1 and bloom in slot 2, destroying main moved bloom to slot 1; this puts
    // bloom back in slot 2 and leaves slot 1 for the new target. Running from the top down copies
    // each entry before it is overwritten, and the slot freed before leaves room for the shift.
    for (int i = RTStack.iRTStackPtr; i >= slot; --i)
        RTStack.Slots[i + 1] = RTStack.Slots[i];
    RTStack.Slots[slot] = pMainTarget;
    ++RTStack.iRTStackPtr;
    RTStack.pCurrent = RTStack.Slots[RTStack.iRTStackPtr];
    BindFramebuffer(RTStack.pCurrent);
}

void AttachDepthTexture(tagITEXINFO* pTexture)
{
    // The window's framebuffer takes no attachments, so nothing is done with an empty stack. An
    // attached texture displaces the target's depth renderbuffer.
    if (RTStack.iRTStackPtr <= 0)
        return;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, pTexture ? pTexture->dwGLName : 0, 0);
}

void DetachDepthTexture()
{
    AttachDepthTexture(nullptr);
}

tagITEXINFO* GrabFrame(int iCopy)
{
    if (!pFrameCopy) {
        DWORD w = OSEnv.dwWidth, h = OSEnv.dwHeight;
        if (!(RenderState.dwCaps & RCAPS_NONPOW2)) {
            w = NextPowerOfTwo(w);
            h = NextPowerOfTwo(h);
        }
        pFrameCopy = CreateTexture(GL_RGB, (int)w, (int)h, TEXUSAGE_GENERATED, "htexFrame");
        if (!pFrameCopy)
            return nullptr;
        // The part of the texture that the frame fills: 1280 x 720 in a 2048 x 1024 copy gives
        // 0.625 and 0.703125.
        pFrameCopy->fUVScaleX = w ? (float)OSEnv.dwWidth / (float)w : 1.0f;
        pFrameCopy->fUVScaleY = h ? (float)OSEnv.dwHeight / (float)h : 1.0f;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, (GLsizei)w, (GLsizei)h, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, nullptr);
    }
    if (iCopy == 1) {
        BindTextureForUpdate(pFrameCopy);
        // Reads from the lower-left corner of the framebuffer bound at the time. Where the copy is
        // larger than the frame, the texels beyond it are undefined, and the UV scales keep them
        // out of the picture.
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, pFrameCopy->iWidth, pFrameCopy->iHeight);
    }
    return pFrameCopy;
}

tagITEXINFO* GrabDepth(int iCopy)
{
    if (pDepthCopy && iCopy == 1) {
        BindTextureForUpdate(pDepthCopy);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, pDepthCopy->iWidth, pDepthCopy->iHeight);
    }
    return pDepthCopy;
}

void DrawGrabbedFrame(float z, DWORD dwColor)
{
    if (!pFrameCopy)
        return;
    SetTextureWrapS(pFrameCopy, GL_CLAMP_TO_EDGE);
    SetTextureWrapT(pFrameCopy, GL_CLAMP_TO_EDGE);
    BindTexture(0, pFrameCopy);
    // The copy's rows run from the bottom of the frame.
    DrawRectDepth(0.0f, 0.0f, z, (float)OSEnv.dwWidth, (float)OSEnv.dwHeight, 0.0f, pFrameCopy->fUVScaleY,
                  pFrameCopy->fUVScaleX, 0.0f, dwColor, RECTDEPTH_NO_TEST);
}

void BeginBloom()
{
    if (RenderState.iBloom != 2)
        return;
    LeaveSceneForBloom();
    // ClearFrame sizes itself to the bloom target in this mode, so the push has to come first for
    // the clear to land there.
    PushRenderTarget(GetBloomTarget());
    ClearFrame();
    ReenterVirtualScreen();
}

void EndBloom()
{
    // iBloom has to keep its value from BeginBloom to here: the pop depends on it.
    if (RenderState.iBloom == 0)
        return;
    LeaveSceneForBloom();
    // Popping completes the bloom texture and binds the framebuffer below before the shader runs.
    if (RenderState.iBloom == 2)
        PopRenderTarget(pBloomTarget);
    if (pBloomShader) {
        pBloomShader->Begin();
        pBloomShader->BeginPass();
        pBloomShader->EndPass();
        pBloomShader->End();
    }
    ReenterVirtualScreen();
}

void DestroyEngineTargets()
{
    DestroyTarget(pThirdTarget);
    DestroyTarget(pMainTarget);
    DestroyTarget(pBloomTarget);
    ReleaseAndClear(pDepthCopy);
    ReleaseAndClear(pFrameCopy);
}
