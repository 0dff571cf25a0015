// What the host's engine file defines, for test programs without the host:
// the frame statistics and a modal loop that runs the current callbacks.
#include "App.h"
#include "Env.h"

tagFRAMESTATS FrameStats, LastFrameStats;

void RunModalLoop(PFNFRAMECALLBACK pfnUpdate, PFNFRAMECALLBACK pfnRender, bool bKeep)
{
    PFNFRAMECALLBACK savedUpdate = OSEnv.pfnUpdate, savedRender = OSEnv.pfnRender;
    if (!bKeep) {
        OSEnv.pfnUpdate = pfnUpdate;
        OSEnv.pfnRender = pfnRender;
    }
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
