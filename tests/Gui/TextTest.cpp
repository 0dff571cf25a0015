/*
 * Follows fonts from loading to release and checks how text is measured and wrapped. InitText,
 * LoadFont and LoadFontByName put records into FontList, where equal requests share one record by
 * reference count; SelectFont and RestoreFont move pCurFont and pPrevFont; ReleaseFont, FreeFonts
 * and ReloadFonts take records down or renew them. Measuring and wrapping work on pCurFont, so the
 * second fixture, MeasureTextTest, loads the default font before its tests. These globals are
 * shared by the tests and TextFixture resets them afterwards, which is why a test may leave
 * references behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "GrowArray.h"
#include "MemoryPool.h"
#include "StringUtil.h"
#include "TexAtlas.h"
#include "TexFont.h"
#include "Text.h"
#include "TextFixture.h"
#include "TextHeap.h"
#include "TextShape.h"

namespace {

using TextTest = TextFixture;

TEST_F(TextTest, DefaultsAsTheEngineStarts)
{
    // Reads the copy SetUp took before the test body. It shows the starting values because
    // TearDown puts the defaults back after each test.
    EXPECT_EQ(savedDefaults.bPixelSnap, 1u);
    EXPECT_EQ(savedDefaults.dwShadowColour, 0xFF101010u);
    EXPECT_EQ(savedDefaults.dwOutlineColour, 0xFF000000u);
    EXPECT_EQ(savedDefaults.fBaseSize, 24.0f);
    EXPECT_EQ(savedDefaults.dwAtlasWidth, 1024u);
    EXPECT_EQ(savedDefaults.dwAtlasHeight, 1024u);
    EXPECT_EQ(savedDefaults.dwAtlasDepth, 1u);
    EXPECT_EQ(savedDefaults.dwOutlineType, 0u);
    EXPECT_EQ(savedDefaults.fOutlineThickness, 0.0f);
    EXPECT_EQ(savedDefaults.dwMinFilter, 0x2601u); // GL_LINEAR
    EXPECT_EQ(savedDefaults.dwMagFilter, 0x2601u);
    EXPECT_EQ(savedDefaults.dwPoolSize, 1048576u);
}

TEST_F(TextTest, InitTextLoadsTheDefaultFontIntoThePool)
{
    // Must be set before InitText, which scales the base size to the screen height.
    OSEnv.dwHeight = 720;
    SetFontDefaults(24, 512, 512, 1, 0, 0, 0x2601, 0x2601, 2097152);
    OSEnv.bDebug = 1;
    ASSERT_TRUE(InitText(kMini));
    ASSERT_NE(pTextHeap, nullptr);
    ASSERT_NE(pCurFont, nullptr);
    EXPECT_EQ(pCurFont, FontList.pFirst);
    EXPECT_EQ(pPrevFont, nullptr);
    EXPECT_STREQ(pCurFont->szName, kMini);
    EXPECT_FLOAT_EQ(pCurFont->fSize, 27.0f); // 24 / 640 x 720
    // The scaled size is written back to the defaults, so later loads by name without a size use
    // 27 too.
    EXPECT_FLOAT_EQ(FontDefaults.fBaseSize, 27.0f);
    EXPECT_EQ(pCurFont->dwAtlasWidth, 256u); // the first font's own small atlas
    EXPECT_EQ(pCurFont->dwAtlasHeight, 256u);
    EXPECT_EQ(pCurFont->pAtlas->dwWidth, 256u);
    EXPECT_EQ(pCurFont->iRefs, 1);
    EXPECT_EQ(pCurFont->fScale, 1.0f);
    EXPECT_EQ(pCurFont->dwFlags, 0u);
    EXPECT_EQ(pCurFont->pOutlineFont, nullptr);
    // The pool holds the first font's atlas, 256 * 256 texels of one byte, and more besides.
    EXPECT_GT(GetPoolStats(pTextHeap).dwUsed, 256u * 256u);
    std::string log = LogText();
    EXPECT_NE(log.find("  Text: "), std::string::npos);
    // Takes the last such entry, as the log may hold older ones. The label is 8 characters long,
    // and the two times with slash and line end make 13.
    size_t at = log.rfind("  Text: ");
    EXPECT_TRUE(MatchesShape(log.substr(at + 8, 13), "9.999/9.999\r\n")) << log.substr(at, 30);

    FreeFonts();
    EXPECT_EQ(pTextHeap, nullptr);
    EXPECT_EQ(pCurFont, nullptr);
    EXPECT_EQ(FontList.nCount, 0);
}

TEST_F(TextTest, InitTextFailsWithoutAFont)
{
    EXPECT_FALSE(InitText("Data/Res/Fnt/Nothing"));
    // A failed load must leave neither a current font nor a half-made record in the list.
    EXPECT_EQ(pCurFont, nullptr);
    EXPECT_EQ(FontList.nCount, 0);
}

TEST_F(TextTest, LanguageFileIsPreferred)
{
    CopyFont("Fnt/Mixen.ttf");
    CopyFont("Fnt/Mix.ttf");
    // The names are relative, so they are looked up in the temporary tree. With "de" there is no
    // Fnt/Mixde.ttf here, and the plain file is taken.
    ScopedCurrentDir cwd(tmp.Path());
    const char* name = "Fnt/Mix";
    struct {
        const char* lang;
        const char* file;
    } cases[] = {{"en", "Fnt/Mixen.ttf"}, {"de", "Fnt/Mix.ttf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        StrCopy(OSEnv.szLangCode, c.lang);
        tagFONTINFO* font = LoadFontByName(name);
        ASSERT_NE(font, nullptr);
        EXPECT_STREQ(font->pFont->szFile, c.file);
        EXPECT_FLOAT_EQ(font->fSize, FontDefaults.fBaseSize);
        // The cache goes by name and not by language: a font kept here would be handed out again
        // for the next language with the wrong file.
        ReleaseFont(font);
    }
}

TEST_F(TextTest, CacheSharesFontsByReference)
{
    // Zero for the atlas size and depth means the defaults, hence the width of 1024 below.
    tagFONTINFO* a = LoadFont(kMini, 30, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->dwAtlasWidth, 1024u);
    // Names are matched without regard to case, so this gives a second reference and no new
    // record.
    tagFONTINFO* again = LoadFont("data/res/fnt/MINI", 30, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(again, a);
    EXPECT_EQ(a->iRefs, 2);
    EXPECT_EQ(FontList.nCount, 1);

    // Size, outline type and thickness each make another font.
    tagFONTINFO* bigger = LoadFont(kMini, 31, 0, 0, 0, 0, 0, 0);
    tagFONTINFO* outlined = LoadFont(kMini, 30, 0, 0, 0, OUTLINE_OUTER, 2, TEXTF_SHADOW);
    tagFONTINFO* thicker = LoadFont(kMini, 30, 0, 0, 0, OUTLINE_OUTER, 3, 0);
    ASSERT_NE(bigger, nullptr);
    ASSERT_NE(outlined, nullptr);
    ASSERT_NE(thicker, nullptr);
    EXPECT_NE(bigger, a);
    EXPECT_NE(outlined, thicker);
    EXPECT_EQ(FontList.nCount, 4);
    // The outline flag was not asked for; it is added because the font has an outline type.
    EXPECT_EQ(outlined->dwFlags, (DWORD)(TEXTF_SHADOW | TEXTF_OUTLINE));
    ASSERT_NE(outlined->pOutlineFont, nullptr);
    EXPECT_EQ(outlined->pOutlineFont->dwOutlineType, (DWORD)OUTLINE_OUTER);
    // Outline and glyph lie in one atlas, so a single texture serves both.
    EXPECT_EQ(outlined->pOutlineFont->pAtlas, outlined->pAtlas);

    // While references remain, the record itself comes back; once the last is gone, its successor
    // does. The caller must go on with the returned pointer and not the old one.
    EXPECT_EQ(ReleaseFont(a), a);
    EXPECT_EQ(a->iRefs, 1);
    EXPECT_EQ(FontList.nCount, 4);
    EXPECT_EQ(ReleaseFont(a), bigger); // deleted: the record after it
    EXPECT_EQ(FontList.nCount, 3);
    EXPECT_EQ(ReleaseFont(nullptr), nullptr);
}

TEST_F(TextTest, LoadFontByNameSplitsAtTheFirstDigit)
{
    tagFONTINFO* first = LoadFontByName("Data/Res/Fnt/Mini45");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->szName, kMini);
    EXPECT_EQ(first->fSize, 45.0f);
    // The first font in the list gets the small atlas; the second one below takes the default
    // size.
    EXPECT_EQ(first->dwAtlasWidth, 256u);

    // A whole-string match is returned without a new reference.
    EXPECT_EQ(LoadFontByName("DATA/res/fnt/mini"), first);
    EXPECT_EQ(first->iRefs, 1);
    EXPECT_EQ(LoadFontByName("Data/Res/Fnt/Mini45"), first);
    EXPECT_EQ(first->iRefs, 2);

    tagFONTINFO* second = LoadFontByName("Data/Res/Fnt/Mini30");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->fSize, 30.0f);
    EXPECT_EQ(second->dwAtlasWidth, FontDefaults.dwAtlasWidth);
    EXPECT_EQ(second->iRefs, 1);
    EXPECT_EQ(LoadFontByName(nullptr), nullptr);
}

TEST_F(TextTest, CurrentAndPreviousFonts)
{
    tagFONTINFO* def = LoadFont(kMini, 20, 0, 0, 0, 0, 0, 0);
    tagFONTINFO* b = LoadFont(kMini, 30, 0, 0, 0, 0, 0, 0);
    tagFONTINFO* c = LoadFont(kMini, 40, 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(def && b && c);
    // The first record in the list is the default font, and a null argument selects it.
    EXPECT_EQ(SelectFont(nullptr), def);
    EXPECT_EQ(SelectFont(b), b);
    EXPECT_EQ(pPrevFont, def);
    EXPECT_EQ(SelectFont(c), c);
    EXPECT_EQ(pPrevFont, b);
    // Without the default asked for, current and previous change places, so a second call would
    // lead back to c.
    EXPECT_EQ(RestoreFont(false), b);
    EXPECT_EQ(pPrevFont, c);
    EXPECT_EQ(RestoreFont(true), def);
    EXPECT_EQ(GetDefaultFont(), def);

    // Releasing the previous font forgets it; releasing the current one
    // makes the default font current.
    SelectFont(b);
    SelectFont(c);
    ReleaseFont(b);
    EXPECT_EQ(pPrevFont, nullptr);
    // With no previous font to go back to, the default font is used.
    EXPECT_EQ(RestoreFont(false), def);
    SelectFont(c);
    ReleaseFont(c);
    EXPECT_EQ(pCurFont, def);
    EXPECT_NE(pPrevFont, c);

    EXPECT_EQ(SetTextFlags(TEXTF_SHADOW), 0u);
    EXPECT_EQ(GetTextFlags(), (DWORD)TEXTF_SHADOW);
    EXPECT_EQ(SetTextFlags(0), (DWORD)TEXTF_SHADOW);
}

TEST_F(TextTest, FreeFontsLeavesSurvivorsWithoutPoolMemory)
{
    ASSERT_TRUE(InitText(kMini));
    tagFONTINFO* extra = LoadFont(kMini, 40, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(extra, nullptr);
    // The count is now 2. FreeFonts takes one reference from each font, so this record outlives it
    // with a count of 1.
    LoadFont(kMini, 40, 0, 0, 0, 0, 0, 0); // a reference nobody gives back
    FreeFonts();
    EXPECT_EQ(pTextHeap, nullptr);
    EXPECT_EQ(pCurFont, nullptr);
    ASSERT_EQ(FontList.nCount, 1);
    EXPECT_EQ(FontList.pFirst, extra);
    EXPECT_EQ(extra->iRefs, 1);
    // Atlas, font and batch lay in the pool that has just gone, so the surviving record must hold
    // null instead of stale pointers.
    EXPECT_EQ(extra->pAtlas, nullptr);
    EXPECT_EQ(extra->pFont, nullptr);
    EXPECT_EQ(extra->pBatch, nullptr);

    // Such a font draws and measures nothing.
    SelectFont(extra);
    // Starts at 5 to show that MeasureText writes zeros rather than leaving the array alone.
    float size[2] = {5, 5};
    EXPECT_EQ(MeasureText("Hello", size, false), 0);
    EXPECT_EQ(size[0], 0);
    EXPECT_EQ(size[1], 0);
    EXPECT_EQ(GetLineHeight(nullptr), 0);
    char text[] = "a b|c";
    WrapText(text, -1);
    EXPECT_STREQ(text, "a b|c");
    DrawText(0, 0, 0, 0xFFFFFFFF, "Hello");
    EXPECT_EQ(extra->dwQuadCount, 0u);
    // The last release must work without the pool and still take the record out of the list.
    ReleaseFont(extra);
    EXPECT_EQ(FontList.nCount, 0);
}

TEST_F(TextTest, ReloadFontsTakesTheLanguageFile)
{
    CopyFont("Fnt/Mixde.ttf");
    CopyFont("Fnt/Mix.ttf");
    const std::string name = tmp.File("Fnt/Mix");
    // Puts the default font first in the list; its 256-texel atlas is checked again after the
    // reload.
    ASSERT_TRUE(InitText(kMini));
    tagFONTINFO* font = LoadFont(name.c_str(), 30, 0, 0, 0, OUTLINE_LINE, 2, TEXTF_SHADOW);
    ASSERT_NE(font, nullptr);
    LoadFont(name.c_str(), 30, 0, 0, 0, OUTLINE_LINE, 2, 0);
    SelectFont(font);
    SetTextScale(1.5f);
    // Adds a glyph, so that the count of 1 after the reload shows the glyph list was really
    // renewed.
    ASSERT_NE(GetFontGlyph(font->pFont, 'A'), nullptr);
    EXPECT_EQ(std::string(font->pFont->szFile), tmp.File("Fnt/Mix.ttf"));

    StrCopy(OSEnv.szLangCode, "de");
    OSEnv.bDebug = 1;
    ReloadFonts();
    // The record keeps its address, references, scale and flags, while the glyphs behind it are
    // new. A glyph pointer taken before the reload must be fetched again.
    EXPECT_EQ(pCurFont, font);
    EXPECT_EQ(std::string(font->pFont->szFile), tmp.File("Fnt/Mixde.ttf"));
    EXPECT_EQ(std::string(font->pOutlineFont->szFile), tmp.File("Fnt/Mixde.ttf"));
    EXPECT_EQ(font->pOutlineFont->pAtlas, font->pAtlas);
    EXPECT_EQ(GrowArraySize(font->pFont->pGlyphs), 1u); // the white cell only
    EXPECT_EQ(font->iRefs, 2);
    EXPECT_EQ(font->fScale, 1.5f);
    EXPECT_EQ(font->dwFlags, (DWORD)(TEXTF_SHADOW | TEXTF_OUTLINE));
    EXPECT_EQ(FontList.pFirst->pAtlas->dwWidth, 256u);
    EXPECT_NE(LogText().find("Reloading fonts..."), std::string::npos);
}

class MeasureTextTest : public TextFixture {
protected:
    void SetUp() override
    {
        TextFixture::SetUp();
        ASSERT_TRUE(InitText(kMini));
        // Valid as long as the default font is neither released nor reloaded.
        M = pCurFont->pFont;
    }
    tagTEXFONT* M = nullptr;
};

TEST_F(MeasureTextTest, SizesOfTexts)
{
    const float LH = M->fLineHeight;
    const tagTEXGLYPH* B = GetFontGlyph(M, 'B');
    const tagTEXGLYPH* g = GetFontGlyph(M, 'g');
    ASSERT_TRUE(B && g);
    const float a = Advance('A'), b = Advance('B');
    // A line counts once it holds a glyph or is ended by a newline: "A\n" is one line and "\n\n"
    // two. Tight replaces the last line's height with the ascender plus what hangs below the
    // baseline, dwHeight - iOffsetY: a glyph 17 high with offset 12 adds 5.
    struct {
        const char* text;
        bool tight;
        float width, height;
    } cases[] = {
        {"", false, 0, 0},
        {"", true, 0, 0},
        {"A", false, a, LH},
        {"A\nB", false, std::max(a, b), 2 * LH},
        {"A\nB", true, std::max(a, b), LH + M->fAscender + B->dwHeight - B->iOffsetY},
        {"A\ng", true, std::max(a, Advance('g')), LH + M->fAscender + g->dwHeight - g->iOffsetY},
        {"A\n", false, a, LH},
        {"A\r", false, a, LH},
        {"\n\n", false, 0, 2 * LH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.tight ? " tight" : ""));
        float size[2];
        MeasureText(c.text, size, c.tight);
        EXPECT_NEAR(size[0], c.width, 0.5);
        EXPECT_NEAR(size[1], c.height, 0.01);
    }
    // A tight line of a descender reaches below the baseline.
    float tight[2], loose[2];
    MeasureText("g", tight, true);
    // Both calls are tight, so the difference comes from the letter alone: B stands on the
    // baseline.
    MeasureText("B", loose, true);
    EXPECT_GT(tight[1], loose[1] + 2);
}

TEST_F(MeasureTextTest, TabsSpacesScaleAndKerning)
{
    EXPECT_NEAR(Width("\tX"), Width("  X"), 1.0);
    EXPECT_NEAR(Width("\tX"), 2 * Advance(' ') + Advance('X'), 1.0);
    float one = Width("Hello World");
    SetTextScale(2);
    EXPECT_NEAR(Width("Hello World"), 2 * one, 11); // one pixel of snapping per char
    float size[2];
    MeasureText("A\nB", size, false);
    // Two lines at scale 2 make four unscaled line heights.
    EXPECT_NEAR(size[1], 4 * M->fLineHeight, 0.01);
    EXPECT_NEAR(GetLineHeight(nullptr), 2 * M->fLineHeight, 0.001);
    EXPECT_NEAR(GetLineHeight(pCurFont), 2 * M->fLineHeight, 0.001);
    // Back to scale 1, and snapping goes off next, so that the sums of advances and kerning below
    // are exact.
    SetTextScale(1);

    SetTextPixelSnap(0);
    float plain = Width("AVAV");
    EXPECT_NEAR(plain, 2 * Advance('A') + 2 * Advance('V'), 0.01);
    SetKerningEnabled(1);
    BuildFontKerning();
    EXPECT_LT(GetTextKerning('V', 'A'), -1);
    // AVAV has the pair A then V twice and V then A once. The doubled call is ('V', 'A'), so the
    // expected sum takes the later character as the first argument.
    EXPECT_NEAR(Width("AVAV"), plain + 2 * GetTextKerning('V', 'A') + GetTextKerning('A', 'V'), 0.01);
    EXPECT_LT(Width("AVAV"), plain - 3);
}

TEST_F(MeasureTextTest, CorrectionAndIntegerSizes)
{
    const tagTEXGLYPH* A = GetFontGlyph(M, 'A');
    const tagTEXGLYPH* l = GetFontGlyph(M, 'l');
    float size[2];
    // Half the gap between the ascender and the top of the tallest glyph in the first line:
    // ascender 20 and offset 14 give 3. An empty text has no glyph, so half the ascender is left.
    EXPECT_FLOAT_EQ(MeasureText("A", size, false), (M->fAscender - A->iOffsetY) * 0.5f);
    EXPECT_FLOAT_EQ(MeasureText("Al\nA", size, false), (M->fAscender - l->iOffsetY) * 0.5f);
    EXPECT_FLOAT_EQ(MeasureText("", size, false), M->fAscender * 0.5f);

    int whole[2];
    // Whole sizes are cut, not rounded: two lines of 28.4 give 56. The result is the height.
    EXPECT_EQ(GetTextSize("A\nB", whole), (int)(2 * M->fLineHeight));
    EXPECT_EQ(whole[0], (int)Width("A\nB"));
    EXPECT_EQ(whole[1], (int)(2 * M->fLineHeight));

    SelectFont(nullptr);
    // SelectFont(nullptr) picks the default font, so having no current font takes a direct
    // assignment.
    pCurFont = nullptr;
    EXPECT_EQ(MeasureText("A", size, true), 0);
    EXPECT_EQ(size[0], 0);
    EXPECT_EQ(GetTextSize("A", whole), 0);
    EXPECT_EQ(GetLineHeight(nullptr), 0);
}

TEST_F(MeasureTextTest, WrapText)
{
    // Widths are given in advances of n, so the cases do not depend on the font's size.
    const float n = Advance('n');
    struct {
        const char* text;
        float widthInN; // the width in advances of 'n'
        const char* wrapped;
    } cases[] = {
        {"nn nn nn", 4.5f, "nn nn\nnn"},
        {"nn nn nn", 100, "nn nn nn"},
        {"nn|nn", 100, "nn\nnn"},
        {"nnnnnnnn", 2.5f, "nnnnnnnn"},                // no break char: never wrapped
        {"nn nnnnnn nn", 3.5f, "nn\nnnnnnn\nnn"},      // a word wider than the width stays whole
        {"n n n", -1, "n\nn\nn"},
        {"nn\xE3\x80\x82nn", 3.5f, "nn\nnn"},          // U+3002 gives way to the line break
        {"nn\tnn", 3.5f, "nn\nnn"},
        {" nnnn", 1.5f, " nnnn"},                       // a break at the very start is none
        {"nn nn\nnn nn", 4.5f, "nn nn\nnn nn"},
        {"nnnn nn\nnn", 3.5f, "nnnn\nnn\nnn"},
        {"", 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char buf[64];
        StrCopy(buf, c.text);
        // Works in place, turning break characters into newlines. "nn nn" fits into 4.5, so only
        // the second space changes. A bar breaks at any width, and a negative width breaks at
        // every break character. The text cannot grow; the three bytes of U+3002 even shrink to
        // one.
        WrapText(buf, c.widthInN * n);
        EXPECT_STREQ(buf, c.wrapped);
        EXPECT_LE(strlen(buf), strlen(c.text));
    }
}

TEST_F(MeasureTextTest, WrapTextLeavesWhatItCannotConvertWhole)
{
    std::string longText;
    while (longText.size() < 3000)
        longText += "nn ";
    std::string buf = longText;
    // Conversion is all or nothing: 3000 characters are too many, so not even the start is
    // wrapped.
    WrapText(buf.data(), 10);
    EXPECT_EQ(buf, longText);

    // The byte 0xFF never occurs in valid UTF-8. The spaces before it would break at this width,
    // but the whole text is left alone.
    char broken[] = "nn nn \xFF nn";
    WrapText(broken, 1);
    EXPECT_STREQ(broken, "nn nn \xFF nn");
}

TEST_F(MeasureTextTest, AdjustGlyphWidths)
{
    const tagTEXGLYPH* A = GetFontGlyph(M, 'A');
    // The texture coordinates give the width of the glyph's cell in the atlas, a measure that does
    // not depend on dwWidth, the field being adjusted.
    DWORD atlasWidth = (DWORD)std::lround((A->s1 - A->s0) * M->pAtlas->dwWidth);
    EXPECT_EQ(AdjustGlyphWidths(u"AB", 2, false), 0);
    EXPECT_EQ(A->dwWidth, atlasWidth);
    EXPECT_EQ(AdjustGlyphWidths(u"A", 1, true), 0);
    EXPECT_EQ(A->iOffsetX, 0);
    // With the last argument true, width and advance both become 1.25 times the cell's width, but
    // only the width is cut to a whole number: a cell of 15 gives 18 and 18.75.
    EXPECT_EQ(A->dwWidth, (DWORD)(1.25f * atlasWidth));
    EXPECT_FLOAT_EQ(A->fAdvanceX, 1.25f * atlasWidth);
}

} // namespace
