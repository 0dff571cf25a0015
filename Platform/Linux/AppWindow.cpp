// The window layer: the one application window, its procedure, the window
// size and full-screen logic, and the small desktop services.
#include "AppWindow.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "App.h"
#include "CrashHandler.h"
#include "GameHooks.h"
#include "HostPaths.h"
#include "Log.h"
#include "Memory.h"
#include "PVRShell.h"
#include "RenderState.h"
#include "Renderer.h"
#include "ShellBackend.h"
#include "StringUtil.h"
#include "WMFile.h"
#include "Window.h"

extern char** environ;

static tagSHELLINIT* pInit; // the shell's record, from the create message
static bool bRememberedWindowed;
static DWORD dwWindowedWidth, dwWindowedHeight;
static int iOuterWidth, iOuterHeight;
static tagDISPLAYRECT Monitor;
static bool bSystemBoxOpen;

void ResetWindowState()
{
    pInit = nullptr;
    bRememberedWindowed = false;
    dwWindowedWidth = dwWindowedHeight = 0;
    iOuterWidth = iOuterHeight = 0;
    Monitor = tagDISPLAYRECT();
    bSystemBoxOpen = false;
}

bool IsSystemBoxOpen()
{
    return bSystemBoxOpen;
}

static void GetFrame(int* left, int* top, int* right, int* bottom)
{
    *left = *top = *right = *bottom = 0;
    if (pBackend)
        pBackend->GetFrameSize(left, top, right, bottom);
}

void RecomputeWindowedSize()
{
    int l, t, r, b;
    GetFrame(&l, &t, &r, &b);
    iOuterWidth = (int)AppInfo.dwWidth + l + r;
    iOuterHeight = (int)AppInfo.dwHeight + t + b;
}

bool ChooseWindowMode(void* /*hWnd*/)
{
    if (!bRememberedWindowed) {
        bRememberedWindowed = true;
        dwWindowedWidth = AppInfo.dwWidth;
        dwWindowedHeight = AppInfo.dwHeight;
    }
    if (pBackend)
        Monitor = pBackend->GetDisplayRect();
    if (OSEnv.bFullscreen) {
        AppInfo.dwWidth = (DWORD)Monitor.w;
        AppInfo.dwHeight = (DWORD)Monitor.h;
        iOuterWidth = Monitor.w;
        iOuterHeight = Monitor.h;
    } else {
        AppInfo.dwWidth = dwWindowedWidth;
        AppInfo.dwHeight = dwWindowedHeight;
        RecomputeWindowedSize();
    }
    OSEnv.bFullscreenActive = OSEnv.bFullscreen;
    return OSEnv.bFullscreen != 0;
}

void ApplyWindowMode(void* /*hWnd*/)
{
    if (!pBackend || !pBackend->HasWindow())
        return;
    Monitor = pBackend->GetDisplayRect();
    if (OSEnv.bFullscreenActive) {
        pBackend->SetBordered(false);
        pBackend->PlaceWindow(Monitor.x, Monitor.y, iOuterWidth, iOuterHeight);
    } else {
        pBackend->SetBordered(true);
        int l, t, r, b;
        GetFrame(&l, &t, &r, &b);
        int x = Monitor.x + (Monitor.w - iOuterWidth) / 2;
        int y = Monitor.y + (Monitor.h - iOuterHeight) / 2;
        pBackend->PlaceWindow(x + l, y + t, iOuterWidth - l - r, iOuterHeight - t - b);
    }
    pBackend->ShowWindow(true);
}

void MinimizeAppWindow()
{
    if (pBackend && pBackend->HasWindow())
        pBackend->MinimizeWindow();
}

void SetArrowCursor()
{
    if (pBackend && pBackend->HasWindow())
        pBackend->SetArrowCursor();
}

bool CreateAppWindow(PVRShell* shell)
{
    if (!pBackend)
        return false;
    tagSHELLINIT* init = shell->m_pShellInit;
    const char* title = shell->PVRShellGet(prefAppName);
    int w = shell->PVRShellGet(prefWidth);
    int h = shell->PVRShellGet(prefHeight);
    bool ok;
    if (shell->PVRShellGet(prefFullScreen)) {
        ok = pBackend->CreateWindow(title, 0, 0, w, h, false, true);
    } else {
        ok = pBackend->CreateWindow(title, shell->PVRShellGet(prefPositionX), shell->PVRShellGet(prefPositionY), w, h,
                                    init->bPositionSet, false);
    }
    if (!ok)
        return false;
    init->hWnd = pBackend->WindowHandle();
    WindowProc(init->hWnd, WM_CREATE, 0, (int64_t)(intptr_t)init);
    ApplyWindowMode(init->hWnd);
    init->hDC = init->hWnd;
    int x, y;
    if (pBackend->GetClientPosition(&x, &y)) {
        shell->PVRShellSet(prefPositionX, x);
        shell->PVRShellSet(prefPositionY, y);
        init->bPositionSet = true;
    }
    return true;
}

void DestroyAppWindow(PVRShell* shell)
{
    tagSHELLINIT* init = shell->m_pShellInit;
    if (!pBackend || !pBackend->HasWindow())
        return;
    WindowProc(init->hWnd, WM_DESTROY, 0, 0);
    pBackend->DestroyWindow();
    init->hWnd = init->hDC = nullptr;
}

void OnScreenSize(DWORD dwWidth, DWORD dwHeight, float fAspect)
{
    ChooseResolution(dwWidth, dwHeight, fAspect);
}

void OnResize(DWORD dwWidth, DWORD dwHeight)
{
    if (!dwWidth || !dwHeight)
        return;
    OSEnv.dwWidth = dwWidth;
    OSEnv.dwHeight = dwHeight;
    OSEnv.bPortrait = dwHeight >= dwWidth;
    OSEnv.fAspect = (float)dwWidth / (float)dwHeight;
    ResizeScenes(dwWidth, dwHeight, OSEnv.fAspect);
}

bool GetClientSize(DWORD* pdwWidth, DWORD* pdwHeight)
{
    int w = 0, h = 0;
    if (!pBackend || !pBackend->GetClientSize(&w, &h))
        return false;
    *pdwWidth = (DWORD)w;
    *pdwHeight = (DWORD)h;
    return true;
}

void* GetWindowHandle()
{
    return pInit ? pInit->hWnd : nullptr;
}

void* GetInstanceHandle()
{
    return pInit ? pInit->hInstance : nullptr;
}

void SetWindowTitle(const char* szTitle)
{
    if (pBackend && pBackend->HasWindow() && szTitle)
        pBackend->SetTitle(szTitle);
}

void PresentAppFrame()
{
    if (pBackend)
        pBackend->SwapBuffers();
}

void OnScreenshotKey()
{
    RenderState.bScreenshot = 1;
}

static inline WORD LoWord(int64_t v) { return (WORD)(v & 0xFFFF); }
static inline WORD HiWord(int64_t v) { return (WORD)((v >> 16) & 0xFFFF); }

// Stores the pointer position normalised to the client area; false when the
// client area has no size.
static bool StorePointer(int64_t l)
{
    int w = 0, h = 0;
    if (!pBackend || !pBackend->GetClientSize(&w, &h) || w <= 0 || h <= 0)
        return false;
    pInit->Pointer.fX = (float)(int16_t)LoWord(l) / (float)w;
    pInit->Pointer.fY = (float)(int16_t)HiWord(l) / (float)h;
    return true;
}

static bool PointerInside()
{
    const tagSHELLPOINTER& p = pInit->Pointer;
    return p.fX >= 0.0f && p.fX <= 1.0f && p.fY >= 0.0f && p.fY <= 1.0f;
}

// The pointer left the client area: let go of it unless a button still holds it.
static int64_t PointerOutside()
{
    if (!pInit->Pointer.dwButtons)
        pBackend->CaptureMouse(false);
    pInit->Pointer.bInside = 0;
    return 0;
}

static void SetPendingKey(DWORD dwKey, bool bRepeat)
{
    // A held key repeats its message; only the first press is a shell key,
    // so holding Esc cannot quit.
    if (!bRepeat)
        pInit->dwPendingKey = dwKey;
}

static DWORD KeyButtonBit(QWORD vk)
{
    switch (vk) {
    case VK_BACK: return KEYBTN_BACK;
    case VK_RETURN: return KEYBTN_ENTER;
    case VK_LEFT: return KEYBTN_LEFT;
    case VK_UP: return KEYBTN_UP;
    case VK_RIGHT: return KEYBTN_RIGHT;
    case VK_DOWN: return KEYBTN_DOWN;
    case 'A': return KEYBTN_A;
    case 'Q': return KEYBTN_Q;
    case 'S': return KEYBTN_S;
    case 'W': return KEYBTN_W;
    case 'X': return KEYBTN_X;
    case 'Z': return KEYBTN_Z;
    default: return 0;
    }
}

static DWORD ButtonOf(DWORD dwMessage)
{
    switch (dwMessage) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: return PTRBTN_LEFT;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: return PTRBTN_RIGHT;
    default: return PTRBTN_MIDDLE;
    }
}

int64_t WindowProc(void* /*hWnd*/, DWORD dwMessage, QWORD w, int64_t l)
{
    if (dwMessage == WM_CREATE) {
        pInit = (tagSHELLINIT*)(intptr_t)l;
        return 0;
    }
    if (!pInit)
        return 0;
    bool repeat = (l & KEYMSG_REPEAT) != 0;
    switch (dwMessage) {
    case WM_SIZE:
        OnResize(LoWord(l), HiWord(l));
        return 0;
    case WM_DESTROY:
        return 0;
    case WM_SETFOCUS:
        pInit->bHasFocus = 1;
        OnAppResume();
        return 0;
    case WM_KILLFOCUS:
        pInit->bHasFocus = 0;
        OnAppPause(true);
        return 0;
    case WM_CLOSE:
        pInit->bQuit = 1;
        RequestQuit();
        return 0;
    case WM_KEYDOWN:
        switch (w) {
        case VK_TAB: SetPendingKey(SHELLKEY_SELECT, repeat); break;
        case VK_ESCAPE: SetPendingKey(SHELLKEY_QUIT, repeat); break;
        case VK_LEFT: SetPendingKey(SHELLKEY_LEFT, repeat); break;
        case VK_UP: SetPendingKey(SHELLKEY_UP, repeat); break;
        case VK_RIGHT: SetPendingKey(SHELLKEY_RIGHT, repeat); break;
        case VK_DOWN: SetPendingKey(SHELLKEY_DOWN, repeat); break;
        case '1': SetPendingKey(SHELLKEY_1, repeat); break;
        case '2': SetPendingKey(SHELLKEY_2, repeat); break;
        case VK_F4: OnScreenshotKey(); break;
        default: break;
        }
        pInit->dwKeyButtons |= KeyButtonBit(w);
        OnKeyDown((DWORD)w);
        return 0;
    case WM_KEYUP:
        pInit->dwKeyButtons &= ~KeyButtonBit(w);
        OnKeyUp((DWORD)w);
        return 0;
    case WM_CHAR:
        OnChar((DWORD)w);
        return 0;
    case WM_SYSKEYDOWN:
        if (w == VK_RETURN && (l & KEYMSG_ALT))
            SetPendingKey(SHELLKEY_ACTION, repeat);
        return 0;
    case WM_MOUSEMOVE:
        if (!StorePointer(l))
            return 0;
        if (PointerInside()) {
            pInit->Pointer.bInside = 1;
            return 0;
        }
        return PointerOutside();
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        StorePointer(l);
        pBackend->CaptureMouse(true);
        pInit->Pointer.dwButtons |= ButtonOf(dwMessage);
        pInit->Pointer.bInside = 1;
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        pInit->Pointer.dwButtons &= ~ButtonOf(dwMessage);
        if (PointerInside())
            return 0;
        return PointerOutside();
    case WM_MOUSEWHEEL: {
        float notches = (float)(int16_t)HiWord((int64_t)w) / (float)WHEEL_DELTA;
        pInit->Pointer.fWheel = notches;
        OnMouseWheel(notches);
        return 0;
    }
    case WM_MEDIAEVENT:
        HandleGraphNotify(w, l);
        return 0;
    default:
        return 0;
    }
}

int64_t DispatchShellMessage(const tagOSMSG& msg)
{
    return WindowProc(pInit ? pInit->hWnd : nullptr, msg.dwMessage, msg.wParam, msg.lParam);
}

bool PostAppMessage(DWORD dwMessage, QWORD wParam, int64_t lParam)
{
    tagOSMSG msg = {dwMessage, wParam, lParam};
    return pBackend && pBackend->PostMessage(msg);
}

// Maps a box answer to the engine's result: 1 for Yes or OK in the
// two-button boxes, 0 otherwise (always 0 for the OK box).
int BoxResultOf(int iButtons, int iAnswer)
{
    if (iButtons == 1)
        return iAnswer == BOXANSWER_YES;
    if (iButtons == 2)
        return iAnswer == BOXANSWER_OK;
    return 0;
}

void ShowSystemMessageBox(const char* szText, int iKind, int iButtons, PFNBOXRESULT pfnCallback)
{
    OSEnv.pfnBoxResult = pfnCallback;
    OSEnv.bFullscreenActive = 0;
    OSEnv.iBoxResult = -1;
    bSystemBoxOpen = true;
    int answer = pBackend ? pBackend->ShowMessageBox(AppInfo.szAppCode, szText, iKind, iButtons) : BOXANSWER_FAILED;
    bSystemBoxOpen = false;
    if (answer == BOXANSWER_FAILED)
        LogText(szText ? szText : "");
    int result = BoxResultOf(iButtons, answer);
    OSEnv.iBoxResult = result;
    if (pfnCallback)
        pfnCallback(result);
    OSEnv.bFullscreenActive = OSEnv.bFullscreen;
    ResetFrameTimer();
}

void PostOnScreenMessage(const char* szText)
{
    // The text is shown as it stands, never read as a format.
    if (OSEnv.pfnOnScreenMessage && szText)
        OSEnv.pfnOnScreenMessage("%s", szText);
}

void OpenUrl(const char* szUrl)
{
    if (!szUrl || !pBackend)
        return;
    // Only links: anything else could start a program through the desktop.
    if (StrIStartsWith(szUrl, "http://") || StrIStartsWith(szUrl, "https://") || StrIStartsWith(szUrl, "mailto:"))
        pBackend->OpenUrl(szUrl);
}

// Appends szText percent-encoded as a mailto URL wants it (RFC 6068): only
// unreserved characters stay, plus those in szKeep. Escapes are never cut.
// False when the text did not fit.
static bool AppendMailtoPart(char* url, size_t cap, size_t* pLen, const char* szText, const char* szKeep)
{
    static const char kHex[] = "0123456789ABCDEF";
    size_t n = *pLen;
    bool whole = true;
    for (const unsigned char* p = (const unsigned char*)(szText ? szText : ""); *p; ++p) {
        bool plain = (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') ||
                     strchr("-._~", *p) || strchr(szKeep, *p);
        size_t len = plain ? 1 : 3;
        if (n + len >= cap) {
            whole = false;
            break;
        }
        if (plain) {
            url[n++] = (char)*p;
        } else {
            url[n++] = '%';
            url[n++] = kHex[*p >> 4];
            url[n++] = kHex[*p & 15];
        }
    }
    url[n] = 0;
    *pLen = n;
    return whole;
}

bool SendMail(const char* szAddress, const char* szSubject, const char* szBody)
{
    char url[4096] = "mailto:";
    size_t n = strlen(url);
    // The address and the subject must arrive whole; a long body is cut.
    if (!AppendMailtoPart(url, sizeof(url), &n, szAddress, "@") ||
        !AppendMailtoPart(url, sizeof(url), &n, "?subject=", "?=") ||
        !AppendMailtoPart(url, sizeof(url), &n, szSubject, "") ||
        !AppendMailtoPart(url, sizeof(url), &n, "&body=", "&="))
        return false;
    AppendMailtoPart(url, sizeof(url), &n, szBody, "");
    return pBackend && pBackend->OpenUrl(url);
}

// Splits the argument text at blanks into argv after the program path.
static char** BuildArgv(const char* szPath, char* szArgs)
{
    size_t count = 2;
    for (const char* p = szArgs; p && *p; ++p)
        if (*p == ' ')
            ++count;
    count += 1;
    char** argv = (char**)AllocMemory(count * sizeof(char*));
    if (!argv)
        return nullptr;
    size_t n = 0;
    argv[n++] = (char*)szPath;
    for (char* p = szArgs; p && *p;) {
        while (*p == ' ')
            *p++ = 0;
        if (!*p)
            break;
        argv[n++] = p;
        while (*p && *p != ' ')
            ++p;
    }
    argv[n] = nullptr;
    return argv;
}

// One queued window message dispatched, when there is one. Child programs
// run inside such a loop, so the window keeps answering and focus changes
// still pause and resume the engine.
static bool DispatchQueuedMessage()
{
    tagOSMSG msg;
    if (!pBackend || !pBackend->PeekMessage(&msg))
        return false;
    DispatchShellMessage(msg);
    return true;
}

bool RunChildProgram(const char* szProgram, const char* szArguments)
{
    if (!szProgram || !*szProgram)
        return false;
    if (pBackend)
        pBackend->ShowWindow(false);

    // The program lies in this program's own folder, whatever the current one is.
    char path[4096];
    bool ok = szProgram[0] == '/' ? StrFormat(path, sizeof(path), "%s", szProgram)
                                  : StrFormat(path, sizeof(path), "%s%s", GetProgramDir(), szProgram);
    if (szArguments)
        StrFormat(OSEnv.szChildCmdLine, sizeof(OSEnv.szChildCmdLine), "%s %s", path, szArguments);
    else
        StrCopy(OSEnv.szChildCmdLine, path);

    char* args = szArguments ? DuplicateString(szArguments) : nullptr;
    char** argv = ok && (args || !szArguments) ? BuildArgv(path, args) : nullptr;
    pid_t pid = 0;
    bool started = argv && posix_spawn(&pid, path, nullptr, nullptr, argv, environ) == 0;
    FreeMemory(argv);
    FreeMemory(args);

    if (started) {
        for (;;) {
            int status;
            pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid || (r < 0 && errno != EINTR))
                break;
            if (DispatchQueuedMessage())
                continue;
            if (pBackend)
                pBackend->WaitMessage(10);
            else
                SleepMs(10);
        }
    } else {
        LogText("Could NOT start child program");
    }
    if (pBackend)
        pBackend->ShowWindow(true);
    return started;
}

// The exit code of a wait status; a child killed by a signal gives 128 + it.
static int ChildResult(int iStatus)
{
    if (WIFEXITED(iStatus))
        return WEXITSTATUS(iStatus);
    if (WIFSIGNALED(iStatus))
        return 128 + WTERMSIG(iStatus);
    return 1;
}

// The compiler's output on its way to the log: whole lines when they fit.
struct tagCHILDOUTPUT {
    char szText[LOG_MAX_TEXT + 1];
    size_t nText;
};

// Logs the first n bytes as text, without the line break that ends them.
static void LogOutputText(char* pText, size_t n)
{
    if (n > 0 && pText[n - 1] == '\n') {
        --n;
        if (n > 0 && pText[n - 1] == '\r')
            --n;
    }
    pText[n] = 0;
    if (n > 0 && pLog)
        pLog->Print(LOG_MESSAGE, "%s", pText);
}

// Reads what the pipe has and logs it up to its last line break; the rest
// waits for the next chunk, unless one log line is full. False at the end of
// the output (what is left is logged then).
static bool LogCompilerChunk(int fd, tagCHILDOUTPUT& out)
{
    ssize_t n;
    do
        n = read(fd, out.szText + out.nText, LOG_MAX_TEXT - out.nText);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
        LogOutputText(out.szText, out.nText);
        out.nText = 0;
        return false;
    }
    out.nText += (size_t)n;
    size_t nLines = out.nText;
    while (nLines > 0 && out.szText[nLines - 1] != '\n')
        --nLines;
    if (nLines == 0 && out.nText < LOG_MAX_TEXT)
        return true;
    if (nLines == 0)
        nLines = out.nText;
    char cKept = out.szText[nLines];
    LogOutputText(out.szText, nLines);
    out.szText[nLines] = cKept;
    out.nText -= nLines;
    memmove(out.szText, out.szText + nLines, out.nText);
    return true;
}

int PumpCompilerOutput(int iPid, int fd)
{
    tagCHILDOUTPUT* out = (tagCHILDOUTPUT*)AllocMemory(sizeof(tagCHILDOUTPUT));
    if (!out)
        return 1;
    out->nText = 0;
    bool bOpen = true;
    int status = 0;
    for (;;) {
        pid_t r = waitpid(iPid, &status, WNOHANG);
        if (r == iPid)
            break;
        if (r < 0 && errno != EINTR) {
            status = 1 << 8; // not our child: an exit code of 1
            break;
        }
        if (DispatchQueuedMessage())
            continue;
        // A short wait on the pipe between dispatches: a silent child must
        // not stop the window.
        struct pollfd p = {fd, POLLIN, 0};
        if (!bOpen) {
            SleepMs(10);
        } else if (poll(&p, 1, 10) > 0) {
            bOpen = LogCompilerChunk(fd, *out);
        }
    }
    // What the child wrote before it ended is still in the pipe (at most a
    // pipe's buffer). A program it started may hold the pipe open, even go on
    // writing: stop once nothing comes for a while, or after enough chunks.
    int nQuiet = 0;
    for (int nRounds = 0; bOpen && nQuiet < 20 && nRounds < 256; ++nRounds) {
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 10) > 0) {
            bOpen = LogCompilerChunk(fd, *out);
            nQuiet = 0;
        } else {
            ++nQuiet;
        }
    }
    // A grandchild still holding the pipe: what came so far.
    if (bOpen)
        LogOutputText(out->szText, out->nText);
    FreeMemory(out);
    return ChildResult(status);
}

int RunShaderCompiler(const char* szCommandLine)
{
    // The program is the first word; the rest goes through the same splitter
    // as other child programs, never through a shell.
    char* line = DuplicateString(szCommandLine ? szCommandLine : "");
    if (!line)
        return 2;
    char* program = line;
    while (*program == ' ')
        ++program;
    char* args = program;
    while (*args && *args != ' ')
        ++args;
    if (*args)
        *args++ = 0;
    char** argv = *program ? BuildArgv(program, args) : nullptr;

    char dir[sizeof(OSEnv.szBaseDir) + 16];
    int out[2] = {-1, -1}, in[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    bool bActions = posix_spawn_file_actions_init(&actions) == 0;
    bool ok = argv && bActions && StrFormat(dir, sizeof(dir), "%sData/Shaders", OSEnv.szBaseDir) &&
              pipe2(out, O_CLOEXEC) == 0 && pipe2(in, O_CLOEXEC) == 0 &&
              posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO) == 0 &&
              posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO) == 0 &&
              posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO) == 0 &&
              posix_spawn_file_actions_addchdir_np(&actions, dir) == 0;
    pid_t pid = 0;
    // A program or folder that cannot be used fails the spawn itself.
    bool started = ok && posix_spawnp(&pid, program, &actions, nullptr, argv, environ) == 0;
    if (bActions)
        posix_spawn_file_actions_destroy(&actions);
    FreeMemory(argv);
    FreeMemory(line);
    // Nothing is written to the child: it reads the end of its input at once.
    for (int fd : {in[0], in[1], out[1]})
        if (fd >= 0)
            close(fd);
    int result = 2;
    if (started)
        result = PumpCompilerOutput(pid, out[0]);
    else
        LogText("Could NOT start shader compiler");
    if (out[0] >= 0)
        close(out[0]);
    return result;
}

struct tagTHREADSTART {
    PFNTHREADPROC pfnProc;
    void* pArg;
};

static void* ThreadTrampoline(void* p)
{
    tagTHREADSTART start = *(tagTHREADSTART*)p;
    FreeMemory(p);
    void* crashStack = NewThreadCrashStack();
    start.pfnProc(start.pArg);
    DeleteThreadCrashStack(crashStack);
    return nullptr;
}

void* StartThread(PFNTHREADPROC pfnProc, void* pArg)
{
    if (!pfnProc)
        return nullptr;
    tagTHREADSTART* start = (tagTHREADSTART*)AllocMemory(sizeof(tagTHREADSTART));
    if (!start)
        return nullptr;
    start->pfnProc = pfnProc;
    start->pArg = pArg;
    pthread_t thread;
    if (pthread_create(&thread, nullptr, ThreadTrampoline, start) != 0) {
        FreeMemory(start);
        return nullptr;
    }
    // Nothing joins it: its resources go when it ends.
    pthread_detach(thread);
    return (void*)(uintptr_t)thread;
}

void SleepMs(DWORD dwMilliseconds)
{
    struct timespec ts;
    ts.tv_sec = dwMilliseconds / 1000;
    ts.tv_nsec = (long)(dwMilliseconds % 1000) * 1000000L;
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void PlatformMenuHook()
{
}
