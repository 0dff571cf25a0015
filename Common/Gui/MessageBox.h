#pragma once
// The engine's own message boxes.
#include "Env.h"
#include "Types.h"

struct tagFONTINFO;

// Font, box and text colours (0xAABBGGRR), text flags and text width (a
// fraction of the screen width) of every box and of the on-screen message.
void SetMessageBoxStyle(tagFONTINFO* pFont, DWORD dwBoxColor, DWORD dwTextColor, DWORD dwFlags, float fWidth);

// Opens a box and returns once it has been answered (stand-in: answers the
// first button, OK or Yes, at once).
void ShowMessageBox(const char* szText, int iTitleType, int iButtons, PFNBOXRESULT pfnResult);

// Title types.
enum : int {
    MSGBOX_TITLE_APP = 0,
    MSGBOX_TITLE_INFO = 1,
    MSGBOX_TITLE_QUESTION = 2,
    MSGBOX_TITLE_ERROR = 3,
};

// Button kinds.
enum : int {
    MSGBOX_OK = 0,
    MSGBOX_YES_NO = 1,
    MSGBOX_OK_CANCEL = 2,
};
