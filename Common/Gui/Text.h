#pragma once
// The text system: a cache of TrueType fonts (FontList), one of them current,
// drawing and measuring UTF-8 text in it. Coordinates are screen pixels from
// the top-left corner, y down.
#include "LinkList.h"
#include "MathLib.h"
#include "Types.h"

struct tagTEXATLAS;
struct tagTEXFONT;
struct tagTEXGLYPH;
struct tagVTXBUFFER;

// Font flags.
enum : DWORD {
    TEXTF_SHADOW = 0x1,
    TEXTF_OUTLINE = 0x2,
    TEXTF_KEEP_PROJECTION = 0x80000000, // the caller has set the projection
};

// Quads one font's batch holds.
constexpr DWORD TEXT_BATCH_QUADS = 2048;
// UTF-16 units (terminator included) of a converted text.
constexpr int TEXT_MAX_UNITS = 2048;

struct tagFONTDEFAULTS {
    DWORD bPixelSnap;       // pen positions snap to whole pixels
    DWORD dwShadowColour;   // 0xAABBGGRR; the alpha byte comes from the text colour
    DWORD dwOutlineColour;  // likewise
    float fBaseSize;        // pixels; scaled to the screen height by InitText
    DWORD dwAtlasWidth, dwAtlasHeight, dwAtlasDepth;
    DWORD dwOutlineType;
    float fOutlineThickness;
    DWORD dwMinFilter, dwMagFilter; // of the atlas texture of unscaled text
    DWORD dwPoolSize;       // bytes of the text pool, 0 for none
};
extern tagFONTDEFAULTS FontDefaults;

struct tagFONTINFO {
    tagVTXBUFFER* pBatch;
    tagTEXATLAS* pAtlas;
    tagTEXFONT* pFont;        // main texture font
    tagTEXFONT* pOutlineFont; // null without an outline type
    DWORD dwFirstQuad;        // the draw starts at this quad
    DWORD dwQuadCount;
    DWORD dwFlags;            // TEXTF_*
    int iRefs;
    float fSize;
    float fScale;
    DWORD dwOutlineType;
    float fOutlineThickness;
    DWORD dwAtlasWidth, dwAtlasHeight, dwAtlasDepth;
    char szName[260]; // as given to LoadFont, without extension
    tagFONTINFO* pPrev;
    tagFONTINFO* pNext;
};

// The first record is the default font.
extern CLL<tagFONTINFO> FontList;
extern tagFONTINFO* pCurFont;
extern tagFONTINFO* pPrevFont; // current before the last change, for RestoreFont

void SetFontDefaults(float fBaseSize, DWORD dwAtlasWidth, DWORD dwAtlasHeight, DWORD dwAtlasDepth,
                     DWORD dwOutlineType, float fOutlineThickness, DWORD dwMinFilter, DWORD dwMagFilter,
                     DWORD dwPoolSize);
// Scales the base size to the screen, makes the text pool and loads the
// default font; false when no font is current afterwards.
bool InitText(const char* szDefaultFont);
// Zeros take the defaults. Null when the font cannot be loaded.
tagFONTINFO* LoadFont(const char* szName, float fSize, DWORD dwAtlasWidth, DWORD dwAtlasHeight, DWORD dwAtlasDepth,
                      DWORD dwOutlineType, float fOutlineThickness, DWORD dwFlags);
// A name followed by a decimal size ("Data/Res/Fnt/Mini24"); no size: the base size.
tagFONTINFO* LoadFontByName(const char* szNameAndSize);
// Drops a reference; returns the font, or the record after it once deleted.
tagFONTINFO* ReleaseFont(tagFONTINFO* font);
// Rebuilds every font's atlas and texture fonts (the language may have changed).
void ReloadFonts();
// Drops a reference of every font and destroys the text pool.
void FreeFonts();

// Null selects the default font. Each returns the font now current.
tagFONTINFO* SelectFont(tagFONTINFO* font);
tagFONTINFO* RestoreFont(bool bToDefault);
tagFONTINFO* GetDefaultFont();

void SetTextScale(float fScale);
DWORD SetTextFlags(DWORD dwFlags);
DWORD GetTextFlags();
void SetTextPixelSnap(DWORD bOn);
void SetTextShadowColour(DWORD dwColour);
void SetTextOutlineColour(DWORD dwColour);

// (x, y) is the top-left corner of the first line; z is not used.
void DrawText(float x, float y, float z, DWORD dwColour, const char* szText);
void DrawTextF(float x, float y, float z, DWORD dwColour, const char* szFormat, ...)
    __attribute__((format(printf, 5, 6)));
// Size of the text (tight: the last line down to its lowest ink); returns the
// vertical correction that callers centring text subtract from their y.
float MeasureText(const char* szText, float* pSize, bool bTight);
int GetTextSize(const char* szText, int* pSize);
float GetLineHeight(tagFONTINFO* font);
// Breaks the text in place at spaces, tabs and ideographic full stops so
// that lines fit the width; '|' becomes a line break.
void WrapText(char* szText, float fWidth);

// Layout of a UTF-16 text into the current font's batch.
void LayoutTextQuads(float x, float y, DWORD dwColour, DWORD dwFlags, const char16_t* wszText);
// Queues one glyph quad; returns the advance.
float AddGlyphQuad(const tagTEXGLYPH* glyph, float x, float y, float z, DWORD dwColour, float fScale);
void FlushTextBatch(tagFONTINFO* font);
void ResetTextBatches();
void EndTextFrame();

void LogTextMemory();

void SetKerningEnabled(DWORD bOn);
void BuildFontKerning();
float GetTextKerning(WORD wChar, WORD wPrevChar);
int AdjustGlyphWidths(const char16_t* wszChars, int nCount, bool bApply);
// Turns glyph quads about the pivot (screen pixels, y down) in the screen plane.
void SetText3DTransform(bool bOn, const tagVECTOR4& vPivot, float fAngle);
bool GetText3DPivot(tagVECTOR4* pPivot);
