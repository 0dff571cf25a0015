/*
 * Builds a bounding-box tree over a triangle mesh, squeezes its boxes into 16-bit integers, and
 * writes and checks the tree as a little-endian blob. Model::Build checks the mesh and hands it to
 * the tree's Build, where Builder::Split makes float nodes by halving the triangles and a second
 * stage quantizes them so that each box still holds its triangles. Save appends the result to a
 * byte buffer. Load takes the nodes in place and checks nothing itself, so ValidateBlob has to
 * accept a blob first. iCacheMode is shared state: in mode 2 Model::Build leaves the tree empty
 * for Load to fill.
 */
#include "AabbTree.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

int iCacheMode = 0;

namespace CollisionKit {
namespace {

uint64_t qwTreeBuilds = 0;

// Beyond this a box's extents could overflow float arithmetic.
constexpr float kMaxCoordinate = 1e30f;

inline float Axis(const Point& p, int a) { return a == 0 ? p.x : a == 1 ? p.y : p.z; }
inline float& Axis(Point& p, int a) { return a == 0 ? p.x : a == 1 ? p.y : p.z; }

// Min lies above Max, so the first Grow replaces both. Merging a box that is still empty into
// another would stretch that one over the whole float range, so only filled boxes may be passed to
// the box form of Grow.
Box EmptyBox()
{
    const float big = 3.4028235e38f;
    return {{big, big, big}, {-big, -big, -big}};
}

void Grow(Box& b, const Point& p)
{
    b.Min = {std::min(b.Min.x, p.x), std::min(b.Min.y, p.y), std::min(b.Min.z, p.z)};
    b.Max = {std::max(b.Max.x, p.x), std::max(b.Max.y, p.y), std::max(b.Max.z, p.z)};
}

void Grow(Box& b, const Box& o)
{
    Grow(b, o.Min);
    Grow(b, o.Max);
}

// Touching faces count as held. The comparison is negated so that a NaN on either side fails the
// test instead of slipping through.
bool Holds(const Box& outer, const Box& inner)
{
    for (int a = 0; a < 3; ++a)
        if (!(Axis(inner.Min, a) >= Axis(outer.Min, a) && Axis(inner.Max, a) <= Axis(outer.Max, a)))
            return false;
    return true;
}

Box TriangleBox(const MeshInterface& mesh, uint32_t t)
{
    Point v[3];
    mesh.Triangle(t, v);
    Box b = EmptyBox();
    for (const Point& p : v)
        Grow(b, p);
    return b;
}

// The unquantized twin of a stored node. Both arrays use the same index, so the links can be
// copied over unchanged.
struct FloatNode {
    Box Bounds;
    uint32_t Pos, Neg;
};

// Order is a permutation of the triangle indices that Split rearranges in place, so each subtree
// owns one contiguous range of it. T triangles give T - 1 nodes.
struct Builder {
    const MeshInterface& Mesh;
    std::vector<Box> TriBoxes;
    std::vector<Point> Centroids;
    std::vector<uint32_t> Order;
    std::vector<FloatNode> Nodes;

    // The node over Order[begin, end), at least two triangles; children follow
    // their parent, the first child directly, so every link points forward.
    uint32_t Split(uint32_t begin, uint32_t end)
    {
        // The slot is claimed before the recursion so that the parent precedes its children. It is
        // kept as an index, which stays good however the vector grows, and is filled once both
        // links are known.
        const uint32_t index = (uint32_t)Nodes.size();
        Nodes.push_back({});
        Box bounds = EmptyBox(), centres = EmptyBox();
        for (uint32_t i = begin; i < end; ++i) {
            Grow(bounds, TriBoxes[Order[i]]);
            Grow(centres, Centroids[Order[i]]);
        }
        // Starting below zero makes x win when all centroids coincide. The index tie-break below
        // still halves such a range, so the recursion always ends.
        int axis = 0;
        float widest = -1;
        for (int a = 0; a < 3; ++a) {
            float w = Axis(centres.Max, a) - Axis(centres.Min, a);
            if (w > widest) {
                widest = w;
                axis = a;
            }
        }
        // Halving by count leaves neither side empty and keeps the depth logarithmic: 5 triangles
        // split into 2 and 3.
        const uint32_t mid = begin + (end - begin) / 2;
        // Ties broken by triangle index keep the build deterministic.
        std::nth_element(Order.begin() + begin, Order.begin() + mid, Order.begin() + end,
                         [&](uint32_t l, uint32_t r) {
                             float a = Axis(Centroids[l], axis), b = Axis(Centroids[r], axis);
                             return a < b || (a == b && l < r);
                         });
        // A side with one triangle becomes a leaf link, a larger one a byte offset of 20 per node.
        // Triangle 7 gives 15 and node 3 gives 60; offsets are even, so the low bit tells them
        // apart.
        uint32_t pos = mid - begin == 1 ? Order[begin] * 2 + 1 : Split(begin, mid) * 20;
        uint32_t neg = end - mid == 1 ? Order[mid] * 2 + 1 : Split(mid, end) * 20;
        Nodes[index] = {bounds, pos, neg};
        return index;
    }
};

inline void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((uint8_t)(v >> (8 * i)));
}
inline void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back((uint8_t)v);
    out.push_back((uint8_t)(v >> 8));
}
inline void PutF32(std::vector<uint8_t>& out, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(out, v);
}
// Reading byte by byte works at any alignment. The top byte is widened to unsigned first, because
// shifting it into the sign bit of an int would overflow.
inline uint32_t GetU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
inline uint16_t GetU16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
inline float GetF32(const uint8_t* p)
{
    uint32_t v = GetU32(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// Copies one 20-byte node out of a blob: centres at offset 0, extents at 6, links at 12 and 16.
// Save writes the same order.
QuantizedNode ReadNode(const uint8_t* p)
{
    QuantizedNode n;
    for (int a = 0; a < 3; ++a) {
        n.Centre[a] = (int16_t)GetU16(p + 2 * a);
        n.Extents[a] = GetU16(p + 6 + 2 * a);
    }
    n.Pos = GetU32(p + 12);
    n.Neg = GetU32(p + 16);
    return n;
}

} // namespace

bool MeshInterface::IsValid() const
{
    if (!nTriangles || !nVertices || !pIndices || !pPositions)
        return false;
    // The counter is 64 bits wide because three times a 32-bit count may not fit in 32 bits.
    for (uint64_t i = 0; i < (uint64_t)nTriangles * 3; ++i)
        if (pIndices[i] >= nVertices)
            return false;
    // The negated comparison rejects NaN as well as infinite and huge values.
    for (uint64_t i = 0; i < (uint64_t)nVertices * 3; ++i)
        if (!(std::fabs(pPositions[i]) <= kMaxCoordinate))
            return false;
    return true;
}

void MeshInterface::Triangle(uint32_t t, Point out[3]) const
{
    for (int k = 0; k < 3; ++k)
        out[k] = Vertex(pIndices[(uint64_t)t * 3 + k]);
}

QuantizedNoLeafTree::~QuantizedNoLeafTree() { FreeNodes(); }

void QuantizedNoLeafTree::FreeNodes()
{
    // Nodes taken from a cache image belong to the image.
    if (bOwned && iCacheMode != 2)
        delete[] pNodes;
    pNodes = nullptr;
    nNodes = 0;
    bOwned = false;
}

// Each axis has its own pair of coefficients. With 0.01 for centres and 0.02 for extents, a stored
// 1000 and 50 give 10 plus or minus 1, the range 9 to 11.
Box QuantizedNoLeafTree::Dequantize(const QuantizedNode& n) const
{
    Box b;
    for (int a = 0; a < 3; ++a) {
        float c = n.Centre[a] * CentreCoeff[a];
        float e = n.Extents[a] * ExtentsCoeff[a];
        Axis(b.Min, a) = c - e;
        Axis(b.Max, a) = c + e;
    }
    return b;
}

bool QuantizedNoLeafTree::Build(const MeshInterface& mesh)
{
    // The old nodes go first, so a build that returns false leaves an empty tree. One triangle is
    // refused because a node needs two links.
    FreeNodes();
    if (mesh.nTriangles < 2)
        return false;
    Builder b{mesh, {}, {}, {}, {}};
    try {
        b.TriBoxes.resize(mesh.nTriangles);
        b.Centroids.resize(mesh.nTriangles);
        b.Order.resize(mesh.nTriangles);
        b.Nodes.reserve(mesh.nTriangles - 1);
        for (uint32_t t = 0; t < mesh.nTriangles; ++t) {
            b.TriBoxes[t] = TriangleBox(mesh, t);
            const Box& tb = b.TriBoxes[t];
            b.Centroids[t] = {(tb.Min.x + tb.Max.x) * 0.5f, (tb.Min.y + tb.Max.y) * 0.5f,
                              (tb.Min.z + tb.Max.z) * 0.5f};
            b.Order[t] = t;
        }
        b.Split(0, mesh.nTriangles);
    } catch (const std::bad_alloc&) {
        return false;
    }
    QuantizedNode* nodes = new (std::nothrow) QuantizedNode[b.Nodes.size()];
    if (!nodes)
        return false;
    ++qwTreeBuilds;

    // Centres first; the extents then cover each box about its rounded centre,
    // so every dequantized box still holds its triangles.
    for (int a = 0; a < 3; ++a) {
        // The largest centre by magnitude maps to 32767: 327.67 gives a step of 0.01. A zero
        // coefficient means that every centre on this axis is zero, and the division further down
        // is then skipped.
        float maxCentre = 0;
        for (const FloatNode& n : b.Nodes)
            maxCentre = std::max(maxCentre, std::fabs((Axis(n.Bounds.Min, a) + Axis(n.Bounds.Max, a)) * 0.5f));
        CentreCoeff[a] = maxCentre / 32767.0f;
    }
    std::vector<float> needed(b.Nodes.size() * 3);
    for (int a = 0; a < 3; ++a) {
        float maxNeeded = 0;
        for (size_t i = 0; i < b.Nodes.size(); ++i) {
            const FloatNode& n = b.Nodes[i];
            float lo = Axis(n.Bounds.Min, a), hi = Axis(n.Bounds.Max, a);
            float q = CentreCoeff[a] > 0 ? std::round((lo + hi) * 0.5f / CentreCoeff[a]) : 0.0f;
            q = std::clamp(q, -32767.0f, 32767.0f);
            nodes[i].Centre[a] = (int16_t)q;
            float c = nodes[i].Centre[a] * CentreCoeff[a];
            // Room for the rounding of c - e and c + e.
            float slack = (std::fabs(c) + std::fabs(lo) + std::fabs(hi)) * 1e-6f;
            // The half-width is measured from the rounded centre. A box from 1 to 4 whose centre
            // rounds to 2.4 needs 1.6, not 1.5, to reach its far side.
            needed[i * 3 + a] = std::max(c - lo, hi - c) + slack;
            maxNeeded = std::max(maxNeeded, needed[i * 3 + a]);
        }
        // The extra 0.1 percent puts the largest extent near 65470 instead of 65535, which leaves
        // the widening loop below some steps to use.
        ExtentsCoeff[a] = maxNeeded / 65535.0f * 1.001f;
        // If the division underflows to zero, the smallest positive float stands in, since a zero
        // step would flatten every box on this axis.
        if (maxNeeded > 0 && ExtentsCoeff[a] == 0)
            ExtentsCoeff[a] = 1.4e-45f;
    }
    for (size_t i = 0; i < b.Nodes.size(); ++i) {
        for (int a = 0; a < 3; ++a) {
            // Rounding up can only enlarge a box, so none loses a triangle here.
            float e = ExtentsCoeff[a] > 0 ? std::ceil(needed[i * 3 + a] / ExtentsCoeff[a]) : 0.0f;
            nodes[i].Extents[a] = (uint16_t)std::clamp(e, 0.0f, 65535.0f);
        }
        nodes[i].Pos = b.Nodes[i].Pos;
        nodes[i].Neg = b.Nodes[i].Neg;
        // Should float rounding still leave a corner out, widen until it holds.
        for (int a = 0; a < 3; ++a)
            while (nodes[i].Extents[a] < 65535) {
                Box q = Dequantize(nodes[i]);
                if (Axis(q.Min, a) <= Axis(b.Nodes[i].Bounds.Min, a) && Axis(q.Max, a) >= Axis(b.Nodes[i].Bounds.Max, a))
                    break;
                ++nodes[i].Extents[a];
            }
    }
    pNodes = nodes;
    nNodes = (uint32_t)b.Nodes.size();
    bOwned = true;
    return true;
}

uint64_t QuantizedNoLeafTree::Load(const uint8_t* pImage)
{
    FreeNodes();
    nNodes = GetU32(pImage);
    // The nodes are used where they lie with no byte swapping, so the machine has to be
    // little-endian like the blob. The 28 bytes beside the nodes are the count word and six
    // coefficients.
    pNodes = (QuantizedNode*)(void*)(pImage + 4);
    bOwned = false;
    const uint8_t* pCoeff = pImage + 4 + 20 * (uint64_t)nNodes;
    for (int a = 0; a < 3; ++a) {
        CentreCoeff[a] = GetF32(pCoeff + 4 * a);
        ExtentsCoeff[a] = GetF32(pCoeff + 12 + 4 * a);
    }
    return 28 + 20 * (uint64_t)nNodes;
}

void QuantizedNoLeafTree::Save(std::vector<uint8_t>& out) const
{
    PutU32(out, nNodes);
    for (uint32_t i = 0; i < nNodes; ++i) {
        const QuantizedNode& n = pNodes[i];
        for (int a = 0; a < 3; ++a)
            PutU16(out, (uint16_t)n.Centre[a]);
        for (int a = 0; a < 3; ++a)
            PutU16(out, n.Extents[a]);
        PutU32(out, n.Pos);
        PutU32(out, n.Neg);
    }
    for (float f : CentreCoeff)
        PutF32(out, f);
    for (float f : ExtentsCoeff)
        PutF32(out, f);
}

uint64_t ValidateBlob(const uint8_t* p, uint64_t qwSize, const MeshInterface& mesh)
{
    const uint32_t T = mesh.nTriangles;
    // The size checks come before the reads they cover. Three triangles need a count of 2 and 28 +
    // 40 = 68 bytes.
    if (T < 2 || qwSize < 4 || GetU32(p) != T - 1 || BlobSize(T) > qwSize)
        return 0;
    const uint32_t n = T - 1;
    QuantizedNoLeafTree tree; // for its coefficients and Dequantize only
    const uint8_t* pCoeff = p + 4 + 20 * (uint64_t)n;
    for (int a = 0; a < 3; ++a) {
        tree.CentreCoeff[a] = GetF32(pCoeff + 4 * a);
        tree.ExtentsCoeff[a] = GetF32(pCoeff + 12 + 4 * a);
        if (!std::isfinite(tree.CentreCoeff[a]) || !std::isfinite(tree.ExtentsCoeff[a]) ||
            tree.ExtentsCoeff[a] < 0)
            return 0;
    }
    std::vector<QuantizedNode> nodes;
    std::vector<uint8_t> nodeRefs, triRefs;
    std::vector<Box> subtree;
    try {
        nodes.resize(n);
        nodeRefs.assign(n, 0);
        triRefs.assign(T, 0);
        subtree.resize(n);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Node 0 can never be a child, as children must come later. So the 2n links can name at most n
    // - 1 nodes and n + 1 triangles, each once, which adds up to exactly 2n: when no reference
    // repeats, every node and triangle is in the tree.
    for (uint32_t i = 0; i < n; ++i) {
        nodes[i] = ReadNode(p + 4 + 20 * (uint64_t)i);
        for (uint32_t link : {nodes[i].Pos, nodes[i].Neg}) {
            if (IsLeafLink(link)) {
                uint32_t t = LeafTriangle(link);
                // The post-increment yields zero only on first use, so a second link to the same
                // triangle fails.
                if (t >= T || triRefs[t]++)
                    return 0;
            } else {
                uint32_t child = link / 20;
                if (link % 20 || child <= i || child >= n || nodeRefs[child]++)
                    return 0;
            }
        }
    }
    // Children lie after their parents: bottom-up in one backward pass.
    for (uint32_t i = n; i-- > 0;) {
        Box b = EmptyBox();
        for (uint32_t link : {nodes[i].Pos, nodes[i].Neg})
            Grow(b, IsLeafLink(link) ? TriangleBox(mesh, LeafTriangle(link)) : subtree[link / 20]);
        // The stored box is held against the exact bounds of all triangles below it, not against
        // the children's rounded boxes, which may stick out a little.
        if (!Holds(tree.Dequantize(nodes[i]), b))
            return 0;
        subtree[i] = b;
    }
    return BlobSize(T);
}

Model::~Model() { delete pTree; }

bool Model::Build(const MeshInterface& mesh)
{
    delete pTree;
    pTree = nullptr;
    if (!mesh.IsValid())
        return false;
    // Copies only counts and pointers, so the index and vertex arrays have to outlive the model.
    Mesh = mesh;
    if (mesh.nTriangles == 1)
        return true;
    pTree = new (std::nothrow) QuantizedNoLeafTree;
    if (!pTree) {
        Mesh = {};
        return false;
    }
    // The empty tree has no nodes, so IsReady stays false until Load fills it.
    if (iCacheMode == 2)
        return true;
    // Clearing the mesh along with the tree makes IsReady report false after a failed build.
    if (!pTree->Build(mesh)) {
        delete pTree;
        pTree = nullptr;
        Mesh = {};
        return false;
    }
    return true;
}

uint64_t TreeBuildCount() { return qwTreeBuilds; }

} // namespace CollisionKit
