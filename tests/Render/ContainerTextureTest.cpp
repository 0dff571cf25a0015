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
constexpr DWORD GL_BGRA = 0x80E1;
constexpr DWORD DXT1 = 0x83F1, DXT3 = 0x83F2, DXT5 = 0x83F3;
constexpr DWORD ETC1 = 0x8D64;
constexpr GLenum TEXTURE_MAX_LEVEL = 0x813D;

std::string TextureFixtureDir()
{
    const char* src = getenv("KEVA_SOURCE_DIR");
    return std::string(src ? src : ".") + "/tests/Render/Data/texture/";
}

std::string TextureFixture(const std::string& name)
{
    return ReadWholeFile(TextureFixtureDir() + name);
}

int Parse(int (*parse)(const BYTE*, size_t, tagTEXCONTAINER&), const std::string& bytes, tagTEXCONTAINER& c)
{
    // A block of exactly the file's size, so that the sanitizers see any read past it.
    BYTE* block = (BYTE*)malloc(bytes.size() ? bytes.size() : 1);
    memcpy(block, bytes.data(), bytes.size());
    int rc = parse(block, bytes.size(), c);
    free(block);
    return rc;
}

// Every level of a picture chain as DXT blocks, and the decodes.
struct DxtChain {
    std::string data;
    std::vector<std::vector<BYTE>> reference;
};
DxtChain MakeDxtChain(int w, int h, int levels, int flags, bool alpha, int faces = 1)
{
    DxtChain chain;
    for (int f = 0; f < faces; ++f) {
        for (int l = 0; l < levels; ++l) {
            int lw = (int)LevelSide((DWORD)w, l), lh = (int)LevelSide((DWORD)h, l);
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
    DxtChain chain;
    for (int l = 0; l < levels; ++l) {
        int lw = (int)LevelSide((DWORD)w, l), lh = (int)LevelSide((DWORD)h, l);
        std::vector<BYTE> px = TestPicture(lw, lh, l, components == 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            BYTE p[4] = {px[i], px[i + 1], px[i + 2], px[i + 3]};
            if (bgr)
                std::swap(p[0], p[2]);
            chain.data.append((const char*)p, (size_t)components);
        }
        chain.reference.push_back(px);
    }
    return chain;
}

class ContainerTextureTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        ASSERT_FALSE(files.tmp.Path().empty());
        RenderState.dwCaps = RCAPS_DXT_ALL | RCAPS_ETC | RCAPS_BGRA | RCAPS_NONPOW2;
        RenderState.dwGLMajor = 3;
        RenderState.bFullQuality = 1;
        savedDdsOff = bDdsOff;
        bDdsOff = 0;
    }

    void TearDown() override
    {
        bDdsOff = savedDdsOff;
        while (tagITEXINFO* t = TextureList.pFirst) {
            t->nRefCount = 1;
            ReleaseTexture(t);
        }
        RenderTest::TearDown();
    }

    std::string Put(const std::string& name, const std::string& bytes)
    {
        EXPECT_TRUE(files.Write(name, bytes));
        return files.Path(name);
    }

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
        std::vector<DWORD> got = ReadTextureLevel(*gl, name, l, lw, lh);
        std::vector<DWORD> want = PackTexels(rgba.data(), (size_t)lw * lh, 4);
        int bad = 0;
        for (size_t i = 0; i < want.size() && bad < 3; ++i) {
            for (int ch = 0; ch < 4; ++ch) {
                int a = (int)(got[i] >> (8 * ch) & 0xFF), b = (int)(want[i] >> (8 * ch) & 0xFF);
                if (abs(a - b) > tolerance) {
                    ADD_FAILURE() << "level " << l << " texel " << i % lw << "," << i / lw << " channel " << ch
                                  << ": " << a << " for " << b;
                    ++bad;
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
    struct Case {
        const char* what;
        DdsSpec spec;
        int levels;
        int squishFlags; // 0: uncompressed
        int components;  // of the file
        bool bgr;
        DWORD caps;
        DWORD ddsOff;
        DWORD format;      // recorded
        int recComponents; // recorded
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
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderState.dwCaps = c.caps;
        bDdsOff = c.ddsOff;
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
        EXPECT_FLOAT_EQ(1.0f, t.fUVScaleX);
        EXPECT_EQ(c.ddsOff && c.squishFlags ? c.spec.w * c.spec.h * 4 : (int)bytes.size(), t.iByteSize);
        EXPECT_EQ((GLint)RenderState.dwMipMinFilter, TexParam(GL_TEXTURE_2D, name, GL_TEXTURE_MIN_FILTER));
        EXPECT_EQ(GL_REPEAT, TexParam(GL_TEXTURE_2D, name, GL_TEXTURE_WRAP_S));
        for (int l = 0; l < c.levels; ++l)
            ExpectLevel(name, c.spec.w, c.spec.h, l, chain.reference[l], c.tolerance);
        EXPECT_EQ((GLenum)GL_NO_ERROR, glGetError());
        GLuint gln = name;
        glDeleteTextures(1, &gln);
    }
}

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
    for (int l = 2; l <= 8; ++l) // GL level 2 is 64 x 64: the context's size
        ExpectLevel(name, 256, 256, l, chain.reference[l + 1], 1);
    GLuint gln = name;
    glDeleteTextures(1, &gln);

    // One level stays level 0.
    DxtChain one = MakeDxtChain(8, 8, 1, squish::kDxt1, false);
    name = LoadDdsTexture(Put("One.dds", MakeDds({8, 8, 1, 0x4, "DXT1"}, one.data)).c_str(), &t);
    ASSERT_NE(0u, name);
    EXPECT_EQ(GL_LINEAR, TexParam(GL_TEXTURE_2D, name, GL_TEXTURE_MIN_FILTER));
    ExpectLevel(name, 8, 8, 0, one.reference[0], 1);
}

// A chain short of 1 x 1 samples black under a mipmap filter: it is cut to
// its last level, or filtered linearly where GL cannot cut it.
TEST_F(ContainerTextureTest, PartialChainsStillShowTheirPicture)
{
    struct Case {
        const char* what;
        DWORD quality;
        DWORD glMajor;
        GLint minFilter;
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
        int lit = 0;
        for (DWORD texel : small)
            lit += (texel & 0xFFFFFF) != 0;
        EXPECT_GT(lit, 0);
        GLuint gln = name;
        glDeleteTextures(1, &gln);
    }
}
