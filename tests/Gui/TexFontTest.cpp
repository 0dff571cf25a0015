/*
 * Loads fonts into a texture atlas and checks metrics, glyph bitmaps, outlines, kerning, failures,
 * memory use and the glyph cache file. A font draws its glyphs into an atlas it is given:
 * GetFontGlyph returns a glyph that is already there, or loads it and reserves a region. The first
 * entry is the white cell, an opaque block that also stands in for a character that finds no room.
 * The expected sizes come from the font's design units, scaled by size / 2048. The kerning switch,
 * pFile and pTextHeap are globals, so the tests set them before a font is made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CacheFileIo.h"
#include "FontFixture.h"
#include "GrowArray.h"
#include "Memory.h"
#include "MemoryPool.h"
#include "TexAtlas.h"
#include "TexFont.h"
#include "TextHeap.h"
#include "ZipFixture.h"

namespace {

// DejaVu Sans design units (2048 per em).
constexpr float kUnitsPerEm = 2048;
constexpr float kAscender = 1901, kDescender = -483, kHeight = 2384, kCapHeight = 1493;
// Kerning is added to the advance, so the negative value moves a V closer to the A before it.
constexpr float kAdvanceA = 1401, kAdvanceW = 2025, kKernAV = -131;

// Owns an atlas and one font in it. The font stays null when the file can't be loaded, so a test
// asserts on it before using Glyphs or At.
struct Font {
    tagTEXATLAS* atlas = nullptr;
    tagTEXFONT* font = nullptr;
    Font(DWORD w, DWORD h, DWORD depth, float size, DWORD type = OUTLINE_NONE, float thickness = 0,
         const char* file = kMiniTtf)
    {
        atlas = NewTexAtlas(w, h, depth);
        if (atlas)
            font = NewTexFont(atlas, file, size, type, thickness);
    }
    ~Font()
    {
        // The font refers to the atlas, so it is deleted first. Both pointers may be null here
        // when the constructor didn't get that far.
        DeleteTexFont(font);
        DeleteTexAtlas(atlas);
    }
    DWORD Glyphs() const { return GrowArraySize(font->pGlyphs); }
    // The array holds pointers to glyphs, not glyphs, hence the double pointer.
    tagTEXGLYPH* At(DWORD i) const { return *(tagTEXGLYPH**)GrowArrayGet(font->pGlyphs, i); }
};

struct Rect {
    int x, y, w, h;
};

// Texture coordinates are texel positions divided by the atlas size. Multiplying back may land a
// little beside the whole number, so the result is rounded, not cut.
Rect AtlasRect(const tagTEXATLAS* atlas, const tagTEXGLYPH* g)
{
    return {(int)std::lround(g->s0 * atlas->dwWidth), (int)std::lround(g->t0 * atlas->dwHeight), (int)g->dwWidth,
            (int)g->dwHeight};
}

// Largest byte in a rectangle given in texels. Columns are scaled by the depth to reach the bytes,
// so all channels count. A result of 0 proves the rectangle is blank.
BYTE MaxIn(const tagTEXATLAS* atlas, int x, int y, int w, int h)
{
    BYTE m = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x * (int)atlas->dwDepth; i < (x + w) * (int)atlas->dwDepth; ++i)
            m = std::max(m, atlas->pData[(size_t)j * atlas->dwWidth * atlas->dwDepth + i]);
    return m;
}

class TexFontTest : public FontFixture {
protected:
    void TearDown() override
    {
        // Kerning is a global switch that some tests turn on; it is turned off again so that the
        // next test starts without it.
        bKerningEnabled = 0;
        FontFixture::TearDown();
    }
};

TEST_F(TexFontTest, GameSizesLoadWithFineMetrics)
{
    for (float size : {22.5f, 27.0f, 45.0f, 90.0f}) {
        SCOPED_TRACE(size);
        Font f(1024, 1024, 1, size);
        ASSERT_NE(f.font, nullptr);
        // Pixels per design unit at this size.
        float em = size / kUnitsPerEm;
        // Hundredths of a pixel, not whole pixels.
        EXPECT_NEAR(f.font->fAscender, kAscender * em, 0.011);
        EXPECT_NEAR(f.font->fDescender, kDescender * em, 0.011);
        EXPECT_NEAR(f.font->fLineHeight, kHeight * em, 0.011);
        // The descender is negative, so adding it takes its depth off the line height.
        EXPECT_FLOAT_EQ(f.font->fLineGap, f.font->fLineHeight - f.font->fAscender + f.font->fDescender);
        EXPECT_LE(f.font->fUnderlinePosition, -2);
        EXPECT_GE(f.font->fUnderlineThickness, 1);
        EXPECT_EQ(f.font->fSize, size);

        // Making a font loads nothing but the white cell.
        ASSERT_EQ(f.Glyphs(), 1u);
        EXPECT_EQ(f.At(0)->wCode, WHITE_CELL_CODE);
        tagTEXGLYPH* a = GetFontGlyph(f.font, 'A');
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->wCode, 'A');
        EXPECT_NEAR(a->fAdvanceX, kAdvanceA * em, 0.02);
        EXPECT_EQ(a->fAdvanceY, 0);
        // Bitmaps are whole pixels, so height and offset may be off by more than the metrics: a
        // capital at size 90 is 1493 * 90 / 2048 = 65.6 pixels high.
        EXPECT_NEAR((float)a->dwHeight, kCapHeight * em, 1.5);
        EXPECT_NEAR((float)a->iOffsetY, kCapHeight * em, 1.5); // stands on the baseline
        EXPECT_LE(std::abs(a->iOffsetX), 1);
        // The faces are loaded at the real size, so a glyph is no wider than its advance.
        EXPECT_LE((float)a->dwWidth, a->fAdvanceX + 1);
    }
}

TEST_F(TexFontTest, WhiteCellIsAnOpaqueBlockSampledInside)
{
    Font f(256, 256, 1, 24);
    ASSERT_NE(f.font, nullptr);
    tagTEXGLYPH* white = GetFontGlyph(f.font, WHITE_CELL_CODE);
    ASSERT_EQ(white, f.At(0));
    // The opaque block covers texels 1 to 4, but the coordinates span just texel 3. Its neighbours
    // on all sides are opaque too, so linear filtering can't mix in the empty texels around the
    // block.
    EXPECT_EQ(white->s0, 3 / 256.0f);
    EXPECT_EQ(white->t0, 3 / 256.0f);
    EXPECT_EQ(white->s1, 4 / 256.0f);
    EXPECT_EQ(white->t1, 4 / 256.0f);
    EXPECT_EQ(MaxIn(f.atlas, 0, 0, 256, 1), 0);
    EXPECT_EQ(MaxIn(f.atlas, 0, 0, 1, 256), 0);
    for (int y = 1; y <= 4; ++y)
        for (int x = 1; x <= 4; ++x)
            EXPECT_EQ(f.atlas->pData[y * 256 + x], 255) << x << "," << y;
    // The cell takes a 5 x 5 region for a 4 x 4 block; column 5 and row 5 stay blank as a gap to
    // the next glyph.
    EXPECT_EQ(MaxIn(f.atlas, 5, 1, 1, 5), 0);
    EXPECT_EQ(MaxIn(f.atlas, 1, 5, 5, 1), 0);
}

TEST_F(TexFontTest, GlyphBitmapLiesInItsRegionWithAFreeColumnAndRow)
{
    Font f(256, 256, 1, 45);
    ASSERT_NE(f.font, nullptr);
    tagTEXGLYPH* w = GetFontGlyph(f.font, 'W');
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(w->fAdvanceX, kAdvanceW * 45 / kUnitsPerEm, 0.02);
    Rect r = AtlasRect(f.atlas, w);
    EXPECT_EQ(w->s1, (r.x + r.w) / 256.0f);
    EXPECT_EQ(w->t1, (r.y + r.h) / 256.0f);
    // A high value shows that solid ink was really copied to the place the texture coordinates
    // point at.
    EXPECT_GE(MaxIn(f.atlas, r.x, r.y, r.w, r.h), 200);
    // Ink reaches the first column and the first and last rows of the bitmap.
    EXPECT_GT(MaxIn(f.atlas, r.x, r.y, 1, r.h), 0);
    EXPECT_GT(MaxIn(f.atlas, r.x, r.y, r.w, 1), 0);
    EXPECT_GT(MaxIn(f.atlas, r.x, r.y + r.h - 1, r.w, 1), 0);
    EXPECT_EQ(MaxIn(f.atlas, r.x + r.w, r.y, 1, r.h + 1), 0);
    EXPECT_EQ(MaxIn(f.atlas, r.x, r.y + r.h, r.w + 1, 1), 0);
    // The region is one column and one row larger than the bitmap, and the 25 are the white cell's
    // 5 x 5. A 10 x 12 bitmap, say, would add 11 * 13 = 143.
    EXPECT_EQ(f.atlas->dwUsed, 25u + (DWORD)(r.w + 1) * (r.h + 1));

    // Asked again, the same glyph without a new load.
    EXPECT_EQ(GetFontGlyph(f.font, 'W'), w);
    EXPECT_EQ(f.Glyphs(), 2u);
    // Code 0 ends a text; it has no glyph of its own.
    EXPECT_EQ(GetFontGlyph(f.font, 0), f.At(0));
    // A space has no bitmap but an advance.
    tagTEXGLYPH* space = GetFontGlyph(f.font, ' ');
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->wCode, ' ');
    EXPECT_EQ(space->dwWidth, 0u);
    EXPECT_GT(space->fAdvanceX, 10);
}

TEST_F(TexFontTest, FullAtlasGivesTheWhiteCellButLoadedGlyphsStay)
{
    Font f(48, 48, 1, 22.5f);
    ASSERT_NE(f.font, nullptr);
    std::vector<tagTEXGLYPH*> loaded;
    tagTEXGLYPH* white = f.At(0);
    const char16_t* chars = u"WMQBDOGHKNRSUVXZ";
    for (const char16_t* c = chars; *c; ++c) {
        tagTEXGLYPH* g = GetFontGlyph(f.font, *c);
        ASSERT_NE(g, nullptr);
        // The white cell as answer is the sign that the atlas is full. How many characters fit
        // isn't fixed here, so the loop runs until that happens.
        if (g == white)
            break;
        loaded.push_back(g);
    }
    ASSERT_FALSE(loaded.empty());
    // All 16 characters loaded would mean that the full case was never reached.
    ASSERT_LT(loaded.size(), 16u) << "the atlas never filled";
    DWORD count = f.Glyphs();
    // A full atlas must not harm lookups: the earlier glyphs come back as the same pointers, and
    // nothing is added to the list.
    for (tagTEXGLYPH* g : loaded)
        EXPECT_EQ(GetFontGlyph(f.font, g->wCode), g);
    EXPECT_EQ(LoadFontGlyphs(f.font, u"WM"), 2);
    EXPECT_EQ(f.Glyphs(), count);
    // Running out of room is an expected state and isn't logged as a FreeType error.
    EXPECT_EQ(LogText().find("FT_Error"), std::string::npos);
}

TEST_F(TexFontTest, WithoutRoomForTheWhiteCellNoGlyphIsGiven)
{
    // 7 x 7 leaves exactly 5 x 5 inside the border; 6 x 6 does not.
    Font small(6, 6, 1, 24);
    // The font itself is still made; it is just left without a glyph to fall back on, so lookups
    // give null.
    ASSERT_NE(small.font, nullptr);
    EXPECT_EQ(small.Glyphs(), 0u);
    EXPECT_EQ(GetFontGlyph(small.font, WHITE_CELL_CODE), nullptr);
    EXPECT_EQ(GetFontGlyph(small.font, 'A'), nullptr);
    EXPECT_EQ(GetFontGlyph(small.font, '.'), nullptr);

    Font enough(7, 7, 1, 24);
    ASSERT_NE(enough.font, nullptr);
    ASSERT_EQ(enough.Glyphs(), 1u);
    // The white cell fills the atlas, so A finds no room and the fallback is returned.
    EXPECT_EQ(GetFontGlyph(enough.font, 'A'), enough.At(0));
}

TEST_F(TexFontTest, OutlineFontsShareTheAtlas)
{
    tagTEXATLAS* atlas = NewTexAtlas(512, 512, 1);
    ASSERT_NE(atlas, nullptr);
    // A line or outer outline adds the thickness on both sides, 2 * 3 = 6 pixels. An inner one may
    // shrink the glyph by up to 6 but not widen it.
    struct {
        DWORD type;
        int minGrow, maxGrow; // width against the plain glyph, in thicknesses
    } kinds[] = {{OUTLINE_NONE, 0, 0}, {OUTLINE_LINE, 2, 2}, {OUTLINE_OUTER, 2, 2}, {OUTLINE_INNER, -2, 0}};
    const float thickness = 3;
    std::vector<tagTEXFONT*> fonts;
    std::vector<tagTEXGLYPH*> glyphs;
    for (const auto& k : kinds) {
        tagTEXFONT* font = NewTexFont(atlas, kMiniTtf, 45, k.type, k.type ? thickness : 0);
        ASSERT_NE(font, nullptr);
        fonts.push_back(font);
        tagTEXGLYPH* g = GetFontGlyph(font, 'O');
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->wCode, 'O');
        EXPECT_EQ(g->dwOutlineType, k.type);
        EXPECT_EQ(g->fOutlineThickness, k.type ? thickness : 0);
        glyphs.push_back(g);
    }
    int plain = (int)glyphs[0]->dwWidth;
    for (size_t i = 1; i < glyphs.size(); ++i) {
        SCOPED_TRACE(kinds[i].type);
        // Two pixels either way allow for rounding to whole pixels. A line outline must be plain +
        // 4 to plain + 8 wide, an inner one plain - 8 to plain + 2.
        EXPECT_GE((int)glyphs[i]->dwWidth, plain + kinds[i].minGrow * thickness - 2);
        EXPECT_LE((int)glyphs[i]->dwWidth, plain + kinds[i].maxGrow * thickness + 2);
        EXPECT_GT(MaxIn(atlas, AtlasRect(atlas, glyphs[i]).x, AtlasRect(atlas, glyphs[i]).y, glyphs[i]->dwWidth,
                        glyphs[i]->dwHeight),
                  200);
    }
    // No two glyphs (white cells included) overlap in the atlas.
    std::vector<Rect> rects;
    for (tagTEXFONT* font : fonts)
        for (DWORD i = 0; i < GrowArraySize(font->pGlyphs); ++i) {
            tagTEXGLYPH* g = *(tagTEXGLYPH**)GrowArrayGet(font->pGlyphs, i);
            // The white cell's coordinates point two texels into its block, so 2 is taken off to
            // get the corner of the full 4 x 4 block.
            rects.push_back(g->wCode == WHITE_CELL_CODE ? Rect{(int)std::lround(g->s0 * 512) - 2,
                                                               (int)std::lround(g->t0 * 512) - 2, 4, 4}
                                                         : AtlasRect(atlas, g));
        }
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const Rect &a = rects[i], &b = rects[j];
            // Two rectangles are apart when one ends at or before the start of the other on either
            // axis. Touching is allowed.
            EXPECT_TRUE(a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y)
                << i << " and " << j;
        }
    // The fonts share one atlas, so it is deleted after the last of them.
    for (tagTEXFONT* font : fonts)
        DeleteTexFont(font);
    DeleteTexAtlas(atlas);
}

TEST_F(TexFontTest, SubPixelAtlasStoresThreeBytesPerTexel)
{
    Font gray(256, 256, 1, 45), lcd(256, 256, 3, 45);
    ASSERT_NE(gray.font, nullptr);
    ASSERT_NE(lcd.font, nullptr);
    tagTEXGLYPH* g = GetFontGlyph(gray.font, 'A');
    tagTEXGLYPH* l = GetFontGlyph(lcd.font, 'A');
    ASSERT_NE(g, nullptr);
    ASSERT_NE(l, nullptr);
    // The white cell is also a non-null answer, so it has to be ruled out before the sizes mean
    // anything.
    ASSERT_NE(l, lcd.At(0));
    // The width is counted in texels, not in bytes: it stays near the gray width instead of being
    // three times as large. Subpixel rendering may change it by a few columns, but not the height.
    EXPECT_NEAR((int)l->dwWidth, (int)g->dwWidth, 3);
    EXPECT_EQ(l->dwHeight, g->dwHeight);
    EXPECT_NEAR(l->fAdvanceX, g->fAdvanceX, 0.01);
    Rect r = AtlasRect(lcd.atlas, l);
    EXPECT_GE(MaxIn(lcd.atlas, r.x, r.y, r.w, r.h), 200);
    EXPECT_EQ(MaxIn(lcd.atlas, r.x + r.w, r.y, 1, r.h + 1), 0);
}

TEST_F(TexFontTest, KerningPairsOnlyWhileSwitchedOn)
{
    for (DWORD on : {0u, 1u}) {
        SCOPED_TRACE(on);
        // The switch is set before the font and its glyphs are made.
        bKerningEnabled = on;
        Font f(256, 256, 1, 45);
        ASSERT_NE(f.font, nullptr);
        tagTEXGLYPH* a = GetFontGlyph(f.font, 'A');
        tagTEXGLYPH* v = GetFontGlyph(f.font, 'V');
        ASSERT_NE(a, nullptr);
        ASSERT_NE(v, nullptr);
        // The glyph is the right one of the pair and the code is the character before it: for A
        // then V, -131 * 45 / 2048 = -2.88 pixels. With the switch off the same pair gives 0.
        EXPECT_NEAR(GetGlyphKerning(v, 'A'), on ? kKernAV * 45 / kUnitsPerEm : 0, 0.01);
        EXPECT_EQ(GetGlyphKerning(v, 'x'), 0);
        EXPECT_EQ(GetGlyphKerning(f.At(0), 'A'), 0);
    }
}

TEST_F(TexFontTest, FilesThatAreNoFonts)
{
    struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"Data/Res/Fnt/Missing.ttf", "FT_Error 0x01: cannot open resource (Data/Res/Fnt/Missing.ttf)!"},
        {"Data/Res/Fnt/Mini.LICENSE.txt", "FT_Error 0x02: unknown file format (Data/Res/Fnt/Mini.LICENSE.txt)!"},
    };
    // One file is missing, the other exists but isn't a font, so opening it works and the format
    // check fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Font f(256, 256, 1, 24, OUTLINE_NONE, 0, c.file);
        ASSERT_NE(f.atlas, nullptr);
        EXPECT_EQ(f.font, nullptr);
        EXPECT_NE(LogText().find(c.message), std::string::npos) << LogText();
    }
    // Neither failure may leave a file handle open.
    EXPECT_TRUE(pFile->Handles.nCount == 0);
}

TEST_F(TexFontTest, FaceReadsFromTheDataArchive)
{
    ASSERT_FALSE(MiniTtfBytes().empty());
    ASSERT_TRUE(WriteZip(tmp.File("Data.zip"), {{"Fonts/Zipped.ttf", MiniTtfBytes(), true}}));
    // Replaces the fixture's pFile with one that has the archive, so the font can be found under
    // its name inside the zip.
    delete pFile;
    pFile = new CXFile("", tmp.File("Data.zip").c_str());
    ASSERT_NE(pFile, nullptr);
    {
        Font f(256, 256, 1, 27, OUTLINE_NONE, 0, "Fonts/Zipped.ttf");
        ASSERT_NE(f.font, nullptr);
        tagTEXGLYPH* a = GetFontGlyph(f.font, 'A');
        ASSERT_NE(a, nullptr);
        // Getting a glyph other than the white cell shows that outline data was read from the
        // archive, not just that the font opened.
        EXPECT_NE(a, f.At(0));
        // The face's file stays open with it.
        EXPECT_EQ(pFile->Handles.nCount, 1);
    }
    // The inner block has ended, so the font is gone and has given its handle back.
    EXPECT_EQ(pFile->Handles.nCount, 0);
}

TEST_F(TexFontTest, FreeTypeAndGlyphsLiveInTheTextPool)
{
    const size_t kPool = 4 << 20;
    void* block = AllocMemory(kPool);
    ASSERT_NE(block, nullptr);
    // pTextHeap is set before the library is made, so that its allocations come from this pool of
    // 4 << 20 = 4194304 bytes.
    pTextHeap = CreateMemoryPool(block, kPool);
    ASSERT_NE(pTextHeap, nullptr);
    // The pool's level before the first allocation. Later checks compare with it to find memory
    // that wasn't given back.
    DWORD empty = GetPoolStats(pTextHeap).dwUsed;
    DWORD arena = GetPoolStats(pTextHeap).dwArena;

    FT_LibraryRec_* library = NewFreeTypeLibrary();
    ASSERT_NE(library, nullptr);
    DWORD withLibrary = GetPoolStats(pTextHeap).dwUsed;
    EXPECT_GT(withLibrary, empty + 1000); // the library and its modules
    DeleteFreeTypeLibrary(library);
    EXPECT_EQ(GetPoolStats(pTextHeap).dwUsed, empty);

    {
        Font f(256, 256, 1, 45);
        ASSERT_NE(f.font, nullptr);
        ASSERT_NE(GetFontGlyph(f.font, 'A'), nullptr);
        tagPOOLSTATS s = GetPoolStats(pTextHeap);
        // The atlas pixels alone take 256 * 256 = 65536 bytes. The font's own FreeType library
        // comes on top, so the growth must exceed both together.
        EXPECT_GT(s.dwUsed, empty + 256 * 256 + (withLibrary - empty));
        EXPECT_EQ(s.dwArena, arena) << "nothing overflowed to the heap";
    }
    EXPECT_EQ(GetPoolStats(pTextHeap).dwUsed, empty);
    // The pool lives inside the block, so it is destroyed first. pTextHeap is cleared before the
    // memory goes, which leaves no global pointing into it.
    DestroyMemoryPool(pTextHeap);
    pTextHeap = nullptr;
    FreeMemory(block);
}

class GlyphCacheTest : public TexFontTest {
protected:
    bool Save(tagTEXFONT* font, const std::string& name)
    {
        return SaveCacheFile(SaveGlyphCache, font, tmp.File(name));
    }
    int Load(tagTEXFONT* font, const std::string& name)
    {
        return LoadCacheFile(LoadGlyphCache, font, tmp.File(name));
    }
};

TEST_F(GlyphCacheTest, RoundTripAndLayout)
{
    bKerningEnabled = 1;
    Font f(256, 256, 1, 45);
    ASSERT_NE(f.font, nullptr);
    // A is loaded before V, so the pair A, V can be recorded with the V; the check on pairsV below
    // needs this.
    tagTEXGLYPH* a = GetFontGlyph(f.font, 'A');
    tagTEXGLYPH* v = GetFontGlyph(f.font, 'V');
    ASSERT_NE(a, nullptr);
    ASSERT_NE(v, nullptr);
    DWORD pairsA = GrowArraySize(a->pKerning), pairsV = GrowArraySize(v->pKerning);
    ASSERT_GE(pairsV, 1u);
    ASSERT_TRUE(Save(f.font, "glyphs.bin"));

    std::string bytes = tmp.Read("glyphs.bin");
    // A glyph count of 4 bytes, then for each glyph a 60-byte record, a 4-byte pair count and 8
    // bytes a pair. The atlas pixels aren't part of this file.
    ASSERT_EQ(bytes.size(), 4 + 3 * (60 + 4) + 8 * (pairsA + pairsV));
    auto word = [&](size_t at) { return LeWordAt(bytes, at); };
    EXPECT_EQ(word(0), 3u);
    EXPECT_EQ(word(4), 0xFFFFu);     // white cell code
    EXPECT_EQ(word(4 + 60), 0u);     // no pairs
    // The white cell has no pairs, so it takes 60 + 4 = 64 bytes and the second glyph starts at 4
    // + 64 = 68.
    EXPECT_EQ(word(4 + 64), (DWORD)'A');
    EXPECT_EQ(word(4 + 64 + 8), a->dwWidth);
    EXPECT_EQ(word(4 + 64 + 20), (DWORD)a->iOffsetY);
    // The array's address means nothing in another run, so 0 is stored in its place; the pairs
    // follow after the record.
    EXPECT_EQ(word(4 + 64 + 48), 0u); // the pair-array reference
    EXPECT_EQ(word(4 + 64 + 60), pairsA);

    // This font has another size and already holds the white cell and a Z. Loading must replace
    // these two glyphs by the three from the file, not add to them.
    Font other(256, 256, 1, 27);
    ASSERT_NE(other.font, nullptr);
    ASSERT_NE(GetFontGlyph(other.font, 'Z'), nullptr);
    EXPECT_EQ(Load(other.font, "glyphs.bin"), 1);
    ASSERT_EQ(other.Glyphs(), 3u);
    for (DWORD i = 0; i < 3; ++i) {
        const tagTEXGLYPH *x = f.At(i), *y = other.At(i);
        EXPECT_EQ(x->wCode, y->wCode);
        EXPECT_EQ(x->dwWidth, y->dwWidth);
        EXPECT_EQ(x->dwHeight, y->dwHeight);
        EXPECT_EQ(x->iOffsetX, y->iOffsetX);
        EXPECT_EQ(x->iOffsetY, y->iOffsetY);
        EXPECT_EQ(x->fAdvanceX, y->fAdvanceX);
        EXPECT_EQ(x->s0, y->s0);
        EXPECT_EQ(x->t1, y->t1);
        EXPECT_EQ(GrowArraySize(x->pKerning), GrowArraySize(y->pKerning));
    }
    EXPECT_EQ(GetGlyphKerning(other.At(2), 'A'), GetGlyphKerning(v, 'A'));
    // The loaded glyphs are found without loading.
    EXPECT_EQ(GetFontGlyph(other.font, 'V'), other.At(2));
}

TEST_F(GlyphCacheTest, BrokenFilesLeaveTheGlyphs)
{
    Font f(256, 256, 1, 24);
    ASSERT_NE(f.font, nullptr);
    ASSERT_NE(GetFontGlyph(f.font, 'A'), nullptr);
    ASSERT_TRUE(Save(f.font, "good.bin"));
    std::string good = tmp.Read("good.bin");
    std::string hugePairs = good;
    // The white cell's pair count starts at 4 + 60 = 64, low byte first. Setting its top byte
    // turns 0 into 0x7F000000, about two billion pairs, far more than the file holds.
    hugePairs[4 + 60 + 3] = 0x7F;
    struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated", good.substr(0, good.size() - 2)},
        {"count only", good.substr(0, 4)},
        {"more glyphs than codes", std::string("\x01\x00\x02\x00", 4)},
        {"huge pair count", hugePairs},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(tmp.Write("bad.bin", c.bytes));
        EXPECT_EQ(Load(f.font, "bad.bin"), 0);
        // The same font is used for all cases, so the white cell and the A must outlive each
        // failed load.
        ASSERT_EQ(f.Glyphs(), 2u);
        EXPECT_EQ(f.At(1)->wCode, 'A');
    }
    EXPECT_EQ(LoadGlyphCache(f.font, nullptr), 0);
}

} // namespace
