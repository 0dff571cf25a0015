#include "HostFakes.h"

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

bool PostAppMessage(DWORD dwMessage, QWORD wParam, int64_t lParam)
{
    Posted.Push({dwMessage, wParam, lParam});
    return true;
}

bool SyncFileToDisk(FILE* pStream)
{
    Host.syncs += "file ";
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
    return dwProcess && (dwProcess == Host.dwProcess || dwProcess == Host.dwOtherRunning);
}

void ShowFatalError(const char* szText, int)
{
    Host.calls += std::string("fatal=") + (szText ? szText : "") + " ";
}

// Without a shell there are no frames to run: the loop ends at once.
void RunModalLoop(PFNFRAMECALLBACK, PFNFRAMECALLBACK, bool)
{
    Host.calls += "modal ";
}

void PlatformMenuHook()
{
    Host.calls += "menuhook ";
}

void OpenUrl(const char* szUrl)
{
    Host.calls += std::string("url=") + (szUrl ? szUrl : "") + " ";
}
