#pragma once
// What the shell needs from the machine: one window, a GL ES context on it,
// its messages as neutral records, and a few desktop services. Two back-ends:
// SDL (a real or offscreen window) and a scripted one for tests.
#include <mutex>

#include "Env.h"

// Answers of a system message box.
enum : int {
    BOXANSWER_FAILED = -1, // no box could be shown (no display)
    BOXANSWER_NONE = 0,    // closed without a button
    BOXANSWER_OK,
    BOXANSWER_CANCEL,
    BOXANSWER_YES,
    BOXANSWER_NO,
};

// Rectangle of a display or window in screen pixels.
struct tagDISPLAYRECT {
    int x, y, w, h;
};

// Translated messages waiting to be taken, oldest first; a full queue drops
// new ones (one SDL event may give several). Media workers post from their
// own threads, hence the lock.
class CMessageQueue {
public:
    bool Empty() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_nCount == 0;
    }
    bool Push(const tagOSMSG& msg)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_nCount == CAPACITY)
            return false;
        m_Messages[(m_iHead + m_nCount++) % CAPACITY] = msg;
        return true;
    }
    bool Pop(tagOSMSG* pMsg)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (!m_nCount)
            return false;
        *pMsg = m_Messages[m_iHead];
        m_iHead = (m_iHead + 1) % CAPACITY;
        --m_nCount;
        return true;
    }

private:
    enum { CAPACITY = 256 };
    tagOSMSG m_Messages[CAPACITY];
    int m_iHead = 0, m_nCount = 0;
    mutable std::mutex m_Lock;
};

class CShellBackend {
public:
    virtual ~CShellBackend() {}

    virtual bool Init() = 0;
    virtual void Shutdown() = 0;

    // The window; sizes are client sizes, positions those of the client area.
    virtual bool CreateWindow(const char* szTitle, int x, int y, int w, int h, bool bPositioned, bool bFullscreen) = 0;
    virtual void DestroyWindow() = 0;
    virtual bool HasWindow() const = 0;
    virtual void* WindowHandle() const = 0;
    virtual void SetTitle(const char* szTitle) = 0;
    virtual void SetBordered(bool bBordered) = 0;
    virtual void PlaceWindow(int x, int y, int w, int h) = 0;
    virtual void ShowWindow(bool bShow) = 0;
    virtual void MinimizeWindow() = 0;
    virtual bool GetClientSize(int* w, int* h) const = 0;
    virtual bool GetClientPosition(int* x, int* y) const = 0;
    // Frame around the client area of a window with a caption.
    virtual void GetFrameSize(int* left, int* top, int* right, int* bottom) const = 0;
    // The display nearest to the window (the first display without one).
    virtual tagDISPLAYRECT GetDisplayRect() const = 0;
    virtual void CaptureMouse(bool bCapture) = 0;
    virtual void SetArrowCursor() = 0;

    // GL ES 2.0 on the window; the colour depth is chosen before the window exists.
    virtual void PrepareContext(int iColorBits) = 0;
    virtual bool CreateContext(int iColorBits, int iSwapInterval) = 0;
    virtual void DestroyContext() = 0;
    virtual void SwapBuffers() = 0;
    // One line describing the GL and EGL set-up, for the shell's information print.
    virtual void DescribeContext(char* szOut, size_t cap) const = 0;

    // Messages: takes the next queued one; false when none is waiting.
    virtual bool PeekMessage(tagOSMSG* pMsg) = 0;
    // Waits until a message may be there or the time has passed.
    virtual void WaitMessage(int iMilliseconds) = 0;
    // Queues a message from any thread.
    virtual bool PostMessage(const tagOSMSG& msg) = 0;

    // Services. Buttons: 0 OK, 1 Yes and No, 2 OK and Cancel; kinds as the window layer's.
    // Returns a BOXANSWER_* value, or BOXANSWER_FAILED when no box can be shown.
    virtual int ShowMessageBox(const char* szTitle, const char* szText, int iKind, int iButtons) = 0;
    virtual bool OpenUrl(const char* szUrl) = 0;
};

// The back-end the shell runs on (set before the shell starts).
extern CShellBackend* pBackend;
