#pragma once
// Window-layer internals shared by the shell, the application object and tests.
#include "Env.h"

// The window procedure: every message of the one window comes through here.
int64_t WindowProc(void* hWnd, DWORD dwMessage, QWORD wParam, int64_t lParam);
// A system message box is open (the focus changes it causes do not tick the game).
bool IsSystemBoxOpen();
// Minimises the window without activating it.
void MinimizeAppWindow();
// The windowed outer size from AppInfo's size (client plus a captioned frame).
void RecomputeWindowedSize();
void SetArrowCursor();
// Forgets the remembered window sizes (a new start in the same process).
void ResetWindowState();
