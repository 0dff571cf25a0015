#pragma once
// A back-end without a window system or GL: messages come from a script,
// message boxes are answered from a list, and every call is recorded, so the
// shell, the window procedure and the lifecycle run in plain unit tests.
#include "ShellBackend.h"

class CScriptBackend : public CShellBackend {
public:
    CScriptBackend();

    // The script.
    void Queue(DWORD dwMessage, QWORD w = 0, int64_t l = 0);
    void QueueBoxAnswer(int iAnswer); // answers in order; BOXANSWER_FAILED when none is left
    // The record: one line per call, "name arguments".
    const char* Calls() const { return m_szCalls; }
    bool Called(const char* szLine) const;
    void ClearCalls();

    // Settings.
    tagDISPLAYRECT Display = {0, 0, 1920, 1080};
    int iFrameLeft = 4, iFrameTop = 24, iFrameRight = 4, iFrameBottom = 4;
    bool bFailInit = false, bFailWindow = false, bFailContext = false;

    // State seen by tests.
    bool bWindow = false, bShown = false, bBordered = true, bMinimized = false, bCaptured = false;
    int iX = 0, iY = 0, iWidth = 0, iHeight = 0;
    int nSwaps = 0;
    int iColorBits = 0, iSwapInterval = 0;
    char szTitle[256] = "";
    char szLastBoxTitle[256] = "", szLastBoxText[1024] = "";
    char szLastUrl[4096] = ""; // whole, where the record cuts long lines
    int iLastBoxKind = -1, iLastBoxButtons = -1;
    // Called when a box is shown, before it is answered (tests queue messages here).
    void (*pfnOnBox)() = nullptr;

    bool Init() override;
    void Shutdown() override;
    bool CreateWindow(const char* szTitle, int x, int y, int w, int h, bool bPositioned, bool bFullscreen) override;
    void DestroyWindow() override;
    bool HasWindow() const override { return bWindow; }
    void* WindowHandle() const override { return bWindow ? (void*)this : nullptr; }
    void SetTitle(const char* szTitle) override;
    void SetBordered(bool bBordered) override;
    void PlaceWindow(int x, int y, int w, int h) override;
    void ShowWindow(bool bShow) override;
    void MinimizeWindow() override;
    bool GetClientSize(int* w, int* h) const override;
    bool GetClientPosition(int* x, int* y) const override;
    void GetFrameSize(int* left, int* top, int* right, int* bottom) const override;
    tagDISPLAYRECT GetDisplayRect() const override { return Display; }
    void CaptureMouse(bool bCapture) override;
    void SetArrowCursor() override;
    void PrepareContext(int iColorBits) override;
    bool CreateContext(int iColorBits, int iSwapInterval) override;
    void DestroyContext() override;
    void SwapBuffers() override;
    void DescribeContext(char* szOut, size_t cap) const override;
    bool PeekMessage(tagOSMSG* pMsg) override;
    void WaitMessage(int iMilliseconds) override;
    bool PostMessage(const tagOSMSG& msg) override;
    int ShowMessageBox(const char* szTitle, const char* szText, int iKind, int iButtons) override;
    bool OpenUrl(const char* szUrl) override;

private:
    void Record(const char* szFormat, ...) __attribute__((format(printf, 2, 3)));

    enum { MAX_ANSWERS = 16 };
    CMessageQueue m_Messages;
    int m_Answers[MAX_ANSWERS];
    int m_iAnswer = 0, m_nAnswers = 0;
    char m_szCalls[16384];
};
