// The scene map: reached scenes show their marker, the next one pulses, and a
// tap on a reached scene plays it (an earlier one after a question).
#include "Map2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Draw2D.h"
#include "Env.h"
#include "FrameFactor.h"
#include "GameConfig.h"
#include "GameHooks.h"
#include "GameStates.h"
#include "Input.h"
#include "MessageBox.h"
#include "NumberText.h"
#include "RenderState.h"
#include "RenderTarget.h"
#include "StringUtil.h"

// Turns a list of named layout elements into a zoomed scene picker. Start compares the number in
// each marker's name with the highest reached scene and sets the element's flags, which Render
// then uses to hide, pulse or plainly draw it. Update moves the camera and maps a tap back to a
// scene. All three work on the global view cv, so EnterView has to come before them and LeaveView
// after, or the map would overwrite the game's own camera.
CMap2D* pMap;

namespace {

constexpr float kMapZoom = 1.5f;
constexpr float kTwoPi = 2.0f * MATH_PI;

// Only plays the sound. The answer itself is read from OSEnv.iBoxResult in CMap2D::Update.
void OnReplayAnswer(int) { PlaySfx(pSfxSelect); }

// The table's question with its first "%d" replaced by n; the text is never
// used as a format.
void ReplayQuestion(char* szOut, size_t cap, int n)
{
    char szNumber[16];
    StrFormat(szNumber, sizeof(szNumber), "%d", n);
    StrReplaceFirst(szOut, cap, GetText("Do you want to replay scene %d?", 1), "%d", szNumber);
}

} // namespace

// The text "not_completed" also contains "completed", so it needs its own test. "completed_map_7"
// gives 7, and a marker numbered 0 counts as no marker.
int MapMarkerNumber(const tagELEMENT& e)
{
    const char* p = strstr(e.szName, "map_");
    if (!p || !strstr(e.szName, "completed") || strstr(e.szName, "not_completed"))
        return 0;
    int n = 0;
    if (!ParseDecimal(p + 4, &n) || n < 0)
        return 0;
    return n;
}

CMap2D::CMap2D() : bFirstStart(0), bViewSwapped(0), View(), SavedView() {}

// On the first visit View.bPan is still 0, so the map starts from a copy of the game's view. Start
// sets cv.bPan and LeaveView carries it into View, so later visits resume where the map was left.
// Two calls in a row would save the map's view as the game's.
void CMap2D::EnterView()
{
    SavedView = cv;
    if (View.bPan)
        cv = View;
    else
        View = cv;
    bViewSwapped = 1;
}

// The map's view must be stored before cv is overwritten. The input keeps its own zoom and limits,
// so they are set again from the restored view.
void CMap2D::LeaveView()
{
    View = cv;
    cv = SavedView;
    if (pInput) {
        SetInputZoom(cv.fScale);
        pInput->fZoomMin = cv.fZoomMin;
        pInput->fZoomMax = cv.fZoomMax;
    }
    bViewSwapped = 0;
}

void CMap2D::Start()
{
    cv.fScrollSpeed = 4.0f;
    cv.bZoom = 1;
    cv.bPan = 1;
    cv.fZoomMin = 1.0f;
    cv.fZoomMax = 2.0f;
    cv.vOrigin = {0.0f, 0.0f};
    cv.vScroll = {0.0f, 0.0f};
    if (pInput) {
        SetInputZoom(kMapZoom);
        pInput->fZoomMin = 1.0f;
        pInput->fZoomMax = 2.0f;
    }
    cv.fScale = kMapZoom;

    // At zoom 1.5, k is 1/3 and the centre may move between 1/3 and 2/3, which keeps the visible
    // two thirds inside 0 to 1. The lower limit grows with the bottom of element 0, the
    // background.
    const float k = (kMapZoom - 1.0f) / kMapZoom;
    const float fBottom = nElements && cv.dwHeight ? (float)pElements[0].rc.bottom / (float)cv.dwHeight : 1.0f;
    cv.fCenterMinX = cv.fCenterMinY = 0.5f - 0.5f * k;
    cv.fCenterMaxX = 0.5f + 0.5f * k;
    cv.fCenterMaxY = 0.5f + k * (fBottom - 0.5f);

    // Names count scenes from 1, dwMaxLvlNo from 0. With dwMaxLvlNo 4, markers 1 to 4 are plain, 5
    // pulses, and 6 and up get bFound, which Render skips.
    const DWORD dwNext = OSEnv.dwMaxLvlNo + 1;
    for (DWORD i = 0; i < nElements; ++i) {
        tagELEMENT& e = pElements[i];
        e.bFound = 0;
        e.bHinted = 0;
        e.fPulse = 0.0f;
        const int n = MapMarkerNumber(e);
        if (n == 0)
            continue;
        if ((DWORD)n > dwNext)
            e.bFound = 1;
        if ((DWORD)n != dwNext)
            continue;
        e.bHinted = 1;
        if (cv.fScale > 1.0f && cv.dwWidth && cv.dwHeight)
            cv.vScroll = {(float)e.rc.left / (float)cv.dwWidth, (float)e.rc.top / (float)cv.dwHeight};
        // Only the first time does the camera jump to the marker, with the scroll target cleared.
        // Later starts leave the target in vScroll.
        if (!bFirstStart) {
            bFirstStart = 1;
            cv.vCenter.x = std::clamp(cv.vScroll.x, cv.fCenterMinX, cv.fCenterMaxX);
            cv.vCenter.y = std::clamp(cv.vScroll.y, cv.fCenterMinY, cv.fCenterMaxY);
            cv.vOrigin = {cv.vCenter.x - 0.5f / cv.fScale, cv.vCenter.y - 0.5f / cv.fScale};
            cv.vScroll = {0.0f, 0.0f};
        }
    }
}

void CMap2D::Update()
{
    UpdateCamera();
    tagPOINT pt;
    if (GetTap(pt)) {
        if (IsApp(APP_TELU)) {
            FadeOutTo(STATE_LOAD_LEVEL);
        } else {
            for (DWORD i = 0; i < nElements; ++i) {
                const tagELEMENT& e = pElements[i];
                const int n = MapMarkerNumber(e);
                if (n == 0 || !HitTestView(pt, e.rc))
                    continue;
                PlaySfx(pSfxSelect);
                // n is at least 1 here, so the unsigned index cannot wrap.
                const DWORD j = (DWORD)n - 1;
                // A save may hold any reached index; a scene past the table has no level.
                if (j >= OSEnv.dwLvlCount)
                    break;
                if (j == OSEnv.dwMaxLvlNo) {
                    OSEnv.dwLvlNo = j;
                    FadeOutTo(STATE_LOAD_LEVEL);
                } else if (j < OSEnv.dwMaxLvlNo) {
                    OSEnv.dwChosenLvl = j;
                    char szText[1024];
                    ReplayQuestion(szText, sizeof(szText), n);
                    ShowMessageBox(szText, MSGBOX_TITLE_QUESTION, MSGBOX_YES_NO, OnReplayAnswer);
                    if (OSEnv.iBoxResult == 1) {
                        OSEnv.dwLvlNo = OSEnv.dwChosenLvl;
                        FadeOutTo(STATE_LOAD_LEVEL);
                    }
                }
                break;
            }
        }
    }
    if (OSEnv.dwBackKey == 1) {
        OSEnv.dwBackKey = 0;
        PlaySfx(pSfxClick);
        FadeOutTo(STATE_MAIN_MENU);
    }
}

void CMap2D::Render()
{
    const float W = (float)OSEnv.dwWidth, H = (float)OSEnv.dwHeight;
    BeginBloom();
    Begin2D(0.0f, W, 0.0f, H);
    Set2DView(0.5f, 0.5f, 1.0f, 1.0f);
    // Black over the whole screen, at most 192 of 255 opaque.
    DrawTexturedRect(nullptr, 0.0f, 0.0f, W, H, 0, 0, 1, 1, WithAlpha(0, (BYTE)(std::fabs(fLevelFade) * 192.0f)));
    Set2DView(cv.vCenter.x, cv.vCenter.y, cv.fScale, cv.fScale);

    tagRENDERSTATE saved, rs;
    GetRenderState(&saved);
    DWORD dwHint;
    ColorToBytes(GameCfg.cHint, dwHint);
    for (DWORD i = 0; i < nElements; ++i) {
        tagELEMENT& e = pElements[i];
        if (e.bFound)
            continue;
        rs = saved;
        rs.dwBlendMode = i == 0 ? BLEND_OFF : BLEND_ALPHA;
        SetRenderState(&rs);
        DWORD dwColor;
        if (e.bHinted) {
            // The sine is moved from -1..1 to 0..1: phase 0 gives half opacity, a quarter turn
            // gives full.
            dwColor = WithAlpha(dwHint, FloatToByte(std::sin(std::fmod(e.fPulse, kTwoPi)) * 0.5f + 0.5f));
            e.fPulse += fFI * GameCfg.fHintSpeed;
        } else {
            dwColor = WithAlpha(0xffffffff, (BYTE)(std::fabs(fLevelFade) * 255.0f));
        }
        DrawTexturedRect(e.pImage, (float)e.rc.left, (float)e.rc.top, (float)(e.rc.right - e.rc.left),
                         (float)(e.rc.bottom - e.rc.top), 0.0f, 0.0f, e.fU, e.fV, dwColor);
    }
    rs = saved;
    rs.dwBlendMode = BLEND_ALPHA;
    SetRenderState(&rs);
    Set2DView(0.5f, 0.5f, 1.0f, 1.0f);
    End2D();
    EndBloom();
    fLevelFade = std::min(fLevelFade + RenderState.fFadeSpeed * fFI, fFadeTarget);
}
