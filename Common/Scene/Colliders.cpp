/*
 * Answers three collision questions about triangle models: what a ray hits, which triangles a
 * sphere touches, and whether two models intersect. Each query turns the world matrices into
 * affine maps, brings the query into a model's own space and walks the box tree depth first with
 * an explicit stack, dropping subtrees whose boxes cannot matter. Triangles that survive get an
 * exact test. Arithmetic is in double and narrowed to float only in the results, and the walks
 * share no state between calls.
 */
#include "Colliders.h"

#include <algorithm>
#include <cmath>

namespace CollisionKit {
namespace {

struct V3 {
    double x, y, z;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Get(V3 v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }
inline V3 ToV3(const Point& p) { return {p.x, p.y, p.z}; }
inline V3 ToV3(const tagVECTOR3& p) { return {p.x, p.y, p.z}; }

// x' = L x + T, taken from the matrix by what it does to the basis, so the
// kit does not depend on the element order.
struct Affine {
    V3 Col[3];
    V3 T;

    V3 Point(V3 p) const { return Col[0] * p.x + Col[1] * p.y + Col[2] * p.z + T; }
    V3 Vector(V3 v) const { return Col[0] * v.x + Col[1] * v.y + Col[2] * v.z; }
    double Det() const { return Dot(Col[0], Cross(Col[1], Col[2])); }
};

// The image of the origin is the translation, and the images of the three unit vectors are the
// columns of the linear part.
Affine FromMatrix(const tagMATRIX& M)
{
    Affine a;
    tagVECTOR3 o;
    TransformPoint({0, 0, 0}, o, M);
    a.T = ToV3(o);
    const tagVECTOR3 basis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        tagVECTOR3 v = basis[i];
        TransformVector(v, M);
        a.Col[i] = ToV3(v);
    }
    return a;
}

// False for a singular matrix (nothing can be hit through it).
bool Invert(const Affine& a, Affine& out)
{
    const double det = a.Det();
    // Written as a negated comparison so that a NaN determinant is refused too. The determinant
    // grows with the cube of a uniform scale, so a scale of 1e-11 gives 1e-33 and counts as
    // singular.
    if (!(std::fabs(det) > 1e-30) || !std::isfinite(det))
        return false;
    // Rows of the inverse are the cross products of the columns over det.
    V3 r0 = Cross(a.Col[1], a.Col[2]) * (1 / det);
    V3 r1 = Cross(a.Col[2], a.Col[0]) * (1 / det);
    V3 r2 = Cross(a.Col[0], a.Col[1]) * (1 / det);
    out.Col[0] = {r0.x, r1.x, r2.x};
    out.Col[1] = {r0.y, r1.y, r2.y};
    out.Col[2] = {r0.z, r1.z, r2.z};
    // Uses the columns just written, so it must follow them. For a scale of 2 with translation (4,
    // 0, 0), the inverse scales by 0.5 and translates by (-2, 0, 0).
    out.T = out.Vector(a.T) * -1;
    return true;
}

// Applies inner first, then outer.
Affine Compose(const Affine& outer, const Affine& inner)
{
    Affine r;
    for (int i = 0; i < 3; ++i)
        r.Col[i] = outer.Vector(inner.Col[i]);
    r.T = outer.Point(inner.T);
    return r;
}

struct DBox {
    V3 Min, Max;
};

DBox ToDBox(const Box& b) { return {ToV3(b.Min), ToV3(b.Max)}; }

// An item of a model: a node of its tree, or a single triangle.
struct Item {
    uint32_t Link; // a node's byte offset, or a leaf link
    bool IsTriangle() const { return IsLeafLink(Link); }
};

// The tree's root sits at offset 0. A model without a tree starts at a leaf link instead, because
// ItemBox and Children go through pTree for anything else.
Item RootItem(const Model& m) { return m.pTree ? Item{0} : Item{1}; }

void TriangleOf(const Model& m, uint32_t t, V3 out[3])
{
    Point p[3];
    m.Mesh.Triangle(t, p);
    for (int k = 0; k < 3; ++k)
        out[k] = ToV3(p[k]);
}

// A triangle's box is computed from its corners; a node's box is unpacked from the quantized tree.
DBox ItemBox(const Model& m, Item it)
{
    if (it.IsTriangle()) {
        V3 v[3];
        TriangleOf(m, LeafTriangle(it.Link), v);
        DBox b{v[0], v[0]};
        for (int k = 1; k < 3; ++k) {
            b.Min = {std::min(b.Min.x, v[k].x), std::min(b.Min.y, v[k].y), std::min(b.Min.z, v[k].z)};
            b.Max = {std::max(b.Max.x, v[k].x), std::max(b.Max.y, v[k].y), std::max(b.Max.z, v[k].z)};
        }
        return b;
    }
    return ToDBox(m.pTree->Dequantize(*m.pTree->Child(it.Link)));
}

// Only for nodes: a triangle has no entry in the tree. Either child link may be a node or a leaf.
void Children(const Model& m, Item it, Item out[2])
{
    const QuantizedNode& n = *m.pTree->Child(it.Link);
    out[0] = {n.Pos};
    out[1] = {n.Neg};
}

// Entry distance of the ray into the box, or false when it misses within [0, tMax].
bool RayHitsBox(V3 o, V3 d, const DBox& b, double tMax)
{
    // [t0, t1] is the stretch of the ray still inside every slab seen so far; the box is missed
    // once it becomes empty. From 0 with direction 2, a slab from 4 to 6 leaves [2, 3].
    double t0 = 0, t1 = tMax;
    for (int a = 0; a < 3; ++a) {
        double oa = Get(o, a), da = Get(d, a), lo = Get(b.Min, a), hi = Get(b.Max, a);
        // A ray parallel to the slab is either inside it for its whole length or never. Dividing
        // here could give 0 / 0.
        if (da == 0) {
            if (oa < lo || oa > hi)
                return false;
            continue;
        }
        double n = (lo - oa) / da, f = (hi - oa) / da;
        if (n > f)
            std::swap(n, f);
        t0 = std::max(t0, n);
        t1 = std::min(t1, f);
        if (t0 > t1)
            return false;
    }
    return true;
}

// Zero for a point inside the box. A point at x = 5 beside a box ending at x = 2, and within it on
// the other axes, gives 9.
double BoxDistanceSquared(V3 p, const DBox& b)
{
    double s = 0;
    for (int a = 0; a < 3; ++a) {
        double v = Get(p, a), lo = Get(b.Min, a), hi = Get(b.Max, a);
        double d = v < lo ? lo - v : v > hi ? v - hi : 0;
        s += d * d;
    }
    return s;
}

// Closest point of a triangle to x as p + u (q - p) + v (r - p) (after Ericson).
void Closest(V3 x, V3 p, V3 q, V3 r, double& u, double& v)
{
    // The regions are tried in the order corner p, corner q, edge pq, corner r, edge pr, edge qr,
    // then the interior. Later tests rely on the earlier ones having failed, so the order matters.
    V3 ab = q - p, ac = r - p, ap = x - p;
    double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) {
        u = v = 0;
        return;
    }
    V3 bp = x - q;
    double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) {
        u = 1, v = 0;
        return;
    }
    // For p (0,0,0), q (4,0,0), r (0,4,0) and x (1,-1,0), d1 is 4, d3 is -12 and vc is -64, so u =
    // 4 / 16 = 0.25 and the closest point is (1,0,0).
    double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        u = d1 - d3 != 0 ? d1 / (d1 - d3) : 0, v = 0;
        return;
    }
    V3 cp = x - r;
    double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) {
        u = 0, v = 1;
        return;
    }
    double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        u = 0, v = d2 - d6 != 0 ? d2 / (d2 - d6) : 0;
        return;
    }
    double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        double w = (d4 - d3) + (d5 - d6) != 0 ? (d4 - d3) / ((d4 - d3) + (d5 - d6)) : 0;
        u = 1 - w, v = w;
        return;
    }
    double sum = va + vb + vc;
    if (sum == 0) { // degenerate: fall back to the first corner
        u = v = 0;
        return;
    }
    // The projection of x falls inside the triangle, and the normalized areas are the weights of q
    // and r.
    u = vb / sum, v = vc / sum;
}

bool Separated(const V3 a[3], const V3 b[3], V3 axis)
{
    double len = Dot(axis, axis);
    // A cross product of parallel edges is nearly zero and gives no direction, so it cannot
    // separate anything and is skipped.
    if (!(len > 1e-24))
        return false;
    double a0 = Dot(a[0], axis), a1 = a0, b0 = Dot(b[0], axis), b1 = b0;
    for (int k = 1; k < 3; ++k) {
        double s = Dot(a[k], axis), t = Dot(b[k], axis);
        a0 = std::min(a0, s), a1 = std::max(a1, s);
        b0 = std::min(b0, t), b1 = std::max(b1, t);
    }
    // Strict comparisons: triangles that merely touch are not separated and count as intersecting.
    return a1 < b0 || b1 < a0;
}

// Separating axis test: the triangles are apart exactly when some axis keeps their projections
// apart. The two normals are tried first, then the nine edge pairs.
bool Intersect(const V3 a[3], const V3 b[3])
{
    V3 ea[3] = {a[1] - a[0], a[2] - a[1], a[0] - a[2]};
    V3 eb[3] = {b[1] - b[0], b[2] - b[1], b[0] - b[2]};
    V3 na = Cross(ea[0], ea[1] * -1), nb = Cross(eb[0], eb[1] * -1);
    if (Separated(a, b, na) || Separated(a, b, nb))
        return false;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            if (Separated(a, b, Cross(ea[i], eb[k])))
                return false;
    // Coplanar pairs: the in-plane edge normals.
    for (int i = 0; i < 3; ++i)
        if (Separated(a, b, Cross(na, ea[i])) || Separated(a, b, Cross(nb, eb[i])))
            return false;
    return true;
}

} // namespace

void ClosestPointOnTriangle(const tagVECTOR3& x, const tagVECTOR3& p, const tagVECTOR3& q, const tagVECTOR3& r,
                            float& u, float& v)
{
    double du, dv;
    Closest(ToV3(x), ToV3(p), ToV3(q), ToV3(r), du, dv);
    u = (float)du, v = (float)dv;
}

bool TrianglesIntersect(const tagVECTOR3 a[3], const tagVECTOR3 b[3])
{
    V3 da[3], db[3];
    for (int k = 0; k < 3; ++k)
        da[k] = ToV3(a[k]), db[k] = ToV3(b[k]);
    return Intersect(da, db);
}

// Distances are in units of the direction's length: a hit 6 away along a direction of length 2 is
// reported as 3. On a miss, out is left unwritten.
bool RayCollider::Collide(const tagVECTOR3& vOrigin, const tagVECTOR3& vDirection, const Model& model,
                          const tagMATRIX& mWorld, FaceRecord& out) const
{
    if (!model.IsReady())
        return false;
    Affine world = FromMatrix(mWorld), inv;
    if (!Invert(world, inv))
        return false;
    // An affine map keeps the ray parameter, so local hits measure world distance.
    const V3 o = inv.Point(ToV3(vOrigin)), d = inv.Vector(ToV3(vDirection));
    // A mirroring matrix reverses the winding in world space, so the sign of the determinant
    // corrects the facing test done in model space.
    const double side = world.Det() > 0 ? 1 : -1;
    double best = INFINITY;
    bool hit = false;
    std::vector<Item> stack{RootItem(model)};
    while (!stack.empty()) {
        Item it = stack.back();
        stack.pop_back();
        if (!it.IsTriangle()) {
            // best shrinks with each accepted hit, so boxes that begin beyond the nearest hit so
            // far are dropped.
            if (!RayHitsBox(o, d, ItemBox(model, it), best))
                continue;
            Item kids[2];
            Children(model, it, kids);
            // Pushed in reverse so that the first child is visited first.
            stack.push_back(kids[1]);
            stack.push_back(kids[0]);
            continue;
        }
        const uint32_t t = LeafTriangle(it.Link);
        V3 v[3];
        TriangleOf(model, t, v);
        V3 e1 = v[1] - v[0], e2 = v[2] - v[0];
        // With culling on, only triangles whose normal points against the ray are kept; edge-on
        // ones are dropped as well.
        if (bCulling && !(Dot(Cross(e1, e2), d) * side < 0))
            continue;
        V3 pvec = Cross(d, e2);
        double det = Dot(e1, pvec);
        // Zero when the ray runs parallel to the triangle's plane or the triangle has no area.
        if (det == 0)
            continue;
        double inv_det = 1 / det;
        V3 tvec = o - v[0];
        double u = Dot(tvec, pvec) * inv_det;
        if (u < 0 || u > 1)
            continue;
        V3 qvec = Cross(tvec, e1);
        double w = Dot(d, qvec) * inv_det;
        if (w < 0 || u + w > 1)
            continue;
        double dist = Dot(e2, qvec) * inv_det;
        if (dist < 0 || dist >= best)
            continue;
        best = dist;
        out = {t, (float)dist, (float)u, (float)w};
        hit = true;
        // Stops at the first triangle found in tree order, which need not be the nearest.
        if (!bClosestHit)
            break;
    }
    return hit;
}

bool SphereCollider::Collide(const tagVECTOR3& vCentre, float fRadius, const Model& model, const tagMATRIX& mWorld,
                             std::vector<FaceRecord>& out) const
{
    // Cleared before any check, so a failed call leaves no earlier results behind.
    out.clear();
    if (!model.IsReady() || !(fRadius >= 0))
        return false;
    Affine world = FromMatrix(mWorld), inv;
    if (!Invert(world, inv))
        return false;
    const V3 c = ToV3(vCentre);
    // The world sphere's preimage lies inside this local sphere (the
    // Frobenius norm bounds how far the inverse stretches).
    double stretch = std::sqrt(Dot(inv.Col[0], inv.Col[0]) + Dot(inv.Col[1], inv.Col[1]) + Dot(inv.Col[2], inv.Col[2]));
    const V3 lc = inv.Point(c);
    // Errs on the large side, which costs extra visits but loses no triangle. At a world scale of
    // 2 the stretch is about 0.87 rather than 0.5, so radius 2 searches about 1.73 instead of 1.
    const double lr = fRadius * stretch * 1.000001 + 1e-9;
    std::vector<Item> stack{RootItem(model)};
    while (!stack.empty()) {
        Item it = stack.back();
        stack.pop_back();
        if (BoxDistanceSquared(lc, ItemBox(model, it)) > lr * lr)
            continue;
        if (!it.IsTriangle()) {
            Item kids[2];
            Children(model, it, kids);
            stack.push_back(kids[1]);
            stack.push_back(kids[0]);
            continue;
        }
        const uint32_t t = LeafTriangle(it.Link);
        V3 v[3];
        TriangleOf(model, t, v);
        // The exact test is done in world space, because an uneven scale would turn the sphere
        // into an ellipsoid in model space.
        for (V3& p : v)
            p = world.Point(p);
        double u, w;
        Closest(c, v[0], v[1], v[2], u, w);
        V3 x = v[0] + (v[1] - v[0]) * u + (v[2] - v[0]) * w;
        double dist = std::sqrt(Dot(x - c, x - c));
        // A triangle exactly at the radius counts. Records come in tree order, not sorted by
        // distance.
        if (dist <= fRadius)
            out.push_back({t, (float)dist, (float)u, (float)w});
    }
    return !out.empty();
}

bool AABBTreeCollider::Collide(const Model& a, const tagMATRIX& mA, const Model& b, const tagMATRIX& mB) const
{
    if (!a.IsReady() || !b.IsReady())
        return false;
    Affine wa = FromMatrix(mA), inva;
    if (!Invert(wa, inva))
        return false;
    // Everything in a's model space.
    const Affine toA = Compose(inva, FromMatrix(mB));
    // Bounds the eight moved corners of b's box, one corner per value of k: 5 takes maximum x,
    // minimum y and maximum z. Under rotation the result is larger than the box itself, so it may
    // let extra pairs through but does not drop a touching one.
    auto boxOfB = [&](Item it) {
        DBox lb = ItemBox(b, it);
        DBox r{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
        for (int k = 0; k < 8; ++k) {
            V3 p = toA.Point({k & 1 ? lb.Max.x : lb.Min.x, k & 2 ? lb.Max.y : lb.Min.y, k & 4 ? lb.Max.z : lb.Min.z});
            r.Min = {std::min(r.Min.x, p.x), std::min(r.Min.y, p.y), std::min(r.Min.z, p.z)};
            r.Max = {std::max(r.Max.x, p.x), std::max(r.Max.y, p.y), std::max(r.Max.z, p.z)};
        }
        return r;
    };
    auto overlap = [](const DBox& p, const DBox& q) {
        return p.Min.x <= q.Max.x && q.Min.x <= p.Max.x && p.Min.y <= q.Max.y && q.Min.y <= p.Max.y &&
               p.Min.z <= q.Max.z && q.Min.z <= p.Max.z;
    };
    std::vector<std::pair<Item, Item>> stack{{RootItem(a), RootItem(b)}};
    while (!stack.empty()) {
        auto [ia, ib] = stack.back();
        stack.pop_back();
        if (!overlap(ItemBox(a, ia), boxOfB(ib)))
            continue;
        if (ia.IsTriangle() && ib.IsTriangle()) {
            V3 ta[3], tb[3];
            TriangleOf(a, LeafTriangle(ia.Link), ta);
            TriangleOf(b, LeafTriangle(ib.Link), tb);
            for (V3& p : tb)
                p = toA.Point(p);
            if (Intersect(ta, tb))
                return true;
            continue;
        }
        Item kids[2];
        // a's side is split down to a triangle before b's side is opened, so each step replaces
        // one pair by two smaller ones.
        if (!ia.IsTriangle()) {
            Children(a, ia, kids);
            stack.push_back({kids[1], ib});
            stack.push_back({kids[0], ib});
        } else {
            Children(b, ib, kids);
            stack.push_back({ia, kids[1]});
            stack.push_back({ia, kids[0]});
        }
    }
    return false;
}

} // namespace CollisionKit
