#pragma once
// Host functions the renderer calls, provided by test_render itself.
#include "Types.h"

extern int nPresents;                      // PresentAppFrame calls
extern DWORD dwClientWidth, dwClientHeight; // what GetClientSize reports
