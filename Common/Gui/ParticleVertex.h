#pragma once
// The 24-byte vertex of particles, billboards, glyph quads and frames.
#include "Types.h"
#include "VertexBuffer.h"

struct tagPARTICLEVERTEX {
    float x, y, z;
    DWORD dwColour; // 0xAABBGGRR
    float u, v;
};
static_assert(sizeof(tagPARTICLEVERTEX) == 24);

// The attributes such a vertex carries.
constexpr DWORD PARTICLE_VERTEX_ATTRS = VTX_ATTR_POSITION | VTX_ATTR_COLOR0 | VTX_ATTR_TEXCOORD0;

// A client-memory buffer of nQuads quads of this vertex with generated quad
// indices (0, 1, 2, 0, 2, 3 per quad). Null when it cannot be made, or when
// the buffer would not lay its vertices out as this record (half floats or
// padding), since its users write the vertices as tagPARTICLEVERTEX.
tagVTXBUFFER* CreateParticleQuadMesh(int nQuads);
