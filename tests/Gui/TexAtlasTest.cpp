/*
 * Checks the texture atlas: how it places rectangles, copies texels, clears itself, and passes
 * through a cache file. The free space is described by a skyline, a row of nodes from left to
 * right that hold x, the first free y, and a width; a granted region raises the part of the
 * skyline it covers. The packing cases run a list of requests against a fresh atlas and compare
 * the regions, the final skyline and the used area. The file cases save an atlas, look at its
 * bytes, and load it into an atlas of another shape, or load damaged bytes and expect the target
 * to stay as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CacheFileIo.h"
#include "Env.h"
#include "FileLayer.h"
#include "GrowArray.h"
#include "TempDir.h"
#include "TexAtlas.h"

namespace {

// A wanted size and the region that should come back, which is NONE when there is no room.
struct Request {
    int w, h;
    tagATLASREGION expect;
};

// The requests are made in order on one atlas, so each expected region depends on those before it.
struct SkylineCase {
    const char* name;
    DWORD size; // square atlas
    std::vector<Request> requests;
    std::vector<tagATLASNODE> nodes; // skyline afterwards
    // Sum of width * height over the granted regions. In the case "overflow" it is 25 + 1 = 26;
    // the refused 5 x 5 adds nothing.
    DWORD used;
};

// Copies the nodes out of the atlas, so the result doesn't depend on the atlas's own array.
std::vector<tagATLASNODE> Nodes(const tagTEXATLAS* atlas)
{
    std::vector<tagATLASNODE> out;
    for (DWORD i = 0; i < GrowArraySize(atlas->pNodes); ++i)
        out.push_back(*(const tagATLASNODE*)GrowArrayGet(atlas->pNodes, i));
    return out;
}

// Turns a skyline into text such as "(1,6,5)(6,1,249)", so that a failed comparison prints both
// skylines whole.
std::string Show(const std::vector<tagATLASNODE>& nodes)
{
    std::string s;
    for (const auto& n : nodes)
        s += "(" + std::to_string(n.x) + "," + std::to_string(n.y) + "," + std::to_string(n.width) + ")";
    return s;
}

// The answer for a request that doesn't fit. Its size is 0 x 0, so it differs from a granted
// region in all four fields.
constexpr tagATLASREGION NONE = {-1, -1, 0, 0};

// Worked by hand from the packing rule: lowest bottom first, then the
// narrowest node, the first node winning full ties.
const SkylineCase kSkylines[] = {
    {"new atlas", 256, {}, {{1, 1, 254}}, 0},
    {"first 5x5", 256, {{5, 5, {1, 1, 5, 5}}}, {{1, 6, 5}, {6, 1, 249}}, 25},
    {"width 255 never fits", 256, {{255, 1, NONE}}, {{1, 1, 254}}, 0},
    {"width 254 fills the row", 256, {{254, 3, {1, 1, 254, 3}}}, {{1, 4, 254}}, 762},
    {"equal bottoms: the narrower later node wins",
     256,
     {{200, 5, {1, 1, 200, 5}}, {10, 10, {201, 1, 10, 10}}, {44, 5, {211, 1, 44, 5}}, {5, 5, {211, 6, 5, 5}}},
     {{1, 6, 200}, {201, 11, 15}, {216, 6, 39}},
     1000 + 100 + 220 + 25},
    {"equal bottoms: the narrower first node wins",
     256,
     {{10, 5, {1, 1, 10, 5}}, {5, 10, {11, 1, 5, 10}}, {239, 5, {16, 1, 239, 5}}, {5, 5, {1, 6, 5, 5}}},
     {{1, 11, 5}, {6, 6, 5}, {11, 11, 5}, {16, 6, 239}},
     50 + 50 + 1195 + 25},
    {"full tie: the first node wins",
     256,
     {{10, 5, {1, 1, 10, 5}},
      {5, 10, {11, 1, 5, 10}},
      {10, 5, {16, 1, 10, 5}},
      {229, 10, {26, 1, 229, 10}},
      {5, 5, {1, 6, 5, 5}}},
     {{1, 11, 5}, {6, 6, 5}, {11, 11, 5}, {16, 6, 10}, {26, 11, 229}},
     50 + 50 + 50 + 2290 + 25},
    {"neighbours of equal height merge",
     256,
     {{10, 5, {1, 1, 10, 5}}, {10, 5, {11, 1, 10, 5}}},
     {{1, 6, 20}, {21, 1, 234}},
     100},
    {"a region across nodes rests on the highest and swallows those it covers",
     256,
     {{10, 5, {1, 1, 10, 5}}, {5, 20, {11, 1, 5, 20}}, {240, 1, {11, 21, 240, 1}}},
     {{1, 6, 10}, {11, 22, 240}, {251, 1, 4}},
     50 + 100 + 240},
    {"the last column and row stay free", 8, {{7, 1, NONE}, {1, 7, NONE}, {6, 6, {1, 1, 6, 6}}}, {{1, 7, 6}}, 36},
    {"overflow", 8, {{5, 5, {1, 1, 5, 5}}, {5, 5, NONE}, {1, 1, {6, 1, 1, 1}}}, {{1, 6, 5}, {6, 2, 1}}, 26},
};

TEST(TexAtlasTest, SkylinePacking)
{
    for (const SkylineCase& c : kSkylines) {
        SCOPED_TRACE(c.name);
        tagTEXATLAS* atlas = NewTexAtlas(c.size, c.size, 1);
        ASSERT_NE(atlas, nullptr);
        // In "the narrower later node wins" the skyline before the last request is
        // (1,6,200)(201,11,10)(211,6,44). A 5 x 5 would end at y 11 on the first and on the third
        // node; the third is narrower, so it goes to (211,6). Its new top of 11 equals that of the
        // left neighbour, and both merge into (201,11,15).
        for (size_t i = 0; i < c.requests.size(); ++i) {
            const Request& r = c.requests[i];
            tagATLASREGION got = GetAtlasRegion(atlas, r.w, r.h);
            EXPECT_EQ(got.x, r.expect.x) << "request " << i;
            EXPECT_EQ(got.y, r.expect.y) << "request " << i;
            EXPECT_EQ(got.width, r.expect.width) << "request " << i;
            EXPECT_EQ(got.height, r.expect.height) << "request " << i;
        }
        // In the case with the region across nodes, the 240 x 1 starts at x 11 and covers columns
        // 11 to 250. It rests on the highest node at y 21, and the node (16,1,239) is cut down to
        // its last four columns, (251,1,4). The 20 rows below the region there are lost to later
        // requests.
        EXPECT_EQ(Show(Nodes(atlas)), Show(c.nodes));
        EXPECT_EQ(atlas->dwUsed, c.used);
        DeleteTexAtlas(atlas);
    }
}

TEST(TexAtlasTest, FitStopsAtTheLastNode)
{
    tagTEXATLAS* atlas = NewTexAtlas(64, 64, 1);
    ASSERT_NE(atlas, nullptr);
    // A skyline that ends short of the last column, as a damaged file could leave it.
    ((tagATLASNODE*)GrowArrayGet(atlas->pNodes, 0))->width = 10;
    EXPECT_EQ(FitAtlasRegion(atlas, 0, 20, 1), -1);
    EXPECT_EQ(FitAtlasRegion(atlas, 0, 10, 1), 1);
    EXPECT_EQ(FitAtlasRegion(atlas, 1, 1, 1), -1);
    DeleteTexAtlas(atlas);
}

TEST(TexAtlasTest, ShapesAndDepths)
{
    // Depths 1, 3 and 4 are taken, 0 and 2 refused. A side needs at least 3 texels: one is kept
    // free at either edge, so 3 x 3 has a single usable texel and a side of 2 has none.
    struct {
        DWORD w, h, depth;
        bool ok;
    } cases[] = {
        {256, 256, 1, true}, {64, 32, 3, true}, {32, 16, 4, true}, {256, 256, 2, false},
        {256, 256, 0, false}, {2, 256, 1, false}, {256, 2, 1, false},  {3, 3, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + "x" + std::to_string(c.depth));
        tagTEXATLAS* atlas = NewTexAtlas(c.w, c.h, c.depth);
        EXPECT_EQ(atlas != nullptr, c.ok);
        if (!atlas)
            continue;
        size_t bytes = (size_t)c.w * c.h * c.depth;
        // A new atlas starts with zeroed texels over its full width * height * depth bytes.
        EXPECT_EQ(std::vector<BYTE>(atlas->pData, atlas->pData + bytes), std::vector<BYTE>(bytes, 0));
        DeleteTexAtlas(atlas);
    }
}

TEST(TexAtlasTest, SetRegionCopiesRowsByStride)
{
    tagTEXATLAS* atlas = NewTexAtlas(8, 6, 3);
    ASSERT_NE(atlas, nullptr);
    // Two rows of two RGB texels with one padding byte after each row.
    const BYTE src[] = {1, 2, 3, 4, 5, 6, 99, 7, 8, 9, 10, 11, 12, 99};
    // A row holds 2 * 3 = 6 bytes of texels, and the stride of 7 steps over the padding byte.
    SetAtlasRegion(atlas, 1, 2, 2, 2, src, 7);
    SetAtlasRegion(atlas, 4, 1, 2, 3, src, 0); // stride 0: the first row again and again
    SetAtlasRegion(atlas, 7, 0, 2, 1, src, 7); // past the right edge: ignored
    SetAtlasRegion(atlas, 0, 5, 1, 2, src, 7); // past the bottom: ignored
    auto texel = [&](int x, int y) {
        // Rows in the atlas follow each other without padding: (y * 8 + x) * 3 is the first byte
        // of a texel.
        const BYTE* p = atlas->pData + ((size_t)y * 8 + x) * 3;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(texel(1, 2), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(texel(2, 2), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(texel(1, 3), (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(texel(2, 3), (std::vector<int>{10, 11, 12}));
    for (int y = 1; y <= 3; ++y) {
        EXPECT_EQ(texel(4, y), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(texel(5, y), (std::vector<int>{4, 5, 6}));
    }
    int nonZero = 0;
    for (size_t i = 0; i < 8 * 6 * 3; ++i)
        nonZero += atlas->pData[i] != 0;
    // Four texels from the first call and six from the second, three bytes each, make 30. More
    // would mean that a padding byte or one of the ignored calls had written something; the source
    // has no zero bytes, so nothing written escapes the count.
    EXPECT_EQ(nonZero, 4 * 3 + 6 * 3);
    DeleteTexAtlas(atlas);
}

TEST(TexAtlasTest, ClearStartsOver)
{
    tagTEXATLAS* atlas = NewTexAtlas(32, 32, 1);
    ASSERT_NE(atlas, nullptr);
    tagATLASREGION r = GetAtlasRegion(atlas, 4, 4);
    const BYTE ink[4] = {255, 255, 255, 255};
    // With stride 0 the four bytes of ink serve as the source of all four rows.
    SetAtlasRegion(atlas, r.x, r.y, 4, 4, ink, 0);
    ClearTexAtlas(atlas);
    // Clearing brings back the single node of a new atlas, 32 - 2 = 30 wide, and zeroes the
    // texels, so the old region is given up.
    EXPECT_EQ(Show(Nodes(atlas)), "(1,1,30)");
    EXPECT_EQ(atlas->dwUsed, 0u);
    EXPECT_EQ(atlas->pData[r.y * 32 + r.x], 0);
    DeleteTexAtlas(atlas);
}

// Gives the file tests a temporary directory and a pFile object of their own.
class TexAtlasFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(tmp.Path().empty());
        pFile = new CXFile("", "");
        ASSERT_NE(pFile, nullptr);
    }
    void TearDown() override
    {
        delete pFile;
        // pFile is a global; setting it to null keeps a later test from using the deleted object.
        pFile = nullptr;
    }

    bool Save(tagTEXATLAS* atlas, const std::string& name)
    {
        return SaveCacheFile(SaveTexAtlas, atlas, tmp.File(name));
    }

    int Load(tagTEXATLAS* atlas, const std::string& name)
    {
        return LoadCacheFile(LoadTexAtlas, atlas, tmp.File(name));
    }

    TempDir tmp;
};

TEST_F(TexAtlasFileTest, RoundTripAndLayout)
{
    tagTEXATLAS* atlas = NewTexAtlas(16, 8, 1);
    ASSERT_NE(atlas, nullptr);
    tagATLASREGION r = GetAtlasRegion(atlas, 3, 2);
    const BYTE ink[3] = {7, 8, 9};
    SetAtlasRegion(atlas, r.x, r.y, 3, 2, ink, 0);
    ASSERT_TRUE(Save(atlas, "a.atlas"));

    // 28-byte record, node count, nodes, pixels.
    std::string bytes = tmp.Read("a.atlas");
    // 28 for the record, 4 for the count, 24 for two nodes of three words and 128 for the pixels:
    // 184 bytes. The 3 x 2 region splits the first node in two, (1,3,3) and (4,1,11), which are
    // the words from offset 32 on.
    ASSERT_EQ(bytes.size(), 28u + 4 + 2 * 12 + 16 * 8);
    auto word = [&](size_t at) { return LeWordAt(bytes, at); };
    EXPECT_EQ(word(0), 0u);
    EXPECT_EQ(word(4), 16u);
    EXPECT_EQ(word(8), 8u);
    EXPECT_EQ(word(12), 1u);
    EXPECT_EQ(word(16), 6u);
    EXPECT_EQ(word(28), 2u);
    EXPECT_EQ((std::vector<DWORD>{word(32), word(36), word(40), word(44), word(48), word(52)}),
              (std::vector<DWORD>{1, 3, 3, 4, 1, 11}));
    // The pixels begin at 28 + 4 + 24 = 56. The region starts at (1,1), so its first byte, 7, is
    // one row of 16 and one column further, at 73.
    EXPECT_EQ((BYTE)bytes[56 + 1 * 16 + 1], 7);

    // The target differs in size and depth, so the load has to take over the shape from the file
    // along with its contents.
    tagTEXATLAS* other = NewTexAtlas(64, 64, 3);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Load(other, "a.atlas"), 1);
    EXPECT_EQ(other->dwWidth, 16u);
    EXPECT_EQ(other->dwHeight, 8u);
    EXPECT_EQ(other->dwDepth, 1u);
    EXPECT_EQ(other->dwUsed, 6u);
    EXPECT_EQ(Show(Nodes(other)), Show(Nodes(atlas)));
    EXPECT_EQ(0, memcmp(other->pData, atlas->pData, 16 * 8));
    // It packs on from where the saved one stopped.
    tagATLASREGION a = GetAtlasRegion(atlas, 2, 2), b = GetAtlasRegion(other, 2, 2);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    DeleteTexAtlas(other);
    DeleteTexAtlas(atlas);
}

TEST_F(TexAtlasFileTest, BrokenFilesLeaveTheAtlas)
{
    tagTEXATLAS* atlas = NewTexAtlas(16, 8, 1);
    ASSERT_NE(atlas, nullptr);
    ASSERT_TRUE(Save(atlas, "good.atlas"));
    std::string good = tmp.Read("good.atlas");

    std::string badDepth = good;
    // Words are stored low byte first, so changing the byte at 12 is enough to change the whole
    // depth.
    badDepth[12] = 2;
    std::string deeper = good; // four bytes a texel, but only one a texel follow
    deeper[12] = 4;
    std::string badNode = good;
    // An unused atlas has one node at offset 32: x at 32, y at 36 and its width at 40.
    badNode[40] = 40; // a node wider than the atlas
    struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated pixels", good.substr(0, good.size() - 1)},
        {"truncated record", good.substr(0, 20)},
        {"depth 2", badDepth},
        {"depth 4 without its pixels", deeper},
        {"node past the edge", badNode},
        {"empty", ""},
    };
    tagTEXATLAS* target = NewTexAtlas(32, 32, 1);
    ASSERT_NE(target, nullptr);
    // Puts something into the target, 25 used texels and two nodes, so that a failed load which
    // cleared or half filled it would be noticed. The target is kept through all cases.
    GetAtlasRegion(target, 5, 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(tmp.Write("bad.atlas", c.bytes));
        EXPECT_EQ(Load(target, "bad.atlas"), 0);
        EXPECT_EQ(target->dwWidth, 32u);
        EXPECT_EQ(target->dwUsed, 25u);
        EXPECT_EQ(Show(Nodes(target)), "(1,6,5)(6,1,25)");
    }
    EXPECT_EQ(LoadTexAtlas(target, nullptr), 0);
    DeleteTexAtlas(target);
    DeleteTexAtlas(atlas);
}

} // namespace
