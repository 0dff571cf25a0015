/*
 * Shows one modal message box at a time and reports which button was chosen. ShowMessageBox fills
 * the shared MsgBox and stays in a modal loop, while UpdateMessageBox draws the box, reads the
 * pointer and moves the fade each frame. An answer stores the result, calls the callback and
 * starts the fade-out; when that reaches 0 the box closes and the loop flag is cleared. Buttons
 * react only at full opacity, so a box is answered once.
 */
#include "MessageBox.h"

#include <cmath>
#include <cstring>

#include "App.h"
#include "Draw2D.h"
#include "FrameFactor.h"
#include "Input.h"
#include "NineSlice.h"
#include "RenderMatrices.h"
#include "RenderState.h"
#include "StringUtil.h"
#include "Text.h"
#include "TextTable.h"

tagMSGBOXSTYLE MessageBoxStyle;
tagMSGBOX MsgBox;

namespace {

DWORD TimesAlpha(DWORD dwColour, float fAlpha)
{
    // Scales just the alpha: 0xC0 at a fade of 0.5 becomes 0x60. The cap keeps a larger product
    // from spilling out of the byte.
    DWORD a = (DWORD)((float)(dwColour >> 24) * fAlpha);
    return (dwColour & 0x00FFFFFFu) | (a > 255 ? 255 : a) << 24;
}

// The text table's entry, cut on a whole UTF-8 character.
void CopyText(char* szOut, size_t cap, const char* szKey)
{
    char text[1024];
    LookupText(szKey, 1, text, sizeof text);
    StrCopyUtf8(szOut, cap, text);
}

int ButtonCount()
{
    // Any other button type counts as a single-button box.
    return MsgBox.iButtons == MSGBOX_YES_NO || MsgBox.iButtons == MSGBOX_OK_CANCEL ? 2 : 1;
}

void DeleteFrames()
{
    delete MsgBox.pFrame;
    delete MsgBox.pButtonFrame;
    MsgBox.pFrame = MsgBox.pButtonFrame = nullptr;
}

void CloseBox()
{
    DeleteFrames();
    // This flag is what stops UpdateMessageBox from drawing and lets ShowMessageBox open another
    // box.
    OSEnv.bMessageBox = 0;
}

// Centred on (cx, cy) in pixels.
void DrawCentred(float cx, float cy, DWORD dwColour, const char* szText)
{
    float size[2];
    float correction = MeasureText(szText, size, false);
    DrawText(cx - size[0] / 2, cy - size[1] / 2 - correction, 0.0f, dwColour, szText);
}

bool Inside(const tagRECTF& r, const tagVECTOR2& p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

void Answer()
{
    int result = 0;
    // A single-button box reports 0. With two buttons, 1 means Yes or OK wherever it stands: when
    // swapped, the labels are No, Yes, and choosing index 1 gives 1.
    if (ButtonCount() == 2) {
        int affirmative = MsgBox.bSwapped ? 1 : 0;
        result = MsgBox.bChosen[affirmative] ? 1 : 0;
    }
    OSEnv.iBoxResult = result;
    // bMessageBox is still set here, so a ShowMessageBox call from the callback returns at once.
    if (OSEnv.pfnBoxResult)
        OSEnv.pfnBoxResult(result);
    // DrawButtons stops writing these flags once the alpha leaves 1, so without the reset the
    // answer would repeat on each frame of the fade-out.
    MsgBox.bChosen[0] = MsgBox.bChosen[1] = false;
    MsgBox.fTargetAlpha = 0.0f;
}

void DrawButtons(float sw, float sh, DWORD dwBox, DWORD dwText)
{
    // The exact comparison works because Fade clamps to its target, which is 1 while the box is
    // open.
    const bool bLive = MsgBox.fAlpha == 1.0f && pInput;
    for (int i = 0; i < ButtonCount(); ++i) {
        // An empty label means no button: it is neither drawn nor tested.
        if (!MsgBox.szLabels[i][0])
            continue;
        tagRECTF r = GetMessageBoxButtonRect(i);
        float scale = 1.0f;
        if (bLive) {
            if (pInput->bDown && Inside(r, pInput->vPos)) {
                const float d = 1.0f / 512.0f;
                r = {r.left + d, r.top + d, r.right - d, r.bottom - d};
                scale = 0.9f;
            }
            // The choice is made on release, wherever the press began; sliding off before letting
            // go chooses nothing.
            MsgBox.bChosen[i] = pInput->bReleased && Inside(r, pInput->vPos);
        }
        if (MsgBox.pButtonFrame)
            MsgBox.pButtonFrame->DrawRect(r.left, r.top, r.right, r.bottom, dwBox);
        SetTextScale(scale);
        DrawCentred((r.left + r.right) / 2 * sw, (r.top + r.bottom) / 2 * sh, dwText, MsgBox.szLabels[i]);
        SetTextScale(1.0f);
    }
}

void Fade()
{
    // The step follows the frame factor, and clamping to the target below keeps a long frame from
    // overshooting.
    float step = RenderState.fFadeSpeed * fFI;
    if (MsgBox.fAlpha < MsgBox.fTargetAlpha) {
        MsgBox.fAlpha = std::fmin(MsgBox.fAlpha + step, MsgBox.fTargetAlpha);
    } else if (MsgBox.fAlpha > MsgBox.fTargetAlpha) {
        MsgBox.fAlpha = std::fmax(MsgBox.fAlpha - step, MsgBox.fTargetAlpha);
        if (MsgBox.fAlpha <= 0.0f) {
            // This deletes the frames, so Fade has to run after all drawing in UpdateMessageBox.
            CloseBox();
            // Clearing the flag ends the modal loop, which lets ShowMessageBox return to its
            // caller.
            OSEnv.bModalLoop = 0;
        }
    }
}

} // namespace

tagRECTF GetMessageBoxButtonRect(int n)
{
    // All values are fractions of the screen; DrawButtons uses the same rectangle for drawing and
    // hit tests.
    float left = ButtonCount() == 1 ? MSGBOX_ONE_BUTTON_LEFT : MSGBOX_TWO_BUTTON_LEFT[n ? 1 : 0];
    return {left, MSGBOX_BUTTON_TOP, left + MSGBOX_BUTTON_WIDTH, MSGBOX_BUTTON_TOP + MSGBOX_BUTTON_HEIGHT};
}

void SetMessageBoxStyle(tagFONTINFO* pFont, DWORD dwBoxColour, DWORD dwTextColour, DWORD dwTextFlags,
                        float fTextWidth)
{
    MessageBoxStyle = {pFont, dwBoxColour, dwTextColour, dwTextFlags, fTextWidth};
}

void SetMessageBoxDefaults()
{
    SetMessageBoxStyle(nullptr, 0xFFFFFFFF, 0xFF000000, 0, 0.32f);
}

void ShowMessageBox(const char* szText, int iTitleType, int iButtons, PFNBOXRESULT pfnResult)
{
    // A request made while a box is open is dropped, and its callback is never called.
    if (OSEnv.bMessageBox)
        return;
    MsgBox.fAlpha = 0.0f;
    MsgBox.fTargetAlpha = 1.0f;
    OSEnv.bMessageBox = 1;
    // Stays -1 until a button is chosen, so a caller can tell an unanswered box from a result of
    // 0.
    OSEnv.iBoxResult = -1;
    OSEnv.pfnBoxResult = pfnResult;
    MsgBox.iTitleType = iTitleType;
    MsgBox.iButtons = iButtons;
    MsgBox.bChosen[0] = MsgBox.bChosen[1] = false;

    // Heap objects made now: the quit path frees every texture and ends the
    // process from inside the box's loop, where a static frame would be
    // destroyed after the renderer is gone.
    MsgBox.pFrame = new CNineSlice("Data/Res/Tex/Msg");
    MsgBox.pButtonFrame = new CNineSlice("Data/Res/Tex/Btn");

    StrCopyUtf8(MsgBox.szText, sizeof MsgBox.szText, szText ? szText : "");
    // Wrapping needs the font and flags used for drawing, or the line breaks would be worked out
    // from other widths. The default 0.32 on a 1000 pixel screen allows lines of 320.
    SelectFont(MessageBoxStyle.pFont);
    DWORD saved = SetTextFlags(MessageBoxStyle.dwTextFlags);
    WrapText(MsgBox.szText, MessageBoxStyle.fTextWidth * (float)OSEnv.dwWidth);
    SetTextFlags(saved);
    SelectFont(nullptr);

    static const char* const kTitles[] = {"Info", "Question", "Error!"};
    if (iTitleType == MSGBOX_TITLE_APP)
        StrCopyUtf8(MsgBox.szTitle, sizeof MsgBox.szTitle, AppInfo.szAppCode);
    else if (iTitleType >= MSGBOX_TITLE_INFO && iTitleType <= MSGBOX_TITLE_ERROR)
        CopyText(MsgBox.szTitle, sizeof MsgBox.szTitle, kTitles[iTitleType - 1]);

    MsgBox.bSwapped = false;
    if (ButtonCount() == 1) {
        CopyText(MsgBox.szLabels[0], sizeof MsgBox.szLabels[0], "OK");
        MsgBox.szLabels[1][0] = 0;
    } else {
        bool yesNo = iButtons == MSGBOX_YES_NO;
        CopyText(MsgBox.szLabels[0], sizeof MsgBox.szLabels[0], yesNo ? "Yes" : "OK");
        CopyText(MsgBox.szLabels[1], sizeof MsgBox.szLabels[1], yesNo ? "No" : "Cancel");
        // Some platforms put the affirmative button second. Only the labels trade places; bSwapped
        // tells Answer which index now means yes.
        if (OSEnv.dwPlatform & PLATFORM_SWAP_BUTTONS) {
            char first[sizeof MsgBox.szLabels[0]];
            StrCopy(first, MsgBox.szLabels[0]);
            StrCopy(MsgBox.szLabels[0], MsgBox.szLabels[1]);
            StrCopy(MsgBox.szLabels[1], first);
            MsgBox.bSwapped = true;
        }
    }

    ResetFrameTimer();
    // Blocks until the box has faded out or the application quits, so the result is in
    // OSEnv.iBoxResult when ShowMessageBox returns.
    RunModalLoop(OSEnv.pfnUpdate, OSEnv.pfnRender, true);
    // Ended by the quit flag before the box faded out: it closes unanswered.
    if (OSEnv.bMessageBox)
        CloseBox();
}

void UpdateMessageBox()
{
    if (!OSEnv.bMessageBox)
        return;
    const float sw = (float)OSEnv.dwWidth, sh = (float)OSEnv.dwHeight;
    Begin2D(0.0f, sw, 0.0f, sh);
    Set2DProjection(-1.0f, 1.0f);
    SelectFont(MessageBoxStyle.pFont);
    MsgBox.dwSavedFlags = SetTextFlags(MessageBoxStyle.dwTextFlags);

    // One copy of the alpha serves the whole frame, so backdrop, box and text fade together even
    // though Fade changes it at the end.
    const float alpha = MsgBox.fAlpha;
    // The backdrop is black and reaches alpha 192 of 255 at full opacity, leaving the scene
    // faintly visible.
    DrawTexturedRectAtDepth(nullptr, 0.0f, 0.0f, 0.0f, sw, sh, 0.0f, 0.0f, 1.0f, 1.0f, (DWORD)(alpha * 192.0f) << 24);
    const DWORD box = TimesAlpha(MessageBoxStyle.dwBoxColour, alpha);
    const DWORD text = TimesAlpha(MessageBoxStyle.dwTextColour, alpha);
    if (MsgBox.pFrame)
        MsgBox.pFrame->DrawRect(MSGBOX_LEFT, MSGBOX_TOP, MSGBOX_LEFT + MSGBOX_WIDTH, MSGBOX_TOP + MSGBOX_HEIGHT, box);

    float size[2];
    MeasureText(MsgBox.szTitle, size, false);
    DrawText(0.5f * sw - size[0] / 2, MSGBOX_TOP * 1.025f * sh, 0.0f, text, MsgBox.szTitle);
    DrawCentred(0.5f * sw, (MSGBOX_TOP + MSGBOX_HEIGHT * 0.4f) * sh, text, MsgBox.szText);

    DrawButtons(sw, sh, box, text);
    // Runs after both buttons have been tested, so Answer sees this frame's flags for each.
    if (MsgBox.bChosen[0] || MsgBox.bChosen[1])
        Answer();
    Fade();

    // Text flags, font and projection are restored for whatever draws next.
    SetTextFlags(MsgBox.dwSavedFlags);
    SelectFont(nullptr);
    End2D();
}
