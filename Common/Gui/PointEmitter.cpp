/*
 * Simulates a stream of independent particles held in a linked list. Update ages and moves the
 * existing ones, removes the faded ones and then emits new ones, while Render turns the list into
 * quads in the borrowed vertex buffer. CreateAmbient has to run first, because it makes the list;
 * without one, Update returns 0 and Render draws nothing.
 */
#include "PointEmitter.h"

#include <cmath>

#include "Draw2D.h"
#include "FrameFactor.h"

CSingleEmitter::~CSingleEmitter() { Release(); }

int CSingleEmitter::CreateAmbient(tagVTXBUFFER* pBuffer, tagITEXINFO* pTex)
{
    vPosition = {0, 0, 0, vPosition.w};
    vVelocity = {0, 1, 0, vVelocity.w};
    vGravity = {0, 0, 0, vGravity.w};
    vSpread = {0.25f, 0.25f, 0.25f, 1};
    cBeg = {1, 1, 1, 0};
    cEnd = {1, 1, 1, 1};
    fSize = 1.0f;
    fDecay = 0.1f;
    fDecayCurve = 2.0f;
    fRate = 1.0f;
    fAccum = 0.0f;
    bEmitting = 1;
    bFrozen = 0;
    pVB = pBuffer;
    pTexture = pTex;
    // A repeated call keeps the existing list and its particles.
    if (!pParticles)
        pParticles = new CLL<tagSPARTICLE>();
    iPass = PARTICLE_PASS_ADDITIVE;
    bScreenSpace = 0;
    return 1;
}

void CSingleEmitter::Release()
{
    delete pParticles;
    pParticles = nullptr;
}

int CSingleEmitter::Update()
{
    if (!pParticles)
        return 0;
    const float dt = fFI;
    if (!bFrozen) {
        for (tagSPARTICLE* p = pParticles->pFirst; p;) {
            tagSPARTICLE* next = p->pNext;
            // The position moves by the old velocity before gravity changes it.
            AddVec3(p->vPosition, {p->vVelocity.x * dt, p->vVelocity.y * dt, p->vVelocity.z * dt});
            AddVec3(p->vVelocity, {vGravity.x * dt, vGravity.y * dt, vGravity.z * dt});
            p->fAge += fDecay * dt;
            float rise = RemapClamped(ImpulseCurve(p->fAge, fDecayCurve), 0.0f, 1.0f, 0.0f, 1.0f);
            // If cBeg.a and cEnd.a are both at least 1/32, alpha never falls below the limit
            // tested next and no particle is ever removed. With the default curve of 2 and decay
            // of 0.1, the peak is at age 0.5, after 5 frame units.
            p->Colour.a = cBeg.a + (cEnd.a - cBeg.a) * rise;
            // Not before the peak, however faint.
            if (p->fAge > 1.0f / fDecayCurve && p->Colour.a < 1.0f / 32.0f)
                pParticles->Remove(p);
            p = next;
        }
    }
    if (bEmitting)
        Emit();
    // Frozen particles do not age, so they keep the emitter alive.
    return pParticles->nCount > 0;
}

void CSingleEmitter::Emit()
{
    float add = fRate * fFI;
    // An infinite rate (the game's density 0) would never leave the loop.
    if (!std::isfinite(add))
        add = 0.0f;
    fAccum += add;
    if (!std::isfinite(fAccum))
        fAccum = 0.0f;
    int emitted = 0;
    // The remainder may go negative and delays the next particle. At 0.25 per update the first is
    // emitted at once, leaving -0.75, and the next follows four updates later.
    while (fAccum > 0.0f) {
        if (emitted == MAX_EMITTED_PER_UPDATE) {
            fAccum = 0.0f; // more than a draw can show: the rest is dropped
            break;
        }
        ++emitted;
        // Subtracted before the allocation is checked, so the loop still ends when memory runs
        // out.
        fAccum -= 1.0f;
        tagSPARTICLE* p = new tagSPARTICLE();
        if (!p)
            continue;
        p->vPosition = vPosition;
        p->vPosition.x += (RandomFloat() - 0.5f) * vSpread.x;
        p->vPosition.y += (RandomFloat() - 0.5f) * vSpread.y;
        p->vPosition.z += (RandomFloat() - 0.5f) * vSpread.z;
        p->vVelocity = vVelocity;
        // One random value serves all three channels, which keeps each colour on the straight line
        // from cBeg to cEnd.
        float t = RandomFloat();
        p->Colour = {cBeg.r + (cEnd.r - cBeg.r) * t, cBeg.g + (cEnd.g - cBeg.g) * t, cBeg.b + (cEnd.b - cBeg.b) * t,
                     0.0f};
        p->fSize = fSize;
        p->fAge = 0.0f;
        pParticles->AddTail(p);
    }
}

int CSingleEmitter::Render(int* piCursor)
{
    int room = 0;
    tagPARTICLEVERTEX* v = QuadsAt(pVB, piCursor, &room);
    if (!pParticles || !pParticles->pFirst || !v)
        return 1;
    int n = 0;
    // New particles join at the tail, so when room runs out the newest go undrawn, though they
    // live on.
    for (tagSPARTICLE* p = pParticles->pFirst; p && n < room; p = p->pNext, ++n) {
        tagVECTOR3 r, u;
        ViewExtents(p->fSize * 0.5f, p->fSize * 0.5f, r, u);
        DWORD colour;
        ColorToBytes(p->Colour, colour);
        BuildQuad(v + 4 * n, p->vPosition, r, u, colour);
    }
    DrawQuads(pVB, pTexture, piCursor, n);
    return 1;
}

tagPARTICLEVERTEX* CSingleEmitter::BuildQuad(tagPARTICLEVERTEX* pOut, const tagVECTOR3& c, const tagVECTOR3& r,
                                             const tagVECTOR3& u, DWORD dwCol)
{
    // The base class builds the quad around c; in screen space its four vertices are then
    // converted in place.
    CEmitter::BuildQuad(pOut, c, r, u, dwCol);
    if (bScreenSpace)
        PlaceInView(pOut, 0.0f, Rect2D.top - Rect2D.bottom);
    return pOut;
}
