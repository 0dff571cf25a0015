#pragma once
// The window layer and the local folder as tests without the host library
// see them: the engine code they test calls these host functions, which are
// defined here (a program that links the host gets the real ones instead).
#include <string>

#include "Types.h"

struct HostFakes {
    std::string localDir;    // what BuildLocalDir puts into OSEnv.szLocalDir
    std::string calls;       // "choose apply title=X " in call order
    int fullscreenSeen = -1; // OSEnv.bFullscreen when ChooseWindowMode ran
    int nPresents = 0;       // PresentAppFrame calls
    DWORD dwClientWidth = 64, dwClientHeight = 64; // what GetClientSize reports
    DWORD dwProcess = 4242;      // GetProcessNumber; IsProcessRunning is true for it
    DWORD dwOtherRunning = 0;    // and for this one
    std::string syncs;           // "file folder=X " in call order
};
extern HostFakes Host;
