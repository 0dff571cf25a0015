/*
 * Packs vertex attributes into one interleaved layout, as half floats where RenderState asks for
 * them, and hands them to GL from buffer objects or client memory. CreateVertexBuffer runs Layout
 * first, because CopyVertices and BindVertexBuffer both take offsets, types and stride from the
 * slot records it fills. Binding only sets pointers, so a draw also needs its arrays switched on
 * through EnableVertexAttribs or EnableClientStateCompat. Those two share
 * RenderState.dwEnabledAttribs, the record against which unchanged arrays are skipped.
 */
#include "VertexBuffer.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>

#include "Env.h"
#include "Log.h"
#include "Memory.h"
#include "RenderState.h"
#include "StringUtil.h"

namespace {

// Sizes are what a slot occupies in the vertex, not what is copied: three halves fill 6 of their 8
// bytes, which keeps the next attribute on a 4-byte boundary.
struct SlotInfo {
    DWORD dwHalfBit;  // bit of RenderState.dwHalfFloatAttribs; 0 = never halves
    int nComponents;  // floats (or bytes) copied from the source
    DWORD dwFloatSize; // bytes as floats
    DWORD dwHalfSize;  // bytes as halves
};

// Per slot, in VTX_SLOT_* order.
const SlotInfo kSlots[VTX_SLOTS] = {
    {VTX_ATTR_POSITION, 3, 12, 8},   {VTX_ATTR_BLENDWEIGHT, 4, 16, 8}, {0, 4, 4, 4},
    {VTX_ATTR_NORMAL, 3, 12, 8},     {VTX_ATTR_TEXCOORD0, 2, 8, 4},    {VTX_ATTR_TEXCOORD1, 2, 8, 4},
    {0, 4, 4, 4},                    {VTX_ATTR_TANGENT, 3, 12, 8},
};

// Order of the attributes inside a vertex.
const int kLayoutOrder[VTX_SLOTS] = {VTX_SLOT_POSITION, VTX_SLOT_BLENDWEIGHT, VTX_SLOT_BLENDINDICES,
                                     VTX_SLOT_NORMAL,   VTX_SLOT_COLOR0,      VTX_SLOT_TEXCOORD0,
                                     VTX_SLOT_TEXCOORD1, VTX_SLOT_TANGENT};

// Indexed by VTX_SLOT_*, whose order differs from that of the attribute bits: slot 1 is the blend
// weights, bit 0x20.
const DWORD kSlotAttr[VTX_SLOTS] = {VTX_ATTR_POSITION,  VTX_ATTR_BLENDWEIGHT, VTX_ATTR_BLENDINDICES,
                                    VTX_ATTR_NORMAL,    VTX_ATTR_TEXCOORD0,   VTX_ATTR_TEXCOORD1,
                                    VTX_ATTR_COLOR0,    VTX_ATTR_TANGENT};

bool IsByteSlot(int slot)
{
    return slot == VTX_SLOT_BLENDINDICES || slot == VTX_SLOT_COLOR0;
}

// The slots a buffer holds for the asked mask and flags.
bool SlotPresent(int slot, DWORD dwAttribs, DWORD dwFlags, DWORD offTexCoord0)
{
    switch (slot) {
    case VTX_SLOT_POSITION:
        return dwAttribs & VTX_ATTR_POSITION;
    case VTX_SLOT_BLENDWEIGHT:
    case VTX_SLOT_BLENDINDICES:
        // Either blend bit brings in both slots, since a weight is of no use without the index it
        // applies to.
        return dwAttribs & (VTX_ATTR_BLENDWEIGHT | VTX_ATTR_BLENDINDICES);
    case VTX_SLOT_NORMAL:
        return dwAttribs & VTX_ATTR_NORMAL;
    case VTX_SLOT_COLOR0:
        return dwAttribs & VTX_ATTR_COLOR0;
    case VTX_SLOT_TEXCOORD0:
        // The first coordinate slot also serves a mask that names only the second set.
        return dwAttribs & (VTX_ATTR_TEXCOORD0 | VTX_ATTR_TEXCOORD1);
    case VTX_SLOT_TEXCOORD1:
        // Only the second set of a mask without the first: one set otherwise.
        return (dwAttribs & VTX_ATTR_TEXCOORD1) && !(dwAttribs & VTX_ATTR_TEXCOORD0);
    case VTX_SLOT_TANGENT:
        // Tangents depend on the creation flag, a non-zero texture coordinate offset and the
        // allowed attributes; VTX_ATTR_TANGENT in the asked mask plays no part.
        return (dwFlags & VTXF_TANGENTS) && offTexCoord0 != 0 && (RenderState.dwAllowedAttribs & VTX_ATTR_TANGENT);
    default:
        return false;
    }
}

// Gives each present slot its offset and GL type and adds up the stride. Relies on a zeroed
// record: skipped slots keep dwType 0, which the later code reads as absent.
void Layout(tagVTXBUFFER& vb, DWORD dwAttribs, DWORD dwFlags, DWORD offTexCoord0)
{
    DWORD stride = 0;
    for (int slot : kLayoutOrder) {
        if (!SlotPresent(slot, dwAttribs, dwFlags, offTexCoord0))
            continue;
        const SlotInfo& si = kSlots[slot];
        bool half = si.dwHalfBit && (RenderState.dwHalfFloatAttribs & si.dwHalfBit);
        vb.Attribs[slot].uOffset = stride;
        vb.Attribs[slot].dwType = IsByteSlot(slot) ? GL_UNSIGNED_BYTE : half ? GL_HALF_FLOAT_OES : GL_FLOAT;
        // Position, normal and one coordinate set take 12 + 12 + 8 = 32 bytes as floats, or 8 + 8
        // + 4 = 20 as halves.
        stride += half ? si.dwHalfSize : si.dwFloatSize;
        // Built from the slots really laid out, so it can differ from the asked mask: asking for
        // blend weights alone records the indices too.
        vb.dwAttribs |= kSlotAttr[slot];
    }
    DWORD pad = RenderState.dwVertexPadding;
    // Rounds the stride up to a multiple of the padding: 20 with a padding of 16 becomes 32. Zero
    // means no padding and must not reach the division.
    if (pad)
        stride = (stride + pad - 1) / pad * pad;
    vb.dwStride = stride;
}

// Converts vertex by vertex from the source stride to the packed one. Whatever is not written,
// such as an uncopied attribute or the tail of a three-half slot, stays zero from the allocation.
void CopyVertices(tagVTXBUFFER& vb, const BYTE* src, const DWORD (&srcOffsets)[VTX_SLOTS], DWORD dwSourceStride)
{
    for (int v = 0; v < vb.nVertices; ++v) {
        const BYTE* in = src + (size_t)v * dwSourceStride;
        BYTE* out = vb.pVertices + (size_t)v * vb.dwStride;
        for (int slot = 0; slot < VTX_SLOTS; ++slot) {
            const tagVTXATTRIB& a = vb.Attribs[slot];
            // Offset 0 marks an attribute the source lacks. Position is exempt because it commonly
            // sits at the very start of a vertex.
            if (!a.dwType || (slot != VTX_SLOT_POSITION && srcOffsets[slot] == 0))
                continue;
            const BYTE* from = in + srcOffsets[slot];
            BYTE* to = out + a.uOffset;
            int n = kSlots[slot].nComponents;
            if (a.dwType == GL_UNSIGNED_BYTE) {
                std::memcpy(to, from, n);
            } else if (a.dwType == GL_FLOAT) {
                std::memcpy(to, from, n * sizeof(float));
            } else {
                // Values go through memcpy because source offsets and stride come from the caller
                // and need not be aligned for a float.
                for (int i = 0; i < n; ++i) {
                    float f;
                    std::memcpy(&f, from + i * sizeof(float), sizeof f);
                    WORD h = FloatToHalf(f);
                    std::memcpy(to + i * sizeof(WORD), &h, sizeof h);
                }
            }
        }
    }
}

void FreeArrays(tagVTXBUFFER* vb)
{
    FreeMemory(vb->pVertices);
    FreeMemory(vb->pIndices);
    vb->pVertices = nullptr;
    vb->pIndices = nullptr;
}

} // namespace

tagVTXBUFFER* CreateVertexBuffer(DWORD dwAttribs, const void* pSource, DWORD offPosition, DWORD offBlendWeight,
                                 DWORD offBlendIndices, DWORD offNormal, DWORD offTexCoord0, DWORD offTexCoord1,
                                 DWORD offColor, DWORD offTangent, DWORD dwSourceStride, int nVertices,
                                 const WORD* pIndices, int nIndices, DWORD dwFlags)
{
    // Negative counts are refused before the casts to size_t below, which would turn them into
    // huge sizes.
    if (nVertices < 0 || nIndices < 0)
        return nullptr;
    auto* vb = static_cast<tagVTXBUFFER*>(AllocZeroedMemory(sizeof(tagVTXBUFFER)));
    if (!vb)
        return nullptr;
    vb->dwFlags = dwFlags;
    vb->nVertices = nVertices;
    vb->nIndices = nIndices;
    // Must precede the size computation, which needs the stride.
    Layout(*vb, dwAttribs, dwFlags, offTexCoord0);

    size_t vertexBytes = (size_t)nVertices * vb->dwStride;
    if (vertexBytes) {
        vb->pVertices = static_cast<BYTE*>(AllocZeroedMemory(vertexBytes));
        if (!vb->pVertices) {
            FreeMemory(vb);
            return nullptr;
        }
        vb->dwVertexBytes = (DWORD)vertexBytes;
        if (pSource) {
            const DWORD srcOffsets[VTX_SLOTS] = {offPosition, offBlendWeight, offBlendIndices, offNormal,
                                                 offTexCoord0, offTexCoord1,  offColor,        offTangent};
            CopyVertices(*vb, static_cast<const BYTE*>(pSource), srcOffsets, dwSourceStride);
        }
    }

    if (nIndices) {
        vb->pIndices = static_cast<WORD*>(AllocZeroedMemory((size_t)nIndices * sizeof(WORD)));
        if (!vb->pIndices) {
            FreeArrays(vb);
            FreeMemory(vb);
            return nullptr;
        }
        vb->dwIndexBytes = (DWORD)(nIndices * sizeof(WORD));
        // Client-memory draws read the vertices through these indices, so
        // none may lie outside them.
        static const int quad[6] = {0, 1, 2, 0, 2, 3};
        // Index 8 belongs to the second quad: 4 * (8 / 6) + quad[2] = 6. Indices after the last
        // whole group of six become 0, so a count of 8 ends in two zeros.
        int nQuadIndices = nIndices / 6 * 6;
        for (int i = 0; i < nIndices; ++i) {
            int index;
            if (pIndices)
                index = pIndices[i];
            else if (dwFlags & VTXF_QUAD_INDICES)
                index = i < nQuadIndices ? 4 * (i / 6) + quad[i % 6] : 0;
            else
                index = i;
            // The second test keeps a generated index from being cut to 16 bits by the cast below.
            // With no vertices, even index 0 is refused.
            if (index >= nVertices || index > 0xFFFF) {
                if (pLog)
                    pLog->Print(LOG_MESSAGE, "CreateVertexBuffer: index %d is %d, outside %d vertices", i, index,
                                nVertices);
                FreeArrays(vb);
                FreeMemory(vb);
                return nullptr;
            }
            vb->pIndices[i] = (WORD)index;
        }
    }

    if (dwFlags & VTXF_CLIENT) {
        // Offsets become addresses here, after CopyVertices has used them as offsets. With no
        // buffer object bound, glVertexAttribPointer takes its last argument as a client address.
        for (tagVTXATTRIB& a : vb->Attribs)
            if (a.dwType)
                a.uOffset += reinterpret_cast<uintptr_t>(vb->pVertices);
        return vb;
    }

    if (vb->pIndices) {
        GLuint ibo = 0;
        glGenBuffers(1, &ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, vb->dwIndexBytes, vb->pIndices, GL_STATIC_DRAW);
        vb->dwIBO = ibo;
        // GL has taken its own copy, so the client one can go; nIndices still holds the count for
        // drawing.
        FreeMemory(vb->pIndices);
        vb->pIndices = nullptr;
        vb->dwIndexBytes = 0;
    }
    GLuint vbo = 0;
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    bool dynamic = dwFlags & VTXF_DYNAMIC;
    glBufferData(GL_ARRAY_BUFFER, vb->dwVertexBytes, vb->pVertices, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    vb->dwVBO = vbo;
    // Dynamic buffers keep the client copy and its byte count next to the GL one.
    if (!dynamic) {
        FreeMemory(vb->pVertices);
        vb->pVertices = nullptr;
        vb->dwVertexBytes = 0;
    }
    // Leaves nothing bound, so that later client-memory pointers are not taken for offsets into
    // these buffers.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return vb;
}

void BindVertexBuffer(const tagVTXBUFFER* pBuffer)
{
    if (!pBuffer)
        return;
    // Has to come before the pointer calls, since glVertexAttribPointer records the array buffer
    // bound at that moment. A client buffer has name 0 here, which makes its addresses valid
    // pointers.
    glBindBuffer(GL_ARRAY_BUFFER, pBuffer->dwVBO);
    struct {
        int slot, location, size;
        bool normalised, always;
    } const binds[] = {
        {VTX_SLOT_POSITION, VTX_LOC_POSITION, 3, false, true},
        {VTX_SLOT_BLENDWEIGHT, VTX_LOC_BLENDWEIGHT, 4, false, true},
        {VTX_SLOT_BLENDINDICES, VTX_LOC_BLENDINDICES, 4, false, true},
        {VTX_SLOT_NORMAL, VTX_LOC_NORMAL, 3, false, false},
        {VTX_SLOT_TEXCOORD0, VTX_LOC_TEXCOORD0, 2, false, false},
        {VTX_SLOT_TEXCOORD1, VTX_LOC_TEXCOORD1, 2, false, false},
        {VTX_SLOT_COLOR0, VTX_LOC_COLOR0, 4, true, false},
        {VTX_SLOT_TANGENT, VTX_LOC_TANGENT, 3, false, false},
    };
    for (const auto& b : binds) {
        const tagVTXATTRIB& a = pBuffer->Attribs[b.slot];
        // A depth-only pass sets just position and the blend attributes, which are what determine
        // where a skinned vertex lands.
        if (!a.dwType || (!b.always && RenderState.bDepthOnlyPass))
            continue;
        // Colour bytes are normalised, so 255 reaches the shader as 1.0; blend indices are not, so
        // 5 arrives as 5.0.
        glVertexAttribPointer(b.location, b.size, a.dwType, b.normalised ? GL_TRUE : GL_FALSE, pBuffer->dwStride,
                              reinterpret_cast<const void*>(a.uOffset));
    }
    if (pBuffer->dwIBO)
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, pBuffer->dwIBO);
}

void FreeVertexBuffer(tagVTXBUFFER* pBuffer)
{
    if (!pBuffer)
        return;
    // Client buffers never created GL names, so they are released without any GL call.
    if (!(pBuffer->dwFlags & VTXF_CLIENT)) {
        GLuint names[2] = {pBuffer->dwVBO, pBuffer->dwIBO};
        if (names[0])
            glDeleteBuffers(1, &names[0]);
        if (names[1])
            glDeleteBuffers(1, &names[1]);
    }
    FreeArrays(pBuffer);
    FreeMemory(pBuffer);
}

// Needs BindVertexBuffer first, as CreateVertexBuffer leaves no array buffer bound. Only the GL
// store changes; the client copy of a dynamic buffer keeps its old contents.
void UpdateVertexData(const void* pData, int iOffset, int iSize)
{
    if (pData && iOffset >= 0 && iSize > 0)
        glBufferSubData(GL_ARRAY_BUFFER, iOffset, iSize, pData);
}

void EnableVertexAttribs(DWORD dwMask, DWORD bForce)
{
    static const struct {
        DWORD dwAttr;
        int location;
    } arrays[] = {
        {VTX_ATTR_POSITION, VTX_LOC_POSITION},       {VTX_ATTR_NORMAL, VTX_LOC_NORMAL},
        {VTX_ATTR_COLOR0, VTX_LOC_COLOR0},           {VTX_ATTR_TEXCOORD0, VTX_LOC_TEXCOORD0},
        {VTX_ATTR_BLENDWEIGHT, VTX_LOC_BLENDWEIGHT}, {VTX_ATTR_BLENDINDICES, VTX_LOC_BLENDINDICES},
    };
    // A set bit means the array must change: 0x09 enabled and 0x0B asked gives 0x02, so only the
    // normal array is touched.
    DWORD changed = dwMask ^ RenderState.dwEnabledAttribs;
    for (const auto& a : arrays) {
        if (!bForce && !(changed & a.dwAttr))
            continue;
        if (dwMask & a.dwAttr)
            glEnableVertexAttribArray(a.location);
        else
            glDisableVertexAttribArray(a.location);
    }
    RenderState.dwEnabledAttribs = dwMask;
}

void EnableClientStateCompat(DWORD dwArray, DWORD bOn)
{
    // The fixed-function array names of GL ES 1 and its matrix palette.
    constexpr DWORD VERTEX_ARRAY = 0x8074, NORMAL_ARRAY = 0x8075, COLOR_ARRAY = 0x8076,
                    TEXTURE_COORD_ARRAY = 0x8078, WEIGHT_ARRAY = 0x86AD, MATRIX_INDEX_ARRAY = 0x8844;
    int location;
    switch (dwArray) {
    case VERTEX_ARRAY:
        location = VTX_LOC_POSITION;
        break;
    case NORMAL_ARRAY:
        location = VTX_LOC_NORMAL;
        break;
    case COLOR_ARRAY:
        location = VTX_LOC_COLOR0;
        break;
    case TEXTURE_COORD_ARRAY:
        // Follows the selected coordinate unit: unit 0 gives location 3 and unit 1 gives location
        // 4.
        location = VTX_LOC_TEXCOORD0 + (int)RenderState.dwTexCoordUnit;
        break;
    case WEIGHT_ARRAY:
        location = VTX_LOC_BLENDWEIGHT;
        break;
    case MATRIX_INDEX_ARRAY:
        location = VTX_LOC_BLENDINDICES;
        break;
    default:
        // Values below the GL names are taken as generic locations directly; other unknown names
        // are ignored.
        if (dwArray >= VERTEX_ARRAY)
            return;
        location = (int)dwArray;
        break;
    }
    if (location < 0 || location > 15)
        return;
    if (bOn)
        glEnableVertexAttribArray(location);
    else
        glDisableVertexAttribArray(location);
    // Locations 0 to 7 are the VTX_ATTR_* bits in order.
    if (location < 8) {
        // Location 3 gives bit 0x08, VTX_ATTR_TEXCOORD0. Keeping the record current here lets
        // EnableVertexAttribs compare against it later.
        DWORD bit = 1u << location;
        if (bOn)
            RenderState.dwEnabledAttribs |= bit;
        else
            RenderState.dwEnabledAttribs &= ~bit;
    }
}

// Takes a generic location, not a fixed-function name; the first argument is ignored. Only the
// colour location is normalised.
void SetVertexAttribPointer(DWORD, int iIndex, int iSize, DWORD dwType, int iStride, const void* pPointer)
{
    glVertexAttribPointer(iIndex, iSize, dwType, iIndex == VTX_LOC_COLOR0 ? GL_TRUE : GL_FALSE, iStride, pPointer);
}

void LogVertexAttribs(DWORD dwMask)
{
    // The prefix and all four names come to 79 characters, so another name must still fit in the
    // 128 bytes.
    char text[128];
    StrCopy(text, "Vtx Attr: ");
    static const struct {
        DWORD dwAttr;
        const char* szName;
    } names[] = {{VTX_ATTR_POSITION, "VTX_ATTR_POSITION "},
                 {VTX_ATTR_NORMAL, "VTX_ATTR_NORMAL "},
                 {VTX_ATTR_COLOR0, "VTX_ATTR_COLOR0 "},
                 {VTX_ATTR_TEXCOORD0, "VTX_ATTR_TEXCOORD0 "}};
    for (const auto& n : names)
        if (dwMask & n.dwAttr)
            StrAppend(text, n.szName);
    LogText(text);
}

// Works on the float's bits: the exponent bias drops from 127 to 15 and 13 mantissa bits are cut.
// 1.0f is 0x3F800000; shifted it is 0x1FC00, less 0x1C000 gives 0x3C00.
WORD FloatToHalf(float f)
{
    uint32_t x;
    std::memcpy(&x, &f, sizeof x);
    uint32_t sign = (x >> 16) & 0x8000;
    uint32_t a = x & 0x7FFFFFFF;
    // Every candidate is computed and the right one selected, so the
    // conversion runs without branches.
    uint32_t normal = (a >> 13) - ((127 - 15) << 10);
    float mag;
    std::memcpy(&mag, &a, sizeof mag);
    // Half subnormals count in units of 2^-24, so 2^-15 gives 512, or 0x200.
    uint32_t subnormal = (uint32_t)(mag * 16777216.0f); // magnitude times 2^24, truncated
    // A NaN whose upper payload bits are all zero gets bit 0 set, as it would otherwise read as
    // infinity.
    uint32_t payload = (a >> 13) & 0x3FF;
    uint32_t nan = 0x7C00 | payload | (payload == 0);
    // NaN is tested first because its bits also exceed the 65504 limit. Below 2^-14, 0x38800000,
    // the rebiased exponent would not be valid, so the subnormal is chosen.
    uint32_t h = a > 0x7F800000   ? nan
                 : a > 0x477FE000 ? 0x7C00 // above 65504
                 : a < 0x38800000 ? subnormal
                                  : normal;
    return (WORD)(sign | h);
}
