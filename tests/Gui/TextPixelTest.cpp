/*
 * Draws text into a real 256 by 128 GL context and judges the pixels read back: where the ink
 * lies, which colour is on top and what state is left behind. The fixture creates the context,
 * brings GL and the engine's cached state into line and links the sprite program. A typical test
 * loads and selects a font with Font, calls Clear and DrawText, takes the image from Pixels with
 * row 0 at the top, and reduces it to a bounding box with BoxOf. The image and the current font
 * are shared state, so a new measurement needs a Clear first.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GlContext.h"
#include "Lighting.h"
#include "Program.h"
#include "RenderState.h"
#include "ShaderMaster.h"
#include "ShaderPrograms.h"
#include "TexAtlas.h"
#include "TextFixture.h"
#include "Texture.h"
#include "VertexBuffer.h"

namespace {

constexpr int W = 256, H = 128;
// Red is the lowest byte and alpha the highest, the same order in which R, G and B take pixels
// apart.
constexpr DWORD RED = 0xFF0000FF, GREEN = 0xFF00FF00, BLUE = 0xFFFF0000;

// Starts inside out, right at -1 and left at W, so a box that met no pixel is Empty, and the first
// pixel sets all four sides through min and max. The sides are inclusive: a single pixel gives
// left == right, which is not empty.
struct Box {
    int left = W, top = H, right = -1, bottom = -1; // inclusive, y down
    bool Empty() const { return right < left; }
};

class TextPixelTest : public TextFixture {
protected:
    void SetUp() override
    {
        TextFixture::SetUp();
        // The context has to exist before the GL calls below.
        gl = std::make_unique<GlContext>(W, H);
        ASSERT_TRUE(gl->Ok()) << gl->Error();
        // Every test gets a new context, so the cached state and program names of an earlier one
        // must not carry over.
        std::memset(&RenderState, 0, sizeof RenderState);
        std::memset(&BasicProgram, 0, sizeof BasicProgram);
        pCurrentProgram = nullptr;
        LightingStack.iTop = -1;
        // TextFixture saves the height but not the width, so the width is kept here.
        savedWidth = OSEnv.dwWidth;
        OSEnv.dwWidth = W;
        OSEnv.dwHeight = H;
        InitRendererDefaults();
        // GL as the state cache describes it, as the renderer's start leaves it.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glFrontFace(GL_CW);
        glEnable(GL_CULL_FACE);
        // The engine's sprite program from the demo data's shader sources.
        std::memset(&SpriteProgram, 0, sizeof SpriteProgram);
        // The engine's log is printed if the shaders do not compile or link.
        ASSERT_TRUE(CShaderMaster::LinkProgram(&SpriteProgram, kSpriteVS, kSpritePS, "#define _VSL")) << LogText();
        Clear();
    }

    // Takes things down in the order their GL names need: fonts and program first, then the cached
    // names, then the base fixture, and the context last. Without a working context the GL part is
    // skipped.
    void TearDown() override
    {
        if (gl && gl->Ok()) {
            FreeFonts(); // the atlas textures go while the context lives
            if (SpriteProgram.dwProgram)
                glDeleteProgram(SpriteProgram.dwProgram);
        }
        std::memset(&SpriteProgram, 0, sizeof SpriteProgram);
        // Texture names end with the context. A new context may hand out the same numbers, and a
        // stale entry would make such a texture look already bound.
        std::memset(RenderState.BoundTextures, 0, sizeof RenderState.BoundTextures);
        pCurrentProgram = nullptr;
        OSEnv.dwWidth = savedWidth;
        TextFixture::TearDown();
        gl.reset();
    }

    void Clear()
    {
        // On black, Lit holds only where something was drawn.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Loads the demo font and makes it current. If loading fails the earlier font stays current,
    // so callers check the result. The reference is not given back here; TearDown clears the font
    // list.
    tagFONTINFO* Font(float size, DWORD type = OUTLINE_NONE, float thickness = 0, DWORD flags = 0,
                      DWORD atlasWidth = 512)
    {
        tagFONTINFO* font = LoadFont(kMini, size, atlasWidth, 512, 1, type, thickness, flags);
        if (font)
            SelectFont(font);
        return font;
    }

    // Pixels, rows from the top.
    std::vector<uint32_t> Pixels() const
    {
        // GL returns the bottom row first, so row y from the top is row H - 1 - y of the read: row
        // 0 comes from row 127.
        std::vector<uint32_t> up = gl->ReadPixels(0, 0, W, H), down(up.size());
        for (int y = 0; y < H; ++y)
            std::copy(up.begin() + (H - 1 - y) * W, up.begin() + (H - y) * W, down.begin() + y * W);
        return down;
    }

    template <typename Pred> static Box BoxOf(const std::vector<uint32_t>& px, Pred pred)
    {
        Box b;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (pred(px[y * W + x])) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                }
        return b;
    }
    static int R(uint32_t c) { return c & 0xFF; }
    static int G(uint32_t c) { return (c >> 8) & 0xFF; }
    static int B(uint32_t c) { return (c >> 16) & 0xFF; }
    static bool Lit(uint32_t c) { return R(c) + G(c) + B(c) > 0; }
    // An even blend of red and blue does not count, so red text must be outweighed by the outline
    // before a pixel is taken as blue.
    static bool Bluish(uint32_t c) { return B(c) > R(c) && B(c) > 0; }

    std::unique_ptr<GlContext> gl;
    DWORD savedWidth = 0;
};

TEST_F(TextPixelTest, GlyphInkSitsAtThePen)
{
    // The g and the j reach below the baseline, which tests the bottom edge as well.
    for (char c : {'A', 'g', 'j'}) {
        SCOPED_TRACE(c);
        // Rows of 250 bytes: the upload must not expect them 4-byte aligned.
        tagFONTINFO* font = Font(40, OUTLINE_NONE, 0, 0, 250);
        ASSERT_NE(font, nullptr);
        const tagTEXGLYPH* g = GetFontGlyph(font->pFont, (WORD)c);
        ASSERT_NE(g, nullptr);
        Clear();
        const char text[2] = {c, 0};
        DrawText(20, 10, 0, 0xFFFFFFFF, text);
        Box ink = BoxOf(Pixels(), Lit);
        ASSERT_FALSE(ink.Empty());
        // The pen stands on whole pixels, so the baseline is rounded: with an ascender of 30.7 it
        // is floor(41.2) = 41.
        int baseline = (int)std::floor(10 + font->pFont->fAscender + 0.5f);
        EXPECT_NEAR(ink.left, 20 + g->iOffsetX, 1);
        EXPECT_NEAR(ink.top, baseline - g->iOffsetY, 1);
        // The box is inclusive, hence the - 1: an offset of 1 and a width of 20 put the ink in
        // columns 21 to 40. The tolerance of one pixel allows for faint antialiased edges.
        EXPECT_NEAR(ink.right, 20 + g->iOffsetX + (int)g->dwWidth - 1, 1);
        EXPECT_NEAR(ink.bottom, baseline - g->iOffsetY + (int)g->dwHeight - 1, 1);
    }
}

TEST_F(TextPixelTest, AtlasTextureIsAnAlphaTextureNamedAfterTheFont)
{
    tagFONTINFO* font = Font(40, OUTLINE_NONE, 0, 0, 250);
    ASSERT_NE(font, nullptr);
    tagITEXINFO* texture = font->pAtlas->pTexture;
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->dwGLName, 0u);
    EXPECT_EQ(texture->dwFormat, (DWORD)GL_ALPHA);
    EXPECT_EQ(texture->iWidth, 250);
    EXPECT_EQ(texture->iHeight, 512);
    // The texture takes the font's name with the size appended.
    EXPECT_STREQ(texture->szName, "Data/Res/Fnt/Mini40");
    GLint alignment = 0;
    // 4 is GL's default. Rows of 250 bytes are not a multiple of 4, so the upload needs another
    // setting in between.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4); // put back for other uploads

    // Scaled text filters linearly; unscaled text takes the default filters.
    FontDefaults.dwMinFilter = FontDefaults.dwMagFilter = GL_NEAREST;
    // Scale 1 stands between the two scaled cases, so the filter has to change at each step and
    // cannot be left over from the step before.
    struct {
        float scale;
        GLint filter;
    } cases[] = {{2, GL_LINEAR}, {1, GL_NEAREST}, {0.5f, GL_LINEAR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        SetTextScale(c.scale);
        GLint minFilter = 0, magFilter = 0;
        glBindTexture(GL_TEXTURE_2D, texture->dwGLName);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        EXPECT_EQ(minFilter, c.filter);
        EXPECT_EQ(magFilter, c.filter);
    }

    // With texturing switched off, glyphs still go into the atlas texture.
    RenderState.bTexture = 0;
    // Q has not been asked for in this font yet, so this call is what puts it into the atlas. If
    // the upload were lost, the draw below would show nothing.
    ASSERT_NE(GetFontGlyph(font->pFont, 'Q'), nullptr);
    RenderState.bTexture = 1;
    SetTextScale(1);
    Clear();
    DrawText(0, 0, 0, 0xFFFFFFFF, "Q");
    EXPECT_FALSE(BoxOf(Pixels(), Lit).Empty());
}

// The atlas texture holds as many channels as the atlas has bytes a texel.
TEST_F(TextPixelTest, TheAtlasDepthChoosesTheTextureFormat)
{
    struct {
        DWORD depth;
        GLenum format;
    } cases[] = {{1, GL_ALPHA}, {3, GL_RGB}, {4, GL_RGBA}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        // Sizes 21, 23 and 24 keep the cases apart, so that no case is handed the font cached for
        // an earlier depth.
        tagFONTINFO* font = LoadFont(kMini, 20 + (float)c.depth, 64, 64, c.depth, OUTLINE_NONE, 0, 0);
        ASSERT_NE(font, nullptr);
        ASSERT_NE(font->pAtlas->pTexture, nullptr);
        EXPECT_EQ(font->pAtlas->pTexture->dwFormat, (DWORD)c.format);
        EXPECT_EQ(font->dwAtlasDepth, c.depth);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
}

TEST_F(TextPixelTest, InkLiesWithinTheMeasuredBox)
{
    tagFONTINFO* font = Font(30);
    ASSERT_NE(font, nullptr);
    for (const char* text : {"Hello, World", "Tiny gap", "AV"}) {
        SCOPED_TRACE(text);
        Clear();
        DrawText(8, 12, 0, 0xFFFFFFFF, text);
        Box ink = BoxOf(Pixels(), Lit);
        float size[2];
        // The result is half the gap between the top of the line and the tallest glyph of the
        // first line, so the ink starts 2 * r down. With an ascender of 30 and a tallest offset of
        // 22, r is 4 and the ink starts at 12 + 8 = 20.
        float r = MeasureText(text, size, true);
        EXPECT_GE(ink.left, 8 - 1);
        EXPECT_LE(ink.right, 8 + size[0]);
        EXPECT_GE(ink.right, 8 + size[0] - 4); // the last glyph's side bearing
        EXPECT_NEAR(ink.top, 12 + 2 * r, 1);
        // A tight height ends at the lowest ink, and the last inclusive row is one less.
        EXPECT_NEAR(ink.bottom, 12 + size[1] - 1, 1);
    }
}

TEST_F(TextPixelTest, ShadowFallsBelowRightByTheSizeRatio)
{
    SetTextShadowColour(GREEN);
    struct {
        float size;
        // In pixels, to the right and down: 96 / 24 = 4, while 24 / 24 = 1 and 30 / 24 = 1.25 are
        // raised to 2.
        int offset;
    } cases[] = {{24, 2}, {30, 2}, {96, 4}}; // base size 24 at scale 1; never under 2
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        tagFONTINFO* font = Font(c.size, OUTLINE_NONE, 0, TEXTF_SHADOW);
        ASSERT_NE(font, nullptr);
        // Replaces the flags the font was loaded with, so the same font gives the picture without
        // a shadow to compare against.
        SetTextFlags(0);
        Clear();
        DrawText(10, 0, 0, RED, "H");
        Box text = BoxOf(Pixels(), Lit);
        SetTextFlags(TEXTF_SHADOW);
        Clear();
        DrawText(10, 0, 0, RED, "H");
        std::vector<uint32_t> px = Pixels();
        Box all = BoxOf(px, Lit);
        // Only the right and bottom sides are compared, because the text covers part of the
        // shadow's upper left.
        Box shadow = BoxOf(px, [](uint32_t p) { return G(p) > R(p); });
        ASSERT_FALSE(text.Empty());
        EXPECT_EQ(all.left, text.left);
        EXPECT_EQ(all.top, text.top);
        EXPECT_EQ(all.right, text.right + c.offset);
        EXPECT_EQ(all.bottom, text.bottom + c.offset);
        EXPECT_EQ(shadow.right, text.right + c.offset);
        EXPECT_EQ(shadow.bottom, text.bottom + c.offset);
        // The text stays on top of its shadow.
        const tagTEXGLYPH* g = GetFontGlyph(font->pFont, 'H');
        int baseline = (int)std::floor(font->pFont->fAscender + 0.5f);
        // A pixel in the left stem of the H: half the glyph's height above the baseline and one
        // column in from its left edge.
        uint32_t stem = px[(baseline - g->iOffsetY / 2) * W + 10 + g->iOffsetX + 1];
        EXPECT_GT(R(stem), 200);
        EXPECT_EQ(G(stem), 0);
    }
}

TEST_F(TextPixelTest, OutlineOrderByColour)
{
    SetTextOutlineColour(BLUE);
    tagFONTINFO* plain = Font(90);
    ASSERT_NE(plain, nullptr);
    Clear();
    DrawText(20, 0, 0, RED, "I");
    Box glyph = BoxOf(Pixels(), Lit);
    // The stem must be at least 8 columns wide, or an outline 2 pixels to each side of its edges
    // could reach the middle tested below.
    ASSERT_GT(glyph.right - glyph.left, 6);

    struct {
        DWORD type;
        bool blueInside; // at the glyph's edge, inside its ink
        bool blueOutside;
    } cases[] = {
        {OUTLINE_OUTER, false, true}, // under the glyph: only its rim shows
        {OUTLINE_LINE, true, true},   // over the glyph, across its edge
        {OUTLINE_INNER, false, false}, // never drawn
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_NE(Font(90, c.type, 2), nullptr); // a 2-pixel radius leaves the stem's middle free
        Clear();
        DrawText(20, 0, 0, RED, "I");
        std::vector<uint32_t> px = Pixels();
        int inside = 0, outside = 0;
        // Counts blue pixels on both sides of the plain glyph's box. Its outermost rows and
        // columns count as outside, since blue can blend through the antialiased rim there even
        // when the outline lies underneath.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (!Bluish(px[y * W + x]))
                    continue;
                // Inside the glyph's ink, short of its antialiased rim.
                bool in = x > glyph.left && x < glyph.right && y > glyph.top && y < glyph.bottom;
                ++(in ? inside : outside);
            }
        EXPECT_EQ(inside > 0, c.blueInside) << inside;
        EXPECT_EQ(outside > 0, c.blueOutside) << outside;
        // The middle of the stem is the text's own colour in every case.
        int mx = (glyph.left + glyph.right) / 2, my = (glyph.top + glyph.bottom) / 2;
        EXPECT_GT(R(px[my * W + mx]), 200);
        EXPECT_EQ(B(px[my * W + mx]), 0);
    }
}

TEST_F(TextPixelTest, OneDrawPerTextAndTheStateComesBack)
{
    tagFONTINFO* font = Font(24, OUTLINE_OUTER, 2, TEXTF_SHADOW);
    ASSERT_NE(font, nullptr);
    tagRENDERSTATE before;
    GetRenderState(&before);
    RenderState.dwTriangles = 0;
    DrawText(0, 0, 0, 0xFFFFFFFF, "ab c");
    // Shadow (3 glyphs and the space) plus outline and glyph for each.
    EXPECT_EQ(RenderState.dwTriangles, 2u * (4 + 2 * 4));
    EXPECT_EQ(font->dwQuadCount, 0u);
    EXPECT_EQ(RenderState.dwBlendMode, before.dwBlendMode);
    EXPECT_EQ(RenderState.bDepthTest, before.bDepthTest);
    EXPECT_EQ(pCurrentProgram, &BasicProgram);
    // -1 is the empty stack that SetUp starts with.
    EXPECT_EQ(LightingStack.iTop, -1);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    // More quads than a batch holds (a shadow and a glyph for each of 1500
    // chars): the first 2048 are drawn.
    SetTextFlags(TEXTF_SHADOW);
    // The new flags leave out the outline the font was loaded with, so each character takes two
    // quads: 3000 wanted, 2048 drawn, 4096 triangles.
    RenderState.dwTriangles = 0;
    DrawText(0, 0, 0, 0xFFFFFFFF, std::string(1500, 'x').c_str());
    EXPECT_EQ(RenderState.dwTriangles, 2u * TEXT_BATCH_QUADS);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

} // namespace
