/*
 * Implements a scrolling list of rows with an optional icon, background, title and text.
 * HandleInput scrolls by the input's velocity and turns a tap into a row's state, selection and
 * callback, while Render and RenderFitted draw the visible rows inside a scissor rectangle. Both
 * sides compute row positions from the same rectangle, row offset and scroll value, so a change to
 * one has to be made in the other. Changes to the size or to the removal of rows pass through
 * SetScroll, which keeps the scroll position in range.
 */
#include "TableView.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdlib>

#include "Draw2D.h"
#include "Env.h"
#include "Input.h"
#include "Memory.h"
#include "Text.h"
#include "Texture.h"
#include "VirtualScreen.h"

namespace {
// A tap: release within this many pixels of the press on both axes.
constexpr int kTapSlop = 16;

// Engine-allocator copy of a non-empty text; null for none. bOk turns false
// when a copy was needed and failed.
char* CopyText(const char* szText, bool& bOk)
{
    // Empty text is stored as null, which the drawing code tests before it draws a title or text.
    if (!szText || !*szText)
        return nullptr;
    char* copy = DuplicateString(szText);
    if (!copy)
        bOk = false;
    return copy;
}

void FreeItemTexts(tagCTVITEM* item)
{
    FreeMemory(item->szTitle);
    FreeMemory(item->szText);
    item->szTitle = item->szText = nullptr;
}

bool Inside(int px, int py, int x, int y, int w, int h)
{
    // The right and bottom edges are excluded: x = 10 with w = 5 covers 10 to 14, so adjoining
    // rows never claim the same pixel.
    return px >= x && px < x + w && py >= y && py < y + h;
}

bool ReplaceText(char*& szField, const char* szText)
{
    // The old text goes before the copy is made, so szText must not point into it. If the copy
    // fails the field is left null; an empty text clears the field and counts as success.
    FreeMemory(szField);
    bool bOk = true;
    szField = CopyText(szText, bOk);
    return bOk;
}

// Pixel size of the used part of a texture.
void UsedSize(const tagITEXINFO* t, float& w, float& h)
{
    w = (float)t->iWidth * t->fUVScaleX;
    h = (float)t->iHeight * t->fUVScaleY;
}
} // namespace

// By default the widget takes the middle three quarters of the screen with eight rows in view: at
// 800 x 480 it stands at (100, 60), is 600 x 360 and has rows 45 high. The row size is taken from
// iWidth and iHeight, so those have to be declared before iRowWidth and iRowHeight.
CTableView::CTableView()
    : iX((int)OSEnv.dwWidth / 8), iY((int)OSEnv.dwHeight / 8), iWidth(6 * (int)OSEnv.dwWidth / 8),
      iHeight(6 * (int)OSEnv.dwHeight / 8), iRowLeft(0), iRowTop(0), iRowWidth(iWidth), iRowHeight(iHeight / 8),
      fIconScale(0.1f), fTextScale(1.0f), fTitleScale(1.0f), fScroll(0.0f), fScrollSpeed(1.0f), iSelected(-1)
{
}

CTableView::~CTableView()
{
    Clear();
}

void CTableView::SetRect(int x, int y, int w, int h)
{
    iX = x;
    iY = y;
    iWidth = w;
    iHeight = h;
    // The scroll limit depends on the widget's height and the row height, so the old position is
    // clamped again.
    SetScroll(fScroll);
}

void CTableView::SetRowRect(int iLeft, int iTop, int w, int h)
{
    iRowLeft = iLeft;
    iRowTop = iTop;
    iRowWidth = w;
    iRowHeight = h;
    SetScroll(fScroll);
}

void CTableView::SetRowHeight(int h)
{
    iRowHeight = h;
    SetScroll(fScroll);
}

float CTableView::GetMaxScroll() const
{
    // Ten rows of 45 in a height of 360 can scroll by 90; five rows fit, and the limit is 0. It
    // never goes negative, as std::clamp needs an upper bound no lower than 0.
    return std::max(0.0f, (float)Items.nCount * (float)iRowHeight - (float)iHeight);
}

void CTableView::SetScroll(float s)
{
    fScroll = std::clamp(s, 0.0f, GetMaxScroll());
}

tagCTVITEM* CTableView::AddItem(tagITEXINFO* pIcon, tagITEXINFO* pBackground, const char* szTitle,
                                const char* szText, DWORD dwColour, DWORD dwId, PFNCTVCALLBACK pfnCallback)
{
    return InsertItem(nullptr, pIcon, pBackground, szTitle, szText, dwColour, dwId, pfnCallback);
}

tagCTVITEM* CTableView::InsertItem(tagCTVITEM* pBefore, tagITEXINFO* pIcon, tagITEXINFO* pBackground,
                                   const char* szTitle, const char* szText, DWORD dwColour, DWORD dwId,
                                   PFNCTVCALLBACK pfnCallback)
{
    tagCTVITEM* item = new tagCTVITEM();
    if (!item)
        return nullptr;
    bool bOk = true;
    // The textures are stored without taking a reference and are not released with the item, so
    // the caller has to keep them alive as long as the item.
    item->pIcon = pIcon;
    item->pBackground = pBackground;
    item->szTitle = CopyText(szTitle, bOk);
    item->szText = CopyText(szText, bOk);
    item->dwColour = dwColour;
    item->dwId = dwId;
    item->pfnCallback = pfnCallback;
    item->dwState = CTV_NONE;
    // If either copy failed, both texts and the item are freed before the list has seen it, so no
    // half-filled row appears.
    if (!bOk) {
        FreeItemTexts(item);
        delete item;
        return nullptr;
    }
    return Items.InsertBefore(item, pBefore);
}

bool CTableView::SetItemTitle(tagCTVITEM* pItem, const char* szText)
{
    return pItem && ReplaceText(pItem->szTitle, szText);
}

bool CTableView::SetItemText(tagCTVITEM* pItem, const char* szText)
{
    return pItem && ReplaceText(pItem->szText, szText);
}

tagCTVITEM* CTableView::FindItem(DWORD dwId) const
{
    // When several items share an id, the first in list order is returned.
    for (tagCTVITEM* item = Items.pFirst; item; item = item->pNext)
        if (item->dwId == dwId)
            return item;
    return nullptr;
}

void CTableView::RemoveItem(tagCTVITEM* pItem)
{
    if (!pItem)
        return;
    // The texts have to be freed while the item still exists. A shorter list may also lower the
    // scroll limit, hence the clamp at the end.
    FreeItemTexts(pItem);
    Items.Remove(pItem);
    SetScroll(fScroll);
}

void CTableView::Clear()
{
    for (tagCTVITEM* item = Items.pFirst; item; item = item->pNext)
        FreeItemTexts(item);
    Items.RemoveAll();
    SetScroll(fScroll);
}

tagCTVITEM* CTableView::HandleInput()
{
    // Cleared on every call, so a left or right state lasts only until the next HandleInput.
    for (tagCTVITEM* item = Items.pFirst; item; item = item->pNext)
        item->dwState = CTV_NONE;
    if (!pInput)
        return nullptr;
    const CInput& in = *pInput;
    int px = in.ptPress.x, py = in.ptPress.y;
    // The press point decides, not the current one, so a drag that began inside goes on scrolling
    // after it leaves the widget.
    if (!Inside(px, py, iX, iY, iWidth, iHeight))
        return nullptr;

    // The velocity keeps decaying after a release, so the list coasts.
    SetScroll(fScroll - in.vInertia.y * fScrollSpeed);

    // A press at y = 100 released at 116 is still a tap; at 117 it was a drag.
    if (!in.bReleased || std::abs(in.ptPos.x - px) > kTapSlop || std::abs(in.ptPos.y - py) > kTapSlop)
        return nullptr;

    int left = iX + iRowLeft;
    int top = iY + iRowTop - (int)fScroll;
    int index = 0;
    for (tagCTVITEM* item = Items.pFirst; item; item = item->pNext, top += iRowHeight, ++index) {
        if (!Inside(px, py, left, top, iRowWidth, iRowHeight))
            continue;
        // The state tells which half was hit: in a row from x = 100 with width 600, a press at 399
        // is left and one at 400 is right.
        item->dwState = px < left + iRowWidth / 2 ? CTV_LEFT : CTV_RIGHT;
        iSelected = index;
        if (!item->pfnCallback)
            return item;
        // The callback's result replaces the item as the return value, so a callback can return
        // null to hide the tap from the caller. The item is not used after the call.
        return item->pfnCallback(item);
    }
    return nullptr;
}

void CTableView::Render(tagFONTINFO* pFont, bool bBackdrop, bool bDim)
{
    RenderRows(pFont, bBackdrop, bDim, false);
}

void CTableView::RenderFitted(tagFONTINFO* pFont, bool bBackdrop, bool bDim)
{
    RenderRows(pFont, bBackdrop, bDim, true);
}

void CTableView::RenderRows(tagFONTINFO* pFont, bool bBackdrop, bool bDim, bool bFitted)
{
    if (pFont)
        SelectFont(pFont);
    // Black at about three quarters opacity. It is exactly as large as the widget and needs no
    // clipping, so it is drawn before the scissor test goes on.
    if (bBackdrop)
        DrawTexturedRect(pWhiteTexture, (float)iX, (float)iY, (float)iWidth, (float)iHeight, 0, 0, 1, 1,
                         0xC0000000);

    // Only the plain variant adds the virtual screen offset to the clip rectangle.
    int ox = 0, oy = 0;
    if (!bFitted)
        GetVirtualScreenOffset(ox, oy);
    // GL measures the scissor box from the bottom: with a screen height of 480, iY = 60, iHeight =
    // 360 and no offset, it starts at 480 - 360 - 60 = 60.
    glScissor(iX + ox, (int)OSEnv.dwHeight + oy - iHeight - iY, iWidth, iHeight);
    glEnable(GL_SCISSOR_TEST);

    float left = (float)(iX + iRowLeft);
    float rowH = (float)iRowHeight;
    int top = iY + iRowTop - (int)fScroll;
    int index = 0;
    for (tagCTVITEM* item = Items.pFirst; item; item = item->pNext, top += iRowHeight, ++index) {
        // Rows wholly outside the widget would only be clipped away.
        if (top + iRowHeight <= iY || top >= iY + iHeight)
            continue;
        float y = (float)top;
        if (tagITEXINFO* bg = item->pBackground)
            DrawTexturedRect(bg, left, y, (float)iRowWidth, rowH, 0, 0, bg->fUVScaleX, bg->fUVScaleY,
                             0xFFFFFFFF);

        DWORD colour = item->dwColour;
        // Dimming divides alpha by four and keeps the colour, so 0xFF becomes 0x3F. While
        // iSelected is -1 every row is dimmed; backgrounds are not affected.
        if (bDim && index != iSelected)
            colour = (colour & 0x00FFFFFF) | (((colour >> 24) / 4) << 24);

        float textX = left + 8.0f;
        float textY = bFitted ? y + rowH * fIconScale : y;
        if (tagITEXINFO* icon = item->pIcon) {
            float iw, ih;
            UsedSize(icon, iw, ih);
            if (bFitted) {
                // The icon is scaled to the row and keeps its proportions. For a row of 100, a
                // scale of 0.1 and a 64 x 32 icon, the margin is 10, the icon 160 x 80 and the
                // text starts 202 from the left.
                float u = rowH * fIconScale;
                float fh = rowH - 2.0f * u;
                float fw = ih > 0 ? fh * iw / ih : 0.0f;
                DrawTexturedRect(icon, left + u, y + u, fw, fh, 0, 0, icon->fUVScaleX, icon->fUVScaleY, colour);
                textX = left + u + 1.2f * fw;
            } else {
                // Here the icon keeps its own size and fIconScale sets only its margin: a 64 x 32
                // icon at 0.1 is moved by 6.4 and 3.2 pixels.
                DrawTexturedRect(icon, left + fIconScale * iw, y + fIconScale * ih, iw, ih, 0, 0, icon->fUVScaleX,
                                 icon->fUVScaleY, colour);
                textX = left + fIconScale * iw + 1.2f * iw;
                textY = y + fIconScale * ih;
            }
        }

        SetTextScale(fTextScale * fTitleScale);
        if (item->szTitle)
            DrawText(textX, textY, 0, colour, item->szTitle);
        // The line height is asked for while the title's scale is still set. The step is taken
        // without a title too, so the text stays on the second line.
        textY += GetLineHeight(nullptr);
        SetTextScale(fTextScale);
        if (item->szText)
            DrawText(textX, textY, 0, colour, item->szText);
        SetTextScale(1.0f);
    }

    // The scissor test is global GL state; left on, it would clip whatever is drawn next.
    glDisable(GL_SCISSOR_TEST);
    if (pFont)
        SelectFont(nullptr);
}
