#pragma once
// Mesh files written byte by byte (little-endian) from a description, as the
// 32-bit tools lay them out: ".m3s", ".m2s", ".m5s" and ".msh". The stock
// descriptions are a textured cube of side 1 around the origin, a scene of
// static, animated and water nodes, and a two-bone strip. Files can be cut or
// have a field overwritten afterwards.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace meshwriter {

using Bytes = std::vector<uint8_t>;

struct Matrix {
    float m[16];
    static Matrix Identity();
    static Matrix Translation(float x, float y, float z);
    // A turn of a radians about z (right-hand).
    static Matrix RotationZ(float a);
};

struct Header {
    uint32_t dwFlags = 0x40000000; // axes already fixed: files draw as written
    float fScale = 1.0f;
    float vMin[3] = {-0.5f, -0.5f, -0.5f};
    float vMax[3] = {0.5f, 0.5f, 0.5f};
    float fAnimStart = 0, fAnimEnd = 0, fFrameTime = 1.0f;
};

struct Material {
    uint32_t dwFlags = 0;
    std::string szTexture; // empty: none
};

struct Batch {
    uint32_t dwMaterial = 0, dwPrimitive = 4, dwFirstIndex = 0, nIndices = 0, nDraw = 0, nCount = 0;
};

struct Node {
    uint32_t dwFlags = 0, dwFirst = 0, nCount = 0; // first and count of batches or parts
    std::string szName;
    std::vector<Matrix> Frames;
};

// ".m3s" and ".m2s" (nodes and frames are written for ".m3s" only).
struct M3s {
    Header H;
    std::vector<Material> Materials;
    std::vector<Batch> Batches;
    std::vector<float> Vertices; // 8 floats each: position, normal, u, v
    std::vector<uint16_t> Indices;
    std::vector<Node> Nodes;
    uint32_t nFrames = 0; // the header's frame count
};

struct Part : Batch {
    uint32_t nBones = 0;
    int32_t BoneIds[4] = {-1, -1, -1, -1};
};

struct M5s {
    Header H;
    std::vector<Material> Materials;
    std::vector<Part> Parts;
    std::vector<float> Vertices; // 11 floats each: position, w0 w1 w2, normal, u, v
    std::vector<uint16_t> Indices;
    std::vector<Node> Objects;
    uint32_t nBones = 0, nFrames = 0;
    std::vector<Matrix> BoneFrames; // nFrames x nBones
    std::vector<Matrix> Bind;       // nBones
};

struct MshGroup {
    uint32_t dwMaterial = 0, nPrimitives = 0, nCount = 0, dwMode = 4, dwFirstIndex = 0;
};

struct MshVertex {
    float x, y, z;
    uint32_t dwColor; // file bytes B, G, R, A from the low byte up
    float u, v;
};

struct MshNode {
    uint32_t dwFlags = 0;
    float vMin[3] = {-0.5f, -0.5f, -0.5f}, vMax[3] = {0.5f, 0.5f, 0.5f};
    uint32_t dwFirstGroup = 0, nGroups = 0;
    Matrix mMatrix = Matrix::Identity();
    std::string szName;
    std::vector<Matrix> Frames;      // animated nodes
    std::vector<MshVertex> Vertices;
    std::vector<uint16_t> Indices;
};

struct Msh {
    Header H;
    uint32_t nAnimated = 0, nFramesPerNode = 0;
    uint32_t dwStride = 24;
    uint32_t dwWaterColor = 0;
    std::vector<Material> Materials;
    std::vector<MshGroup> Groups;
    std::vector<MshNode> Nodes;
    std::vector<uint32_t> CollisionIndices;
};

// Offsets of header fields the tests damage.
enum : size_t {
    M3S_VERTEX_COUNT = 320, M3S_INDEX_COUNT = 324, M3S_MATERIAL_COUNT = 332, M3S_BATCH_COUNT = 336,
    M3S_NODE_COUNT = 340, M3S_FRAME_COUNT = 344, M3S_HEADER_SIZE = 384,
    M5S_BONE_COUNT = 344, M5S_FRAME_COUNT = 348, M5S_HEADER_SIZE = 448,
    MSH_NODE_COUNT = 192, MSH_ANIMATED_COUNT = 200, MSH_FRAMES_PER_NODE = 204, MSH_MATERIAL_COUNT = 208,
    MSH_GROUP_COUNT = 212, MSH_COLLISION_INDEX_COUNT = 220, MSH_VERTEX_COUNT = 224, MSH_STRIDE = 232,
    MSH_HEADER_SIZE = 288, MSH_NODE_SIZE = 352, MESH_MATERIAL_SIZE = 140,
};

Bytes WriteM3s(const M3s& d);
Bytes WriteM2s(const M3s& d);
Bytes WriteM5s(const M5s& d);
Bytes WriteMsh(const Msh& d);

// The cube: 24 vertices, 36 indices, faces wound counter-clockwise seen from
// outside; one material "wall.png", one batch, one node with two frames
// (identity, then moved by 10 on x), frame time 1, animation end 2.
M3s Cube();
// Four faces: the front (-z) and back (+z) of the cube as a strip batch and a
// list batch, each with its own material.
M3s StripAndList();
// Three quads side by side as a ".msh" (double-sided materials): node 0
// static ("wall.png", pass 0), node 1 animated and looping ("gold.png", pass
// 1, two frames, the second 0.5 up), node 2 water ("water.png", pass 2), with
// collision indices; the given stride.
Msh Scene(uint32_t dwStride);
// A strip of two squares along x blended over two bones; one skinned sub-object.
M5s Strip();

// Helpers on a written file.
void PutU32(Bytes& b, size_t at, uint32_t v);
void PutF32(Bytes& b, size_t at, float v);
uint32_t GetU32(const Bytes& b, size_t at);
Bytes Cut(const Bytes& b, size_t n);
bool WriteFile(const std::string& path, const Bytes& b);

} // namespace meshwriter
