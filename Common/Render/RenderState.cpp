/*
 * Keeps the renderer's one global record in step with GL and spares GL calls for values that have
 * not changed. Callers take a copy, edit it and hand it back; SetRenderState compares it with the
 * cache field by field, updates the cache and counts the changes. The presets take the same path
 * and then set the blending switch directly. InitRendererDefaults fills the cache with values that
 * the renderer's start must also give GL, because a cached value that GL does not hold would
 * suppress the call that corrects it.
 */
#include "RenderState.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "Env.h"
#include "OnScreenMessage.h"
#include "RenderMatrices.h"
#include "ShaderPrograms.h"

tagRENDERSTATE RenderState;

// The blend mode whose function pair GL holds: blending switched on behind
// the cache uses it.
static DWORD s_dwBlendFuncMode = BLEND_ALPHA;

static bool SetBlendFunc(DWORD dwMode)
{
    switch (dwMode) {
    case BLEND_ALPHA:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BLEND_ADD:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    case BLEND_SCREEN:
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
        break;
    // An unknown mode leaves the function pair and s_dwBlendFuncMode alone, and the false result
    // keeps SetRenderState from calling glEnable.
    default:
        return false;
    }
    s_dwBlendFuncMode = dwMode;
    return true;
}

// The copy takes the whole record, statistics and bound textures included, but SetRenderState
// writes back the pipeline fields only, so restoring a saved copy never rewinds the counters or
// the texture bindings.
void GetRenderState(tagRENDERSTATE* pState)
{
    if (pState)
        std::memcpy(pState, &RenderState, sizeof(RenderState));
}

void SetRenderState(const tagRENDERSTATE* pState)
{
    if (!pState)
        return;
    const tagRENDERSTATE& s = *pState;
    tagRENDERSTATE& c = RenderState;
    // Fields that GL does not see: stored and counted.
    auto store = [&c](DWORD& cached, DWORD value) {
        if (cached != value) {
            cached = value;
            ++c.dwStateChanges;
        }
    };
    store(c.dwDrawMode, s.dwDrawMode);
    // Blending has two parts in GL, a switch and a function pair. Turning it off leaves the pair
    // in place, which is why s_dwBlendFuncMode outlives BLEND_OFF in the cache.
    if (s.dwBlendMode != c.dwBlendMode) {
        c.dwBlendMode = s.dwBlendMode;
        if (s.dwBlendMode == BLEND_OFF)
            glDisable(GL_BLEND);
        else if (SetBlendFunc(s.dwBlendMode))
            glEnable(GL_BLEND);
        ++c.dwStateChanges;
    }
    if (s.bDepthWrite != c.bDepthWrite) {
        c.bDepthWrite = s.bDepthWrite;
        glDepthMask((s.bDepthWrite & 0xFF) ? GL_TRUE : GL_FALSE);
        ++c.dwStateChanges;
    }
    if (s.bDepthTest != c.bDepthTest) {
        c.bDepthTest = s.bDepthTest;
        if (s.bDepthTest)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        ++c.dwStateChanges;
    }
    if (s.dwDepthFunc != c.dwDepthFunc) {
        c.dwDepthFunc = s.dwDepthFunc;
        glDepthFunc(s.dwDepthFunc);
        ++c.dwStateChanges;
    }
    if (s.dwAlphaRef != c.dwAlphaRef || s.dwAlphaFunc != c.dwAlphaFunc) {
        c.dwAlphaRef = s.dwAlphaRef;
        c.dwAlphaFunc = s.dwAlphaFunc;
        // GL ES 2.0 has no fixed alpha test, so the reference goes to the shaders through
        // ShaderValues instead of a GL call.
        UpdateAlphaReference();
        c.dwStateChanges += 2;
    }
    if (s.bAlphaTestOn != c.bAlphaTestOn) {
        c.bAlphaTestOn = c.bAlphaTest ? s.bAlphaTestOn : 0;
        ++c.dwStateChanges;
    }
    if (s.dwFrontFace != c.dwFrontFace) {
        c.dwFrontFace = s.dwFrontFace;
        if (s.dwFrontFace) {
            glFrontFace(s.dwFrontFace);
            glEnable(GL_CULL_FACE);
        } else {
            glDisable(GL_CULL_FACE);
        }
        ++c.dwStateChanges;
    }
    store(c.bTexture, s.bTexture);
    store(c.bForceBind, s.bForceBind);
    store(c.dwWrapS, s.dwWrapS);
    store(c.dwWrapT, s.dwWrapT);
}

// These modes are not dwFrontFace values: 0 here selects GL_CCW with culling on, while 0 in
// dwFrontFace means culling off.
void SetCullMode(DWORD dwMode)
{
    if (dwMode == 1) {
        glDisable(GL_CULL_FACE);
    } else {
        glFrontFace(dwMode == 3 || dwMode == GL_CW ? GL_CW : GL_CCW);
        glEnable(GL_CULL_FACE);
    }
    ++RenderState.dwStateChanges;
}

// Switching the master on does not start the test by itself; SetAlphaTest or a copy has to ask for
// it afterwards.
void SetAlphaTestMaster(DWORD bOn)
{
    RenderState.bAlphaTest = bOn;
    if (!bOn)
        RenderState.bAlphaTestOn = 0;
    UpdateAlphaReference();
}

void SetAlphaTest(DWORD bOn)
{
    RenderState.bAlphaTestOn = RenderState.bAlphaTest ? bOn : 0;
}

void UpdateAlphaReference()
{
    // Maps 0..255 to 0..1: a reference of 128 becomes about 0.502.
    ShaderValues.fAlphaRef = (float)RenderState.dwAlphaRef / 255.0f;
}

// The presets set these fields, apply the copy and then switch blending on or
// off directly. The cache follows that last switch: otherwise the next copy
// would be compared against a blend state GL no longer has.
static void ApplyPreset(tagRENDERSTATE* s, DWORD dwDrawMode, DWORD dwBlendMode, DWORD bDepthWrite,
                        DWORD dwFrontFace, bool bBlendAfter)
{
    if (!s)
        return;
    s->dwDrawMode = dwDrawMode;
    s->dwBlendMode = dwBlendMode;
    s->bDepthWrite = bDepthWrite;
    s->dwFrontFace = dwFrontFace;
    s->dwWrapS = s->dwWrapT = GL_REPEAT;
    // The caller's copy is edited in place, and its other fields, such as the depth test, are
    // applied along with the preset's.
    SetRenderState(s);
    if (bBlendAfter) {
        glEnable(GL_BLEND);
        // Blending on with the function GL still holds.
        if (RenderState.dwBlendMode == BLEND_OFF)
            RenderState.dwBlendMode = s_dwBlendFuncMode;
    } else {
        glDisable(GL_BLEND);
        // The caller's copy still says BLEND_ALPHA here, so handing it to SetRenderState again
        // finds a difference and turns blending back on.
        RenderState.dwBlendMode = BLEND_OFF;
    }
}

void ApplyOpaqueState(tagRENDERSTATE* pState)
{
    ApplyPreset(pState, 1, BLEND_ALPHA, 1, GL_CW, false);
}

void ApplyAlphaState(tagRENDERSTATE* pState)
{
    ApplyPreset(pState, 1, BLEND_ALPHA, 1, GL_CW, true);
}

void ApplyAdditiveState(tagRENDERSTATE* pState)
{
    ApplyPreset(pState, 3, BLEND_ADD, 0, 0, true);
}

void ApplyNoBlendState(tagRENDERSTATE* pState)
{
    ApplyPreset(pState, 5, BLEND_OFF, 1, GL_CW, true);
}

void InitRendererDefaults()
{
    OSEnv.pfnOnScreenMessage = ShowOnScreenMessage;
    OSEnv.pfnDrawOnScreenMessage = DrawOnScreenMessage;
    ResetRenderMatrices();
    tagRENDERSTATE& r = RenderState;
    r.fFade = 1.0f;
    // 1/16 per unit: with fFI at 1 a fade crosses the range from 0 to 1 in 16 steps.
    r.fFadeSpeed = 0.0625f;
    fFogStart = 0.75f;
    fFogEnd = 1.0f;
    fFogDensity = 1.0f;
    bFog = 1;
    dwFogColor = 0xFF000000;

    r.dwMipMinFilter = GL_LINEAR_MIPMAP_NEAREST;
    r.bDisableDXT = r.bDisablePVR = r.bDisableATC = r.bDisableETC = 0;
    r.bForcePOW2 = 0;
    r.dwDrawMode = 1;
    r.dwBlendMode = BLEND_ALPHA;
    r.bDepthTest = 1;
    r.bDepthWrite = 1;
    r.dwDepthFunc = GL_LEQUAL;
    r.bAlphaTest = 0;
    r.bAlphaTestOn = 0; // asked for, but the master switch is off
    r.dwAlphaRef = 0;
    r.dwAlphaFunc = GL_ALWAYS;
    r.dwFrontFace = GL_CW;
    r.bWireframe = 0;
    r.bLighting = 1;
    r.bSpecular = 0;
    r.bFresnel = 0;
    r.bTexture = 1;
    r.bForceBind = 0;
    r.bCompressedOnly = 0;
    r.dwWrapS = r.dwWrapT = GL_REPEAT;
    r.bNoBloom = 0;
    r.iBloom = 0;
    r.iBlur = 0;
    r.dwMultisample = 0;
    r.bScreenshot = 0;
    r.bInstancing = 0;
    r.dwFadeState = FADE_NONE;
    r.bDepthOnlyPass = 0;
    r.dwRendererKind = 1;
    r.bPixelLighting = 0;
    r.dwAllowedAttribs = 0x6F;
    r.dwHalfFloatAttribs = 0;
    r.dwVertexPadding = 0;
    r.dwVirtualScreen = 0;
    // Matches the pair InitRenderer passes to glBlendFunc without going through SetBlendFunc.
    s_dwBlendFuncMode = BLEND_ALPHA;
}

void SetAntialiasing(DWORD)
{
}

void SetSwapInterval(int)
{
}
