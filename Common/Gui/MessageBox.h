#pragma once
// The game's drawn information, question and error boxes: a dimmed screen,
// a nine-slice frame, a title, the wrapped message and one or two buttons,
// fading in and out. ShowMessageBox blocks in the engine's nested frame loop
// (the game's callbacks kept) while EndScene draws and answers the box.
#include "Env.h"
#include "MathLib.h"
#include "Types.h"

class CNineSlice;
struct tagFONTINFO;

// Title types.
enum : int {
    MSGBOX_TITLE_APP = 0, // the app code
    MSGBOX_TITLE_INFO = 1,
    MSGBOX_TITLE_QUESTION = 2,
    MSGBOX_TITLE_ERROR = 3,
};

// Button kinds; any other behaves as MSGBOX_OK, so every box can be answered.
enum : int {
    MSGBOX_OK = 0,
    MSGBOX_YES_NO = 1,
    MSGBOX_OK_CANCEL = 2,
};

// Shared by every box and by the on-screen message.
struct tagMSGBOXSTYLE {
    tagFONTINFO* pFont;  // null: the default font
    DWORD dwBoxColour;   // 0xAABBGGRR
    DWORD dwTextColour;
    DWORD dwTextFlags;   // TEXTF_*
    float fTextWidth;    // wrapping width, fraction of the screen width
};
extern tagMSGBOXSTYLE MessageBoxStyle;

struct tagMSGBOX {
    int iTitleType;
    int iButtons;
    char szText[1024];
    char szTitle[256];
    char szLabels[2][32];
    CNineSlice* pFrame;       // "Data/Res/Tex/Msg"; exists only while a box is open
    CNineSlice* pButtonFrame; // "Data/Res/Tex/Btn"
    float fAlpha, fTargetAlpha;
    bool bChosen[2];
    bool bSwapped; // the two labels exchanged places
    DWORD dwSavedFlags;
};
extern tagMSGBOX MsgBox;

// Layout in fractions of the screen.
constexpr float MSGBOX_LEFT = 0.3f, MSGBOX_TOP = 0.35f, MSGBOX_WIDTH = 0.4f, MSGBOX_HEIGHT = 0.3f;
constexpr float MSGBOX_BUTTON_WIDTH = 0.125f, MSGBOX_BUTTON_HEIGHT = 0.0625f;
constexpr float MSGBOX_BUTTON_TOP = MSGBOX_TOP + MSGBOX_HEIGHT - MSGBOX_BUTTON_HEIGHT * 1.25f;
constexpr float MSGBOX_ONE_BUTTON_LEFT = 0.4375f;
constexpr float MSGBOX_TWO_BUTTON_LEFT[2] = {0.3375f, 0.5375f};

// Opens a box and returns once it has been answered and has faded out (or the
// program quits); nothing while a box is open.
void ShowMessageBox(const char* szText, int iTitleType, int iButtons, PFNBOXRESULT pfnResult);
// Draws and answers the open box; nothing when none is open.
void UpdateMessageBox();
void SetMessageBoxStyle(tagFONTINFO* pFont, DWORD dwBoxColour, DWORD dwTextColour, DWORD dwTextFlags,
                        float fTextWidth);
// The renderer's start-up values: default font, white box, black text, 0.32.
void SetMessageBoxDefaults();
// Button n's rectangle (left, top, right, bottom) in screen fractions.
tagRECTF GetMessageBoxButtonRect(int n);
