#pragma once
// Device capability detection. The parsing is a function of the driver's
// strings alone, so that any extension string can be checked without a driver.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "Types.h"

// Extension strings this long or longer are not scanned.
constexpr size_t MAX_EXTENSIONS_LENGTH = 16384;

// The texture-format switches of the engine settings that mask extensions.
struct tagCAPSSWITCHES {
    DWORD bDisableDXT, bDisablePVR, bDisableATC, bDisableETC;
};

// What the renderer, version and extension strings say about the device.
struct tagRENDERCAPS {
    DWORD dwGLMajor, dwGLMinor; // 1, 1 when the version has no "%d.%d" token
    DWORD dwGpuClass;           // GPU_*
    DWORD dwCaps;               // RCAPS_*
    DWORD bFullQuality;         // a compressed format is usable
    DWORD bDdsOff;              // 0 once the DXT3/DXT5 group was found
    // The extension tokens that vouch for the three optional entry points
    // (a loader may hand out an address for any name).
    bool bMultisampleANGLE; // GL_ANGLE_framebuffer_multisample
    bool bBlitANGLE;        // GL_ANGLE_framebuffer_blit
    bool bDiscardEXT;       // GL_EXT_discard_framebuffer
};

// Called with each extension token in string order (for the log).
typedef void (*PFNCAPSTOKEN)(const char* szToken, void* pContext);

// Null strings count as empty. Never reads past the terminators.
void ParseRenderCaps(const char* szRenderer, const char* szVersion, const char* szExtensions,
                     const tagCAPSSWITCHES& switches, tagRENDERCAPS& out, PFNCAPSTOKEN pfnToken = nullptr,
                     void* pContext = nullptr);

// GPU_* class of a GL_RENDERER string, without regard to case.
DWORD GetGpuClass(const char* szRenderer);
// The first blank-separated token that reads as "%d.%d"; false (and 1, 1) when none does.
bool ParseGLVersion(const char* szVersion, DWORD& dwMajor, DWORD& dwMinor);
// "RCAPS_DXT1_RGB RCAPS_DXT1_RGBA ..." of the set flags, each followed by a blank.
void FormatCapsNames(DWORD dwCaps, char* szOut, size_t cap);

// Reads the strings, the limits and the default framebuffer of the current
// context into RenderState and fetches the optional entry points. Returns 1.
int DetectRenderCaps();

// Entry-point lookup of the GL loader (eglGetProcAddress); the host layer
// installs it when it makes the context. Without it the entry points stay null.
typedef void* (*PFNGETGLPROC)(const char* szName);
extern PFNGETGLPROC pfnGetGLProc;

// Optional entry points; null when absent.
extern PFNGLRENDERBUFFERSTORAGEMULTISAMPLEANGLEPROC pfnRenderbufferStorageMultisampleANGLE;
extern PFNGLBLITFRAMEBUFFERANGLEPROC pfnBlitFramebufferANGLE;
extern PFNGLDISCARDFRAMEBUFFEREXTPROC pfnDiscardFramebufferEXT;

// The driver's strings as GL returned them (null when it returned none).
extern const char* szGLVendor;
extern const char* szGLRenderer;
extern const char* szGLVersion;
extern const char* szGLSLVersion;

// Starts at 1; cleared when the DXT3/DXT5 group is found (read by the DDS loader).
extern DWORD bDdsOff;
