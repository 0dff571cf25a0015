/*
 * Creates, fills and draws quad buffers that live in client memory. CreateParticleBuffer accepts a
 * buffer only if its layout matches the vertex struct, which is what lets GetParticleVertices hand
 * out the raw memory as an array of that struct. Callers write four vertices per quad and then
 * draw a range of quads; the culling pair can be put around such draws.
 */
#include "ParticleVertex.h"

#include <GLES2/gl2.h>

#include <cstddef>

#include "MathLib.h"
#include "RenderState.h"

namespace {

// Whether the buffer lays its vertices out as tagPARTICLEVERTEX (half floats
// or padding would not).
bool HasParticleLayout(const tagVTXBUFFER* vb)
{
    uintptr_t base = (uintptr_t)vb->pVertices;
    const tagVTXATTRIB* a = vb->Attribs;
    // For client memory the attribute offsets are full addresses, so each is compared with the
    // base plus the field's offset.
    return vb->pVertices && vb->pIndices && vb->dwStride == sizeof(tagPARTICLEVERTEX) &&
           a[VTX_SLOT_POSITION].uOffset == base + offsetof(tagPARTICLEVERTEX, x) &&
           a[VTX_SLOT_POSITION].dwType == GL_FLOAT &&
           a[VTX_SLOT_COLOR0].uOffset == base + offsetof(tagPARTICLEVERTEX, dwColour) &&
           a[VTX_SLOT_TEXCOORD0].uOffset == base + offsetof(tagPARTICLEVERTEX, u) &&
           a[VTX_SLOT_TEXCOORD0].dwType == GL_FLOAT;
}

} // namespace

void BuildParticleQuad(tagPARTICLEVERTEX* pOut, const tagVECTOR3& c, const tagVECTOR3& r, const tagVECTOR3& u,
                       DWORD dwColour)
{
    // With c at the origin, r = (1, 0, 0) and u = (0, 1, 0), the corners are (-1, 1), (1, 1), (1,
    // -1) and (-1, -1).
    pOut[0] = {c.x - r.x + u.x, c.y - r.y + u.y, c.z - r.z + u.z, dwColour, 0.0f, 0.0f};
    pOut[1] = {c.x + r.x + u.x, c.y + r.y + u.y, c.z + r.z + u.z, dwColour, 1.0f, 0.0f};
    pOut[2] = {c.x + r.x - u.x, c.y + r.y - u.y, c.z + r.z - u.z, dwColour, 1.0f, 1.0f};
    pOut[3] = {c.x - r.x - u.x, c.y - r.y - u.y, c.z - r.z - u.z, dwColour, 0.0f, 1.0f};
}

tagVTXBUFFER* CreateParticleBuffer(int nQuads)
{
    if (nQuads <= 0)
        return nullptr;
    // Indices are drawn as 16-bit values, which can address 65536 vertices, or 16384 quads.
    tagVTXBUFFER* vb = CreateVertexBuffer(PARTICLE_VERTEX_ATTRS, nullptr, 0, 0, 0, 0,
                                          offsetof(tagPARTICLEVERTEX, u), 0, offsetof(tagPARTICLEVERTEX, dwColour),
                                          0, sizeof(tagPARTICLEVERTEX), nQuads * 4, nullptr, nQuads * 6,
                                          VTXF_QUAD_INDICES | VTXF_CLIENT);
    if (vb && !HasParticleLayout(vb)) {
        FreeVertexBuffer(vb);
        vb = nullptr;
    }
    return vb;
}

tagPARTICLEVERTEX* GetParticleVertices(const tagVTXBUFFER* pBuffer)
{
    return pBuffer ? reinterpret_cast<tagPARTICLEVERTEX*>(pBuffer->pVertices) : nullptr;
}

void DrawParticleQuads(const tagVTXBUFFER* pBuffer, int iFirst, int nQuads)
{
    // A range that does not fit is dropped whole, not shortened: 9 quads have 54 indices, so 6
    // quads from quad 4 would need 60.
    if (!pBuffer || nQuads <= 0 || iFirst < 0 || (size_t)(iFirst + nQuads) * 6 > (size_t)pBuffer->nIndices)
        return;
    EnableVertexAttribs(PARTICLE_VERTEX_ATTRS, 0);
    BindVertexBuffer(pBuffer);
    // The indices are client memory too.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Quad 2 starts at index 12. With element buffer 0 bound, GL takes this argument as an address
    // and not as an offset.
    glDrawElements(GL_TRIANGLES, (GLsizei)(6 * nQuads), GL_UNSIGNED_SHORT, pBuffer->pIndices + 6 * (size_t)iFirst);
    RenderState.dwTriangles += 2 * (DWORD)nQuads;
}

DWORD DisableCulling()
{
    tagRENDERSTATE s;
    GetRenderState(&s);
    DWORD dwFrontFace = s.dwFrontFace;
    s.dwFrontFace = 0;
    SetRenderState(&s);
    // The old value goes to the caller, so pairs can be nested.
    return dwFrontFace;
}

void RestoreCulling(DWORD dwFrontFace)
{
    tagRENDERSTATE s;
    // Reads the state afresh, so other changes made since DisableCulling are kept.
    GetRenderState(&s);
    s.dwFrontFace = dwFrontFace;
    SetRenderState(&s);
}
