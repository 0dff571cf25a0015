// The loaders' pure parse over written files, cut and damaged: a model or
// null, never a fault (the sanitizer build runs these too).
#include <gtest/gtest.h>

#include <functional>

#include "CollisionManager.h"
#include "FrameFactor.h"
#include "M2sModel.h"
#include "M3sModel.h"
#include "M5sModel.h"
#include "MeshWriter.h"
#include "MshModel.h"
#include "Sky.h"
#include "Timer.h"
#include "Log.h"
#include "TempDir.h"
#include "Env.h"
#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>

using namespace meshwriter;

namespace {

// Parses, runs the axis fix where the format has one, and frees, so that a bad count or range the
// parser let through is also met by the code that walks the tables. The result is true if the
// parse gave a model.
bool ParseAndFree(char kind, const Bytes& b)
{
    switch (kind) {
    case '3': {
        tagM3SMODEL* m = ParseM3sModel(b.data(), b.size(), "data/m/t.m3s");
        if (m)
            FixM3sAxes(m);
        // Free is called for a failed parse too, so the Free functions have to accept null.
        FreeM3sModel(m);
        return m != nullptr;
    }
    case '2': {
        tagM2SMODEL* m = ParseM2sModel(b.data(), b.size(), "data/m/t.m2s");
        if (m)
            FixM2sAxes(m);
        FreeM2sModel(m);
        return m != nullptr;
    }
    case '5': {
        tagM5SMODEL* m = ParseM5sModel(b.data(), b.size(), "data/m/t.m5s");
        if (m)
            FixM5sAxes(m);
        FreeM5sModel(m);
        return m != nullptr;
    }
    default: {
        tagMSHMODEL* m = ParseMshModel(b.data(), b.size(), "data/m/t.msh");
        FreeMshModel(m);
        return m != nullptr;
    }
    }
}

// Gives the undamaged file of a format. The '3' and '2' kinds share the same cube, and any letter
// not listed, such as 'h', means an msh scene with 24-byte vertices.
Bytes Stock(char kind)
{
    switch (kind) {
    case '3': return WriteM3s(Cube());
    case '2': return WriteM2s(Cube());
    case '5': return WriteM5s(Strip());
    default: return WriteMsh(Scene(24));
    }
}

// A log in a temporary folder, read back without CRs.
struct TempDirLog {
    // The order of members matters: the folder must exist before the log opens its file in it. On
    // the way out the destructor body deletes the log first, and the folder goes afterwards. The
    // struct owns the log, so it must not be copied.
    TempDir tmp;
    CLog* log = new CLog(tmp.File("mesh.log.txt").c_str(), LOG_BANNER);
    ~TempDirLog() { delete log; }
    std::string Text() const
    {
        std::string t = tmp.Read("mesh.log.txt");
        t.erase(std::remove(t.begin(), t.end(), '\r'), t.end());
        return t;
    }
};

} // namespace

TEST(MeshParse, EveryPrefixOfEveryFormatLoadsOrFailsCleanly)
{
    for (char kind : {'3', '2', '5', 'h'}) {
        Bytes b = Stock(kind);
        EXPECT_TRUE(ParseAndFree(kind, b)) << kind;
        // The step of 7 is odd, so the cuts fall at 0, 3, 2 and 1 bytes into a 4-byte word in
        // turn, and the first one is an empty file. The result is ignored, since a shortened file
        // may load or fail; what counts is that nothing faults.
        for (size_t n = 0; n < b.size(); n += 7)
            ParseAndFree(kind, Cut(b, n));
    }
}

TEST(MeshParse, DamagedFields)
{
    const float kNan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        char kind;
        // A std::function and not a plain pointer, because the NaN case captures a local variable.
        // Offsets are worked out from the stock file: in the index case, header, one material, one
        // 32-byte batch and 24 vertices of 32 bytes come before the first index, which becomes 48
        // although there are only 24 vertices.
        std::function<void(Bytes&)> damage;
        int iLoads; // 1 a model, 0 null, -1 either (what the cut counts leave decides)
    } const cases[] = {
        {"m3s vertex count all ones", '3', [](Bytes& b) { PutU32(b, M3S_VERTEX_COUNT, 0xFFFFFFFF); }, -1},
        {"m3s index count all ones", '3', [](Bytes& b) { PutU32(b, M3S_INDEX_COUNT, 0xFFFFFFFF); }, 0},
        {"m3s material count all ones", '3', [](Bytes& b) { PutU32(b, M3S_MATERIAL_COUNT, 0xFFFFFFFF); }, -1},
        {"m3s batch count all ones", '3', [](Bytes& b) { PutU32(b, M3S_BATCH_COUNT, 0xFFFFFFFF); }, -1},
        {"m3s node count all ones", '3', [](Bytes& b) { PutU32(b, M3S_NODE_COUNT, 0xFFFFFFFF); }, 1},
        {"m3s frame count not F", '3', [](Bytes& b) { PutU32(b, M3S_FRAME_COUNT, 3); }, 0},
        {"m3s frame time NaN", '3', [&](Bytes& b) { PutF32(b, 52, kNan); }, 0},
        {"m3s end 1e30, frame time 1e-30", '3',
         [](Bytes& b) {
             PutF32(b, 48, 1e30f);
             // 1e30 / 1e-30 is 1e60, beyond the float range, so the division gives infinity and no
             // usable frame count.
             PutF32(b, 52, 1e-30f);
         },
         0},
        {"m3s index past the vertices", '3',
         [](Bytes& b) { PutU32(b, M3S_HEADER_SIZE + MESH_MATERIAL_SIZE + 32 + 24 * 32, 0x00000030); }, 0},
        {"m2s vertex count all ones", '2', [](Bytes& b) { PutU32(b, M3S_VERTEX_COUNT, 0xFFFFFFFF); }, -1},
        {"m5s bone count all ones", '5', [](Bytes& b) { PutU32(b, M5S_BONE_COUNT, 0xFFFFFFFF); }, 1},
        {"m5s frame count not F", '5', [](Bytes& b) { PutU32(b, M5S_FRAME_COUNT, 9); }, 0},
        {"msh stride 20", 'h', [](Bytes& b) { PutU32(b, MSH_STRIDE, 20); }, 0},
        {"msh node count all ones", 'h', [](Bytes& b) { PutU32(b, MSH_NODE_COUNT, 0xFFFFFFFF); }, 1},
        {"msh group count all ones", 'h', [](Bytes& b) { PutU32(b, MSH_GROUP_COUNT, 0xFFFFFFFF); }, -1},
        {"msh material count all ones", 'h', [](Bytes& b) { PutU32(b, MSH_MATERIAL_COUNT, 0xFFFFFFFF); }, -1},
        {"msh vertex count all ones", 'h', [](Bytes& b) { PutU32(b, MSH_VERTEX_COUNT, 0xFFFFFFFF); }, -1},
        {"msh collision index count all ones", 'h',
         [](Bytes& b) { PutU32(b, MSH_COLLISION_INDEX_COUNT, 0xFFFFFFFF); }, 1},
        {"msh more animated nodes than counted", 'h', [](Bytes& b) { PutU32(b, MSH_ANIMATED_COUNT, 0); }, 0},
        {"msh animated nodes without frames", 'h', [](Bytes& b) { PutU32(b, MSH_FRAMES_PER_NODE, 0); }, 0},
        {"msh frames per node all ones", 'h', [](Bytes& b) { PutU32(b, MSH_FRAMES_PER_NODE, 0xFFFFFFFF); }, 1},
    };
    for (const Case& c : cases) {
        // A fresh file for each case, so that damage never adds up.
        Bytes b = Stock(c.kind);
        c.damage(b);
        bool bLoaded = ParseAndFree(c.kind, b);
        // Cases marked -1 still run for the sake of faults; only their result is left open.
        if (c.iLoads >= 0) {
            EXPECT_EQ(bLoaded, c.iLoads == 1) << c.what;
        }
    }
}

TEST(MeshParse, CountsAreCutToTheWholeRecordsThatRemain)
{
    // A file that ends inside the batch table keeps no batch and nothing after.
    Bytes b = Cut(WriteM3s(Cube()), M3S_HEADER_SIZE + MESH_MATERIAL_SIZE + 20);
    // The 20 bytes after the material are less than one batch record, so the count drops to 0 and
    // nothing remains for the vertices and nodes. The shortened file still gives a model with its
    // material, not null.
    tagM3SMODEL* m = ParseM3sModel(b.data(), b.size(), "t.m3s");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->nMaterials, 1u);
    EXPECT_EQ(m->nBatches, 0u);
    EXPECT_EQ(m->nVertices, 0u);
    EXPECT_EQ(m->nNodes, 0u);
    EXPECT_EQ(m->pMaterials[0].pTexture, nullptr) << "the file's placeholder word is not a pointer";
    FreeM3sModel(m);
}

TEST(MeshParse, RangesThatMissTheTablesDrawNothing)
{
    M3s d = Cube();
    d.Batches.push_back({7, 4, 0, 36, 0, 0}); // no material 7
    // 30 + 12 = 42, while the cube has 36 indices. Both the start and the length are legal alone;
    // the sum is what fails.
    d.Batches.push_back({0, 4, 30, 12, 0, 0}); // past the indices
    d.Batches.push_back({0, 6, 0, 6, 2, 2});  // neither list nor strip
    // This node's batch range misses the table of four, so the node is the invalid part here and
    // not its batches.
    d.Nodes.push_back({0, 2, 5, "beyond", {Matrix::Identity(), Matrix::Identity()}});
    Bytes b = WriteM3s(d);
    tagM3SMODEL* m = ParseM3sModel(b.data(), b.size(), "t.m3s");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->pBatches[0].bValid);
    EXPECT_EQ(m->pBatches[0].nDrawTriangles, 12u) << "a list draws index count / 3";
    EXPECT_FALSE(m->pBatches[1].bValid);
    EXPECT_FALSE(m->pBatches[2].bValid);
    EXPECT_FALSE(m->pBatches[3].bValid);
    EXPECT_TRUE(m->pNodes[0].bValid);
    EXPECT_FALSE(m->pNodes[1].bValid);
    // An invalid node stays linked, so code that follows pNext meets nodes with bValid clear.
    EXPECT_EQ(m->pNodes[0].pNext, &m->pNodes[1]);
    EXPECT_EQ(m->pNodes[1].pNext, nullptr);
    FreeM3sModel(m);
}

TEST(MeshParse, AxisFixTurnsFramesAndBoxOnce)
{
    M3s d = Cube();
    d.H.dwFlags = 0x80000000; // turned: a quarter turn about y
    d.H.fScale = 2;
    // The box is made lopsided on x on purpose. One centred on 0 with equal sides looks the same
    // after a quarter turn, and a fix that never turned it would pass.
    d.H.vMin[0] = 0;
    d.H.vMax[0] = 1;
    Bytes b = WriteM3s(d);
    tagM3SMODEL* m = ParseM3sModel(b.data(), b.size(), "t.m3s");
    ASSERT_NE(m, nullptr);
    FixM3sAxes(m);
    EXPECT_TRUE(m->Header.dwFlags & MESH_AXES_FIXED);
    tagMATRIX R;
    MakeRotationY(R, 1.5707964f);
    tagVECTOR3 a, c;
    TransformPoint(tagVECTOR3{0, -0.5f, -0.5f}, a, R);
    TransformPoint(tagVECTOR3{1, 0.5f, 0.5f}, c, R);
    for (int i = 0; i < 3; ++i) {
        // A quarter turn can swap or negate axes, so the turned minimum corner need not be the
        // minimum any more. The two corners are sorted again on each axis and then scaled by 2.
        float lo = std::fmin((&a.x)[i], (&c.x)[i]) * 2, hi = std::fmax((&a.x)[i], (&c.x)[i]) * 2;
        EXPECT_NEAR((&m->Header.vMin.x)[i], lo, 1e-5f);
        EXPECT_NEAR((&m->Header.vMax.x)[i], hi, 1e-5f);
    }
    // The corner list has to follow the changed header box: corner 4 takes its largest x and
    // corner 0 its smallest z.
    EXPECT_FLOAT_EQ(m->Corners[4].x, m->Header.vMax.x);
    EXPECT_FLOAT_EQ(m->Corners[0].z, m->Header.vMin.z);
    // The second frame moved by 10 on x now moves along the turned axis, scaled.
    EXPECT_NEAR(m->pNodes[0].pMatrices[1].m[12], R.m[0] * 20, 1e-4f);
    // Elements 12 to 14 hold the translation and elements 0 to 2 of R say where the x axis goes.
    // The old move of 10 times the scale of 2 gives 20 along that axis, which after a quarter turn
    // is nearly all on z.
    EXPECT_NEAR(m->pNodes[0].pMatrices[1].m[14], R.m[2] * 20, 1e-4f);
    tagVECTOR3 before = m->Header.vMin;
    // The MESH_AXES_FIXED flag set by the first call stops the second. Without it, turn and scale
    // would be applied again to data already converted.
    FixM3sAxes(m);
    EXPECT_EQ(before.x, m->Header.vMin.x) << "the fix runs once";
    FreeM3sModel(m);
}

TEST(MeshParse, M2sAxisFixKeepsNormalsUnit)
{
    M3s d = Cube();
    d.H.dwFlags = 0;
    // With no turn flag set, the scale is the part under test: normals put through the same
    // scaling as the positions would come out with length 3.
    d.H.fScale = 3;
    // Floats 3 to 5 of a vertex are its normal. Dividing a zero normal by its length would give
    // NaN, so it has to be left alone, and the loop below starts at vertex 1 to skip it.
    d.Vertices[3] = d.Vertices[4] = d.Vertices[5] = 0; // a zero normal stays zero
    Bytes b = WriteM2s(d);
    tagM2SMODEL* m = ParseM2sModel(b.data(), b.size(), "t.m2s");
    ASSERT_NE(m, nullptr);
    FixM2sAxes(m);
    EXPECT_EQ(m->pVertices[3], 0.0f);
    for (DWORD i = 1; i < m->nVertices; ++i) {
        const float* n = &m->pVertices[i * 8 + 3];
        EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5f) << i;
    }
    EXPECT_NEAR(m->Header.vMax.x - m->Header.vMin.x, 3.0f, 1e-5f);
    FreeM2sModel(m);
}

TEST(MeshParse, TextureFolderBesideTheMesh)
{
    // The path is cut at its last separator, whichever slash that is, and "/Tex/" follows. Earlier
    // separators stay as written, and a bare file name gives a relative folder.
    struct {
        const char *path, *folder;
    } const cases[] = {
        {"data/m/ship.m3s", "data/m/Tex/"},
        {"data\\m\\ship.m3s", "data\\m/Tex/"},
        {"data/m\\ship.m3s", "data/m/Tex/"},
        {"ship.m3s", "Tex/"},
    };
    for (const auto& c : cases) {
        char szFolder[260];
        EXPECT_TRUE(MakeMeshTextureFolder(c.path, szFolder, sizeof(szFolder)));
        EXPECT_STREQ(szFolder, c.folder) << c.path;
    }
    // A folder too long for the buffer is refused, not cut.
    std::string longPath(400, 'a');
    longPath += "/ship.m3s";
    char szSmall[64];
    EXPECT_FALSE(MakeMeshTextureFolder(longPath.c_str(), szSmall, sizeof(szSmall)));
    // strlen needs a terminator, so even a refused call must leave a proper string in the buffer.
    EXPECT_LT(std::strlen(szSmall), sizeof(szSmall));
}

TEST(MeshParse, FrameIndexWrapsIntoTheFrames)
{
    // Time, frame time, frame count, expected frame. The quotient is rounded down and wrapped:
    // -0.5 goes to -1 and so to the last of 3 frames. A zero frame time or an infinite quotient
    // gives frame 0, and a model without frames gives -1, which must not be used as an index.
    struct {
        float t, ft;
        DWORD n;
        int frame;
    } const cases[] = {
        {0, 1, 2, 0},  {1.5f, 1, 2, 1}, {2, 1, 2, 0},  {-0.5f, 1, 3, 2},       {5, 0, 4, 0},
        {1e30f, 1e-30f, 3, 0}, {std::numeric_limits<float>::infinity(), 1, 2, 0}, {3, 1, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeshFrameIndex(c.t, c.ft, c.n), c.frame) << c.t << " / " << c.ft << " mod " << c.n;
}

TEST(MeshParse, M5sWeightsAndBones)
{
    // The file stores three weights, each limited to 0 to 1, and the fourth is what is left of 1,
    // but not below 0. So 0.25 + 0.25 leaves 0.5, three halves leave 0 and not -0.5, and a weight
    // of -1 counts as 0 and leaves 1.
    struct {
        float w[3], out[4];
    } const cases[] = {
        {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0}},
        {{1.5f, 0, 0}, {1, 0, 0, 0}},
        {{0.25f, 0.25f, 0}, {0.25f, 0.25f, 0, 0.5f}},
        {{-1, 0, 0}, {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        // The 11 floats of a file vertex are position, three weights, normal and texture
        // coordinates.
        float in[11] = {1, 2, 3, c.w[0], c.w[1], c.w[2], 0, 0, 1, 0.5f, 0.25f};
        tagM5SVERTEX v;
        ConvertM5sVertex(in, v);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(v.vWeights[i], c.out[i]) << i;
        EXPECT_EQ(v.Indices[3], 3);
        EXPECT_FLOAT_EQ(v.vNormal[2], 1);
        EXPECT_FLOAT_EQ(v.vTexCoord[1], 0.25f);
    }

    M5s d = Strip();
    d.Parts[0].nBones = 9; // cut to 4
    d.Objects.clear();     // bone data still loads
    Bytes b = WriteM5s(d);
    tagM5SMODEL* m = ParseM5sModel(b.data(), b.size(), "t.m5s");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->pParts[0].nBones, 4u);
    EXPECT_EQ(m->nBones, 2u);
    ASSERT_NE(m->pBindMatrices, nullptr);
    FreeM5sModel(m);

    // 64 bytes are one 4x4 float matrix, so one of the two bind matrices is still whole. The bone
    // count nevertheless falls to 0 and not to 1: the bones are kept together or not at all.
    b = Cut(WriteM5s(Strip()), WriteM5s(Strip()).size() - 64); // the bind matrices cut
    m = ParseM5sModel(b.data(), b.size(), "t.m5s");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->nBones, 0u) << "bone frames without bind matrices are not kept";
    FreeM5sModel(m);
}

class MshParse : public testing::Test {
protected:
    // Tests below change these globals. Resetting them here also covers a test that a failed
    // ASSERT leaves early.
    void TearDown() override
    {
        bCollisionEnabled = 1;
        fFI = 1.0f;
    }
};

TEST_F(MshParse, MaterialsWithTheSameFlagsAndTextureMerge)
{
    // The log has to exist before the parse, which writes the line checked below.
    TempDirLog log;
    Msh d = Scene(32);
    d.Materials.push_back({1, "WALL.PNG"}); // the same as material 0
    d.Groups[2].dwMaterial = 3;
    d.Materials[2].dwFlags = 1 | 2;
    Bytes b = WriteMsh(d);
    tagMSHMODEL* m = ParseMshModel(b.data(), b.size(), "data/m/s.msh");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->nMaterials, 3u);
    // The added material has index 3 and differs from material 0 only in the case of its name, so
    // group 2 must end up pointing at the shared entry.
    EXPECT_EQ(m->pGroups[2].pMaterial, m->pGroups[0].pMaterial);
    EXPECT_NE(log.Text().find("  data/m/s.msh: Remapped materials 4 -> 3 (saved 160 bytes)"), std::string::npos)
        << log.Text();
    FreeMshModel(m);
}

TEST_F(MshParse, ClocksPlayOnceAndLoop)
{
    Msh d = Scene(24);
    // The count must cover the node animated below as well as the scene's own, since a file with
    // more animated nodes than it counts is refused.
    d.nAnimated = 2;
    d.Nodes[0].dwFlags = 0x10000 | 0x20000; // play once
    d.Nodes[0].Frames = {Matrix::Identity(), Matrix::Identity()};
    Bytes b = WriteMsh(d);
    tagMSHMODEL* m = ParseMshModel(b.data(), b.size(), "s.msh");
    ASSERT_NE(m, nullptr);
    // Three steps of 0.75 make 2.25 against a clock end of 2. The play-once node stops at 2, while
    // the looping one carries the rest over as 0.25.
    fFI = 0.75f;
    for (int i = 0; i < 3; ++i)
        AdvanceMshClock(m);
    EXPECT_FLOAT_EQ(m->pNodes[0].fClock, 2.0f);
    // Ending clears 0x20000 and sets 0x80000. ResetMshNodeFlags brings back the file's flags, so
    // the node can play again.
    EXPECT_EQ(m->pNodes[0].dwFlags & 0xA0000u, 0x80000u) << "play-once ends";
    EXPECT_FLOAT_EQ(m->pNodes[1].fClock, 0.25f) << "a loop wraps";
    ResetMshNodeFlags(m);
    EXPECT_EQ(m->pNodes[0].dwFlags, 0x30000u);

    // A clock end of 0 leaves the clock at 0.
    m->pNodes[1].fClockEnd = 0;
    AdvanceMshClock(m);
    EXPECT_EQ(m->pNodes[1].fClock, 0.0f);
    FreeMshModel(m);
}

TEST_F(MshParse, NodesEnterEachQueueOnce)
{
    Msh d = Scene(24);
    d.Groups.push_back({0, 2, 2, 4, 0}); // a second group of node 0, same material
    d.Nodes[0].nGroups = 2;
    d.Nodes[0].dwFirstGroup = 0;
    // Groups 0 and 1 now both belong to node 0 and share a material. Queued once per group, the
    // node would stand in that material's queue twice.
    d.Groups[1] = d.Groups[0];
    d.Nodes[1].dwFirstGroup = 3;
    d.Groups.push_back({1, 2, 2, 4, 0});
    Bytes b = WriteMsh(d);
    tagMSHMODEL* m = ParseMshModel(b.data(), b.size(), "s.msh");
    ASSERT_NE(m, nullptr);
    tagMATRIX I;
    SetIdentityMatrix(I);
    // The queues are filled by the update and not by the parse, so it has to run before they are
    // counted.
    UpdateMshModel(m, 0, I);
    EXPECT_EQ(m->pGroups[0].pMaterial->nStatic, 1u);
    EXPECT_EQ(m->pWater->szName, std::string("water"));
    EXPECT_TRUE(m->Header.dwFlags & MESH_PASS2) << "a water node gives pass-2 materials";
    for (DWORD i = 0; i < m->nMaterials; ++i)
        for (DWORD k = 0; k < m->pMaterials[i].nStatic; ++k)
            EXPECT_NE(m->pMaterials[i].ppStatic[k], m->pWater) << "water is queued by no pass";
    FreeMshModel(m);
}

TEST_F(MshParse, NodesPlacedFromOutside)
{
    Msh d = Scene(24);
    // 0x800000 marks a node placed from outside. A looping, animated node is used because an
    // update would otherwise write its matrix and move its clock.
    d.Nodes[1].dwFlags |= 0x800000; // the animated, looping node
    Bytes b = WriteMsh(d);
    tagMSHMODEL* m = ParseMshModel(b.data(), b.size(), "s.msh");
    ASSERT_NE(m, nullptr);
    tagMATRIX I;
    SetIdentityMatrix(I);
    tagMSHNODE& placed = m->pNodes[1];
    const tagVECTOR3 at{3, 4, 5};
    PlaceMshNode(m, &placed, I, &at, nullptr);
    // The centre lands on the position, raised by half the node's height.
    EXPECT_NEAR(placed.vCenter.x, 3, 1e-5f);
    // 4 plus half of the node's height of 0.5 gives 4.25, so the position passed in is where the
    // node's base stands.
    EXPECT_NEAR(placed.vCenter.y, 4.25f, 1e-5f);
    EXPECT_NEAR(placed.vCenter.z, 5, 1e-5f);
    const tagVECTOR4 before = placed.vCenter;
    UpdateMshModel(m, 0, I);
    AdvanceMshClock(m);
    EXPECT_EQ(placed.vCenter.y, before.y) << "updates leave a placed node alone";
    EXPECT_EQ(placed.fClock, 0.0f) << "and its clock";

    // Nodes not placed from outside ignore both calls.
    tagMSHNODE& other = m->pNodes[2];
    // This node lacks the flag, so both calls have to return without touching its centre.
    const tagVECTOR4 centre = other.vCenter;
    PlaceMshNode(m, &other, I, &at, nullptr);
    SetMshNodeMatrix(m, &other, I);
    EXPECT_EQ(other.vCenter.x, centre.x);
    EXPECT_EQ(other.vCenter.y, centre.y);
    FreeMshModel(m);
}

TEST_F(MshParse, CollisionOffReadsNoCollisionData)
{
    Bytes b = WriteMsh(Scene(32));
    tagMSHMODEL* m = ParseMshModel(b.data(), b.size(), "s.msh");
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->pCollisionIndices, nullptr);
    // A node's pointers lead into the model's shared arrays: node 1 starts after the 4 vertices of
    // node 0, at 3 floats each, and node 2 after 12 indices. They own nothing and are valid only
    // as long as the model.
    EXPECT_EQ(m->pNodes[1].pCollisionVertices, m->pCollisionVertices + 4 * 3);
    EXPECT_EQ(m->pNodes[2].pCollisionIndices, m->pCollisionIndices + 12);
    FreeMshModel(m);

    // The switch is read during the parse, so it affects models loaded from here on. All the
    // collision pointers are then null, and users must test them.
    bCollisionEnabled = 0;
    m = ParseMshModel(b.data(), b.size(), "s.msh");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->pCollisionVertices, nullptr);
    EXPECT_EQ(m->pCollisionIndices, nullptr);
    EXPECT_EQ(m->pNodes[0].pCollisionVertices, nullptr);
    EXPECT_EQ(m->pCollision, nullptr);
    FreeMshModel(m);
}

TEST_F(MshParse, WaterTextureAdvancesEverySevenTicks)
{
    Bytes b = WriteMsh(Scene(24));
    tagMSHMODEL* m = ParseMshModel(b.data(), b.size(), "s.msh");
    ASSERT_NE(m, nullptr);
    CTimer timer;
    CSky sky;
    sky.nWaterTextures = 3;
    pTimer = &timer;
    pSky = &sky;
    // Picture number and last tick are globals that outlive a test, so both start from known
    // values.
    iWaterTexture = 0;
    dwWaterTick = 0;
    tagMATRIX I;
    SetIdentityMatrix(I);
    int seen[20];
    for (int t = 0; t < 20; ++t) {
        timer.dwTick = (DWORD)t;
        DrawMshWater(m, 0, I, 0xFFFFFFFF, 0);
        seen[t] = iWaterTexture;
    }
    EXPECT_EQ(seen[6], 0);
    EXPECT_EQ(seen[7], 1);
    EXPECT_EQ(seen[13], 1);
    EXPECT_EQ(seen[14], 2);
    // Tick 2 is below the remembered 14, and unsigned subtraction would make the gap look huge,
    // yet the picture must not change. Counting again from 0 makes tick 7 due, as 7 - 0 = 7;
    // counting from 2 would give 5 and change nothing.
    timer.dwTick = 2; // the clock went back: counted from 0 again
    DrawMshWater(m, 0, I, 0xFFFFFFFF, 0);
    EXPECT_EQ(iWaterTexture, 2);
    timer.dwTick = 7;
    DrawMshWater(m, 0, I, 0xFFFFFFFF, 0);
    // The step from 2 is (2 + 1) % 3 = 0, with 3 being the sky's nWaterTextures.
    EXPECT_EQ(iWaterTexture, 0) << "modulo the sky's count";
    pTimer = nullptr;
    pSky = nullptr;
    FreeMshModel(m);
}
