#pragma once
// The sound manager (stub: silent until sound is built).
#include "Types.h"

struct tagSAMPLE;

class CSoundManager {
public:
    CSoundManager() {}
    ~CSoundManager() {}
    void Update() {}
    void Mute(int) {}
    tagSAMPLE* LoadSample(const char*) { return nullptr; }
    void FreeSample(tagSAMPLE*) {}
    int Play(tagSAMPLE*, DWORD) { return -1; }
    void StopAll() {}
    void SetChannelVolume(int, float) {}
    void SetMasterVolume(float f) { fMasterGain = f; }

    float fMasterGain = 1.0f;
    DWORD dwOptions = 7; // 1 a sample may play on several channels at once
};
