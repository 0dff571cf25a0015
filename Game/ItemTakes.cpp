// The three little animations of the play: the take of a found item with its
// sparkles, the hint pulse, and the score popups.
#include <algorithm>
#include <cmath>

#include "Draw2D.h"
#include "Env.h"
#include "FrameFactor.h"
#include "GameConfig.h"
#include "Level2D.h"
#include "ParticleManager.h"
#include "PointEmitter.h"
#include "SceneView.h"
#include "Text.h"
#include "Texture.h"

// Plays the short effects of a level as a little state machine per element: TakeItem starts a
// take, StepTakes moves each running one on by a frame, and FinishTake ends it. A fTakeScale other
// than 0 marks a take as running, so the value is both its opacity and its life sign. Emitters
// belong to pParticleManager, and the elements only borrow pointers to them. The hint pulse and
// the score popups are independent of this and keep their own progress.
static CSingleEmitter* NewTakeEmitter()
{
    CSingleEmitter* p = pParticleManager ? pParticleManager->AddSingle(pParticleTex) : nullptr;
    if (p) {
        p->bActive = 1;
        p->bAutoDelete = 0;
        p->bScreenSpace = 1;
        p->bEmitting = 0;
    }
    return p;
}

void CLevel2D::TakeItem(int i)
{
    tagELEMENT& e = pElements[i];
    e.bFound = 1;
    e.fTake = 0.0f;
    e.bHinted = 0;
    // Visible from the start, whether or not a frame was drawn since.
    e.fTakeScale = 1.0f;
    e.pEmitter = NewTakeEmitter();
    // This scene type sparkles in both halves of the screen; elsewhere pEmitter2 is left alone.
    if (dwType == SCENE_DIFFERENCES)
        e.pEmitter2 = NewTakeEmitter();
    const float cx = (float)e.rc.left + (float)(e.rc.right - e.rc.left) * 0.5f;
    const float cy = (float)e.rc.top + (float)(e.rc.bottom - e.rc.top) * 0.5f;
    // Turns the item's centre into a screen point under the present view, so later scrolling does
    // not move the take. For a width of 800, origin 0.5 and scale 2, a centre at 500 lands at (500
    // - 400) * 2 = 200.
    e.vTakePos = {(cx - (float)OSEnv.dwWidth * cv.vOrigin.x) * cv.fScale,
                  (cy - (float)OSEnv.dwHeight * cv.vOrigin.y) * cv.fScale, 0.0f, 1.0f};
}

float CLevel2D::TakeZoom(int i) const
{
    const tagELEMENT& e = pElements[i];
    const float f = GameCfg.fTakeFactor, M = GameCfg.fTakeMaxScale;
    const float c = ImpulseCurve(e.fTake, f);
    // Swells from 1 to the peak, then shrinks towards 0.
    const float g = e.fTake <= 1.0f / f ? 1.0f + c * (M - 1.0f) : c * M;
    return cv.fScale * g;
}

// One frame of sparkles at the take's point for a live emitter.
static void FeedSparkles(CSingleEmitter* p, const tagELEMENT& e, float o, float x)
{
    // The manager may have dropped the emitter already, so the pointer is used only while the
    // manager still lists it.
    if (!p || !pParticleManager || !pParticleManager->Contains(p))
        return;
    const tagGAMECFG& c = GameCfg;
    const float w = (float)(e.rc.right - e.rc.left), h = (float)(e.rc.bottom - e.rc.top);
    p->bEmitting = 1;
    p->bFrozen = 1;
    p->vPosition = {x, e.vTakePos.y, e.vTakePos.z, e.vTakePos.w};
    p->vVelocity = c.vParticleSpeed;
    p->vGravity = c.vParticleGravity;
    p->vSpread = c.vParticleSpread;
    // The spread follows the item's drawn size, so the sparkles shrink along with it.
    p->vSpread.x *= o * w;
    p->vSpread.y *= o * h;
    // Mode 0 sizes the particles by the longer side of the screen, other modes by the longer side
    // of the item.
    const float L = c.iParticleMode == 0 ? (float)std::max(OSEnv.dwWidth, OSEnv.dwHeight) : std::max(w, h);
    p->fSize = RandomFloat() * c.fParticleSize * o * L;
    p->fDecay = c.fParticleDecay;
    p->fDecayCurve = c.fParticleDecayCurve;
    p->fRate = c.fTakeSpeed / c.fParticleDensity * c.fParticlePPF;
    p->cBeg = c.cParticleBeg;
    p->cEnd = c.cParticleEnd;
    p->Update();
    // Emission is on just for this one update, so an emitter that is no longer fed makes no new
    // sparkles.
    p->bEmitting = 0;
    p->bFrozen = 0;
}

void CLevel2D::StepTake(int i, float o)
{
    tagELEMENT& e = pElements[i];
    FeedSparkles(e.pEmitter, e, o, e.vTakePos.x);
    const float fHalf = (float)OSEnv.dwWidth * 0.5f;
    // The second emitter mirrors the spot into the other half: at a width of 1000, x = 300 goes to
    // 800 and x = 700 to 200.
    FeedSparkles(e.pEmitter2, e, o, e.vTakePos.x < fHalf ? e.vTakePos.x + fHalf : e.vTakePos.x - fHalf);
    e.fTakeScale = std::min(o, 1.0f);
    e.fTake += fFI * GameCfg.fTakeSpeed;
    // Two ways to end: the item has shrunk below the minimum, or the time is up even if it has
    // not.
    if (e.fTakeScale < GameCfg.fTakeMinScale || e.fTake >= GameCfg.fTakeDuration)
        FinishTake(i);
}

void CLevel2D::DrawTake(int i)
{
    const float o = TakeZoom(i);
    const tagELEMENT& e = pElements[i];
    const float w = o * (float)(e.rc.right - e.rc.left), h = o * (float)(e.rc.bottom - e.rc.top);
    // Opaque while the item is at least its own size, then it fades as it shrinks; a zoom of 0.5
    // gives about half opacity.
    const DWORD dwColor = 0x00ffffffu | ((DWORD)FloatToByte(std::min(o, 1.0f)) << 24);
    if (!e.bNotDrawn)
        DrawTexturedRect(e.pImage, e.vTakePos.x - w * 0.5f, e.vTakePos.y - h * 0.5f, w, h, 0.0f, 0.0f, e.fU, e.fV,
                         dwColor);
    StepTake(i, o);
}

void CLevel2D::FinishTake(int i)
{
    tagELEMENT& e = pElements[i];
    // The take ends with or without sparkles; else a take whose emitter
    // could not be made would never let the level be won.
    e.fTakeScale = 0.0f;
    EndTakeEmitters(e);
    // The item counts as done when its take ends, not when it is clicked; the test keeps the count
    // from going below 0.
    if (nItemsLeft > 0)
        --nItemsLeft;
}

int CLevel2D::StepTakes(bool bDraw)
{
    nTakesInFlight = 0;
    for (DWORD i = 0; i < nElements; ++i) {
        if (!pElements[i].bFound || pElements[i].fTakeScale == 0.0f)
            continue;
        if (bDraw)
            DrawTake((int)i);
        else
            StepTake((int)i, TakeZoom((int)i));
        // A take that finished in this very step is still counted, so the result drops to 0 one
        // call later.
        ++nTakesInFlight;
    }
    return nTakesInFlight;
}

void DrawHintPulse(const tagELEMENT& e, DWORD dwColor)
{
    // The plane follows the zoom by its parallax: a view scale of 2 with a parallax of 0.5 gives
    // 1.5, and at scale 1 the plane stays at 1.
    const float z = (cv.fScale - 1.0f) * e.fParallax + 1.0f;
    Set2DView(cv.vCenter.x, cv.vCenter.y, z, z);
    // Shrinks as fPulse grows but not below the item's own size: with a maximum of 1.6, pulses of
    // 0, 0.5 and 1 give 1.6, 1.2 and, from 0.8, 1.
    const float l = e.fPlaneScale * std::max(1.0f, (1.0f - 0.5f * e.fPulse) * GameCfg.fHintMaxScale);
    const float w = (float)(e.rc.right - e.rc.left), h = (float)(e.rc.bottom - e.rc.top);
    const float x = (float)e.rc.left + w * 0.5f - l * w * 0.5f, y = (float)e.rc.top + h * 0.5f - l * h * 0.5f;
    DrawTexturedRect(e.pShape ? e.pShape : e.pImage, x, y, l * w, l * h, 0.0f, 0.0f, e.fU, e.fV, dwColor);
    // Puts the plain view back, since the view is shared with whatever is drawn next.
    Set2DView(cv.vCenter.x, cv.vCenter.y, cv.fScale, cv.fScale);
}

void InitSplash(tagSPLASH& s)
{
    s.vPos = {0, 0, 0, 1};
    s.Tween = {0, 0, 0, 1};
}

void DeleteSplashList(CLL<tagSPLASH>*& pList)
{
    delete pList;
    pList = nullptr;
}

int StepSplashes(CLL<tagSPLASH>* pList, bool bBonus, bool bDraw)
{
    if (!pList)
        return 0;
    const float fScale = bBonus ? 0.5f : 1.0f;
    const float fFadeFrom = bBonus ? 0.5f : 0.75f;
    for (tagSPLASH* s = pList->pFirst; s;) {
        const float e = Ease(s->Tween, EASE_CUBIC | EASE_OUT);
        if (bDraw) {
            SetTextScale(e * fScale);
            DWORD dwColor = s->dwColor;
            // Normal popups fade over the last quarter, bonus ones over the last half. A normal
            // one at e = 0.875 is at half opacity, which replaces the alpha of its own colour.
            if (e >= fFadeFrom)
                dwColor = (dwColor & 0x00ffffffu) | ((DWORD)FloatToByte(RemapClamped(e, fFadeFrom, 1, 1, 0)) << 24);
            float size[2];
            MeasureText(s->szText, size, false);
            DrawText(s->vPos.x - size[0] / 2, s->vPos.y - size[1] / 2, s->vPos.z, dwColor, s->szText);
            SetTextScale(1.0f);
        }
        // The time runs on even when nothing is drawn, so popups still expire.
        s->Tween.fTime += fFI;
        if (e <= 1.0f) {
            if (e > 0.5f)
                s->vPos.y -= fFI * e;
            s = s->pNext;
        } else {
            // Remove gives back the element to go on with; s itself must not be used after it.
            s = pList->Remove(s);
        }
    }
    return pList->nCount;
}
