// The collision kit over a 224 x 224 grid of squares (100352 triangles) with
// fixed-seed bumps: rays and spheres through the tree against brute force and
// against Bullet's quantized BVH, the tree build against Bullet's, and the
// cache load (validation + adoption) against the build.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <cmath>
#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "AabbTree.h"
#include "Colliders.h"

using namespace CollisionKit;

namespace {

// Cells along one side, each one unit wide, so the grid has 225 x 225 vertices. Rays() and
// Centres() draw x and z from 0 to kCells and follow a change here; the start height, ray length
// and sphere radius do not.
constexpr int kCells = 224;

// Mesh() and Bullet's index array hold pointers into these vectors, so nothing may resize or
// change them once the constructor is done.
struct Grid {
    std::vector<float> Positions;
    std::vector<uint32_t> Indices;
    std::vector<int> IntIndices;
    Grid()
    {
        // The fixed seed repeats the same heights on each run. The distribution's algorithm
        // belongs to the standard library, so another library may give other bumps.
        std::mt19937 rng(42);
        std::uniform_real_distribution<float> bump(-0.3f, 0.3f);
        const int side = kCells + 1;
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c)
                Positions.insert(Positions.end(), {(float)c, bump(rng), (float)r});
        for (int r = 0; r < kCells; ++r)
            for (int c = 0; c < kCells; ++c) {
                // With r = 1 and c = 2: a = 227, b = 228, e = 452, f = 453. Both triangles are
                // wound so that their normals point up, towards the rays; the reverse order would
                // make ClosestHit's back-face filter drop the hits.
                uint32_t a = r * side + c, b = a + 1, e = a + side, f = e + 1;
                Indices.insert(Indices.end(), {a, e, f, a, f, b});
            }
        // Bullet's constructor takes int pointers, hence a signed copy; the largest index, 50624,
        // fits easily.
        IntIndices.assign(Indices.begin(), Indices.end());
    }
    MeshInterface Mesh() const
    {
        return {(uint32_t)Indices.size() / 3, (uint32_t)Positions.size() / 3, Indices.data(), Positions.data()};
    }
};

const Grid& TheGrid()
{
    static Grid g;
    return g;
}

struct Ray {
    tagVECTOR3 o, d;
};

// Each ray starts at height 20 and leans at most 0.5 per axis for one unit down. Directions have
// unit length, so a ray parameter is a distance. Starts near the border may leave the grid and
// miss. Braced values are evaluated left to right, which keeps the order of the random draws
// fixed.
const std::vector<Ray>& Rays()
{
    static std::vector<Ray> rays = [] {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> at(0, kCells), tilt(-0.5f, 0.5f);
        std::vector<Ray> r;
        for (int i = 0; i < 1024; ++i) {
            tagVECTOR3 d = {tilt(rng), -1, tilt(rng)};
            float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            r.push_back({{at(rng), 20, at(rng)}, {d.x / l, d.y / l, d.z / l}});
        }
        return r;
    }();
    return rays;
}

// Centres lie within 0.5 of height zero and the bumps within 0.3, so a sphere of radius 2 always
// reaches the surface.
const std::vector<tagVECTOR3>& Centres()
{
    static std::vector<tagVECTOR3> c = [] {
        std::mt19937 rng(9);
        std::uniform_real_distribution<float> at(0, kCells), up(-0.5f, 0.5f);
        std::vector<tagVECTOR3> v;
        for (int i = 0; i < 1024; ++i)
            v.push_back({at(rng), up(rng), at(rng)});
        return v;
    }();
    return c;
}

tagMATRIX Identity()
{
    tagMATRIX I;
    SetIdentityMatrix(I);
    return I;
}

const Model& TheModel()
{
    static Model m;
    // As a static initialiser, Build runs once, on the first call; later calls return the finished
    // model.
    static bool built = m.Build(TheGrid().Mesh());
    (void)built;
    return m;
}

// Shape keeps a pointer to Array. Array is declared first, so it is built before Shape and
// destroyed after it.
struct BulletMesh {
    btTriangleIndexVertexArray Array;
    std::unique_ptr<btBvhTriangleMeshShape> Shape;
    BulletMesh()
        : Array((int)TheGrid().IntIndices.size() / 3, const_cast<int*>(TheGrid().IntIndices.data()), 3 * sizeof(int),
                (int)TheGrid().Positions.size() / 3, const_cast<float*>(TheGrid().Positions.data()),
                3 * sizeof(float))
    {
        // True asks for the quantized tree, which the constructor builds at once.
        Shape = std::make_unique<btBvhTriangleMeshShape>(&Array, true);
    }
};

BulletMesh& TheBullet()
{
    static BulletMesh b;
    return b;
}

// Culled like the kit: only triangles facing the ray, the closest one.
struct ClosestHit : btTriangleRaycastCallback {
    ClosestHit(const btVector3& from, const btVector3& to)
        : btTriangleRaycastCallback(from, to, kF_FilterBackfaces)
    {
    }
    // The returned fraction becomes Bullet's new limit, so triangles farther along the ray are
    // rejected before they get here.
    btScalar reportHit(const btVector3&, btScalar fraction, int, int) override
    {
        best = std::min(best, fraction);
        return fraction;
    }
    // Fraction of the from-to segment: 1 means no hit, and 0.25 on a segment of 100 units means
    // distance 25.
    btScalar best = 1;
};

// Bullet selects triangles by bounding box, so some handed over lie outside the sphere; the exact
// distance test is made here.
struct SphereFaces : btTriangleCallback {
    tagVECTOR3 c;
    float r;
    int n = 0;
    void processTriangle(btVector3* t, int, int) override
    {
        tagVECTOR3 p = {t[0].x(), t[0].y(), t[0].z()}, q = {t[1].x(), t[1].y(), t[1].z()},
                   s = {t[2].x(), t[2].y(), t[2].z()};
        float u, v;
        ClosestPointOnTriangle(c, p, q, s, u, v);
        // u and v weigh the edges p-q and p-s, which gives back the closest point.
        float x = p.x + u * (q.x - p.x) + v * (s.x - p.x), y = p.y + u * (q.y - p.y) + v * (s.y - p.y),
              z = p.z + u * (q.z - p.z) + v * (s.z - p.z);
        // Squared distances spare the root; the comparison adds 1 or 0, and touching counts as a
        // hit.
        n += (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) + (z - c.z) * (z - c.z) <= r * r;
    }
};

void BM_BuildTree(benchmark::State& state)
{
    for (auto _ : state) {
        // A fresh model per iteration, so its destruction is timed along with the build.
        Model m;
        benchmark::DoNotOptimize(m.Build(TheGrid().Mesh()));
    }
}
BENCHMARK(BM_BuildTree)->Unit(benchmark::kMillisecond);

void BM_BuildBullet(benchmark::State& state)
{
    for (auto _ : state) {
        btTriangleIndexVertexArray a((int)TheGrid().IntIndices.size() / 3, const_cast<int*>(TheGrid().IntIndices.data()),
                                     3 * sizeof(int), (int)TheGrid().Positions.size() / 3,
                                     const_cast<float*>(TheGrid().Positions.data()), 3 * sizeof(float));
        btBvhTriangleMeshShape shape(&a, true);
        benchmark::DoNotOptimize(&shape);
    }
}
BENCHMARK(BM_BuildBullet)->Unit(benchmark::kMillisecond);

void BM_LoadCache(benchmark::State& state)
{
    std::vector<uint8_t> blob;
    // Saved before the loop, so only validation and loading are timed. The blob must outlive each
    // model that adopts its nodes.
    TheModel().Save(blob);
    for (auto _ : state) {
        uint64_t size = ValidateBlob(blob.data(), blob.size(), TheGrid().Mesh());
        // Built, adopted and released in cache mode: the nodes stay the image's.
        iCacheMode = 2;
        {
            Model m;
            m.Build(TheGrid().Mesh());
            benchmark::DoNotOptimize(m.Load(blob.data()) + size);
        }
        // Reset only after the inner block has destroyed the model, and needed so that later
        // builds do not run in cache mode.
        iCacheMode = 0;
    }
}
BENCHMARK(BM_LoadCache)->Unit(benchmark::kMillisecond);

void BM_RayTree(benchmark::State& state)
{
    const Model& m = TheModel();
    const tagMATRIX I = Identity();
    RayCollider ray;
    size_t i = 0;
    for (auto _ : state) {
        const Ray& r = Rays()[i++ % Rays().size()];
        FaceRecord f;
        benchmark::DoNotOptimize(ray.Collide(r.o, r.d, m, I, f));
    }
}
BENCHMARK(BM_RayTree);

void BM_RayBullet(benchmark::State& state)
{
    BulletMesh& b = TheBullet();
    size_t i = 0;
    for (auto _ : state) {
        const Ray& r = Rays()[i++ % Rays().size()];
        // Bullet wants a segment, not a direction. The most slanted ray needs about 25 units to
        // pass below the lowest bump, so 100 is ample.
        btVector3 from(r.o.x, r.o.y, r.o.z), to(r.o.x + 100 * r.d.x, r.o.y + 100 * r.d.y, r.o.z + 100 * r.d.z);
        ClosestHit cb(from, to);
        b.Shape->performRaycast(&cb, from, to);
        benchmark::DoNotOptimize(cb.best);
    }
}
BENCHMARK(BM_RayBullet);

// Solves for the hit with edge vectors and cross products. For a flat triangle (0,0,0), (0,0,1),
// (1,0,1) and a ray straight down from (0.25,20,0.75): det = 1, u = 0.5, w = 0.25, d = 20. A miss
// leaves best at infinity.
void BM_RayBruteForce(benchmark::State& state)
{
    const MeshInterface mi = TheGrid().Mesh();
    size_t i = 0;
    for (auto _ : state) {
        const Ray& r = Rays()[i++ % Rays().size()];
        float best = INFINITY;
        for (uint32_t t = 0; t < mi.nTriangles; ++t) {
            Point v[3];
            mi.Triangle(t, v);
            float e1[3] = {v[1].x - v[0].x, v[1].y - v[0].y, v[1].z - v[0].z};
            float e2[3] = {v[2].x - v[0].x, v[2].y - v[0].y, v[2].z - v[0].z};
            float p[3] = {r.d.y * e2[2] - r.d.z * e2[1], r.d.z * e2[0] - r.d.x * e2[2], r.d.x * e2[1] - r.d.y * e2[0]};
            float det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
            // Zero means the ray is parallel to the triangle or the triangle has no area; dividing
            // would give no usable result. Both signs pass, so there is no culling here.
            if (det == 0)
                continue;
            float s[3] = {r.o.x - v[0].x, r.o.y - v[0].y, r.o.z - v[0].z};
            float u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) / det;
            // Leaves early, before the second cross product is computed.
            if (u < 0 || u > 1)
                continue;
            float q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
            float w = (r.d.x * q[0] + r.d.y * q[1] + r.d.z * q[2]) / det;
            float d = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
            // u and w must lie inside the triangle together, and d must not be behind the origin.
            if (w >= 0 && u + w <= 1 && d >= 0 && d < best)
                best = d;
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_RayBruteForce);

void BM_SphereTree(benchmark::State& state)
{
    const Model& m = TheModel();
    const tagMATRIX I = Identity();
    SphereCollider sphere;
    std::vector<FaceRecord> faces;
    size_t i = 0;
    for (auto _ : state) {
        sphere.Collide(Centres()[i++ % Centres().size()], 2.0f, m, I, faces);
        benchmark::DoNotOptimize(faces.size());
    }
}
BENCHMARK(BM_SphereTree);

void BM_SphereBullet(benchmark::State& state)
{
    BulletMesh& b = TheBullet();
    size_t i = 0;
    for (auto _ : state) {
        SphereFaces cb;
        cb.c = Centres()[i++ % Centres().size()];
        cb.r = 2;
        // The box encloses the sphere: a centre at x = 10 gives 8 to 12. Its half size must match
        // cb.r.
        b.Shape->processAllTriangles(&cb, btVector3(cb.c.x - 2, cb.c.y - 2, cb.c.z - 2),
                                     btVector3(cb.c.x + 2, cb.c.y + 2, cb.c.z + 2));
        benchmark::DoNotOptimize(cb.n);
    }
}
BENCHMARK(BM_SphereBullet);

void BM_SphereBruteForce(benchmark::State& state)
{
    const MeshInterface mi = TheGrid().Mesh();
    size_t i = 0;
    for (auto _ : state) {
        const tagVECTOR3 c = Centres()[i++ % Centres().size()];
        int n = 0;
        for (uint32_t t = 0; t < mi.nTriangles; ++t) {
            Point v[3];
            mi.Triangle(t, v);
            float u, w;
            tagVECTOR3 p = {v[0].x, v[0].y, v[0].z}, q = {v[1].x, v[1].y, v[1].z}, s = {v[2].x, v[2].y, v[2].z};
            ClosestPointOnTriangle(c, p, q, s, u, w);
            float x = p.x + u * (q.x - p.x) + w * (s.x - p.x), y = p.y + u * (q.y - p.y) + w * (s.y - p.y),
                  z = p.z + u * (q.z - p.z) + w * (s.z - p.z);
            // 4 is the squared radius, matching the 2 used in the other two sphere benchmarks.
            n += (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) + (z - c.z) * (z - c.z) <= 4;
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_SphereBruteForce);

} // namespace

BENCHMARK_MAIN();
