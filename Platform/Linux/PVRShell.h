#pragma once
// The platform shell: program entry, preferences, option list and the
// main-loop states that call the application object's callbacks.
#include "CmdLine.h"
#include "Env.h"

enum prefNameBoolEnum {
    prefFullScreen = 0,
    prefShowInfo = 13,          // print the GL and EGL information
    prefNoShellSwapBuffer = 14, // the application presents its frames itself
    prefBoolCount = 16,
};

enum prefNameIntEnum {
    prefWidth = 0,
    prefHeight,
    prefColorBits,
    prefSwapInterval,
    prefPositionX,
    prefPositionY,
    prefInitRepeats = 8,
    prefCommandLineOptNum = 10,
    prefIntCount = 12,
};

enum prefNameStrEnum {
    prefAppName = 0,
    prefReadPath,
    prefWritePath,
    prefStrCount,
};

// The pending shell key.
enum : DWORD {
    SHELLKEY_NONE = 0,
    SHELLKEY_QUIT = 1,   // Esc
    SHELLKEY_SELECT = 2, // Tab
    SHELLKEY_ACTION = 3, // Alt+Enter
    SHELLKEY_1 = 4,
    SHELLKEY_2 = 5,
    SHELLKEY_UP = 6,
    SHELLKEY_DOWN = 7,
    SHELLKEY_LEFT = 8,
    SHELLKEY_RIGHT = 9,
};

// Button-state bits some keys set in the shell record.
enum : DWORD {
    KEYBTN_ENTER = 0x1,
    KEYBTN_BACK = 0x2,
    KEYBTN_LEFT = 0x4,
    KEYBTN_RIGHT = 0x8,
    KEYBTN_UP = 0x10,
    KEYBTN_DOWN = 0x20,
    KEYBTN_A = 0x40,
    KEYBTN_X = 0x80,
    KEYBTN_S = 0x100,
    KEYBTN_Z = 0x200,
    KEYBTN_Q = 0x400,
    KEYBTN_W = 0x1000,
};

// Pointer buttons.
enum : DWORD {
    PTRBTN_LEFT = 1,
    PTRBTN_RIGHT = 2,
    PTRBTN_MIDDLE = 4,
};

struct tagSHELLPOINTER {
    float fX, fY;      // normalised to the client area
    float fWheel;      // notches of the last wheel turn
    DWORD bInside;     // the pointer lies in the client area
    DWORD dwButtons;   // PTRBTN_*
};

// The shell's internal record.
struct tagSHELLINIT {
    void* hWnd;
    void* hDC;
    void* hInstance;
    DWORD dwPendingKey;
    BYTE bHasFocus;
    BYTE bQuit;
    DWORD dwKeyButtons;
    tagSHELLPOINTER Pointer;
    bool bPositionSet;
};

class PVRShell {
public:
    PVRShell();
    virtual ~PVRShell();

    virtual bool InitApplication() { return true; }
    virtual bool QuitApplication() { return true; }
    virtual bool InitView() { return true; }
    virtual bool ReleaseView() { return true; }
    virtual bool RenderScene() { return true; }

    bool PVRShellSet(prefNameBoolEnum pref, bool value);
    bool PVRShellSet(prefNameIntEnum pref, int value);
    bool PVRShellSet(prefNameStrEnum pref, const char* value);
    bool PVRShellGet(prefNameBoolEnum pref) const;
    int PVRShellGet(prefNameIntEnum pref) const;
    const char* PVRShellGet(prefNameStrEnum pref) const;

    // The parsed options (count in prefCommandLineOptNum) and the whole text.
    const tagCMDOPTION* PVRShellGetCommandLineOpt(int i) const;
    const char* PVRShellGetCommandLine() const;
    // Places text ahead of the command line and parses the whole text again.
    bool PVRShellPrependCommandLine(const char* szText);

    // Takes the pending shell key when it is this one.
    bool PVRShellIsKeyPressed(DWORD dwKey);
    void PVRShellOutputDebug(const char* szFormat, ...) __attribute__((format(printf, 2, 3)));

    tagSHELLINIT* m_pShellInit;

private:
    friend int RunShell(int argc, char** argv);
    bool SetCommandLine(const char* szText);

    bool m_bPrefs[prefBoolCount];
    int m_iPrefs[prefIntCount];
    char m_szPrefs[prefStrCount][260];
    char* m_pszCmdLine;
    CCmdLine m_Options;
    tagSHELLINIT m_ShellInit;
};

// Made by the application; null when it cannot be allocated.
PVRShell* NewApplication();

// The window set-up the shell calls (the window layer's).
bool CreateAppWindow(PVRShell* pShell);
void DestroyAppWindow(PVRShell* pShell);
// The shell the window layer serves (set by RunShell).
extern PVRShell* pShell;

// Runs the whole shell on pBackend: 0 at a normal end, 1 when its set-up fails.
int RunShell(int argc, char** argv);
// Dispatches one message to the window procedure.
int64_t DispatchShellMessage(const tagOSMSG& msg);
