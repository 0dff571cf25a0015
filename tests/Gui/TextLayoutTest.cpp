/*
 * Checks the text batch at the level of single vertices: quads are queued with AddGlyphQuad or
 * LayoutTextQuads and read back from the current font's batch through Quad. Queued quads stay
 * until ResetTextBatches or DrawText empties the batch, so a test that lays out again on the same
 * font resets first. Callers give positions with y down from the top of the 640-pixel screen,
 * while the vertices hold y up; this is why 640 minus y turns up in the expected values and when a
 * pen position is worked back from a quad.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ParticleVertex.h"
#include "TexAtlas.h"
#include "TextFixture.h"
#include "VertexBuffer.h"

namespace {

class TextLayoutTest : public TextFixture {
protected:
    void SetUp() override
    {
        // The base goes first: it sets the screen height and the language before InitText loads
        // the font.
        TextFixture::SetUp();
        ASSERT_TRUE(InitText(kMini));
        // Quad reads through this pointer unchecked. A fatal failure in SetUp keeps the test body
        // from running.
        ASSERT_NE(pCurFont->pBatch, nullptr);
    }
    void TearDown() override
    {
        // TextFixture does not put the 3D transform back, so it is switched off here, even when an
        // assertion ended the test early.
        SetText3DTransform(false, {0, 0, 0, 0}, 0);
        TextFixture::TearDown();
    }

    // Returns the first of the four vertices of quad i, which run top left, top right, bottom
    // right, bottom left. The index is not checked against dwQuadCount, and the pointer leads into
    // the live batch, so later layouts overwrite what it shows.
    const tagPARTICLEVERTEX* Quad(DWORD i) const
    {
        return (const tagPARTICLEVERTEX*)pCurFont->pBatch->pVertices + 4 * i;
    }
    std::vector<DWORD> QuadColours() const
    {
        std::vector<DWORD> out;
        // The first vertex stands for its quad; GlyphQuadFromThePenPosition checks that the four
        // corners share one colour.
        for (DWORD i = 0; i < pCurFont->dwQuadCount; ++i)
            out.push_back(Quad(i)->dwColour);
        return out;
    }
};

TEST_F(TextLayoutTest, BatchHoldsQuadsOfTheParticleVertex)
{
    const tagVTXBUFFER* vb = pCurFont->pBatch;
    EXPECT_EQ(vb->dwStride, 24u);
    // Room for 2048 quads either way: 8192 vertices at four a quad, 0x3000 = 12288 indices at six.
    EXPECT_EQ(vb->nVertices, 8192);
    EXPECT_EQ(vb->nIndices, 0x3000);
    EXPECT_TRUE(vb->dwFlags & VTXF_CLIENT);
    const WORD expect[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(vb->pIndices[i], expect[i]);
    // The last quad, number 2047, starts at vertex 4 * 2047 = 8188, and the pattern ends with its
    // fourth corner, 8191.
    EXPECT_EQ(vb->pIndices[0x3000 - 1], 8191);
}

TEST_F(TextLayoutTest, GlyphQuadFromThePenPosition)
{
    const tagTEXGLYPH* A = GetFontGlyph(pCurFont->pFont, 'A');
    ASSERT_NE(A, nullptr);
    struct {
        float x, y, scale;
    } cases[] = {{10, 20, 1}, {0, 0, 2}, {100.25f, 7.5f, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        ResetTextBatches();
        // AddGlyphQuad does not round: the pen at 100.25 keeps its fraction although pixel snap is
        // on by default. The scale comes from the argument and applies to the offsets, the size
        // and the returned advance.
        float advance = AddGlyphQuad(A, c.x, c.y, 0.5f, 0x80112233, c.scale);
        EXPECT_FLOAT_EQ(advance, A->fAdvanceX * c.scale);
        ASSERT_EQ(pCurFont->dwQuadCount, 1u);
        const tagPARTICLEVERTEX* v = Quad(0);
        // Bottom-up pixels: the top edge lies offset y above the baseline.
        float x0 = c.x + A->iOffsetX * c.scale, y0 = 640 - c.y + A->iOffsetY * c.scale;
        float x1 = x0 + A->dwWidth * c.scale, y1 = y0 - A->dwHeight * c.scale;
        // For a pen at y 20 the baseline is at 640 - 20 = 620. The upper edge takes t0 and the
        // lower edge t1, so the glyph stands upright although y grows upwards here.
        const float expect[4][4] = {{x0, y0, A->s0, A->t0}, {x1, y0, A->s1, A->t0}, {x1, y1, A->s1, A->t1},
                                    {x0, y1, A->s0, A->t1}};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(v[i].x, expect[i][0]);
            EXPECT_FLOAT_EQ(v[i].y, expect[i][1]);
            EXPECT_FLOAT_EQ(v[i].u, expect[i][2]);
            EXPECT_FLOAT_EQ(v[i].v, expect[i][3]);
            EXPECT_EQ(v[i].z, 0.5f);
            EXPECT_EQ(v[i].dwColour, 0x80112233u);
        }
    }
}

TEST_F(TextLayoutTest, PenMovesByAdvanceTabAndLine)
{
    const tagTEXFONT* M = pCurFont->pFont;
    // LayoutTextQuads takes the top of the first line, so the first baseline lies one ascender
    // lower, and each newline adds a line height. A carriage return moves nothing, and a tab moves
    // the pen by two spaces.
    const float asc = M->fAscender, lh = M->fLineHeight;
    const tagTEXGLYPH* A = GetFontGlyph(pCurFont->pFont, 'A');
    const tagTEXGLYPH* B = GetFontGlyph(pCurFont->pFont, 'B');
    const float space = GetCharAdvance(pCurFont->pFont, ' ');
    // Pen x and y (y down) of each queued glyph.
    struct {
        const char16_t* text;
        std::vector<std::pair<float, float>> pens;
    } cases[] = {
        {u"AB", {{5, 10 + asc}, {5 + A->fAdvanceX, 10 + asc}}},
        {u"A\nB", {{5, 10 + asc}, {5, 10 + asc + lh}}},
        {u"A\r\n\nB", {{5, 10 + asc}, {5, 10 + asc + 2 * lh}}},
        {u"\tB", {{5 + 2 * space, 10 + asc}}},
        {u"A B", {{5, 10 + asc}, {5 + A->fAdvanceX + space, 10 + asc}}},
    };
    // Without snapping the pens keep their fractions, so plain sums of advances match to a
    // thousandth.
    SetTextPixelSnap(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::u16string(c.text).size());
        ResetTextBatches();
        LayoutTextQuads(5, 10, 0xFFFFFFFF, 0, c.text);
        std::vector<std::pair<float, float>> pens;
        for (DWORD i = 0; i < pCurFont->dwQuadCount; ++i) {
            // A glyph is told by its left texture coordinate, which works as long as A and B start
            // at different columns of the atlas.
            const tagTEXGLYPH* g = Quad(i)->u == A->s0 ? A : Quad(i)->u == B->s0 ? B : nullptr;
            if (!g)
                continue; // the space
            // Undoes what AddGlyphQuad did: takes off the glyph's offsets and turns y down again.
            // The offsets are used unscaled, so this holds at scale 1.
            pens.push_back({Quad(i)->x - g->iOffsetX, 640 - (Quad(i)->y - g->iOffsetY)});
        }
        ASSERT_EQ(pens.size(), c.pens.size());
        for (size_t i = 0; i < pens.size(); ++i) {
            EXPECT_NEAR(pens[i].first, c.pens[i].first, 1e-3) << i;
            EXPECT_NEAR(pens[i].second, c.pens[i].second, 1e-3) << i;
        }
    }
    // With pixel snap the pen stands on whole pixels.
    SetTextPixelSnap(1);
    ResetTextBatches();
    LayoutTextQuads(5.3f, 10.6f, 0xFFFFFFFF, 0, u"AB");
    for (DWORD i = 0; i < 2; ++i) {
        float penX = Quad(i)->x - (i ? B : A)->iOffsetX;
        float penY = 640 - (Quad(i)->y - (i ? B : A)->iOffsetY);
        EXPECT_EQ(penX, std::floor(penX)) << i;
        EXPECT_EQ(penY, std::floor(penY)) << i;
    }
    // The pen at 5.3 goes to 5; the loop above has only shown that it is whole.
    EXPECT_EQ(Quad(0)->x - A->iOffsetX, 5.0f);
}

TEST_F(TextLayoutTest, OutlineOrderByType)
{
    // The top byte is alpha. The outline colour has alpha 0, yet 0xFFFF0000 is expected in the
    // batch: the lower three bytes come from the outline, the top byte from the text.
    const DWORD text = 0xFF0000FF, outline = 0x00FF0000;
    SetTextOutlineColour(outline);
    struct {
        DWORD type;
        std::vector<DWORD> colours; // per quad, for "AB"
    } cases[] = {
        {OUTLINE_OUTER, {0xFFFF0000, text, 0xFFFF0000, text}}, // under the glyph, with the text's alpha
        {OUTLINE_LINE, {text, 0xFFFF0000, text, 0xFFFF0000}},  // over it
        {OUTLINE_INNER, {text, text}},                         // not at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        tagFONTINFO* font = LoadFont(kMini, 30, 0, 0, 0, c.type, 2, 0);
        ASSERT_NE(font, nullptr);
        // Quads go into the current font's batch, so the font must be selected before the layout.
        SelectFont(font);
        LayoutTextQuads(0, 0, text, font->dwFlags, u"AB");
        EXPECT_EQ(QuadColours(), c.colours);
        // The outline quad covers the glyph's quad.
        if (c.colours.size() == 4) {
            // The outline comes first for OUTLINE_OUTER and second for OUTLINE_LINE. Corners 0 and
            // 2 are opposite ones, so their x values give both side edges.
            const tagPARTICLEVERTEX* o = Quad(c.type == OUTLINE_OUTER ? 0 : 1);
            const tagPARTICLEVERTEX* g = Quad(c.type == OUTLINE_OUTER ? 1 : 0);
            EXPECT_LE(o[0].x, g[0].x);
            EXPECT_GE(o[2].x, g[2].x);
        }
        // Without the outline flag (the shadow pass) only the glyphs.
        ResetTextBatches();
        LayoutTextQuads(0, 0, text, font->dwFlags & ~(DWORD)TEXTF_OUTLINE, u"AB");
        EXPECT_EQ(pCurFont->dwQuadCount, 2u);
        ResetTextBatches();
        // Makes the default font current again, so that the font released next is not the one in
        // use.
        SelectFont(nullptr);
        ReleaseFont(font);
    }
}

TEST_F(TextLayoutTest, BatchLimitDropsWhatDoesNotFit)
{
    std::u16string many(3000, u'A');
    LayoutTextQuads(0, 0, 0xFFFFFFFF, 0, many.c_str());
    EXPECT_EQ(pCurFont->dwQuadCount, TEXT_BATCH_QUADS);
    LayoutTextQuads(0, 0, 0xFFFFFFFF, 0, u"B");
    EXPECT_EQ(pCurFont->dwQuadCount, TEXT_BATCH_QUADS);
    // A full batch still gives the advance back, so the pen moves on as if the glyph had been
    // queued.
    EXPECT_EQ(AddGlyphQuad(GetFontGlyph(pCurFont->pFont, 'A'), 0, 0, 0, 0, 1),
              GetFontGlyph(pCurFont->pFont, 'A')->fAdvanceX);
    EXPECT_EQ(pCurFont->dwQuadCount, TEXT_BATCH_QUADS);
    ResetTextBatches();
    EXPECT_EQ(pCurFont->dwQuadCount, 0u);

    // A char needing two quads where one is left is dropped whole.
    tagFONTINFO* font = LoadFont(kMini, 30, 0, 0, 0, OUTLINE_OUTER, 2, 0);
    ASSERT_NE(font, nullptr);
    SelectFont(font);
    // Fills 2047 of the 2048 places. The outlined A then needs two, and neither its outline nor
    // its glyph is queued; the same goes for B.
    LayoutTextQuads(0, 0, 0xFFFFFFFF, 0, std::u16string(TEXT_BATCH_QUADS - 1, u'A').c_str());
    LayoutTextQuads(0, 0, 0xFFFFFFFF, TEXTF_OUTLINE, u"AB");
    EXPECT_EQ(font->dwQuadCount, TEXT_BATCH_QUADS - 1);
    DrawText(0, 0, 0, 0xFFFFFFFF, std::string(3000, 'x').c_str());
    EXPECT_EQ(font->dwQuadCount, 0u); // drawn and emptied
}

TEST_F(TextLayoutTest, TextTurnsAboutThePivot)
{
    const tagTEXGLYPH* A = GetFontGlyph(pCurFont->pFont, 'A');
    AddGlyphQuad(A, 100, 200, 0, 0xFFFFFFFF, 1);
    // A copy, since the reset below lets the next quad overwrite the same vertices.
    std::vector<tagPARTICLEVERTEX> flat(Quad(0), Quad(0) + 4);
    ResetTextBatches();
    // A quarter turn about (50, 60) in screen pixels, y down.
    SetText3DTransform(true, {50, 60, 0, 1}, MATH_HALF_PI);
    tagVECTOR4 pivot;
    EXPECT_TRUE(GetText3DPivot(&pivot));
    EXPECT_EQ(pivot.x, 50);
    // The pivot is handed back with y up: 640 - 60 = 580, the value the sums below use.
    EXPECT_EQ(pivot.y, 640 - 60);
    AddGlyphQuad(A, 100, 200, 0, 0xFFFFFFFF, 1);
    tagMATRIX r;
    MakeRotationZ(r, MATH_HALF_PI);
    for (int i = 0; i < 4; ++i) {
        // Moves the corner so that the pivot is the origin, turns it, and moves it back.
        tagVECTOR3 p = {flat[i].x - 50, flat[i].y - 580, 0};
        TransformVector(p, r);
        EXPECT_NEAR(Quad(0)[i].x, p.x + 50, 1e-3) << i;
        EXPECT_NEAR(Quad(0)[i].y, p.y + 580, 1e-3) << i;
        // A quarter turn keeps the distance to the pivot and turns it away.
        float d0 = std::hypot(flat[i].x - 50, flat[i].y - 580), d1 = std::hypot(Quad(0)[i].x - 50, Quad(0)[i].y - 580);
        EXPECT_NEAR(d0, d1, 1e-3);
        // A dot product of zero means a right angle. The tolerance is wider than above because the
        // products multiply the rounding errors of coordinates in the hundreds.
        EXPECT_NEAR((flat[i].x - 50) * (Quad(0)[i].x - 50) + (flat[i].y - 580) * (Quad(0)[i].y - 580), 0, 0.05);
    }
    SetText3DTransform(false, {0, 0, 0, 0}, 0);
    EXPECT_FALSE(GetText3DPivot(&pivot));
}

} // namespace
