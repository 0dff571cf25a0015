// Stand-in until the message boxes land: the box blocks in the modal loop and
// is answered by a release on one of its buttons (their places as the drawn
// box will have them); nothing is drawn.
#include "MessageBox.h"

#include "App.h"
#include "Input.h"
#include "Env.h"
#include "MathLib.h"
#include "StringUtil.h"

tagMSGBOX MsgBox;

namespace {

int iOpenButtons;
PFNBOXRESULT pfnOpenResult;

bool ReleasedIn(float fLeft)
{
    const float fTop = 0.35f + 0.3f - 0.0625f * 1.25f;
    if (!OSEnv.dwWidth || !OSEnv.dwHeight)
        return false;
    const tagVECTOR2 p = {(float)pInput->ptPos.x / (float)OSEnv.dwWidth, (float)pInput->ptPos.y / (float)OSEnv.dwHeight};
    return p.x >= fLeft && p.x <= fLeft + 0.125f && p.y >= fTop && p.y <= fTop + 0.0625f;
}

void Answer(int iResult)
{
    OSEnv.iBoxResult = iResult;
    if (pfnOpenResult)
        pfnOpenResult(iResult);
    OSEnv.bMessageBox = 0;
    OSEnv.bModalLoop = 0;
}

} // namespace

void SetMessageBoxStyle(tagFONTINFO*, DWORD, DWORD, DWORD, float) {}

void ShowMessageBox(const char* szText, int, int iButtons, PFNBOXRESULT pfnResult)
{
    if (OSEnv.bMessageBox)
        return;
    StrCopy(MsgBox.szText, szText ? szText : "");
    OSEnv.bMessageBox = 1;
    OSEnv.iBoxResult = -1;
    OSEnv.pfnBoxResult = pfnResult;
    pfnOpenResult = pfnResult;
    iOpenButtons = iButtons;
    RunModalLoop(OSEnv.pfnUpdate, OSEnv.pfnRender, true);
}

void UpdateMessageBox()
{
    if (!OSEnv.bMessageBox || !pInput || !pInput->bReleased)
        return;
    if (iOpenButtons != MSGBOX_YES_NO && iOpenButtons != MSGBOX_OK_CANCEL) {
        if (ReleasedIn(0.4375f))
            Answer(0);
        return;
    }
    const bool bSwapped = (OSEnv.dwPlatform & 0x3000010u) != 0;
    if (ReleasedIn(0.3375f))
        Answer(bSwapped ? 0 : 1);
    else if (ReleasedIn(0.5375f))
        Answer(bSwapped ? 1 : 0);
}
