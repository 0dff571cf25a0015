#include "ParticleVertex.h"

#include <GLES2/gl2.h>

#include <cstddef>

namespace {
bool HasParticleLayout(const tagVTXBUFFER* vb)
{
    uintptr_t base = (uintptr_t)vb->pVertices;
    const tagVTXATTRIB* a = vb->Attribs;
    return vb->pVertices && vb->pIndices && vb->dwStride == sizeof(tagPARTICLEVERTEX) &&
           a[VTX_SLOT_POSITION].uOffset == base + offsetof(tagPARTICLEVERTEX, x) &&
           a[VTX_SLOT_POSITION].dwType == GL_FLOAT &&
           a[VTX_SLOT_COLOR0].uOffset == base + offsetof(tagPARTICLEVERTEX, dwColour) &&
           a[VTX_SLOT_TEXCOORD0].uOffset == base + offsetof(tagPARTICLEVERTEX, u) &&
           a[VTX_SLOT_TEXCOORD0].dwType == GL_FLOAT;
}
} // namespace

tagVTXBUFFER* CreateParticleQuadMesh(int nQuads)
{
    if (nQuads <= 0 || nQuads > 0x10000 / 4)
        return nullptr; // 16-bit indices
    tagVTXBUFFER* vb = CreateVertexBuffer(PARTICLE_VERTEX_ATTRS, nullptr, offsetof(tagPARTICLEVERTEX, x), 0, 0, 0,
                                          offsetof(tagPARTICLEVERTEX, u), 0, offsetof(tagPARTICLEVERTEX, dwColour), 0,
                                          sizeof(tagPARTICLEVERTEX), nQuads * 4, nullptr, nQuads * 6,
                                          VTXF_QUAD_INDICES | VTXF_CLIENT);
    if (vb && !HasParticleLayout(vb)) {
        FreeVertexBuffer(vb);
        vb = nullptr;
    }
    return vb;
}
