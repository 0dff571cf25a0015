/*
 * Serialises mesh descriptions into byte buffers and builds the small stock models the tests start
 * from. Out appends to the end of one buffer and never goes back, so the order of its calls is the
 * file layout. Counts of stored records come from the vector sizes, while frame and bone counts
 * are copied from the description. The offset constants in the header file rest on this order: a
 * field added, dropped or resized shifts everything after it. Nothing checks that counts, indices
 * and frames agree. PutU32, PutF32 and Cut alter a finished buffer.
 */
#include "MeshWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace meshwriter {

namespace {

// Keeps a reference to the caller's buffer, which must outlive it. Integers are split by shifts,
// low byte first, so the bytes do not depend on the host: 0x12345678 is stored as 78 56 34 12.
struct Out {
    Bytes& b;
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back((uint8_t)(v >> (8 * i)));
    }
    void I32(int32_t v) { U32((uint32_t)v); }
    void U16(uint16_t v)
    {
        b.push_back((uint8_t)v);
        b.push_back((uint8_t)(v >> 8));
    }
    void F32(float f)
    {
        // Copies the bit pattern; a cast to uint32_t would convert the value and lose the
        // fraction.
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void Zeros(size_t n) { b.insert(b.end(), n, 0); }
    // Fills a field of fixed width: "wall.png" gives 8 characters and 56 zeros. A name of n or
    // more characters is cut at n and has no terminating zero.
    void Name(const std::string& s, size_t n = 64)
    {
        for (size_t i = 0; i < n; ++i)
            b.push_back(i < s.size() ? (uint8_t)s[i] : 0);
    }
    void M(const Matrix& m)
    {
        for (float f : m.m)
            F32(f);
    }
    // Flags through frame time: bytes 12 to 55.
    void H(const Header& h)
    {
        U32(h.dwFlags);
        F32(h.fScale);
        for (float f : h.vMin)
            F32(f);
        for (float f : h.vMax)
            F32(f);
        F32(h.fAnimStart);
        F32(h.fAnimEnd);
        F32(h.fFrameTime);
    }
    // Writes the box's eight corners as four floats each, 128 bytes: first the four at a's y, then
    // the four at b's y. The parameter b hides the buffer of the same name, but F32 still appends
    // to the buffer.
    void Corners(const float* a, const float* b)
    {
        const float c[8][3] = {{a[0], a[1], a[2]}, {b[0], a[1], a[2]}, {b[0], a[1], b[2]}, {a[0], a[1], b[2]},
                               {b[0], b[1], b[2]}, {a[0], b[1], b[2]}, {a[0], b[1], a[2]}, {b[0], b[1], a[2]}};
        for (const auto& p : c) {
            F32(p[0]);
            F32(p[1]);
            F32(p[2]);
            F32(1.0f);
        }
    }
    // One record is 4 + 4 + 68 + 64 = 140 bytes, which MESH_MATERIAL_SIZE must match.
    void Mat(const Material& m)
    {
        U32(m.dwFlags);
        U32(0x12345678); // texture placeholder: a 32-bit pointer value the loader must not keep
        Zeros(68);
        Name(m.szTexture);
    }
    void Batch32(const Batch& t)
    {
        U32(t.dwMaterial);
        U32(t.dwPrimitive);
        U32(0);
        U32(0);
        U32(t.dwFirstIndex);
        U32(t.nIndices);
        U32(t.nDraw);
        U32(t.nCount);
    }
    // One record is 96 bytes; the node's frame matrices are not part of it and are written by the
    // caller straight after.
    void NodeHeader(const Node& n)
    {
        U32(n.dwFlags);
        U32(n.dwFirst);
        U32(n.nCount);
        U32(0xDEADBEEF); // matrices pointer placeholder
        Zeros(12);
        U32(0xDEADBEEF); // next pointer placeholder
        Name(n.szName);
    }
};

// Shared by both formats, which differ only in the node block at the end. For Cube() the parts are
// 384 header, 140 material, 32 batch, 768 vertex and 72 index bytes, 1396 in all; nodes add 96 +
// 128 for a total of 1620.
Bytes WriteBatchFile(const M3s& d, bool bNodes)
{
    Bytes b;
    Out o{b};
    o.Zeros(12);
    o.H(d.H);
    o.U32(0);
    o.U32(0);
    o.Corners(d.H.vMin, d.H.vMax);
    // The corners end at byte 192, so this gap puts the vertex count at 320, the value of
    // M3S_VERTEX_COUNT.
    o.Zeros(128);
    // Eight floats make one vertex. The division drops a remainder, though the loop below still
    // writes every float.
    o.U32((uint32_t)(d.Vertices.size() / 8));
    o.U32((uint32_t)d.Indices.size());
    o.U32(0);
    o.U32((uint32_t)d.Materials.size());
    o.U32((uint32_t)d.Batches.size());
    o.U32((uint32_t)d.Nodes.size());
    o.U32(d.nFrames);
    for (int i = 0; i < 5; ++i)
        o.U32(0xCAFEF00D); // pointer placeholders
    o.U32(0);              // reference count
    // The frame count ends at 348; 20 bytes of pointers, 4 of reference count and these 12
    // complete the 384-byte header.
    o.Zeros(12);
    for (const Material& m : d.Materials)
        o.Mat(m);
    for (const Batch& t : d.Batches)
        o.Batch32(t);
    for (float f : d.Vertices)
        o.F32(f);
    for (uint16_t i : d.Indices)
        o.U16(i);
    // The node and frame counts are in the header in either case; only the records are left out.
    if (bNodes)
        for (const Node& n : d.Nodes) {
            o.NodeHeader(n);
            for (const Matrix& m : n.Frames)
                o.M(m);
        }
    return b;
}

// Face k of the cube: centre and two axes with u x v = -n (counter-clockwise
// seen from outside in the engine's left-handed view).
struct Face {
    float n[3], u[3], v[3];
};
// StripAndList picks entries 0 and 1 by position as its front and back, so the order matters.
const Face kFaces[6] = {
    {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
};

// Corners run around the face through (-u,-v), (+u,-v), (+u,+v), (-u,+v), with s and t going from
// 0 to 1 along u and v. On face 0, k = 0 gives (-0.5, -0.5, -0.5) with s = t = 0, and k = 2 gives
// (0.5, 0.5, -0.5) with s = t = 1.
void FaceCorner(const Face& f, int k, float out[3], float& s, float& t)
{
    static const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 3; ++i)
        out[i] = 0.5f * (f.n[i] + su[k] * f.u[i] + sv[k] * f.v[i]);
    s = su[k] > 0 ? 1.0f : 0.0f;
    t = sv[k] > 0 ? 1.0f : 0.0f;
}

void AddFace(std::vector<float>& v, const Face& f)
{
    for (int k = 0; k < 4; ++k) {
        float p[3], s, t;
        FaceCorner(f, k, p, s, t);
        v.insert(v.end(), {p[0], p[1], p[2], f.n[0], f.n[1], f.n[2], s, t});
    }
}

// Splits a quad along its 0-2 diagonal, keeping the winding of its corners: base 4 gives 4, 5, 6
// and 4, 6, 7.
void AddQuadList(std::vector<uint16_t>& idx, uint16_t base)
{
    idx.insert(idx.end(), {base, (uint16_t)(base + 1), (uint16_t)(base + 2), base, (uint16_t)(base + 2),
                           (uint16_t)(base + 3)});
}

} // namespace

Matrix Matrix::Identity()
{
    Matrix m{};
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1;
    return m;
}

// The offset sits in elements 12 to 14, so each group of four floats holds an axis and the last
// group the position.
Matrix Matrix::Translation(float x, float y, float z)
{
    Matrix m = Identity();
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

// Elements 0 and 1 are where the x axis goes: a quarter turn gives (0, 1), so +x turns to +y.
Matrix Matrix::RotationZ(float a)
{
    Matrix m = Identity();
    m.m[0] = std::cos(a);
    m.m[1] = std::sin(a);
    m.m[4] = -std::sin(a);
    m.m[5] = std::cos(a);
    return m;
}

Bytes WriteM3s(const M3s& d) { return WriteBatchFile(d, true); }

Bytes WriteM2s(const M3s& d) { return WriteBatchFile(d, false); }

// Starts like the batch format, but the bone count takes offset 344 and moves the frame count to
// 348. Bone frames and bind matrices come last, after the objects and their own frames.
Bytes WriteM5s(const M5s& d)
{
    Bytes b;
    Out o{b};
    o.Zeros(12);
    o.H(d.H);
    o.U32(0);
    o.U32(0);
    o.Corners(d.H.vMin, d.H.vMax);
    o.Zeros(128);
    o.U32((uint32_t)(d.Vertices.size() / 11));
    o.U32((uint32_t)d.Indices.size());
    o.U32(0);
    o.U32((uint32_t)d.Materials.size());
    o.U32((uint32_t)d.Parts.size());
    o.U32((uint32_t)d.Objects.size());
    o.U32(d.nBones);
    o.U32(d.nFrames);
    for (int i = 0; i < 7; ++i)
        o.U32(0xCAFEF00D);
    o.U32(0);
    // The counts end at 352; 28 bytes of pointers, 4 more and these 64 make the 448 of
    // M5S_HEADER_SIZE.
    o.Zeros(64);
    for (const Material& m : d.Materials)
        o.Mat(m);
    // A part is a 32-byte batch followed by 32 bytes of bone data. All four bone ids are stored,
    // whatever nBones says.
    for (const Part& p : d.Parts) {
        o.Batch32(p);
        o.U32(p.nBones);
        o.Zeros(12);
        for (int32_t id : p.BoneIds)
            o.I32(id);
    }
    for (float f : d.Vertices)
        o.F32(f);
    for (uint16_t i : d.Indices)
        o.U16(i);
    for (const Node& n : d.Objects) {
        o.NodeHeader(n);
        for (const Matrix& m : n.Frames)
            o.M(m);
    }
    for (const Matrix& m : d.BoneFrames)
        o.M(m);
    for (const Matrix& m : d.Bind)
        o.M(m);
    return b;
}

// Goes over the nodes several times, since the file keeps node records, vertices, indices and bare
// positions in separate blocks, each in node order.
Bytes WriteMsh(const Msh& d)
{
    Bytes b;
    Out o{b};
    o.Zeros(8);
    o.U32(0);
    o.H(d.H);
    o.Zeros(8);
    o.Corners(d.H.vMin, d.H.vMax);
    // The total has to be known before the header is written, ahead of any vertex.
    uint32_t nVertices = 0;
    for (const MshNode& n : d.Nodes)
        nVertices += (uint32_t)n.Vertices.size();
    o.U32((uint32_t)d.Nodes.size());
    o.U32(0);
    o.U32(d.nAnimated);
    o.U32(d.nFramesPerNode);
    o.U32((uint32_t)d.Materials.size());
    o.U32((uint32_t)d.Groups.size());
    o.U32(0);
    o.U32((uint32_t)d.CollisionIndices.size());
    o.U32(nVertices);
    o.U32(0);
    o.U32(d.dwStride);
    o.F32(0);
    for (int i = 0; i < 6; ++i)
        o.U32(0xCAFEF00D);
    o.U32(d.dwWaterColor);
    for (int i = 0; i < 4; ++i)
        o.U32(0xCAFEF00D);
    o.U32(0);
    for (const Material& m : d.Materials)
        o.Mat(m);
    for (const MshGroup& g : d.Groups) {
        o.U32(g.dwMaterial);
        o.U32(g.nPrimitives);
        o.U32(g.nCount);
        o.U32(g.dwMode);
        o.U32(0);
        o.U32(0);
        o.U32(g.dwFirstIndex);
        o.U32(0);
    }
    // A record is MSH_NODE_SIZE bytes, but its frames follow at once, so records are not evenly
    // spaced. In Scene() the nodes start at 804, 1156 and 1636: the second one carries two 64-byte
    // matrices.
    for (const MshNode& n : d.Nodes) {
        o.U32(n.dwFlags);
        o.I32(0);
        o.F32(0);
        o.F32(0);
        o.Corners(n.vMin, n.vMax);
        o.U32((uint32_t)n.Vertices.size());
        o.U32((uint32_t)n.Indices.size());
        o.U32(n.dwFirstGroup);
        o.U32(n.nGroups);
        o.Zeros(16 + 4 + 4 + 4);
        o.U32(0); // load-time flags
        o.M(n.mMatrix);
        for (int i = 0; i < 7; ++i)
            o.U32(0xCAFEF00D); // pointers, offsets and GL names
        o.U32(0);              // query marks (offset 284)
        o.Name(n.szName);
        for (const Matrix& m : n.Frames)
            o.M(m);
    }
    for (const MshNode& n : d.Nodes)
        for (const MshVertex& v : n.Vertices) {
            o.F32(v.x);
            o.F32(v.y);
            o.F32(v.z);
            o.U32(v.dwColor);
            o.F32(v.u);
            o.F32(v.v);
            // The fields above take 24 bytes; stride 32 pads them with 8. For another stride the
            // header carries the value but the vertices stay at 24 bytes.
            if (d.dwStride == 32)
                o.Zeros(8);
        }
    for (const MshNode& n : d.Nodes)
        for (uint16_t i : n.Indices)
            o.U16(i);
    // Positions are stored a second time, 12 bytes each without colour or texture coordinates,
    // ahead of the 32-bit collision indices.
    for (const MshNode& n : d.Nodes)
        for (const MshVertex& v : n.Vertices) {
            o.F32(v.x);
            o.F32(v.y);
            o.F32(v.z);
        }
    for (uint32_t i : d.CollisionIndices)
        o.U32(i);
    return b;
}

M3s Cube()
{
    M3s d;
    d.H.fAnimEnd = 2;
    d.H.fFrameTime = 1;
    d.nFrames = 2;
    d.Materials.push_back({0, "wall.png"});
    for (const Face& f : kFaces) {
        // The base is read before AddFace grows the vertex list; in the opposite order each face
        // would point 4 vertices too far. The third face finds 64 floats and gets base 8.
        AddQuadList(d.Indices, (uint16_t)(d.Vertices.size() / 8));
        AddFace(d.Vertices, f);
    }
    d.Batches.push_back({0, 4, 0, 36, 0, 0});
    d.Nodes.push_back({0, 0, 1, "body", {Matrix::Identity(), Matrix::Translation(10, 0, 0)}});
    return d;
}

M3s StripAndList()
{
    M3s d;
    d.nFrames = 1;
    d.H.fAnimEnd = 1;
    d.Materials.push_back({0, "wall.png"});
    d.Materials.push_back({0, "gold.png"});
    AddFace(d.Vertices, kFaces[0]);
    // Strip order of a quad: 0, 1, 3, 2.
    d.Indices = {0, 1, 3, 2};
    // Four strip indices give the two triangles 0, 1, 3 and 3, 1, 2, hence the 2 in the draw
    // fields.
    d.Batches.push_back({0, 5, 0, 4, 2, 2});
    AddFace(d.Vertices, kFaces[1]);
    AddQuadList(d.Indices, 4);
    // This batch starts at index 4, after the strip's four indices, and its vertices also start at
    // 4, after the first face.
    d.Batches.push_back({1, 4, 4, 6, 0, 0});
    d.Nodes.push_back({0, 0, 2, "faces", {Matrix::Identity()}});
    return d;
}

Msh Scene(uint32_t dwStride)
{
    Msh d;
    d.dwStride = dwStride;
    d.H.dwFlags = 0x4; // has pass-1 materials
    d.H.fAnimEnd = 2;
    d.H.fFrameTime = 1;
    d.nAnimated = 1;
    d.nFramesPerNode = 2;
    d.Materials = {{1, "wall.png"}, {1 | 4, "gold.png"}, {1 | 2, "water.png"}};
    // Quads in the plane x = 0, side by side along z: the model's quarter turn
    // about y stands them across the view.
    auto quadNode = [&](float z0, uint32_t dwMaterial, uint32_t dwFlags, const char* szName) {
        MshNode n;
        n.dwFlags = dwFlags;
        n.szName = szName;
        const float z1 = z0 + 0.5f;
        n.vMin[0] = 0;
        n.vMin[1] = -0.25f;
        n.vMin[2] = z0;
        n.vMax[0] = 0;
        n.vMax[1] = 0.25f;
        n.vMax[2] = z1;
        n.Vertices = {{0, -0.25f, z0, 0xFFFFFFFF, 0, 0},
                      {0, -0.25f, z1, 0xFFFFFFFF, 1, 0},
                      {0, 0.25f, z1, 0xFFFFFFFF, 1, 1},
                      {0, 0.25f, z0, 0xFFFFFFFF, 0, 1}};
        AddQuadList(n.Indices, 0);
        // Taken before the push below, so it is the index of the group about to be added.
        n.dwFirstGroup = (uint32_t)d.Groups.size();
        n.nGroups = 1;
        d.Groups.push_back({dwMaterial, 2, 2, 4, 0});
        d.Nodes.push_back(n);
    };
    quadNode(-0.85f, 0, 0, "left");
    quadNode(-0.25f, 1, 0x10000 | 0x40000, "middle");
    // The lambda has stored a copy of its node, so the frames go onto the stored one, before the
    // next call changes what back() means.
    d.Nodes.back().Frames = {Matrix::Identity(), Matrix::Translation(0, 0.5f, 0)};
    quadNode(0.35f, 2, 0x200000, "water");
    // Three runs of two triangles, one per quad. Each run counts vertices from 0 again, as the
    // nodes' own indices do.
    d.CollisionIndices = {0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3};
    return d;
}

M5s Strip()
{
    M5s d;
    d.H.vMin[0] = -1;
    d.H.vMax[0] = 1;
    d.H.fAnimEnd = 1;
    d.nFrames = 1;
    d.nBones = 2;
    d.Materials.push_back({1, "wall.png"});
    // Columns x = -1, 0, 1 at y = -0.5 and 0.5: the first column on bone 0,
    // the middle one shared, the tip on bone 1.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 2; ++r) {
            // The two weights always sum to 1: the columns get 1/0, 0.5/0.5 and 0/1.
            float w0 = c == 0 ? 1.0f : c == 1 ? 0.5f : 0.0f;
            // The row is the inner loop, so a vertex has index 2 * c + r; the top of the middle
            // column is 3.
            d.Vertices.insert(d.Vertices.end(),
                              {c - 1.0f, r ? 0.5f : -0.5f, 0, w0, 1 - w0, 0, 0, 0, -1, c * 0.5f, (float)r});
        }
    // Quads (0,2,3,1) and (2,4,5,3), counter-clockwise seen from -z.
    d.Indices = {0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3};
    Part p;
    p.dwMaterial = 0;
    p.dwPrimitive = 4;
    p.nIndices = 12;
    p.nBones = 2;
    // The two unused bone slots keep their default of -1.
    p.BoneIds[0] = 0;
    p.BoneIds[1] = 1;
    d.Parts.push_back(p);
    d.Objects.push_back({0x10000, 0, 1, "skin", {Matrix::Identity()}});
    // One matrix per bone for the single frame, then one bind matrix per bone; all are identity,
    // so the strip rests in its written pose.
    d.BoneFrames = {Matrix::Identity(), Matrix::Identity()};
    d.Bind = {Matrix::Identity(), Matrix::Identity()};
    return d;
}

// Overwrites in place and never grows the buffer: bytes that would fall past the end are dropped.
void PutU32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4 && at + i < b.size(); ++i)
        b[at + i] = (uint8_t)(v >> (8 * i));
}

void PutF32(Bytes& b, size_t at, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(b, at, v);
}

// Bytes past the end read as zero, so a buffer holding only 34 12 yields 0x1234 at offset 0.
uint32_t GetU32(const Bytes& b, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4 && at + i < b.size(); ++i)
        v |= (uint32_t)b[at + i] << (8 * i);
    return v;
}

// Returns a copy of the first n bytes; the input is unchanged, and an n past the end gives the
// whole file.
Bytes Cut(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + (n < b.size() ? n : b.size())); }

bool WriteFile(const std::string& path, const Bytes& b)
{
    // Binary mode matters: in text mode some platforms would expand each byte 0x0A and shift all
    // offsets.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // fclose comes first so that the file is closed even after a short write. It also flushes
    // buffered data, so its failure counts as a failed write.
    return std::fclose(f) == 0 && ok;
}

} // namespace meshwriter
