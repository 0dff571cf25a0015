#pragma once
// The renderer's global record: what the GL back end knows about the device
// and its cache of the GL pipeline state. Code changes GL state through
// copies: GetRenderState, change fields, SetRenderState (GL calls only for
// fields that differ from the cache), and later the saved copy again.
#include "Types.h"

struct tagITEXINFO;

// RenderState.dwCaps
enum : DWORD {
    RCAPS_DXT1_RGB = 0x10,
    RCAPS_DXT1_RGBA = 0x20,
    RCAPS_DXT3_RGBA = 0x40,
    RCAPS_DXT5_RGBA = 0x80,
    RCAPS_PVRTC = 0x100,
    RCAPS_AMDTC = 0x200,
    RCAPS_ETC = 0x400,
    RCAPS_BGRA = 0x800,
    RCAPS_NONPOW2 = 0x1000,
    RCAPS_ANISOTROPY = 0x2000,
    RCAPS_DEPTHTEX = 0x4000,
    RCAPS_MATRIX_PALETTE = 0x10000,
    RCAPS_HALFFLOAT = 0x100000,
    RCAPS_FBO = 0x10000000,
    RCAPS_FBO_MSAA = 0x20000000,
};

constexpr DWORD RCAPS_DXT_ALL = RCAPS_DXT1_RGB | RCAPS_DXT1_RGBA | RCAPS_DXT3_RGBA | RCAPS_DXT5_RGBA;

// RenderState.dwGpuClass
enum : DWORD {
    GPU_OTHER = 0,
    GPU_TEGRA = 1,
    GPU_POWERVR = 2, // also Apple: skips the multisample resolve blit
    GPU_MALI = 3,
    GPU_ADRENO = 4,
    GPU_ANGLE = 5, // fetches the ANGLE framebuffer entry points
};

// RenderState.dwBlendMode
enum : DWORD {
    BLEND_OFF = 0,
    BLEND_ALPHA = 1,    // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA
    BLEND_ADD = 2,      // GL_SRC_ALPHA, GL_ONE
    BLEND_SCREEN = 4,   // GL_ONE, GL_ONE_MINUS_SRC_COLOR
};

// RenderState.dwFadeState
enum : DWORD {
    FADE_NONE = 0,
    FADE_IN = 1,
    FADE_OUT = 2,
    FADE_DONE_IN = 3,
    FADE_DONE_OUT = 4,
};

constexpr int MAX_TEXTURE_UNITS = 8;

struct tagRENDERSTATE {
    DWORD dwGLMajor, dwGLMinor;
    DWORD dwGpuClass;
    DWORD dwCaps;
    DWORD dwMipMinFilter; // minification filter of textures that carry mip levels
    int iMaxTextureSize;
    int iMaxVertexAttribs;
    int iMaxVaryingVectors;
    int iMaxTextureUnits;
    DWORD dwDefaultFramebuffer;  // the window's framebuffer
    DWORD dwDefaultRenderbuffer; // rebound after render-target creation
    DWORD bDisableDXT, bDisablePVR, bDisableATC, bDisableETC;
    DWORD bForcePOW2;
    DWORD dwDrawMode; // 1 opaque or alpha, 3 additive, 5 unblended; stored only
    DWORD dwBlendMode;
    DWORD bDepthTest;
    DWORD bDepthWrite;
    DWORD dwDepthFunc;
    DWORD bAlphaTest;   // master switch
    DWORD bAlphaTestOn; // current alpha test; 0 while the master switch is off
    DWORD dwAlphaRef;   // 0..255
    DWORD dwAlphaFunc;  // stored only
    DWORD dwFrontFace;  // culling: 0 off, else the front-face winding
    DWORD bWireframe;   // never applied: GL ES has no wireframe mode
    DWORD bLighting;
    DWORD bSpecular;
    DWORD bFresnel;
    DWORD bTexture;        // off: every bind uses the White texture
    DWORD bForceBind;      // bind even when the unit holds the texture already
    DWORD bCompressedOnly; // debug: uncompressed textures bind as Red
    DWORD bFullQuality;    // 0: mip-mapped loaders skip the top level
    DWORD dwWrapS, dwWrapT;
    // Debug-menu switches; nothing else reads them.
    int iMirrors;
    int iSFlags;
    int iPSM;
    int iDecals;
    int iParticles;
    int iLightMaps;
    int iNormalMaps;
    int iSpecularMaps;
    int iEnvMaps;
    DWORD bNoBloom;
    int iBloom; // 0 off, 1 from a copy of the frame, 2 scene drawn into the bloom target
    int iRefractions;
    int iAntialias;
    int iReducedView;
    int iSync;
    int iRenderFlags;
    int iBlur; // 0 bloom, 1 blur, 2 and more both
    DWORD dwMultisample;
    DWORD bScreenshot;
    DWORD bInstancing;
    DWORD dwFadeState;
    float fFade;      // 1 = fully visible
    float fFadeSpeed; // per frame unit, times fFI
    DWORD bDepthOnlyPass;
    DWORD dwRendererKind; // 1 GL ES 2.0, 0 no GL
    DWORD bPixelLighting;
    DWORD dwAllowedAttribs;   // attributes CreateVertexBuffer may add on its own
    DWORD dwHalfFloatAttribs; // per VTX_ATTR_* bit: stored as half floats
    DWORD dwVertexPadding;    // stride raised to a multiple of this (0 = none)
    DWORD dwEnabledAttribs;   // VTX_ATTR_* mask of the enabled attribute arrays
    DWORD dwTexCoordUnit;
    DWORD dwActiveUnit;
    tagITEXINFO* BoundTextures[MAX_TEXTURE_UNITS];
    // Per-frame statistics, reset by BeginFrame.
    DWORD dwWorldChanges, dwViewChanges, dwProjChanges;
    DWORD dwTriangles;
    DWORD dwTextureChanges;
    DWORD dwMaterialChanges;
    DWORD dwStateChanges;
    DWORD dwLightingChanges;
    DWORD dwTextureBytes;
    DWORD dwVirtualScreen;
};

extern tagRENDERSTATE RenderState;

void GetRenderState(tagRENDERSTATE* pState);
// Applies the pipeline fields of the copy that differ from the cache.
void SetRenderState(const tagRENDERSTATE* pState);

// Zero-based defaults set at engine start, before the game's set-up hook.
void InitRendererDefaults();

// 1 culling off; 2 GL_CCW; 3 GL_CW; GL_CW itself; else GL_CCW. Leaves
// dwFrontFace alone: the post-process passes restore it from their copy.
void SetCullMode(DWORD dwMode);

void SetAlphaTestMaster(DWORD bOn);
void SetAlphaTest(DWORD bOn);
void UpdateAlphaReference();

// Presets on a caller's copy; each applies it.
void ApplyOpaqueState(tagRENDERSTATE* pState);
void ApplyAlphaState(tagRENDERSTATE* pState);
void ApplyAdditiveState(tagRENDERSTATE* pState);
void ApplyNoBlendState(tagRENDERSTATE* pState);

// Section "Engine" of the scene settings table (pSceneIni): "Wireframe",
// "Texture" and "Fog" ("on start end density red green blue alpha").
// Nothing when the table does not exist.
void LoadEngineSettings();
void SaveEngineSettings();

// Debug-menu switches with no effect on this platform.
void SetAntialiasing(DWORD bOn);
void SetSwapInterval(int iInterval);
