#pragma once
// The media player (stub: plays nothing until media is built).
#include "Types.h"

class CWMFile {
public:
    explicit CWMFile(int iIndex) : m_iIndex(iIndex) {}
    ~CWMFile() {}
    void Mute(int) {}

private:
    int m_iIndex;
};

// Media events posted to the window (WM_MEDIAEVENT).
void HandleGraphNotify(QWORD wParam, int64_t lParam);
