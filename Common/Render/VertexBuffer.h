#pragma once
// Vertex buffers: interleaved vertices (optionally half floats) with 16-bit
// indices, in GL buffer objects or kept in client memory; the bookkeeping of
// the enabled generic attribute arrays.
#include <cstdint>

#include "Types.h"

// Attribute flags; each has a fixed generic location (VTX_LOC_*), which the
// shader manager binds to the attribute names below.
enum : DWORD {
    VTX_ATTR_POSITION = 0x01,     // "vPosition": 3 floats, or 3 halves in 8 bytes
    VTX_ATTR_NORMAL = 0x02,       // "vNormal": 3 floats, or 3 halves in 8 bytes
    VTX_ATTR_COLOR0 = 0x04,       // "vColor0": 4 bytes R, G, B, A, normalised
    VTX_ATTR_TEXCOORD0 = 0x08,    // "vTexCoord0": 2 floats, or 2 halves
    VTX_ATTR_TEXCOORD1 = 0x10,    // "vTexCoord1"
    VTX_ATTR_BLENDWEIGHT = 0x20,  // "vBlendWeight": 4 floats, or 4 halves
    VTX_ATTR_BLENDINDICES = 0x40, // "vBlendIndices": 4 bytes
    VTX_ATTR_TANGENT = 0x80,      // 3 floats, or 3 halves in 8 bytes
};

enum : int {
    VTX_LOC_POSITION = 0,
    VTX_LOC_NORMAL = 1,
    VTX_LOC_COLOR0 = 2,
    VTX_LOC_TEXCOORD0 = 3,
    VTX_LOC_TEXCOORD1 = 4,
    VTX_LOC_BLENDWEIGHT = 5,
    VTX_LOC_BLENDINDICES = 6,
    VTX_LOC_TANGENT = 7,
    VTX_LOC_TEXCOORD2 = 9, // 9 to 12: world-view columns under instancing
};

// Creation flags.
enum : DWORD {
    VTXF_QUAD_INDICES = 0x1,  // generate v, v+1, v+2, v, v+2, v+3 per quad
    VTXF_TANGENTS = 0x10000,  // tangents wanted
    VTXF_DYNAMIC = 0x800000,  // keep the CPU copy, GL_DYNAMIC_DRAW
    VTXF_CLIENT = 0x80000000, // client memory, no GL buffers
};

// The attribute slots of tagVTXBUFFER, in record order.
enum : int {
    VTX_SLOT_POSITION,
    VTX_SLOT_BLENDWEIGHT,
    VTX_SLOT_BLENDINDICES,
    VTX_SLOT_NORMAL,
    VTX_SLOT_TEXCOORD0,
    VTX_SLOT_TEXCOORD1,
    VTX_SLOT_COLOR0,
    VTX_SLOT_TANGENT,
    VTX_SLOTS
};

struct tagVTXATTRIB {
    // Byte offset in the vertex, or for client memory the absolute address:
    // pointer-sized, so the address survives on a 64-bit host.
    uintptr_t uOffset;
    DWORD dwType; // GL_FLOAT, GL_HALF_FLOAT_OES, GL_UNSIGNED_BYTE; 0 when absent
};

struct tagVTXBUFFER {
    DWORD dwAttribs; // VTX_ATTR_* the buffer really holds
    DWORD dwStride;
    DWORD dwFlags; // VTXF_*
    DWORD dwVBO, dwIBO;
    int nVertices, nIndices;
    BYTE* pVertices; // kept for client memory and dynamic buffers
    DWORD dwVertexBytes;
    WORD* pIndices; // kept for client memory only
    DWORD dwIndexBytes;
    tagVTXATTRIB Attribs[VTX_SLOTS];
};

// Builds a buffer from interleaved source vertices (pSource may be null: the
// vertices stay zero). Source offsets are bytes from pSource; apart from the
// position, an attribute is copied only when its offset is non-zero. With no
// index data, indices are generated. Returns null when memory runs out or an
// index lies outside the vertices.
tagVTXBUFFER* CreateVertexBuffer(DWORD dwAttribs, const void* pSource, DWORD offPosition, DWORD offBlendWeight,
                                 DWORD offBlendIndices, DWORD offNormal, DWORD offTexCoord0, DWORD offTexCoord1,
                                 DWORD offColor, DWORD offTangent, DWORD dwSourceStride, int nVertices,
                                 const WORD* pIndices, int nIndices, DWORD dwFlags);
// Sets the attribute pointers (it does not enable the arrays).
void BindVertexBuffer(const tagVTXBUFFER* pBuffer);
void FreeVertexBuffer(tagVTXBUFFER* pBuffer);
// glBufferSubData on the bound array buffer.
void UpdateVertexData(const void* pData, int iOffset, int iSize);

// Makes exactly the mask's arrays enabled (position, normal, colour, texture
// coordinates 0, blend weights and indices); without force only the arrays
// that differ from RenderState.dwEnabledAttribs are touched.
void EnableVertexAttribs(DWORD dwMask, DWORD bForce);
// Fixed-function array names mapped to generic locations.
void EnableClientStateCompat(DWORD dwArray, DWORD bOn);
void SetVertexAttribPointer(DWORD dwUnused, int iIndex, int iSize, DWORD dwType, int iStride, const void* pPointer);
void LogVertexAttribs(DWORD dwMask);

// IEEE half of a float, mantissa truncated; beyond 65504 gives infinity.
WORD FloatToHalf(float f);
