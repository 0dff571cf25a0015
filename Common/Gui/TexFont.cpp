/*
 * Turns characters of a font file into glyph records whose pixels lie in a shared atlas, using
 * FreeType. NewTexFont opens the face, measures it and creates the white cell; afterwards
 * GetFontGlyph searches the font's list and calls LoadFontGlyphs for a character it lacks, which
 * renders, packs, uploads and rebuilds the kerning pairs. The glyph list can be written to a cache
 * file and read back, but its texture coordinates only make sense with the atlas contents they
 * were made for, so both have to be saved and restored together.
 */
#include "TexFont.h"

#include <cmath>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_LCD_FILTER_H
#include FT_MODULE_H
#include FT_STROKER_H

#include "CacheFile.h"
#include "Env.h"
#include "FileLayer.h"
#include "GrowArray.h"
#include "Log.h"
#include "TexAtlas.h"
#include "TextEncoding.h"
#include "TextHeap.h"

// While this is 0, BuildKerningPairs returns at once and leaves the pair lists as they are; pairs
// that came from a glyph cache still count in GetGlyphKerning.
DWORD bKerningEnabled = 0;

namespace {

// FreeType's own messages, by error code.
struct tagFTERRORTEXT {
    int iCode;
    const char* szText;
};
#undef FTERRORS_H_
// These macros make FreeType's error header expand into the rows of kFtErrors. The guard is
// undefined above because the header may already have been included once for its constants.
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
const tagFTERRORTEXT kFtErrors[] =
#include FT_ERRORS_H

const char* FtErrorText(FT_Error error)
{
    // The closing row of the table has a null text, so it is skipped and error 0 cannot match it.
    for (const tagFTERRORTEXT& e : kFtErrors)
        if (e.szText && e.iCode == error)
            return e.szText;
    return "unknown error";
}

void LogNoMemory()
{
    if (pLog)
        pLog->Print(LOG_MESSAGE, "No more memory for allocating data!");
}

void LogFtError(FT_Error error)
{
    if (pLog)
        pLog->Print(LOG_MESSAGE, "FT_Error 0x%02x: %s!", (unsigned)error, FtErrorText(error));
}

void LogFtFileError(FT_Error error, const char* szFile)
{
    if (pLog)
        pLog->Print(LOG_MESSAGE, "FT_Error 0x%02x: %s (%s)!", (unsigned)error, FtErrorText(error), szFile);
}

void* FtAlloc(FT_Memory, long size)
{
    return TextAlloc((size_t)size);
}

void FtFree(FT_Memory, void* block)
{
    TextFree(block);
}

void* FtRealloc(FT_Memory, long, long newSize, void* block)
{
    return TextRealloc(block, (size_t)newSize);
}

// FreeType keeps this address for the library's whole life.
FT_MemoryRec_ s_FtMemory = {nullptr, FtAlloc, FtFree, FtRealloc};

// The face goes first, because a memory face keeps reading from the stream's buffer until it is
// done. Both pointers end up null, which makes the next LoadFontFace open the file again.
void CloseFontFace(FT_Face* ppFace, tagXF** ppStream)
{
    if (*ppFace)
        FT_Done_Face(*ppFace);
    *ppFace = nullptr;
    if (*ppStream && pFile)
        pFile->Close(*ppStream);
    *ppStream = nullptr;
}

tagTEXGLYPH* GlyphAt(const tagTEXFONT* font, DWORD i)
{
    return *(tagTEXGLYPH**)GrowArrayGet(font->pGlyphs, i);
}

// The array holds pointers, so each glyph is deleted before the array itself.
void FreeGlyphs(CGrowArray* glyphs)
{
    if (!glyphs)
        return;
    for (DWORD i = 0; i < GrowArraySize(glyphs); ++i)
        DeleteGlyph(*(tagTEXGLYPH**)GrowArrayGet(glyphs, i));
    DestroyGrowArray(glyphs);
}

tagTEXGLYPH* MakeWhiteCell(tagTEXFONT* font)
{
    tagTEXATLAS* atlas = font->pAtlas;
    // Five by five texels are reserved but only four by four painted, which keeps an empty column
    // and row towards the next glyph.
    tagATLASREGION r = GetAtlasRegion(atlas, 5, 5);
    if (r.x < 0)
        return nullptr;
    // One row of four texels at the deepest atlas (RGBA), repeated by stride 0.
    BYTE white[4 * 4];
    memset(white, 255, sizeof(white));
    SetAtlasRegion(atlas, r.x, r.y, 4, 4, white, 0);
    tagTEXGLYPH* glyph = NewGlyph();
    if (!glyph)
        return nullptr;
    glyph->wCode = WHITE_CELL_CODE;
    // The inner texel, so that filtering never reaches the empty border.
    glyph->s0 = (r.x + 2) / (float)atlas->dwWidth;
    // With r.x = 1 in an atlas 512 wide, s runs from 3/512 to 4/512. Linear filtering at those
    // edges mixes in texels 2 and 4 at most, and the painted ones are 1 to 4.
    glyph->t0 = (r.y + 2) / (float)atlas->dwHeight;
    glyph->s1 = (r.x + 3) / (float)atlas->dwWidth;
    glyph->t1 = (r.y + 3) / (float)atlas->dwHeight;
    if (!GrowArrayPushBack(font->pGlyphs, &glyph)) {
        DeleteGlyph(glyph);
        return nullptr;
    }
    UploadTexAtlas(atlas);
    return glyph;
}

// The bitmap of the loaded char, as a stroked glyph for outline fonts.
// *ppStroked receives the glyph to release afterwards.
bool RenderGlyph(tagTEXFONT* font, FT_Bitmap* pBitmap, int* pLeft, int* pTop, FT_Glyph* ppStroked)
{
    FT_GlyphSlot slot = font->pFace->glyph;
    *ppStroked = nullptr;
    if (font->dwOutlineType == OUTLINE_NONE) {
        *pBitmap = slot->bitmap;
        *pLeft = slot->bitmap_left;
        *pTop = slot->bitmap_top;
        // This copy of the bitmap still points into the face's slot, so its pixels last only until
        // the next FT_Load_Glyph on the face.
        return true;
    }
    FT_Stroker stroker = nullptr;
    FT_Error error = FT_Stroker_New(font->pLibrary, &stroker);
    if (!error) {
        // The radius is in 26.6 units: a thickness of 1.5 becomes 96.
        FT_Stroker_Set(stroker, (FT_Fixed)(font->fOutlineThickness * 64), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
        FT_Glyph glyph = nullptr;
        error = FT_Get_Glyph(slot, &glyph);
        if (!error) {
            // FT_Glyph_Stroke yields the line on both sides of the contour, FT_Glyph_StrokeBorder
            // a shape bounded by one side of it. The final 1 in these calls lets FreeType free the
            // glyph it replaces, but only on success, hence the release in the failure branch.
            if (font->dwOutlineType == OUTLINE_LINE)
                error = FT_Glyph_Stroke(&glyph, stroker, 1);
            else
                error = FT_Glyph_StrokeBorder(&glyph, stroker, font->dwOutlineType == OUTLINE_INNER, 1);
        }
        if (!error) {
            FT_Render_Mode mode = font->pAtlas->dwDepth == 1 ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_LCD;
            error = FT_Glyph_To_Bitmap(&glyph, mode, nullptr, 1);
        }
        if (!error) {
            FT_BitmapGlyph bitmapGlyph = (FT_BitmapGlyph)glyph;
            *pBitmap = bitmapGlyph->bitmap;
            *pLeft = bitmapGlyph->left;
            *pTop = bitmapGlyph->top;
            *ppStroked = glyph;
        } else if (glyph) {
            FT_Done_Glyph(glyph);
        }
        FT_Stroker_Done(stroker);
    }
    if (error) {
        LogFtError(error);
        return false;
    }
    return true;
}

// Whether the bitmap holds one byte per atlas byte in each row.
bool BitmapFits(const FT_Bitmap& bitmap, DWORD dwDepth)
{
    // For LCD bitmaps FreeType counts width in sub-pixels, three per texel, so width is the number
    // of bytes in a row for either mode.
    BYTE wanted = dwDepth == 1 ? FT_PIXEL_MODE_GRAY : FT_PIXEL_MODE_LCD;
    // A blank such as the space has no pixels and may have no buffer, yet it still needs a glyph
    // for its advance.
    if (bitmap.width == 0 || bitmap.rows == 0)
        return true;
    return bitmap.pixel_mode == wanted && bitmap.buffer && (unsigned)std::abs(bitmap.pitch) >= bitmap.width;
}

} // namespace

FT_LibraryRec_* NewFreeTypeLibrary()
{
    FT_Library library = nullptr;
    // FT_New_Library is used instead of FT_Init_FreeType so that FreeType allocates through the
    // hooks above. It registers no modules, and without the default ones added below no font
    // format could be opened.
    if (FT_New_Library(&s_FtMemory, &library) != 0)
        return nullptr;
    FT_Add_Default_Modules(library);
    FT_Set_Default_Properties(library);
    return library;
}

void DeleteFreeTypeLibrary(FT_LibraryRec_* library)
{
    if (library)
        FT_Done_Library(library);
}

// Serves both to open a face and to put an open one back to glyph size: with *ppFace set, only the
// charmap, the size and the transform are applied. On failure face and stream are closed and null.
bool LoadFontFace(FT_LibraryRec_* library, const char* szFile, float fSize, FT_FaceRec_** ppFace, tagXF** ppStream)
{
    FT_Error error = 0;
    if (!*ppFace) {
        // The face reads the file layer's whole-file buffer, which stays
        // open with it, so fonts load from folders and archives alike.
        tagXF* h = OpenFontStream(szFile, "rb");
        if (!h || !h->pBuffer) {
            if (h && pFile)
                pFile->Close(h);
            error = FT_Err_Cannot_Open_Resource;
        } else {
            *ppStream = h;
            // FreeType does not copy the buffer, so *ppStream must stay open as long as the face
            // does.
            error = FT_New_Memory_Face(library, h->pBuffer, (FT_Long)h->dwSize, 0, ppFace);
        }
    }
    if (!error)
        error = FT_Select_Charmap(*ppFace, FT_ENCODING_UNICODE);
    // At 72 dpi a point is a pixel, so size 12 passes 768 in 26.6 units and gives 12 pixels
    // vertically, but 768 horizontally at 72 * 64 dpi.
    if (!error)
        error = FT_Set_Char_Size(*ppFace, (FT_F26Dot6)(fSize * 64), 0, 72 * 64, 72);
    if (error) {
        LogFtFileError(error, szFile);
        CloseFontFace(ppFace, ppStream);
        return false;
    }
    // Glyphs are hinted at 64 times the horizontal resolution and scaled
    // back, which keeps the horizontal positions unhinted.
    FT_Matrix matrix = {0x400, 0, 0, 0x10000};
    // 0x400 is 1/64 in 16.16 fixed point and brings those 768 pixels back to 12. FT_Load_Glyph
    // applies the matrix to outlines and advances.
    FT_Set_Transform(*ppFace, &matrix, nullptr);
    return true;
}

tagTEXFONT* NewTexFont(tagTEXATLAS* atlas, const char* szFile, float fSize, DWORD dwOutlineType,
                       float fOutlineThickness)
{
    if (!atlas || !szFile)
        return nullptr;
    tagTEXFONT* font = (tagTEXFONT*)TextAlloc(sizeof(tagTEXFONT));
    if (!font) {
        LogNoMemory();
        return nullptr;
    }
    // With every field zero, DeleteTexFont can clean up after a failure at any later step.
    memset(font, 0, sizeof *font);
    font->pAtlas = atlas;
    font->fSize = fSize;
    font->dwOutlineType = dwOutlineType;
    font->fOutlineThickness = fOutlineThickness;
    font->bHinting = 1;
    font->bFiltering = 1;
    const BYTE weights[5] = {0x10, 0x40, 0x70, 0x40, 0x10};
    memcpy(font->LcdWeights, weights, sizeof weights);
    font->pGlyphs = CreateGrowArray(sizeof(tagTEXGLYPH*));
    size_t len = strlen(szFile) + 1;
    font->szFile = (char*)TextAlloc(len);
    if (font->szFile)
        memcpy(font->szFile, szFile, len);
    font->pLibrary = NewFreeTypeLibrary();
    if (!font->pGlyphs || !font->szFile || !font->pLibrary) {
        LogNoMemory();
        DeleteTexFont(font);
        return nullptr;
    }
    if (!LoadFontFace(font->pLibrary, font->szFile, fSize, &font->pFace, &font->pStream)) {
        DeleteTexFont(font);
        return nullptr;
    }

    // Metrics at 100 times the size for two decimals. FreeType refuses that
    // size at the glyphs' 64-fold horizontal resolution (the horizontal pixel
    // size overflows), and the vertical metrics do not depend on it, so they
    // are taken at the plain resolution.
    FT_Face face = font->pFace;
    FT_Error error = FT_Set_Char_Size(face, (FT_F26Dot6)(fSize * 100 * 64), 0, 72, 72);
    if (error) {
        LogFtFileError(error, szFile);
        DeleteTexFont(font);
        return nullptr;
    }
    // Adding 0.5 before floor rounds to whole pixels. The position is then held at -2 or lower and
    // the thickness at 1 or more, so an underline neither touches the baseline nor vanishes in
    // small sizes.
    font->fUnderlinePosition = std::floor(face->underline_position / 4096.0f * fSize + 0.5f);
    if (font->fUnderlinePosition > -2)
        font->fUnderlinePosition = -2;
    font->fUnderlineThickness = std::floor(face->underline_thickness / 4096.0f * fSize + 0.5f);
    if (font->fUnderlineThickness < 1)
        font->fUnderlineThickness = 1;
    const FT_Size_Metrics& m = face->size->metrics;
    // The shift drops the 26.6 fraction and the division undoes the factor of 100: 71240 >> 6 is
    // 1113, which gives 11.13.
    font->fAscender = (float)(m.ascender >> 6) / 100.0f;
    font->fDescender = (float)(m.descender >> 6) / 100.0f;
    font->fLineHeight = (float)(m.height >> 6) / 100.0f;
    // The descender is negative below the baseline, so a height of 15, an ascender of 11 and a
    // descender of -3 leave a gap of 1.
    font->fLineGap = font->fLineHeight - font->fAscender + font->fDescender;

    // Measuring left the face at 100 times its size; this call restores the size at which glyphs
    // are rendered.
    if (!LoadFontFace(font->pLibrary, font->szFile, fSize, &font->pFace, &font->pStream)) {
        DeleteTexFont(font);
        return nullptr;
    }
    GetFontGlyph(font, WHITE_CELL_CODE);
    return font;
}

// The atlas is not deleted, since it came from the caller and may serve other fonts.
void DeleteTexFont(tagTEXFONT* font)
{
    if (!font)
        return;
    CloseFontFace(&font->pFace, &font->pStream);
    DeleteFreeTypeLibrary(font->pLibrary);
    TextFree(font->szFile);
    FreeGlyphs(font->pGlyphs);
    TextFree(font);
}

// A linear search, then a load on demand, so asking for a new character can change the atlas and
// needs a current GL context. The font owns the returned glyph.
tagTEXGLYPH* GetFontGlyph(tagTEXFONT* font, WORD wCode)
{
    if (!font)
        return nullptr;
    DWORD n = GrowArraySize(font->pGlyphs);
    for (DWORD i = 0; i < n; ++i) {
        tagTEXGLYPH* glyph = GlyphAt(font, i);
        if (glyph->wCode != wCode)
            continue;
        // The same code may be present once per outline style, so type and thickness must match
        // too. The white cell looks the same in any style and matches by code alone.
        if (wCode == WHITE_CELL_CODE ||
            (glyph->dwOutlineType == font->dwOutlineType && glyph->fOutlineThickness == font->fOutlineThickness))
            return glyph;
    }
    if (wCode == WHITE_CELL_CODE)
        return MakeWhiteCell(font);

    const char16_t chars[2] = {(char16_t)wCode, 0};
    // A result of 0 means the one character was made and appended, so it is the last element.
    // After a miss the last element would be some other glyph.
    if (wCode && LoadFontGlyphs(font, chars) == 0)
        return *(tagTEXGLYPH**)GrowArrayBack(font->pGlyphs);
    // Without a white cell there is nothing to stand in for the char.
    if (GrowArraySize(font->pGlyphs) && GlyphAt(font, 0)->wCode == WHITE_CELL_CODE)
        return GlyphAt(font, 0);
    return nullptr;
}

// Returns how many characters got no glyph. It does not look for glyphs already present, so
// loading a character twice stores it twice and uses atlas space again.
int LoadFontGlyphs(tagTEXFONT* font, const char16_t* wszChars)
{
    if (!font || !wszChars)
        return 0;
    int n = WideStrLen(wszChars);
    if (!LoadFontFace(font->pLibrary, font->szFile, font->fSize, &font->pFace, &font->pStream))
        return n;
    FT_Face face = font->pFace;
    FT_Library library = font->pLibrary;
    tagTEXATLAS* atlas = font->pAtlas;
    DWORD depth = atlas->dwDepth;
    int missed = 0;

    // Plain glyphs are rendered straight into the slot. Outlined ones must stay vector outlines
    // for the stroker in RenderGlyph, so embedded bitmaps are refused.
    FT_Int32 flags = font->dwOutlineType == OUTLINE_NONE ? FT_LOAD_RENDER : FT_LOAD_NO_BITMAP;
    flags |= font->bHinting ? FT_LOAD_FORCE_AUTOHINT : (FT_LOAD_NO_HINTING | FT_LOAD_NO_AUTOHINT);
    if (depth == 3) {
        FT_Library_SetLcdFilter(library, FT_LCD_FILTER_LIGHT);
        flags |= FT_LOAD_TARGET_LCD;
        // The light filter set above is the fallback; with bFiltering on, the font's own five
        // weights replace it. The setting belongs to the library, and each font has its own.
        if (font->bFiltering)
            FT_Library_SetLcdFilterWeights(library, font->LcdWeights);
    }
    for (int i = 0; i < n; ++i) {
        WORD code = (WORD)wszChars[i];
        // A character the font lacks gives index 0, FreeType's missing-glyph shape, which is
        // loaded like any other and does not count as missed.
        FT_UInt index = FT_Get_Char_Index(face, code);
        FT_Error error = FT_Load_Glyph(face, index, flags);
        if (error) {
            if (pLog)
                pLog->Print(LOG_MESSAGE, "FT_Error (line %d, code 0x%02x) : %s!", 417, (unsigned)error,
                            FtErrorText(error));
            // The failed character and those after it count as missed: with n = 10 and an error at
            // i = 7 that adds 3.
            missed += n - i;
            break;
        }
        FT_Bitmap bitmap;
        int left = 0, top = 0;
        FT_Glyph stroked = nullptr;
        if (!RenderGlyph(font, &bitmap, &left, &top, &stroked)) {
            missed += n - i;
            break;
        }
        // An LCD bitmap 30 bytes wide is 10 texels at depth 3.
        int w = (int)(bitmap.width / depth);
        int h = (int)bitmap.rows;
        tagATLASREGION r = {-1, -1, 0, 0};
        if (BitmapFits(bitmap, depth))
            r = GetAtlasRegion(atlas, w + 1, h + 1); // a free column and row after each glyph
        tagTEXGLYPH* glyph = r.x >= 0 ? NewGlyph() : nullptr;
        if (!glyph) {
            ++missed;
            if (stroked)
                FT_Done_Glyph(stroked);
            // Goes on with the next character, because a smaller glyph may still fit where this
            // one did not.
            continue;
        }
        if (w > 0 && h > 0) {
            const BYTE* top_row = bitmap.buffer;
            // With a negative pitch the rows lie bottom up in memory. For pitch -8 and 3 rows the
            // top row starts 16 bytes in, and stepping by -8 ends at the buffer's start.
            if (bitmap.pitch < 0)
                top_row -= (ptrdiff_t)bitmap.pitch * (h - 1);
            // The pixels have to be copied before the second FT_Load_Glyph below, which overwrites
            // the slot they may lie in.
            SetAtlasRegion(atlas, r.x, r.y, w, h, top_row, bitmap.pitch);
        }
        if (stroked)
            FT_Done_Glyph(stroked);
        glyph->wCode = code;
        glyph->dwWidth = (DWORD)w;
        glyph->dwHeight = (DWORD)h;
        glyph->dwOutlineType = font->dwOutlineType;
        glyph->fOutlineThickness = font->fOutlineThickness;
        glyph->iOffsetX = left;
        glyph->iOffsetY = top;
        glyph->s0 = r.x / (float)atlas->dwWidth;
        glyph->t0 = r.y / (float)atlas->dwHeight;
        // The spare column and row reserved for spacing are left out of the texture rectangle.
        glyph->s1 = (r.x + w) / (float)atlas->dwWidth;
        glyph->t1 = (r.y + h) / (float)atlas->dwHeight;
        // The advance of the unhinted outline.
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) == 0) {
            glyph->fAdvanceX = face->glyph->advance.x / 64.0f;
            glyph->fAdvanceY = face->glyph->advance.y / 64.0f;
        }
        if (!GrowArrayPushBack(font->pGlyphs, &glyph)) {
            DeleteGlyph(glyph);
            ++missed;
        }
    }
    // Glyphs made before an error are kept, so they are uploaded as well.
    UploadTexAtlas(atlas);
    BuildKerningPairs(font);
    return missed;
}

// Loads the glyph if needed, so measuring a text also fills the atlas.
float GetCharAdvance(tagTEXFONT* font, WORD wCode)
{
    const tagTEXGLYPH* glyph = GetFontGlyph(font, wCode);
    return glyph ? glyph->fAdvanceX : 0;
}

// Pairs are stored with the right-hand glyph and looked up by the character before it; without a
// stored pair the result is 0.
float GetGlyphKerning(const tagTEXGLYPH* glyph, WORD wPrevCode)
{
    if (!glyph || !glyph->pKerning)
        return 0;
    for (DWORD i = 0; i < GrowArraySize(glyph->pKerning); ++i) {
        const tagKERNPAIR* pair = (const tagKERNPAIR*)GrowArrayGet(glyph->pKerning, i);
        if (pair->wPrevCode == wPrevCode)
            return pair->fKerning;
    }
    return 0;
}

// Rebuilds the pairs of all glyphs, because a new one can pair with each older one on either side.
// The work grows with the square of the glyph count and recurs on each load, so loading characters
// in one batch is much cheaper than singly.
void BuildKerningPairs(tagTEXFONT* font)
{
    if (!bKerningEnabled || !font || !font->pFace)
        return;
    FT_Face face = font->pFace;
    DWORD n = GrowArraySize(font->pGlyphs);
    for (DWORD i = 1; i < n; ++i) {
        tagTEXGLYPH* glyph = GlyphAt(font, i);
        FT_UInt index = FT_Get_Char_Index(face, glyph->wCode);
        GrowArrayClear(glyph->pKerning);
        for (DWORD j = 1; j < n; ++j) {
            const tagTEXGLYPH* prev = GlyphAt(font, j);
            FT_UInt prevIndex = FT_Get_Char_Index(face, prev->wCode);
            FT_Vector kerning = {0, 0};
            FT_Get_Kerning(face, prevIndex, index, FT_KERNING_UNFITTED, &kerning);
            // Zero pairs are not stored, as GetGlyphKerning returns 0 for them anyway. A value of
            // -2048 becomes -0.5 pixels.
            if (kerning.x) {
                // 26.6 at the 64-fold horizontal resolution.
                tagKERNPAIR pair = {prev->wCode, 0, kerning.x / 4096.0f};
                GrowArrayPushBack(glyph->pKerning, &pair);
            }
        }
    }
}

// A glyph comes back zeroed and with an empty pair list, or not at all.
tagTEXGLYPH* NewGlyph()
{
    tagTEXGLYPH* glyph = (tagTEXGLYPH*)TextAlloc(sizeof(tagTEXGLYPH));
    if (glyph) {
        memset(glyph, 0, sizeof *glyph);
        glyph->pKerning = CreateGrowArray(sizeof(tagKERNPAIR));
        if (!glyph->pKerning) {
            TextFree(glyph);
            glyph = nullptr;
        }
    }
    if (!glyph)
        LogNoMemory();
    return glyph;
}

// The glyph's region in the atlas stays taken; only ClearTexAtlas or a loaded atlas frees it.
void DeleteGlyph(tagTEXGLYPH* glyph)
{
    if (!glyph)
        return;
    DestroyGrowArray(glyph->pKerning);
    TextFree(glyph);
}

// The order of the fields is the file format and must match ReadGlyph. Each record is followed by
// its pair count and the pairs.
bool SaveGlyphCache(tagTEXFONT* font, tagXF* h)
{
    if (!font || !h)
        return false;
    DWORD n = GrowArraySize(font->pGlyphs);
    WriteCacheU32(h, n);
    for (DWORD i = 0; i < n; ++i) {
        const tagTEXGLYPH* g = GlyphAt(font, i);
        // The 60-byte record; its pair-array reference is written as 0.
        WriteCacheU32(h, g->wCode | ((DWORD)g->wReserved << 16));
        WriteCacheU32(h, g->dwId);
        WriteCacheU32(h, g->dwWidth);
        WriteCacheU32(h, g->dwHeight);
        WriteCacheU32(h, (DWORD)g->iOffsetX);
        WriteCacheU32(h, (DWORD)g->iOffsetY);
        WriteCacheF32(h, g->fAdvanceX);
        WriteCacheF32(h, g->fAdvanceY);
        WriteCacheF32(h, g->s0);
        WriteCacheF32(h, g->t0);
        WriteCacheF32(h, g->s1);
        WriteCacheF32(h, g->t1);
        WriteCacheU32(h, 0);
        WriteCacheU32(h, g->dwOutlineType);
        WriteCacheF32(h, g->fOutlineThickness);
        DWORD pairs = GrowArraySize(g->pKerning);
        WriteCacheU32(h, pairs);
        for (DWORD j = 0; j < pairs; ++j) {
            const tagKERNPAIR* p = (const tagKERNPAIR*)GrowArrayGet(g->pKerning, j);
            WriteCacheU32(h, p->wPrevCode | ((DWORD)p->wReserved << 16));
            WriteCacheF32(h, p->fKerning);
        }
    }
    return true;
}

namespace {
// Fills a glyph made by NewGlyph, whose pair list must exist. On false the glyph may be half
// filled, and the caller deletes it.
bool ReadGlyph(tagXF* h, tagTEXGLYPH* g)
{
    DWORD code, ref, pairs;
    if (!ReadCacheU32(h, &code) || !ReadCacheU32(h, &g->dwId) || !ReadCacheU32(h, &g->dwWidth) ||
        !ReadCacheU32(h, &g->dwHeight) || !ReadCacheI32(h, &g->iOffsetX) || !ReadCacheI32(h, &g->iOffsetY) ||
        !ReadCacheF32(h, &g->fAdvanceX) || !ReadCacheF32(h, &g->fAdvanceY) || !ReadCacheF32(h, &g->s0) ||
        !ReadCacheF32(h, &g->t0) || !ReadCacheF32(h, &g->s1) || !ReadCacheF32(h, &g->t1) || !ReadCacheU32(h, &ref) ||
        !ReadCacheU32(h, &g->dwOutlineType) || !ReadCacheF32(h, &g->fOutlineThickness) || !ReadCacheU32(h, &pairs))
        return false;
    g->wCode = (WORD)code;
    g->wReserved = (WORD)(code >> 16);
    // Every pair names another glyph, so there cannot be more than 65536.
    if (pairs > 0x10000)
        return false;
    for (DWORD j = 0; j < pairs; ++j) {
        tagKERNPAIR p;
        if (!ReadCacheU32(h, &code) || !ReadCacheF32(h, &p.fKerning))
            return false;
        p.wPrevCode = (WORD)code;
        p.wReserved = (WORD)(code >> 16);
        if (!GrowArrayPushBack(g->pKerning, &p))
            return false;
    }
    return true;
}
} // namespace

int LoadGlyphCache(tagTEXFONT* font, tagXF* h)
{
    if (!font || !h)
        return 0;
    DWORD n;
    // A code is a 16-bit unit, and each texture font has one glyph per code.
    if (!ReadCacheU32(h, &n) || n > 0x10000)
        return 0;
    CGrowArray* glyphs = CreateGrowArray(sizeof(tagTEXGLYPH*));
    bool ok = glyphs != nullptr;
    for (DWORD i = 0; ok && i < n; ++i) {
        tagTEXGLYPH* g = NewGlyph();
        ok = g && ReadGlyph(h, g) && GrowArrayPushBack(glyphs, &g);
        // A glyph that failed to load or to be appended is not in the array, so it is deleted here
        // and FreeGlyphs below does not meet it again.
        if (!ok)
            DeleteGlyph(g);
    }
    if (!ok) {
        FreeGlyphs(glyphs);
        return 0;
    }
    // The old list is replaced only after the new one is complete. Glyph pointers obtained from
    // GetFontGlyph before this are no longer valid.
    FreeGlyphs(font->pGlyphs);
    font->pGlyphs = glyphs;
    return 1;
}
