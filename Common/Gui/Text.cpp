/*
 * Keeps a list of reference-counted fonts, each with its own atlas, texture fonts and quad batch,
 * and measures and wraps text in the one that is current. InitText comes first: it scales the base
 * size, makes the text pool and loads a font; FreeFonts undoes this. Loading fills zero arguments
 * from FontDefaults, reuses a matching record or builds a new one. The first record in FontList is
 * the default that selection falls back to. Measuring and wrapping convert UTF-8 to UTF-16 on the
 * stack, then add up glyph advances and kerning times the font's scale.
 */
#include "Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include <GLES2/gl2.h>

#include "Env.h"
#include "FileLayer.h"
#include "GrowArray.h"
#include "Log.h"
#include "Memory.h"
#include "MemoryPool.h"
#include "NumberText.h"
#include "StringUtil.h"
#include "TexAtlas.h"
#include "TexFont.h"
#include "TextBatch.h"
#include "TextEncoding.h"
#include "TextHeap.h"

// The values follow the field order of tagFONTDEFAULTS, so a new field has to be added at the same
// place here. The 24 pixel base size is meant for a screen 640 pixels high until InitText rescales
// it.
tagFONTDEFAULTS FontDefaults = {
    1, 0xFF101010, 0xFF000000, 24.0f, 1024, 1024, 1, OUTLINE_NONE, 0.0f, GL_LINEAR, GL_LINEAR, 1048576,
};

CLL<tagFONTINFO> FontList;
tagFONTINFO* pCurFont = nullptr;
tagFONTINFO* pPrevFont = nullptr;

namespace {
// The engine block that holds the text pool.
void* s_pTextPoolBlock = nullptr;

// Selecting the font that is already current must leave pPrevFont alone, or RestoreFont would
// return to the same font. After A then B, a restore makes A current and B previous, so a second
// restore goes back to B.
void MakeCurrent(tagFONTINFO* font)
{
    if (font == pCurFont)
        return;
    pPrevFont = pCurFont;
    pCurFont = font;
}

// "%s%s.ttf" with the language code when that file exists, else "%s.ttf".
bool FontFileName(const char* szName, char* szOut, size_t cap)
{
    // The name for the language is taken only if the file is there: "Mini" with code "xx" tries
    // "Minixx.ttf" first.
    if (StrFormat(szOut, cap, "%s%s.ttf", szName, OSEnv.szLangCode) && FileExists(szOut))
        return true;
    // Existence is not checked for the plain name; a file that cannot be opened shows up later,
    // when the texture font is made.
    return StrFormat(szOut, cap, "%s.ttf", szName);
}

// The texture fonts point at the atlas without owning it, so they go before it. Clearing the
// pointers lets IsMainFontReady see that the font is unusable, and lets a record stay in the list
// without its parts.
void FreeFontParts(tagFONTINFO* font)
{
    DeleteTexFont(font->pOutlineFont);
    DeleteTexFont(font->pFont);
    DeleteTexAtlas(font->pAtlas);
    font->pOutlineFont = nullptr;
    font->pFont = nullptr;
    font->pAtlas = nullptr;
}

// The atlas and texture fonts of a font whose size, outline and atlas shape are set.
bool MakeFontParts(tagFONTINFO* font, const char* szFile)
{
    font->pAtlas = NewTexAtlas(font->dwAtlasWidth, font->dwAtlasHeight, font->dwAtlasDepth);
    if (!font->pAtlas)
        return false;
    // Main and outline glyphs share one atlas. On failure the parts already made stay in the
    // record, where FreeFontParts finds them.
    font->pFont = NewTexFont(font->pAtlas, szFile, font->fSize, OUTLINE_NONE, 0);
    if (font->dwOutlineType != OUTLINE_NONE)
        font->pOutlineFont =
            NewTexFont(font->pAtlas, szFile, font->fSize, font->dwOutlineType, font->fOutlineThickness);
    return font->pFont && (font->dwOutlineType == OUTLINE_NONE || font->pOutlineFont);
}

// Frees what the font owns and removes it; returns the record after it.
tagFONTINFO* DeleteFont(tagFONTINFO* font)
{
    FreeFontParts(font);
    FreeTextBatch(font);
    // Neither global may keep pointing at a removed record. Without a previous font RestoreFont
    // goes to the default, and a deleted current font is replaced by the new head of the list,
    // which is null once the list is empty.
    if (pPrevFont == font)
        pPrevFont = nullptr;
    tagFONTINFO* next = FontList.Remove(font);
    if (pCurFont == font)
        pCurFont = FontList.pFirst;
    return next;
}

// Having a current font is not enough: after a reload that failed, its record is still listed but
// may have no main texture font.
bool IsMainFontReady()
{
    return pCurFont && pCurFont->pFont;
}

// UTF-8 bytes that a UTF-16 text takes.
size_t Utf8Length(const char16_t* wszText)
{
    size_t n = 0;
    for (const char16_t* p = wszText; *p; ++p) {
        if (*p < 0x80)
            n += 1;
        else if (*p < 0x800)
            n += 2;
        else if (*p >= 0xD800 && *p < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
            // A surrogate pair is two units but one four-byte character, so the second unit is
            // skipped. Reading p[1] stays within the text, since at worst it is the terminator.
            n += 4;
            ++p;
        } else
            n += 3;
    }
    return n;
}
} // namespace

void SetFontDefaults(float fBaseSize, DWORD dwAtlasWidth, DWORD dwAtlasHeight, DWORD dwAtlasDepth,
                     DWORD dwOutlineType, float fOutlineThickness, DWORD dwMinFilter, DWORD dwMagFilter,
                     DWORD dwPoolSize)
{
    FontDefaults.fBaseSize = fBaseSize;
    FontDefaults.dwAtlasWidth = dwAtlasWidth;
    FontDefaults.dwAtlasHeight = dwAtlasHeight;
    FontDefaults.dwAtlasDepth = dwAtlasDepth;
    FontDefaults.dwOutlineType = dwOutlineType;
    FontDefaults.fOutlineThickness = fOutlineThickness;
    FontDefaults.dwMinFilter = dwMinFilter;
    FontDefaults.dwMagFilter = dwMagFilter;
    FontDefaults.dwPoolSize = dwPoolSize;
}

void LogTextMemory()
{
    if (!pTextHeap || !OSEnv.bDebug || !pLog)
        return;
    // Both figures are in units of 1048576 bytes, so 524288 bytes used prints as 0.500.
    tagPOOLSTATS s = GetPoolStats(pTextHeap);
    pLog->Print(LOG_MESSAGE, "  Text: %.3f/%.3f", s.dwUsed / 1048576.0, s.dwFree / 1048576.0);
}

bool InitText(const char* szDefaultFont)
{
    // The stored default itself is changed, so later loads with size 0 get the scaled size: 24 on
    // a screen 960 high becomes 24 / 640 * 960 = 36.
    FontDefaults.fBaseSize = FontDefaults.fBaseSize / 640.0f * (float)OSEnv.dwHeight;
    // Text memory must not change sides while blocks are out, so the pool
    // comes only before the first font.
    if (FontDefaults.dwPoolSize && !pTextHeap && !FontList.pFirst) {
        s_pTextPoolBlock = AllocMemory(FontDefaults.dwPoolSize);
        if (s_pTextPoolBlock)
            pTextHeap = CreateMemoryPool(s_pTextPoolBlock, FontDefaults.dwPoolSize);
        // Covers a failed block as well as a failed pool. Startup goes on without a pool, with
        // pTextHeap null.
        if (!pTextHeap) {
            FreeMemory(s_pTextPoolBlock);
            s_pTextPoolBlock = nullptr;
        }
        LogTextMemory();
    }
    tagFONTINFO* font = LoadFontByName(szDefaultFont);
    if (font) {
        MakeCurrent(font);
    } else if (FontList.pFirst) {
        // The wanted font failed but others were loaded earlier, so the default takes over and
        // there is nothing to restore.
        pCurFont = FontList.pFirst;
        pPrevFont = nullptr;
    }
    return pCurFont != nullptr;
}

tagFONTINFO* LoadFont(const char* szName, float fSize, DWORD dwAtlasWidth, DWORD dwAtlasHeight, DWORD dwAtlasDepth,
                      DWORD dwOutlineType, float fOutlineThickness, DWORD dwFlags)
{
    if (!szName)
        return nullptr;
    // Zeros are resolved before the search below, so a caller passing 0 and one passing the
    // default value explicitly share a record. This also means OUTLINE_NONE, being 0, asks for the
    // default outline type.
    if (fSize == 0)
        fSize = FontDefaults.fBaseSize;
    if (!dwAtlasWidth)
        dwAtlasWidth = FontDefaults.dwAtlasWidth;
    if (!dwAtlasHeight)
        dwAtlasHeight = FontDefaults.dwAtlasHeight;
    if (!dwAtlasDepth)
        dwAtlasDepth = FontDefaults.dwAtlasDepth;
    if (!dwOutlineType)
        dwOutlineType = FontDefaults.dwOutlineType;
    if (fOutlineThickness == 0)
        fOutlineThickness = FontDefaults.fOutlineThickness;

    // A name that does not fit the record or the path can never be loaded.
    char szFile[XF_MAX_PATH];
    if (strlen(szName) >= sizeof(tagFONTINFO::szName) || !FontFileName(szName, szFile, sizeof szFile))
        return nullptr;

    // Atlas shape and flags are not part of the match: a later caller gets the existing font with
    // the atlas and flags it already has.
    for (tagFONTINFO* f = FontList.pFirst; f; f = f->pNext) {
        if (f->fSize == fSize && f->dwOutlineType == dwOutlineType && f->fOutlineThickness == fOutlineThickness &&
            StrICmp(f->szName, szName) == 0) {
            ++f->iRefs;
            LogTextMemory();
            return f;
        }
    }

    tagFONTINFO* font = FontList.NewTail();
    if (!font) {
        LogTextMemory();
        return nullptr;
    }
    font->fSize = fSize;
    font->dwOutlineType = dwOutlineType;
    font->fOutlineThickness = fOutlineThickness;
    font->dwAtlasWidth = dwAtlasWidth;
    font->dwAtlasHeight = dwAtlasHeight;
    font->dwAtlasDepth = dwAtlasDepth;
    StrCopy(font->szName, szName);
    // The record is in the list from NewTail on, so a half-built font has to leave through
    // DeleteFont, which also frees the parts that were made.
    if (!MakeFontParts(font, szFile) || !MakeTextBatch(font)) {
        DeleteFont(font);
        LogTextMemory();
        return nullptr;
    }
    NameAtlasTexture(font);
    font->fScale = 1.0f;
    font->dwFlags = dwFlags | (dwOutlineType != OUTLINE_NONE ? (DWORD)TEXTF_OUTLINE : 0u);
    font->iRefs = 1;
    LogTextMemory();
    return font;
}

tagFONTINFO* LoadFontByName(const char* szNameAndSize)
{
    if (!szNameAndSize)
        return nullptr;
    for (tagFONTINFO* f = FontList.pFirst; f; f = f->pNext)
        if (StrICmp(f->szName, szNameAndSize) == 0)
            return f;

    char szName[sizeof(tagFONTINFO::szName)];
    float fSize = FontDefaults.fBaseSize;
    const char* digit = szNameAndSize;
    // The name ends at the first digit anywhere in the string, path included:
    // "Data/Res/Fnt/Mini24" gives "Data/Res/Fnt/Mini" and size 24.
    while (*digit && !isdigit((unsigned char)*digit))
        ++digit;
    size_t len = (size_t)(digit - szNameAndSize);
    if (len >= sizeof szName)
        return nullptr;
    memcpy(szName, szNameAndSize, len);
    szName[len] = 0;
    int iSize;
    if (ParseDecimal(digit, &iSize))
        fSize = (float)iSize;

    if (FontList.pFirst)
        return LoadFont(szName, fSize, 0, 0, 0, 0, 0, 0);
    // The first font gets a small atlas of its own.
    return LoadFont(szName, fSize, 256, 256, 0, 0, 0, 0);
}

tagFONTINFO* ReleaseFont(tagFONTINFO* font)
{
    if (!font)
        return nullptr;
    // The result does not tell by itself whether the font was deleted; a caller walking the list
    // can use it as the next record only after a deletion.
    if (--font->iRefs > 0)
        return font;
    tagFONTINFO* next = DeleteFont(font);
    LogTextMemory();
    return next;
}

void ReloadFonts()
{
    if (pTextHeap && OSEnv.bDebug && pLog)
        pLog->Print(LOG_MESSAGE, "Reloading fonts...");
    // Everything is freed before the first rebuild, so old and new atlases are not held together.
    // The records stay, so font pointers held by callers remain valid, as do reference counts,
    // scales and flags.
    for (tagFONTINFO* f = FontList.pFirst; f; f = f->pNext)
        FreeFontParts(f);
    LogTextMemory();
    for (tagFONTINFO* f = FontList.pFirst; f; f = f->pNext) {
        char szFile[XF_MAX_PATH];
        // The file name is worked out afresh from szName, which is how a changed language code
        // takes effect.
        if (FontFileName(f->szName, szFile, sizeof szFile) && MakeFontParts(f, szFile))
            NameAtlasTexture(f);
        LogTextMemory();
    }
}

void FreeFonts()
{
    for (tagFONTINFO* f = FontList.pFirst; f;) {
        if (--f->iRefs > 0) {
            // The pool goes away below, and with it whatever the font keeps
            // there; a record that outlives the text system owns nothing.
            FreeFontParts(f);
            FreeTextBatch(f);
            f = f->pNext;
        } else {
            // DeleteFont hands back the next record, so the loop must not read pNext from the one
            // removed.
            f = DeleteFont(f);
        }
    }
    pCurFont = nullptr;
    pPrevFont = nullptr;
    // The pool lives inside the block, so it is destroyed before the block is released, and both
    // only after the fonts have given up their parts.
    if (pTextHeap) {
        DestroyMemoryPool(pTextHeap);
        pTextHeap = nullptr;
    }
    FreeMemory(s_pTextPoolBlock);
    s_pTextPoolBlock = nullptr;
}

tagFONTINFO* SelectFont(tagFONTINFO* font)
{
    MakeCurrent(font ? font : FontList.pFirst);
    return pCurFont;
}

tagFONTINFO* RestoreFont(bool bToDefault)
{
    MakeCurrent(bToDefault || !pPrevFont ? FontList.pFirst : pPrevFont);
    return pCurFont;
}

tagFONTINFO* GetDefaultFont()
{
    return FontList.pFirst;
}

void SetTextScale(float fScale)
{
    if (!pCurFont)
        return;
    // The scale belongs to the font, not to the text system: another font selected later keeps its
    // own. The atlas filters are set again because they depend on the scale.
    pCurFont->fScale = fScale;
    if (pCurFont->pFont)
        SetAtlasFilters(pCurFont, fScale);
}

DWORD SetTextFlags(DWORD dwFlags)
{
    if (!pCurFont)
        return 0;
    DWORD old = pCurFont->dwFlags;
    pCurFont->dwFlags = dwFlags;
    return old;
}

DWORD GetTextFlags()
{
    return pCurFont ? pCurFont->dwFlags : 0;
}

void SetTextPixelSnap(DWORD bOn)
{
    FontDefaults.bPixelSnap = bOn;
}

void SetTextShadowColour(DWORD dwColour)
{
    FontDefaults.dwShadowColour = dwColour;
}

void SetTextOutlineColour(DWORD dwColour)
{
    FontDefaults.dwOutlineColour = dwColour;
}

float MeasureText(const char* szText, float* pSize, bool bTight)
{
    // Cleared before the early return, because GetTextSize passes an uninitialised array and reads
    // it whatever happens.
    if (pSize)
        pSize[0] = pSize[1] = 0;
    if (!IsMainFontReady() || !szText)
        return 0;
    tagTEXFONT* M = pCurFont->pFont;
    float s = pCurFont->fScale;
    char16_t text[TEXT_MAX_UNITS];
    Utf8ToUtf16(szText, text, sizeof text);

    float width = 0, height = 0, pen = 0, line = 0, top = 0;
    int run = 0;
    char16_t prev = 0;
    // prev is updated in the loop header, so it also advances when a char without a glyph is
    // skipped by continue.
    for (const char16_t* p = text; *p; prev = *p++) {
        char16_t c = *p;
        if (c == '\t') {
            pen += 2 * GetCharAdvance(M, ' ') * s;
        } else if (c == '\n') {
            // A finished line counts with the full line height even when bTight is set; only the
            // last line uses the height gathered in line.
            width = std::max(width, pen);
            height += M->fLineHeight * s;
            pen = 0;
            line = 0;
            run = 0;
        } else if (c == '\r') {
            run = 0;
        } else {
            const tagTEXGLYPH* g = GetFontGlyph(M, c);
            if (!g)
                continue;
            // run counts glyphs since the last line break or carriage return, so the first glyph
            // of a line gets no kerning against the char before it.
            if (run)
                pen += GetGlyphKerning(g, prev) * s;
            if (FontDefaults.bPixelSnap) {
                pen = std::floor(pen + 0.5f);
                line = std::floor(line + 0.5f);
            }
            pen += g->fAdvanceX * s;
            // The tight height reaches from the top of the line to the bitmap's lower edge:
            // ascender 20, bitmap height 15 and offset 10 give 25, which is 5 below the baseline.
            float h = bTight ? M->fAscender + (float)g->dwHeight - (float)g->iOffsetY : M->fLineHeight;
            line = std::max(line, h * s);
            top = std::max(top, (float)g->iOffsetY);
            ++run;
        }
    }
    // The last line has no '\n' to record it, so it is added here. With line height 30 and scale
    // 1, "A\nB" is 60 high and "A\n" is 30, since its last line is empty.
    width = std::max(width, pen);
    height += line;
    if (pSize) {
        pSize[0] = width;
        pSize[1] = height;
    }
    // Half the empty space above the tallest glyph: ascender 20 and highest top row 14 give 3.
    return (M->fAscender - top) * 0.5f;
}

int GetTextSize(const char* szText, int* pSize)
{
    float size[2];
    MeasureText(szText, size, false);
    if (pSize) {
        // The casts drop the fraction, so a width of 33.9 becomes 33.
        pSize[0] = (int)size[0];
        pSize[1] = (int)size[1];
    }
    return (int)size[1];
}

float GetLineHeight(tagFONTINFO* font)
{
    if (!font)
        font = pCurFont;
    if (!font || !font->pFont)
        return 0;
    return font->pFont->fLineHeight * font->fScale;
}

void WrapText(char* szText, float fWidth)
{
    if (!IsMainFontReady() || !szText)
        return;
    tagTEXFONT* M = pCurFont->pFont;
    float s = pCurFont->fScale;
    size_t bytes = strlen(szText);
    char16_t text[TEXT_MAX_UNITS];
    Utf8ToUtf16(szText, text, sizeof text);
    // Text the buffer could not take whole stays as it is.
    if (Utf8Length(text) != bytes)
        return;

    float pen = 0;
    int lastBreak = 0; // 0: none (a break at the very start counts as none)
    int run = 0;
    char16_t prev = 0;
    for (int i = 0; text[i]; prev = text[i], ++i) {
        char16_t c = text[i];
        if (c == ' ' || c == 0x3002) {
            lastBreak = i;
        } else if (c == '\t') {
            pen += 2 * GetCharAdvance(M, ' ') * s;
            lastBreak = i;
        } else if (c == '\n' || c == '|') {
            // The break is also remembered as lastBreak. If the next word overflows with no other
            // break, this '\n' is rewritten as itself and the line is scanned once more with
            // lastBreak at 0.
            text[i] = '\n';
            pen = 0;
            lastBreak = i;
            run = 0;
        } else if (c == '\r') {
            run = 0;
        } else {
            const tagTEXGLYPH* g = GetFontGlyph(M, c);
            if (g) {
                if (run)
                    pen += GetGlyphKerning(g, prev) * s;
                pen += g->fAdvanceX * s;
            }
            ++run;
        }
        // The scan resumes just after the replaced char. With advances of 10 and width 50, "aaa
        // bbb" reaches 50 at index 5, the space at index 3 becomes '\n' and "bbb" is measured
        // again from 0. Clearing lastBreak guarantees progress, because the next break must lie
        // further on; a word wider than the line is left whole.
        if (pen >= fWidth && lastBreak > 0) {
            text[lastBreak] = '\n';
            pen = 0;
            run = 0;
            i = lastBreak;
            lastBreak = 0;
        }
    }
    // Every change shortens or keeps the text, so it fits where it was.
    Utf16ToUtf8(text, szText, (int)bytes + 1);
}

void SetKerningEnabled(DWORD bOn)
{
    bKerningEnabled = bOn;
}

void BuildFontKerning()
{
    if (pCurFont)
        BuildKerningPairs(pCurFont->pFont);
}

float GetTextKerning(WORD wChar, WORD wPrevChar)
{
    if (!IsMainFontReady())
        return 0;
    return GetGlyphKerning(GetFontGlyph(pCurFont->pFont, wChar), wPrevChar);
}

int AdjustGlyphWidths(const char16_t* wszChars, int nCount, bool bApply)
{
    if (!IsMainFontReady() || !wszChars)
        return 0;
    tagTEXFONT* M = pCurFont->pFont;
    tagTEXFONT* O = pCurFont->pOutlineFont;
    int missing = 0;
    // The white cell stands in for chars that cannot be loaded. It counts as missing and must not
    // be resized, as all such chars share it.
    auto isReal = [](const tagTEXGLYPH* g) { return g && g->wCode != WHITE_CELL_CODE; };
    for (int i = 0; i < nCount; ++i) {
        tagTEXGLYPH* g = GetFontGlyph(M, wszChars[i]);
        tagTEXGLYPH* o = O ? GetFontGlyph(O, wszChars[i]) : nullptr;
        missing += !isReal(g);
        // Each font is counted separately, so a char missing from both adds 2.
        missing += O && !isReal(o);
        if (!bApply || !isReal(g))
            continue;
        // The width comes from the texture coordinates, not from dwWidth, so repeated calls do not
        // widen the glyph again. A span of 0.03125 in an atlas 1024 wide is 32 texels and gives
        // 40.
        float w = 1.25f * (g->s1 - g->s0) * (float)M->pAtlas->dwWidth;
        g->iOffsetX = 0;
        g->dwWidth = (DWORD)w;
        g->fAdvanceX = w;
        // The outline glyph takes the same width and advance, so that it stays aligned with the
        // main glyph.
        if (isReal(o)) {
            o->iOffsetX = 0;
            o->dwWidth = g->dwWidth;
            o->fAdvanceX = g->fAdvanceX;
        }
    }
    return missing;
}
