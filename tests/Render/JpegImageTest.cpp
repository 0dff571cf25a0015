/*
 * Checks how JPEG files become raw images: grey files, colour files with and without an alpha
 * companion, and files that fail to load. The expected samples come from running the decoder
 * directly on the same fixture, so these tests cover the conversion and the file rules, not the
 * decoding. The fixture class gives each test its own folder and file layer, and puts the global
 * companion switch back afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ImageFixtures.h"
#include "JpegDecoder.h"
#include "JpegFixtures.h"
#include "RawImage.h"

namespace {
// What the decoder itself makes of a file: width, height and samples.
struct Plain {
    int w = 0, h = 0;
    std::string samples;
};

// The decoder keeps its result in global state, so the samples are copied out before the reset
// drops them. A file that does not decode gives zero sizes and no samples.
Plain DecodePlain(const std::string& bytes)
{
    Plain p;
    if (DecodeJpeg(bytes.data(), bytes.size()) == JPEG_OK) {
        p.w = GetJpegWidth();
        p.h = GetJpegHeight();
        p.samples.assign((const char*)GetJpegImage(), GetJpegImageSize());
    }
    ResetJpegDecoder();
    return p;
}

class JpegImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(files.tmp.Path().empty());
        // The tests change this global, so its value is kept for TearDown; otherwise one test's
        // setting would leak into the next.
        savedSwitch = bJpegAlphaCompanion;
    }
    void TearDown() override { bJpegAlphaCompanion = savedSwitch; }

    // Copies a test file into the folder under another name.
    void Put(const std::string& fixture, const std::string& name)
    {
        ASSERT_TRUE(files.Write(name, JpegFixture(fixture))) << name;
    }

    ImageFiles files;
    DWORD savedSwitch = 0;
};
} // namespace

TEST_F(JpegImageTest, GreyLoadsAsWhiteWithGreyAlphaWhateverTheSwitch)
{
    Put("grey100x60.jpg", "Grey.jpg");
    // A companion that would qualify by size and greyness, there to show that a grey picture
    // ignores it.
    Put("grey100x60.jpg", "Grey_a.jpg");
    Plain grey = DecodePlain(JpegFixture("grey100x60.jpg"));
    for (DWORD on : {0u, 1u}) {
        bJpegAlphaCompanion = on;
        CRawImage image;
        ASSERT_TRUE(LoadJpegImage(image, files.Path("Grey.jpg").c_str()));
        EXPECT_EQ(100u, image.dwWidth);
        EXPECT_EQ(60u, image.dwHeight);
        ASSERT_EQ(32u, image.dwBitsPerPixel);
        EXPECT_EQ(100u * 60 * 4, image.dwSize);
        // The first pixel, one inside and the last of 100 x 60; 1234 is column 34 of row 12.
        for (int i : {0, 1234, 5999}) {
            BYTE g = (BYTE)grey.samples[i];
            // Red sits in the lowest byte and alpha in the highest, so a grey of 0x80 is expected
            // as 0x80FFFFFF.
            EXPECT_EQ(0xFFFFFFu | ((DWORD)g << 24), image.GetPixel(i % 100, i / 100)) << i;
        }
    }
}

TEST_F(JpegImageTest, CompanionRules)
{
    Put("color100x60.jpg", "Plain.jpg");
    Put("color100x60.jpg", "Alpha.jpg");
    Put("grey100x60.jpg", "Alpha_a.jpg");
    Put("color100x60.jpg", "Small.jpg");
    Put("grey.jpg", "Small_a.jpg");          // another size
    Put("color100x60.jpg", "Colour.jpg");
    Put("color100x60.jpg", "Colour_a.jpg");  // not a grey image
    Put("color100x60.jpg", "Broken.jpg");
    Put("progressive.jpg", "Broken_a.jpg");  // does not decode
    Plain rgb = DecodePlain(JpegFixture("color100x60.jpg"));
    Plain alpha = DecodePlain(JpegFixture("grey100x60.jpg"));

    struct Case {
        const char* name;
        DWORD on;
        // 32 bits only when the switch is on and the companion decodes, is grey and has the same
        // size. In the other cases the picture still loads, as plain 24-bit colour.
        DWORD bits;
    } cases[] = {
        {"Plain.jpg", 1, 24}, {"Alpha.jpg", 0, 24}, {"Alpha.jpg", 1, 32},  {"Small.jpg", 1, 24},
        {"Colour.jpg", 1, 24}, {"Broken.jpg", 1, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.on ? " on" : " off"));
        bJpegAlphaCompanion = c.on;
        CRawImage image;
        ASSERT_TRUE(LoadJpegImage(image, files.Path(c.name).c_str()));
        ASSERT_EQ(c.bits, image.dwBitsPerPixel);
        // 6000 pixels without row padding: 18000 bytes at 24 bits, 24000 at 32.
        EXPECT_EQ(c.bits / 8 * 6000, image.dwSize);
        for (int i : {0, 777, 5999}) {
            const BYTE* p = (const BYTE*)rgb.samples.data() + i * 3;
            // Without an alpha channel GetPixel has to report the pixel as opaque.
            DWORD a = c.bits == 32 ? (BYTE)alpha.samples[i] : 0xFF;
            EXPECT_EQ(p[0] | (p[1] << 8) | (p[2] << 16) | (a << 24), image.GetPixel(i % 100, i / 100)) << i;
        }
    }
}

TEST_F(JpegImageTest, MissingOrDamagedFilesGiveNoImage)
{
    Put("progressive.jpg", "Progressive.jpg");
    ASSERT_TRUE(files.Write("Text.jpg", "not a picture"));
    for (const char* name : {"Missing.jpg", "Progressive.jpg", "Text.jpg"}) {
        CRawImage image;
        // The image starts with pixels of its own, so the checks below prove that a failed load
        // clears it rather than leaving the old picture.
        ASSERT_TRUE(image.Create(2, 2, 32));
        EXPECT_FALSE(LoadJpegImage(image, files.Path(name).c_str())) << name;
        EXPECT_FALSE(image.HasPixels()) << name;
        EXPECT_EQ(0u, image.dwSize) << name;
    }
}

TEST(JpegCompanionNameTest, CutsTheExtensionOfTheLastComponentOnly)
{
    // A dot in a folder name must not count as an extension, with either kind of slash, and of
    // several dots in the file name only the last one cuts.
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"Data/Res/Tex/White.jpg", "Data/Res/Tex/White_a.jpg"},
        {"Data/Res/Tex/White", "Data/Res/Tex/White_a.jpg"},
        {"Data/Res.v2/Tex/White", "Data/Res.v2/Tex/White_a.jpg"},
        {"Data\\Res.v2\\White", "Data\\Res.v2\\White_a.jpg"},
        {"a.b.jpg", "a.b_a.jpg"},
    };
    for (const Case& c : cases) {
        char out[64];
        ASSERT_TRUE(MakeJpegCompanionName(c.path, out, sizeof(out))) << c.path;
        EXPECT_STREQ(c.expected, out);
    }
    // The limit includes the terminating zero: abcd_a.jpg needs 10 + 1 bytes and is refused,
    // abc_a.jpg needs 9 + 1 and just fits.
    char small[10];
    EXPECT_FALSE(MakeJpegCompanionName("abcd.jpg", small, sizeof(small)));
    EXPECT_TRUE(MakeJpegCompanionName("abc.jpg", small, sizeof(small)));
    EXPECT_STREQ("abc_a.jpg", small);
}

TEST_F(JpegImageTest, GreyLoaderTakesOnlyGreyFiles)
{
    Put("grey.jpg", "Grey.jpg");
    Put("s420.jpg", "Colour.jpg");
    Plain grey = DecodePlain(JpegFixture("grey.jpg"));
    CRawImage image;
    ASSERT_TRUE(image.LoadJpegGrey(files.Path("Grey.jpg").c_str()));
    EXPECT_EQ(8u, image.dwBitsPerPixel);
    EXPECT_EQ(61u, image.dwWidth);
    EXPECT_EQ(37u, image.dwHeight);
    // One byte per pixel in the decoder's own order, without row padding: 61 * 37 = 2257 bytes.
    EXPECT_EQ(grey.samples, std::string((const char*)image.pPixels, image.dwSize));
    // Reuses the loaded image on purpose: refusing a colour file must also drop the grey pixels
    // already there.
    EXPECT_FALSE(image.LoadJpegGrey(files.Path("Colour.jpg").c_str()));
    EXPECT_FALSE(image.HasPixels());
}
