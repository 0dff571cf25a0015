// DDS, PVR and KTX textures: the parsers on whole and damaged files, and the
// loaders on a real (headless) GL context, level by level against reference
// decodes.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <squish.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Env.h"
#include "FileLayer.h"
#include "ImageFixtures.h"
#include "Log.h"
#include "Memory.h"
#include "RawImage.h"
#include "RenderCaps.h"
#include "RenderFixture.h"
#include "RenderState.h"
#include "TempDir.h"
#include "Texture.h"
#include "TextureContainer.h"
#include "TextureFiles.h"

namespace {
// gl2.h holds only the core ES 2 names. These enums come from extensions or from ES 3, so they are
// spelled out here.
constexpr DWORD GL_BGRA = 0x80E1;
constexpr DWORD DXT1 = 0x83F1, DXT3 = 0x83F2, DXT5 = 0x83F3;
constexpr DWORD ETC1 = 0x8D64;
constexpr GLenum TEXTURE_MAX_LEVEL = 0x813D;

// Copies the bytes into a heap block of their own and runs one parser on it. The block is freed
// before the return, so callers use only the numbers in c (offsets, sizes, counts), not anything
// that points into the file.
int Parse(int (*parse)(const BYTE*, size_t, tagTEXCONTAINER&), const std::string& bytes, tagTEXCONTAINER& c)
{
    // A block of exactly the file's size, so that the sanitizers see any read past it.
    BYTE* block = (BYTE*)malloc(bytes.size() ? bytes.size() : 1);
    // malloc(0) may return null, so an empty file gets a block of one byte. The parser is still
    // told that the size is 0.
    memcpy(block, bytes.data(), bytes.size());
    int rc = parse(block, bytes.size(), c);
    free(block);
    return rc;
}

// Every level of a picture chain as DXT blocks, and the decodes.
struct DxtChain {
    // The payload in file order, without a header: all levels of the first face, then all levels
    // of the next.
    std::string data;
    // RGBA bytes, four per texel, one entry for each level in the order of data. Level l of face f
    // is entry f * levels + l.
    std::vector<std::vector<BYTE>> reference;
};
// The reference is the decode of the very blocks that go into the file, not the source picture.
// Compression loss therefore does not count as an error, and a test compares only how two decoders
// read the same blocks.
DxtChain MakeDxtChain(int w, int h, int levels, int flags, bool alpha, int faces = 1)
{
    DxtChain chain;
    for (int f = 0; f < faces; ++f) {
        for (int l = 0; l < levels; ++l) {
            int lw = (int)LevelSide((DWORD)w, l), lh = (int)LevelSide((DWORD)h, l);
            // The third argument varies the picture with level and face, so that a level uploaded
            // in the place of another can show up in the comparison.
            std::string blocks = CompressDxt(TestPicture(lw, lh, l + 3 * f, alpha), lw, lh, flags);
            chain.data += blocks;
            chain.reference.push_back(DecompressDxt(blocks, lw, lh, flags));
        }
    }
    return chain;
}

// Uncompressed levels: the pictures as RGBA, and the file's bytes in its
// channel order and component count.
DxtChain MakePlainChain(int w, int h, int levels, int components, bool bgr)
{
    // Rows are packed without padding. A 5 x 3 level of 3 components has rows of 15 bytes, which
    // GL reads rightly only with an unpack alignment of 1: the default of 4 would step 16 bytes
    // per row.
    DxtChain chain;
    for (int l = 0; l < levels; ++l) {
        int lw = (int)LevelSide((DWORD)w, l), lh = (int)LevelSide((DWORD)h, l);
        std::vector<BYTE> px = TestPicture(lw, lh, l, components == 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            // The swap comes before the cut to the component count, so it works for both sizes. A
            // texel 1, 2, 3, 4 is written as 3, 2, 1, 4 with four components and as 3, 2, 1 with
            // three.
            BYTE p[4] = {px[i], px[i + 1], px[i + 2], px[i + 3]};
            if (bgr)
                std::swap(p[0], p[2]);
            chain.data.append((const char*)p, (size_t)components);
        }
        // The reference keeps RGBA order and four bytes whatever the file holds. It is compared
        // with what GL samples, and GL gives red first and an alpha of 255 for RGB textures.
        chain.reference.push_back(px);
    }
    return chain;
}

// Gives each test a temporary directory and a known render state: all of the DXT group, ETC, BGRA
// and free sizes allowed, GL major version 3, no level skipped. Tests that need other settings
// overwrite these fields before they call a loader.
class ContainerTextureTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        ASSERT_FALSE(files.tmp.Path().empty());
        RenderState.dwCaps = RCAPS_DXT_ALL | RCAPS_ETC | RCAPS_BGRA | RCAPS_NONPOW2;
        RenderState.dwGLMajor = 3;
        RenderState.bFullQuality = 1;
        // bDdsOff is a global outside RenderState, so its value is kept here and put back in
        // TearDown. Otherwise a test that sets it would change the tests that run after it.
        savedDdsOff = bDdsOff;
        bDdsOff = 0;
    }

    void TearDown() override
    {
        // gtest calls TearDown even when an ASSERT in SetUp has failed, so this line can run
        // without the value having been saved. The field's initial 1 is then written.
        bDdsOff = savedDdsOff;
        // Textures still held by the cache go before the base class tears down, in the reverse
        // order of the setup. Names that a test got straight from a loader are deleted by that
        // test.
        ReleaseAllTextures();
        RenderTest::TearDown();
    }

    // Writes a file into the temporary directory and returns its full path, ready for a loader. A
    // failed write is reported but does not stop the test. Several cases reuse one name, so a path
    // stands for the content written last.
    std::string Put(const std::string& name, const std::string& bytes)
    {
        EXPECT_TRUE(files.Write(name, bytes));
        return files.Path(name);
    }

    // Leaves the texture bound to the target on the active unit. If GL refuses the query, v keeps
    // its 0 and the error stays set until the next glGetError.
    GLint TexParam(GLenum target, DWORD name, GLenum param)
    {
        GLint v = 0;
        glBindTexture(target, name);
        glGetTexParameteriv(target, param, &v);
        return v;
    }

    // GL level l of a 2D texture whose level 0 is w x h, against RGBA bytes.
    void ExpectLevel(DWORD name, int w, int h, int l, const std::vector<BYTE>& rgba, int tolerance)
    {
        const int lw = (int)LevelSide((DWORD)w, l), lh = (int)LevelSide((DWORD)h, l);
        // The level is read back through the GL context instead of from the loader's memory, so
        // the upload itself is tested too. lw and lh must fit into the context's surface.
        std::vector<DWORD> got = ReadTextureLevel(*gl, name, l, lw, lh);
        // Both sides hold one DWORD per texel with red in the low byte and alpha in the high byte,
        // which is why channel ch sits at bit 8 * ch.
        std::vector<DWORD> want = PackTexels(rgba.data(), (size_t)lw * lh, 4);
        // Reporting stops after three wrong texels, so that a wholly wrong level does not flood
        // the output.
        int bad = 0;
        for (size_t i = 0; i < want.size() && bad < 3; ++i) {
            for (int ch = 0; ch < 4; ++ch) {
                // The channels are widened to signed ints, since a difference of unsigned values
                // would wrap when the texture is the darker one.
                int a = (int)(got[i] >> (8 * ch) & 0xFF), b = (int)(want[i] >> (8 * ch) & 0xFF);
                if (abs(a - b) > tolerance) {
                    ADD_FAILURE() << "level " << l << " texel " << i % lw << "," << i / lw << " channel " << ch
                                  << ": " << a << " for " << b;
                    ++bad;
                    // One failure per texel is enough. Texel 37 of a level 16 wide is reported as
                    // 5,2.
                    break;
                }
            }
        }
    }

    ImageFiles files;
    DWORD savedDdsOff = 1;
};
} // namespace

// ---- DDS ---------------------------------------------------------------------------------

TEST_F(ContainerTextureTest, DdsLevelsMatchTheirReference)
{
    // Each row ties a file to the state it is loaded under and to the record expected from it. The
    // same DXT files appear twice: once uploaded as blocks, and once with caps of 0 and bDdsOff
    // set, where the loader must decode them and record GL_RGBA with 4 components.
    struct Case {
        const char* what;
        DdsSpec spec;
        // Each chain runs down to 1 x 1, so that GL finds it complete under a mipmap filter. For
        // 30 x 10 the five levels are 30 x 10, 15 x 5, 7 x 2, 3 x 1 and 1 x 1.
        int levels;
        // The values are squish's own flags: 1 is kDxt1, 2 is kDxt3 and 4 is kDxt5.
        int squishFlags; // 0: uncompressed
        int components;  // of the file
        bool bgr;
        DWORD caps;
        DWORD ddsOff;
        // The BGRA file is recorded as GL_BGRA with and without RCAPS_BGRA. In both cases the
        // texels read back must have red and blue in their right places.
        DWORD format;      // recorded
        int recComponents; // recorded
        // GL's decoder may round interpolated DXT colours differently from squish, so blocks
        // uploaded as they are get a tolerance of 1. Decoded and plain levels reach GL as bytes
        // and must match exactly.
        int tolerance;
    } cases[] = {
        {"DXT1 64 x 32, 7 levels", {64, 32, 7, 0x4, "DXT1"}, 7, 1, 3, false, RCAPS_DXT_ALL, 0, DXT1, 3, 1},
        {"DXT1 decoded", {64, 32, 7, 0x4, "DXT1"}, 7, 1, 3, false, 0, 1, GL_RGBA, 4, 0},
        {"DXT3", {16, 16, 5, 0x4, "DXT3"}, 5, 2, 4, false, RCAPS_DXT_ALL, 0, DXT3, 4, 1},
        {"DXT3 decoded", {16, 16, 5, 0x4, "DXT3"}, 5, 2, 4, false, 0, 1, GL_RGBA, 4, 0},
        {"DXT5", {16, 16, 5, 0x4, "DXT5"}, 5, 4, 4, false, RCAPS_DXT_ALL, 0, DXT5, 4, 1},
        {"DXT5 decoded", {16, 16, 5, 0x4, "DXT5"}, 5, 4, 4, false, 0, 1, GL_RGBA, 4, 0},
        {"DXT1 30 x 10", {30, 10, 5, 0x4, "DXT1"}, 5, 1, 3, false, RCAPS_DXT_ALL, 0, DXT1, 3, 1},
        {"DXT5 30 x 10 decoded", {30, 10, 5, 0x4, "DXT5"}, 5, 4, 4, false, 0, 1, GL_RGBA, 4, 0},
        {"DXT1 2 x 2", {2, 2, 2, 0x4, "DXT1"}, 2, 1, 3, false, RCAPS_DXT_ALL, 0, DXT1, 3, 1},
        {"DXT1 2 x 2 decoded", {2, 2, 2, 0x4, "DXT1"}, 2, 1, 3, false, 0, 1, GL_RGBA, 4, 0},
        {"24-bit BGR", {5, 3, 3, 0x40, "", 24, 0x00FF0000}, 3, 0, 3, true, 0, 1, GL_RGB, 3, 0},
        {"24-bit RGB", {5, 3, 3, 0x40, "", 24, 0xFF}, 3, 0, 3, false, 0, 1, GL_RGB, 3, 0},
        {"32-bit BGRA", {8, 8, 4, 0x41, "", 32, 0x00FF0000}, 4, 0, 4, true, RCAPS_BGRA, 1, GL_BGRA, 4, 0},
        {"32-bit BGRA without RCAPS_BGRA", {8, 8, 4, 0x41, "", 32, 0x00FF0000}, 4, 0, 4, true, 0, 1, GL_BGRA, 4, 0},
        {"32-bit RGBA", {7, 5, 3, 0x41, "", 32, 0xFF}, 3, 0, 4, false, 0, 1, GL_RGBA, 4, 0},
    };
    // Numbers the files V0.dds, V1.dds and so on, so that no case can read the file of another.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderState.dwCaps = c.caps;
        bDdsOff = c.ddsOff;
        // For DXT the component count serves only to choose a picture with or without alpha, since
        // blocks have no channel order.
        DxtChain chain = c.squishFlags ? MakeDxtChain(c.spec.w, c.spec.h, c.levels, c.squishFlags, c.components == 4)
                                       : MakePlainChain(c.spec.w, c.spec.h, c.levels, c.components, c.bgr);
        std::string bytes = MakeDds(c.spec, chain.data);
        tagITEXINFO t = {};
        DWORD name = LoadDdsTexture(Put("V" + std::to_string(n++) + ".dds", bytes).c_str(), &t);
        ASSERT_NE(0u, name);
        EXPECT_EQ(c.format, t.dwFormat);
        EXPECT_EQ(c.recComponents, t.nComponents);
        EXPECT_EQ(c.spec.w, t.iWidth);
        EXPECT_EQ(c.spec.h, t.iHeight);
        EXPECT_EQ(0, t.bCube);
        // The rows with caps of 0 lack RCAPS_NONPOW2, yet 5 x 3 and 30 x 10 still have a scale of
        // 1: these pictures are not padded to a power of two.
        EXPECT_FLOAT_EQ(1.0f, t.fUVScaleX);
        // A decoded DXT file is recorded by its top level as RGBA, 64 x 32 giving 8192 bytes.
        // Other files are recorded by their whole size, header included: the 24-bit 5 x 3 file has
        // 15 + 2 + 1 texels of 3 bytes after 128 bytes of header, 182 in all.
        EXPECT_EQ(c.ddsOff && c.squishFlags ? c.spec.w * c.spec.h * 4 : (int)bytes.size(), t.iByteSize);
        EXPECT_EQ((GLint)RenderState.dwMipMinFilter, TexParam(GL_TEXTURE_2D, name, GL_TEXTURE_MIN_FILTER));
        EXPECT_EQ(GL_REPEAT, TexParam(GL_TEXTURE_2D, name, GL_TEXTURE_WRAP_S));
        for (int l = 0; l < c.levels; ++l)
            ExpectLevel(name, c.spec.w, c.spec.h, l, chain.reference[l], c.tolerance);
        EXPECT_EQ((GLenum)GL_NO_ERROR, glGetError());
        // The loader was called directly, past the cache, so the name belongs to the test. The
        // copy gives glDeleteTextures the GLuint pointer it expects.
        GLuint gln = name;
        glDeleteTextures(1, &gln);
    }
}

// With bFullQuality at 0 the loader drops the top level of a chain, but the record keeps the size
// from the header, because that is the size the rest of the program knows the picture by.
TEST_F(ContainerTextureTest, DdsWithoutFullQualityStartsOneLevelDown)
{
    RenderState.bFullQuality = 0;
    // 10 levels of DXT5 from 512: GL gets levels 1 to 9, the record the header's size.
    DxtChain chain = MakeDxtChain(512, 512, 10, squish::kDxt5 | squish::kColourRangeFit, true);
    tagITEXINFO t = {};
    DWORD name = LoadDdsTexture(Put("Big.dds", MakeDds({512, 512, 10, 0x4, "DXT5"}, chain.data)).c_str(), &t);
    ASSERT_NE(0u, name);
    EXPECT_EQ(512, t.iWidth);
    EXPECT_EQ(512, t.iHeight);
    EXPECT_EQ(DXT5, t.dwFormat);
    EXPECT_EQ((GLint)RenderState.dwMipMinFilter, TexParam(GL_TEXTURE_2D, name, GL_TEXTURE_MIN_FILTER));
    // References are indexed by file level, so GL level l is compared with entry l + 1: GL level 2
    // is file level 3, 512 >> 3 = 64. The last, GL level 8, is the 1 x 1 level.
    for (int l = 2; l <= 8; ++l) // GL level 2 is 64 x 64: the context's size
        ExpectLevel(name, 256, 256, l, chain.reference[l + 1], 1);
    GLuint gln = name;
    glDeleteTextures(1, &gln);

    // One level stays level 0.
    DxtChain one = MakeDxtChain(8, 8, 1, squish::kDxt1, false);
    // Dropping the only level would leave nothing to draw, so it is kept even without full
    // quality. Without mipmaps the filter has to be GL_LINEAR, as a mipmap filter would make the
    // texture incomplete.
    name = LoadDdsTexture(Put("One.dds", MakeDds({8, 8, 1, 0x4, "DXT1"}, one.data)).c_str(), &t);
    ASSERT_NE(0u, name);
    EXPECT_EQ(GL_LINEAR, TexParam(GL_TEXTURE_2D, name, GL_TEXTURE_MIN_FILTER));
    ExpectLevel(name, 8, 8, 0, one.reference[0], 1);
}

// A chain short of 1 x 1 samples black under a mipmap filter: it is cut to
// its last level, or filtered linearly where GL cannot cut it.
TEST_F(ContainerTextureTest, PartialChainsStillShowTheirPicture)
{
    // Each chain starts at 16 x 16. Three levels end at 4 x 4, so GL ES 3 cuts the chain at level
    // 2. Two levels less the skipped top leave a single 8 x 8 level, which needs no cut and gets
    // the linear filter.
    struct Case {
        const char* what;
        DWORD quality;
        // Only tells the loader which version to assume. The context stays the same, so the
        // maximum level can be queried even in the row that plays a version 2.
        DWORD glMajor;
        GLint minFilter;
        // 1000 is GL's initial value: in these rows the loader must not have touched the
        // parameter.
        GLint maxLevel;
    } cases[] = {
        {"three of five levels", 1, 3, GL_LINEAR_MIPMAP_NEAREST, 2},
        {"without GL ES 3", 1, 2, GL_LINEAR, 1000},
        {"two levels with the top skipped", 0, 3, GL_LINEAR, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderState.bFullQuality = c.quality;
        RenderState.dwGLMajor = c.glMajor;
        const int levels = c.quality ? 3 : 2;
        DxtChain chain = MakeDxtChain(16, 16, levels, squish::kDxt1, false);
        tagITEXINFO t = {};
        DWORD name =
            LoadDdsTexture(Put("Partial.dds", MakeDds({16, 16, (DWORD)levels, 0x4, "DXT1"}, chain.data)).c_str(), &t);
        ASSERT_NE(0u, name);
        EXPECT_EQ(c.minFilter, TexParam(GL_TEXTURE_2D, name, GL_TEXTURE_MIN_FILTER));
        EXPECT_EQ(c.maxLevel, TexParam(GL_TEXTURE_2D, name, TEXTURE_MAX_LEVEL));
        // Drawn small with the loader's own filter: the picture's colours, not black.
        std::vector<DWORD> small = ReadTextureLevel(*gl, name, 0, 2, 2, true);
        // Alpha is masked out before the test, because an incomplete texture samples as black with
        // full alpha and would otherwise count as lit.
        int lit = 0;
        for (DWORD texel : small)
            lit += (texel & 0xFFFFFF) != 0;
        EXPECT_GT(lit, 0);
        GLuint gln = name;
        glDeleteTextures(1, &gln);
    }
}

// ---- cube maps ---------------------------------------------------------------------------

namespace {
// One ETC1 block of one colour: individual mode, both halves the 4-bit colour,
// table 0 and every index 0 (modifier +2).
std::string Etc1SolidBlock(int r4, int g4, int b4)
{
    // The zeroed bytes 3 to 7 supply the mode, the tables and the indices. Colours must lie in 0
    // to 15: each goes into both nibbles of its byte, 15 becoming 0xFF, and a larger value would
    // spill from one half into the other.
    std::string b(8, '\0');
    b[0] = (char)(r4 << 4 | r4);
    b[1] = (char)(g4 << 4 | g4);
    b[2] = (char)(b4 << 4 | b4);
    return b;
}
// What an ETC1 decoder makes of one such channel. Times 17 repeats the 4 bits in both nibbles,
// then the modifier is added and the sum is clamped: 0 gives 2, and 15 gives 255 + 2, cut to 255.
BYTE Etc1Channel(int c4)
{
    int v = c4 * 17 + 2;
    return (BYTE)(v > 255 ? 255 : v);
}

// The six directions in face order +X, -X, +Y, -Y, +Z, -Z.
const float kFaceDirections[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
// Six different colours, so that two swapped faces cannot look right. The rows follow the order of
// the directions above.
const int kFaceColours[6][3] = {{15, 0, 0}, {0, 15, 0}, {0, 0, 15}, {15, 15, 0}, {0, 15, 15}, {15, 0, 15}};
} // namespace

// The same cube map goes through all three loaders, and a sample along each axis must show the
// colour of that face. Both levels of a face have one colour, so the choice of level or filter
// cannot change the result.
TEST_F(ContainerTextureTest, CubeMapsShowEachFaceInItsDirection)
{
    // Each file: six 4 x 4 faces of one colour each, two levels.
    std::string ddsData, pvrData;
    std::vector<std::string> ktxImages;
    for (const auto& col : kFaceColours) {
        for (int l = 0; l < 2; ++l) {
            int side = 4 >> l;
            for (int i = 0; i < side * side; ++i) {
                // The uncompressed files store the colours as ETC1 would decode them, so one
                // expected value serves all three formats.
                const char px[4] = {(char)Etc1Channel(col[0]), (char)Etc1Channel(col[1]), (char)Etc1Channel(col[2]),
                                    (char)255};
                ddsData.append(px, 4);
                pvrData.append(px, 4);
            }
            // A 4 x 4 level and a 2 x 2 level each fill one ETC1 block, so both levels get the
            // same 8 bytes.
            ktxImages.push_back(Etc1SolidBlock(col[0], col[1], col[2]));
        }
    }
    // All three files hold two levels, but the PVR header says 1: it counts the levels below the
    // top one, where DDS and KTX count them all.
    struct Case {
        const char* what;
        std::string file;
        PFNTEXTURELOADER load;
        DWORD format;
    } cases[] = {
        {"DDS", Put("Cube.dds", MakeDds({4, 4, 2, 0x41, "", 32, 0xFF, 0x200}, ddsData)), LoadDdsTexture, GL_RGBA},
        {"PVR", Put("Cube.pvr", MakePvr({4, 4, 1, 18, true, 32, 0, 0, 6}, pvrData)), LoadPvrTexture, GL_RGBA},
        {"KTX", Put("Cube.etc", MakeKtx({4, 4, ETC1, 0, 0, 6, 2}, ktxImages)), LoadKtxTexture, ETC1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tagITEXINFO t = {};
        DWORD name = c.load(c.file.c_str(), &t);
        ASSERT_NE(0u, name);
        EXPECT_EQ(1, t.bCube);
        EXPECT_EQ(c.format, t.dwFormat);
        EXPECT_EQ(4, t.iWidth);
        // Cube maps are clamped, unlike the 2D textures above, which repeat.
        EXPECT_EQ(GL_CLAMP_TO_EDGE, TexParam(GL_TEXTURE_CUBE_MAP, name, GL_TEXTURE_WRAP_S));
        EXPECT_EQ(GL_CLAMP_TO_EDGE, TexParam(GL_TEXTURE_CUBE_MAP, name, GL_TEXTURE_WRAP_T));
        for (int f = 0; f < 6; ++f) {
            const float* d = kFaceDirections[f];
            // Face +X is 255, 2, 2 with full alpha, which packs to 0xFF0202FF.
            DWORD want = Etc1Channel(kFaceColours[f][0]) | (DWORD)Etc1Channel(kFaceColours[f][1]) << 8 |
                         (DWORD)Etc1Channel(kFaceColours[f][2]) << 16 | 0xFF000000u;
            // The direction hits the centre of the face, away from the edges, so no neighbouring
            // face is mixed in and the match can be exact.
            EXPECT_EQ(want, SampleCubeMap(*gl, name, d[0], d[1], d[2])) << "face " << f;
        }
        GLuint gln = name;
        glDeleteTextures(1, &gln);
    }
    EXPECT_EQ((GLenum)GL_NO_ERROR, glGetError());
}

// ---- PVR ---------------------------------------------------------------------------------

TEST_F(ContainerTextureTest, PvrPlainLevelsAndOddWidths)
{
    // The odd widths give rows that are no multiple of 4 bytes (15 and 21), and the last file has
    // a header of 60 bytes, so its texels are right only if the loader starts at the size the
    // header states and not at a fixed 52.
    struct Case {
        const char* what;
        PvrSpec spec;
        // One more than the mip count in the spec, which leaves out the top level.
        int levels;
        int components;
        DWORD format;
    } cases[] = {
        {"RGBA8888 8 x 4, 4 levels", {8, 4, 3, 18, true}, 4, 4, GL_RGBA},
        {"RGB888 5 x 3, 3 levels", {5, 3, 2, 21, false, 24}, 3, 3, GL_RGB},
        {"RGB888 7 x 7, a longer header", {7, 7, 0, 21, false, 24, 0, 0, 1, 60}, 1, 3, GL_RGB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DxtChain chain = MakePlainChain(c.spec.w, c.spec.h, c.levels, c.components, false);
        std::string bytes = MakePvr(c.spec, chain.data);
        tagITEXINFO t = {};
        DWORD name = LoadPvrTexture(Put("Plain.pvr", bytes).c_str(), &t);
        ASSERT_NE(0u, name);
        EXPECT_EQ(c.format, t.dwFormat);
        EXPECT_EQ(c.components, t.nComponents);
        EXPECT_EQ(c.spec.w, t.iWidth);
        EXPECT_EQ(c.spec.h, t.iHeight);
        EXPECT_EQ((int)bytes.size(), t.iByteSize);
        EXPECT_EQ(0, t.bCube);
        EXPECT_FLOAT_EQ(1.0f, t.fUVScaleX);
        for (int l = 0; l < c.levels; ++l)
            ExpectLevel(name, c.spec.w, c.spec.h, l, chain.reference[l], 0);
        GLuint gln = name;
        glDeleteTextures(1, &gln);
    }
}

TEST_F(ContainerTextureTest, PvrHeaderFieldsAndPvrtcLevelSizes)
{
    // 512 x 512 PVRTC 4 bits with alpha and 9 mips: 10 levels, the 4 x 4 and
    // smaller ones one 8 x 8 block of 32 bytes each.
    std::string data;
    for (int l = 0; l < 10; ++l) {
        int side = 512 >> l;
        // At 4 bits per texel a level has side * side / 2 bytes, with sides below 8 counted as 8.
        // The 8 x 8 level thus has 32 bytes, and so have the 4, 2 and 1 levels.
        data.append((size_t)(side < 8 ? 8 : side) * (side < 8 ? 8 : side) / 2, (char)l);
    }
    tagTEXCONTAINER c;
    ASSERT_EQ(TEXPARSE_OK, Parse(ParsePvrFile, MakePvr({512, 512, 9, 25, true, 4}, data), c));
    EXPECT_EQ(10, c.nLevels);
    EXPECT_EQ(0x8C02u, c.dwFileFormat);
    EXPECT_EQ(4, c.nComponents);
    for (int l = 7; l < 10; ++l)
        EXPECT_EQ(32u, c.Levels[0][l].size) << l;
    // The last level is the last 32 bytes of the file. The data is 174848 bytes long and the
    // header 52, so the offset is 174868: it comes out right only if the sizes of all nine levels
    // before it do.
    EXPECT_EQ(52u + data.size() - 32, c.Levels[0][9].offset);

    struct Kind {
        DWORD type;
        // The alpha flag decides between the formats, not the type: type 25 gives 0x8C02 with the
        // flag above and 0x8C00 without it here.
        bool alpha;
        DWORD bpp;
        DWORD format;
        int components;
        // At 4 bits the smallest PVRTC level is 8 x 8 texels, at 2 bits it is 16 x 8. Both come to
        // 32 bytes.
        size_t smallest; // a 1 x 1 level
    } kinds[] = {
        {12, false, 2, 0x8C01, 3, 32}, {24, true, 2, 0x8C03, 4, 32},
        {13, false, 4, 0x8C00, 3, 32}, {25, false, 4, 0x8C00, 3, 32},
    };
    for (const Kind& k : kinds) {
        // c is reused from one parse to the next, so these checks also need each parse to
        // overwrite what the last one recorded.
        ASSERT_EQ(TEXPARSE_OK, Parse(ParsePvrFile, MakePvr({1, 1, 0, k.type, k.alpha, k.bpp}, std::string(32, 'x')), c))
            << k.type;
        EXPECT_EQ(k.format, c.dwFileFormat) << k.type;
        EXPECT_EQ(k.components, c.nComponents) << k.type;
        EXPECT_EQ(k.smallest, c.Levels[0][0].size) << k.type;
    }

    // The picture inside the texture: its size over the texture's.
    ASSERT_EQ(TEXPARSE_OK,
              Parse(ParsePvrFile, MakePvr({1024, 512, 0, 25, false, 4, 1000, 500}, std::string(1024 * 512 / 2, 0)), c));
    EXPECT_FLOAT_EQ(1000.0f / 1024.0f, c.fUVScaleX);
    EXPECT_FLOAT_EQ(500.0f / 512.0f, c.fUVScaleY);
}

// Mesa has neither PVRTC nor ATC: their uploads fail and leave nothing behind.
TEST_F(ContainerTextureTest, RefusedUploadsLeaveNoTextureAndTheRecordAlone)
{
    // The first two files have formats GL does not know. The third passes the parser, as its 768
    // bytes are all there, but cube faces must be square and GL refuses 8 x 4. In each case the
    // failure comes only at the upload, when a texture name already exists.
    struct Case {
        const char* what;
        std::string file;
        PFNTEXTURELOADER load;
    } cases[] = {
        {"PVRTC", Put("Pvrtc.pvr", MakePvr({8, 8, 0, 25, true, 4}, std::string(32, 0))), LoadPvrTexture},
        {"ATC", Put("Atc.atc", MakeKtx({4, 4, 0x8C92, 0, 0, 1, 1}, {std::string(8, 0)})), LoadKtxTexture},
        {"a DDS whose levels GL finds wrong", Put("Bad.dds", MakeDds({8, 4, 1, 0x41, "", 32, 0xFF, 0x200},
                                                                      std::string(8 * 4 * 4 * 6, 0))),
         LoadDdsTexture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GLuint before = 0;
        // Takes a name just before the load, so that the loader's name can be worked out as the
        // next one. The check below relies on GL handing out names in sequence.
        glGenTextures(1, &before);
        tagITEXINFO t = {};
        // A marker: a failed load must leave the caller's record as it was, including bCube, which
        // the third file would have set.
        t.iWidth = 77;
        EXPECT_EQ(0u, c.load(c.file.c_str(), &t));
        EXPECT_EQ(77, t.iWidth);
        EXPECT_EQ(0, t.bCube);
        EXPECT_EQ(0u, t.dwFormat);
        // The name the loader took (the one after `before`) is no texture any more.
        GLuint after = 0;
        glGenTextures(1, &after);
        glDeleteTextures(1, &before);
        glDeleteTextures(1, &after);
        EXPECT_FALSE(glIsTexture(before + 1)) << "a texture left behind";
        // The refused upload raised a GL error. The loader has to take it off the queue, or the
        // next check in unrelated code would report it.
        EXPECT_EQ((GLenum)GL_NO_ERROR, glGetError());
        EXPECT_EQ(0u, RenderState.dwActiveUnit);
    }
}

// ---- KTX ---------------------------------------------------------------------------------

TEST_F(ContainerTextureTest, KtxEtc1LevelsMatchEtc1tool)
{
    std::string file = Put("Card.etc", TextureFixture("etc16.ktx"));
    std::vector<std::vector<BYTE>> reference;
    for (int l = 0; l < 3; ++l) {
        CRawImage ref;
        ASSERT_TRUE(ref.LoadPng((TextureFixtureDir() + "etc16-level" + std::to_string(l) + ".ref.png").c_str()));
        ASSERT_EQ(24u, ref.dwBitsPerPixel);
        std::vector<BYTE> rgba;
        // Adds an alpha of 255 to each RGB triple, since GL samples ETC1 as opaque. The loop
        // relies on the PNG's pixels being packed, three bytes each, with no padding between rows.
        for (size_t i = 0; i < ref.dwSize; i += 3)
            rgba.insert(rgba.end(), {ref.pPixels[i], ref.pPixels[i + 1], ref.pPixels[i + 2], 255});
        reference.push_back(rgba);
    }
    struct Case {
        const char* what;
        DWORD quality;
        int first; // file level of GL level 0
        // Counted in GL levels: three levels end at 2, and two levels, after the top one is
        // skipped, end at 1.
        GLint maxLevel;
    } cases[] = {
        {"full quality", 1, 0, 2},
        {"levels 1 and 2 as GL levels 0 and 1", 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderState.bFullQuality = c.quality;
        tagITEXINFO t = {};
        DWORD name = LoadKtxTexture(file.c_str(), &t);
        ASSERT_NE(0u, name);
        EXPECT_EQ(ETC1, t.dwFormat);
        EXPECT_EQ(3, t.nComponents);
        EXPECT_EQ(16, t.iWidth);
        EXPECT_EQ(16, t.iHeight);
        // 64 bytes of header, a size word of 4 bytes for each of three levels, and blocks of 128,
        // 32 and 8 bytes. The record counts the whole file, even when its top level is not
        // uploaded.
        EXPECT_EQ(244, t.iByteSize);
        // A chain of 16, 8, 4 ends short of 1 x 1: cut at its last level.
        EXPECT_EQ(c.maxLevel, TexParam(GL_TEXTURE_2D, name, TEXTURE_MAX_LEVEL));
        EXPECT_EQ((GLint)RenderState.dwMipMinFilter, TexParam(GL_TEXTURE_2D, name, GL_TEXTURE_MIN_FILTER));
        // With the top level skipped, GL level 0 is 8 x 8, and file level 2 is compared with GL
        // level 1. ETC1 decoding is exact, so no tolerance is needed.
        for (int l = c.first; l < 3; ++l)
            ExpectLevel(name, 16 >> c.first, 16 >> c.first, l - c.first, reference[l], 0);
        GLuint gln = name;
        glDeleteTextures(1, &gln);
    }
}

// KTX writers mean one image by a mip count of 0.
TEST_F(ContainerTextureTest, KtxWithNoMipCountHoldsOneImage)
{
    tagITEXINFO t = {};
    DWORD name = LoadKtxTexture(Put("Zero.etc", MakeKtx({4, 4, ETC1, 0, 0, 1, 0}, {Etc1SolidBlock(15, 0, 0)})).c_str(), &t);
    ASSERT_NE(0u, name);
    EXPECT_EQ(GL_LINEAR, TexParam(GL_TEXTURE_2D, name, GL_TEXTURE_MIN_FILTER));
    std::vector<DWORD> px = ReadTextureLevel(*gl, name, 0, 4, 4, true);
    // Colour 15, 0, 0 decodes to 255, 2, 2. An exact match also shows that the single image was
    // drawn with a complete texture.
    EXPECT_EQ(0xFF0202FFu, px[0]);
}

// ---- damaged files -----------------------------------------------------------------------

namespace {
typedef int (*PFNPARSE)(const BYTE*, size_t, tagTEXCONTAINER&);

// One input and the exact code the parser must return for it, so that a file refused for the wrong
// reason fails the test as well.
struct Damage {
    const char* what;
    std::string bytes;
    int rc;
};

// Gives the first n bytes, or the whole string if it is shorter, as substr limits the count.
std::string Cut(const std::string& s, size_t n)
{
    return s.substr(0, n);
}
// Takes the string by value, so the good file stays as it is and calls can be nested to change
// several fields. In the DDS cases the offsets are 12 height, 16 width, 28 level count, 80 flags,
// 84 code, 88 bits, 92 red mask and 112 the cube map bits.
std::string With(std::string s, size_t offset, DWORD v)
{
    SetLE32(s, offset, v);
    return s;
}
} // namespace

TEST(TextureParsers, DamagedFilesAreRefused)
{
    // Good files: a 2-level DXT1 DDS of 8 x 8 (32 + 8 bytes), a 2-level
    // RGB888 PVR of 4 x 4 (48 + 12), a 2-level ETC1 KTX of 8 x 8 (32 + 8).
    const std::string dds = MakeDds({8, 8, 2, 0x4, "DXT1"}, std::string(40, 1));
    // Fields changed below: 0 header size, 4 height, 8 width, 12 mip count, 16 type, 24 bits per
    // pixel, 48 surfaces. A mip count of 0xFFFFFFFF plus one for the top level would wrap to 0, so
    // the parser must limit the count before it adds.
    const std::string pvr = MakePvr({4, 4, 1, 21, false, 24}, std::string(60, 1));
    // Fields changed below: 28 internal format, 36 width, 40 height, 44 depth, 48 array size, 52
    // faces, 56 levels, 60 key/value length, 64 the first image size. A key/value length of
    // 0xFFFFFFF0 added to 64 in 32 bits gives 48, which would look as if it lay inside the file.
    const std::string ktx = MakeKtx({8, 8, ETC1, 0, 0, 1, 2}, {std::string(32, 1), std::string(8, 1)});
    // Only the DDS parser answers TEXPARSE_NOT_FORMAT, for a wrong magic or less than a full
    // header. The other two call a short header damaged. A DDS with a level count of 0 is read as
    // one level, and the bytes left over after it do no harm.
    struct Parser {
        const char* name;
        PFNPARSE parse;
        std::vector<Damage> cases;
    } parsers[] = {
        {"DDS",
         ParseDdsFile,
         {
             {"whole", dds, TEXPARSE_OK},
             {"empty", "", TEXPARSE_NOT_FORMAT},
             {"3 bytes", "DDS", TEXPARSE_NOT_FORMAT},
             {"header - 1", Cut(dds, 127), TEXPARSE_NOT_FORMAT},
             {"bad magic", "XDS " + dds.substr(4), TEXPARSE_NOT_FORMAT},
             {"unknown code", With(dds, 84, 0x31545844 + 0x100), TEXPARSE_UNSUPPORTED},
             {"flags 0x41 with 24 bits", With(With(dds, 80, 0x41), 88, 24), TEXPARSE_UNSUPPORTED},
             {"24 bits, an odd red mask", With(With(With(dds, 80, 0x40), 88, 24), 92, 0xFF00), TEXPARSE_UNSUPPORTED},
             {"16 bits", With(With(dds, 80, 0x40), 88, 16), TEXPARSE_UNSUPPORTED},
             {"width 0", With(dds, 16, 0), TEXPARSE_DAMAGED},
             {"height 65536", With(dds, 12, 65536), TEXPARSE_DAMAGED},
             {"sides whose sizes wrap 32 bits", With(With(dds, 12, 0xFFFFFFF0), 16, 0xFFFFFFF0), TEXPARSE_DAMAGED},
             {"16384 square: far beyond the file", With(With(dds, 12, 16384), 16, 16384), TEXPARSE_DAMAGED},
             {"0 levels: one", With(dds, 28, 0), TEXPARSE_OK},
             {"17 levels: more than the file", With(dds, 28, 17), TEXPARSE_DAMAGED},
             {"a cube map of one face", With(dds, 112, 0x200), TEXPARSE_DAMAGED},
             {"a byte short of level 0", Cut(dds, 128 + 31), TEXPARSE_DAMAGED},
             {"a byte short of level 1", Cut(dds, dds.size() - 1), TEXPARSE_DAMAGED},
         }},
        {"PVR",
         ParsePvrFile,
         {
             {"whole", pvr, TEXPARSE_OK},
             {"empty", "", TEXPARSE_DAMAGED},
             {"3 bytes", Cut(pvr, 3), TEXPARSE_DAMAGED},
             {"header - 1", Cut(pvr, 51), TEXPARSE_DAMAGED},
             {"header size 51", With(pvr, 0, 51), TEXPARSE_DAMAGED},
             {"header size beyond the file", With(pvr, 0, 0x7FFFFFFF), TEXPARSE_DAMAGED},
             {"unknown type", With(pvr, 16, 0x10), TEXPARSE_UNSUPPORTED},
             {"2 surfaces", With(pvr, 48, 2), TEXPARSE_UNSUPPORTED},
             {"7 surfaces", With(pvr, 48, 7), TEXPARSE_UNSUPPORTED},
             {"0 surfaces", With(pvr, 48, 0), TEXPARSE_UNSUPPORTED},
             {"width 0", With(pvr, 8, 0), TEXPARSE_DAMAGED},
             {"height 65536", With(pvr, 4, 65536), TEXPARSE_DAMAGED},
             {"mip count 0xFFFFFFFF: 16 levels, beyond the file", With(pvr, 12, 0xFFFFFFFF), TEXPARSE_DAMAGED},
             {"PVRTC with 0 bits per pixel", With(With(pvr, 16, 25), 24, 0), TEXPARSE_DAMAGED},
             {"PVRTC with huge bits per pixel", With(With(pvr, 16, 25), 24, 0xFFFFFFFF), TEXPARSE_DAMAGED},
             {"a byte short of level 0", Cut(pvr, 52 + 47), TEXPARSE_DAMAGED},
             {"a byte short of level 1", Cut(pvr, pvr.size() - 1), TEXPARSE_DAMAGED},
         }},
        {"KTX",
         ParseKtxFile,
         {
             {"whole", ktx, TEXPARSE_OK},
             {"empty", "", TEXPARSE_DAMAGED},
             {"3 bytes", Cut(ktx, 3), TEXPARSE_DAMAGED},
             {"header - 1", Cut(ktx, 63), TEXPARSE_DAMAGED},
             {"unknown internal format", With(ktx, 28, 0x8058), TEXPARSE_UNSUPPORTED},
             {"2 faces", With(ktx, 52, 2), TEXPARSE_UNSUPPORTED},
             {"7 faces", With(ktx, 52, 7), TEXPARSE_UNSUPPORTED},
             {"an array", With(ktx, 48, 1), TEXPARSE_UNSUPPORTED},
             {"depth 2", With(ktx, 44, 2), TEXPARSE_UNSUPPORTED},
             {"depth 1", With(ktx, 44, 1), TEXPARSE_OK},
             {"width 0", With(ktx, 36, 0), TEXPARSE_DAMAGED},
             {"height 65536", With(ktx, 40, 65536), TEXPARSE_DAMAGED},
             {"key/value data beyond the file", With(ktx, 60, 0xFFFFFFF0), TEXPARSE_DAMAGED},
             {"key/value data skipped",
              With(ktx.substr(0, 64) + std::string("key\0value\0\0\0", 12) + ktx.substr(64), 60, 12),
              TEXPARSE_OK},
             {"17 levels", With(ktx, 56, 17), TEXPARSE_DAMAGED},
             {"an image size beyond the file", With(ktx, 64, 0xFFFFFFFF), TEXPARSE_DAMAGED},
             {"an image size of 0", With(ktx, 64, 0), TEXPARSE_DAMAGED},
             {"a byte short of level 0", Cut(ktx, 64 + 4 + 31), TEXPARSE_DAMAGED},
             {"no size word for level 1", Cut(ktx, 64 + 4 + 32 + 3), TEXPARSE_DAMAGED},
             {"a byte short of level 1", Cut(ktx, ktx.size() - 1), TEXPARSE_DAMAGED},
         }},
    };
    for (const Parser& p : parsers) {
        for (const Damage& d : p.cases) {
            // A fresh container for each case, so that nothing recorded from an earlier file can
            // influence the result.
            tagTEXCONTAINER c;
            EXPECT_EQ(d.rc, Parse(p.parse, d.bytes, c)) << p.name << ": " << d.what;
        }
    }
}

// Every prefix of every file the tests load, under the sanitizers: the
// parser never reads past the block, and what it records lies inside it.
TEST(TextureParsers, EveryPrefixStaysInsideTheBlock)
{
    // These files end exactly with their last level. A spare byte at the end would let a shorter
    // prefix parse, and the test below would fail.
    const std::string files[][2] = {
        {"DDS", MakeDds({8, 8, 4, 0x4, "DXT5"}, std::string(64 + 16 * 3, 1))},
        {"DDS", MakeDds({4, 4, 1, 0x40, "", 24, 0xFF0000, 0x200}, std::string(48 * 6, 1))},
        {"PVR", MakePvr({4, 4, 2, 18, true}, std::string(64 + 16 + 4, 1))},
        {"KTX", TextureFixture("etc16.ktx")},
    };
    for (const auto& f : files) {
        // An empty fixture would leave only the prefix of 0 bytes to try, so a file that could not
        // be read has to stop the test here.
        ASSERT_FALSE(f[1].empty());
        PFNPARSE parse = f[0] == "DDS" ? ParseDdsFile : f[0] == "PVR" ? ParsePvrFile : ParseKtxFile;
        for (size_t n = 0; n <= f[1].size(); ++n) {
            tagTEXCONTAINER c;
            int rc = Parse(parse, f[1].substr(0, n), c);
            // Only the whole file may parse: each shorter prefix, down to nothing, must be
            // refused, with whatever code fits.
            EXPECT_EQ(n == f[1].size(), rc == TEXPARSE_OK) << f[0] << " prefix " << n;
            if (rc != TEXPARSE_OK)
                continue;
            for (int face = 0; face < c.nFaces; ++face)
                for (int l = 0; l < c.nLevels; ++l)
                    EXPECT_LE(c.Levels[face][l].offset + c.Levels[face][l].size, n);
        }
    }
}

// ---- the cache's choice of file ----------------------------------------------------------

TEST_F(ContainerTextureTest, TheCacheFindsTheFormatTheGpuTakes)
{
    // Three files named X differ only in format, and LoadTexture gets the path without an
    // extension. What it records shows which file it picked.
    DxtChain dxt = MakeDxtChain(8, 8, 4, squish::kDxt1, false);
    Put("X.dds", MakeDds({8, 8, 4, 0x4, "DXT1"}, dxt.data));
    Put("X.etc", MakeKtx({4, 4, ETC1, 0, 0, 1, 1}, {Etc1SolidBlock(0, 15, 0)}));
    Put("X.png", MakePng({2, 2, 2, 8, false, std::string(12, (char)200), {}}));
    Put("OnlyDds.dds", MakeDds({8, 8, 4, 0x4, "DXT1"}, dxt.data));
    struct Case {
        const char* what;
        const char* name;
        // Caps and bDdsOff are set together in each row. With neither compressed format usable, X
        // comes from the PNG although its DDS could be decoded: decoding a DDS is the last resort,
        // taken for OnlyDds, which has no other file.
        DWORD caps;
        DWORD ddsOff;
        DWORD source;
        DWORD format;
    } cases[] = {
        {"Mesa's caps: DDS compressed", "X", RCAPS_DXT_ALL | RCAPS_ETC, 0, TEXSRC_DDS, DXT1},
        {"no DXT group: ETC", "X", RCAPS_DXT1_RGB | RCAPS_DXT1_RGBA | RCAPS_ETC, 1, TEXSRC_ETC, ETC1},
        {"no ETC either: PNG", "X", RCAPS_DXT1_RGB | RCAPS_DXT1_RGBA, 1, TEXSRC_PNG, GL_RGB},
        {"only a DDS: decoded", "OnlyDds", 0, 1, TEXSRC_DDS, GL_RGBA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderState.dwCaps = c.caps;
        bDdsOff = c.ddsOff;
        tagITEXINFO* t = LoadTexture(files.Path(c.name).c_str(), 0);
        ASSERT_NE(nullptr, t);
        EXPECT_EQ(c.source, t->dwSourceFormat);
        EXPECT_EQ(c.format, t->dwFormat);
        // Makes the release below the last one. The next row asks for the same path and must
        // choose a file again, not get the texture that is already loaded.
        t->nRefCount = 1;
        ReleaseTexture(t);
    }
}

// LoadTexture hands a failed loader's record to the next format: a broken
// cube-map DDS must not make the PNG after it a cube map.
TEST_F(ContainerTextureTest, ABrokenFileBeforeAGoodOneLeavesNoTrace)
{
    // One byte short of six 64-byte faces, so the parser refuses it. The Z file below gets past
    // the parser and fails in GL, so both points of failure are covered.
    Put("Y.dds", MakeDds({4, 4, 1, 0x41, "", 32, 0xFF, 0x200}, std::string(64 * 6 - 1, 0)));
    Put("Y.png", MakePng({4, 4, 2, 8, false, std::string(48, (char)90), {}}));
    Put("Z.dds", MakeDds({8, 4, 1, 0x41, "", 32, 0xFF, 0x200}, std::string(128 * 6, 0))); // GL refuses it
    Put("Z.png", MakePng({4, 4, 2, 8, false, std::string(48, (char)90), {}}));
    for (const char* name : {"Y", "Z"}) {
        SCOPED_TRACE(name);
        tagITEXINFO* t = LoadTexture(files.Path(name).c_str(), 0);
        ASSERT_NE(nullptr, t);
        EXPECT_EQ((DWORD)TEXSRC_PNG, t->dwSourceFormat);
        EXPECT_EQ(0, t->bCube);
        EXPECT_EQ((DWORD)GL_RGB, t->dwFormat);
        EXPECT_EQ(4, t->iWidth);
        // Binding through the renderer must fill the 2D binding point, which shows that the record
        // is treated as a plain texture and not as a cube map.
        BindTexture(0, t);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ((GLint)t->dwGLName, bound);
    }
    // Formats Mesa lacks give nothing at all.
    RenderState.dwCaps = RCAPS_PVRTC | RCAPS_AMDTC;
    Put("P.pvr", MakePvr({8, 8, 0, 25, true, 4}, std::string(32, 0)));
    Put("P.atc", MakeKtx({4, 4, 0x8C92, 0, 0, 1, 1}, {std::string(8, 0)}));
    // Y and Z are still loaded, so the count is compared with its value before the call and not
    // with 0. A failed load must not leave an empty entry in the cache.
    int before = GetTextureCount();
    EXPECT_EQ(nullptr, LoadTexture(files.Path("P").c_str(), 0));
    EXPECT_EQ(before, GetTextureCount());
}

TEST_F(ContainerTextureTest, WrongAndUnsupportedFilesAreLoggedByName)
{
    std::string logPath = files.Path("Load.log.txt");
    // The current log is kept aside while a log of the test's own collects the messages, and is
    // put back once that one is deleted.
    CLog* saved = pLog;
    CLog* log = new CLog(logPath.c_str(), 4);
    // 200 bytes are more than a whole DDS header, so the refusal comes from the wrong magic and
    // not from the length.
    std::string notDds = Put("Text.dds", std::string(200, 'a'));
    std::string badDds = Put("Odd.dds", MakeDds({4, 4, 1, 0x41, "", 24, 0}, std::string(48, 0)));
    std::string badKtx = Put("Odd.etc", MakeKtx({4, 4, ETC1, 0, 0, 2, 1}, {std::string(8, 0)}));
    std::string badPvr = Put("Odd.pvr", MakePvr({4, 4, 0, 99}, std::string(64, 0)));
    // 130 bytes are the full header and 2 of the 8 bytes of the only block: a known format that is
    // cut off, as opposed to an unsupported one.
    std::string shortDds = Put("Short.dds", Cut(MakeDds({4, 4, 1, 0x4, "DXT1"}, std::string(8, 0)), 130));
    // The loaders are called without a record here, so on these failures they must also cope with
    // a null pointer.
    EXPECT_EQ(0u, LoadDdsTexture(notDds.c_str(), nullptr));
    EXPECT_EQ(0u, LoadDdsTexture(badDds.c_str(), nullptr));
    EXPECT_EQ(0u, LoadKtxTexture(badKtx.c_str(), nullptr));
    EXPECT_EQ(0u, LoadPvrTexture(badPvr.c_str(), nullptr));
    EXPECT_EQ(0u, LoadDdsTexture(shortDds.c_str(), nullptr));
    EXPECT_EQ(0u, LoadDdsTexture(files.Path("Missing.dds").c_str(), nullptr));
    // The log is deleted before its file is read, so that all its lines have been written out.
    delete log;
    pLog = saved;
    std::string text = ReadWholeFile(logPath);
    for (const std::string& line : {notDds + ": NOT a DDS file!", badDds + ": Unsupported texture type!",
                                    badKtx + ": Unsupported texture type!", badPvr + ": Unsupported texture type!"})
        EXPECT_NE(std::string::npos, text.find(line)) << line << "\n" << text;
    EXPECT_EQ(std::string::npos, text.find("Short.dds")) << "a short file is refused silently";
    EXPECT_EQ(std::string::npos, text.find("Missing")) << "a missing file is silent";
}

TEST(PadToPowerOfTwo, PadsWithZerosAndGivesTheUsedPart)
{
    std::vector<BYTE> px(3 * 5 * 4, 7);
    int w = 3, h = 5;
    float u = 0, v = 0;
    // w and h go in as the picture's size and come back as the padded size, while u and v receive
    // the used share: 3 of 4 columns and 5 of 8 rows. The block returned belongs to the caller,
    // who frees it with FreeMemory.
    BYTE* block = PadToPowerOfTwo(px.data(), w, h, u, v);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(4, w);
    EXPECT_EQ(8, h);
    EXPECT_FLOAT_EQ(0.75f, u);
    EXPECT_FLOAT_EQ(0.625f, v);
    // Rows in the new block are 4 texels wide, not 3, so texel x, y starts at byte (y * 4 + x) *
    // 4. A copy that kept the old row length would put sevens into the new column.
    EXPECT_EQ(7, block[(2 * 4 + 2) * 4]); // inside
    EXPECT_EQ(0, block[(2 * 4 + 3) * 4]); // the new column
    EXPECT_EQ(0, block[(6 * 4 + 0) * 4]); // a new row
    FreeMemory(block);
    w = 4;
    h = 2;
    // A size that is already a power of two still gives a new block with the same texels, so the
    // caller can free the result in either case.
    block = PadToPowerOfTwo(px.data(), w, h, u, v);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(4, w);
    EXPECT_FLOAT_EQ(1.0f, u);
    EXPECT_EQ(0, memcmp(block, px.data(), 4 * 2 * 4));
    FreeMemory(block);
    // A side of 0 gives null and no block, so there is nothing to free.
    w = 0;
    EXPECT_EQ(nullptr, PadToPowerOfTwo(px.data(), w, h, u, v));
}
