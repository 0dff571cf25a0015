#pragma once
// The collision kit's queries against a Model placed by a world matrix.
#include <vector>

#include "AabbTree.h"
#include "MathLib.h"

namespace CollisionKit {

// A triangle that was hit: the hit (or closest) point is P + U (Q - P) + V (R - P).
struct FaceRecord {
    uint32_t Triangle;
    float Distance;
    float U, V;
};

// The closest triangle the ray meets, distances along the normalised world
// direction from the origin. With culling, triangle P, Q, R is hit only from
// the side where dot((Q - P) x (R - P), direction) < 0 in world space.
class RayCollider {
public:
    bool bClosestHit = true;
    bool bCulling = true;
    bool Collide(const tagVECTOR3& vOrigin, const tagVECTOR3& vDirection, const Model& model, const tagMATRIX& mWorld,
                 FaceRecord& out) const;
};

// One record per triangle whose closest point lies within the radius of the
// centre (world space), its distance and the closest point's u, v.
class SphereCollider {
public:
    bool Collide(const tagVECTOR3& vCentre, float fRadius, const Model& model, const tagMATRIX& mWorld,
                 std::vector<FaceRecord>& out) const;
};

// Whether two placed models touch (first contact ends the search).
class AABBTreeCollider {
public:
    bool Collide(const Model& a, const tagMATRIX& mA, const Model& b, const tagMATRIX& mB) const;
};

// Closest point of triangle p, q, r to x as p + u (q - p) + v (r - p).
void ClosestPointOnTriangle(const tagVECTOR3& x, const tagVECTOR3& p, const tagVECTOR3& q, const tagVECTOR3& r,
                            float& u, float& v);
// Whether two triangles meet (touching counts).
bool TrianglesIntersect(const tagVECTOR3 a[3], const tagVECTOR3 b[3]);

} // namespace CollisionKit
