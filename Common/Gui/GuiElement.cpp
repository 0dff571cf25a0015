/*
 * Places, draws and feeds pointer input to the elements of a dialog. Create loads an element's
 * textures, and Layout then turns their sizes into normalised rectangles, so it needs both the
 * textures and the canvas size. Each frame HandleInput rebuilds a button's state from the pointers
 * and reports to the dialog's callback, whose 0 stops the pass. Render picks the image for that
 * state, and the CImage version also advances the animation time. Drawing starts and ends in the 0
 * to 1 projection; text and tables leave it for pixels and set it again.
 */
#include "GuiElement.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Draw2D.h"
#include "Env.h"
#include "FrameFactor.h"
#include "GuiDialog.h"
#include "Input.h"
#include "StringUtil.h"
#include "TableView.h"
#include "Text.h"
#include "Texture.h"

float fGuiTimeSpeed = 0.05f;

namespace {
constexpr float kTwoPi = 6.28318530718f;

DWORD WithAlpha(DWORD dwColour, DWORD dwAlpha)
{
    return (dwColour & 0x00FFFFFF) | ((dwAlpha & 0xFF) << 24);
}

DWORD AlphaOf(DWORD dwColour) { return dwColour >> 24; }

// Red, green and blue halved, alpha kept.
DWORD Dimmed(DWORD dwColour)
{
    // The shift drops each channel's low bit into the top of its neighbour, and the mask removes
    // it: 0xFF804020 gives 0xFF402010.
    return (dwColour & 0xFF000000) | ((dwColour >> 1) & 0x007F7F7F);
}

tagITEXINFO* LoadElementTexture(const char* szName)
{
    if (!szName || !*szName)
        return nullptr;
    tagITEXINFO* t = LoadTexture(szName, 0);
    // Clamping keeps edge filtering from picking up the opposite side. A failed load returns null,
    // and such a slot is skipped later.
    if (t) {
        SetTextureWrapS(t, GL_CLAMP_TO_EDGE);
        SetTextureWrapT(t, GL_CLAMP_TO_EDGE);
    }
    return t;
}

const tagGUIIMAGE kEmptyImage = {0, 0, 0, 0, nullptr, 0, 0};
} // namespace

void AdjustAspectPosition(float& x, float& y, float a)
{
    // Only one axis changes, and by shrinking: a = 1.25 turns x 0.5 into 0.4, a = 0.8 turns y 0.5
    // into 0.4.
    if (a >= 1.0f)
        x /= a;
    else
        y *= a;
}

void AdjustAspectSize(float& w, float& h, float a)
{
    AdjustAspectPosition(w, h, a);
}

float GetPopInScale(float t)
{
    // The curve peaks at 1.1 when t is 1 and falls back to 1 near t = 1.5, so the element
    // overshoots a little and then settles. The floor of 0 covers negative times, which a
    // backwards fGuiTimeSpeed can produce.
    float k = std::max(0.0f, 1.1f * t * std::exp(1.0f - t));
    return t >= 1.0f ? std::max(k, 1.0f) : k;
}

// ---- CImage ----------------------------------------------------------------------------

CImage::CImage()
    : dwId(0), dwType(GUITYPE_PICTURE), dwFlags(0), dwState(GUISTATE_NORMAL), bTicked(0), bPressed(0), fX(0),
      fY(0), fRight(0), fBottom(0), fTextX(0), fTextY(0), fTextScale(1.0f), dwTextColour(0xFFFFFFFF), szText(),
      fTime(0), pPrev(nullptr), pNext(nullptr)
{
    for (tagGUIIMAGE& img : Images)
        img = kEmptyImage;
}

CImage::~CImage()
{
    // The derived part is already gone here, so this frees just the base's textures; CImageTable
    // frees its table in its own destructor.
    CImage::Release();
}

void CImage::Create(DWORD id, DWORD flags, DWORD type, float tx, float ty, float scale, const char* text,
                    const char* szNormal, const char* szActive, const char* szDisabled)
{
    // Positions and image rectangles are not set here, so Layout has to follow before the element
    // can be hit or drawn at its size.
    dwId = id;
    dwFlags = flags;
    dwType = type;
    fTextX = tx;
    fTextY = ty;
    fTextScale = scale;
    StrCopyUtf8(szText, sizeof szText, text);
    // The order must match GUIIMG_NORMAL, GUIIMG_ACTIVE and GUIIMG_DISABLED, since the loop uses
    // the index for both.
    const char* names[GUIIMG_COUNT] = {szNormal, szActive, szDisabled};
    for (int i = 0; i < GUIIMG_COUNT; ++i) {
        ReleaseAndClear(Images[i].pTexture);
        Images[i].pTexture = LoadElementTexture(names[i]);
    }
}

void CImage::Release()
{
    // Texture pointers end up null, so a second call, as happens when a table element is
    // destroyed, gives nothing back twice.
    for (tagGUIIMAGE& img : Images) {
        ReleaseAndClear(img.pTexture);
        img = kEmptyImage;
    }
    dwId = 0;
    dwType = GUITYPE_PICTURE;
    dwFlags = 0;
    dwState = GUISTATE_NORMAL;
    bTicked = bPressed = 0;
    fX = fY = fRight = fBottom = 0;
    fTextX = fTextY = 0;
    fTextScale = 1.0f;
    dwTextColour = 0xFFFFFFFF;
    szText[0] = 0;
}

int CImage::HandleInput(CGuiDialog*)
{
    return 1;
}

void CImage::Layout(float x, float y, float a)
{
    fX = x;
    fY = y;
    fRight = fBottom = 0;
    // A missing canvas size counts as 1 to avoid dividing by zero.
    float dw = fDlgCanvasW > 0 ? fDlgCanvasW : 1.0f;
    float dh = fDlgCanvasH > 0 ? fDlgCanvasH : 1.0f;
    float maxW = 0, maxH = 0;
    for (tagGUIIMAGE& img : Images) {
        tagITEXINFO* t = img.pTexture;
        if (!t)
            continue;
        img.fX = x;
        img.fY = y;
        img.fUMax = t->fUVScaleX;
        img.fVMax = t->fUVScaleY;
        // The used texels over the design width: 256 texels with fUVScaleX 0.5 on a 640 canvas
        // give 0.2, and an aspect factor of 1.25 makes that 0.16.
        img.fWidth = (float)t->iWidth * img.fUMax / dw;
        img.fHeight = (float)t->iHeight * img.fVMax / dh;
        AdjustAspectSize(img.fWidth, img.fHeight, a);
        maxW = std::max(maxW, img.fWidth);
        maxH = std::max(maxH, img.fHeight);
    }
    // The hit rectangle covers the largest image in each direction. Without textures it is empty,
    // and Contains is false everywhere.
    fRight = x + maxW;
    fBottom = y + maxH;
}

void CImage::AdjustImagePositions(float a)
{
    // Just the drawn images shift; the rectangle that Contains tests keeps its place.
    for (tagGUIIMAGE& img : Images)
        AdjustAspectPosition(img.fX, img.fY, a);
}

void CImage::Move(float dx, float dy)
{
    // The hit rectangle and the images shift together, so clicks still match what is drawn.
    fX += dx;
    fY += dy;
    fRight += dx;
    fBottom += dy;
    for (tagGUIIMAGE& img : Images) {
        if (!img.pTexture)
            continue;
        img.fX += dx;
        img.fY += dy;
    }
}

tagGUIIMAGE* CImage::GetStateImage()
{
    if (dwType == GUITYPE_CHECK || dwType == GUITYPE_RADIO) {
        if (dwState == GUISTATE_DISABLED)
            return &Images[GUIIMG_DISABLED];
        // Normally the tick alone decides. While bPressed is set, a pointer held down flips the
        // choice: a ticked box in GUISTATE_PRESSED gets the normal image, an unticked one the
        // active image.
        bool bActive = bPressed ? (bTicked != 0) != (dwState == GUISTATE_PRESSED) : bTicked != 0;
        return &Images[bActive ? GUIIMG_ACTIVE : GUIIMG_NORMAL];
    }
    if (dwState == GUISTATE_PRESSED)
        return &Images[GUIIMG_ACTIVE];
    if (dwState == GUISTATE_DISABLED)
        return &Images[GUIIMG_DISABLED];
    return &Images[GUIIMG_NORMAL];
}

void CImage::Scale(float s)
{
    // Both the hit rectangle and the images grow from the top-left corner, which stays put. The
    // factor multiplies the present size, so repeated calls add up.
    fRight = fX + s * (fRight - fX);
    fBottom = fY + s * (fBottom - fY);
    for (tagGUIIMAGE& img : Images) {
        if (!img.pTexture)
            continue;
        img.fWidth *= s;
        img.fHeight *= s;
    }
}

void CImage::GetImageRect(float* pX0, float* pY0, float* pX1, float* pY1)
{
    // The rectangle belongs to the image of the current state and leaves out the pop-in factor.
    // Null outputs are skipped.
    const tagGUIIMAGE* img = GetStateImage();
    if (pX0)
        *pX0 = img->fX;
    if (pY0)
        *pY0 = img->fY;
    if (pX1)
        *pX1 = img->fX + img->fWidth;
    if (pY1)
        *pY1 = img->fY + img->fHeight;
}

void CImage::Render(DWORD dwColour)
{
    const tagGUIIMAGE* img = GetStateImage();
    bool bDisabled = dwState == GUISTATE_DISABLED;
    if (bDisabled)
        dwColour = Dimmed(dwColour);
    float t = fTime;
    float k = dwFlags & GUIF_POP_IN ? GetPopInScale(t) : 1.0f;
    float w = img->fWidth * k, h = img->fHeight * k;
    // The image grows from its centre.
    float ex = img->fX + (img->fWidth - w) / 2;
    float ey = img->fY + (img->fHeight - h) / 2;
    bool bShadow = (dwFlags & GUIF_SHADOW) && !bDisabled;

    if (img->pTexture) {
        if (bShadow) {
            bool bDown = dwState == GUISTATE_PRESSED;
            // The shadow is the same image in black at half the alpha. Its offset halves while
            // pressed, so the element seems to sink towards it.
            DrawTexturedRect(img->pTexture, ex + (bDown ? 0.01f : 0.02f) * w, ey + (bDown ? 0.015f : 0.03f) * h, w,
                             h, 0, 0, img->fUMax, img->fVMax, WithAlpha(0, AlphaOf(dwColour) / 2));
        }
        float s = 0;
        if (dwFlags & GUIF_SCROLL) {
            float a = t * 0.005f;
            // Keeping only the fraction holds the offset in 0 to 1: t = 250 gives 1.25 and so
            // 0.25. The floor makes this work for negative times too.
            s = a - std::floor(a);
        }
        DrawTexturedRect(img->pTexture, ex, ey, w, h, s, 0, img->fUMax + s, img->fVMax, dwColour);
    }

    if (szText[0] || (dwFlags & GUIF_CARET)) {
        // DrawText sets its own pixel projection.
        End2D();
        float W = (float)OSEnv.dwWidth, H = (float)OSEnv.dwHeight;
        // The text box is a fraction of the scaled image, so text follows the pop-in. With fTextX
        // 0.25, w 0.2, ex 0.4 and a screen 1000 wide, the box starts at 450 and is 150 wide.
        float left = (fTextX * w + ex) * W;
        float top = (fTextY * h + ey) * H;
        float boxW = w * (1 - fTextX) * W;
        float boxH = h * (1 - fTextY) * H;
        SetTextScale(k * fTextScale * fDlgTextScale);
        char text[GUI_TEXT_SIZE];
        // Wrapping edits its buffer, so it works on a copy and szText keeps its unwrapped form for
        // the next frame.
        StrCopy(text, szText);
        if (!(dwFlags & GUIF_NO_WRAP))
            WrapText(text, boxW);
        // Empty text gets this far for the caret; the newline gives the measuring and drawing
        // calls a non-empty string.
        if (!text[0])
            StrCopy(text, "\n");
        float size[2];
        float r = MeasureText(text, size, true);
        float x = left, y = top;
        if (dwFlags & GUIF_CENTRE_X)
            x += (boxW - size[0]) / 2;
        if (dwFlags & GUIF_CENTRE_Y)
            y += (boxH - size[1]) / 2;
        DWORD dwOldFlags = GetTextFlags();
        if (bShadow)
            SetTextFlags(dwOldFlags | TEXTF_SHADOW);
        if (dwState == GUISTATE_PRESSED) {
            x += 1;
            y += 1;
        }
        // The element's fade replaces the alpha stored in dwTextColour, and a disabled element's
        // text drops to a quarter of it.
        DWORD alpha = AlphaOf(dwColour);
        DrawText(x, y - r, 0, WithAlpha(dwTextColour, bDisabled ? alpha / 4 : alpha), text);
        if (dwFlags & GUIF_CARET) {
            // The sine runs from 0 to 1 after scaling, so the caret fades in and out; the
            // remainder keeps its argument small.
            float blink = 0.5f + 0.5f * std::sin(std::fmod(t, kTwoPi));
            DrawText(x + size[0], y, 0, WithAlpha(dwTextColour, (DWORD)(blink * 255.0f)), "_");
        }
        // Flags, scale and projection are put back because the next element draws with whatever is
        // left set here.
        SetTextFlags(dwOldFlags);
        SetTextScale(1.0f);
        Begin2D(0, 1, 0, 1);
    }

    // Time moves only when the element is drawn, so a hidden element starts its pop-in at the
    // first draw. Two draws in a frame would run it twice as fast.
    fTime += fFI * fGuiTimeSpeed;
}

// ---- CImageButton ----------------------------------------------------------------------

int CImageButton::HandleInput(CGuiDialog* pDialog)
{
    // This overwrites GUISTATE_DISABLED as well, so that state lasts only while the method is not
    // called for the element.
    dwState = GUISTATE_NORMAL;
    if (!pInput)
        return 1;
    const CInput& in = *pInput;
    bool bInsideA = Contains(in.vPos.x, in.vPos.y);
    bool bInsideB = Contains(in.B.vPos.x, in.B.vPos.y);
    if ((in.bDown && bInsideA) || (in.B.bDown && bInsideB)) {
        dwState = GUISTATE_PRESSED;
        bPressed = 1;
    }
    DWORD flags = 0;
    if (bInsideA) {
        if (in.bDown)
            flags |= GUIIN_DOWN;
        if (in.bReleased) {
            flags += GUIIN_CLICK;
            // The tick flips before the callback runs, so the callback sees the new value. Both
            // pointers released over the element in one frame flip it twice, leaving it as it was.
            bTicked = !bTicked;
        }
        if (in.bDoubleTap)
            flags += GUIIN_DOUBLE_TAP;
    }
    if (bInsideB) {
        if (in.B.bDown)
            flags += GUIIN_RIGHT_DOWN;
        if (in.B.bReleased) {
            flags += GUIIN_RIGHT_CLICK;
            bTicked = !bTicked;
        }
    }
    // Without a pointer action over the element the callback is not called and the pass goes on.
    if (!flags)
        return 1;
    int r = pDialog ? pDialog->Notify(this, GUIEVENT_INPUT, flags, 1) : 1;
    bPressed = 0;
    return r;
}

// ---- CImageProgress --------------------------------------------------------------------

void CImageProgress::Render(DWORD dwColour)
{
    const tagGUIIMAGE* img = GetStateImage();
    // Track and bar share this alpha, so disabling fades both to a quarter.
    if (dwState == GUISTATE_DISABLED)
        dwColour = WithAlpha(dwColour, AlphaOf(dwColour) / 4);
    if (img->pTexture)
        DrawTexturedRect(img->pTexture, img->fX, img->fY, img->fWidth, img->fHeight, 0, 0, img->fUMax, img->fVMax,
                         dwColour);
    // No bar without a range, and none past its track.
    if (dwMax == 0)
        return;
    float fill = (float)std::min(dwValue, dwMax) / (float)dwMax;
    float w = img->fWidth, h = img->fHeight;
    // The bar is inset by about 0.9% of the width on each side and grows from the left. A value of
    // 30 out of 120 fills 0.25 of the inner width.
    float barW = (w - 0.017817372f * w) * fill;
    if (barW <= 0)
        return;
    DrawTexturedRect(pWhiteTexture, img->fX + 0.008908686f * w, img->fY + 0.13333334f * h, barW,
                     h - 0.26666668f * h, 0, 0, 1, 1, WithAlpha(dwBarColour, AlphaOf(dwColour)));
}

// ---- CImageTable -----------------------------------------------------------------------

CImageTable::~CImageTable()
{
    CImageTable::Release();
}

void CImageTable::Create(DWORD id, DWORD flags, DWORD type, float tx, float ty, float scale, const char* text,
                         const char* szNormal, const char* szActive, const char* szDisabled)
{
    CImage::Create(id, flags, type, tx, ty, scale, text, szNormal, szActive, szDisabled);
    // A repeated Create replaces the table rather than leaking the old one; deleting null does
    // nothing.
    delete pTable;
    pTable = new CTableView();
}

void CImageTable::Release()
{
    CImage::Release();
    delete pTable;
    pTable = nullptr;
}

int CImageTable::HandleInput(CGuiDialog* pDialog)
{
    // A null row means there is nothing to report.
    tagCTVITEM* row = pTable ? pTable->HandleInput() : nullptr;
    if (!row)
        return 1;
    // The parameter is the row's own state, not the GUIIN_* flags a button sends.
    return pDialog ? pDialog->Notify(this, GUIEVENT_INPUT, row->dwState, 1) : 1;
}

void CImageTable::Render(DWORD dwColour)
{
    CImage::Render(dwColour);
    if (!pTable)
        return;
    // The base has returned to the 0 to 1 projection, while the table draws in pixels, so it is
    // swapped around the call.
    End2D();
    Begin2D(0, (float)OSEnv.dwWidth, 0, (float)OSEnv.dwHeight);
    pTable->Render(nullptr, false, true);
    End2D();
    Begin2D(0, 1, 0, 1);
}
