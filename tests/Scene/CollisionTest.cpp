// The collision kit against brute force, the manager's queries over loaded
// ".msh" scenes, and the ".ccd" cache: written once, read back, rebuilt when
// damaged, and kept inside the local folder.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <set>

#include "AabbTree.h"
#include "Actor.h"
#include "CameraSet.h"
#include "Colliders.h"
#include "CollisionManager.h"
#include "Env.h"
#include "MshModel.h"
#include "RenderState.h"
#include "SceneFixture.h"

using namespace CollisionKit;
using meshwriter::Bytes;

namespace {

// Owns the vertices and indices of a generated mesh. Mesh() hands out pointers into the two
// vectors, so the result is good only while this object lives and its vectors do not grow.
struct RandomMesh {
    std::vector<float> Positions;
    std::vector<uint32_t> Indices;
    MeshInterface Mesh() const
    {
        MeshInterface mi;
        // Three indices make a triangle and three floats a vertex, so both counts are a third of
        // the vector sizes.
        mi.nTriangles = (uint32_t)Indices.size() / 3;
        mi.nVertices = (uint32_t)Positions.size() / 3;
        mi.pIndices = Indices.data();
        mi.pPositions = Positions.data();
        return mi;
    }
};

// Small triangles scattered through a cube of the given half-size.
RandomMesh MakeMesh(std::mt19937& rng, int nTriangles, float spread, float size = 1.0f)
{
    // The first range places a triangle's centre, the second moves each corner away from it. A
    // small size against a large spread gives scattered triangles that seldom touch.
    std::uniform_real_distribution<float> place(-spread, spread), jitter(-size, size);
    RandomMesh m;
    for (int t = 0; t < nTriangles; ++t) {
        float cx = place(rng), cy = place(rng), cz = place(rng);
        for (int k = 0; k < 3; ++k) {
            m.Positions.insert(m.Positions.end(), {cx + jitter(rng), cy + jitter(rng), cz + jitter(rng)});
            // Corners are not shared: the indices simply run 0, 1, 2 and so on, three for each
            // triangle.
            m.Indices.push_back((uint32_t)m.Indices.size());
        }
    }
    return m;
}

// Random placement with a separate scale on each axis, so a distance in the mesh's own space is
// not the world distance. A negative x scale mirrors the mesh and reverses the winding of its
// triangles in the world.
tagMATRIX RandomMatrix(std::mt19937& rng, bool bMirror)
{
    std::uniform_real_distribution<float> angle(-3, 3), scale(0.5f, 2), move(-3, 3);
    tagMATRIX M;
    ComposeMatrix(M, {move(rng), move(rng), move(rng)}, {angle(rng), angle(rng), angle(rng)},
                  (bMirror ? -1 : 1) * scale(rng), scale(rng), scale(rng));
    return M;
}

void WorldTriangle(const MeshInterface& mi, uint32_t t, const tagMATRIX& M, tagVECTOR3 out[3])
{
    Point p[3];
    mi.Triangle(t, p);
    for (int k = 0; k < 3; ++k)
        TransformPoint(tagVECTOR3{p[k].x, p[k].y, p[k].z}, out[k], M);
}

tagVECTOR3 Sub(tagVECTOR3 a, tagVECTOR3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot3(tagVECTOR3 a, tagVECTOR3 b) { return (double)a.x * b.x + (double)a.y * b.y + (double)a.z * b.z; }
tagVECTOR3 Cross3(tagVECTOR3 a, tagVECTOR3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// World-space ray against every triangle: the nearest facing one.
bool BruteRay(const MeshInterface& mi, const tagMATRIX& M, tagVECTOR3 o, tagVECTOR3 d, float& dist, uint32_t& tri)
{
    bool hit = false;
    // Starts at infinity so that the first hit is nearer than what is held.
    dist = INFINITY;
    for (uint32_t t = 0; t < mi.nTriangles; ++t) {
        tagVECTOR3 v[3];
        WorldTriangle(mi, t, M, v);
        tagVECTOR3 e1 = Sub(v[1], v[0]), e2 = Sub(v[2], v[0]);
        // Skips triangles whose normal does not point against the ray. The negated comparison also
        // drops a result that is not a number. The corners are already in world space, so a
        // mirroring matrix needs no special case here.
        if (!(Dot3(Cross3(e1, e2), d) < 0))
            continue;
        // The Moeller-Trumbore test: u and w are the weights of the two edges at the hit point, tt
        // the position along the ray. With a unit direction tt is the distance.
        tagVECTOR3 p = Cross3(d, e2);
        double det = Dot3(e1, p);
        if (det == 0)
            continue;
        tagVECTOR3 s = Sub(o, v[0]);
        double u = Dot3(s, p) / det;
        tagVECTOR3 q = Cross3(s, e1);
        double w = Dot3(d, q) / det, tt = Dot3(e2, q) / det;
        // The point must lie inside the triangle and not behind the origin. On equal distances the
        // earlier triangle stays, since only a smaller tt replaces it.
        if (u < 0 || w < 0 || u + w > 1 || tt < 0 || tt >= dist)
            continue;
        dist = (float)tt;
        tri = t;
        hit = true;
    }
    return hit;
}

// Brings the triangle into world space first and measures there, because uneven scales would
// distort a distance taken in the mesh's space. The closest point is rebuilt from its two edge
// weights.
double WorldDistance(const MeshInterface& mi, uint32_t t, const tagMATRIX& M, tagVECTOR3 c)
{
    tagVECTOR3 v[3];
    WorldTriangle(mi, t, M, v);
    float u, w;
    ClosestPointOnTriangle(c, v[0], v[1], v[2], u, w);
    tagVECTOR3 x = {v[0].x + u * (v[1].x - v[0].x) + w * (v[2].x - v[0].x),
                    v[0].y + u * (v[1].y - v[0].y) + w * (v[2].y - v[0].y),
                    v[0].z + u * (v[1].z - v[0].z) + w * (v[2].z - v[0].z)};
    tagVECTOR3 dx = Sub(x, c);
    return std::sqrt(Dot3(dx, dx));
}

// Gives a tree as bytes, so that two builds can be compared for equality.
Bytes SavedTree(const Model& m)
{
    std::vector<uint8_t> out;
    m.Save(out);
    return out;
}

} // namespace

TEST(CollisionKit, RaysFindTheClosestFacingTriangleAsBruteForce)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1, 1);
    for (int trial = 0; trial < 12; ++trial) {
        RandomMesh rm = MakeMesh(rng, 300, 4);
        Model model;
        ASSERT_TRUE(model.Build(rm.Mesh()));
        // Every third trial uses a mirrored matrix, where the collider has to reverse its idea of
        // the facing side.
        const tagMATRIX M = RandomMatrix(rng, trial % 3 == 2);
        RayCollider ray;
        int hits = 0;
        for (int i = 0; i < 200; ++i) {
            tagVECTOR3 o = {unit(rng) * 12, unit(rng) * 12, unit(rng) * 12};
            // The target is picked in the mesh's space and moved with the mesh, so the ray heads
            // into the triangles wherever the matrix has put them.
            tagVECTOR3 target = {unit(rng) * 3, unit(rng) * 3, unit(rng) * 3};
            TransformPointInPlace(target, M);
            tagVECTOR3 d = Sub(target, o);
            // Both sides report multiples of the direction's length, so it must be 1 for them to
            // be distances.
            NormalizeVec3(d);
            float bd = 0;
            uint32_t bt = 0;
            const bool expected = BruteRay(rm.Mesh(), M, o, d, bd, bt);
            FaceRecord f{};
            ASSERT_EQ(ray.Collide(o, d, model, M, f), expected) << "trial " << trial << " ray " << i;
            if (expected) {
                ++hits;
                // The tolerance grows with the distance: 0.001 up to 1, then a thousandth of it,
                // such as 0.02 at 20.
                EXPECT_NEAR(f.Distance, bd, 1e-3f * std::max(1.0f, bd));
                if (std::fabs(f.Distance - bd) > 1e-3f) {
                    EXPECT_EQ(f.Triangle, bt);
                }
            }
        }
        // Without enough hits the comparison would only show that both sides agree on misses.
        EXPECT_GT(hits, 10) << "the rays should mostly meet something";
    }
}

TEST(CollisionKit, CullingHitsOnlyTheFrontSide)
{
    // P, Q, R counter-clockwise seen from +z: normal +z, hit by rays going -z.
    std::vector<float> pos = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<uint32_t> idx = {0, 1, 2};
    MeshInterface mi{1, 3, idx.data(), pos.data()};
    Model model;
    ASSERT_TRUE(model.Build(mi));
    EXPECT_FALSE(model.HasTree()) << "one triangle: no tree";
    tagMATRIX I, Mirror;
    SetIdentityMatrix(I);
    ComposeMatrix(Mirror, {0, 0, 0}, {0, 0, 0}, -1, 1, 1);
    RayCollider ray;
    FaceRecord f{};
    EXPECT_TRUE(ray.Collide({0.2f, 0.2f, 5}, {0, 0, -1}, model, I, f));
    EXPECT_FLOAT_EQ(f.Distance, 5);
    // The same line from the other side meets the back of the triangle and must pass through.
    EXPECT_FALSE(ray.Collide({0.2f, 0.2f, -5}, {0, 0, 1}, model, I, f));
    // Mirrored in x the triangle faces -z in the world.
    EXPECT_TRUE(ray.Collide({-0.2f, 0.2f, -5}, {0, 0, 1}, model, Mirror, f));
    EXPECT_FALSE(ray.Collide({-0.2f, 0.2f, 5}, {0, 0, -1}, model, Mirror, f));
    // With culling off, the ray that missed the back side above has to hit it.
    ray.bCulling = false;
    EXPECT_TRUE(ray.Collide({0.2f, 0.2f, -5}, {0, 0, 1}, model, I, f));
}

TEST(CollisionKit, SpheresReportEveryTriangleWithinTheRadius)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(-1, 1);
    for (int trial = 0; trial < 8; ++trial) {
        RandomMesh rm = MakeMesh(rng, 400, 4);
        Model model;
        ASSERT_TRUE(model.Build(rm.Mesh()));
        const tagMATRIX M = RandomMatrix(rng, trial % 2 == 1);
        SphereCollider sphere;
        for (int i = 0; i < 50; ++i) {
            tagVECTOR3 c = {unit(rng) * 4, unit(rng) * 4, unit(rng) * 4};
            TransformPointInPlace(c, M);
            // Radii run from 0.5 to 2.5 in world units and are not scaled with the mesh.
            const float r = 0.5f + 2 * std::fabs(unit(rng));
            std::vector<FaceRecord> faces;
            sphere.Collide(c, r, model, M, faces);
            std::set<uint32_t> got;
            for (const FaceRecord& f : faces) {
                got.insert(f.Triangle);
                EXPECT_NEAR(f.Distance, WorldDistance(rm.Mesh(), f.Triangle, M, c), 1e-3);
            }
            // Goes over the whole mesh and not just the reported faces, so a triangle left out is
            // caught as well as one reported wrongly.
            for (uint32_t t = 0; t < rm.Mesh().nTriangles; ++t) {
                double d = WorldDistance(rm.Mesh(), t, M, c);
                if (std::fabs(d - r) < 1e-4)
                    continue; // on the boundary either answer is right
                EXPECT_EQ(got.count(t), d <= r ? 1u : 0u) << "trial " << trial << " triangle " << t;
            }
        }
    }
}

TEST(CollisionKit, TreesTouchExactlyWhenSomeTrianglePairDoes)
{
    std::mt19937 rng(5);
    int touching = 0, apart = 0;
    for (int trial = 0; trial < 150; ++trial) {
        RandomMesh a = MakeMesh(rng, 25, 3, 0.6f), b = MakeMesh(rng, 25, 3, 0.6f);
        Model ma, mb;
        ASSERT_TRUE(ma.Build(a.Mesh()));
        ASSERT_TRUE(mb.Build(b.Mesh()));
        // The first matrix is not mirrored, the second is in every fourth trial, so pairs of
        // unlike handedness are covered too.
        tagMATRIX A = RandomMatrix(rng, false), B = RandomMatrix(rng, trial % 4 == 0);
        bool expected = false;
        // Tries up to 25 * 25 = 625 triangle pairs in world space and stops at the first that
        // touches, since only the yes or no is compared.
        for (uint32_t i = 0; i < 25 && !expected; ++i)
            for (uint32_t k = 0; k < 25 && !expected; ++k) {
                tagVECTOR3 ta[3], tb[3];
                WorldTriangle(a.Mesh(), i, A, ta);
                WorldTriangle(b.Mesh(), k, B, tb);
                expected = TrianglesIntersect(ta, tb);
            }
        AABBTreeCollider collider;
        EXPECT_EQ(collider.Collide(ma, A, mb, B), expected) << "trial " << trial;
        (expected ? touching : apart)++;
    }
    // Both answers must turn up often enough; a collider that gave one constant answer could
    // otherwise agree by chance.
    EXPECT_GT(touching, 10);
    EXPECT_GT(apart, 10);
}

TEST(CollisionKit, BuiltTreesHoldTheirTrianglesAndRebuildAlike)
{
    std::mt19937 rng(3);
    // The second case strains rounding: near 5000 neighbouring floats are about 0.0005 apart, so
    // triangles of size 0.001 cover only a few steps and their boxes must still enclose them.
    struct {
        const char* name;
        float spread, size, offset;
    } const cases[] = {{"scattered", 4, 1, 0}, {"far from the origin", 0.01f, 0.001f, 5000}, {"tiny", 1e-3f, 1e-4f, 0}};
    for (const auto& c : cases) {
        RandomMesh rm = MakeMesh(rng, 500, c.spread, c.size);
        for (float& p : rm.Positions)
            p += c.offset;
        // A flat piece as well: every z the same.
        for (size_t i = 2; i < 30; i += 3)
            rm.Positions[i] = c.offset;
        Model a, b;
        ASSERT_TRUE(a.Build(rm.Mesh()));
        ASSERT_TRUE(b.Build(rm.Mesh()));
        Bytes blob = SavedTree(a);
        // A tree over 500 triangles has 499 nodes. By the sizes the cache tests below use, that is
        // 28 + 20 * 499 = 10008 bytes.
        EXPECT_EQ(blob.size(), BlobSize(500)) << c.name;
        EXPECT_EQ(blob, SavedTree(b)) << c.name << ": the build is deterministic";
        // Validation returns the number of bytes it accepted, so equality with the size means the
        // whole blob fits this mesh.
        EXPECT_EQ(ValidateBlob(blob.data(), blob.size(), rm.Mesh()), blob.size()) << c.name << ": boxes hold";
    }
}

TEST(CollisionKit, InvalidMeshesBuildNoModel)
{
    std::vector<float> pos = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    // With four vertices the last valid index is 3, so the final 4 is one too many.
    std::vector<uint32_t> idx = {0, 1, 2, 1, 3, 4};
    Model m;
    EXPECT_FALSE(m.Build({2, 4, idx.data(), pos.data()})) << "index past the vertices";
    // The index is repaired before the coordinate is spoiled, so each refusal has a single cause.
    idx[5] = 2;
    pos[4] = NAN;
    EXPECT_FALSE(m.Build({2, 4, idx.data(), pos.data()})) << "not a number";
    pos[4] = 0;
    EXPECT_FALSE(m.Build({0, 4, idx.data(), pos.data()}));
    // The same arrays build once both values are mended, and on the same object that refused them
    // before.
    EXPECT_TRUE(m.Build({2, 4, idx.data(), pos.data()}));
}

TEST(CollisionCachePath, ReplacesTheLastExtensionAndStaysInside)
{
    // A dot in a folder name is no extension, so "data/v1.2/scene" just gets ".ccd" added.
    // Backslashes become slashes, a leading slash is dropped, and a path with a ".." part gets no
    // cache.
    struct {
        const char* in;
        const char* out; // null: no cache
    } const cases[] = {
        {"data/a/scene.msh", "data/a/scene.ccd"},
        {"data/v1.2/scene", "data/v1.2/scene.ccd"},
        {"data\\a\\Scene.MSH", "data/a/Scene.ccd"},
        {"/abs/x.msh", "abs/x.ccd"},
        {"../x.msh", nullptr},
        {"a/../../x.msh", nullptr},
        {"data/..", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        char out[260] = "untouched";
        bool ok = MakeCachePath(c.in, out, sizeof(out));
        EXPECT_EQ(ok, c.out != nullptr) << c.in;
        if (ok && c.out) {
            EXPECT_STREQ(out, c.out) << c.in;
        }
    }
    std::string longPath(300, 'a');
    char out[260];
    // A path too long for the buffer is refused instead of cut, as a cut name could stand for
    // another scene's cache.
    EXPECT_FALSE(MakeCachePath(longPath.c_str(), out, sizeof(out)));
}

// Meshes under root/ (the current folder), the local folder local/.
class CollisionSceneTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before going on.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(tmp.MakeDir("root/data/a"));
        ASSERT_TRUE(tmp.MakeDir("local"));
        // Scenes are loaded by relative paths, which resolve against root/. Caches go to its
        // sibling local/, so a file written to the wrong side shows up.
        cwd = std::make_unique<ScopedCurrentDir>(tmp.File("root"));
        SetLocalDir(tmp.File("local/"));
        bCollisionEnabled = 1;
        bCcdOptimize = 1;
        pCollisionManager = new CCollisionManager;
    }
    // The manager goes first, while the folders and the base setup still stand. The local folder
    // is cleared so the next test does not inherit it, and the former current folder is restored
    // before the base class tears down.
    void TearDown() override
    {
        delete pCollisionManager;
        pCollisionManager = nullptr;
        OSEnv.szLocalDir[0] = 0;
        cwd.reset();
        SceneTest::TearDown();
    }
    void SetLocalDir(const std::string& dir) { StrCopyLocal(dir); }
    static void StrCopyLocal(const std::string& dir)
    {
        std::snprintf(OSEnv.szLocalDir, sizeof(OSEnv.szLocalDir), "%s", dir.c_str());
    }
    void WriteScene(const std::string& rel, const meshwriter::Msh& d) const
    {
        // Creates the parent folders, so a test can name a scene at any depth. An existing scene
        // of that name is overwritten, which some tests use to change the mesh under an existing
        // cache.
        std::filesystem::create_directories(std::filesystem::path(tmp.File("root/" + rel)).parent_path());
        ASSERT_TRUE(meshwriter::WriteFile(tmp.File("root/" + rel), meshwriter::WriteMsh(d)));
    }
    Bytes ReadLocal(const std::string& rel) const
    {
        std::string s = tmp.Read("local/" + rel);
        return Bytes(s.begin(), s.end());
    }
    void WriteLocal(const std::string& rel, const Bytes& b) const
    {
        ASSERT_TRUE(tmp.Write("local/" + rel, std::string(b.begin(), b.end())));
    }
    // The blobs of every node's tree in node order, as a fresh build makes them.
    static Bytes FreshCache(const tagMSHMODEL* m)
    {
        Bytes out;
        for (const tagMSHNODE* n = m->pNodes; n; n = n->pNext)
            if (n->pCollisionModel) {
                // Builds from the mesh the node holds and not from the cache file, which makes the
                // bytes independent of what was read. Save appends, so the blobs line up one after
                // another.
                Model fresh;
                EXPECT_TRUE(fresh.Build(static_cast<Model*>(n->pCollisionModel)->Mesh));
                fresh.Save(out);
            }
        return out;
    }
    // Distances of a fan of rays into the first node, -1 for a miss.
    static std::vector<float> Probe(tagMSHMODEL* m)
    {
        std::vector<float> d;
        for (int i = 0; i < 25; ++i) {
            // A 5 by 5 fan from -0.4 to 0.4 in steps of 0.2: ray 7 goes through x = 0, y = -0.2.
            float x = (i % 5 - 2) * 0.2f, y = (i / 5 - 2) * 0.2f, dist = -1;
            // Comes from -z first and then from +z, because culling lets only one side of the grid
            // be hit.
            for (float dir : {1.0f, -1.0f})
                if (pCollisionManager->RayCast({x, y, -5 * dir}, {0, 0, dir}, m->pNodes, &dist, nullptr))
                    break;
            d.push_back(dist);
        }
        return d;
    }
    std::unique_ptr<ScopedCurrentDir> cwd;
};

TEST_F(CollisionSceneTest, FirstLoadWritesTheCacheTheSecondBuildsNone)
{
    WriteScene("data/a/scene.msh", meshwriter::Scene(24));
    tagMSHMODEL* m = LoadMshModel("data/a/scene.msh");
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->pCollision, nullptr);
    EXPECT_EQ(m->nCollisionNodes, 3u);
    Bytes cache = ReadLocal("data/a/scene.ccd");
    // Each of the three nodes has two triangles and so a tree of one 20-byte node plus 28 fixed
    // bytes: 3 * 48 = 144.
    EXPECT_EQ(cache.size(), 3 * (28 + 20 * 1u)) << "one blob of one node per two-triangle node";
    EXPECT_EQ(cache, FreshCache(m));
    EXPECT_FALSE(tmp.Exists("root/data/a/scene.ccd")) << "nothing written into the data tree";
    FreeMshModel(m);

    WriteScene("data/a/grid.msh", meshwriter::Grid(8));
    m = LoadMshModel("data/a/grid.msh");
    ASSERT_NE(m, nullptr);
    const std::vector<float> built = Probe(m);
    // An 8 by 8 grid has 2 * 64 = 128 triangles and 127 tree nodes, which makes 28 + 20 * 127 =
    // 2568 bytes.
    EXPECT_EQ(ReadLocal("data/a/grid.ccd").size(), 28 + 20 * 127u);
    FreeMshModel(m);

    // The count runs on over all builds, so it is taken right before the second load and compared
    // afterwards.
    const uint64_t builds = TreeBuildCount();
    m = LoadMshModel("data/a/grid.msh");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(TreeBuildCount(), builds) << "the trees came from the cache";
    // The distances must be exactly equal, not just close: the cached tree has to behave as the
    // built one did.
    EXPECT_EQ(Probe(m), built);
    EXPECT_EQ(iCacheMode, 0);
    FreeMshModel(m);
    EXPECT_EQ(iCacheMode, 0);
}

TEST_F(CollisionSceneTest, DamagedCachesAreRebuiltAndRewritten)
{
    const int cells = 6;
    // Six cells a side give 72 triangles and 71 nodes, so the intact file is 28 + 20 * 71 = 1448
    // bytes.
    const uint32_t T = 2 * cells * cells, n = T - 1;
    WriteScene("data/a/grid.msh", meshwriter::Grid(cells));
    tagMSHMODEL* m = LoadMshModel("data/a/grid.msh");
    ASSERT_NE(m, nullptr);
    const Bytes good = ReadLocal("data/a/grid.ccd");
    ASSERT_EQ(good.size(), 28 + 20 * n);
    const std::vector<float> built = Probe(m);
    FreeMshModel(m);

    // Finds the offset of the first link that names a triangle. Nodes of 20 bytes follow a 4-byte
    // count, with their two links at bytes 12 and 16; a set low bit marks a leaf. The result 0 for
    // none cannot be mistaken for a link, as the first one lies at 16.
    auto firstLeaf = [&](const Bytes& b) {
        for (uint32_t i = 0; i < n; ++i)
            for (size_t at : {4 + 20 * i + 12, 4 + 20 * i + 16})
                if (meshwriter::GetU32(b, at) & 1)
                    return at;
        return size_t(0);
    };
    // Each case breaks one rule of the format. Links must go forward and be multiples of the node
    // size, which 22 is not. A leaf holds twice the triangle number plus 1, so 72 * 2 + 1 = 145
    // names the triangle just past the last, 71. The last case leaves the bytes intact and changes
    // the mesh instead.
    struct {
        const char* name;
        std::function<Bytes(Bytes)> damage;
        bool bMoveVertex = false;
    } const cases[] = {
        {"cut", [](Bytes b) { return meshwriter::Cut(b, b.size() - 1); }},
        {"extra byte", [](Bytes b) { b.push_back(0); return b; }},
        {"count", [](Bytes b) { meshwriter::PutU32(b, 0, 5); return b; }},
        {"backward link", [](Bytes b) { meshwriter::PutU32(b, 4 + 12, 0); return b; }},
        {"link off the node grid", [](Bytes b) { meshwriter::PutU32(b, 4 + 12, 22); return b; }},
        {"leaf past the triangles",
         [&](Bytes b) { meshwriter::PutU32(b, firstLeaf(b), T * 2 + 1); return b; }},
        {"not a number", [&](Bytes b) { meshwriter::PutF32(b, 4 + 20 * n, NAN); return b; }},
        {"moved vertex", [](Bytes b) { return b; }, true},
    };
    for (const auto& c : cases) {
        meshwriter::Msh d = meshwriter::Grid(cells);
        if (c.bMoveVertex)
            d.Nodes[0].Vertices[9].x = 0.3f; // off the plane the boxes were made for
        // The scene is written anew for each case, so a case starts from a plain grid whatever the
        // one before it did.
        WriteScene("data/a/grid.msh", d);
        WriteLocal("data/a/grid.ccd", c.damage(good));
        const uint64_t builds = TreeBuildCount();
        m = LoadMshModel("data/a/grid.msh");
        ASSERT_NE(m, nullptr) << c.name;
        // Checked before FreshCache is called, since that builds trees of its own and would add to
        // the count.
        EXPECT_EQ(TreeBuildCount(), builds + 1) << c.name << ": rebuilt";
        EXPECT_EQ(ReadLocal("data/a/grid.ccd"), FreshCache(m)) << c.name;
        // A moved vertex changes the surface itself, so the distances of the flat grid no longer
        // apply.
        if (!c.bMoveVertex) {
            EXPECT_EQ(Probe(m), built) << c.name;
        }
        EXPECT_NE(LogText().find("collision cache does not match"), std::string::npos) << c.name;
        FreeMshModel(m);
    }
}

TEST_F(CollisionSceneTest, CachesStayInTheLocalFolderOrAreNotWritten)
{
    // The folder has to exist for the paths through "sub/.." to open at all.
    std::filesystem::create_directories(tmp.File("root/sub"));
    WriteScene("x.msh", meshwriter::Grid(2));
    WriteScene("data/v1.2/scene", meshwriter::Grid(2));
    // An absolute path is mirrored below the local folder without its leading slash. A path with
    // ".." gets no cache even where it leads back into the current folder, as "sub/../x.msh" does.
    struct {
        std::string path;
        std::string cache; // empty: none written
    } const cases[] = {
        {"data/v1.2/scene", "data/v1.2/scene.ccd"},
        {tmp.File("root/x.msh"), tmp.File("root/x.ccd").substr(1)},
        {"sub/../x.msh", ""},
        {"sub/../../root/x.msh", ""},
    };
    for (const auto& c : cases) {
        // The local folder is emptied for each case, so the file count below belongs to this case
        // alone.
        std::filesystem::remove_all(tmp.File("local"));
        std::filesystem::create_directories(tmp.File("local"));
        tagMSHMODEL* m = LoadMshModel(c.path.c_str());
        ASSERT_NE(m, nullptr) << c.path;
        ASSERT_EQ(m->nCollisionNodes, 1u) << c.path << ": trees are built either way";
        float dist = 0;
        // Either direction will do, since the winding decides which side of the grid can be hit.
        EXPECT_TRUE(pCollisionManager->RayCast({0.1f, 0.1f, -5}, {0, 0, 1}, m->pNodes, &dist, nullptr) ||
                    pCollisionManager->RayCast({0.1f, 0.1f, 5}, {0, 0, -1}, m->pNodes, &dist, nullptr))
            << c.path;
        FreeMshModel(m);
        size_t files = 0;
        // Counts only regular files, so folders made on the way to a cache do not matter.
        for (auto& e : std::filesystem::recursive_directory_iterator(tmp.File("local")))
            files += e.is_regular_file();
        EXPECT_EQ(files, c.cache.empty() ? 0u : 1u) << c.path;
        if (!c.cache.empty()) {
            EXPECT_TRUE(tmp.Exists("local/" + c.cache)) << c.path;
        }
    }
    EXPECT_FALSE(tmp.Exists("x.ccd")) << "never beside the data tree";
    EXPECT_FALSE(tmp.Exists("root/x.ccd"));
    EXPECT_FALSE(tmp.Exists("root/data/v1.2/scene.ccd"));

    // A local folder that cannot be written: no cache, queries still work.
    StrCopyLocal("/proc/no-such-folder/");
    tagMSHMODEL* m = LoadMshModel("x.msh");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->nCollisionNodes, 1u);
    FreeMshModel(m);
}

TEST_F(CollisionSceneTest, SmallNodesGetNoCollisionAndQueriesSkipThem)
{
    // Cuts the first node down to a single triangle. Its vertices, indices, group counts and
    // collision indices must shrink together to keep the scene consistent.
    meshwriter::Msh d = meshwriter::Scene(24);
    d.Nodes[0].Vertices.pop_back();
    d.Nodes[0].Indices = {0, 1, 2};
    d.Groups[0].nPrimitives = d.Groups[0].nCount = 1;
    d.CollisionIndices.erase(d.CollisionIndices.begin() + 3, d.CollisionIndices.begin() + 6);
    WriteScene("data/a/scene.msh", d);
    tagMSHMODEL* m = LoadMshModel("data/a/scene.msh");
    ASSERT_NE(m, nullptr);
    tagMSHNODE* small = &m->pNodes[0];
    EXPECT_TRUE(small->dwFlags & MSH_NO_COLLISION);
    EXPECT_EQ(small->pCollisionModel, nullptr);
    EXPECT_EQ(m->nCollisionNodes, 2u);
    tagMSHNODE* found[8];
    // A radius of 100 reaches the whole scene, so the small node can be absent only because it has
    // no tree.
    int nFound = pCollisionManager->FindNodesNearPoint({0, 0, 0}, 100, nullptr, found, 8);
    EXPECT_EQ(nFound, 2);
    for (int i = 0; i < nFound; ++i) {
        EXPECT_NE(found[i], small);
        EXPECT_TRUE(found[i]->dwQueryMarks & CD_MARK_NEAR);
    }
    // Sets a stale mark by hand: a ray cast has to clear it even on a node it cannot test.
    small->dwQueryMarks = CD_MARK_HIT;
    float dist;
    EXPECT_EQ(pCollisionManager->RayCast({0, 0, -5}, {0, 0, 1}, small, &dist, nullptr), 0);
    EXPECT_EQ(small->dwQueryMarks & CD_MARK_HIT, 0u);
    EXPECT_EQ(pCollisionManager->SphereNearest({0, 0, 0}, 100, small, &dist, nullptr), 0);
    EXPECT_EQ(pCollisionManager->FindNodesNearPoint({0, 0, 0}, 100, nullptr, found, 1), 1) << "max honoured";
    FreeMshModel(m);
}

TEST_F(CollisionSceneTest, NearPointUsesThePreCheckOfTwoSpheres)
{
    WriteScene("data/a/grid.msh", meshwriter::Grid(2));
    tagMSHMODEL* m = LoadMshModel("data/a/grid.msh");
    ASSERT_NE(m, nullptr);
    tagMSHNODE* n = m->pNodes;
    // Centre and radius are set by hand to give round numbers. The spheres meet while the centres
    // are less than 1 + 1 = 2 apart, so 1.9 is found and 2.1 is not. The grid itself reaches only
    // to x = 0.5, so at 1.9 it is the bounding sphere that counts, not the triangles.
    n->vCenter = {0, 0, 0, 1};
    n->fRadius = 1;
    tagMSHNODE* found[2];
    EXPECT_EQ(pCollisionManager->FindNodesNearPoint({1.9f, 0, 0}, 1, nullptr, found, 2), 1);
    EXPECT_EQ(pCollisionManager->FindNodesNearPoint({2.1f, 0, 0}, 1, nullptr, found, 2), 0);
    EXPECT_EQ(n->dwQueryMarks & CD_MARK_NEAR, 0u) << "a node left behind loses its mark";
    FreeMshModel(m);
}

TEST_F(CollisionSceneTest, SpheresGiveNearestAndFarthestPoints)
{
    WriteScene("data/a/grid.msh", meshwriter::Grid(4));
    tagMSHMODEL* m = LoadMshModel("data/a/grid.msh");
    ASSERT_NE(m, nullptr);
    // The grid stands in the world plane z = 0 over x, y in [-0.5, 0.5].
    float lo = 0, hi = 0;
    tagVECTOR4 pl{}, ph{};
    // The centre is 0.3 in front of the plane, so the nearest point is straight across at (0.1,
    // 0.1, 0). The sphere cuts the plane in a circle of radius sqrt(0.36 - 0.09), about 0.52, and
    // the farthest point is searched within it.
    ASSERT_TRUE(pCollisionManager->SphereNearestFarthest({0.1f, 0.1f, -0.3f}, 0.6f, m->pNodes, &lo, &hi, &pl, &ph));
    EXPECT_NEAR(lo, 0.3f, 1e-4f);
    EXPECT_NEAR(pl.x, 0.1f, 1e-4f);
    EXPECT_NEAR(pl.y, 0.1f, 1e-4f);
    EXPECT_NEAR(pl.z, 0.0f, 1e-4f);
    EXPECT_LE(hi, 0.6f);
    EXPECT_GT(hi, 0.5f);
    // 0.09 is the squared distance to the plane, so the reported farthest point must lie as far
    // away as the reported distance says.
    EXPECT_NEAR(std::sqrt((ph.x - 0.1f) * (ph.x - 0.1f) + (ph.y - 0.1f) * (ph.y - 0.1f) + 0.09f), hi, 1e-4f);
    EXPECT_TRUE(m->pNodes->dwQueryMarks & CD_MARK_HIT);
    float only = 0;
    EXPECT_TRUE(pCollisionManager->SphereNearest({0.1f, 0.1f, -0.3f}, 0.6f, m->pNodes, &only, nullptr));
    // The single queries must give exactly what the combined one gave, with no tolerance.
    EXPECT_EQ(only, lo);
    EXPECT_TRUE(pCollisionManager->SphereFarthest({0.1f, 0.1f, -0.3f}, 0.6f, m->pNodes, &only, nullptr));
    EXPECT_EQ(only, hi);
    // A radius of 0.2 does not reach a plane 0.3 away.
    EXPECT_FALSE(pCollisionManager->SphereNearest({0.1f, 0.1f, -0.3f}, 0.2f, m->pNodes, &only, nullptr));
    FreeMshModel(m);
}

TEST_F(CollisionSceneTest, APickRayHitsWhatIsDrawnAndMissesWhatIsCulled)
{
    // The renderer's default: clockwise faces are the front.
    glFrontFace(GL_CW);
    // RenderState holds the same winding as GL, so code that reads either one sees the same front
    // side.
    RenderState.dwFrontFace = GL_CW;
    int lit = 0;
    for (bool flipped : {false, true}) {
        WriteScene("data/a/grid.msh", meshwriter::Grid(4, flipped));
        CActor actor("data/a/grid.msh");
        ASSERT_NE(actor.pModel, nullptr);
        // The update sets the world matrix that the draw call below is given.
        actor.Update(0);
        Clear();
        actor.pfnDraw(actor.pModel, 0, actor.mWorld, 0xFFFFFFFF, 0);
        const int px = 35, py = 38;
        // Turns the pixel's centre into clip coordinates, so the ray passes exactly through the
        // pixel that is read. With a width of 64, pixel 35 would give 35.5 / 32 - 1 = 0.109.
        const float x = (px + 0.5f) / (kWidth / 2) - 1, y = (py + 0.5f) / (kHeight / 2) - 1;
        // The picture was cleared to opaque black, so any other colour means the grid was drawn
        // there. The ray must hit in just that case.
        const bool drawn = gl->ReadPixel(px, py) != 0xFF000000u;
        lit += drawn;
        auto* m = static_cast<tagMSHMODEL*>(actor.pModel);
        float dist = 0;
        tagVECTOR4 tri[3];
        // The eye looks along +z with the identity projection.
        EXPECT_EQ(pCollisionManager->RayCast({x, y, -10}, {0, 0, 1}, m->pNodes, &dist, tri) != 0, drawn)
            << (flipped ? "flipped" : "plain");
        if (drawn) {
            // The ray starts at z = -10 and the grid stands at z = 0.
            EXPECT_NEAR(dist, 10, 1e-4f);
            EXPECT_EQ(tri[0].w, 1.0f);
        }
    }
    EXPECT_EQ(lit, 1) << "one winding is drawn, the other culled";
}

TEST_F(CollisionSceneTest, DisabledCollisionRegistersNothing)
{
    WriteScene("data/a/grid.msh", meshwriter::Grid(2));
    // Must be switched off before the load, because the trees are built while the model loads.
    bCollisionEnabled = 0;
    tagMSHMODEL* m = LoadMshModel("data/a/grid.msh");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->pCollision, nullptr);
    EXPECT_EQ(pCollisionManager->pMeshes->nCount, 0);
    FreeMshModel(m);
    bCollisionEnabled = 1;
    // Actors carry no collision model of their own: the actor tests find nothing.
    CActor a, b;
    EXPECT_EQ(pCollisionManager->TestActors(&a, &b), 0);
    EXPECT_EQ(b.iHit, 0);
}

TEST_F(CollisionSceneTest, TheManagerGoingFirstLeavesModelsSafeToFree)
{
    WriteScene("data/a/grid.msh", meshwriter::Grid(3));
    tagMSHMODEL* m = LoadMshModel("data/a/grid.msh");
    ASSERT_NE(m, nullptr);
    // Deleting the manager has to reset the pointers that models hold to its records and trees.
    // Otherwise FreeMshModel below would follow them into freed memory.
    delete pCollisionManager;
    pCollisionManager = nullptr;
    EXPECT_EQ(m->pCollision, nullptr);
    EXPECT_EQ(m->pNodes->pCollisionModel, nullptr);
    FreeMshModel(m);
    // Leaves a manager in place, as SetUp did.
    pCollisionManager = new CCollisionManager;
}

TEST_F(CollisionSceneTest, TheFollowCameraPullsInToAWallOfAScene)
{
    CCameraSet cameras;
    pCameraSet = &cameras;
    pCamera = &cameras.Cameras[0];
    pCamera->iFollowMode = 7; // straight behind, level
    // The eye stands fFollowDistance times fDistanceFactor behind the actor: 4 units back from z =
    // 2 is z = -2.
    pCamera->fFollowDistance = 4;
    pCamera->fDistanceFactor = 1;
    pCamera->fLookX = pCamera->fLookHeight = pCamera->fLookZ = 0;
    // With the springs and the look offsets at 0, a single Follow call ends at a position that can
    // be worked out by hand.
    for (float& s : cameras.fSprings)
        s = 0;
    // Facing +z the actor has the camera behind it at z = 2 - 4; the wall
    // stands across at z = 0.
    CActor target;
    target.vPosition = {0.1f, 0.1f, 2, 1};
    target.vRotation.y = 1.5707964f;
    int pulled = 0;
    for (bool flipped : {false, true}) {
        // Each round writes the wall over the last one with the other winding; the previous wall
        // actor is gone by then.
        WriteScene("data/a/wall.msh", meshwriter::Grid(4, flipped));
        CActor wall("data/a/wall.msh");
        ASSERT_NE(wall.pModel, nullptr);
        wall.Update(0);
        // Reset before each call, so both windings start from the same camera state.
        cameras.bFirstFollow = 0;
        cameras.Follow(&target, 0, 0);
        const float z = pCamera->vEye.z;
        // An eye at z = 0 has been pulled in to the wall. Otherwise it must be at the full
        // distance, z = -2, as if no wall stood there.
        if (std::fabs(z) < 1e-3f)
            ++pulled;
        else
            EXPECT_NEAR(z, -2, 1e-3f) << "seen from behind the wall is no wall";
        // The pull goes along the line of sight, which is level and parallel to z, so x stays the
        // actor's.
        EXPECT_NEAR(pCamera->vEye.x, 0.1f, 1e-3f);
    }
    EXPECT_EQ(pulled, 1) << "the eye moves in to the wall that faces it";
    // Both globals point into the local camera set and are cleared before it goes out of scope.
    pCamera = nullptr;
    pCameraSet = nullptr;
}
