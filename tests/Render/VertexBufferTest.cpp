/*
 * Checks how vertex buffers are laid out, filled, indexed, bound and drawn. The tests without GL
 * pass VTXF_CLIENT, which keeps vertices and indices in memory where they can be compared
 * directly; those on the RenderTest fixture leave it out and query GL buffer objects and attribute
 * arrays. Layout depends on masks in the global RenderState, so a test sets them before
 * CreateVertexBuffer, and the buffer keeps its layout afterwards. BindVertexBuffer then hands the
 * offsets and types to GL, while EnableVertexAttribs works from a separate mask of the arrays
 * believed to be on.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <ostream>
#include <vector>

#include "Draw2D.h"
#include "RenderFixture.h"
#include "RenderState.h"
#include "ShaderPrograms.h"
#include "VertexBuffer.h"

namespace {

// Marks a slot the layout must leave out; 0 can't serve, as it is the offset of the first
// attribute held.
constexpr int ABSENT = -1;

// One row of the layout table: what is asked for, the RenderState settings in force, and what must
// come out. In the masks 0x01 is position, 0x02 normal, 0x04 colour, 0x08 and 0x10 the two texture
// sets, 0x20 blend weights, 0x40 blend indices and 0x80 tangents.
struct LayoutCase {
    const char* szName;
    // Texture sets are adjusted on the way: 0x19 keeps just the first set, while 0x11 stores both,
    // at 12 and 20.
    DWORD dwAsked;
    // Tangents are stored when VTXF_TANGENTS is given, 0x80 is allowed and offTexCoord0 is not
    // zero. The 0x80 bit in dwAsked doesn't decide it: the Tangents row gets them without it, and
    // TangentsNotWanted asks and gets none.
    DWORD dwFlags;
    DWORD offTexCoord0; // source offset: tangents need one
    DWORD dwHalf;
    DWORD dwAllowed;
    // The stride is rounded up to a multiple of this: 20 becomes 32 for 16 and stays 20 for 4.
    // Zero leaves it alone.
    DWORD dwPadding;
    DWORD dwHeld;
    DWORD dwStride;
    // Offsets by slot: position, blend weights, blend indices, normal,
    // texture coordinates 0 and 1, colour, tangent.
    int Offsets[VTX_SLOTS];
};

// Names the case in test listings (instead of its bytes).
void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.szName;
}

// Copies the whole global RenderState and puts it back, so the masks a row sets can't change the
// layout a later test gets.
class VertexLayout : public testing::TestWithParam<LayoutCase> {
protected:
    void SetUp() override { saved = RenderState; }
    void TearDown() override { RenderState = saved; }
    tagRENDERSTATE saved;
};

TEST_P(VertexLayout, MaskAndFlagsGiveStrideAndOffsets)
{
    const LayoutCase& c = GetParam();
    RenderState.dwHalfFloatAttribs = c.dwHalf;
    RenderState.dwAllowedAttribs = c.dwAllowed;
    RenderState.dwVertexPadding = c.dwPadding;
    // With a null source there is nothing to copy, but the tangent rule still looks at the texture
    // coordinate offset, so it is passed even here.
    tagVTXBUFFER* vb = CreateVertexBuffer(c.dwAsked, nullptr, 0, 0, 0, 0, c.offTexCoord0, 0, 0, 0, 0, 3, nullptr, 0,
                                          c.dwFlags | VTXF_CLIENT);
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(vb->dwAttribs, c.dwHeld);
    EXPECT_EQ(vb->dwStride, c.dwStride);
    EXPECT_EQ(vb->dwVertexBytes, 3 * c.dwStride);
    ASSERT_NE(vb->pVertices, nullptr);
    for (int slot = 0; slot < VTX_SLOTS; ++slot) {
        const tagVTXATTRIB& a = vb->Attribs[slot];
        // An absent slot is recognised by type 0, since its offset alone could not be told from
        // that of the first attribute.
        if (c.Offsets[slot] == ABSENT) {
            EXPECT_EQ(a.dwType, 0u) << "slot " << slot;
            continue;
        }
        // Client memory holds absolute addresses into the vertices.
        EXPECT_EQ(a.uOffset, reinterpret_cast<uintptr_t>(vb->pVertices) + c.Offsets[slot]) << "slot " << slot;
        bool byte = slot == VTX_SLOT_BLENDINDICES || slot == VTX_SLOT_COLOR0;
        // Mask bit for each slot, since slot order and bit order differ: slot 1 is blend weights,
        // whose bit is 0x20. The byte slots hold 0 because they have no half form.
        DWORD halfBits[VTX_SLOTS] = {0x01, 0x20, 0, 0x02, 0x08, 0x10, 0, 0x80};
        DWORD expected = byte ? GL_UNSIGNED_BYTE : (c.dwHalf & halfBits[slot]) ? GL_HALF_FLOAT_OES : GL_FLOAT;
        EXPECT_EQ(a.dwType, expected) << "slot " << slot;
    }
    FreeVertexBuffer(vb);
}

constexpr DWORD ALL = 0xFF;

// Attributes are packed as position, weights, indices, normal, colour, texture sets, tangent,
// which is not slot order. As floats they take 12, 16, 4, 12, 4, 8 per set and 12 bytes. Three
// halves take 8 bytes, not 6, so what follows stays on a 4-byte boundary: the all-half row runs 0,
// 8, 16, 20, 28, 32 and ends at 36.
INSTANTIATE_TEST_SUITE_P(
    Layouts, VertexLayout,
    testing::Values(
        LayoutCase{"PositionOnly", 0x01, 0, 0, 0, 0x6F, 0, 0x01, 12, {0, -1, -1, -1, -1, -1, -1, -1}},
        LayoutCase{"WeightsBringIndices", 0x21, 0, 0, 0, 0x6F, 0, 0x61, 32, {0, 12, 28, -1, -1, -1, -1, -1}},
        LayoutCase{"IndicesBringWeights", 0x41, 0, 0, 0, 0x6F, 0, 0x61, 32, {0, 12, 28, -1, -1, -1, -1, -1}},
        LayoutCase{"WeightsWithoutPosition", 0x20, 0, 0, 0, 0x6F, 0, 0x60, 20, {-1, 0, 16, -1, -1, -1, -1, -1}},
        LayoutCase{"BothSetsStoreOne", 0x19, 0, 0, 0, 0x6F, 0, 0x09, 20, {0, -1, -1, -1, 12, -1, -1, -1}},
        LayoutCase{"SecondSetAloneStoresTwo", 0x11, 0, 0, 0, 0x6F, 0, 0x19, 28, {0, -1, -1, -1, 12, 20, -1, -1}},
        LayoutCase{"OrderOfEveryFloat", 0x6F, 0, 0, 0, 0x6F, 0, 0x6F, 56, {0, 12, 28, 32, 48, -1, 44, -1}},
        LayoutCase{"OrderOfEveryHalf", 0x6F, 0, 0, ALL, 0x6F, 0, 0x6F, 36, {0, 8, 16, 20, 32, -1, 28, -1}},
        LayoutCase{"HalfSecondSetOnly", 0x11, 0, 0, 0x10, 0x6F, 0, 0x19, 24, {0, -1, -1, -1, 12, 20, -1, -1}},
        LayoutCase{"HalfPositionOnly", 0x0F, 0, 0, 0x01, 0x6F, 0, 0x0F, 32, {0, -1, -1, 8, 24, -1, 20, -1}},
        LayoutCase{"Tangents", 0x09, VTXF_TANGENTS, 12, 0, ALL, 0, 0x89, 32, {0, -1, -1, -1, 12, -1, -1, 20}},
        LayoutCase{"HalfTangents", 0x09, VTXF_TANGENTS, 12, ALL, ALL, 0, 0x89, 20, {0, -1, -1, -1, 8, -1, -1, 12}},
        LayoutCase{"TangentsNotAllowed", 0x89, VTXF_TANGENTS, 12, 0, 0x6F, 0, 0x09, 20,
                   {0, -1, -1, -1, 12, -1, -1, -1}},
        LayoutCase{"TangentsWithoutTexCoordSource", 0x89, VTXF_TANGENTS, 0, 0, ALL, 0, 0x09, 20,
                   {0, -1, -1, -1, 12, -1, -1, -1}},
        LayoutCase{"TangentsNotWanted", 0x89, 0, 12, 0, ALL, 0, 0x09, 20, {0, -1, -1, -1, 12, -1, -1, -1}},
        LayoutCase{"PaddedUp", 0x09, 0, 0, 0, 0x6F, 16, 0x09, 32, {0, -1, -1, -1, 12, -1, -1, -1}},
        LayoutCase{"PaddingAlreadyMet", 0x09, 0, 0, 0, 0x6F, 4, 0x09, 20, {0, -1, -1, -1, 12, -1, -1, -1}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.szName); });

// Reads the client-side copy, so the buffer must have been made with VTXF_CLIENT; without it
// pIndices is null.
std::vector<WORD> Indices(const tagVTXBUFFER* vb)
{
    return std::vector<WORD>(vb->pIndices, vb->pIndices + vb->nIndices);
}

TEST(VertexBuffer, GeneratedIndices)
{
    // Each full group of six indices covers four vertices as two triangles sharing corners 0 and
    // 2; the second quad adds 4, giving 4, 5, 6, 4, 6, 7. Five indices make 5 / 6 = 0 quads, so
    // they all stay 0 and no quad is partly written.
    const struct {
        const char* szName;
        int nVertices, nIndices;
        DWORD dwFlags;
        std::vector<WORD> expected;
    } cases[] = {
        {"two quads", 8, 12, VTXF_QUAD_INDICES, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
        {"a seventh index stays 0", 4, 7, VTXF_QUAD_INDICES, {0, 1, 2, 0, 2, 3, 0}},
        {"fewer than six", 4, 5, VTXF_QUAD_INDICES, {0, 0, 0, 0, 0}},
        {"in order", 5, 5, 0, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        tagVTXBUFFER* vb = CreateVertexBuffer(VTX_ATTR_POSITION, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, c.nVertices,
                                              nullptr, c.nIndices, c.dwFlags | VTXF_CLIENT);
        ASSERT_NE(vb, nullptr) << c.szName;
        EXPECT_EQ(Indices(vb), c.expected) << c.szName;
        EXPECT_EQ(vb->dwIndexBytes, (DWORD)(2 * c.nIndices)) << c.szName;
        FreeVertexBuffer(vb);
    }
}

TEST(VertexBuffer, GivenIndicesAreCopiedAndChecked)
{
    // The caller's list wins over VTXF_QUAD_INDICES: generated indices for a count of five would
    // all be 0.
    const WORD fan[5] = {0, 3, 2, 1, 3};
    tagVTXBUFFER* vb = CreateVertexBuffer(VTX_ATTR_POSITION, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, fan, 5,
                                          VTXF_QUAD_INDICES | VTXF_CLIENT);
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(Indices(vb), (std::vector<WORD>{0, 3, 2, 1, 3}));
    FreeVertexBuffer(vb);

    // An index past the vertices would make a client-memory draw read beyond them.
    const WORD outside[3] = {0, 1, 4};
    // Four vertices allow indices 0 to 3, so 4 is the first value refused. The next call asks for
    // two quads, whose highest index, 7, is out of reach too.
    EXPECT_EQ(CreateVertexBuffer(VTX_ATTR_POSITION, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, outside, 3, VTXF_CLIENT),
              nullptr);
    // So would generated quad indices without the vertices for them.
    EXPECT_EQ(CreateVertexBuffer(VTX_ATTR_POSITION, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, nullptr, 12,
                                 VTXF_QUAD_INDICES | VTXF_CLIENT),
              nullptr);
    EXPECT_EQ(CreateVertexBuffer(VTX_ATTR_POSITION, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, nullptr, 0, VTXF_CLIENT),
              nullptr);
}

// A source vertex with every attribute, at offsets other than the buffer's.
struct SourceVertex {
    // Keeps Position off offset 0, so a copy that ignored the source offsets would pick up the 9
    // stored here.
    float fPad;
    float Position[3];
    float Weights[4];
    BYTE Bones[4];
    float Normal[3];
    DWORD dwColor;
    float Uv[2];
};

TEST(VertexBuffer, SourceIsCopiedConvertedAndSkippedAtOffsetZero)
{
    SourceVertex src[2] = {
        {9, {1, 2, 3}, {0.5f, 0.25f, 0.125f, 2.0f}, {1, 2, 3, 4}, {0, 1, 0}, 0x80402010u, {0.5f, 1.5f}},
        {9, {-1, -2, -3}, {1, 0, 0, 0}, {5, 6, 7, 8}, {1, 0, 0}, 0xFFFFFFFFu, {2, 3}},
    };
    tagRENDERSTATE saved = RenderState;
    // Weights alone become half floats, so the copy must convert one attribute and pass the others
    // through. Blend indices aren't asked for below; the weights bring them.
    RenderState.dwHalfFloatAttribs = VTX_ATTR_BLENDWEIGHT;
    // Colour offset 0: the buffer has colour bytes but nothing is copied into them.
    tagVTXBUFFER* vb = CreateVertexBuffer(
        VTX_ATTR_POSITION | VTX_ATTR_BLENDWEIGHT | VTX_ATTR_NORMAL | VTX_ATTR_COLOR0 | VTX_ATTR_TEXCOORD0, src,
        offsetof(SourceVertex, Position), offsetof(SourceVertex, Weights), offsetof(SourceVertex, Bones),
        offsetof(SourceVertex, Normal), offsetof(SourceVertex, Uv), 0, 0, 0, sizeof(SourceVertex), 2, nullptr, 0,
        VTXF_CLIENT);
    // Restored straight after creation, before a failing ASSERT can leave the test early.
    RenderState = saved;
    ASSERT_NE(vb, nullptr);
    // Position, weights as four halves, bone bytes, normal, colour and texture coordinates: 48
    // bytes, where float weights would make it 56.
    ASSERT_EQ(vb->dwStride, 12u + 8 + 4 + 12 + 4 + 8);
    for (int v = 0; v < 2; ++v) {
        const BYTE* base = vb->pVertices + v * vb->dwStride;
        // Slot offsets are absolute addresses in client memory, so the start of the vertices is
        // taken off to get the offset within one vertex.
        auto at = [&](int slot) { return base + (vb->Attribs[slot].uOffset - (uintptr_t)vb->pVertices); };
        EXPECT_EQ(std::memcmp(at(VTX_SLOT_POSITION), src[v].Position, 12), 0) << v;
        WORD halves[4];
        std::memcpy(halves, at(VTX_SLOT_BLENDWEIGHT), sizeof halves);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(halves[i], FloatToHalf(src[v].Weights[i])) << v << " weight " << i;
        EXPECT_EQ(std::memcmp(at(VTX_SLOT_BLENDINDICES), src[v].Bones, 4), 0) << v;
        EXPECT_EQ(std::memcmp(at(VTX_SLOT_NORMAL), src[v].Normal, 12), 0) << v;
        DWORD colour;
        std::memcpy(&colour, at(VTX_SLOT_COLOR0), 4);
        // The source colours aren't zero, so a 0 here shows both that the copy was skipped and
        // that the new storage starts zeroed.
        EXPECT_EQ(colour, 0u) << v;
        EXPECT_EQ(std::memcmp(at(VTX_SLOT_TEXCOORD0), src[v].Uv, 8), 0) << v;
    }
    // Pins one value to a fixed pattern, as the loop above compares FloatToHalf with itself: 0.125
    // is 2^-3, and the exponent field -3 + 15 = 12, shifted left by 10, gives 0x3000.
    EXPECT_EQ(FloatToHalf(0.125f), 0x3000);
    FreeVertexBuffer(vb);
}

TEST(VertexBuffer, FloatToHalf)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Builds a float from its exact bits, which is how the NaN rows choose their payloads.
    auto bits = [](uint32_t u) {
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    };
    // A half has 10 fraction bits, so the low 13 of the float's 23 are cut off. 1 + 3 * 2^-11 lies
    // halfway between 0x3C01 and 0x3C02 and goes to the lower. For 0x7F800001 the cut would leave
    // 0, which reads as infinity (0x7C00); keeping the lowest bit gives 0x7C01, still a NaN.
    const struct {
        float f;
        WORD h;
    } cases[] = {
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {0.5f, 0x3800},
        {65504.0f, 0x7BFF},          // largest half
        {65505.0f, 0x7C00},          // above it: infinity, not rounded down
        {-70000.0f, 0xFC00},
        {1e30f, 0x7C00},
        {inf, 0x7C00},
        {-inf, 0xFC00},
        {std::ldexp(1.0f, -14), 0x0400}, // smallest normal
        {std::ldexp(1.0f, -24), 0x0001}, // smallest subnormal
        {std::ldexp(3.0f, -24), 0x0003},
        {std::ldexp(1.0f, -25), 0x0000}, // below it, truncated to zero
        {-std::ldexp(1.0f, -25), 0x8000},
        {std::ldexp(1023.0f, -24), 0x03FF}, // largest subnormal
        {1.0f + std::ldexp(3.0f, -11), 0x3C01}, // truncated, not rounded to 0x3C02
        {bits(0x7FC00000), 0x7E00},             // quiet NaN keeps its payload
        {bits(0xFFC00000), 0xFE00},
        {bits(0x7F800001), 0x7C01}, // a payload that would vanish keeps the lowest bit
    };
    // Bit patterns are compared, not floats: as floats -0 would equal 0, and a NaN would not even
    // equal itself.
    for (const auto& c : cases)
        EXPECT_EQ(FloatToHalf(c.f), c.h) << c.f;
}

class VertexBufferGL : public RenderTest {};

GLint GetIntegerOf(GLenum name)
{
    // Starts at -1, so a query that fails and writes nothing isn't taken for binding 0.
    GLint v = -1;
    glGetIntegerv(name, &v);
    return v;
}

// Leaves nothing bound to the target, so a test that checks the bindings must do so before calling
// this.
GLint BufferSize(GLenum target, GLuint name)
{
    GLint size = -1;
    glBindBuffer(target, name);
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    glBindBuffer(target, 0);
    return size;
}

TEST_F(VertexBufferGL, StaticAndDynamicBuffers)
{
    // Both kinds live in GL buffer objects; the dynamic one also keeps its vertices in client
    // memory. A vertex here is 12 bytes of position and 4 of colour.
    for (DWORD flags : {(DWORD)VTXF_QUAD_INDICES, (DWORD)(VTXF_QUAD_INDICES | VTXF_DYNAMIC)}) {
        bool dynamic = flags & VTXF_DYNAMIC;
        tagVTXBUFFER* vb = CreateVertexBuffer(VTX_ATTR_POSITION | VTX_ATTR_COLOR0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                              8, nullptr, 12, flags);
        ASSERT_NE(vb, nullptr);
        EXPECT_NE(vb->dwVBO, 0u);
        EXPECT_NE(vb->dwIBO, 0u);
        // Creation must leave both targets unbound: with a buffer still bound, later client-memory
        // pointers would be read as offsets into it.
        EXPECT_EQ(GetIntegerOf(GL_ARRAY_BUFFER_BINDING), 0);
        EXPECT_EQ(GetIntegerOf(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
        EXPECT_EQ(BufferSize(GL_ARRAY_BUFFER, vb->dwVBO), 8 * 16);
        EXPECT_EQ(BufferSize(GL_ELEMENT_ARRAY_BUFFER, vb->dwIBO), 12 * 2);
        EXPECT_EQ(vb->pIndices, nullptr);
        EXPECT_EQ(vb->dwIndexBytes, 0u);
        EXPECT_EQ(vb->pVertices != nullptr, dynamic);
        EXPECT_EQ(vb->dwVertexBytes, dynamic ? 8u * 16 : 0u);
        GLuint vbo = vb->dwVBO, ibo = vb->dwIBO;
        FreeVertexBuffer(vb);
        EXPECT_FALSE(glIsBuffer(vbo));
        EXPECT_FALSE(glIsBuffer(ibo));
    }
    FreeVertexBuffer(nullptr);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

GLint AttribInt(GLuint location, GLenum name)
{
    GLint v = -1;
    glGetVertexAttribiv(location, name, &v);
    return v;
}

// For an array set up from a buffer object, GL keeps a byte offset in place of the pointer, so it
// is read back as a number.
uintptr_t AttribOffset(GLuint location)
{
    void* p = nullptr;
    glGetVertexAttribPointerv(location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &p);
    return reinterpret_cast<uintptr_t>(p);
}

TEST_F(VertexBufferGL, BindSetsPointersOfWhatTheBufferHolds)
{
    // Half-float normals take 8 bytes instead of 12, which puts colour at 40, texture coordinates
    // at 44 and the stride at 52.
    RenderState.dwHalfFloatAttribs = VTX_ATTR_NORMAL;
    tagVTXBUFFER* vb = CreateVertexBuffer(0x6F, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, nullptr, 0, 0);
    ASSERT_NE(vb, nullptr);
    // Colour is normalised, so byte 255 reaches the shader as 1.0; blend indices are not, so bone
    // 3 arrives as 3.0 and not as 3/255.
    const struct {
        GLuint location;
        int size;
        GLenum type;
        bool normalised;
        uintptr_t offset;
    } expected[] = {
        {VTX_LOC_POSITION, 3, GL_FLOAT, false, 0},       {VTX_LOC_BLENDWEIGHT, 4, GL_FLOAT, false, 12},
        {VTX_LOC_BLENDINDICES, 4, GL_UNSIGNED_BYTE, false, 28}, {VTX_LOC_NORMAL, 3, GL_HALF_FLOAT_OES, false, 32},
        {VTX_LOC_COLOR0, 4, GL_UNSIGNED_BYTE, true, 40},  {VTX_LOC_TEXCOORD0, 2, GL_FLOAT, false, 44},
    };
    // A depth-only pass binds position and skinning only.
    glVertexAttribPointer(VTX_LOC_NORMAL, 2, GL_FLOAT, GL_FALSE, 4, nullptr);
    // The size of 2 planted on the normal array must survive this bind; the full bind further down
    // replaces it with 3.
    RenderState.bDepthOnlyPass = 1;
    BindVertexBuffer(vb);
    EXPECT_EQ(AttribInt(VTX_LOC_POSITION, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING), (GLint)vb->dwVBO);
    EXPECT_EQ(AttribInt(VTX_LOC_NORMAL, GL_VERTEX_ATTRIB_ARRAY_SIZE), 2);
    EXPECT_EQ(AttribInt(VTX_LOC_BLENDINDICES, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING), (GLint)vb->dwVBO);

    RenderState.bDepthOnlyPass = 0;
    BindVertexBuffer(vb);
    for (const auto& e : expected) {
        EXPECT_EQ(AttribInt(e.location, GL_VERTEX_ATTRIB_ARRAY_SIZE), e.size) << e.location;
        EXPECT_EQ(AttribInt(e.location, GL_VERTEX_ATTRIB_ARRAY_TYPE), (GLint)e.type) << e.location;
        EXPECT_EQ(AttribInt(e.location, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED), e.normalised ? 1 : 0) << e.location;
        EXPECT_EQ(AttribInt(e.location, GL_VERTEX_ATTRIB_ARRAY_STRIDE), 52) << e.location;
        EXPECT_EQ(AttribOffset(e.location), e.offset) << e.location;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    FreeVertexBuffer(vb);
}

TEST_F(VertexBufferGL, EnableTouchesOnlyWhatDiffersUnlessForced)
{
    auto enabled = [](GLuint location) { return AttribInt(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED) != 0; };
    // A last argument of 1 sets the arrays whatever the recorded mask says, which gives a known
    // start.
    EnableVertexAttribs(VTX_ATTR_POSITION | VTX_ATTR_COLOR0, 1);
    EXPECT_TRUE(enabled(VTX_LOC_POSITION));
    EXPECT_TRUE(enabled(VTX_LOC_COLOR0));
    EXPECT_FALSE(enabled(VTX_LOC_NORMAL));
    EXPECT_EQ(RenderState.dwEnabledAttribs, (DWORD)(VTX_ATTR_POSITION | VTX_ATTR_COLOR0));

    // Behind the mask: an unforced call leaves arrays it believes unchanged.
    glEnableVertexAttribArray(VTX_LOC_NORMAL);
    // GL now has normal on and position off, while dwEnabledAttribs says the reverse. The next
    // call differs from that mask in texture coordinates alone, so that is the one array it
    // switches.
    glDisableVertexAttribArray(VTX_LOC_POSITION);
    EnableVertexAttribs(VTX_ATTR_POSITION | VTX_ATTR_COLOR0 | VTX_ATTR_TEXCOORD0, 0);
    EXPECT_TRUE(enabled(VTX_LOC_NORMAL));
    EXPECT_FALSE(enabled(VTX_LOC_POSITION));
    EXPECT_TRUE(enabled(VTX_LOC_TEXCOORD0));

    // Forced, the call goes by the wanted mask and brings GL back in step, including the normal
    // array that the recorded mask didn't show as on.
    EnableVertexAttribs(VTX_ATTR_POSITION | VTX_ATTR_BLENDWEIGHT | VTX_ATTR_BLENDINDICES, 1);
    const struct {
        GLuint location;
        bool on;
    } forced[] = {{VTX_LOC_POSITION, true},   {VTX_LOC_NORMAL, false},      {VTX_LOC_COLOR0, false},
                  {VTX_LOC_TEXCOORD0, false}, {VTX_LOC_BLENDWEIGHT, true}, {VTX_LOC_BLENDINDICES, true}};
    for (const auto& f : forced)
        EXPECT_EQ(enabled(f.location), f.on) << f.location;

    // The second texture set and tangents are not handled here.
    glDisableVertexAttribArray(VTX_LOC_TEXCOORD1);
    // The arrays stay off, yet the wanted mask is recorded whole, so dwEnabledAttribs can hold
    // these two bits while GL has them disabled.
    EnableVertexAttribs(VTX_ATTR_TEXCOORD1 | VTX_ATTR_TANGENT, 1);
    EXPECT_FALSE(enabled(VTX_LOC_TEXCOORD1));
    EXPECT_FALSE(enabled(VTX_LOC_TANGENT));
    EXPECT_EQ(RenderState.dwEnabledAttribs, (DWORD)(VTX_ATTR_TEXCOORD1 | VTX_ATTR_TANGENT));
}

TEST_F(VertexBufferGL, CompatibilityArrayNames)
{
    auto enabled = [](GLuint location) { return AttribInt(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED) != 0; };
    EnableVertexAttribs(0, 1);
    // With unit 1 chosen, 0x8078 means the second texture set, at location 4.
    RenderState.dwTexCoordUnit = 1;
    // The first six names map to a location and a mask bit, while 7 and 12 are locations
    // themselves. 12 has no bit, so its mask checks compare 0 with 0 and the GL array is what its
    // row really tests.
    const struct {
        DWORD dwArray;
        GLuint location;
        DWORD dwBit;
    } cases[] = {
        {0x8074, 0, VTX_ATTR_POSITION},    {0x8075, 1, VTX_ATTR_NORMAL},      {0x8076, 2, VTX_ATTR_COLOR0},
        {0x8078, 4, VTX_ATTR_TEXCOORD1},   {0x86AD, 5, VTX_ATTR_BLENDWEIGHT}, {0x8844, 6, VTX_ATTR_BLENDINDICES},
        {7, 7, VTX_ATTR_TANGENT},          {12, 12, 0},
    };
    for (const auto& c : cases) {
        EnableClientStateCompat(c.dwArray, 1);
        EXPECT_TRUE(enabled(c.location)) << std::hex << c.dwArray;
        EXPECT_EQ(RenderState.dwEnabledAttribs & c.dwBit, c.dwBit) << std::hex << c.dwArray;
        EnableClientStateCompat(c.dwArray, 0);
        EXPECT_FALSE(enabled(c.location)) << std::hex << c.dwArray;
        EXPECT_EQ(RenderState.dwEnabledAttribs & c.dwBit, 0u) << std::hex << c.dwArray;
    }
    EnableClientStateCompat(16, 1); // beyond the locations: ignored
    // This value is not among the mapped names and is dropped; given to GL as a location it would
    // raise an error.
    EnableClientStateCompat(0x8077, 1);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    RenderState.dwTexCoordUnit = 0;
}

// A buffer drawn as GL would draw any mesh: half-float positions in screen
// pixels, colours, generated quad indices.
TEST_F(VertexBufferGL, HalfFloatQuadBufferDraws)
{
    struct Vtx {
        float Pos[3];
        DWORD dwColor;
        float Uv[2];
    };
    // Corners in turn round the quad, as the generated indices expect.
    const Vtx quad[4] = {{{8, 40, 0}, 0xFF00FF00, {0, 0}},
                         {{24, 40, 0}, 0xFF00FF00, {1, 0}},
                         {{24, 24, 0}, 0xFF00FF00, {1, 1}},
                         {{8, 24, 0}, 0xFF00FF00, {0, 1}}};
    // The corners 8, 24 and 40 are exact in half floats, so the edges stay on pixel borders.
    RenderState.dwHalfFloatAttribs = VTX_ATTR_POSITION | VTX_ATTR_TEXCOORD0;
    // Position sits at source offset 0 and must still be copied: unlike for colour, 0 doesn't mean
    // skip here.
    tagVTXBUFFER* vb =
        CreateVertexBuffer(VTX_ATTR_POSITION | VTX_ATTR_COLOR0 | VTX_ATTR_TEXCOORD0, quad, 0, 0, 0, 0,
                           offsetof(Vtx, Uv), 0, offsetof(Vtx, dwColor), 0, sizeof(Vtx), 4, nullptr, 6,
                           VTXF_QUAD_INDICES);
    ASSERT_NE(vb, nullptr);
    Begin2DScreen();
    BindTexture(0, &white);
    BindVertexBuffer(vb);
    // The null pointer means offset 0 in the bound index buffer, so BindVertexBuffer must come
    // before this call.
    glDrawElements(GL_TRIANGLES, vb->nIndices, GL_UNSIGNED_SHORT, nullptr);
    End2D();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // The quad covers x 8 to 24 and y 24 to 40. The points lie just inside its edges and at its
    // middle, so a missing triangle or a shifted corner shows.
    for (int x : {9, 16, 23})
        for (int y : {25, 32, 39})
            EXPECT_EQ(gl->ReadPixel(x, y), Rgba(0, 255, 0, 255)) << x << ", " << y;
    EXPECT_EQ(gl->ReadPixel(4, 32), Rgba(0, 0, 0, 255));
    EXPECT_EQ(gl->ReadPixel(16, 44), Rgba(0, 0, 0, 255));
    FreeVertexBuffer(vb);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

} // namespace
