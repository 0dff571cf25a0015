// The engine lifecycle: start-up, the frame tick, pause and resume, modal
// loops, the quit paths and shut-down, all on the main thread.
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "App.h"
#include "AppWindow.h"
#include "CameraSet.h"
#include "CollisionManager.h"
#include "CrashHandler.h"
#include "DebugMenu.h"
#include "EngineConfig.h"
#include "FileLayer.h"
#include "GameFlow.h"
#include "GameHooks.h"
#include "GameStart.h"
#include "IniFile.h"
#include "HostPaths.h"
#include "Input.h"
#include "Log.h"
#include "MathLib.h"
#include "Memory.h"
#include "OSWrap.h"
#include "RenderState.h"
#include "RenderTarget.h"
#include "Renderer.h"
#include "RendererHooks.h"
#include "Sequence.h"
#include "Sky.h"
#include "SoundManager.h"
#include "StringUtil.h"
#include "TextTable.h"
#include "Terrain.h"
#include "TextEncoding.h"
#include "Timer.h"
#include "VirtualScreen.h"
#include "WMFile.h"
#include "Window.h"

tagFRAMESTATS FrameStats, LastFrameStats;

// Game states the lifecycle knows.
enum : DWORD {
    STATE_PAUSED = 32,
    STATE_PAUSE_WAIT = 33,
    STATE_RESUMED = 34,
};

// The local folder: <app data>/<maker>/<app>/, else <documents>/<app>/ or
// <temp>/<app>/. One that would not fit falls back to the temporary folder
// rather than being cut into another folder's name.
void BuildLocalDir()
{
    if (!OSEnv.szAppCode[0])
        StrCopy(OSEnv.szAppCode, AppInfo.szAppCode);
    char base[4096];
    bool ok;
    if (GetAppDataDir(base, sizeof(base))) {
        size_t n = strlen(base);
        ok = StrFormat(base + n, sizeof(base) - n, "%s/", AppInfo.szMakerId);
    } else {
        ok = GetDocumentsDir(base, sizeof(base)) || GetTempDir(base, sizeof(base));
    }
    if (ok && StrFormat(OSEnv.szLocalDir, sizeof(OSEnv.szLocalDir), "%s%s/", base, OSEnv.szAppCode))
        return;
    if (GetTempDir(base, sizeof(base)) &&
        StrFormat(OSEnv.szLocalDir, sizeof(OSEnv.szLocalDir), "%s%s/", base, OSEnv.szAppCode))
        return;
    StrFormat(OSEnv.szLocalDir, sizeof(OSEnv.szLocalDir), "/tmp/%s/", OSEnv.szAppCode);
}

// A local folder that cannot be made or written (a file in its place, no
// permission) gives way to one in the temporary folder, as one too long
// does: the log, the settings and a crash report need a place that exists.
static void MakeLocalDir()
{
    if (MakeWritableFolder(OSEnv.szLocalDir))
        return;
    char wanted[sizeof(OSEnv.szLocalDir)];
    StrCopy(wanted, OSEnv.szLocalDir);
    char base[4096];
    bool ok = GetTempDir(base, sizeof(base)) &&
              StrFormat(OSEnv.szLocalDir, sizeof(OSEnv.szLocalDir), "%s%s/", base, OSEnv.szAppCode) &&
              MakeWritableFolder(OSEnv.szLocalDir);
    // The log, made next, writes the line to stderr as well.
    LogEarly(LOG_MESSAGE, "The local folder %s cannot be made or written: %s %s", wanted,
             ok ? "using" : "nothing will be saved, not even in", OSEnv.szLocalDir);
}

#ifdef NDEBUG
static const char kBuildKind[] = "Release Build";
#else
static const char kBuildKind[] = "Debug Build";
#endif

#if defined(__x86_64__)
static const char kArch[] = "x86_64";
#elif defined(__i386__)
static const char kArch[] = "i386";
#elif defined(__aarch64__)
static const char kArch[] = "aarch64";
#else
static const char kArch[] = "unknown";
#endif

// The settings reader works on the renderer's texture switches.
static void ReadEngineConfigIntoRenderState()
{
    tagRENDERSTATE& r = RenderState;
    tagRENDERSWITCHES sw = {r.bDisableDXT != 0, r.bDisablePVR != 0, r.bDisableATC != 0, r.bDisableETC != 0,
                            r.bForcePOW2 != 0};
    ReadEngineConfig(sw);
    r.bDisableDXT = sw.bDisableDXT;
    r.bDisablePVR = sw.bDisablePVR;
    r.bDisableATC = sw.bDisableATC;
    r.bDisableETC = sw.bDisableETC;
    r.bForcePOW2 = sw.bForcePOW2;
}

static void LogBanner()
{
    if (!pLog)
        return;
    pLog->Print(4, "KEVA built on %s %s", __DATE__, __TIME__);
    pLog->Print(4, "%s", kBuildKind);
    pLog->Print(4, "%s", kArch);
    pLog->Print(4, "SDK: %d, %s, %s, %s", (int)OSEnv.dwSdkLevel, OSEnv.bEmulator ? "Emulator" : "Device",
                OSEnv.szRequestedLang, OSEnv.szLangCode);
    pLog->Print(4, "%d CPU core(s)", (int)OSEnv.dwCpuCores);
}

void InitEngine()
{
    if (OSEnv.bInitialized)
        return;
    InstallCrashHandler();
    OSEnv.bInitialized = 1;

    OSEnv.dwCpuCores = (DWORD)GetCpuCoreCount();
    OSEnv.qwCaps = 0;

    BuildLocalDir();
    MakeLocalDir();

    StrFormat(OSEnv.szLogPath, sizeof(OSEnv.szLogPath), "%s%s.log.txt", OSEnv.szLocalDir, AppInfo.szAppCode);
    new CLog(OSEnv.szLogPath, 4);
    LogBanner();
    if (OSEnv.dwCpuCores >= 2)
        OSEnv.qwCaps |= CAPS_MULTICORE;
    if (pLog) {
        pLog->Print(4, "Platform: Mobile Emulator");
        pLog->Print(4, "DIP switch is 0x%08x", OSEnv.dwDipSwitch);
        pLog->Print(4, "Local dir is %s", OSEnv.szLocalDir);
        // Said before the first missing file stops the start.
        if (*GetDataSearch())
            pLog->Print(LOG_MESSAGE, "No data tree found; looked in %s", GetDataSearch());
    }

    StrFormat(OSEnv.szDataZip, sizeof(OSEnv.szDataZip), "%sData.zip", AppInfo.szAssetDir);
    new CXFile(OSEnv.szPackage, OSEnv.szDataZip);
    if (pFile)
        pFile->SetBaseFolder(OSEnv.szBaseDir);

    InitMathGlobals();
    SeedRandom((DWORD)time(nullptr));

    pTimer = new CTimer;
    if (pTimer)
        pTimer->Resume();
    pInput = new CInput;

    pSoundManager = new CSoundManager;
    for (int i = 0; i < 3; ++i)
        pMusicPlayer[i] = new CWMFile(i);

    pCameraSet = new CCameraSet;
    pSequence = new CSequence;
    pCollisionManager = new CCollisionManager;
    pSky = new CSky;
    pTerrain = new CTerrain;

    InstallRendererHooks();
    InitRendererDefaults();

    ConfigureApp();
    OSEnv.pfnUpdate = UpdateGame;
    OSEnv.pfnRender = RenderGame;

    StrFormat(OSEnv.szCfgPath, sizeof(OSEnv.szCfgPath), "%s%s.cfg.txt", OSEnv.szLocalDir, AppInfo.szAppCode);
    pConfig = new CIniFile;
    if (pConfig)
        pConfig->Load(OSEnv.szCfgPath); // a missing file leaves the table empty
    ReadEngineConfigIntoRenderState();
    LoadTextTable();

    StrCopy(OSEnv.szAIIni, "Data/Ini/AI.ini");
    pSpareIni = new CIniFile;
    pSceneIni = new CIniFile;

    // A start refused earlier (an unusable manifest) ends the same way.
    if (InitRenderer() && !OSEnv.dwExitCode) {
        OSEnv.bGameStarted = InitGame() ? 1 : 0;
        ResetFrameTimer();
        SetArrowCursor();
    } else {
        if (pLog)
            pLog->Print(3, "Critical error during initialization, quitting...");
        ShowFatalError("Critical error during initialization, application has to quit!", 1);
        OSEnv.bQuit = 1;
        OSEnv.dwExitCode = 1;
    }
}

template <class T> static void DeleteSingleton(T*& p)
{
    delete p;
    p = nullptr;
}

void ShutdownEngine()
{
    if (!OSEnv.bInitialized)
        return;
    if (OSEnv.bGameStarted) {
        ShutdownGame();
        OSEnv.bGameStarted = 0;
    }
    // Their textures, buffers and collision registrations go while the
    // renderer and the collision manager still exist.
    if (pSequence)
        pSequence->Unload();
    if (pSky)
        pSky->Unload();
    if (pTerrain)
        pTerrain->Unload();
    ShutdownRenderer();

    DeleteSingleton(pSceneIni);
    DeleteSingleton(pSpareIni);
    DeleteSingleton(pTexts);
    if (pConfig)
        pConfig->Save(OSEnv.szCfgPath);
    DeleteSingleton(pConfig);

    DeleteSingleton(pTerrain);
    DeleteSingleton(pSky);
    DeleteSingleton(pCollisionManager);
    DeleteSingleton(pSequence);
    DeleteSingleton(pCameraSet);

    for (int i = 0; i < 3; ++i)
        DeleteSingleton(pMusicPlayer[i]);
    DeleteSingleton(pSoundManager);
    DeleteSingleton(pInput);
    DeleteSingleton(pTimer);
    DeleteSingleton(pFile);
    DeleteSingleton(pLog);

    RemoveCrashHandler();
    OSEnv.bInitialized = 0;
}

static DWORD CurrentTick()
{
    return pTimer ? pTimer->dwTick : 0;
}

void TickFrame()
{
    if (OSEnv.bQuit) {
        ShutdownEngine();
        exit((int)OSEnv.dwExitCode);
    }
    if (OSEnv.dwState == STATE_RESUMED) {
        OnAppResume();
        OSEnv.dwState = OSEnv.dwPausedState;
        OSEnv.dwStateTime = CurrentTick();
        ResetFrameTimer();
    }
    if (OSEnv.dwState != OSEnv.dwLastState) {
        OSEnv.dwLastState = OSEnv.dwState;
        OSEnv.dwStateTime = CurrentTick();
        ResetFrameTimer();
    }
    if (pInput)
        pInput->Update();
    HandleBackKey();
    if (pSoundManager)
        pSoundManager->Update();
    BeginVirtualScreen();

    FrameStats.iAllocs = iAllocCount.exchange(0);
    LastFrameStats = FrameStats;
    FrameStats = tagFRAMESTATS();

    QWORD start = GetTickMicros();
    QWORD presented = qwPresentMicros;
    if (OSEnv.pfnUpdate)
        OSEnv.pfnUpdate();
    if (OSEnv.pfnRender)
        OSEnv.pfnRender();
    FrameStats.llMain += (int64_t)(GetTickMicros() - start);
    FrameStats.llFlip += (int64_t)(qwPresentMicros - presented);
}

void HandleBackKey()
{
    if (OSEnv.dwBackKey == 1 && OSEnv.bBackQuits) {
        DWORD now = CurrentTick();
        DWORD window = 3 * (pTimer ? pTimer->dwRate : 120);
        // dwLastBack 0 means no hint was shown yet, so the first press always
        // shows it, even in the first three seconds of the clock.
        DWORD elapsed = now >= OSEnv.dwLastBack ? now - OSEnv.dwLastBack : 0;
        if (!OSEnv.dwLastBack || elapsed > window) {
            OSEnv.dwLastBack = now ? now : 1;
            if (OSEnv.pfnOnScreenMessage)
                OSEnv.pfnOnScreenMessage("%s", GetText("IDS_BACK_QUIT_GAME", 0));
        } else {
            OSEnv.bQuit = 1;
        }
        OSEnv.dwBackKey = 0;
    }
    if (OSEnv.bShellAction == 1) {
        OSEnv.bShellAction = 0;
        ToggleFullscreen();
    }
    UpdateDebugMenu();
}

static void MuteAudio(int iOn)
{
    if (pSoundManager)
        pSoundManager->Mute(iOn);
    for (int i = 0; i < 3; ++i)
        if (pMusicPlayer[i])
            pMusicPlayer[i]->Mute(iOn);
}

void OnAppPause(bool bTick)
{
    if (!OSEnv.bInitialized || OSEnv.bNoPause || OSEnv.bPaused)
        return;
    if (OSEnv.bFullscreenActive)
        MinimizeAppWindow();
    OSEnv.bPaused = 1;
    OSEnv.bPausedAudio = 1;
    MuteAudio(1);
    if (pTimer)
        pTimer->Pause();
    DWORD s = OSEnv.dwState;
    if (s != STATE_PAUSED && s != STATE_PAUSE_WAIT && s != STATE_RESUMED && s != STATE_DEBUG_MENU) {
        if (OSEnv.bFrameGrab)
            GrabFrame(1);
        OSEnv.dwPausedState = OSEnv.dwState;
        OSEnv.dwState = STATE_PAUSED;
    }
    // No game frame before the game has started, nor from inside a system
    // message box: the box's own loop is not a place for a frame.
    if (bTick && OSEnv.bGameStarted && !IsSystemBoxOpen())
        TickFrame();
}

void OnAppResume()
{
    if (!OSEnv.bInitialized || OSEnv.bNoPause || !OSEnv.bPaused)
        return;
    MuteAudio(0);
    if (pTimer)
        pTimer->Resume();
    ResetFrameTimer();
    if (OSEnv.dwState == STATE_PAUSE_WAIT)
        OSEnv.dwState = STATE_RESUMED;
    OSEnv.bPausedAudio = 0;
    OSEnv.bPaused = 0;
    if (OSEnv.bFullscreenActive)
        ApplyWindowMode(nullptr);
}

void RunModalLoop(PFNFRAMECALLBACK pfnUpdate, PFNFRAMECALLBACK pfnRender, bool bKeep)
{
    // Each loop keeps the callbacks it replaced, so a nested loop restores
    // its own caller's callbacks and not the outermost ones.
    PFNFRAMECALLBACK savedUpdate = OSEnv.pfnUpdate;
    PFNFRAMECALLBACK savedRender = OSEnv.pfnRender;
    if (!bKeep) {
        OSEnv.pfnSavedUpdate = savedUpdate;
        OSEnv.pfnSavedRender = savedRender;
        OSEnv.pfnUpdate = pfnUpdate;
        OSEnv.pfnRender = pfnRender;
    }
    DWORD wasModal = OSEnv.bModalLoop;
    OSEnv.bModalLoop = 1;
    // A loop opened inside a frame leaves its scene first, so that its own
    // first frame pumps the pointer at the output size and enters the scene
    // like every other frame; the scene is entered again below.
    EndVirtualScreen();
    while (!OSEnv.bQuit && pApp) {
        pApp->RenderScene();
        if (!OSEnv.bModalLoop)
            break;
    }
    if (!bKeep) {
        OSEnv.pfnUpdate = savedUpdate;
        OSEnv.pfnRender = savedRender;
    }
    OSEnv.bModalLoop = wasModal;
    BeginVirtualScreen();
    ResetFrameTimer();
}

void RequestQuit()
{
    OSEnv.bQuit = 1;
    OSEnv.bBackQuits = 1;
}

static void OnFatalErrorAnswered(int /*iResult*/)
{
    OSEnv.bModalLoop = 0;
    OSEnv.bQuit = 1;
}

static void NoUpdate()
{
}

static void DrawFatalErrorFrame()
{
    BeginFrame(0);
    BeginScene();
    if (OSEnv.bFrameGrab)
        DrawGrabbedFrame(0.1f, 0xff606060);
    EndScene();
    PresentFrame();
}

void ShowFatalError(const char* szText, int iModal)
{
    if (iModal == 0) {
        PostOnScreenMessage(szText);
        return;
    }
    if (OSEnv.bFrameGrab)
        GrabFrame(1);
    ShowSystemMessageBox(szText, 3, 0, OnFatalErrorAnswered);
    RunModalLoop(NoUpdate, DrawFatalErrorFrame, false);
    OSEnv.bQuit = 1;
}
