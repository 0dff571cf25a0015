#pragma once
// Keeps the frames queued in the GL driver bounded: each presented frame
// leaves a fence and the next present waits for it, so drawing runs at most
// one frame ahead of the driver. Where the swap waits anyway (a window with
// vsync) the fence has long passed; where nothing waits (SDL's offscreen
// driver, swap interval 0, a frame limit switched off) the driver's queue,
// and its memory, would grow without end, and quitting would wait for it.
class CFrameFence {
public:
    // With the context current: finds the fence functions of its display.
    void Start();
    // Before the context goes.
    void Stop();
    // After each swap.
    void Presented();

private:
    void* m_pDisplay = nullptr;
    void* m_pPending = nullptr;
    bool m_bFences = false;
};
