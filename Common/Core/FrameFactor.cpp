#include "FrameFactor.h"

#include "Env.h"
#include "Timer.h"

float fFI = 1.0f;
float fFps = 30.0f;
float fFrameRate = 30.0f;

namespace {
QWORD qwPrevTick, qwCurTick;
float History[FRAME_HISTORY];
DWORD dwHistoryCount;
} // namespace

void ResetFrameTimer()
{
    QWORD now;
    QueryCounter(&now);
    qwPrevTick = qwCurTick = now;
    dwHistoryCount = 0;
    fFI = 1.0f;
}

void FrameTimerTick()
{
    QWORD freq = GetCounterFrequency();
    QueryCounter(&qwCurTick);
    if (OSEnv.bFrameLimit) {
        while (qwCurTick - qwPrevTick < freq / 30)
            QueryCounter(&qwCurTick);
    }
    // Two ticks within one count still make a frame: no division by zero,
    // and no frame factor of 0.
    QWORD elapsed = qwCurTick > qwPrevTick ? qwCurTick - qwPrevTick : 1;
    // The first frame after a reset counts as one at the nominal rate.
    float rate = dwHistoryCount ? (float)((double)freq / (double)elapsed) : fFrameRate;
    History[dwHistoryCount % FRAME_HISTORY] = fFrameRate / rate;
    ++dwHistoryCount;
    DWORD n = dwHistoryCount < FRAME_HISTORY ? dwHistoryCount : FRAME_HISTORY;
    // The ring holds exactly the last n factors, in whatever order.
    float sum = 0.0f;
    for (DWORD i = 0; i < n; ++i)
        sum += History[i];
    fFI = sum / (float)n;
    fFps = fFrameRate / fFI;
    if (pTimer)
        pTimer->Advance(qwCurTick - qwPrevTick);
    qwPrevTick = qwCurTick;
}
