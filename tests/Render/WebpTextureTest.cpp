// WebP files into CRawImage and WebP textures, against dwebp's decodes.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>

#include "Env.h"
#include "ImageFixtures.h"
#include "RawImage.h"
#include "RenderFixture.h"
#include "RenderState.h"
#include "Texture.h"
#include "TextureFiles.h"

namespace {
// Fixture that pairs the render setup with a temporary folder, so that a picture can be stored
// under whatever name a test needs and then loaded by path.
class WebpTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test writes to an empty
        // folder path.
        ASSERT_FALSE(files.tmp.Path().empty());
    }
    void TearDown() override
    {
        // Textures go before the base class takes down what it set up, because deleting GL
        // textures needs a current context.
        ReleaseAllTextures();
        RenderTest::TearDown();
    }
    // Returns the path even when the write fails: a function with a return value cannot use
    // ASSERT, so the failure is recorded and the load that follows fails as well.
    std::string Put(const std::string& name, const std::string& bytes)
    {
        EXPECT_TRUE(files.Write(name, bytes));
        return files.Path(name);
    }
    ImageFiles files;
};

// Every pixel of the image against the reference PNG (dwebp's RGBA decode).
void ExpectPixels(const CRawImage& image, const std::string& refName)
{
    CRawImage ref;
    // The fatal checks leave only this helper, not the test that called it. They still have to
    // come before the loops, which index both images by one size.
    ASSERT_TRUE(ref.LoadPng((TextureFixtureDir() + refName).c_str()));
    ASSERT_EQ(ref.dwWidth, image.dwWidth);
    ASSERT_EQ(ref.dwHeight, image.dwHeight);
    // Counts mismatches over the whole image. Both loops stop at three, so a wholly wrong decode
    // does not flood the log.
    int bad = 0;
    for (int y = 0; y < (int)image.dwHeight && bad < 3; ++y)
        for (int x = 0; x < (int)image.dwWidth && bad < 3; ++x)
            if (ref.GetPixel(x, y) != image.GetPixel(x, y)) {
                ADD_FAILURE() << x << "," << y << ": " << std::hex << image.GetPixel(x, y) << " for " << ref.GetPixel(x, y);
                ++bad;
            }
}
} // namespace

TEST_F(WebpTest, DecodesOpaqueAlphaAndMaskPictures)
{
    struct Case {
        const char* file;
        const char* saveAs;
        DWORD bits;
    } cases[] = {
        {"opaque300x200.wep", "Opaque.wep", 24},
        {"alpha10x6.wep", "Alpha.wep", 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CRawImage image;
        ASSERT_TRUE(image.LoadWebp(Put(c.saveAs, TextureFixture(c.file)).c_str()));
        EXPECT_EQ(c.bits, image.dwBitsPerPixel);
        // The pixel data carries no padding: 300 x 200 at 24 bits is 180000 bytes, 10 x 6 at 32
        // bits is 240.
        EXPECT_EQ(image.dwWidth * image.dwHeight * c.bits / 8, image.dwSize);
        // Swaps the four characters of ".wep" for the reference suffix: "alpha10x6.wep" becomes
        // "alpha10x6.ref.png".
        ExpectPixels(image, std::string(c.file).substr(0, std::string(c.file).size() - 4) + ".ref.png");
    }

    // "_b.": white, with the picture's red as alpha.
    CRawImage mask, ref;
    ASSERT_TRUE(mask.LoadWebp(Put("Data/Res/Tex/Glow_b.wep", TextureFixture("Glow_b.wep")).c_str()));
    ASSERT_TRUE(ref.LoadPng((TextureFixtureDir() + "Glow_b.ref.png").c_str()));
    EXPECT_EQ(32u, mask.dwBitsPerPixel);
    // Red is the low byte of a pixel, so a reference red of 0x40 must come out as 0x40FFFFFF.
    for (int y = 0; y < (int)mask.dwHeight; ++y)
        for (int x = 0; x < (int)mask.dwWidth; ++x)
            ASSERT_EQ(0x00FFFFFFu | (ref.GetPixel(x, y) & 0xFF) << 24, mask.GetPixel(x, y)) << x << "," << y;
    // The two ends of the top row must differ, otherwise a picture of one flat value could satisfy
    // the loop above.
    EXPECT_NE(mask.GetPixel(0, 0) >> 24, mask.GetPixel(15, 0) >> 24) << "the gradient is in the alpha";
    // The rule is case-sensitive.
    CRawImage upper;
    // The bytes are the same as for the mask and only the name differs, so the 24 bits show that
    // the name alone selects the mask conversion.
    ASSERT_TRUE(upper.LoadWebp(Put("Glow_B.wep", TextureFixture("Glow_b.wep")).c_str()));
    EXPECT_EQ(24u, upper.dwBitsPerPixel);
}

TEST_F(WebpTest, FilesThatAreNoSinglePictureGiveNothing)
{
    const std::string good = TextureFixture("opaque300x200.wep");
    // Without the fixture the cut and header cases would shrink to empty strings and only repeat
    // the last case.
    ASSERT_FALSE(good.empty());
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a PNG named .wep", MakePng({2, 2, 2, 8, false, std::string(12, 'x'), {}})},
        {"a cut file", good.substr(0, good.size() / 2)},
        {"the header alone", good.substr(0, 30)},
        {"an animation", TextureFixture("animated.wep")},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        CRawImage image;
        EXPECT_FALSE(image.LoadWebp(Put("Bad.wep", c.bytes).c_str())) << c.what;
        EXPECT_FALSE(image.HasPixels()) << c.what;
        // The texture loader must refuse the same file with name 0, here without an info structure
        // to fill.
        EXPECT_EQ(0u, LoadWebpTexture(files.Path("Bad.wep").c_str(), nullptr)) << c.what;
    }
    CRawImage image;
    EXPECT_FALSE(image.LoadWebp(files.Path("Missing.wep").c_str()));
}

TEST_F(WebpTest, TexturesFollowTheRasterSizeRule)
{
    std::string path = Put("Pic.wep", TextureFixture("opaque300x200.wep"));
    struct Case {
        const char* what;
        DWORD forcePow2;
        int sw, sh;
        GLint wrap;
    } cases[] = {
        {"multiples of 4 stay", 0, 300, 200, GL_CLAMP_TO_EDGE},
        {"forced powers of two", 1, 512, 256, GL_REPEAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Non-power-of-two support is on in both cases, so bForcePOW2 alone decides the size and
        // the wrap mode.
        RenderState.dwCaps = RCAPS_NONPOW2;
        RenderState.bForcePOW2 = c.forcePow2;
        tagITEXINFO t = {};
        DWORD name = LoadWebpTexture(path.c_str(), &t);
        ASSERT_NE(0u, name);
        EXPECT_EQ((DWORD)GL_RGB, t.dwFormat);
        EXPECT_EQ(3, t.nComponents);
        EXPECT_EQ(c.sw, t.iWidth);
        EXPECT_EQ(c.sh, t.iHeight);
        // The scale is the part of the texture the picture covers: forced to 512 x 256 it is 300 /
        // 512 = 0.586 and 200 / 256 = 0.781, unforced it is 1.
        EXPECT_FLOAT_EQ(300.0f / c.sw, t.fUVScaleX);
        EXPECT_FLOAT_EQ(200.0f / c.sh, t.fUVScaleY);
        EXPECT_EQ(c.sw * c.sh * 3, t.iByteSize);
        GLint wrap = 0;
        glBindTexture(GL_TEXTURE_2D, name);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        EXPECT_EQ(c.wrap, wrap);
        GLuint gln = name;
        glDeleteTextures(1, &gln);
    }

    // Alpha kept: RGBA, and the texels are the decode's.
    tagITEXINFO t = {};
    // bForcePOW2 is still 1 from the last case, so the texture may be larger than the picture.
    DWORD name = LoadWebpTexture(Put("Alpha.wep", TextureFixture("alpha10x6.wep")).c_str(), &t);
    ASSERT_NE(0u, name);
    EXPECT_EQ((DWORD)GL_RGBA, t.dwFormat);
    EXPECT_EQ(4, t.nComponents);
    CRawImage ref;
    ASSERT_TRUE(ref.LoadPng((TextureFixtureDir() + "alpha10x6.ref.png").c_str()));
    std::vector<DWORD> px = ReadTextureLevel(*gl, name, 0, t.iWidth, t.iHeight);
    // Only the 10 x 6 picture is compared, with the texture width as row stride. In a texture 16
    // wide, pixel (3, 2) is entry 2 * 16 + 3 = 35.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(ref.GetPixel(x, y), px[(size_t)y * t.iWidth + x]) << x << "," << y;
}
