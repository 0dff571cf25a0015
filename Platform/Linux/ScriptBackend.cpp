/*
 * Stands in for a real window system by keeping plain state and a text record. Queue and
 * PostMessage feed one message queue that PeekMessage empties, while ShowMessageBox takes its
 * answers from a separate list. Many calls append a line to the record, which Called searches;
 * others only change the public fields. The failure flags are tested after the line is written, so
 * a refused call still shows in the record.
 */
#include "ScriptBackend.h"

#include <cstdarg>
#include <cstring>

#include "StringUtil.h"

CScriptBackend::CScriptBackend()
{
    m_szCalls[0] = 0;
}

void CScriptBackend::Record(const char* szFormat, ...)
{
    char line[512];
    va_list args;
    va_start(args, szFormat);
    StrFormatV(line, sizeof(line), szFormat, args);
    va_end(args);
    StrAppend(m_szCalls, line);
    StrAppend(m_szCalls, "\n");
}

bool CScriptBackend::Called(const char* szLine) const
{
    size_t n = strlen(szLine);
    // Accepts whole lines only: a match must begin the record or follow a line break, and a line
    // break must follow it. With "window 800x600 fullscreen" recorded, a search for "window
    // 800x600" fails because a space comes next.
    for (const char* p = m_szCalls; (p = strstr(p, szLine)) != nullptr; ++p)
        if ((p == m_szCalls || p[-1] == '\n') && p[n] == '\n')
            return true;
    return false;
}

void CScriptBackend::ClearCalls()
{
    // Empties the record only; queued messages, answers and the state fields stay.
    m_szCalls[0] = 0;
}

void CScriptBackend::Queue(DWORD dwMessage, QWORD w, int64_t l)
{
    m_Messages.Push(tagOSMSG{dwMessage, w, l});
}

void CScriptBackend::QueueBoxAnswer(int iAnswer)
{
    // Answers past the sixteenth are dropped. Used answers do not free their places, so the limit
    // covers the object's whole life.
    if (m_nAnswers < MAX_ANSWERS)
        m_Answers[m_nAnswers++] = iAnswer;
}

bool CScriptBackend::Init()
{
    Record("init");
    return !bFailInit;
}

void CScriptBackend::Shutdown()
{
    Record("shutdown");
}

bool CScriptBackend::CreateWindow(const char* szNewTitle, int x, int y, int w, int h, bool bPositioned,
                                  bool bFullscreen)
{
    Record("window %dx%d%s%s", w, h, bPositioned ? " positioned" : "", bFullscreen ? " fullscreen" : "");
    // A refused window leaves the earlier state fields as they were.
    if (bFailWindow)
        return false;
    bWindow = true;
    bShown = true;
    bBordered = !bFullscreen;
    // Without a requested position the window lands at 100,100, which gives tests a fixed place to
    // expect.
    iX = bPositioned ? x : 100;
    iY = bPositioned ? y : 100;
    iWidth = w;
    iHeight = h;
    StrCopy(szTitle, szNewTitle ? szNewTitle : "");
    return true;
}

void CScriptBackend::DestroyWindow()
{
    Record("destroy window");
    bWindow = false;
}

void CScriptBackend::SetTitle(const char* szNewTitle)
{
    StrCopy(szTitle, szNewTitle ? szNewTitle : "");
}

void CScriptBackend::SetBordered(bool bNewBordered)
{
    bBordered = bNewBordered;
}

void CScriptBackend::PlaceWindow(int x, int y, int w, int h)
{
    Record("place %d,%d %dx%d", x, y, w, h);
    iX = x;
    iY = y;
    iWidth = w;
    iHeight = h;
}

void CScriptBackend::ShowWindow(bool bShow)
{
    Record(bShow ? "show" : "hide");
    bShown = bShow;
    // Showing also ends the minimised state; hiding leaves it alone.
    if (bShow)
        bMinimized = false;
}

void CScriptBackend::MinimizeWindow()
{
    Record("minimize");
    bMinimized = true;
}

bool CScriptBackend::GetClientSize(int* w, int* h) const
{
    // Without a window the outputs are left untouched, so callers must check the result.
    if (!bWindow)
        return false;
    *w = iWidth;
    *h = iHeight;
    return true;
}

bool CScriptBackend::GetClientPosition(int* x, int* y) const
{
    if (!bWindow)
        return false;
    *x = iX;
    *y = iY;
    return true;
}

void CScriptBackend::GetFrameSize(int* left, int* top, int* right, int* bottom) const
{
    *left = iFrameLeft;
    *top = iFrameTop;
    *right = iFrameRight;
    *bottom = iFrameBottom;
}

void CScriptBackend::CaptureMouse(bool bCapture)
{
    Record(bCapture ? "capture" : "release");
    bCaptured = bCapture;
}

void CScriptBackend::SetArrowCursor()
{
    Record("arrow cursor");
}

void CScriptBackend::PrepareContext(int iBits)
{
    // Leaves no line in the record. CreateContext writes its own bit count there and does not
    // change this field.
    iColorBits = iBits;
}

bool CScriptBackend::CreateContext(int iBits, int iInterval)
{
    Record("context %d bits, swap %d", iBits, iInterval);
    iSwapInterval = iInterval;
    return !bFailContext;
}

void CScriptBackend::DestroyContext()
{
    Record("destroy context");
}

void CScriptBackend::SwapBuffers()
{
    // Counted and not recorded, so that long runs of frames do not fill the record.
    ++nSwaps;
}

void CScriptBackend::DescribeContext(char* szOut, size_t cap) const
{
    StrCopy(szOut, cap, "scripted");
}

bool CScriptBackend::PeekMessage(tagOSMSG* pMsg)
{
    return m_Messages.Pop(pMsg);
}

void CScriptBackend::WaitMessage(int /*iMilliseconds*/)
{
}

bool CScriptBackend::PostMessage(const tagOSMSG& msg)
{
    return m_Messages.Push(msg);
}

int CScriptBackend::ShowMessageBox(const char* szBoxTitle, const char* szText, int iKind, int iButtons)
{
    Record("box %d %d %s", iKind, iButtons, szText ? szText : "");
    StrCopy(szLastBoxTitle, szBoxTitle ? szBoxTitle : "");
    StrCopy(szLastBoxText, szText ? szText : "");
    iLastBoxKind = iKind;
    iLastBoxButtons = iButtons;
    // Runs after the box fields are set and before an answer is picked, so the callback can
    // inspect the box and still queue its answer.
    if (pfnOnBox)
        pfnOnBox();
    return m_iAnswer < m_nAnswers ? m_Answers[m_iAnswer++] : BOXANSWER_FAILED;
}

bool CScriptBackend::OpenUrl(const char* szUrl)
{
    Record("url %s", szUrl);
    // Kept apart from the record, whose lines are built in a 512-byte buffer.
    StrCopy(szLastUrl, szUrl);
    return true;
}
