#pragma once
// The 24-byte vertex of particles, billboards and glyph quads, and the
// client-memory quad buffers they are written into.
#include "Types.h"
#include "VertexBuffer.h"

struct tagPARTICLEVERTEX {
    float x, y, z;
    DWORD dwColour; // 0xAABBGGRR
    float u, v;
};
static_assert(sizeof(tagPARTICLEVERTEX) == 24);

struct tagVECTOR3;

// One camera-facing quad around c spanned by the half extents r and u, in
// the order top-left, top-right, bottom-right, bottom-left, with texture
// coordinates (0, 0) .. (1, 1) and one colour.
void BuildParticleQuad(tagPARTICLEVERTEX* pOut, const tagVECTOR3& c, const tagVECTOR3& r, const tagVECTOR3& u,
                       DWORD dwColour);

// Position, colour and texture coordinates: the attributes of such a buffer.
constexpr DWORD PARTICLE_VERTEX_ATTRS = VTX_ATTR_POSITION | VTX_ATTR_COLOR0 | VTX_ATTR_TEXCOORD0;

// A client-memory buffer of nQuads quads (4 vertices, 6 prebuilt indices
// each) laid out exactly as tagPARTICLEVERTEX, so callers write vertices in
// place. Null when memory runs out or the renderer's settings (half floats,
// padding) would give another layout.
tagVTXBUFFER* CreateParticleBuffer(int nQuads);
// The buffer's vertices; null for a null buffer.
tagPARTICLEVERTEX* GetParticleVertices(const tagVTXBUFFER* pBuffer);
// Draws nQuads quads of a particle buffer starting at quad iFirst as
// GL_TRIANGLES, with the attributes, buffer and client indices set up, and
// counts the triangles. Texture, program and states are the caller's.
void DrawParticleQuads(const tagVTXBUFFER* pBuffer, int iFirst, int nQuads);

// Face culling off through the render state cache; returns the front face
// the cache had, for RestoreCulling. Inside a 2D bracket that is "off", and
// forcing it on afterwards would cull what is drawn next.
DWORD DisableCulling();
void RestoreCulling(DWORD dwFrontFace);
