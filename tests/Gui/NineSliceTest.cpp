/*
 * Checks a frame drawn as nine cells, whose corners keep their pixel size while the edges and
 * centre stretch. The fixture builds a texture with a different colour in each cell, so the colour
 * read at a screen pixel tells which part of the texture landed there. RenderState.dwTriangles,
 * zeroed before a draw, tells whether nine quads, one or none came out. SetUp opens the 2D bracket
 * that the tests draw in, and a frame made from the fixture's texture holds a reference beside the
 * fixture's own.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "Draw2D.h"
#include "NineSlice.h"
#include "RawImage.h"
#include "RendererFixture.h"
#include "VertexBuffer.h"

namespace {

// One colour per cell of a 64 x 64 texture cut at 16 and 48 pixels, row by row.
const DWORD kCells[9] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFF00FFFF, 0xFFFFFFFF,
                         0xFFFF00FF, 0xFFFFFF00, 0xFF808080, 0xFF004080};

// Maps a texel coordinate from 0 to 63 to its column or row: 15 gives 0, 16 gives 1 and 48 gives
// 2.
int CellOf(int i)
{
    return i < 16 ? 0 : i < 48 ? 1 : 2;
}

class NineSliceTest : public RendererFixture {
protected:
    void SetUp() override
    {
        iWidth = 320;
        iHeight = 200;
        RendererFixture::SetUp();
        std::vector<DWORD> px(64 * 64);
        // The index is row times three plus column: texel (50, 20) gives 1 x 3 + 2 = 5, the right
        // edge.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                px[y * 64 + x] = kCells[CellOf(y) * 3 + CellOf(x)];
        cells = CreateFilledTexture(GL_RGBA, 64, 64, 0, "cells", px.data());
        ASSERT_NE(cells, nullptr);
        SetCurrentProgram(&BasicProgram);
        Begin2D(0, (float)iWidth, 0, (float)iHeight);
        Clear();
    }

    void TearDown() override
    {
        // Given back before the base TearDown, while the renderer is still up.
        ReleaseTexture(cells);
        RendererFixture::TearDown();
    }

    tagITEXINFO* cells = nullptr;
};

TEST_F(NineSliceTest, DefaultBorderOfASquareTextureIsAQuarter)
{
    CNineSlice frame(cells);
    EXPECT_EQ(cells->nRefCount, 2) << "the frame holds its own reference";
    EXPECT_FLOAT_EQ(frame.fLeft, 16);
    EXPECT_FLOAT_EQ(frame.fTop, 16);
    EXPECT_FLOAT_EQ(frame.fRight, 16);
    EXPECT_FLOAT_EQ(frame.fBottom, 16);
    // The right border starts at texel 48 of 64, which is 0.75.
    EXPECT_FLOAT_EQ(frame.fUR, 0.75f);
    // The rectangle is the centre cell as left, top, width and height: the right border becomes 64
    // - 8 - 40 = 16 and the bottom one 64 - 4 - 52 = 8.
    frame.SetBorderPixels({8, 4, 40, 52});
    EXPECT_FLOAT_EQ(frame.fLeft, 8);
    EXPECT_FLOAT_EQ(frame.fTop, 4);
    EXPECT_FLOAT_EQ(frame.fRight, 16);
    EXPECT_FLOAT_EQ(frame.fBottom, 8);
    frame.Release();
    EXPECT_EQ(cells->nRefCount, 1);
    EXPECT_FLOAT_EQ(frame.rcBorder.w, 1);
    EXPECT_FLOAT_EQ(frame.fLeft, 0);
}

TEST_F(NineSliceTest, CornersKeepTheirSizeWhileEdgesAndCentreStretch)
{
    struct Probe {
        int dx, dy; // from the box's top-left corner; negative: from its far side
        int cell;
    };
    // Some probes tell nine cells from a plain stretch. In the 200 x 120 box, (20, 100) is past
    // the 16 px left border and above the bottom one, so it shows the centre; stretched whole, it
    // would map to texel (6, 53), the bottom-left corner.
    const struct {
        int w, h;
        // Nine cells of two triangles make 18, a single quad 2.
        DWORD tris;
        std::vector<Probe> probes;
    } cases[] = {
        {200, 120, 18, {{8, 8, 0}, {100, 8, 1}, {-8, 8, 2}, {8, 60, 3}, {100, 60, 4}, {-8, 60, 5},
                        {8, -8, 6}, {100, -8, 7}, {-8, -8, 8}, {40, 30, 4}, {20, 100, 4}}},
        {32, 32, 18, {{8, 8, 0}, {-8, 8, 2}, {8, -8, 6}, {-8, -8, 8}}},
        {40, 40, 18, {{8, 8, 0}, {20, 20, 4}, {-8, -8, 8}}},
        // Narrower than both borders: one quad with the whole texture.
        {31, 40, 2, {{2, 2, 0}, {15, 20, 4}, {-2, -2, 8}}},
    };
    CNineSlice frame(cells);
    const int x = 40, y = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        Clear();
        RenderState.dwTriangles = 0;
        frame.Draw((float)x, (float)y, (float)c.w, (float)c.h, 0xFFFFFFFF);
        EXPECT_EQ(RenderState.dwTriangles, c.tris);
        for (const Probe& p : c.probes) {
            // A negative offset counts from the far side: with x 40 and width 200, -8 is column
            // 232, inside the right border's 224 to 239.
            int px = p.dx >= 0 ? x + p.dx : x + c.w + p.dx;
            int py = p.dy >= 0 ? y + p.dy : y + c.h + p.dy;
            EXPECT_TRUE(NearColour(At(px, py), kCells[p.cell])) << "at " << p.dx << ", " << p.dy;
        }
        EXPECT_EQ(At(x - 2, y + 10), 0xFF000000u) << "nothing left of the box";
        EXPECT_EQ(At(x + c.w + 1, y + 10), 0xFF000000u) << "nothing right of the box";
        EXPECT_EQ(At(x + 10, y + c.h + 1), 0xFF000000u) << "nothing below the box";
    }
}

TEST_F(NineSliceTest, ScreenFractionsRoundToPixels)
{
    CNineSlice frame(cells);
    frame.DrawRect(0.25f, 0.25f, 0.75f, 0.75f, 0xFFFFFFFF); // 80, 50, 160 x 100
    EXPECT_TRUE(NearColour(At(81, 51), kCells[0]));
    EXPECT_TRUE(NearColour(At(238, 148), kCells[8]));
    // The box covers columns 80 to 239, so 79 and 240 are the first ones outside it.
    EXPECT_EQ(At(79, 100), 0xFF000000u);
    EXPECT_EQ(At(240, 100), 0xFF000000u);
}

TEST_F(NineSliceTest, ColourTintsTheFrame)
{
    CNineSlice frame(cells);
    // The colour multiplies the texels channel by channel, so only their red part remains.
    frame.Draw(10, 10, 100, 100, 0xFF0000FF); // red only
    EXPECT_TRUE(NearColour(At(60, 60), 0xFF0000FF)) << "white centre tinted red";
    EXPECT_TRUE(NearColour(At(15, 15), 0xFF0000FF)) << "red corner stays red";
    EXPECT_TRUE(NearColour(At(60, 15), 0xFF000000)) << "green edge has no red";
}

TEST_F(NineSliceTest, PaddedTextureShowsOnlyItsUsedPart)
{
    // 100 x 60, padded by the loader to 128 x 64: the used part ends at
    // 0.78 and 0.94, beyond which lie transparent zeros.
    RenderState.dwCaps &= ~RCAPS_NONPOW2;
    CRawImage image;
    ASSERT_TRUE(image.Create(100, 60, 32));
    for (int i = 0; i < 100 * 60; ++i)
        ((DWORD*)image.pPixels)[i] = 0xFF00FF00;
    // The image goes through a file because the loader does the padding, and only with the
    // capability bit cleared above.
    std::string path = tmp.File("Padded.png");
    ASSERT_TRUE(image.SavePng(path.c_str()));
    CNineSlice frame(path.c_str());
    ASSERT_NE(frame.pTexture, nullptr) << LogText();
    ASSERT_EQ(frame.pTexture->iWidth, 128);
    ASSERT_EQ(frame.pTexture->iHeight, 64);
    EXPECT_FLOAT_EQ(frame.fUMax, 100.0f / 128.0f);
    // A quarter of the used 100 x 60; the padded 128 x 64 would give 32 and 16.
    EXPECT_FLOAT_EQ(frame.fLeft, 25.0f);
    EXPECT_FLOAT_EQ(frame.fBottom, 15.0f);

    // One stretched quad (40 is under 25 + 25): green to its far corner.
    RenderState.dwTriangles = 0;
    frame.Draw(20, 20, 40, 20, 0xFFFFFFFF);
    EXPECT_EQ(RenderState.dwTriangles, 2u);
    // Column 58 lies about 0.96 of the way across the box; without the limit at 0.78 it would
    // sample the transparent padding.
    EXPECT_TRUE(NearColour(At(58, 38), 0xFF00FF00));
    // And nine: the far cells end where the image does.
    Clear();
    frame.Draw(20, 20, 120, 100, 0xFFFFFFFF);
    EXPECT_TRUE(NearColour(At(138, 118), 0xFF00FF00));
}

TEST_F(NineSliceTest, MissingTextureDrawsWhiteAndReportsFalse)
{
    CNineSlice frame("Data/Res/Tex/NoSuchFrame");
    EXPECT_EQ(frame.pTexture, nullptr);
    EXPECT_FLOAT_EQ(frame.fLeft, 0);
    EXPECT_FALSE(frame.Load("Data/Res/Tex/NoSuchFrame"));
    // Without a texture the box is still filled, in the plain colour passed in.
    frame.Draw(10, 10, 50, 50, 0xFFFFFFFF);
    EXPECT_TRUE(NearColour(At(35, 35), 0xFFFFFFFF));
    EXPECT_TRUE(frame.Load("Data/Res/Tex/Msg"));
    EXPECT_FLOAT_EQ(frame.fLeft, 16) << "the demo frame has 16-pixel borders";
}

TEST_F(NineSliceTest, FrameWhoseVerticesWouldBeHalfFloatsDrawsNothing)
{
    // The frame writes 24-byte float vertices; a buffer laid out otherwise
    // is refused rather than filled wrongly.
    const DWORD saved = RenderState.dwHalfFloatAttribs;
    RenderState.dwHalfFloatAttribs = VTX_ATTR_TEXCOORD0;
    CNineSlice frame(cells);
    // Put back at once, so only the constructor sees the changed layout; the frame then stays
    // without a mesh, and the later Draw emits nothing.
    RenderState.dwHalfFloatAttribs = saved;
    EXPECT_EQ(frame.GetMesh(), nullptr);
    RenderState.dwTriangles = 0;
    frame.Draw(10, 10, 100, 100, 0xFFFFFFFF);
    EXPECT_EQ(RenderState.dwTriangles, 0u);
    EXPECT_EQ(At(60, 60), 0xFF000000u);
}

TEST_F(NineSliceTest, DefaultTextureStandsInForNull)
{
    // The cast picks the constructor that takes a texture, since a bare nullptr would also fit the
    // one taking a file name. Unlike a name that fails to load, a null texture is replaced by the
    // default one.
    CNineSlice frame((tagITEXINFO*)nullptr);
    ASSERT_NE(frame.pTexture, nullptr);
    EXPECT_STREQ(frame.pTexture->szName, "Data/Res/Tex/Dummy");
}

} // namespace
