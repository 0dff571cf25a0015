#include "GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdio>

namespace {

// One display for the whole test program, initialised on first use and never
// terminated: terminating unloads the driver, and its allocations would then
// show up as leaks without names.
EGLDisplay SharedDisplay(std::string& error)
{
    static EGLDisplay s_Display = EGL_NO_DISPLAY;
    static bool s_bTried = false;
    if (s_bTried)
        return s_Display;
    s_bTried = true;
    // A plain eglGetDisplay needs an X server; the surfaceless platform does not.
    auto getPlatformDisplay = (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
    if (!getPlatformDisplay) {
        error = "eglGetPlatformDisplayEXT missing";
        return EGL_NO_DISPLAY;
    }
    EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
        error = "no surfaceless display";
        return EGL_NO_DISPLAY;
    }
    s_Display = dpy;
    return dpy;
}

} // namespace

GlContext::GlContext(int iWidth, int iHeight) : m_iWidth(iWidth), m_iHeight(iHeight)
{
    EGLDisplay dpy = SharedDisplay(m_Error);
    if (dpy == EGL_NO_DISPLAY) {
        m_Error = m_Error.empty() ? "no display" : m_Error;
        return;
    }
    m_Display = dpy;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        Fail("eglBindAPI failed");
        return;
    }
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES2_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_DEPTH_SIZE,
                                    16,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint nConfigs = 0;
    if (!eglChooseConfig(dpy, configAttribs, &config, 1, &nConfigs) || nConfigs < 1) {
        Fail("no RGBA8 pbuffer config");
        return;
    }
    const EGLint surfaceAttribs[] = {EGL_WIDTH, iWidth, EGL_HEIGHT, iHeight, EGL_NONE};
    m_Surface = eglCreatePbufferSurface(dpy, config, surfaceAttribs);
    if (m_Surface == EGL_NO_SURFACE) {
        m_Surface = nullptr;
        Fail("eglCreatePbufferSurface failed");
        return;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    m_Context = eglCreateContext(dpy, config, EGL_NO_CONTEXT, contextAttribs);
    if (m_Context == EGL_NO_CONTEXT) {
        m_Context = nullptr;
        Fail("eglCreateContext failed");
        return;
    }
    if (!eglMakeCurrent(dpy, m_Surface, m_Surface, m_Context)) {
        Fail("eglMakeCurrent failed");
        return;
    }
    glViewport(0, 0, iWidth, iHeight);
    m_bOk = true;
}

GlContext::~GlContext()
{
    if (!m_Display)
        return;
    eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_Context)
        eglDestroyContext(m_Display, m_Context);
    if (m_Surface)
        eglDestroySurface(m_Display, m_Surface);
    eglReleaseThread();
}

bool GlContext::Fail(const std::string& what)
{
    char code[32];
    std::snprintf(code, sizeof code, " (EGL error 0x%04x)", (unsigned)eglGetError());
    m_Error = what + code;
    return false;
}

uint32_t GlContext::ReadPixel(int x, int y) const
{
    uint8_t px[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return Rgba(px[0], px[1], px[2], px[3]);
}

std::vector<uint32_t> GlContext::ReadPixels(int x, int y, int w, int h) const
{
    std::vector<uint32_t> out(w > 0 && h > 0 ? (size_t)w * h : 0);
    if (out.empty())
        return out;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // RGBA bytes in memory read as a little-endian word are 0xAABBGGRR.
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

void* GlContext::GetProc(const char* szName)
{
    return (void*)eglGetProcAddress(szName);
}

// Leak checking in GL test programs. The sanitizer runtime of this compiler
// misreads the dynamic TLS blocks that Mesa's dlopen'ed driver leaves and can
// crash while scanning them at exit, so thread-local storage is not scanned
// as a root. What the loader and Mesa then seem to leak is theirs, not ours.
extern "C" const char* __lsan_default_options()
{
    return "use_tls=0";
}
