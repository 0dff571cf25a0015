// Menu layouts: each element's kind comes from the digits of its name, the
// pressed look swaps in while the finger is on a button, and a tap goes to
// OnMenuElement from the top element down until one handles it.
#include "Menu2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Draw2D.h"
#include "Env.h"
#include "FrameFactor.h"
#include "GameConfig.h"
#include "GameHooks.h"
#include "Input.h"
#include "MainMenu.h"
#include "NumberText.h"
#include "RenderState.h"
#include "SceneView.h"
#include "StringUtil.h"
#include "Text.h"

CMenu2D* pMenu;
CHowTo* pHowTo;

namespace {

// The state of FindElement's search, kept between calls, so only one search can run at a time; -1
// stands before the first element.
char szFindName[260];
int iFindLast = -1;

} // namespace

// "play0" gives 1, a button, and "play1" gives 2, its pressed look. Because the last '2' is looked
// for first, "x12" counts as 2 and gives 3, while "x255" is read whole and gives 256,
// MENUKIND_WELCOME.
int MenuKindOf(const char* szName)
{
    const char* p = strrchr(szName, '2');
    if (!p)
        p = strrchr(szName, '1');
    if (!p)
        p = strrchr(szName, '0');
    int n = 0;
    if (!p || !ParseDecimal(p, &n))
        return MENUKIND_NONE;
    // The largest int stays as it is, since adding 1 would overflow.
    return n < 0x7fffffff ? n + 1 : n;
}

CMenu2D::CMenu2D() : dwMenuState(MENU_NONE) {}

int CMenu2D::Load(DWORD dwKind, const char* szPath, const char* szName)
{
    if (!CLevel2D::Load(dwKind, szPath, szName))
        return 0;
    // The label is emptied before MENU_INIT goes out; an element whose label stays empty gets no
    // text in Render.
    for (DWORD i = 0; i < nElements; ++i) {
        tagELEMENT& e = pElements[i];
        e.iMenuKind = MenuKindOf(e.szName);
        e.szDisplayName[0] = 0;
        OnMenuElement(&e, MENU_INIT);
    }
    return 1;
}

void CMenu2D::Start()
{
    cv.fScrollSpeed = 8.0f;
    cv.bPan = 1;
    cv.bZoom = 1;
    cv.fZoomMin = 1.0f;
    cv.fZoomMax = 2.0f;
    cv.vOrigin = {0.0f, 0.0f};
    cv.vScroll = {0.0f, 0.0f};
    // Equal limits leave the camera centre no room to move from the middle of the scene.
    cv.fCenterMinX = cv.fCenterMaxX = cv.fCenterMinY = cv.fCenterMaxY = 0.5f;
    SetInputZoom(cv.fScale);
}

void CMenu2D::Update()
{
    // Here bFound means hidden: Render skips such an element. It is set anew from the kind on each
    // call, so a pressed look lasts only while the finger is down.
    for (DWORD i = 0; i < nElements; ++i) {
        tagELEMENT& e = pElements[i];
        if (e.iMenuKind == MENUKIND_BUTTON || e.iMenuKind == MENUKIND_SHOWN)
            e.bFound = 0;
        else if (e.iMenuKind == MENUKIND_PRESSED || e.iMenuKind == MENUKIND_THIRD)
            e.bFound = 1;
    }
    if (pInput && pInput->bDown) {
        for (DWORD i = 0; i < nElements; ++i) {
            tagELEMENT& e = pElements[i];
            if (!PointInRect(pInput->ptPos, e.rcHit))
                continue;
            if (e.iMenuKind == MENUKIND_BUTTON)
                e.bFound = 1;
            else if (e.iMenuKind == MENUKIND_PRESSED)
                e.bFound = 0;
        }
    }
    tagPOINT pt;
    if (!GetTap(pt))
        return;
    // Later elements are drawn over earlier ones, so the search runs from the end. It stops at 1:
    // element 0 never receives a tap.
    for (int i = (int)nElements - 1; i >= 1; --i) {
        tagELEMENT& e = pElements[i];
        const int k = e.iMenuKind;
        if (e.bFound || k == MENUKIND_NONE || k == MENUKIND_PRESSED || k == MENUKIND_THIRD || !PointInRect(pt, e.rcHit))
            continue;
        PlaySfx(pSfxSelect);
        // Zero means handled: each element, the tapped one included, then gets MENU_TOGGLES, and
        // no lower element sees the tap.
        if (OnMenuElement(&e, MENU_TAP) == 0) {
            for (DWORD j = 0; j < nElements; ++j)
                OnMenuElement(&pElements[j], MENU_TOGGLES);
            return;
        }
    }
}

void CMenu2D::StepFade()
{
    // The level only ever rises. A fade-in runs from 0 to 1 and a fade-out from -1 to 0, which is
    // why Render takes the absolute value as opacity.
    fLevelFade = std::min(fLevelFade + RenderState.fFadeSpeed * fFI, fFadeTarget);
}

void CMenu2D::Render()
{
    const float W = (float)OSEnv.dwWidth, H = (float)OSEnv.dwHeight;
    Begin2D(0.0f, W, 0.0f, H);
    Set2DView(0.5f, 0.5f, 1.0f, 1.0f);
    const float a = std::fabs(fLevelFade);
    const BYTE a192 = (BYTE)std::min(a * 192.0f, 255.0f), a255 = (BYTE)std::min(a * 255.0f, 255.0f);
    if (dwMenuState == MENU_PAUSE)
        DrawTexturedRect(nullptr, 0.0f, 0.0f, W, H, 0, 0, 1, 1, WithAlpha(0, a192));
    SelectFont(pFontMenu);
    const DWORD dwText = WithAlpha(dwColorMenu, a255);
    for (DWORD i = 0; i < nElements; ++i) {
        const tagELEMENT& e = pElements[i];
        if (e.bFound)
            continue;
        if (e.pImage)
            DrawTexturedRect(e.pImage, (float)e.rc.left, (float)e.rc.top, (float)(e.rc.right - e.rc.left),
                             (float)(e.rc.bottom - e.rc.top), 0, 0, e.fU, e.fV, WithAlpha(0xffffffff, a255));
        if (!e.szDisplayName[0])
            continue;
        // The picture fills rc, but the label is centred in rcHit.
        const tagRECT& r = e.rcHit;
        const float w = (float)(r.right - r.left), h = (float)(r.bottom - r.top);
        float size[2];
        const float fOffset = MeasureText(e.szDisplayName, size, true);
        const float y = (float)r.top + (h - size[1]) / 2 - fOffset;
        DrawText((float)r.left + (w - size[0]) / 2, y, 0.0f, dwText, e.szDisplayName);
        if (e.iMenuKind != MENUKIND_WELCOME)
            continue;
        SelectFont(pFontDialog);
        char szHint[256];
        StrCopy(szHint, GetText("Tap above to change player...", 1));
        float hint[2];
        const float fHintOffset = MeasureText(szHint, hint, true);
        const float hx = (float)r.left + (w - hint[0]) / 2;
        // The hint starts below the label by half the height it leaves free: with h 100 and a hint
        // 20 high, 40 below the label, less the text's own offset.
        const float hy = (h - hint[1]) / 2 + y + size[1] - fHintOffset;
        DrawTexturedRect(nullptr, hx, hy, hint[0], hint[1], 0, 0, 1, 1, WithAlpha(0, a192));
        DrawText(hx, hy, 0.0f, dwText, szHint);
        // Later elements' labels need the menu font back.
        SelectFont(pFontMenu);
    }
    SelectFont(GetDefaultFont());
    End2D();
    StepFade();
}

tagELEMENT* CMenu2D::FindElement(const char* szName)
{
    if (szName) {
        StrCopy(szFindName, szName);
        iFindLast = -1;
    }
    if (!pMenu || !szFindName[0])
        return nullptr;
    for (int i = iFindLast + 1; i < (int)pMenu->nElements; ++i) {
        if (StrICmp(pMenu->pElements[i].szAction, szFindName) == 0) {
            iFindLast = i;
            return &pMenu->pElements[i];
        }
    }
    // A finished search is parked past the end, so further calls with null keep returning null
    // instead of starting over.
    iFindLast = (int)pMenu->nElements;
    return nullptr;
}
