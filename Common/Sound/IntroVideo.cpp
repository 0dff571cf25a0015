/*
 * Runs a video in a blocking loop that pumps window messages and input itself, since the call
 * returns only when the video is over or skipped.
 */
#include "IntroVideo.h"

#include "App.h"
#include "Env.h"
#include "FrameFactor.h"
#include "Input.h"
#include "StringUtil.h"
#include "Timer.h"
#include "WMFile.h"
#include "Window.h"

// Scan codes of the keys that skip the video.
static constexpr DWORD kSkipKeys[] = {1, 28, 57}; // Escape, Enter, Space

static bool SkipRequested()
{
    if (OSEnv.dwBackKey || OSEnv.dwSelectKey || OSEnv.bShellAction)
        return true;
    if (!pInput)
        return false;
    bool skip = pInput->bPressed != 0;
    // The loop does not stop at the first key found: each one that is down is cleared, so later
    // readers of Keys do not see the same press.
    for (DWORD key : kSkipKeys) {
        if (pInput->Keys[key]) {
            pInput->Keys[key] = 0;
            skip = true;
        }
    }
    return skip;
}

int PlayIntroVideo(const char* szName)
{
    char path[1024];
    // No separator is added, so the folder must end in one: "Data/" and "Intro" give
    // "Data/Intro.mp4".
    if (!szName || !StrFormat(path, sizeof(path), "%s%s.mp4", AppInfo.szAssetDir, szName))
        return 0;
    CWMFile* player = new CWMFile(3);
    if (!player)
        return 0;
    int opened = player->OpenVideo(path, 0, 0, 0, 0);
    if (opened) {
        if (pTimer)
            pTimer->Pause();
        while (player->Poll(1) && !OSEnv.bQuit) {
            CallPumpMessages();
            if (pInput)
                pInput->Update();
            if (SkipRequested())
                break;
            SleepMs(0);
        }
        if (pTimer)
            pTimer->Resume();
    }
    player->CloseVideo();
    delete player;
    ResetFrameTimer();
    return opened;
}
