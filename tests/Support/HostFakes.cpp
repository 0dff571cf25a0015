/*
 * Stands in for the host functions the engine code calls. Most fakes note the call in Host or
 * answer from values a test has set there, while posted messages go to Posted, which has its own
 * lock. Threads and the modal loop do real work: the first run on the system's threads, the second
 * drives the frame callbacks in OSEnv.
 */
#include "HostFakes.h"

#include <cstdint>
#include <thread>

#include "App.h"
#include "StringUtil.h"
#include "Window.h"

HostFakes Host;
PostedMessages Posted;

void BuildLocalDir()
{
    StrCopy(OSEnv.szLocalDir, Host.localDir.c_str());
}

bool ChooseWindowMode(void*)
{
    Host.calls += "choose ";
    Host.fullscreenSeen = (int)OSEnv.bFullscreen;
    return OSEnv.bFullscreen != 0;
}

void ApplyWindowMode(void*)
{
    Host.calls += "apply ";
}

void* GetWindowHandle()
{
    return nullptr;
}

void SetWindowTitle(const char* szTitle)
{
    Host.calls += std::string("title=") + szTitle + " ";
}

void PresentAppFrame()
{
    ++Host.nPresents;
}

bool GetClientSize(DWORD* pdwWidth, DWORD* pdwHeight)
{
    *pdwWidth = Host.dwClientWidth;
    *pdwHeight = Host.dwClientHeight;
    return true;
}

// The callback runs with 0 before this returns, so the caller has to be ready for the answer
// inside the call.
void ShowSystemMessageBox(const char* szText, int, int, PFNBOXRESULT pfnCallback)
{
    ++Host.nSystemBoxes;
    Host.systemBoxText = szText ? szText : "";
    if (pfnCallback)
        pfnCallback(0);
}

bool PostAppMessage(DWORD dwMessage, QWORD wParam, int64_t lParam)
{
    Posted.Push({dwMessage, wParam, lParam});
    return true;
}

bool SyncFileToDisk(FILE* pStream)
{
    Host.syncs += "file ";
    // The stream is only flushed; a null stream gives false but is still noted in syncs.
    return pStream && fflush(pStream) == 0;
}

void SyncFolderToDisk(const char* szFolder)
{
    Host.syncs += std::string("folder=") + (szFolder ? szFolder : "") + " ";
}

DWORD GetProcessNumber()
{
    return Host.dwProcess;
}

bool IsProcessRunning(DWORD dwProcess)
{
    // Process 0 is ruled out first, since dwOtherRunning is 0 by default and would match it.
    return dwProcess && (dwProcess == Host.dwProcess || dwProcess == Host.dwOtherRunning);
}

// Real threads: the JPEG decoder's workers run on them.
void* StartThread(PFNTHREADPROC pfnProc, void* pArg)
{
    if (!pfnProc)
        return nullptr;
    std::thread t(pfnProc, pArg);
    // The handle is read before detach, after which the thread object no longer refers to the
    // thread.
    void* handle = (void*)(uintptr_t)t.native_handle();
    t.detach();
    return handle;
}

// The host's engine file: the frame statistics, and a modal loop that runs
// the current callbacks.
tagFRAMESTATS FrameStats, LastFrameStats;

void RunModalLoop(PFNFRAMECALLBACK pfnUpdate, PFNFRAMECALLBACK pfnRender, bool bKeep)
{
    PFNFRAMECALLBACK savedUpdate = OSEnv.pfnUpdate, savedRender = OSEnv.pfnRender;
    // With bKeep the callbacks already in OSEnv run on and both arguments are ignored.
    if (!bKeep) {
        OSEnv.pfnUpdate = pfnUpdate;
        OSEnv.pfnRender = pfnRender;
    }
    // The old value is put back at the end, so a nested loop that stops by clearing the flag does
    // not stop the outer one.
    DWORD wasModal = OSEnv.bModalLoop;
    OSEnv.bModalLoop = 1;
    // Bounded: a test whose callbacks never end the loop fails instead of hanging.
    for (int i = 0; i < 100000 && OSEnv.bModalLoop && !OSEnv.bQuit; ++i) {
        if (OSEnv.pfnUpdate)
            OSEnv.pfnUpdate();
        if (OSEnv.pfnRender)
            OSEnv.pfnRender();
    }
    OSEnv.pfnUpdate = savedUpdate;
    OSEnv.pfnRender = savedRender;
    OSEnv.bModalLoop = wasModal;
}

void ShowFatalError(const char* szText, int)
{
    Host.calls += std::string("fatal=") + (szText ? szText : "") + " ";
}

void PlatformMenuHook()
{
    Host.calls += "menuhook ";
}

void OpenUrl(const char* szUrl)
{
    Host.calls += std::string("url=") + (szUrl ? szUrl : "") + " ";
}
