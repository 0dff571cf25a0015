#pragma once
// Texture fonts: one FreeType face at one pixel size, rendering glyphs on
// demand into a shared atlas and keeping their metrics.
#include "Types.h"

struct CGrowArray;
struct tagTEXATLAS;
struct tagXF;
struct FT_LibraryRec_;
struct FT_FaceRec_;

// The char code of the white cell: a small opaque block for untextured quads
// and for chars that cannot be loaded.
constexpr WORD WHITE_CELL_CODE = 0xFFFF;

// Outline types.
enum : DWORD {
    OUTLINE_NONE = 0,
    OUTLINE_LINE = 1,  // the stroke around the outline
    OUTLINE_OUTER = 2, // outer border
    OUTLINE_INNER = 3, // inner border
};

struct tagKERNPAIR {
    WORD wPrevCode;
    WORD wReserved;
    float fKerning; // pixels
};

struct tagTEXGLYPH {
    WORD wCode; // UTF-16 unit
    WORD wReserved;
    DWORD dwId;
    DWORD dwWidth, dwHeight; // bitmap size in texels
    int iOffsetX;            // left bearing
    int iOffsetY;            // baseline up to the bitmap's top row
    float fAdvanceX, fAdvanceY; // unhinted pen advance in pixels
    float s0, t0, s1, t1;
    CGrowArray* pKerning; // tagKERNPAIR
    DWORD dwOutlineType;
    float fOutlineThickness;
};

struct tagTEXFONT {
    CGrowArray* pGlyphs; // tagTEXGLYPH*; glyph 0 is the white cell
    tagTEXATLAS* pAtlas; // shared, not owned
    char* szFile;
    FT_LibraryRec_* pLibrary;
    FT_FaceRec_* pFace; // open until the font is deleted
    float fSize;
    DWORD bHinting;
    DWORD dwOutlineType;
    float fOutlineThickness;
    DWORD bFiltering;
    BYTE LcdWeights[5];
    float fLineHeight, fLineGap, fAscender, fDescender;
    float fUnderlinePosition, fUnderlineThickness;
    tagXF* pStream; // the font file the face reads from memory
};

// The switch that lets texture fonts build kerning pairs (0 at start).
extern DWORD bKerningEnabled;

tagTEXFONT* NewTexFont(tagTEXATLAS* atlas, const char* szFile, float fSize, DWORD dwOutlineType,
                       float fOutlineThickness);
void DeleteTexFont(tagTEXFONT* font);
// The glyph of a char, loading it first; the white cell when it cannot be
// loaded, null when even the white cell is missing.
tagTEXGLYPH* GetFontGlyph(tagTEXFONT* font, WORD wCode);
// Loads the chars of a terminated UTF-16 text; returns how many were not loaded.
int LoadFontGlyphs(tagTEXFONT* font, const char16_t* wszChars);
// Opens the face from the file (when closed) and sets its charmap, size and transform.
bool LoadFontFace(FT_LibraryRec_* library, const char* szFile, float fSize, FT_FaceRec_** ppFace, tagXF** ppStream);
// The advance of a char's glyph, 0 when there is none.
float GetCharAdvance(tagTEXFONT* font, WORD wCode);
float GetGlyphKerning(const tagTEXGLYPH* glyph, WORD wPrevCode);
void BuildKerningPairs(tagTEXFONT* font);
tagTEXGLYPH* NewGlyph();
void DeleteGlyph(tagTEXGLYPH* glyph);

// Glyph count, then each glyph record with its kerning pairs, little-endian.
bool SaveGlyphCache(tagTEXFONT* font, tagXF* h);
// 0 without an open file or for a file that does not hold a whole cache
// (the glyphs then stay as they were), else 1.
int LoadGlyphCache(tagTEXFONT* font, tagXF* h);

// A FreeType library over text memory with the default modules, or null.
FT_LibraryRec_* NewFreeTypeLibrary();
void DeleteFreeTypeLibrary(FT_LibraryRec_* library);
