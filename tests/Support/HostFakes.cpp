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
