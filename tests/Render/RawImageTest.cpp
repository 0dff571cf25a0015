/*
 * Checks CRawImage on images of a few pixels whose bytes mostly count up, so a result shows where
 * each byte came from. Rows lie one after another without padding, and the size, depth and byte
 * count change together with the pixel block. Operations work in place on the image, and the tests
 * then compare its whole block. Refused sizes, empty images and coordinates outside the image are
 * tried beside the ordinary cases.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Memory.h"
#include "RawImage.h"

namespace {
// An image of the given depth whose bytes count up from 'first'.
void Fill(CRawImage& image, DWORD w, DWORD h, DWORD bits, BYTE first = 1)
{
    // A failed ASSERT leaves this helper before any byte is written, but the calling test goes on.
    // Values past 255 wrap.
    ASSERT_TRUE(image.Create(w, h, bits));
    for (DWORD i = 0; i < image.dwSize; ++i)
        image.pPixels[i] = (BYTE)(first + i);
}

std::vector<BYTE> Bytes(const CRawImage& image)
{
    return std::vector<BYTE>(image.pPixels, image.pPixels + image.dwSize);
}

DWORD Rgba(BYTE r, BYTE g, BYTE b, BYTE a)
{
    // Alpha is cast before the shift because 255 << 24 does not fit a signed int.
    return r | (g << 8) | (b << 16) | ((DWORD)a << 24);
}
} // namespace

TEST(RawImageTest, CreateSetsFieldsAndRefusesBadSizesAndDepths)
{
    CRawImage image;
    EXPECT_FALSE(image.HasPixels());
    ASSERT_TRUE(image.Create(5, 3, 24));
    EXPECT_EQ(5u, image.dwWidth);
    EXPECT_EQ(3u, image.dwHeight);
    EXPECT_EQ(24u, image.dwBitsPerPixel);
    // 5 x 3 x 3 bytes; rows padded to four bytes would give 48.
    EXPECT_EQ(45u, image.dwSize);
    EXPECT_EQ(0u, (size_t)image.pPixels % 16);

    // A zero side, an unsupported depth and a side past the limit are each refused. The first case
    // meets an image that still holds 5 x 3 pixels, so a refusal must also empty it.
    struct Case {
        DWORD w, h, bits;
    } bad[] = {{0, 3, 32}, {3, 0, 32}, {3, 3, 12}, {3, 3, 0}, {RAWIMAGE_MAX_SIDE + 1, 1, 8}};
    for (const Case& c : bad) {
        EXPECT_FALSE(image.Create(c.w, c.h, c.bits)) << c.w << "x" << c.h << "x" << c.bits;
        EXPECT_FALSE(image.HasPixels());
        EXPECT_EQ(0u, image.dwSize);
    }

    // A given block is taken as it is.
    BYTE* pBlock = (BYTE*)AllocMemory(8);
    ASSERT_NE(nullptr, pBlock);
    ASSERT_TRUE(image.Create(2, 1, 32, pBlock));
    EXPECT_EQ(pBlock, image.pPixels);
    image.Free();
    EXPECT_EQ(nullptr, image.pPixels);
    EXPECT_EQ(0u, image.dwWidth);
}

TEST(RawImageTest, GetPixelReadsEveryDepthAndIsZeroOutside)
{
    // Pixel (1, 1) is the fourth, so at 24 bits it has bytes 10 to 12. At 16 bits it has bytes 7
    // and 8, and the second of them comes out as red.
    struct Case {
        DWORD bits;
        DWORD expected; // pixel (1, 1) of a 2 x 2 image counting from 1
    } cases[] = {
        {8, Rgba(4, 0, 0, 255)},
        {16, Rgba(8, 7, 0, 255)},
        {24, Rgba(10, 11, 12, 255)},
        {32, Rgba(13, 14, 15, 16)},
    };
    for (const Case& c : cases) {
        CRawImage image;
        Fill(image, 2, 2, c.bits);
        EXPECT_EQ(c.expected, image.GetPixel(1, 1)) << c.bits;
        // Each side is crossed on its own, including the negative ones, which must not turn into
        // large unsigned positions.
        EXPECT_EQ(0u, image.GetPixel(2, 1)) << c.bits;
        EXPECT_EQ(0u, image.GetPixel(1, 2)) << c.bits;
        EXPECT_EQ(0u, image.GetPixel(-1, 0)) << c.bits;
        EXPECT_EQ(0u, image.GetPixel(0, -1)) << c.bits;
    }
    CRawImage empty;
    EXPECT_EQ(0u, empty.GetPixel(0, 0));
}

TEST(RawImageTest, ToGreyKeepsAlphaAndWhite)
{
    CRawImage image;
    ASSERT_TRUE(image.Create(3, 1, 32));
    // Fractions are cut, not rounded, so 123.8 gives 123. White must still give 255, although a
    // sum falling just short of it would be cut to 254.
    const BYTE px[] = {255, 255, 255, 7, 255, 0, 0, 8, 10, 200, 30, 9};
    memcpy(image.pPixels, px, sizeof(px));
    image.ToGrey();
    // 0.299 x 255 = 76.2; 0.299 x 10 + 0.587 x 200 + 0.114 x 30 = 123.8
    const BYTE expected[] = {255, 255, 255, 7, 76, 76, 76, 8, 123, 123, 123, 9};
    EXPECT_EQ(std::vector<BYTE>(expected, expected + 12), Bytes(image));

    CRawImage grey;
    // At 8 bits there is nothing to mix, so the bytes stay.
    Fill(grey, 2, 1, 8, 50);
    grey.ToGrey();
    EXPECT_EQ((std::vector<BYTE>{50, 51}), Bytes(grey));
}

TEST(RawImageTest, SetOpaqueAndClear)
{
    CRawImage image;
    Fill(image, 2, 1, 32);
    image.SetOpaque();
    EXPECT_EQ((std::vector<BYTE>{1, 2, 3, 255, 5, 6, 7, 255}), Bytes(image));
    CRawImage rgb;
    // A 24-bit pixel has no alpha, so every byte must stay; writing each fourth byte would damage
    // a colour or run past the block.
    Fill(rgb, 1, 1, 24);
    rgb.SetOpaque();
    EXPECT_EQ((std::vector<BYTE>{1, 2, 3}), Bytes(rgb));
    image.Clear();
    EXPECT_EQ(std::vector<BYTE>(8, 0), Bytes(image));
}

TEST(RawImageTest, FlipVerticalReversesRows)
{
    CRawImage image;
    // With three rows the middle one stays in place, and the bytes within each row keep their
    // order.
    Fill(image, 2, 3, 8);
    ASSERT_TRUE(image.FlipVertical());
    EXPECT_EQ((std::vector<BYTE>{5, 6, 3, 4, 1, 2}), Bytes(image));
    CRawImage empty;
    EXPECT_FALSE(empty.FlipVertical());
}

TEST(RawImageTest, PadToGrowsWithZerosAndCutsWithinTheBlocks)
{
    CRawImage image;
    Fill(image, 2, 2, 16);
    ASSERT_TRUE(image.PadTo(3, 3));
    EXPECT_EQ(3u, image.dwWidth);
    EXPECT_EQ(3u, image.dwHeight);
    EXPECT_EQ(18u, image.dwSize);
    // Each row grows from 4 to 6 bytes, so the second row moves from offset 4 to 6, and the zeros
    // fill its end and the whole third row.
    EXPECT_EQ((std::vector<BYTE>{1, 2, 3, 4, 0, 0, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0}), Bytes(image));

    // A smaller size keeps the top-left part.
    CRawImage big;
    Fill(big, 3, 3, 8);
    ASSERT_TRUE(big.PadTo(2, 1));
    EXPECT_EQ((std::vector<BYTE>{1, 2}), Bytes(big));
    // Cuts the width and grows the height in one call: only the 1 survives, with three zero rows
    // under it.
    ASSERT_TRUE(big.PadTo(1, 4));
    EXPECT_EQ((std::vector<BYTE>{1, 0, 0, 0}), Bytes(big));
    EXPECT_FALSE(big.PadTo(0, 4));
}

TEST(RawImageTest, NearestResizeSamplesStepwise)
{
    // Output k reads source k x source size / new size, rounded down. From 3 to 5 pixels that
    // gives 0, 0, 1, 1, 2, hence bytes 1, 1, 2, 2, 3. From 4 to 2 it gives 0 and 2.
    struct Case {
        DWORD sw, sh, w, h;
        std::vector<BYTE> expected; // 8-bit source counting from 1
    } cases[] = {
        {1, 1, 3, 2, {1, 1, 1, 1, 1, 1}},
        {4, 1, 2, 1, {1, 3}},
        {3, 1, 5, 1, {1, 1, 2, 2, 3}},
        {2, 3, 1, 2, {1, 3}},
        {4, 4, 2, 2, {1, 3, 9, 11}},
        {2, 2, 4, 1, {1, 1, 2, 2}},
    };
    for (const Case& c : cases) {
        CRawImage image;
        Fill(image, c.sw, c.sh, 8);
        ASSERT_TRUE(image.Resize(c.w, c.h, false));
        EXPECT_EQ(c.w, image.dwWidth);
        EXPECT_EQ(c.h, image.dwHeight);
        EXPECT_EQ(c.expected, Bytes(image)) << c.sw << "x" << c.sh << " -> " << c.w << "x" << c.h;
    }
    CRawImage rgb;
    Fill(rgb, 2, 1, 24);
    ASSERT_TRUE(rgb.Resize(3, 1, true)); // smooth applies to 32 bits only
    EXPECT_EQ((std::vector<BYTE>{1, 2, 3, 1, 2, 3, 4, 5, 6}), Bytes(rgb));
}

TEST(RawImageTest, BilinearResizeBlendsAndStaysInsideOnePixelSources)
{
    CRawImage image;
    ASSERT_TRUE(image.Create(2, 1, 32));
    const BYTE px[] = {0, 100, 200, 9, 100, 0, 50, 9};
    memcpy(image.pPixels, px, sizeof(px));
    ASSERT_TRUE(image.Resize(4, 1, true));
    // x = k x (2 - 1) / 4: weights 0, 0.25, 0.5, 0.75 towards the second pixel.
    const BYTE expected[] = {0, 100, 200, 255, 25, 75, 162, 255, 50, 50, 125, 255, 75, 25, 87, 255};
    EXPECT_EQ(std::vector<BYTE>(expected, expected + 16), Bytes(image));

    CRawImage one;
    // A single pixel has no neighbour to blend with. The step is 0 here, and reading a second
    // pixel or row would go past the block.
    ASSERT_TRUE(one.Create(1, 1, 32));
    const BYTE single[] = {10, 20, 30, 40};
    memcpy(one.pPixels, single, 4);
    ASSERT_TRUE(one.Resize(3, 2, true));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Rgba(10, 20, 30, 255), one.GetPixel(x, y));

    CRawImage column;
    ASSERT_TRUE(column.Create(1, 3, 32));
    // With every byte at 200, any blend within the image gives 200 again, so a different colour
    // would mean a read from outside it.
    memset(column.pPixels, 200, column.dwSize);
    ASSERT_TRUE(column.Resize(2, 5, true));
    EXPECT_EQ(Rgba(200, 200, 200, 255), column.GetPixel(1, 4));
}
