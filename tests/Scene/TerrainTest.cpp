// The terrain: its shared strip, patches over a heightmap, culling, the
// height query and a draw through the engine's "Terrain" program.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "Memory.h"
#include "RawImage.h"
#include "RenderMatrices.h"
#include "RenderState.h"
#include "SceneFixture.h"
#include "ShaderPrograms.h"
#include "Terrain.h"
#include "VertexBuffer.h"

namespace {

// A w x w heightmap, each sample red (low byte) and green (high byte).
bool WriteHeightmap(const std::string& path, int w, const std::function<int(int, int)>& sample)
{
    CRawImage image;
    image.dwWidth = image.dwHeight = (DWORD)w;
    image.dwBitsPerPixel = 32;
    image.dwSize = (DWORD)(w * w * 4);
    image.pPixels = static_cast<BYTE*>(AllocMemory(image.dwSize));
    for (int z = 0; z < w; ++z)
        for (int x = 0; x < w; ++x) {
            int s = sample(x, z);
            BYTE* p = image.pPixels + (z * w + x) * 4;
            // The height is split over two bytes: 1000 becomes red 232 and green 3, as 3 * 256 +
            // 232 = 1000. Only 0 to 65535 survives the trip.
            p[0] = (BYTE)s, p[1] = (BYTE)(s >> 8), p[2] = 0, p[3] = 255;
        }
    return image.SavePng(path.c_str());
}

} // namespace

TEST(TerrainStrip, RowsRunBackAndForthOverTheGrid)
{
    std::vector<WORD> idx;
    MakeTerrainStrip(2, idx);
    // Two cells a side give a 3 x 3 grid. The first row runs 0 3 1 4 2 5, the second comes back as
    // 5 8 4 7 3 6, and each row repeats its last index to join the next. That is 2 * (n + 1) + 1
    // indices a row: 7 here, and 35 for n = 16, or 560 in all.
    EXPECT_EQ(idx, (std::vector<WORD>{0, 3, 1, 4, 2, 5, 5, 5, 8, 4, 7, 3, 6, 6}));
    MakeTerrainStrip(16, idx);
    EXPECT_EQ(idx.size(), 560u);
    MakeTerrainStrip(255, idx);
    // 255 is the largest size a WORD index can serve: 256 * 256 vertices end at 65535.
    EXPECT_EQ(*std::max_element(idx.begin(), idx.end()), 65535);
    MakeTerrainStrip(0, idx);
    EXPECT_TRUE(idx.empty());
}

class TerrainTest : public SceneTest {
protected:
    // The file name is fixed, so a second call in the same test replaces the first map.
    std::string Heightmap(int w, const std::function<int(int, int)>& sample)
    {
        std::string path = tmp.File("height.png");
        EXPECT_TRUE(WriteHeightmap(path, w, sample));
        return path;
    }
};

TEST_F(TerrainTest, PatchesCoverTheMapAndReadZeroPastIt)
{
    CTerrain t;
    const char* none[8] = {};
    ASSERT_EQ(t.Load(Heightmap(257, [](int, int) { return 1000; }).c_str(), "", none, 257, 1, 16, 16), 1);
    EXPECT_EQ(t.iWidth, 257);
    // 257 samples in steps of 16 need 17 patches a side, the last one starting at 256 and reaching
    // to 272.
    EXPECT_EQ(t.Patches.nCount, 17 * 17);
    GLint bytes = 0;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, t.dwIndexBuffer);
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    EXPECT_EQ(bytes, 1120) << "16 rows of 35 indices";
    EXPECT_EQ(t.Patches.pFirst->pBuffer->nIndices, 35 * 16);
    EXPECT_EQ(t.Patches.pFirst->pBuffer->dwIBO, 0u) << "patches share the one index buffer";
    EXPECT_EQ(t.fHighest, 1000.0f);
    EXPECT_EQ(t.fLowest, 0.0f) << "the far patches reach past the image";
    const tagCTSNODE* last = t.Patches.pLast;
    EXPECT_EQ(last->Corners[0].x, 256.0f);
    EXPECT_EQ(last->Corners[4].x, 272.0f);
    // The sample at (256, 256) is 1000, yet this corner is at 0: it carries the lowest height in
    // the patch, and the samples past the image read as 0.
    EXPECT_EQ(last->Corners[0].y, 0.0f);
    EXPECT_EQ(t.Patches.pFirst->Corners[0].y, 1000.0f);
    t.Unload();
    EXPECT_EQ(t.Patches.nCount, 0);
    EXPECT_EQ(t.dwIndexBuffer, 0u);
    EXPECT_EQ(t.iWidth, 0);
}

TEST_F(TerrainTest, ABadPatchSizeOrAMissingMapFailsTheLoad)
{
    const std::string map = Heightmap(8, [](int, int) { return 0; });
    const char* none[8] = {};
    // 256 fails because its 257 * 257 vertices are too many for WORD indices. 255, tried below, is
    // the limit and covers the small map with one patch.
    for (int n : {0, -1, 256}) {
        CTerrain t;
        EXPECT_EQ(t.Load(map.c_str(), nullptr, none, 8, 1, 16, n), 0) << n;
        EXPECT_EQ(t.Patches.nCount, 0) << n;
        EXPECT_EQ(t.iWidth, 0) << n;
    }
    CTerrain t;
    EXPECT_EQ(t.Load(tmp.File("missing.png").c_str(), nullptr, none, 8, 1, 16, 4), 0);
    EXPECT_EQ(t.Load(map.c_str(), nullptr, none, 8, 1, 16, 255), 1);
    EXPECT_EQ(t.Patches.nCount, 1);
}

TEST_F(TerrainTest, HeightsAreBilinearOverTheSamples)
{
    CTerrain t;
    const char* none[8] = {};
    // Sample (x, z) = 1000 x + 100 z on a 4 x 4 map.
    ASSERT_EQ(t.Load(Heightmap(4, [](int x, int z) { return 1000 * x + 100 * z; }).c_str(), nullptr, none, 4,
                     65535, 16, 2),
              1);
    EXPECT_EQ(t.GetHeightSample(3, 2), 3200);
    EXPECT_EQ(t.GetHeightSample(4, 0), 0) << "outside reads 0";
    struct {
        float x, z, offsetX, expected;
    } const cases[] = {
        {0, 0, 0, 2200},          // the centre is grid point (2, 2)
        {0.5f, 0, 0, 2700},       // half way to (3, 2)
        {-2, -2, 0, 0},           // the corner sample (0, 0)
        {0.25f, 0.5f, 0, 2500},   // 2.25, 2.5 -> 2250 + 250
        {1, 0, 1, 2200},          // the offset moves the grid
        {NAN, 0, 0, 0},           // not a position
        {INFINITY, 0, 0, 0},
        {1e30f, 1e30f, 0, 0},     // grid cells beyond int range
    };
    for (const auto& c : cases) {
        t.vOffset.x = c.offsetX;
        tagVECTOR4 p = {c.x, 123, c.z, 1};
        EXPECT_NEAR(t.GetHeight(p), c.expected, 0.01f) << c.x << ", " << c.z;
        // GetHeight also writes the height into the position it is given, replacing the 123.
        EXPECT_EQ(p.y, t.GetHeight(p));
    }
}

TEST_F(TerrainTest, VisiblePatchesAreDrawnAndCulledOnesAreNot)
{
    CTerrain t;
    const char* none[8] = {};
    ASSERT_EQ(t.Load(Heightmap(16, [](int, int) { return 0; }).c_str(), nullptr, none, 1, 1, 16, 4), 1);
    EXPECT_EQ(t.Patches.nCount, 16);
    // The rotation below may turn the faces away from the viewer, so culling is off for this test.
    glDisable(GL_CULL_FACE);
    RenderState.dwFrontFace = 0;
    // Stood up across the view: world x, z become screen x, y.
    tagMATRIX R;
    MakeAxisAngleRotation(R, {1, 0, 0}, -1.5707964f);
    SetWorldMatrix(R);
    t.UpdateVisibility();
    for (const tagCTSNODE* p = t.Patches.pFirst; p; p = p->pNext)
        EXPECT_EQ(p->iVisibility, 2);
    RenderState.dwTriangles = 0;
    t.Render();
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    // A strip of 44 indices makes 42 triangles, the ones with repeated indices included, so 16
    // patches count 672.
    EXPECT_EQ(RenderState.dwTriangles, 16u * (4 * 11 - 2)) << "16 patches of 4 rows of 11 indices";
    EXPECT_EQ(pCurrentProgram, &BasicProgram) << "Basic is current again";
    EXPECT_NE(Centre(), 0xFF000000u) << "the terrain covers the middle";
    // The map is 1 unit wide and centred, so it covers -0.5 to 0.5 of a clip space that runs from
    // -1 to 1, and the corner stays black.
    EXPECT_EQ(gl->ReadPixel(2, 2), 0xFF000000u) << "it spans half the view";

    // Moved off to the side: every patch culled, nothing drawn.
    Clear();
    tagMATRIX M, Move;
    SetIdentityMatrix(Move);
    // Element 12 is the x translation. It puts the terrain between 4.5 and 5.5, well outside the
    // clip edge at 1.
    Move.m[12] = 5;
    MultiplyMatrix(Move, R, M);
    SetWorldMatrix(M);
    t.UpdateVisibility();
    for (const tagCTSNODE* p = t.Patches.pFirst; p; p = p->pNext)
        EXPECT_EQ(p->iVisibility, -1);
    RenderState.dwTriangles = 0;
    t.Render();
    EXPECT_EQ(RenderState.dwTriangles, 0u);
    EXPECT_EQ(Centre(), 0xFF000000u);
    tagMATRIX I;
    SetIdentityMatrix(I);
    // The scene fixture's SetUp resets only view and projection, so the world matrix is put back
    // here.
    SetWorldMatrix(I);
}

TEST_F(TerrainTest, TheNormalMapIsReadOnlyWhileLoading)
{
    CTerrain t;
    // Starts at 1 so that a 0 proves GetNormal wrote its output even with no map loaded.
    tagVECTOR3 n = {1, 1, 1};
    t.GetNormal(0, 0, n);
    EXPECT_EQ(n.x, 0.0f);
    const char* none[8] = {};
    const std::string map = Heightmap(4, [](int, int) { return 7; });
    ASSERT_EQ(t.Load(map.c_str(), map.c_str(), none, 4, 1, 16, 2), 1);
    t.GetNormal(0, 0, n);
    EXPECT_EQ(n.x, 0.0f) << "freed at the end of the load";
    EXPECT_EQ(t.NormalMap.HasPixels(), false);
}
