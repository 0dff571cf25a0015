#pragma once
// The frame timer: the frame factor fFI is the nominal frame rate over the
// measured one, averaged over the last 15 frames (1.0 at the nominal rate and
// right after a reset). Per-frame motion, fades and countdowns are scaled by
// it. The renderer's frame end ticks it once per presented frame and also
// advances the game clock with it.
#include "Types.h"

extern float fFI;        // frame factor
extern float fFps;       // measured frames per second: fFrameRate / fFI
extern float fFrameRate; // nominal frame rate; 30 at start, the game sets its own

constexpr DWORD FRAME_HISTORY = 15;

// Restarts the timing: the next tick measures from now and counts as a frame
// at the nominal rate. Called after anything that blocks frames for a while.
void ResetFrameTimer();

// One frame: waits for the 1/30 s limiter when OSEnv.bFrameLimit is set,
// measures the frame, updates fFI and fFps and advances the game clock unless
// it is paused.
void FrameTimerTick();
