#pragma once
// Our collision kit: triangle meshes held in quantized bounding-box trees
// without leaf nodes (each node's two links name either a child node, as a
// byte offset from the first node, or a triangle, as index x 2 + 1), and the
// colliders that query them (Colliders.h). A tree can be saved as a ".ccd"
// blob and taken back in place from a loaded image.
#include <cstdint>
#include <vector>

// 1 while trees are built and saved, 2 while they come from (or are released
// from) a cache image; 0 otherwise. Trees in mode 2 leave their nodes alone.
extern int iCacheMode;

namespace CollisionKit {

struct Point {
    float x, y, z;
};

// Triangles over a vertex array, both borrowed (12-byte strides).
struct MeshInterface {
    uint32_t nTriangles = 0;
    uint32_t nVertices = 0;
    const uint32_t* pIndices = nullptr; // three per triangle
    const float* pPositions = nullptr;  // three per vertex

    bool IsValid() const;
    Point Vertex(uint32_t i) const { return {pPositions[i * 3], pPositions[i * 3 + 1], pPositions[i * 3 + 2]}; }
    void Triangle(uint32_t t, Point out[3]) const;
};

// One stored node: 20 bytes as in the cache blob.
struct QuantizedNode {
    int16_t Centre[3];
    uint16_t Extents[3];
    uint32_t Pos;
    uint32_t Neg;
};
static_assert(sizeof(QuantizedNode) == 20, "cache layout");

inline bool IsLeafLink(uint32_t link) { return link & 1; }
inline uint32_t LeafTriangle(uint32_t link) { return link >> 1; }

struct Box {
    Point Min, Max;
};

class QuantizedNoLeafTree {
public:
    QuantizedNoLeafTree() = default;
    ~QuantizedNoLeafTree();
    QuantizedNoLeafTree(const QuantizedNoLeafTree&) = delete;
    QuantizedNoLeafTree& operator=(const QuantizedNoLeafTree&) = delete;

    // Needs at least two triangles; false when memory runs out.
    bool Build(const MeshInterface& mesh);
    // Takes the nodes in place behind the count word (the image must outlive
    // the tree); returns the bytes consumed. The image must have passed
    // ValidateBlob for the same mesh.
    uint64_t Load(const uint8_t* pImage);
    // Appends the blob.
    void Save(std::vector<uint8_t>& out) const;

    uint32_t NodeCount() const { return nNodes; }
    const QuantizedNode* Nodes() const { return pNodes; }
    const QuantizedNode* Child(uint32_t link) const
    {
        return (const QuantizedNode*)((const uint8_t*)pNodes + link);
    }
    Box Dequantize(const QuantizedNode& n) const;

    float CentreCoeff[3] = {};
    float ExtentsCoeff[3] = {};

private:
    void FreeNodes();
    uint32_t nNodes = 0;
    QuantizedNode* pNodes = nullptr;
    bool bOwned = false;
};

// The blob size for a tree over nTriangles (>= 2).
inline uint64_t BlobSize(uint32_t nTriangles) { return 28 + 20 * (uint64_t)(nTriangles - 1); }

// Checks one blob at the start of [p, p + qwSize) against the mesh it claims
// to hold: the count, forward child links inside the tree each used once,
// leaves naming real triangles, finite coefficients, and every triangle
// inside the boxes above it. Returns the blob size, 0 when it fails.
uint64_t ValidateBlob(const uint8_t* p, uint64_t qwSize, const MeshInterface& mesh);

// A mesh with its tree (no tree for a single triangle).
class Model {
public:
    Model() = default;
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // Validates the mesh; in cache mode 2 only the empty tree is made (Load
    // fills it). False on an invalid mesh or when memory runs out.
    bool Build(const MeshInterface& mesh);
    uint64_t Load(const uint8_t* pImage) { return pTree ? pTree->Load(pImage) : 0; }
    void Save(std::vector<uint8_t>& out) const
    {
        if (pTree)
            pTree->Save(out);
    }
    bool HasTree() const { return pTree != nullptr; }
    // Built (or waiting for its cache load with a tree to fill).
    bool IsReady() const { return Mesh.nTriangles == 1 || (pTree && pTree->NodeCount()); }

    MeshInterface Mesh;
    QuantizedNoLeafTree* pTree = nullptr;
};

// Trees built since the process started (a cache load builds none).
uint64_t TreeBuildCount();

} // namespace CollisionKit
