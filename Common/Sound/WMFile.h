#pragma once
// The media player (stub: plays nothing until media is built).
#include "Types.h"

class CWMFile {
public:
    explicit CWMFile(int iIndex) : m_iIndex(iIndex) {}
    ~CWMFile() {}
    void Mute(int) {}
    // Videos: nothing opens until media is built.
    int OpenVideo(const char*, int, int, int, int) { return 0; }
    void CloseVideo() {}
    // 0 once the video has ended (or none is open).
    int Poll(int) { return 0; }

private:
    int m_iIndex;
};

// Media events posted to the window (WM_MEDIAEVENT).
void HandleGraphNotify(QWORD wParam, int64_t lParam);
