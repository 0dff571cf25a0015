/*
 * Moves, spawns and draws snow, rain and a fog veil. For snow and rain, Update first ages the
 * existing particles and then adds new ones near the camera target, while Render builds one quad
 * per particle in the borrowed vertex buffer. The fog is a single quad that drifts right and
 * starts over from the left. CreateAmbient must run first, since it supplies the buffer, the
 * texture and the particle list. In screen space, BuildQuad passes the finished quad to
 * PlaceInView with the middle of the 2D rectangle.
 */
#include "WeatherEmitters.h"

#include <cmath>

#include "CameraSet.h"
#include "Draw2D.h"
#include "Env.h"
#include "FrameFactor.h"

namespace {

// Game clock ticks a flake or drop lives in 3D (one second), and over which
// its alpha rises and falls.
constexpr DWORD WEATHER_LIFE_TICKS = 120;

// RandomInt mod n, where a size below 1 (a 1-pixel view halved, or 0 before
// the first resize) counts as 1 instead of dividing by zero.
int RandomMod(DWORD n)
{
    return RandomInt() % (int)(n ? n : 1);
}

// The active camera's target with w 1: where new particles are born.
tagVECTOR4 SpawnOrigin()
{
    tagVECTOR4 t = pCamera ? pCamera->vTarget : tagVECTOR4{0, 0, 0, 1};
    t.w = 1.0f;
    return t;
}

// sin(pi age / life), not below 0.
float LifeFade(DWORD dwAge)
{
    float a = std::sin(MATH_PI * (float)dwAge / (float)WEATHER_LIFE_TICKS);
    // Age 30 gives about 0.71, 60 gives 1 and 120 about 0; rounding or a greater age can make the
    // sine negative, which would not convert to a sensible alpha.
    return a > 0.0f ? a : 0.0f;
}

DWORD WithAlpha(DWORD dwColour, float a)
{
    return (dwColour & 0x00FFFFFF) | ((DWORD)FloatToByte(a) << 24);
}


// Screen-space weather goes about the middle of the 2D rectangle.
float MiddleX() { return (Rect2D.left + Rect2D.right) * 0.5f; }
float MiddleY() { return (Rect2D.top + Rect2D.bottom) * 0.5f; }

} // namespace

// ---- snow -------------------------------------------------------------------

int CSnow::CreateAmbient(tagVTXBUFFER* pBuffer, tagITEXINFO* pTex)
{
    Begin(pBuffer, pTex, 0x80FFFFFF);
    bScreenSpace = 0;
    return 1;
}

int CSnow::Update()
{
    if (!pParticles)
        return 1;
    const float dt = fFI;
    const DWORD now = Now();
    for (tagSNOWFLAKE* f = pParticles->pFirst; f;) {
        // Read before Remove, after which f may no longer be used to reach its successor.
        tagSNOWFLAKE* next = f->pNext;
        bool gone;
        if (bScreenSpace) {
            // A remainder of 0 to 3 gives -0.5, -0.25, 0 or 0.25 per time unit, so flakes jitter
            // with a slight drift to the left.
            f->x += dt * (0.25f * (float)(RandomInt() % 4) - 0.5f);
            f->y += 1.15f * dt;
            // Screen-space flakes live until they fall past the bottom, whatever their age.
            gone = f->y >= (float)OSEnv.dwHeight;
        } else {
            f->x += (float)(RandomInt() % 3) * 0.05f * dt - 0.1f * dt;
            f->y -= 0.15f * dt;
            f->z += (float)(RandomInt() % 3) * 0.05f * dt - 0.1f * dt;
            // Unsigned subtraction keeps the age right even when the clock wraps between birth and
            // now.
            gone = now - f->dwBirth > WEATHER_LIFE_TICKS;
        }
        if (gone)
            pParticles->Remove(f);
        f = next;
    }

    const tagVECTOR4 t = SpawnOrigin();
    const DWORD W = OSEnv.dwWidth, H = OSEnv.dwHeight;
    // Each try adds a flake about one time in three, so at most two appear per update with the
    // frame limit and one without.
    for (int tries = OSEnv.bFrameLimit ? 2 : 1; tries > 0; --tries) {
        if (pParticles->nCount >= MAX_WEATHER_PARTICLES || RandomInt() % 3 != 0)
            continue;
        tagSNOWFLAKE* f = new tagSNOWFLAKE();
        if (!f)
            continue;
        if (bScreenSpace) {
            f->x = t.x - (float)W * 0.5f + (float)RandomMod(W);
            // With the target at 0 and H 600, flakes start at y -600 to -301; the top edge is at
            // -300 from the middle, so they fall into view.
            f->y = t.y - (float)H + (float)RandomMod(H / 2);
            f->fSize = RandomFloat() * 0.45f + 0.5f;
            f->z = t.z;
        } else {
            f->x = t.x - 20.0f + (float)(RandomInt() % 40);
            f->y = t.y + (float)(RandomInt() % 35);
            f->z = t.z - 20.0f + (float)(RandomInt() % 40);
            f->fSize = t.w;
        }
        f->dwBirth = now;
        pParticles->AddTail(f);
    }
    return 1;
}

int CSnow::Render(int* piCursor)
{
    const DWORD now = Now();
    return RenderParticles(piCursor, [&](const tagSNOWFLAKE& f, tagPARTICLEVERTEX* out) {
        float half = 0.25f;
        DWORD colour = dwColour;
        // Size varies per flake in screen space alone, from 2.5 to 4.75; 3D flakes keep 0.25 and
        // fade with age instead.
        if (bScreenSpace)
            half = 5.0f * f.fSize;
        else
            colour = WithAlpha(dwColour, LifeFade(now - f.dwBirth));
        tagVECTOR3 r, u;
        ViewExtents(half, half, r, u);
        BuildQuad(out, {f.x, f.y, f.z}, r, u, colour);
    });
}

tagPARTICLEVERTEX* CSnow::BuildQuad(tagPARTICLEVERTEX* pOut, const tagVECTOR3& c, const tagVECTOR3& r,
                                    const tagVECTOR3& u, DWORD dwCol)
{
    // The qualified name runs the base version; a plain call would be virtual and recurse into
    // this method.
    CEmitter::BuildQuad(pOut, c, r, u, dwCol);
    if (bScreenSpace)
        PlaceInView(pOut, MiddleX(), MiddleY());
    return pOut;
}

// ---- rain -------------------------------------------------------------------

int CRain::CreateAmbient(tagVTXBUFFER* pBuffer, tagITEXINFO* pTex)
{
    Begin(pBuffer, pTex, 0xFF808080);
    return 1;
}

int CRain::Update()
{
    if (!pParticles)
        return 1;
    const float dt = fFI;
    const DWORD now = Now();
    for (tagRAINDROP* d = pParticles->pFirst; d;) {
        tagRAINDROP* next = d->pNext;
        d->y += 10.0f * dt;
        d->x += (float)(RandomInt() % 3) * 0.05f * dt - 0.1f * dt;
        d->z += (float)(RandomInt() % 3) * 0.05f * dt - 0.1f * dt;
        if (now - d->dwBirth > WEATHER_LIFE_TICKS)
            pParticles->Remove(d);
        d = next;
    }

    const tagVECTOR4 t = SpawnOrigin();
    const DWORD W = OSEnv.dwWidth, H = OSEnv.dwHeight;
    for (int tries = OSEnv.bFrameLimit ? 4 : 2; tries > 0; --tries) {
        // Nothing leaves the list inside this loop, so once it is full further tries are
        // pointless.
        if (pParticles->nCount >= MAX_WEATHER_PARTICLES)
            break;
        tagRAINDROP* d = new tagRAINDROP();
        if (!d)
            continue;
        // Drops start across a full screen width centred on the target: W 800 gives offsets of
        // -400 to 399.
        d->x = t.x - (float)W * 0.5f + (float)RandomMod(W);
        d->y = t.y - (float)H + (float)RandomMod(H);
        d->z = t.z;
        d->fSize = t.w;
        d->dwBirth = now;
        pParticles->AddTail(d);
    }
    return 1;
}

int CRain::Render(int* piCursor)
{
    const DWORD now = Now();
    tagVECTOR3 r, u;
    // Drops share one size, so the extents are computed once, not per drop as for snow.
    ViewExtents(7.5f, 60.0f, r, u);
    return RenderParticles(piCursor, [&](const tagRAINDROP& d, tagPARTICLEVERTEX* out) {
        // The alpha peaks at 0.35 halfway through a drop's life and is near 0 at both ends; the
        // alpha in dwColour is not used.
        BuildQuad(out, {d.x, d.y, d.z}, r, u, WithAlpha(dwColour, 0.35f * LifeFade(now - d.dwBirth)));
    });
}

tagPARTICLEVERTEX* CRain::BuildQuad(tagPARTICLEVERTEX* pOut, const tagVECTOR3& c, const tagVECTOR3& r,
                                    const tagVECTOR3& u, DWORD dwCol)
{
    CEmitter::BuildQuad(pOut, c, r, u, dwCol);
    PlaceInView(pOut, MiddleX(), MiddleY());
    return pOut;
}

// ---- fog --------------------------------------------------------------------

namespace {

// Somewhere left of the screen, so that the veil drifts in.
void RestartVeil(CFog& fog)
{
    const DWORD W = OSEnv.dwWidth, H = OSEnv.dwHeight;
    // For W 800 the centre lands at -1600 to -801, so the quad, at most 420 to either side, starts
    // beyond the left edge at -400.
    fog.x = -2.0f * (float)W + (float)RandomMod(W);
    fog.y = -0.5f * (float)H + (float)RandomMod(H);
}

} // namespace

int CFog::CreateAmbient(tagVTXBUFFER* pBuffer, tagITEXINFO* pTex)
{
    pVB = pBuffer;
    pTexture = pTex;
    dwColour = 0xC0FFFFFF;
    iPass = PARTICLE_PASS_ALPHA;
    bScreenSpace = 1;
    RestartVeil(*this);
    z = 0.0f;
    return 1;
}

// The veil has no particle list, and its buffer and texture are borrowed, so there is nothing to
// free.
void CFog::Release() {}

int CFog::Update()
{
    const float dt = fFI;
    x += dt;
    if (x > (float)OSEnv.dwWidth)
        RestartVeil(*this);
    // Wrapping at a full turn leaves the sine unchanged and keeps the phase small enough for the
    // 0.01 steps to stay precise.
    fPhase = std::fmod(fPhase + 0.01f * dt, 2.0f * MATH_PI);
    return 1;
}

int CFog::Render(int* piCursor)
{
    int room = 0;
    tagPARTICLEVERTEX* v = QuadsAt(pVB, piCursor, &room);
    if (!v)
        return 1;
    // The half size swings between 380 and 420.
    float half = 400.0f * (1.0f + 0.05f * std::sin(fPhase));
    tagVECTOR3 r, u;
    ViewExtents(half, half, r, u);
    BuildQuad(v, {x, y, z}, r, u, dwColour);
    DrawQuads(pVB, pTexture, piCursor, 1, false);
    return 1;
}

tagPARTICLEVERTEX* CFog::BuildQuad(tagPARTICLEVERTEX* pOut, const tagVECTOR3& c, const tagVECTOR3& r,
                                   const tagVECTOR3& u, DWORD dwCol)
{
    CEmitter::BuildQuad(pOut, c, r, u, dwCol);
    if (bScreenSpace)
        PlaceInView(pOut, MiddleX(), MiddleY());
    return pOut;
}
