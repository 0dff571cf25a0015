// Drawing the bonus board over the scene: the dimmed scene, the board's
// picture through its own view, cells and blocks inside the board's scissor,
// the popups and the lead-in countdown.
#include <algorithm>
#include <cmath>

#include "Draw2D.h"
#include "Env.h"
#include "GameConfig.h"
#include "GameHooks.h"
#include "Match3.h"
#include "StringUtil.h"
#include "Text.h"
#include "Texture.h"
#include "VirtualScreen.h"

// Draws back to front under three views in turn: the plain screen for the dim, the bonus view for
// the board, then the plain screen again for popups and countdown. StepMotion runs only after the
// cells are drawn, so a frame shows them as they stood before that step.
void CMatch3::Render()
{
    const float W = (float)OSEnv.dwWidth, H = (float)OSEnv.dwHeight;
    Set2DView(0.5f, 0.5f, 1.0f, 1.0f);
    const bool bOver = OSEnv.dwState == STATE_WON || OSEnv.dwState == STATE_FAILED;
    // A fade of 1 gives 128, about half black, and 0.5 gives 64. The clamp keeps the float within
    // a BYTE's range before the cast.
    const BYTE a = bOver ? 128 : (BYTE)std::clamp(fLevelFade * 128.0f, 0.0f, 255.0f);
    DrawTexturedRect(nullptr, 0.0f, 0.0f, W, H, 0, 0, 1, 1, (DWORD)a << 24);

    // Until the board has grown from nothing there is no view to divide by.
    if (cvBonus.fScale > 0.0f)
        Set2DView(cvBonus.vCenter.x, cvBonus.vCenter.y, cvBonus.fScale, cvBonus.fScale);
    if (pBkgd)
        DrawTexturedRect(pBkgd, 0.0f, 0.0f, W, H, 0, 0, pBkgd->fUVScaleX, pBkgd->fUVScaleY, 0xffffffff);
    if (W > 0 && H > 0)
        SetViewScissor(0, fBoardX / W, fBoardY / H, (float)nColumns * fCellW / W, (float)nRows * fCellH / H);
    for (int r = 0; r < nRows; ++r)
        for (int c = 0; c < nColumns; ++c)
            DrawTexturedRect(pCellImage, (float)c * fCellW + fBoardX, (float)r * fCellH + fBoardY, fCellW, fCellH, 0,
                             0, pCellImage ? pCellImage->fUVScaleX : 1, pCellImage ? pCellImage->fUVScaleY : 1,
                             0xffffffff);
    for (int r = 0; r < nRows; ++r) {
        for (int c = 0; c < nColumns; ++c) {
            const tagCELL& cell = Cells[c + r * nColumns];
            tagITEXINFO* t = cell.iKind >= 0 && cell.iKind < M3_MAX_KINDS ? pBlocks[cell.iKind] : nullptr;
            float bw, bh;
            BlockSize(cell.iKind, cell.fScale, &bw, &bh);
            // A 48 pixel block in a 64 pixel cell gets a margin of 8 on either side; the cell's
            // own offset then shifts it.
            float x = (float)c * fCellW + fBoardX + (fCellW - bw) / 2 + cell.fOffsetX;
            float y = (float)r * fCellH + fBoardY + (fCellH - bh) / 2 + cell.fOffsetY;
            // Only a full-size block snaps to whole pixels, so 10.6 becomes 11; a block at another
            // scale keeps its fractions.
            if (cell.fScale == 1.0f) {
                x = std::floor(x + 0.5f);
                y = std::floor(y + 0.5f);
            }
            const float u = t ? t->fUVScaleX : 1.0f, v = t ? t->fUVScaleY : 1.0f;
            // With a positive fShadow the shadow falls to the right and down, where the blocks
            // drawn later cover it.
            if (fShadow != 0.0f)
                DrawTexturedRect(t, x + fShadow * bw, y + fShadow * bh, bw, bh, 0, 0, u, v, 0x80000000);
            DrawTexturedRect(t, x, y, bw, bh, 0, 0, u, v, 0xffffffff);
        }
    }
    StepMotion();
    SetScissor(0, 0, 0, 0, 0);

    Set2DView(0.5f, 0.5f, 1.0f, 1.0f);
    SelectFont(pFontSplash);
    SetTextPixelSnap(0);
    StepSplashes(pSplashes, true, true);
    SetTextPixelSnap(1);

    // With fTimeLeft 2.5 above fTimeLimit this shows "2"; less than 1 above it shows "Go!", and at
    // the limit nothing is drawn.
    const float d = fTimeLeft - fTimeLimit;
    if (d > 0.0f && d <= 4.0f) {
        char szText[64];
        if (d >= 1.0f)
            StrFormat(szText, sizeof(szText), "%d", (int)d);
        else
            StrCopy(szText, GetText("Go!", 1));
        const DWORD dwFlags = GetTextFlags();
        SetTextFlags(dwFlags | TEXTF_SHADOW);
        const float fFrac = fTimeLeft - std::floor(fTimeLeft);
        const DWORD dwColor = 0x00ffffffu | ((DWORD)FloatToByte(ImpulseCurve(fFrac, 1.0f)) << 24);
        const float s = cvBonus.fScale;
        // The plain view is set by now, so the board's centre goes through the bonus view by hand:
        // with W 1000, centre 500, origin 0.25 and scale 2 it lands at (0.5 - 0.25) * 2 * 1000 =
        // 500.
        const float cx = ((float)(rcBoard.left + rcBoard.right) / 2 / W - cvBonus.vOrigin.x) * s * W;
        const float cy = ((float)(rcBoard.top + rcBoard.bottom) / 2 / H - cvBonus.vOrigin.y) * s * H;
        float size[2];
        MeasureText(szText, size, false);
        DrawText(cx - size[0] / 2, cy - size[1] / 2, 0.0f, dwColor, szText);
        SetTextFlags(dwFlags);
    }
    SelectFont(GetDefaultFont());
    Set2DView(0.5f, 0.5f, 1.0f, 1.0f);
}
