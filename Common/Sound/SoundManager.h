#pragma once
// The sound manager (stub: silent until sound is built).
class CSoundManager {
public:
    CSoundManager() {}
    ~CSoundManager() {}
    void Update() {}
    void Mute(int) {}
};
