// Drawing a hidden-object scene through its camera, its HUD, and the win or
// fail overlay; the camera step of the play. The rules the drawing applies
// each frame (blink, scroll, score roll, payout, fade) are Step functions of
// their own, called at the same points.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <GLES2/gl2.h>

#include "Draw2D.h"
#include "Env.h"
#include "FrameFactor.h"
#include "GameConfig.h"
#include "GameHooks.h"
#include "Input.h"
#include "Level2D.h"
#include "ParticleManager.h"
#include "RenderState.h"
#include "RenderTarget.h"
#include "SceneView.h"
#include "StringUtil.h"
#include "Text.h"
#include "Texture.h"
#include "Timer.h"
#include "VirtualScreen.h"

namespace {

// Moves the camera, draws the scene through it, then draws the HUD and the win or fail overlay on
// top in plain screen space. UpdateCamera turns zoom, drags and hint scrolling into the shared
// view cv, which both drawing and hit tests read. Render draws plain elements, pulsing hinted
// ones, weather and a bonus board, then hands over to RenderHud or RenderBonusHud. Drawing also
// advances time: the blinks, score roll, strip scroll, payout and fade take one step per drawn
// frame, so each pass should run once a frame.
constexpr float kTwoPi = 2.0f * MATH_PI;
// Ending a pinch or a wheel zoom is no tap for this long (game-clock ticks).
constexpr DWORD kZoomTapDelay = 30;

void DrawAt(tagITEXINFO* t, const tagRECT& r, float u, float v, DWORD dwColor)
{
    DrawTexturedRect(t, (float)r.left, (float)r.top, (float)(r.right - r.left), (float)(r.bottom - r.top), 0.0f, 0.0f,
                     u, v, dwColor);
}

void DrawElementAt(const tagELEMENT& e, DWORD dwColor) { DrawAt(e.pImage, e.rc, e.fU, e.fV, dwColor); }

// Compares sizes but keeps the sign: -3 wins over 2. On a tie the first value is taken.
float PickLarger(float a, float b) { return std::fabs(a) >= std::fabs(b) ? a : b; }

// The text in the current font, measured; the size's second value is the height.
void Measure(const char* szText, float* pSize, float* pOffset, bool bTight)
{
    float f = MeasureText(szText, pSize, bTight);
    if (pOffset)
        *pOffset = f;
}

} // namespace

namespace {
// The zoom the camera last saw, and when a player's pinch or wheel changed it.
float fLastZoom = 1.0f;
DWORD dwZoomTick;
// Kept apart from the tick, because a tick of 0 alone would hold back taps during the first 30
// ticks of the clock, with no zoom made.
bool bZoomed;
} // namespace

void SetInputZoom(float fZoom)
{
    if (!pInput)
        return;
    pInput->fZoom = fZoom;
    // The scenes' own zoom is no pinch: it must not hold back the next tap,
    // even when the camera first sees it long after (a conversation was open).
    fLastZoom = fZoom;
    bZoomed = false;
}

// Works in a fixed order: zoom, allowed range of the centre, tap delay, drag, scroll to a hint,
// and last the clamp from which the origin is derived.
void CLevel2D::UpdateCamera()
{
    const float s = cv.bZoom && pInput ? pInput->fZoom : 1.0f;
    cv.fScale = s > 0.0f ? s : 1.0f;
    // At zoom 2 with a minimum of 1, k is 0.5 and the centre may run from 0.25 to 0.75. The view
    // is then 0.5 wide, so it just reaches the edges.
    const float k = (cv.fScale - cv.fZoomMin) / cv.fScale;
    // The lower limit follows the bottom of the background: at zoom 2, a bottom at 1.0 gives 0.75,
    // one at 0.8 gives 0.65.
    const float fBottom = nElements && cv.dwHeight ? (float)pElements[0].rc.bottom / (float)cv.dwHeight : 1.0f;
    cv.fCenterMinX = 0.5f - 0.5f * k;
    cv.fCenterMaxX = 0.5f + 0.5f * k;
    cv.fCenterMinY = 0.5f - 0.5f * k;
    cv.fCenterMaxY = 0.5f + k * (fBottom - 0.5f);

    if (pInput && pInput->fZoom != fLastZoom) {
        fLastZoom = pInput->fZoom;
        dwZoomTick = pTimer ? pTimer->dwTick : 0;
        bZoomed = true;
    }
    // Removes the release itself, so every GetTap later in the frame fails. The unsigned
    // difference stays right when the tick counter wraps.
    if (bZoomed && pInput && pTimer && pTimer->dwTick - dwZoomTick < kZoomTapDelay)
        pInput->bReleased = 0;

    if (pInput && cv.bPan && !PointInRect(pInput->ptPos, rcHud[HUDR_ALL]) && OSEnv.dwWidth && OSEnv.dwHeight &&
        cv.dwWidth && cv.dwHeight) {
        // Two pointers can drag at once; the faster one on each axis moves the view.
        float dx = PickLarger(pInput->vInertia.x, pInput->B.vInertia.x);
        float dy = PickLarger(pInput->vInertia.y, pInput->B.vInertia.y);
        // Small movements are ignored, so a resting finger doesn't make the view drift.
        if (std::fabs(dx) < 16.0f / (float)OSEnv.dwWidth)
            dx = 0.0f;
        if (std::fabs(dy) < 16.0f / (float)OSEnv.dwHeight)
            dy = 0.0f;
        // Dividing by the scale keeps a drag equally fast on screen at each zoom. The minus sign
        // makes the scene follow the finger.
        cv.vCenter.x -= dx / (float)cv.dwWidth / cv.fScale;
        cv.vCenter.y -= dy / (float)cv.dwHeight / cv.fScale;
    }

    // A target of {0, 0} means that no scroll is wanted.
    if ((cv.vScroll.x != 0.0f || cv.vScroll.y != 0.0f) && OSEnv.dwWidth) {
        // The target is limited first. One outside the range could never be reached, because the
        // centre is clamped below, and the scroll would not end.
        cv.vScroll.x = std::clamp(cv.vScroll.x, cv.fCenterMinX, cv.fCenterMaxX);
        cv.vScroll.y = std::clamp(cv.vScroll.y, cv.fCenterMinY, cv.fCenterMaxY);
        tagVECTOR3 d = {cv.vScroll.x - cv.vCenter.x, cv.vScroll.y - cv.vCenter.y, 0.0f};
        // The longest step of a frame: with fFI 1, speed 8, zoom 2 and a width of 1024 it is 16 /
        // 1024, about 0.016.
        const float fMax = fFI * cv.fScrollSpeed / (float)OSEnv.dwWidth * cv.fScale;
        const float fStep = std::min(fFI * GetVec3Length(d), fMax);
        // Must be tested before the next line turns d into a direction and loses the distance.
        const bool bArrived = std::fabs(d.x) <= fMax && std::fabs(d.y) <= fMax;
        NormalizeVec3(d);
        cv.vCenter.x += d.x * fStep;
        cv.vCenter.y += d.y * fStep;
        if (bArrived)
            cv.vScroll = {0.0f, 0.0f};
    }

    // Applies to drags and scrolls alike, and brings the view back to the middle when the player
    // zooms out and the range shrinks.
    cv.vCenter.x = std::clamp(cv.vCenter.x, cv.fCenterMinX, cv.fCenterMaxX);
    cv.vCenter.y = std::clamp(cv.vCenter.y, cv.fCenterMinY, cv.fCenterMaxY);
    // The top left corner of the view, which ViewToScene adds to a tap. It has to use the clamped
    // centre, or taps would miss what is drawn.
    cv.vOrigin = {cv.vCenter.x - 0.5f / cv.fScale, cv.vCenter.y - 0.5f / cv.fScale};
}

void DrawElement(const tagELEMENT& e, DWORD dwColor)
{
    // A parallax of 1 follows the zoom fully and 0 ignores it; at zoom 2, 0.5 draws the plane at
    // 1.5.
    const float z = (cv.fScale - 1.0f) * e.fParallax + 1.0f;
    Set2DView(cv.vCenter.x, cv.vCenter.y, z, z);
    const float w = (float)(e.rc.right - e.rc.left), h = (float)(e.rc.bottom - e.rc.top);
    const float s = e.fPlaneScale;
    // Scales around the element's middle: with a width of 100 and scale 0.5, the left edge moves
    // right by 25.
    DrawTexturedRect(e.pImage, (float)e.rc.left + w / 2 - s * w / 2, (float)e.rc.top + h / 2 - s * h / 2, s * w, s * h,
                     0.0f, 0.0f, e.fU, e.fV, dwColor);
    // The next element and the weather expect the camera's view, so it is put back after each
    // element.
    Set2DView(cv.vCenter.x, cv.vCenter.y, cv.fScale, cv.fScale);
}

// The phase keeps growing; the places that draw it take it modulo a full turn.
void CLevel2D::StepHintPulse(tagELEMENT& e) { e.fPulse += fFI * GameCfg.fHintSpeed; }

void CLevel2D::Render()
{
    const float W = (float)OSEnv.dwWidth, H = (float)OSEnv.dwHeight;
    BeginBloom();
    Begin2D(0.0f, W, 0.0f, H);
    Set2DView(cv.vCenter.x, cv.vCenter.y, cv.fScale, cv.fScale);

    // With the safe-frame marks on, elements with a warning are drawn black so that they stand
    // out. A darkening plane gets its own alpha in either case.
    auto colourOf = [this](const tagELEMENT& e) {
        DWORD c = bSafeFrameMarks && e.dwWarnings ? 0xff000000u : 0xffffffffu;
        return e.dwPlaneMode == PLANE_DARKEN ? WithAlpha(c, FloatToByte(e.fPlaneAlpha)) : c;
    };
    for (DWORD i = 0; i < nElements; ++i) {
        tagELEMENT& e = pElements[i];
        // Hinted items are left to the second loop, which draws them over everything else.
        if (e.bFound || e.bHinted)
            continue;
        // A hit zone without an image is still listed at full size.
        e.fTakeScale = 1.0f;
        if (e.bNotDrawn)
            continue;
        if (i == 0 && e.dwPlaneMode == PLANE_NORMAL) {
            // The background covers the screen: no blending to pay for.
            tagRENDERSTATE saved, opaque;
            GetRenderState(&saved);
            opaque = saved;
            opaque.dwBlendMode = BLEND_OFF;
            SetRenderState(&opaque);
            DrawElement(e, colourOf(e));
            SetRenderState(&saved);
        } else {
            DrawElement(e, colourOf(e));
        }
    }
    // Draws each hinted item normally and then its pulse on top. Only items not yet found are
    // still here, so a take ends the pulse.
    for (DWORD i = 0; i < nElements; ++i) {
        tagELEMENT& e = pElements[i];
        if (e.bFound || !e.bHinted)
            continue;
        if (e.bNotDrawn) {
            // Nothing to pulse; its name in the strip still blinks.
            StepHintPulse(e);
            continue;
        }
        DrawElement(e, colourOf(e));
        DWORD dwPulse;
        ColorToBytes(GameCfg.cHint, dwPulse);
        // The sine is moved from -1..1 to 0..1. A darkening plane keeps its fixed alpha and
        // doesn't pulse.
        const float a = e.dwPlaneMode == PLANE_DARKEN ? e.fPlaneAlpha : std::sin(std::fmod(e.fPulse, kTwoPi)) * 0.5f + 0.5f;
        dwPulse = WithAlpha(dwPulse, FloatToByte(a));
        tagRENDERSTATE saved, blend;
        GetRenderState(&saved);
        blend = saved;
        blend.dwBlendMode = GameCfg.iHintMode == 1 ? BLEND_ADD : BLEND_ALPHA;
        SetRenderState(&blend);
        // Replaces the blend factors directly in GL, so it has to follow SetRenderState. The usual
        // factors are set again before the saved state returns.
        if (GameCfg.iHintMode == 2)
            glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA);
        DrawHintPulse(e, dwPulse);
        if (GameCfg.iHintMode == 2)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        SetRenderState(&saved);
        StepHintPulse(e);
    }
    // Drawn after the items, so it falls in front of them but behind a bonus board.
    if (pWeather && pParticleManager)
        pParticleManager->RenderOne(pWeather);
    if (pBonus)
        pBonus->Render();
    // Tints the strips left and right of the safe frame over the full height.
    if (bSafeFrameMarks) {
        DrawTexturedRect(nullptr, 0.0f, 0.0f, (float)cv.rcSafe.left, H, 0, 0, 1, 1, 0x800000ff);
        DrawTexturedRect(nullptr, (float)cv.rcSafe.right, 0.0f, W - (float)cv.rcSafe.right, H, 0, 0, 1, 1, 0x800000ff);
    }
    Set2DView(0.5f, 0.5f, 1.0f, 1.0f);
    End2D();
    // Bloom ends here, so the HUD stays out of it.
    EndBloom();
    if (pBonus)
        RenderBonusHud();
    else
        RenderHud();
}

// Above the warning limit the bar is solid and its phase stands still. Below it, alpha swings
// around fTimeAlpha: 0.75 gives 0.5 to 1. The phase is kept in fTake, which the timer element
// doesn't need for a take.
float CLevel2D::StepTimerBlink(tagELEMENT& t, float f)
{
    const tagGAMECFG& c = GameCfg;
    if (f > c.fTimeWarningLimit)
        return 1.0f;
    const float a = c.fTimeAlpha + (1.0f - c.fTimeAlpha) * std::sin(std::fmod(t.fTake, kTwoPi));
    t.fTake += fFI * (f <= c.fTimeCriticalLimit ? c.fTimeCriticalSpeed : c.fTimeWarningSpeed);
    return a;
}

// Taking the smaller of 10 and the remaining gap also prevents unsigned wrap: from 95 to 98 it
// adds 3.
void CLevel2D::StepScoreRoll(DWORD& dwShown, DWORD dwTarget)
{
    // At most 10 a frame, landing on the score itself.
    if (dwShown < dwTarget)
        dwShown += std::min<DWORD>(10, dwTarget - dwShown);
    else if (dwShown > dwTarget)
        dwShown -= std::min<DWORD>(10, dwShown - dwTarget);
}

// Uses the content width RenderStrip measured in the previous frame, as this frame's isn't known
// yet.
void CLevel2D::StepStripScroll()
{
    const tagRECT& r = rcHud[HUDR_STRIP];
    if (!pInput || !PointInRect(pInput->ptPos, r))
        return;
    fStripScroll -= pInput->vInertia.x;
    fStripScroll = std::min(fStripScroll, fStripWidth - (float)(r.right - r.left));
    // Comes after the upper limit on purpose: content 300 wide in a strip of 500 gives -200 there,
    // and this line makes it 0.
    fStripScroll = std::max(fStripScroll, 0.0f);
}

void CLevel2D::StepPayout()
{
    if (fTimeLeft <= 0.0f)
        return;
    fTimeLeft = std::max(fTimeLeft - 1.0f, 0.0f);
    OSEnv.dwScore += (DWORD)(GameCfg.dwScorePerItem / 10);
}

// After a win or failure the fade only rises and stops at the target. In other states it
// approaches the target from either side without passing it.
void CLevel2D::StepLevelFade(float& fFade, float fTarget)
{
    const float fStep = RenderState.fFadeSpeed * fFI;
    if (OSEnv.dwState == STATE_WON || OSEnv.dwState == STATE_FAILED)
        fFade = std::min(fFade + fStep, fTarget);
    else if (fFade < fTarget)
        fFade = std::min(fFade + fStep, fTarget);
    else if (fFade > fTarget)
        fFade = std::max(fFade - fStep, fTarget);
}

// What the HUD draws with or without the bonus board: panel elements, timer
// bar, icons and the score box.
void CLevel2D::RenderHudBase(CLevel2D* pTime, DWORD& dwShown)
{
    // Without a layout, a three-quarter opaque black panel stands in for the HUD's images.
    if (!nHud) {
        DrawAt(nullptr, rcHud[HUDR_ALL], 1, 1, 0xc0000000);
    } else {
        for (DWORD i = 0; i < nHud; ++i) {
            const tagELEMENT& e = pHud[i];
            // Hint icons, timer bar, icons and the text panel are left out here, because they are
            // drawn later or only at times.
            bool bOwnPass = e.bNotDrawn || e.bIcon || e.bText;
            // HasHud is needed because a role not set has index 0 and would hide element 0.
            for (int n = HUD_HINT0 + 1; n <= HUD_HINT0 + 5; ++n)
                bOwnPass |= HasHud(n) && HudIndex[n] == (int)i;
            bOwnPass |= HasHud(HUD_TIMER) && HudIndex[HUD_TIMER] == (int)i;
            if (!bOwnPass)
                DrawElementAt(e, 0xffffffff);
        }
    }
    // pTime is this scene only when no bonus board runs; the hint icons are shown just then, one
    // for each hint owned, up to five.
    if (pTime == this) {
        for (DWORD i = 0; i < OSEnv.dwHints && i < 5; ++i)
            if (HasHud(HUD_HINT0 + 1 + (int)i))
                DrawElementAt(pHud[HudIndex[HUD_HINT0 + 1 + i]], 0xffffffff);
    }
    if (HasHud(HUD_TIMER)) {
        tagELEMENT& t = pHud[HudIndex[HUD_TIMER]];
        // The part of the time left: 30 of 120 seconds gives 0.25. Without a limit the bar is
        // empty, and nothing is divided by zero.
        const float f = pTime->fTimeLimit > 0.0f ? std::clamp(pTime->fTimeLeft / pTime->fTimeLimit, 0.0f, 1.0f) : 0.0f;
        const DWORD dwColor = WithAlpha(0xffffffff, FloatToByte(StepTimerBlink(t, f)));
        // Width and texture range shrink by the same factor, so the bar is cut off at the right
        // and not squeezed.
        DrawTexturedRect(t.pImage, (float)t.rc.left, (float)t.rc.top, f * (float)(t.rc.right - t.rc.left),
                         (float)(t.rc.bottom - t.rc.top), 0, 0, f * t.fU, t.fV, dwColor);
    }
    for (DWORD i = 0; i < nHud; ++i)
        if (pHud[i].bIcon && !pHud[i].bNotDrawn)
            DrawElementAt(pHud[i], 0xffffffff);

    SelectFont(pFontScore);
    char szScore[16];
    StrFormat(szScore, sizeof(szScore), "%d", (int)dwShown);
    // Steps after the text is made, so the new value appears in the next frame.
    StepScoreRoll(dwShown, OSEnv.dwScore);
    float size[2], fOffset = 0.0f;
    Measure(szScore, size, &fOffset, pTime == this);
    const tagRECT& r = rcHud[HUDR_SCORE];
    DrawText((float)r.left + ((float)(r.right - r.left) - size[0]) / 2,
             (float)r.top + ((float)(r.bottom - r.top) - size[1]) / 2 - (pTime == this ? fOffset : 0.0f), 0.0f,
             0xffffffff, szScore);
}

void CLevel2D::RenderStrip()
{
    const tagRECT& r = rcHud[HUDR_STRIP];
    const float fStripH = (float)(r.bottom - r.top), fStripW = (float)(r.right - r.left);
    SelectFont(pFontHud);
    // GL counts the scissor box from the bottom of the screen: with a height of 768 and a strip
    // ending at 750, it starts at 18.
    SetScissor(1, r.left, (int)OSEnv.dwHeight - r.bottom, r.right - r.left, r.bottom - r.top);
    StepStripScroll();
    // The scroll offset is taken from the pen, so the items slide left as it grows.
    float fPen = (float)r.left - fStripScroll;
    fStripWidth = 0.0f;
    // Lists the items from last to first. fStripWidth is summed up on the way for the next frame's
    // scroll limit.
    for (int i = (int)nElements - 1; i >= 1; --i) {
        const tagELEMENT& e = pElements[i];
        // A found item stays listed while its take runs and goes once fTakeScale has reached 0.
        if (e.bStatic || !e.bInPlay || (e.bFound && e.fTakeScale == 0.0f))
            continue;
        DWORD dwColor = 0xffffffff;
        if (e.fTakeScale == 0.0f)
            dwColor = 0x40ffffff;
        else if (e.bHinted)
            dwColor = WithAlpha(dwColor, FloatToByte(std::sin(std::fmod(e.fPulse, kTwoPi)) * 0.25f + 0.75f));
        else if (e.bFound)
            dwColor = WithAlpha(dwColor, FloatToByte(std::sin(std::fmod(e.fTake, kTwoPi)) * 0.5f + 0.5f));
        const bool bPicture = (dwType == SCENE_PICTURES || dwType == SCENE_SHAPES) && e.pImage;
        if (bPicture) {
            const tagITEXINFO& t = *e.pImage;
            const float iw = (float)t.iWidth * t.fUVScaleX, ih = (float)t.iHeight * t.fUVScaleY;
            const float a = ih > 0.0f ? iw / ih : 1.0f;
            // A 200 x 100 image in a 600 x 80 strip is first limited to 72 high and so 144 wide.
            // That is over a sixth of the strip, so it becomes 100 x 50 in a slot of 125.
            float h = std::min(ih, 0.9f * fStripH) * e.fTakeScale;
            float w = h * a;
            const float fMaxW = (float)((int)fStripW / 6);
            if (w > fMaxW) {
                w = fMaxW;
                h = a > 0.0f ? w / a : h;
            }
            const float fSlot = std::max((float)((int)fStripW / 12), 1.25f * w);
            const float x = fPen + (fSlot - w) / 2, y = (float)r.top + (fStripH - h) / 2;
            // A half-transparent black copy, 2 pixels off and drawn first, serves as a shadow.
            DrawTexturedRect(e.pImage, x + 2, y + 2, w, h, 0, 0, e.fU, e.fV, 0x80000000);
            // Shape scenes show the outline, or the image itself if there is no outline.
            tagITEXINFO* pShown = dwType == SCENE_SHAPES && e.pShape ? e.pShape : e.pImage;
            DrawTexturedRect(pShown, x, y, w, h, 0, 0, e.fU, e.fV, dwColor);
            // The slot shrinks with the take, so the neighbours close the gap gradually.
            fPen += fSlot * e.fTakeScale;
            fStripWidth += fSlot * e.fTakeScale;
        } else {
            // Words, letters, and items without an image of their own.
            SetTextScale(e.fTakeScale);
            float size[2], blanks[2];
            Measure(e.szDisplayName, size, nullptr, false);
            // Four blanks, measured at the same text scale, make the gap to the next word.
            Measure("    ", blanks, nullptr, false);
            DrawText(fPen, (float)r.top + (fStripH - size[1]) / 2, 0.0f, dwColor, e.szDisplayName);
            fPen += size[0] + blanks[0];
            fStripWidth += size[0] + blanks[0];
            SetTextScale(1.0f);
        }
    }
    // The scissor has to go before the takes and popups, which may be drawn outside the strip.
    SetScissor(0, 0, 0, 0, 0);
    SelectFont(GetDefaultFont());
}

void CLevel2D::RenderHud()
{
    Begin2D(0.0f, (float)OSEnv.dwWidth, 0.0f, (float)OSEnv.dwHeight);
    Set2DView(0.5f, 0.5f, 1.0f, 1.0f);
    RenderHudBase(this, dwShownScore);
    RenderStrip();
    // Comes before the particles, because the takes feed the sparkles that RenderAll then draws.
    StepTakes(true);
    if (pParticleManager)
        pParticleManager->RenderAll();
    SelectFont(pFontSplash);
    // Popups rise by fractions of a pixel, and snapping would make them jerk. It is switched on
    // again for the texts that follow.
    SetTextPixelSnap(0);
    StepSplashes(pSplashes, false, true);
    SetTextPixelSnap(1);
    // Last, so the dark overlay covers the scene, the HUD and the popups.
    RenderLevelEnd(fLevelFade, this, fFadeTarget);
    SelectFont(GetDefaultFont());
    Set2DView(0.5f, 0.5f, 1.0f, 1.0f);
    End2D();
}

void CLevel2D::RenderBonusHud()
{
    Begin2D(0.0f, (float)OSEnv.dwWidth, 0.0f, (float)OSEnv.dwHeight);
    Set2DView(0.5f, 0.5f, 1.0f, 1.0f);
    // The panel belongs to this scene, while time and shown score come from the board. The item
    // strip, takes and popups of the scene aren't drawn.
    RenderHudBase(pBonus, pBonus->dwShownScore);
    if (pBonus->pSkipImage && pBonus->pSkipImagePressed) {
        rcSkip = pBonus->rcSkip;
        const bool bPressed = OSEnv.dwState == STATE_PLAY && pInput && pInput->bDown && PointInRect(pInput->ptPos, rcSkip);
        // The button fades in together with the board.
        const DWORD dwColor = WithAlpha(0xffffffff, FloatToByte(pBonus->fLevelFade));
        DrawAt(bPressed ? pBonus->pSkipImagePressed : pBonus->pSkipImage, rcSkip, 1, 1, dwColor);
        SelectFont(pFontDialog);
        const char* szSkip = GetText("Skip", 1);
        char szText[256];
        StrCopy(szText, szSkip);
        if (bPressed)
            SetTextScale(0.9f);
        float size[2];
        Measure(szText, size, nullptr, false);
        float x = (float)rcSkip.left + ((float)(rcSkip.right - rcSkip.left) - size[0]) / 2;
        float y = (float)rcSkip.top + ((float)(rcSkip.bottom - rcSkip.top) - size[1]) / 2;
        if (bPressed) {
            x += 0.05f * size[0];
            y += 0.05f * size[1];
        }
        DrawText(x, y, 0.0f, dwColor, szText);
        SetTextScale(1.0f);
    }
    RenderLevelEnd(pBonus->fLevelFade, pBonus, pBonus->fFadeTarget);
    SelectFont(GetDefaultFont());
    End2D();
}

bool CLevel2D::LevelWonText(char* szOut, size_t cap)
{
    char szKey[32];
    StrFormat(szKey, sizeof(szKey), "Level%02dWon", (int)(OSEnv.dwLvlNo + 1));
    const char* szText = GetText(szKey, 1);
    // Getting the key itself back means that the table has no such text. For the third level the
    // key is "Level03Won". szOut is left untouched in that case.
    if (!szText || strcmp(szText, szKey) == 0)
        return false;
    char szScore[16];
    StrFormat(szScore, sizeof(szScore), "%u", OSEnv.dwScore);
    StrReplaceFirst(szOut, cap, szText, "%d", szScore);
    return true;
}

// Called in each frame, in play too: the overlay appears only after a win or failure, but the fade
// at the end advances in any state.
void RenderLevelEnd(float& fFade, CLevel2D* pScene, float fTarget)
{
    const DWORD dwState = OSEnv.dwState;
    SelectFont(pFontSplash);
    // Runs before the text is made, so a score in the text counts up along with the payout.
    if (dwState == STATE_WON && pScene)
        pScene->StepPayout();
    if (dwState == STATE_WON || dwState == STATE_FAILED) {
        const float W = (float)OSEnv.dwWidth, H = (float)OSEnv.dwHeight;
        // The full fade gives alpha 192, about three quarters black. fFade has to stay within 0 to
        // 1, or the byte would wrap.
        DrawTexturedRect(nullptr, 0, 0, W, H, 0, 0, 1, 1, WithAlpha(0, (BYTE)(fFade * 192.0f)));
        const DWORD dwColor = WithAlpha(0xffffffff, (BYTE)(fFade * 255.0f));
        const tagELEMENT* pPanel = nullptr;
        // The panel comes from the level scene even when a bonus board has ended, because the HUD
        // is loaded there. Index 0 counts as no panel.
        if (pLevel && pLevel->nHud && pLevel->HudIndex[HUD_TEXT] != 0)
            pPanel = &pLevel->pHud[pLevel->HudIndex[HUD_TEXT]];
        if (pPanel)
            DrawElementAt(*pPanel, dwColor);
        char szText[1024];
        bool bLevelText = dwState == STATE_WON && CLevel2D::LevelWonText(szText, sizeof(szText));
        if (!bLevelText)
            StrCopy(szText, GetText(dwState == STATE_WON ? "Well done!" : "You failed!", 1));
        float size[2];
        float fPanelW = W;
        if (pPanel) {
            const tagRECT& r = pPanel->rc;
            fPanelW = (float)(r.right - r.left);
            // Kept so that the shadow flag doesn't carry over to later texts.
            DWORD dwFlags = GetTextFlags();
            if (bLevelText) {
                SelectFont(pFontDialog);
                // The level's own text uses the smaller share of the panel: 585 pixels of 1000.
                // Wrapping changes szText, so it has to come before measuring.
                WrapText(szText, 0.585f * fPanelW);
            } else {
                SetTextFlags(dwFlags | TEXTF_SHADOW);
                WrapText(szText, (IsApp(APP_TELU) ? 0.675f : 0.9f) * fPanelW);
            }
            Measure(szText, size, nullptr, false);
            DrawText((float)r.left + (fPanelW - size[0]) / 2, (float)r.top + 0.125f * (float)(r.bottom - r.top), 0.0f,
                     dwColor, szText);
            SetTextFlags(dwFlags);
        } else {
            WrapText(szText, 0.6f * W);
            Measure(szText, size, nullptr, false);
            DrawText((W - size[0]) / 2, H / 2 - size[1], 0.0f, dwColor, szText);
        }
        SelectFont(pFontDialog);
        StrCopy(szText, GetText("Tap to continue...", 1));
        WrapText(szText, 0.9f * fPanelW);
        Measure(szText, size, nullptr, false);
        // Centred on the screen and not on the panel, although it was wrapped to the panel's
        // width.
        DrawText((W - size[0]) / 2, H - 1.25f * size[1], 0.0f, dwColor, szText);
        SetTextScale(1.0f);
    }
    CLevel2D::StepLevelFade(fFade, fTarget);
}
