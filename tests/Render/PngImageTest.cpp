/*
 * Builds small PNG files, loads them through CRawImage and compares the resulting bytes, so each
 * conversion can be followed pixel by pixel. A test describes the image in a PngSpec, the fixture
 * writes it into a temporary folder, and the loader reads it back through the file layer or from a
 * zip archive. Saving is checked the other way round, by loading the saved file. The colour key
 * switch and the file layer's handle count are global, so a test must put the first back and the
 * second must end at zero.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Env.h"
#include "FileLayer.h"
#include "ImageFixtures.h"
#include "PngImage.h"
#include "RawImage.h"
#include "ZipFixture.h"

namespace {
// Appends byte by byte, so zeros in the sample data are kept; a string built from a C literal
// would end at the first one.
std::string Row(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s += (char)b;
    return s;
}

std::vector<BYTE> Pixels(const CRawImage& image)
{
    return std::vector<BYTE>(image.pPixels, image.pPixels + image.dwSize);
}

class PngImageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(files.tmp.Path().empty()); }

    // Writes the PNG into the folder and loads it.
    bool Load(const PngSpec& spec, CRawImage& image, const std::string& name = "Test.png")
    {
        // ASSERT macros return without a value and do not compile in a bool function, so EXPECT
        // reports trouble with the fixture and the return value is the loader's answer alone.
        std::string bytes = MakePng(spec);
        EXPECT_FALSE(bytes.empty());
        EXPECT_TRUE(files.Write(name, bytes));
        return image.LoadPng(files.Path(name).c_str());
    }

    ImageFiles files;
};
} // namespace

// Only 8-bit samples of grey, RGB, palette and RGBA images load.
TEST_F(PngImageTest, ColourTypesAndDepths)
{
    struct Case {
        int colorType, depth;
        bool loads;
    } cases[] = {
        {0, 1, false}, {0, 2, false}, {0, 4, false}, {0, 8, true},  {0, 16, false}, {2, 8, true},
        {2, 16, false}, {3, 1, false}, {3, 2, false}, {3, 4, false}, {3, 8, true},   {4, 8, false},
        {4, 16, false}, {6, 8, true},  {6, 16, false},
    };
    for (const Case& c : cases) {
        PngSpec spec;
        spec.w = 3;
        spec.h = 2;
        spec.colorType = c.colorType;
        spec.depth = c.depth;
        // Two colours are given to every case, though only type 3 looks colours up.
        spec.palette = {10, 20, 30, 40, 50, 60};
        CRawImage image;
        EXPECT_EQ(c.loads, Load(spec, image)) << "type " << c.colorType << " depth " << c.depth;
        EXPECT_EQ(c.loads, image.HasPixels());
        if (c.loads) {
            EXPECT_EQ(3u, image.dwWidth);
            EXPECT_EQ(2u, image.dwHeight);
            // Six pixels with no padding between rows: 18 bytes at 24 bits, 24 bytes at 32.
            EXPECT_EQ(image.dwBitsPerPixel / 8 * 6, image.dwSize);
        }
    }
}

TEST_F(PngImageTest, EachTypeConvertsItsPixels)
{
    // Grey becomes white with the sample as alpha, so 128 gives 255, 255, 255, 128. In the first
    // palette case the first pixel has index 2, which is magenta, so index 0 with the same colour
    // also gets alpha 0 while 1 and 3 get 255. In the second, index 7 lies past the two entries
    // and gives opaque black.
    struct Case {
        const char* what;
        PngSpec spec;
        DWORD bits;
        std::vector<BYTE> expected;
    } cases[] = {
        {"RGB as read", {2, 1, 2, 8, false, Row({1, 2, 3, 4, 5, 6}), {}}, 24, {1, 2, 3, 4, 5, 6}},
        {"RGBA as read", {2, 1, 6, 8, false, Row({1, 2, 3, 4, 5, 6, 7, 8}), {}}, 32, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"grey as white with grey alpha", {3, 1, 0, 8, false, Row({0, 128, 255}), {}}, 32,
         {255, 255, 255, 0, 255, 255, 255, 128, 255, 255, 255, 255}},
        // Magenta sits under indices 0 and 2; the key is the colour, not the index.
        {"palette keyed on the first pixel's colour",
         {4, 1, 3, 8, false, Row({2, 1, 0, 3}), {255, 0, 255, 9, 9, 9, 255, 0, 255, 1, 2, 3}}, 32,
         {255, 0, 255, 0, 9, 9, 9, 255, 255, 0, 255, 0, 1, 2, 3, 255}},
        {"palette index past the palette reads black",
         {3, 1, 3, 8, false, Row({0, 7, 1}), {9, 9, 9, 1, 2, 3}}, 32, {9, 9, 9, 0, 0, 0, 0, 255, 1, 2, 3, 255}},
        {"interlaced RGB", {3, 3, 2, 8, true, Row({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                                                   19, 20, 21, 22, 23, 24, 25, 26, 27}), {}},
         24, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}},
    };
    for (const Case& c : cases) {
        CRawImage image;
        ASSERT_TRUE(Load(c.spec, image)) << c.what;
        EXPECT_EQ(c.bits, image.dwBitsPerPixel) << c.what;
        EXPECT_EQ(c.expected, Pixels(image)) << c.what;
        EXPECT_EQ(0u, (size_t)image.pPixels % 16) << c.what;
    }
}

TEST_F(PngImageTest, RgbColourKeySwitch)
{
    DWORD saved = bPngRgbKey;
    bPngRgbKey = 1;
    CRawImage image;
    bool loaded = Load({3, 1, 2, 8, false, Row({5, 6, 7, 5, 6, 8, 5, 6, 7}), {}}, image);
    // Put back before the ASSERT: a failed one leaves the test at once, and the switch would stay
    // on for the tests after it.
    bPngRgbKey = saved;
    ASSERT_TRUE(loaded);
    // The first pixel, 5, 6, 7, is the key. The third matches it and gets alpha 0, the second
    // differs in blue alone and gets 255, and the image grows from 24 to 32 bits.
    EXPECT_EQ((std::vector<BYTE>{5, 6, 7, 0, 5, 6, 8, 255, 5, 6, 7, 0}), Pixels(image));
}

TEST_F(PngImageTest, BrokenFilesGiveNoImage)
{
    std::string good = MakePng({40, 30, 2, 8, false, std::string(40 * 30 * 3, '\x55'), {}});
    // The cuts below need room to fall in different places. The signature takes 8 bytes and the
    // header chunk ends at byte 33, so 20 cuts the header; the closing chunk takes 12 bytes, so
    // dropping 20 reaches into the data before it.
    ASSERT_GT(good.size(), 60u);
    std::string wide = MakePng({RAWIMAGE_MAX_SIDE + 1, 1, 0, 8, false, "", {}});
    ASSERT_FALSE(wide.empty());
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"signature only", good.substr(0, 8)},
        {"cut in the header", good.substr(0, 20)},
        {"cut in the image data", good.substr(0, good.size() - 20)},
        {"not a PNG", "GIF89a and more bytes"},
        {"empty", ""},
        {"wider than the limit", wide},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(files.Write("Broken.png", c.bytes));
        CRawImage image;
        // The image holds a pixel before the load, so a failed load must also drop the old
        // content.
        ASSERT_TRUE(image.Create(1, 1, 8));
        EXPECT_FALSE(image.LoadPng(files.Path("Broken.png").c_str())) << c.what;
        EXPECT_FALSE(image.HasPixels()) << c.what;
    }
    CRawImage image;
    EXPECT_FALSE(image.LoadPng(files.Path("Missing.png").c_str()));
    // Every handle was closed again, the failed ones too.
    EXPECT_EQ(0, pFile->Handles.nCount);
}

TEST_F(PngImageTest, LoadsFromTheDataArchive)
{
    std::string png = MakePng({1, 1, 6, 8, false, Row({9, 8, 7, 6}), {}});
    ASSERT_TRUE(WriteZip(files.Path("Data.zip"), {{"Data/Res/Tex/Zipped.png", png, true}}));
    ASSERT_TRUE(pFile->OpenDataArchive(files.Path("Data.zip").c_str()));
    CRawImage image;
    // This test writes no loose file of that name, so the pixels can come from the archive alone.
    ASSERT_TRUE(image.LoadPng("Data/Res/Tex/Zipped.png"));
    EXPECT_EQ((std::vector<BYTE>{9, 8, 7, 6}), Pixels(image));
}

TEST_F(PngImageTest, SavePngRoundTripsRgba)
{
    CRawImage image;
    ASSERT_TRUE(image.Create(5, 3, 32));
    // The pattern fills alpha too, with 21 in the first pixel, so the round trip fails if saving
    // makes pixels opaque. Values past 255 wrap.
    for (DWORD i = 0; i < image.dwSize; ++i)
        image.pPixels[i] = (BYTE)(i * 7);
    ASSERT_EQ(1, image.SavePng(files.Path("Shot.png").c_str()));
    CRawImage back;
    ASSERT_TRUE(back.LoadPng(files.Path("Shot.png").c_str()));
    EXPECT_EQ(5u, back.dwWidth);
    EXPECT_EQ(3u, back.dwHeight);
    EXPECT_EQ(32u, back.dwBitsPerPixel);
    EXPECT_EQ(Pixels(image), Pixels(back));

    CRawImage rgb;
    ASSERT_TRUE(rgb.Create(2, 2, 24));
    // Only 32-bit images are saved, and the refusal comes without leaving a file behind.
    EXPECT_EQ(0, rgb.SavePng(files.Path("Rgb.png").c_str()));
    EXPECT_FALSE(files.tmp.Exists("Rgb.png"));
    CRawImage empty;
    EXPECT_EQ(0, empty.SavePng(files.Path("Empty.png").c_str()));
    EXPECT_EQ(0, image.SavePng(files.Path("No/Such/Folder/Shot.png").c_str()));
}
