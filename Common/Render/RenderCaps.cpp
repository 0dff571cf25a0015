/*
 * Turns the strings and limits of the current GL context into engine settings. DetectRenderCaps
 * fetches the strings and hands them to ParseRenderCaps, which works on text alone: it classifies
 * the GPU, reads the version and matches each extension token against a table of capability flags,
 * some of them masked by user switches. The result is copied into RenderState and bDdsOff, after
 * which limits, default bindings and optional entry points are queried. A context must be current,
 * and pfnGetGLProc must be set beforehand if the entry points are wanted.
 */
#include "RenderCaps.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Env.h"
#include "Log.h"
#include "RenderState.h"
#include "StringUtil.h"

PFNGETGLPROC pfnGetGLProc;
PFNGLRENDERBUFFERSTORAGEMULTISAMPLEANGLEPROC pfnRenderbufferStorageMultisampleANGLE;
PFNGLBLITFRAMEBUFFERANGLEPROC pfnBlitFramebufferANGLE;
PFNGLDISCARDFRAMEBUFFEREXTPROC pfnDiscardFramebufferEXT;

// The text belongs to GL and must not be freed or changed.
const char* szGLVendor;
const char* szGLRenderer;
const char* szGLVersion;
const char* szGLSLVersion;

DWORD bDdsOff = 1;

namespace {

enum CapsSwitch { NO_SWITCH, SWITCH_DXT, SWITCH_PVR, SWITCH_ATC, SWITCH_ETC };

// One extension name and what finding it grants. Several names may grant the same flags, since
// they are OR-ed together.
struct ExtensionFlag {
    const char* szName;
    DWORD dwFlags;
    CapsSwitch eSwitch; // the engine setting that masks it
    bool bQuality;      // a usable compressed format: full-quality mip levels
};

// The dxt1 row has no switch, so its two flags are set even when bDisableDXT is on, and it does
// not clear bDdsOff. No row grants RCAPS_FBO_MSAA.
const ExtensionFlag kExtensions[] = {
    {"GL_EXT_texture_compression_dxt1", RCAPS_DXT1_RGB | RCAPS_DXT1_RGBA, NO_SWITCH, false},
    {"GL_EXT_texture_compression_s3tc", RCAPS_DXT_ALL, SWITCH_DXT, true},
    {"GL_ANGLE_texture_compression_dxt3", RCAPS_DXT_ALL, SWITCH_DXT, true},
    {"GL_ANGLE_texture_compression_dxt5", RCAPS_DXT_ALL, SWITCH_DXT, true},
    {"GL_IMG_texture_compression_pvrtc", RCAPS_PVRTC, SWITCH_PVR, true},
    {"GL_AMD_compressed_ATC_texture", RCAPS_AMDTC, SWITCH_ATC, true},
    {"GL_OES_compressed_ETC1_RGB8_texture", RCAPS_ETC, SWITCH_ETC, false},
    {"GL_EXT_bgra", RCAPS_BGRA, NO_SWITCH, false},
    {"GL_EXT_texture_format_BGRA8888", RCAPS_BGRA, NO_SWITCH, false},
    {"GL_OES_texture_format_BGRA8888", RCAPS_BGRA, NO_SWITCH, false},
    {"GL_IMG_texture_format_BGRA8888", RCAPS_BGRA, NO_SWITCH, false},
    {"GL_ARB_texture_non_power_of_two", RCAPS_NONPOW2, NO_SWITCH, false},
    {"GL_OES_texture_npot", RCAPS_NONPOW2, NO_SWITCH, false},
    {"GL_NV_texture_npot_2D_mipmap", RCAPS_NONPOW2, NO_SWITCH, false},
    {"GL_APPLE_texture_2D_limited_npot", RCAPS_NONPOW2, NO_SWITCH, false},
    {"GL_EXT_texture_filter_anisotropic", RCAPS_ANISOTROPY, NO_SWITCH, false},
    {"GL_ARB_depth_texture", RCAPS_DEPTHTEX, NO_SWITCH, false},
    {"GL_OES_depth_texture", RCAPS_DEPTHTEX, NO_SWITCH, false},
    {"GL_ANGLE_depth_texture", RCAPS_DEPTHTEX, NO_SWITCH, false},
    {"GL_ARB_matrix_palette", RCAPS_MATRIX_PALETTE, NO_SWITCH, false},
    {"GL_OES_matrix_palette", RCAPS_MATRIX_PALETTE, NO_SWITCH, false},
    {"GL_ARB_half_float_vertex", RCAPS_HALFFLOAT, NO_SWITCH, false},
    {"GL_NV_half_float", RCAPS_HALFFLOAT, NO_SWITCH, false},
    {"GL_OES_vertex_half_float", RCAPS_HALFFLOAT, NO_SWITCH, false},
    {"GL_EXT_framebuffer_object", RCAPS_FBO, NO_SWITCH, false},
    {"GL_OES_framebuffer_object", RCAPS_FBO, NO_SWITCH, false},
};

// Flag names in the order the log lists them.
const struct {
    DWORD dwFlag;
    const char* szName;
} kCapsNames[] = {
    {RCAPS_DXT1_RGB, "RCAPS_DXT1_RGB"},
    {RCAPS_DXT1_RGBA, "RCAPS_DXT1_RGBA"},
    {RCAPS_DXT3_RGBA, "RCAPS_DXT3_RGBA"},
    {RCAPS_DXT5_RGBA, "RCAPS_DXT5_RGBA"},
    {RCAPS_PVRTC, "RCAPS_PVRTC"},
    {RCAPS_AMDTC, "RCAPS_AMDTC"},
    {RCAPS_ETC, "RCAPS_ETC"},
    {RCAPS_BGRA, "RCAPS_BGRA"},
    {RCAPS_NONPOW2, "RCAPS_NONPOW2"},
    {RCAPS_ANISOTROPY, "RCAPS_ANISOTROPY"},
    {RCAPS_DEPTHTEX, "RCAPS_DEPTHTEX"},
    {RCAPS_MATRIX_PALETTE, "RCAPS_MATRIX_PALETTE"},
    {RCAPS_HALFFLOAT, "RCAPS_HALFFLOAT"},
    {RCAPS_FBO, "RCAPS_FBO"},
    {RCAPS_FBO_MSAA, "RCAPS_FBO_MSAA"},
};

// GL_RENDERER substrings by class; the first match wins.
const struct {
    // Lower-case text, found anywhere in the renderer string. Row order decides, not the position
    // in the string: "ANGLE (Adreno 540)" is GPU_ADRENO because that row stands before "angle".
    const char* szPart;
    DWORD dwClass;
} kGpuClasses[] = {
    {"tegra", GPU_TEGRA}, {"powervr", GPU_POWERVR}, {"pvr", GPU_POWERVR}, {"apple", GPU_POWERVR},
    {"mali", GPU_MALI},   {"adreno", GPU_ADRENO},   {"angle", GPU_ANGLE},
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The next blank-separated token from p (p moves past it); null at the end.
const char* NextToken(const char*& p, size_t& len)
{
    // The token is not terminated; the caller must use len. Runs of blanks, also leading and
    // trailing ones, yield no empty tokens.
    while (IsBlank(*p))
        ++p;
    const char* start = p;
    while (*p && !IsBlank(*p))
        ++p;
    len = (size_t)(p - start);
    return len ? start : nullptr;
}

bool TokenIs(const char* token, size_t len, const char* name)
{
    // Comparing lengths first demands a whole-token match, so a longer name that merely starts
    // with a listed one does not count, and it keeps memcmp within both strings.
    return std::strlen(name) == len && std::memcmp(token, name, len) == 0;
}

bool Switched(CapsSwitch s, const tagCAPSSWITCHES& sw)
{
    switch (s) {
    case SWITCH_DXT:
        return sw.bDisableDXT != 0;
    case SWITCH_PVR:
        return sw.bDisablePVR != 0;
    case SWITCH_ATC:
        return sw.bDisableATC != 0;
    case SWITCH_ETC:
        return sw.bDisableETC != 0;
    // NO_SWITCH ends up here, so rows without a setting are never masked.
    default:
        return false;
    }
}

bool ExtensionsScannable(const char* szExtensions)
{
    // The bounded length check stops at the limit even in a huge string. Passing it also
    // guarantees that any single token, at most MAX_EXTENSIONS_LENGTH - 1 characters, fits the
    // token buffer of ParseRenderCaps with its terminator.
    return szExtensions && szExtensions[0] && strnlen(szExtensions, MAX_EXTENSIONS_LENGTH) < MAX_EXTENSIONS_LENGTH;
}

// The attribute lets the compiler check the arguments against the format string.
void LogLine(const char* szFormat, ...) __attribute__((format(printf, 1, 2)));
void LogLine(const char* szFormat, ...)
{
    // Without a log the formatting work is skipped as well.
    if (!pLog)
        return;
    char line[LOG_MAX_TEXT + 1];
    va_list args;
    va_start(args, szFormat);
    StrFormatV(line, sizeof line, szFormat, args);
    va_end(args);
    LogText(line);
}

// Has the shape of PFNCAPSTOKEN so that ParseRenderCaps can call it; the context is not needed.
void LogToken(const char* szToken, void*)
{
    LogText(szToken);
}

const char* OrNA(const char* s)
{
    // Passing null to a %s conversion is undefined, and glGetString returns null on an error.
    return s ? s : "N/A";
}

const char* GLString(GLenum name)
{
    return reinterpret_cast<const char*>(glGetString(name));
}

} // namespace

DWORD GetGpuClass(const char* szRenderer)
{
    if (!szRenderer)
        return GPU_OTHER;
    // Rows are the outer loop and start positions the inner one, which gives earlier rows priority
    // over the whole string.
    for (const auto& c : kGpuClasses)
        for (const char* p = szRenderer; *p; ++p)
            if (StrIStartsWith(p, c.szPart))
                return c.dwClass;
    return GPU_OTHER;
}

bool ParseGLVersion(const char* szVersion, DWORD& dwMajor, DWORD& dwMinor)
{
    // Set before scanning, so the caller has a usable version even when the result is false or the
    // string is null.
    dwMajor = dwMinor = 1;
    const char* p = szVersion ? szVersion : "";
    size_t len;
    while (const char* start = NextToken(p, len)) {
        char token[64];
        // A version token is short; a longer one still scans by its start.
        if (len >= sizeof token)
            len = sizeof token - 1;
        // Working on a terminated copy keeps sscanf inside one token; %d skips leading blanks and
        // could otherwise join "3." with a following "2".
        std::memcpy(token, start, len);
        token[len] = 0;
        int major = 0, minor = 0;
        // "OpenGL ES 3.2 build" fails on "OpenGL" and "ES", then gives 3 and 2. Text after the
        // second number is ignored, so "4.6.0" reads as 4, 6.
        if (std::sscanf(token, "%d.%d", &major, &minor) == 2 && major >= 0 && minor >= 0) {
            dwMajor = (DWORD)major;
            dwMinor = (DWORD)minor;
            return true;
        }
    }
    return false;
}

void FormatCapsNames(DWORD dwCaps, char* szOut, size_t cap)
{
    // Starts from an empty string because the names are appended; with no flag set the result
    // stays empty.
    StrCopy(szOut, cap, "");
    for (const auto& n : kCapsNames) {
        if (dwCaps & n.dwFlag) {
            StrAppend(szOut, cap, n.szName);
            StrAppend(szOut, cap, " ");
        }
    }
}

void ParseRenderCaps(const char* szRenderer, const char* szVersion, const char* szExtensions,
                     const tagCAPSSWITCHES& switches, tagRENDERCAPS& out, PFNCAPSTOKEN pfnToken, void* pContext)
{
    // Clears every field first, so a reused structure carries nothing over from an earlier parse.
    out = {};
    out.bDdsOff = 1;
    out.dwGpuClass = GetGpuClass(szRenderer);
    ParseGLVersion(szVersion, out.dwGLMajor, out.dwGLMinor);
    // Framebuffer objects and non-power-of-two textures are core from version 2 on, so they count
    // without an extension token.
    if (out.dwGLMajor >= 2)
        out.dwCaps |= RCAPS_FBO | RCAPS_NONPOW2;
    // The GPU class, the version and the version-based flags are already filled in; only the
    // extension results stay at their defaults.
    if (!ExtensionsScannable(szExtensions))
        return;

    char token[MAX_EXTENSIONS_LENGTH];
    const char* p = szExtensions;
    size_t len;
    while (const char* start = NextToken(p, len)) {
        // The callback sees each token before matching, including unknown and masked ones. It gets
        // a terminated copy whose buffer is reused for the next token, so it must not keep the
        // pointer.
        if (pfnToken) {
            std::memcpy(token, start, len);
            token[len] = 0;
            pfnToken(token, pContext);
        }
        for (const auto& e : kExtensions) {
            // A masked extension is treated as if the driver had not listed it: with bDisableDXT
            // on, the s3tc token sets no flags, no full quality, and leaves bDdsOff at 1.
            if (!TokenIs(start, len, e.szName) || Switched(e.eSwitch, switches))
                continue;
            out.dwCaps |= e.dwFlags;
            if (e.bQuality)
                out.bFullQuality = 1;
            if (e.eSwitch == SWITCH_DXT)
                out.bDdsOff = 0;
        }
        if (TokenIs(start, len, "GL_ANGLE_framebuffer_multisample"))
            out.bMultisampleANGLE = true;
        if (TokenIs(start, len, "GL_ANGLE_framebuffer_blit"))
            out.bBlitANGLE = true;
        if (TokenIs(start, len, "GL_EXT_discard_framebuffer"))
            out.bDiscardEXT = true;
    }
}

// Sends the driver's answers to RenderState in stages; later steps depend on the flags and GPU
// class stored by earlier ones.
int DetectRenderCaps()
{
    RenderState.dwGLMajor = RenderState.dwGLMinor = 1;
    szGLVendor = GLString(GL_VENDOR);
    LogLine("GL_VENDOR: %s", OrNA(szGLVendor));
    szGLRenderer = GLString(GL_RENDERER);
    LogLine("GL_RENDERER: %s", OrNA(szGLRenderer));
    szGLVersion = GLString(GL_VERSION);
    LogLine("GL_VERSION: %s", OrNA(szGLVersion));
    szGLSLVersion = GLString(GL_SHADING_LANGUAGE_VERSION);
    LogLine("GL_SHADING_LANGUAGE_VERSION: %s", OrNA(szGLSLVersion));
    DWORD major, minor;
    ParseGLVersion(szGLVersion, major, minor);
    LogLine("Version %u.%u", major, minor);

    const char* szExtensions = GLString(GL_EXTENSIONS);
    if (ExtensionsScannable(szExtensions))
        LogLine("GL Extensions:");
    tagCAPSSWITCHES sw = {RenderState.bDisableDXT, RenderState.bDisablePVR, RenderState.bDisableATC,
                          RenderState.bDisableETC};
    tagRENDERCAPS caps;
    // Passing no callback when there is no log spares the copy of each token.
    ParseRenderCaps(szGLRenderer, szGLVersion, szExtensions, sw, caps, pLog ? LogToken : nullptr);

    RenderState.dwGLMajor = caps.dwGLMajor;
    RenderState.dwGLMinor = caps.dwGLMinor;
    RenderState.dwGpuClass = caps.dwGpuClass;
    // OR-ed in, so bits already set in RenderState survive, unlike the fields around it, which are
    // overwritten. RCAPS_FBO_MSAA, tested below, can be present only this way, as the parser never
    // sets it.
    RenderState.dwCaps |= caps.dwCaps;
    RenderState.dwMipMinFilter = GL_LINEAR_MIPMAP_NEAREST;
    RenderState.bFullQuality = caps.bFullQuality;
    bDdsOff = caps.bDdsOff;

    LogLine("GPU Class: %u", RenderState.dwGpuClass);
    if (RenderState.dwCaps) {
        // Roomy enough: all fifteen names with their blanks take 216 characters.
        char names[512];
        FormatCapsNames(RenderState.dwCaps, names, sizeof names);
        LogLine("Caps: %s", names);
    }

    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    RenderState.iMaxTextureSize = value;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &value);
    RenderState.iMaxTextureUnits = value;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &value);
    RenderState.iMaxVertexAttribs = value;
    glGetIntegerv(GL_MAX_VARYING_VECTORS, &value);
    RenderState.iMaxVaryingVectors = value;
    LogLine("Max texture size: %d", RenderState.iMaxTextureSize);
    LogLine("Max texture image units: %d", RenderState.iMaxTextureUnits);
    LogLine("Max vertex attribs: %d", RenderState.iMaxVertexAttribs);
    LogLine("Max varying vectors: %d", RenderState.iMaxVaryingVectors);
    LogLine("Screen dimensions: %ux%u %u bit", OSEnv.dwWidth, OSEnv.dwHeight, OSEnv.dwColorBits);
    // Taken after the merge, so the tests below see the earlier bits too.
    DWORD c = RenderState.dwCaps;
    LogLine("Textures: quality %u, DDS %s, PVR %s, ATC %s, ETC %s", RenderState.bFullQuality, bDdsOff ? "off" : "on",
            (c & RCAPS_PVRTC) ? "on" : "off", (c & RCAPS_AMDTC) ? "on" : "off", (c & RCAPS_ETC) ? "on" : "off");

    // Whatever is bound at this moment is recorded as the default, so detection has to run before
    // the engine binds framebuffers of its own. The platform's default need not be 0. Resetting
    // value makes a failed query yield 0 instead of the previous result.
    value = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &value);
    RenderState.dwDefaultFramebuffer = (DWORD)value;
    value = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &value);
    RenderState.dwDefaultRenderbuffer = (DWORD)value;

    // Without depth textures the shadow target size drops to 8 by 8, replacing whatever was
    // configured.
    if (!(c & RCAPS_DEPTHTEX))
        OSEnv.iShadowRTXSize = OSEnv.iShadowRTYSize = 8;

    // Some loaders return an address for any name, so an entry point counts
    // only when the driver lists its extension.
    auto fetch = [](bool bListed, const char* szName) -> void* {
        return bListed && pfnGetGLProc ? pfnGetGLProc(szName) : nullptr;
    };
    // Cleared first so that a repeated detection on another GPU class leaves no pointers from the
    // previous context.
    pfnRenderbufferStorageMultisampleANGLE = nullptr;
    pfnBlitFramebufferANGLE = nullptr;
    if (RenderState.dwGpuClass == GPU_ANGLE) {
        pfnRenderbufferStorageMultisampleANGLE = (PFNGLRENDERBUFFERSTORAGEMULTISAMPLEANGLEPROC)fetch(
            caps.bMultisampleANGLE, "glRenderbufferStorageMultisampleANGLE");
        pfnBlitFramebufferANGLE = (PFNGLBLITFRAMEBUFFERANGLEPROC)fetch(caps.bBlitANGLE, "glBlitFramebufferANGLE");
        // Four samples need the flag and both entry points, one to allocate the multisampled
        // buffer and one to resolve it; otherwise dwMultisample keeps its value.
        if ((c & RCAPS_FBO_MSAA) && pfnRenderbufferStorageMultisampleANGLE && pfnBlitFramebufferANGLE)
            RenderState.dwMultisample = 4;
    }
    // Unlike the two above, this one is looked up for every GPU class.
    pfnDiscardFramebufferEXT = (PFNGLDISCARDFRAMEBUFFEREXTPROC)fetch(caps.bDiscardEXT, "glDiscardFramebufferEXT");
    return 1;
}
