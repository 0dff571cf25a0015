/*
 * Implements the shell back-end on SDL 2 with an OpenGL ES 2 context. SDL events are turned into
 * window messages by Translate and wait in a queue until PeekMessage hands them out; one event may
 * give no message, one or several. Posted messages travel through SDL's own event queue first and
 * come back by the same path. The calls have an order: Init, PrepareContext, CreateWindow,
 * CreateContext, and the reverse for taking down. Window calls do nothing or report failure while
 * there is no window, and message boxes can be answered from the environment.
 */
#include "SdlBackend.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FrameFence.h"
#include "RenderCaps.h"
#include "SdlKeys.h"
#include "StringUtil.h"
#include "TextEncoding.h"
#include "Window.h"

namespace {

// Two 16-bit halves of a message parameter, as the window procedure reads them.
int64_t PackWords(int lo, int hi)
{
    // The WORD casts keep a negative low half from spilling into the high one: lo -1 and hi 2 give
    // 0x0002FFFF.
    return (int64_t)(((DWORD)(WORD)hi << 16) | (DWORD)(WORD)lo);
}

// Owns the window, context and cursor handles; null means not created, which lets the release
// methods run twice without harm. It sits in an unnamed namespace, so other code reaches it
// through NewSdlBackend.
class CSdlBackend : public CShellBackend {
public:
    bool Init() override;
    void Shutdown() override;

    bool CreateWindow(const char* szTitle, int x, int y, int w, int h, bool bPositioned, bool bFullscreen) override;
    void DestroyWindow() override;
    bool HasWindow() const override { return m_pWindow != nullptr; }
    void* WindowHandle() const override { return m_pWindow; }
    void SetTitle(const char* szTitle) override;
    void SetBordered(bool bBordered) override;
    void PlaceWindow(int x, int y, int w, int h) override;
    void ShowWindow(bool bShow) override;
    void MinimizeWindow() override;
    bool GetClientSize(int* w, int* h) const override;
    bool GetClientPosition(int* x, int* y) const override;
    void GetFrameSize(int* left, int* top, int* right, int* bottom) const override;
    tagDISPLAYRECT GetDisplayRect() const override;
    void CaptureMouse(bool bCapture) override;
    void SetArrowCursor() override;

    void PrepareContext(int iColorBits) override;
    bool CreateContext(int iColorBits, int iSwapInterval) override;
    void DestroyContext() override;
    void SwapBuffers() override;
    void DescribeContext(char* szOut, size_t cap) const override;

    bool PeekMessage(tagOSMSG* pMsg) override;
    void WaitMessage(int iMilliseconds) override;
    bool PostMessage(const tagOSMSG& msg) override;

    int ShowMessageBox(const char* szTitle, const char* szText, int iKind, int iButtons) override;
    bool OpenUrl(const char* szUrl) override;

private:
    void Translate(const SDL_Event& e);
    void Queue(DWORD dwMessage, QWORD w, int64_t l);
    int64_t PointerParam(int x, int y) const;

    SDL_Window* m_pWindow = nullptr;
    SDL_GLContext m_Context = nullptr;
    SDL_Cursor* m_pArrow = nullptr;
    Uint32 m_dwPostEvent = (Uint32)-1;
    bool m_bHeadless = false;
    CMessageQueue m_Queue;
    CFrameFence m_Fence;
};

bool CSdlBackend::Init()
{
    // Under X11 SDL would take GLX; the engine draws through EGL.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // The engine minimises its full-screen window itself on focus loss.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Falls back to the offscreen driver only when no driver was named and neither display
    // variable is set, so the program can start on a machine without a screen.
    const char* driver = getenv("SDL_VIDEODRIVER");
    if ((!driver || !*driver) && !getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return false;
    }
    const char* current = SDL_GetCurrentVideoDriver();
    // Asks SDL which driver is really in use, so an offscreen driver chosen through the
    // environment counts as headless too.
    m_bHeadless = current && strcmp(current, "offscreen") == 0;
    // Reserves one event number for PostMessage. SDL returns (Uint32)-1 when none is left, the
    // value PostMessage checks for.
    m_dwPostEvent = SDL_RegisterEvents(1);
    return true;
}

void CSdlBackend::Shutdown()
{
    // The context goes before its window and SDL_Quit comes last, since the other calls still need
    // SDL. After a normal run RunShell has already released both, and these calls find null
    // handles.
    DestroyContext();
    DestroyWindow();
    if (m_pArrow) {
        SDL_FreeCursor(m_pArrow);
        m_pArrow = nullptr;
    }
    SDL_Quit();
}

bool CSdlBackend::CreateWindow(const char* szTitle, int x, int y, int w, int h, bool bPositioned, bool bFullscreen)
{
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    // Full screen here is a borderless window, not an SDL full-screen mode, so the caller must
    // pass a size and position that cover the display.
    if (bFullscreen)
        flags |= SDL_WINDOW_BORDERLESS;
    if (!bPositioned)
        x = y = SDL_WINDOWPOS_UNDEFINED;
    m_pWindow = SDL_CreateWindow(szTitle, x, y, w, h, flags);
    if (!m_pWindow) {
        fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
        return false;
    }
    SDL_ShowWindow(m_pWindow);
    return true;
}

void CSdlBackend::DestroyWindow()
{
    if (m_pWindow) {
        SDL_DestroyWindow(m_pWindow);
        m_pWindow = nullptr;
    }
}

void CSdlBackend::SetTitle(const char* szTitle)
{
    if (m_pWindow)
        SDL_SetWindowTitle(m_pWindow, szTitle);
}

void CSdlBackend::SetBordered(bool bBordered)
{
    if (m_pWindow)
        SDL_SetWindowBordered(m_pWindow, bBordered ? SDL_TRUE : SDL_FALSE);
}

void CSdlBackend::PlaceWindow(int x, int y, int w, int h)
{
    if (!m_pWindow)
        return;
    SDL_SetWindowSize(m_pWindow, w, h);
    SDL_SetWindowPosition(m_pWindow, x, y);
}

void CSdlBackend::ShowWindow(bool bShow)
{
    if (!m_pWindow)
        return;
    if (bShow) {
        SDL_ShowWindow(m_pWindow);
        // SDL_ShowWindow does not bring back a minimised window, so it is restored as well.
        SDL_RestoreWindow(m_pWindow);
    } else {
        SDL_HideWindow(m_pWindow);
    }
}

void CSdlBackend::MinimizeWindow()
{
    if (m_pWindow)
        SDL_MinimizeWindow(m_pWindow);
}

bool CSdlBackend::GetClientSize(int* w, int* h) const
{
    if (!m_pWindow)
        return false;
    // Gives drawable pixels, which can exceed the window size on a scaled display. WM_SIZE and
    // PointerParam use the same unit.
    SDL_GL_GetDrawableSize(m_pWindow, w, h);
    return true;
}

bool CSdlBackend::GetClientPosition(int* x, int* y) const
{
    if (!m_pWindow)
        return false;
    SDL_GetWindowPosition(m_pWindow, x, y);
    return true;
}

void CSdlBackend::GetFrameSize(int* left, int* top, int* right, int* bottom) const
{
    *left = *top = *right = *bottom = 0;
    // SDL takes the borders in the order top, left, bottom, right, unlike this method. A driver
    // that cannot report them gives a frame of zeros.
    if (m_pWindow && SDL_GetWindowBordersSize(m_pWindow, top, left, bottom, right) != 0)
        *left = *top = *right = *bottom = 0;
}

tagDISPLAYRECT CSdlBackend::GetDisplayRect() const
{
    // Before a window exists the first display is used. If SDL cannot name its bounds, the result
    // is 1024x768 at the origin, so callers get a usable size in either case.
    int index = m_pWindow ? SDL_GetWindowDisplayIndex(m_pWindow) : 0;
    SDL_Rect r;
    if (index < 0 || SDL_GetDisplayBounds(index, &r) != 0)
        return tagDISPLAYRECT{0, 0, 1024, 768};
    return tagDISPLAYRECT{r.x, r.y, r.w, r.h};
}

void CSdlBackend::CaptureMouse(bool bCapture)
{
    if (!m_bHeadless)
        SDL_CaptureMouse(bCapture ? SDL_TRUE : SDL_FALSE);
}

void CSdlBackend::SetArrowCursor()
{
    // Created at the first request and kept for later ones; Shutdown frees it.
    if (!m_pArrow)
        m_pArrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (m_pArrow)
        SDL_SetCursor(m_pArrow);
}

void CSdlBackend::PrepareContext(int iColorBits)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    // Above 16 bits each colour channel asks for 8 bits; at 16 or fewer the split is 5, 6 and 5.
    // These are minimum sizes, so SDL may choose a deeper format.
    bool deep = iColorBits > 16;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, deep ? 8 : 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, deep ? 8 : 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, deep ? 8 : 5);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// The colour depth is ignored here because PrepareContext has already handed it to SDL.
bool CSdlBackend::CreateContext(int /*iColorBits*/, int iSwapInterval)
{
    if (!m_pWindow)
        return false;
    m_Context = SDL_GL_CreateContext(m_pWindow);
    if (!m_Context) {
        fprintf(stderr, "SDL_GL_CreateContext: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(m_pWindow, m_Context);
    SDL_GL_SetSwapInterval(iSwapInterval);
    // Started only once the new context is current; DestroyContext stops it before letting the
    // context go.
    m_Fence.Start();
    pfnGetGLProc = SDL_GL_GetProcAddress; // the renderer's optional entry points
    return true;
}

void CSdlBackend::DestroyContext()
{
    if (m_Context) {
        m_Fence.Stop();
        SDL_GL_MakeCurrent(m_pWindow, nullptr);
        SDL_GL_DeleteContext(m_Context);
        m_Context = nullptr;
    }
}

void CSdlBackend::SwapBuffers()
{
    // Does nothing without both handles, so the fence hears only of frames that were handed to
    // SDL.
    if (m_pWindow && m_Context) {
        SDL_GL_SwapWindow(m_pWindow);
        m_Fence.Presented();
    }
}

void CSdlBackend::DescribeContext(char* szOut, size_t cap) const
{
    typedef const unsigned char* (*PFNGETSTRING)(unsigned int);
    // Looked up at run time through SDL, and only with a context. Without one, or if a string is
    // missing, that part of the text becomes "?".
    PFNGETSTRING getString = m_Context ? (PFNGETSTRING)SDL_GL_GetProcAddress("glGetString") : nullptr;
    const char* version = getString ? (const char*)getString(0x1F02) : nullptr;
    const char* renderer = getString ? (const char*)getString(0x1F01) : nullptr;
    StrFormat(szOut, cap, "EGL on %s, GL %s, %s", SDL_GetCurrentVideoDriver(), version ? version : "?",
              renderer ? renderer : "?");
}

void CSdlBackend::Queue(DWORD dwMessage, QWORD w, int64_t l)
{
    m_Queue.Push(tagOSMSG{dwMessage, w, l});
}

int64_t CSdlBackend::PointerParam(int x, int y) const
{
    // SDL reports window points; the client size is in pixels.
    int ww = 0, wh = 0, pw = 0, ph = 0;
    if (m_pWindow) {
        SDL_GetWindowSize(m_pWindow, &ww, &wh);
        SDL_GL_GetDrawableSize(m_pWindow, &pw, &ph);
    }
    // Scales by pixels over points, multiplying first to keep precision: x 100 in a window 800
    // points and 1600 pixels wide gives 100 * 1600 / 800 = 200. The check avoids dividing by zero
    // when there is no window or it has no size.
    if (ww > 0 && wh > 0 && pw > 0 && ph > 0) {
        x = x * pw / ww;
        y = y * ph / wh;
    }
    return PackWords(x, y);
}


void CSdlBackend::Translate(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_QUIT:
        // SDL can send both a window close and a quit event when the last window closes, so two
        // WM_CLOSE messages may follow one click.
        Queue(WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: Queue(WM_SETFOCUS, 0, 0); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: Queue(WM_KILLFOCUS, 0, 0); break;
        case SDL_WINDOWEVENT_CLOSE: Queue(WM_CLOSE, 0, 0); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            int w = 0, h = 0;
            // Reads the size in pixels from the window, because the event itself carries window
            // points.
            GetClientSize(&w, &h);
            Queue(WM_SIZE, 0, PackWords(w, h));
            break;
        }
        default: break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        DWORD vk = SdlKeyToVirtualKey(e.key.keysym.sym);
        // Keys without a virtual-key code give no message.
        if (!vk)
            break;
        // Puts the low 8 bits of the scancode in bits 16 to 23 and a count of 1 at the bottom:
        // scancode 4 gives 0x40001. The repeat and Alt flags are added after this.
        int64_t l = ((int64_t)(e.key.keysym.scancode & 0xFF) << 16) | 1;
        if (e.key.repeat)
            l |= KEYMSG_REPEAT;
        bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        if (alt)
            l |= KEYMSG_ALT;
        if (e.type == SDL_KEYUP) {
            // A release is sent as WM_KEYUP even with Alt held; only presses have a separate
            // system message.
            Queue(WM_KEYUP, vk, l);
            break;
        }
        Queue(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, l);
        // Typed text comes as text events; these three edit keys as characters.
        if (OSEnv.bTextInput && !alt && (vk == VK_BACK || vk == VK_RETURN || vk == VK_ESCAPE))
            Queue(WM_CHAR, vk, l);
        break;
    }
    case SDL_TEXTINPUT: {
        // The window procedure takes UTF-16 units, a surrogate pair for characters past 0xFFFF.
        char16_t units[SDL_TEXTINPUTEVENT_TEXT_SIZE + 1];
        int n = Utf8ToUtf16(e.text.text, units, (int)sizeof(units));
        for (int i = 0; i < n; ++i)
            Queue(WM_CHAR, units[i], 1);
        break;
    }
    case SDL_MOUSEMOTION:
        Queue(WM_MOUSEMOVE, 0, PointerParam(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        DWORD msg;
        switch (e.button.button) {
        case SDL_BUTTON_LEFT: msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case SDL_BUTTON_RIGHT: msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        case SDL_BUTTON_MIDDLE: msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        // Extra buttons have no message here, and leaving now keeps msg from being used unset.
        default: return;
        }
        Queue(msg, 0, PointerParam(e.button.x, e.button.y));
        break;
    }
    case SDL_MOUSEWHEEL: {
        // SDL reverses the sign under "natural" scrolling; this turns it back, so a given wheel
        // direction always has the same sign.
        int y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        // The turn goes in the high half of the first parameter as a signed 16-bit value, in steps
        // of WHEEL_DELTA per notch.
        Queue(WM_MOUSEWHEEL, (QWORD)PackWords(0, y * WHEEL_DELTA), 0);
        break;
    }
    default:
        // Tested here and not as a case label, because the event number is known only at run time.
        // Unpacks the three fields that PostMessage filled.
        if (e.type == m_dwPostEvent)
            Queue((DWORD)e.user.code, (QWORD)(uintptr_t)e.user.data1, (int64_t)(intptr_t)e.user.data2);
        break;
    }
}

bool CSdlBackend::PeekMessage(tagOSMSG* pMsg)
{
    SDL_Event e;
    // Reads from SDL only while the own queue is empty, and goes on past events that give no
    // message. False therefore means that both queues were empty.
    while (m_Queue.Empty() && SDL_PollEvent(&e))
        Translate(e);
    return m_Queue.Pop(pMsg);
}

void CSdlBackend::WaitMessage(int iMilliseconds)
{
    // Messages already translated must not wait for a new SDL event.
    if (!m_Queue.Empty())
        return;
    SDL_Event e;
    // Translates a single event, which may yield no message, so a return does not promise that
    // PeekMessage will find one.
    if (SDL_WaitEventTimeout(&e, iMilliseconds))
        Translate(e);
}

bool CSdlBackend::PostMessage(const tagOSMSG& msg)
{
    if (m_dwPostEvent == (Uint32)-1)
        return false;
    SDL_Event e;
    SDL_zero(e);
    e.type = m_dwPostEvent;
    e.user.code = (Sint32)msg.dwMessage;
    // The parameters travel inside pointer fields, so they keep only as many bits as a pointer
    // has.
    e.user.data1 = (void*)(uintptr_t)msg.wParam;
    e.user.data2 = (void*)(intptr_t)msg.lParam;
    // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative value on
    // error; only the first counts as posted.
    return SDL_PushEvent(&e) == 1;
}

// A test setting: KEVA_BOX_ANSWER=ok|cancel|yes|no|none answers every box unseen.
static int ScriptedAnswer()
{
    const char* a = getenv("KEVA_BOX_ANSWER");
    // The value -2 tells ShowMessageBox that no answer is set. A set but unknown word gives
    // BOXANSWER_NONE, the same as "none".
    if (!a || !*a)
        return -2;
    if (StrICmp(a, "ok") == 0) return BOXANSWER_OK;
    if (StrICmp(a, "cancel") == 0) return BOXANSWER_CANCEL;
    if (StrICmp(a, "yes") == 0) return BOXANSWER_YES;
    if (StrICmp(a, "no") == 0) return BOXANSWER_NO;
    return BOXANSWER_NONE;
}

int CSdlBackend::ShowMessageBox(const char* szTitle, const char* szText, int iKind, int iButtons)
{
    int scripted = ScriptedAnswer();
    if (scripted != -2) {
        fprintf(stderr, "%s: %s\n", szTitle, szText);
        return scripted;
    }
    // Checked after the scripted answer, so a run without a display can still be given answers.
    if (m_bHeadless)
        return BOXANSWER_FAILED;
    SDL_MessageBoxButtonData buttons[2];
    int n = 0;
    switch (iButtons) {
    case 1:
        // The button ids are the BOXANSWER values themselves, so the pressed id can be returned as
        // it is. Return picks the first button and Escape the second; the single OK button takes
        // both keys.
        buttons[n++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, BOXANSWER_YES, "Yes"};
        buttons[n++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, BOXANSWER_NO, "No"};
        break;
    case 2:
        buttons[n++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, BOXANSWER_OK, "OK"};
        buttons[n++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, BOXANSWER_CANCEL, "Cancel"};
        break;
    default:
        buttons[n++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                        BOXANSWER_OK, "OK"};
        break;
    }
    SDL_MessageBoxData data;
    SDL_zero(data);
    data.flags = iKind == 3 ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    data.window = m_pWindow;
    data.title = szTitle;
    data.message = szText;
    data.numbuttons = n;
    data.buttons = buttons;
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0)
        return BOXANSWER_FAILED;
    // SDL leaves -1 when the box is closed without choosing a button.
    return pressed < 0 ? BOXANSWER_NONE : pressed;
}

bool CSdlBackend::OpenUrl(const char* szUrl)
{
    return SDL_OpenURL(szUrl) == 0;
}

} // namespace

CShellBackend* NewSdlBackend()
{
    // Allocated with new and not yet started. It has to be stored in pBackend before RunShell,
    // which calls Init itself and returns 1 if there is no back-end.
    return new CSdlBackend;
}
