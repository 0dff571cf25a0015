#pragma once
// The media player (stub: plays nothing until media is built).
#include "Types.h"

class CWMFile {
public:
    explicit CWMFile(int iIndex) : m_iIndex(iIndex) {}
    ~CWMFile() {}
    void Mute(int) {}
    // Music: always 1, nothing plays until media is built.
    int PlayMusic(const char*, int, int = 0) { return 1; }
    void SetVolume(float f) { fVolume = f; }
    // Videos: nothing opens until media is built.
    int OpenVideo(const char*, int, int, int, int) { return 0; }
    void CloseVideo() {}
    // 0 once the video has ended (or none is open).
    int Poll(int) { return 0; }

    float fVolume = 1.0f;

private:
    int m_iIndex;
};

// Media events posted to the window (WM_MEDIAEVENT).
void HandleGraphNotify(QWORD wParam, int64_t lParam);
