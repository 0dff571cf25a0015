#pragma once
// The engine lifecycle run by the application object: start-up, the frame,
// pause and resume, nested modal loops, the quit paths and shut-down.
#include "Env.h"

void InitEngine();
void ShutdownEngine();
void TickFrame();
void HandleBackKey();
void OnAppPause(bool bTick);
void OnAppResume();
void RunModalLoop(PFNFRAMECALLBACK pfnUpdate, PFNFRAMECALLBACK pfnRender, bool bKeep);
void RequestQuit();
void ShowFatalError(const char* szText, int iModal);
void CallPumpMessages();
// Fills OSEnv.szLocalDir (and OSEnv.szAppCode when empty) with the per-user folder.
void BuildLocalDir();

// Frame statistics: TickFrame rolls the current block into the previous one,
// which the statistics overlay shows.
struct tagFRAMESTATS {
    int iAllocs;      // engine allocator calls
    int64_t llMain;   // microseconds in the game callbacks
    int64_t llFlip;   // microseconds presenting
    int iMisc[3];
    int64_t llMisc[2];
};
extern tagFRAMESTATS FrameStats, LastFrameStats;
