/*
 * Connects the engine to the shell loop. RunShell gets its object from NewApplication, which also
 * stores it in pApp, then calls InitApplication before a window exists, InitView and ReleaseView
 * around each life of the context, and RenderScene for each frame. InitApplication settles options
 * and window mode in OSEnv, then copies them into the preferences, from which RunShell takes
 * colour depth and swap interval.
 */
#include "OSWrap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "App.h"
#include "AppWindow.h"
#include "CmdLine.h"
#include "CmdOptions.h"
#include "Language.h"
#include "GameHooks.h"
#include "ShellBackend.h"
#include "StringUtil.h"
#include "Window.h"

PVRShell* NewApplication()
{
    OSWrap* app = new OSWrap;
    pApp = app;
    return app;
}

OSWrap::OSWrap()
{
}

OSWrap::~OSWrap()
{
    // Clears the global only while it still names this object, so a newer one is kept.
    if (pApp == this)
        pApp = nullptr;
}

bool OSWrap::InitApplication()
{
    PVRShellSet(prefAppName, AppInfo.szAppCode);
    PVRShellSet(prefNoShellSwapBuffer, true);

    const char* cmdLine = ReadCmdFile();
    if (cmdLine)
        PVRShellPrependCommandLine(cmdLine);

    // Later pairs win: the command file, then the option file, then the real
    // command line.
    int swapInterval = (int)ApplyCmdOptions(PVRShellGetCommandLineOpt(0), PVRShellGet(prefCommandLineOptNum));

    char lang[16];
    GetSystemLanguage(lang, sizeof(lang));
    SetPlatformInfo(9, 1, lang, "", "");

    StrCopy(OSEnv.szCmdLine, PVRShellGetCommandLine());

    OSEnv.dwPlatform = PLATFORM_DEFAULT;
    OSEnv.dwWidth = AppInfo.dwWidth;
    OSEnv.dwHeight = AppInfo.dwHeight;
    OSEnv.dwColorBits = AppInfo.dwColorBits;

    PVRShellSet(prefFullScreen, ChooseWindowMode(nullptr));
    OnScreenSize(AppInfo.dwWidth, AppInfo.dwHeight, (float)AppInfo.dwWidth / (float)AppInfo.dwHeight);

    if (!OSEnv.bFullscreen) {
        RecomputeWindowedSize();
        // Read again after RecomputeWindowedSize, so that OSEnv and the preferences set below
        // agree on the windowed size.
        OSEnv.dwWidth = AppInfo.dwWidth;
        OSEnv.dwHeight = AppInfo.dwHeight;
        OSEnv.dwColorBits = AppInfo.dwColorBits;
    }

    PVRShellSet(prefWidth, (int)OSEnv.dwWidth);
    PVRShellSet(prefHeight, (int)OSEnv.dwHeight);
    PVRShellSet(prefColorBits, (int)OSEnv.dwColorBits);
    PVRShellSet(prefSwapInterval, swapInterval);
    OnResize(OSEnv.dwWidth, OSEnv.dwHeight);
    return true;
}

// False after a failed start, so that a launcher sees the failure in the
// exit code; the orderly quit ends with 0.
bool OSWrap::QuitApplication()
{
    return OSEnv.dwExitCode == 0;
}

bool OSWrap::InitView()
{
    // RunShell has already tested this preference in the current pass, so setting it here acts on
    // a repeated pass only.
    PVRShellSet(prefShowInfo, true);
    char info[512];
    if (pBackend) {
        pBackend->DescribeContext(info, sizeof(info));
        PVRShellOutputDebug("%s\n", info);
    }
    PVRShellOutputDebug("\r\n");
    InitEngine();
    return true;
}

bool OSWrap::ReleaseView()
{
    // Has to run while the context still exists; RunShell destroys it right after this callback.
    ShutdownEngine();
    return true;
}

bool OSWrap::RenderScene()
{
    if (!OSEnv.bQuit) {
        PumpMessages();
        TickFrame();
    }
    return !OSEnv.bQuit;
}

void OSWrap::PumpMessages()
{
    while (pBackend && pBackend->PeekMessage(&OSEnv.Msg))
        DispatchShellMessage(OSEnv.Msg);

    // One key at most is pending and a match clears it, so a pump sets at most one of these flags.
    if (PVRShellIsKeyPressed(SHELLKEY_QUIT))
        OSEnv.dwBackKey = 1;
    else if (PVRShellIsKeyPressed(SHELLKEY_SELECT))
        OSEnv.dwSelectKey = 1;
    else if (PVRShellIsKeyPressed(SHELLKEY_ACTION))
        OSEnv.bShellAction = 1;

    const tagSHELLPOINTER& p = m_pShellInit->Pointer;
    // Normalised to pixels: fX 0.5 at a width of 800 gives 400.
    int x = (int)(p.fX * (float)OSEnv.dwWidth);
    int y = (int)(p.fY * (float)OSEnv.dwHeight);
    SetPointer((p.dwButtons & PTRBTN_LEFT) ? 2 : 0, x, y, (p.dwButtons & PTRBTN_RIGHT) ? 2 : 0, x, y);
}

void CallPumpMessages()
{
    if (pApp)
        pApp->PumpMessages();
}
