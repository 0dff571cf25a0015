#pragma once
// The window layer as the rest of the engine sees it: message kinds and key
// codes of the neutral message record, and the services the host provides.
#include <cstdio>

#include "Env.h"

// Message kinds of tagOSMSG (Windows values, so w and l read as there).
enum : DWORD {
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_CLOSE = 0x0010,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MOUSEWHEEL = 0x020A,
    WM_MEDIAEVENT = 5001,
};

// Key messages: bit 29 of l is the Alt context, bit 30 marks a repeat.
constexpr int64_t KEYMSG_ALT = 1ll << 29;
constexpr int64_t KEYMSG_REPEAT = 1ll << 30;
// A wheel notch in the high word of w.
constexpr int WHEEL_DELTA = 120;

// Virtual keys the window procedure and the key table use.
enum : DWORD {
    VK_BACK = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18,
    VK_PAUSE = 19,
    VK_CAPITAL = 20,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_SNAPSHOT = 44,
    VK_INSERT = 45,
    VK_DELETE = 46,
    VK_NUMPAD0 = 96,
    VK_MULTIPLY = 106,
    VK_ADD = 107,
    VK_SUBTRACT = 109,
    VK_DECIMAL = 110,
    VK_DIVIDE = 111,
    VK_F1 = 112,
    VK_F4 = 115,
    VK_NUMLOCK = 144,
    VK_SCROLL = 145,
    VK_LSHIFT = 160,
    VK_RSHIFT = 161,
    VK_LCONTROL = 162,
    VK_RCONTROL = 163,
    VK_OEM_1 = 186,      // ;
    VK_OEM_PLUS = 187,   // =
    VK_OEM_COMMA = 188,  // ,
    VK_OEM_MINUS = 189,  // -
    VK_OEM_PERIOD = 190, // .
    VK_OEM_2 = 191,      // /
    VK_OEM_3 = 192,      // `
    VK_OEM_4 = 219,      // [
    VK_OEM_5 = 220,      // backslash
    VK_OEM_6 = 221,      // ]
    VK_OEM_7 = 222,      // '
};

// Window and size.
bool ChooseWindowMode(void* hWnd);
void ApplyWindowMode(void* hWnd);
void OnScreenSize(DWORD dwWidth, DWORD dwHeight, float fAspect);
void OnResize(DWORD dwWidth, DWORD dwHeight);
bool GetClientSize(DWORD* pdwWidth, DWORD* pdwHeight);
void* GetWindowHandle();
void* GetInstanceHandle();
void SetWindowTitle(const char* szTitle);
// Presents the frame the renderer drew (the shell does not swap by itself).
void PresentAppFrame();

// Input from the window procedure.
void OnKeyDown(DWORD dwVirtualKey);
void OnKeyUp(DWORD dwVirtualKey);
void OnChar(DWORD dwChar);
void OnMouseWheel(float fNotches);
void SetPointer(int iButtonsA, int xA, int yA, int iButtonsB, int xB, int yB);
void OnScreenshotKey();

// Text entry.
void BeginTextInput();
void EndTextInput();
void SetTextInput(const char* szText, DWORD bActive);

// Services. Box kinds: 2 question, 3 error, else information;
// buttons: 0 OK, 1 Yes and No, 2 OK and Cancel.
void ShowSystemMessageBox(const char* szText, int iKind, int iButtons, PFNBOXRESULT pfnCallback);
void PostOnScreenMessage(const char* szText);
void OpenUrl(const char* szUrl);
bool SendMail(const char* szAddress, const char* szSubject, const char* szBody);
bool RunChildProgram(const char* szProgram, const char* szArguments);
// The external shader compiler: the command line split at blanks (no shell),
// run in OSEnv.szBaseDir + "Data/Shaders" with its input at its end and its
// output and errors logged as text. The exit code (128 + the signal that
// ended it); 2 when it cannot start.
int RunShaderCompiler(const char* szCommandLine);
// Logs the child's output from the pipe until it ends, dispatching window
// messages meanwhile; its result as RunShaderCompiler gives it.
int PumpCompilerOutput(int iPid, int fd);
typedef DWORD (*PFNTHREADPROC)(void* pArg);
void* StartThread(PFNTHREADPROC pfnProc, void* pArg);
void SleepMs(DWORD dwMilliseconds);
void PlatformMenuHook();
// Files: a save reaches the disk before it replaces the old file, and its
// temporary name carries the process number, so that leftovers of a killed
// save can be told from another process's save in progress.
bool SyncFileToDisk(FILE* pStream);
void SyncFolderToDisk(const char* szFolder);
DWORD GetProcessNumber();
bool IsProcessRunning(DWORD dwProcess);
// Queues a message for the main thread's window procedure (any thread).
bool PostAppMessage(DWORD dwMessage, QWORD wParam, int64_t lParam);
