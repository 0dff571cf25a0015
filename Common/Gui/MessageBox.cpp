// Stand-in until the message boxes land.
#include "MessageBox.h"

void SetMessageBoxStyle(tagFONTINFO*, DWORD, DWORD, DWORD, float) {}

void ShowMessageBox(const char*, int, int, PFNBOXRESULT pfnResult)
{
    OSEnv.iBoxResult = 1;
    if (pfnResult)
        pfnResult(1);
}
