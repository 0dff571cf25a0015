/*
 * Holds the steps that particle emitters share. An emitter asks QuadsAt for room at the cursor,
 * writes at most that many quads, and calls DrawQuads with the same cursor, which moves on only
 * after the draw. The Create defaults ignore their arguments and report 1.
 */
#include "Emitter.h"

#include "Env.h"
#include "Lighting.h"
#include "Texture.h"
#include "Timer.h"
#include "VertexBuffer.h"

int CEmitter::CreateForActor(tagVTXBUFFER*, tagITEXINFO*, CActor*, int) { return 1; }

int CEmitter::CreateCustom(void*, void*, void*, void*) { return 1; }

int CEmitter::CreateAt(tagVTXBUFFER*, tagITEXINFO*, const tagVECTOR4&) { return 1; }

int CEmitter::CreateAmbient(tagVTXBUFFER*, tagITEXINFO*) { return 1; }

tagPARTICLEVERTEX* CEmitter::BuildQuad(tagPARTICLEVERTEX* pOut, const tagVECTOR3& c, const tagVECTOR3& r,
                                       const tagVECTOR3& u, DWORD dwColour)
{
    BuildParticleQuad(pOut, c, r, u, dwColour);
    return pOut;
}

void CEmitter::PlaceInView(tagPARTICLEVERTEX* pQuad, float x0, float y0)
{
    for (int i = 0; i < 4; ++i) {
        pQuad[i].x = x0 + pQuad[i].x;
        pQuad[i].y = y0 - pQuad[i].y;
    }
}

tagPARTICLEVERTEX* CEmitter::QuadsAt(tagVTXBUFFER* pBuffer, const int* piCursor, int* pnRoom)
{
    *pnRoom = 0;
    // Four vertices make a quad: with 16384 vertices and the cursor at 4090, 4096 - 4090 = 6 quads
    // fit and writing starts at vertex 16360. The room is 0 whenever null is returned.
    tagPARTICLEVERTEX* v = GetParticleVertices(pBuffer);
    if (!v || !piCursor || *piCursor < 0 || *piCursor >= pBuffer->nVertices / 4)
        return nullptr;
    *pnRoom = pBuffer->nVertices / 4 - *piCursor;
    return v + 4 * (size_t)*piCursor;
}

void CEmitter::DrawQuads(tagVTXBUFFER* pBuffer, tagITEXINFO* pTexture, int* piCursor, int n, bool bAdvance)
{
    if (n <= 0 || !pBuffer || !piCursor)
        return;
    ResetWorldMatrix();
    PushLighting(0);
    // The returned front face has to be kept, as RestoreCulling needs it after the draw.
    DWORD dwFrontFace = DisableCulling();
    BindTexture(0, pTexture);
    DrawParticleQuads(pBuffer, *piCursor, n);
    PopLighting();
    RestoreCulling(dwFrontFace);
    if (bAdvance)
        *piCursor += n;
}

DWORD CEmitter::Now() { return pTimer ? pTimer->dwTick : 0; }

void CEmitter::ViewExtents(float fHalfRight, float fHalfUp, tagVECTOR3& r, tagVECTOR3& u)
{
    r = {vViewRight.x * fHalfRight, vViewRight.y * fHalfRight, vViewRight.z * fHalfRight};
    u = {vViewUp.x * fHalfUp, vViewUp.y * fHalfUp, vViewUp.z * fHalfUp};
}
