#pragma once
// The credits roller (stand-in until the credits land: it draws nothing and
// rolls for a fixed time).
#include "Types.h"

class CCredits {
public:
    void LoadConfig() {}
    void LoadText() {}
    void Start();
    // One frame of scrolling; false once the roll has passed its whole height.
    bool Update();
    void Render() {}
    void Reset() { bRunning = 0; }

    float fStartTime = 0.0f; // GetTimeSeconds at the start
    DWORD bRunning = 0;
};

extern CCredits* pCredits;
