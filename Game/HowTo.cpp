// The how-to pages: each "_picture" element is a page (the first in the
// layout is the last page), titled in the "text" area; a "_body" page shows
// its body text instead of its image.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Draw2D.h"
#include "Env.h"
#include "GameConfig.h"
#include "GameHooks.h"
#include "Menu2D.h"
#include "StringUtil.h"
#include "Text.h"

namespace {

// Shows one how-to page at a time by reusing the elements' bFound as a hidden flag: Load counts
// the pages, Update hides the ones that are not dwPage, and Render skips whatever is hidden.
// Update must therefore run after a change of dwPage before the new page is drawn.
bool IsPage(const tagELEMENT& e) { return strstr(e.szName, "_picture") != nullptr; }

// The text-table entry wrapped to fWidth, centred on [fLeft, fLeft + fSpan]
// with its top at y.
void DrawPageText(const char* szKey, float fLeft, float fSpan, float fWidth, float y, DWORD dwColor)
{
    // WrapText changes the text in place, so it gets a copy and the text table stays as it was.
    char szText[2048];
    StrCopy(szText, GetText(szKey, 1));
    WrapText(szText, fWidth);
    float size[2];
    MeasureText(szText, size, false);
    // With a span of 400 and a text 300 wide, the text starts 50 to the right of fLeft.
    DrawText(fLeft + (fSpan - size[0]) / 2, y, 0.0f, dwColor, szText);
}

} // namespace

CHowTo::CHowTo() : dwPage(0), nPages(0) {}

int CHowTo::Load(DWORD dwKind, const char* szPath, const char* szName)
{
    // Comes first because the loop below walks the elements it loads.
    const int iLoaded = CMenu2D::Load(dwKind, szPath, szName);
    dwPage = 0;
    nPages = 0;
    for (DWORD i = 0; i < nElements; ++i) {
        tagELEMENT& e = pElements[i];
        // If several names contain "text", the last one sets the area.
        if (strstr(e.szName, "text"))
            rcHud[HUDR_TEXT] = e.rc;
        if (IsPage(e))
            ++nPages;
        if (strstr(e.szName, "_body"))
            e.bText = 1;
    }
    return iLoaded;
}

void CHowTo::Update()
{
    CMenu2D::Update();
    DWORD n = nPages;
    for (DWORD i = 0; i < nElements; ++i) {
        tagELEMENT& e = pElements[i];
        if (!IsPage(e) || n == 0)
            continue;
        // With three pages n runs 2, 1, 0, so for dwPage 0 the third page element is the one
        // shown. The test for 0 above keeps the unsigned count from wrapping.
        --n;
        e.bFound = n != dwPage;
    }
}

void CHowTo::Render()
{
    const float W = (float)OSEnv.dwWidth, H = (float)OSEnv.dwHeight;
    Begin2D(0.0f, W, 0.0f, H);
    Set2DView(0.5f, 0.5f, 1.0f, 1.0f);
    const float a = std::fabs(fLevelFade);
    // At a fade of 0.5 the veil gets alpha 96 and the page 127; at 1 they reach 192 and 255.
    DrawTexturedRect(nullptr, 0.0f, 0.0f, W, H, 0, 0, 1, 1, WithAlpha(0, (BYTE)std::min(a * 192.0f, 255.0f)));
    SelectFont(pFontDialog);
    const DWORD dwColor = WithAlpha(0xffffffff, (BYTE)std::min(a * 255.0f, 255.0f));
    const tagRECT& t = rcHud[HUDR_TEXT];
    const float tw = (float)(t.right - t.left), th = (float)(t.bottom - t.top);
    for (DWORD i = 0; i < nElements; ++i) {
        const tagELEMENT& e = pElements[i];
        if (e.bNotDrawn || e.bFound)
            continue;
        const float ew = (float)(e.rc.right - e.rc.left);
        if (!e.bText)
            DrawTexturedRect(e.pImage, (float)e.rc.left, (float)e.rc.top, ew, (float)(e.rc.bottom - e.rc.top), 0, 0,
                             e.fU, e.fV, dwColor);
        // Elements that are no page are drawn on each page but carry no text.
        if (!IsPage(e))
            continue;
        char szKey[32];
        // The text keys count from 1, so dwPage 0 reads IDS_HOWTO1.
        StrFormat(szKey, sizeof(szKey), "IDS_HOWTO%d", (int)dwPage + 1);
        DrawPageText(szKey, (float)t.left, tw, 0.9f * tw, (float)t.top + 0.125f * th, dwColor);
        if (e.bText) {
            StrFormat(szKey, sizeof(szKey), "IDS_HOWTO%dBODY", (int)dwPage + 1);
            DrawPageText(szKey, (float)e.rc.left, ew, 0.9f * ew, (float)e.rc.top, dwColor);
        }
    }
    SelectFont(GetDefaultFont());
    End2D();
    StepFade();
}
