/*
 * Limits how far drawing can run ahead of the GL driver, using EGL fences where the display has
 * them and glFinish elsewhere. Start picks the method, Presented applies it after each swap, and
 * Stop drops the fence still pending. At most one fence is held: the second present waits for the
 * first one's fence, then leaves its own.
 */
#include "FrameFence.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <cstring>

namespace {
PFNEGLCREATESYNCKHRPROC pfnCreateSync;
PFNEGLCLIENTWAITSYNCKHRPROC pfnClientWaitSync;
PFNEGLDESTROYSYNCKHRPROC pfnDestroySync;

// A hung driver must not hang the program: after this the frame goes on.
constexpr EGLTimeKHR kWaitNanoseconds = 2000000000;
} // namespace

void CFrameFence::Start()
{
    Stop();
    EGLDisplay dpy = eglGetCurrentDisplay();
    const char* ext = dpy != EGL_NO_DISPLAY ? eglQueryString(dpy, EGL_EXTENSIONS) : nullptr;
    // The extension string decides, because eglGetProcAddress may return a non-null pointer for a
    // function the display does not support.
    if (ext && strstr(ext, "EGL_KHR_fence_sync")) {
        pfnCreateSync = (PFNEGLCREATESYNCKHRPROC)eglGetProcAddress("eglCreateSyncKHR");
        pfnClientWaitSync = (PFNEGLCLIENTWAITSYNCKHRPROC)eglGetProcAddress("eglClientWaitSyncKHR");
        pfnDestroySync = (PFNEGLDESTROYSYNCKHRPROC)eglGetProcAddress("eglDestroySyncKHR");
    }
    m_pDisplay = dpy;
    m_bFences = dpy != EGL_NO_DISPLAY && pfnCreateSync && pfnClientWaitSync && pfnDestroySync;
}

void CFrameFence::Stop()
{
    if (m_pPending && m_bFences)
        pfnDestroySync((EGLDisplay)m_pDisplay, (EGLSyncKHR)m_pPending);
    m_pPending = nullptr;
    m_pDisplay = nullptr;
    m_bFences = false;
}

void CFrameFence::Presented()
{
    EGLDisplay dpy = (EGLDisplay)m_pDisplay;
    if (m_pPending) {
        // The flush bit sends the fence to the driver; unflushed, it might never signal and the
        // wait would run its full two seconds.
        pfnClientWaitSync(dpy, (EGLSyncKHR)m_pPending, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, kWaitNanoseconds);
        pfnDestroySync(dpy, (EGLSyncKHR)m_pPending);
        m_pPending = nullptr;
    }
    EGLSyncKHR sync = m_bFences ? pfnCreateSync(dpy, EGL_SYNC_FENCE_KHR, nullptr) : EGL_NO_SYNC_KHR;
    if (sync != EGL_NO_SYNC_KHR)
        m_pPending = sync;
    else
        glFinish(); // no fences here: the whole frame then, which bounds the queue as well
}
