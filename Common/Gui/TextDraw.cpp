/*
 * Turns strings into textured glyph quads in the current font's batch. DrawText converts UTF-8 to
 * UTF-16, lays out an optional shadow pass and then the text itself, and flushes the batch once.
 * LayoutTextQuads moves a pen over the characters and AddGlyphQuad writes four vertices per glyph.
 * Callers give y downwards from the top of the screen, while the vertices use y upwards. The 3D
 * transform is shared state that affects glyphs queued after it is set.
 */
#include <algorithm>
#include <cmath>
#include <cstdarg>

#include "Env.h"
#include "ParticleVertex.h"
#include "StringUtil.h"
#include "TexFont.h"
#include "Text.h"
#include "TextBatch.h"
#include "TextEncoding.h"

namespace {
struct tagTEXT3D {
    bool bOn;
    tagVECTOR4 vPivot; // y as screen height - y
    tagMATRIX mRotation;
};
tagTEXT3D s_Text3D = {};

DWORD WithAlphaOf(DWORD dwColour, DWORD dwAlphaFrom)
{
    return (dwColour & 0x00FFFFFF) | (dwAlphaFrom & 0xFF000000);
}
} // namespace

float AddGlyphQuad(const tagTEXGLYPH* glyph, float x, float y, float z, DWORD dwColour, float fScale)
{
    if (!glyph || !pCurFont)
        return 0;
    float advance = glyph->fAdvanceX * fScale;
    tagPARTICLEVERTEX* v = GetTextBatchVertices(pCurFont);
    // A full batch still returns the advance, so a caller's pen moves on although no quad was
    // added.
    if (!v || pCurFont->dwQuadCount >= TEXT_BATCH_QUADS)
        return advance;
    v += (size_t)pCurFont->dwQuadCount * 4;
    float x0 = x + (float)glyph->iOffsetX * fScale;
    // Flips y: on a screen 720 high, a pen at y 100 gives 620 before the glyph's own offset, and
    // the quad extends down from there.
    float y0 = ((float)OSEnv.dwHeight - y) + (float)glyph->iOffsetY * fScale;
    float x1 = x0 + (float)glyph->dwWidth * fScale;
    float y1 = y0 - (float)glyph->dwHeight * fScale;
    v[0] = {x0, y0, z, dwColour, glyph->s0, glyph->t0};
    v[1] = {x1, y0, z, dwColour, glyph->s1, glyph->t0};
    v[2] = {x1, y1, z, dwColour, glyph->s1, glyph->t1};
    v[3] = {x0, y1, z, dwColour, glyph->s0, glyph->t1};
    // Turns each corner about the pivot: subtract it, rotate, add it back. The pivot's y was
    // already flipped by SetText3DTransform, so both sides use the same axis direction.
    if (s_Text3D.bOn) {
        for (int i = 0; i < 4; ++i) {
            tagVECTOR3 p = {v[i].x - s_Text3D.vPivot.x, v[i].y - s_Text3D.vPivot.y, v[i].z - s_Text3D.vPivot.z};
            TransformVector(p, s_Text3D.mRotation);
            v[i].x = p.x + s_Text3D.vPivot.x;
            v[i].y = p.y + s_Text3D.vPivot.y;
            v[i].z = p.z + s_Text3D.vPivot.z;
        }
    }
    ++pCurFont->dwQuadCount;
    return advance;
}

void LayoutTextQuads(float x, float y, DWORD dwColour, DWORD dwFlags, const char16_t* wszText)
{
    tagFONTINFO* font = pCurFont;
    if (!font || !font->pFont || !wszText)
        return;
    tagTEXFONT* M = font->pFont;
    tagTEXFONT* O = (dwFlags & TEXTF_OUTLINE) ? font->pOutlineFont : nullptr;
    DWORD outlineType = O ? O->dwOutlineType : OUTLINE_NONE;
    // Inner borders are made but never queued.
    if (outlineType != OUTLINE_LINE && outlineType != OUTLINE_OUTER)
        O = nullptr;
    // The outline takes its colour from the defaults but its alpha from the text, so both fade
    // together.
    DWORD outlineColour = WithAlphaOf(FontDefaults.dwOutlineColour, dwColour);
    float s = font->fScale;
    float penX = x, penY = y + M->fAscender * s;
    int run = 0;
    char16_t prev = 0;
    for (const char16_t* p = wszText; *p; prev = *p++) {
        char16_t c = *p;
        if (c == '\t') {
            // A tab is two space advances from the pen, not a stop at a fixed column.
            penX += 2 * GetCharAdvance(M, ' ') * s;
            run = 0;
        } else if (c == '\n') {
            penX = x;
            penY += M->fLineHeight * s;
            run = 0;
        } else if (c == '\r') {
            run = 0;
        } else {
            const tagTEXGLYPH* g = GetFontGlyph(M, c);
            if (!g)
                continue;
            const tagTEXGLYPH* og = O ? GetFontGlyph(O, c) : nullptr;
            // A char goes into the batch with all of its quads or not at all.
            if (font->dwQuadCount + (og ? 2 : 1) > TEXT_BATCH_QUADS)
                break;
            // run is 0 at the start and after a tab or line break, so no kerning is applied across
            // those.
            if (run)
                penX += GetGlyphKerning(g, prev) * s;
            // Rounds the pen itself to whole pixels, 10.4 to 10 and 10.5 to 11, so the next
            // advance starts from the rounded place.
            if (FontDefaults.bPixelSnap) {
                penX = std::floor(penX + 0.5f);
                penY = std::floor(penY + 0.5f);
            }
            // Quads are drawn in queue order without a depth test, so an outer outline goes in
            // before its glyph to lie beneath it, and a line outline after it to lie on top.
            if (og && outlineType == OUTLINE_OUTER)
                AddGlyphQuad(og, penX, penY, 0, outlineColour, s);
            float advance = AddGlyphQuad(g, penX, penY, 0, dwColour, s);
            if (og && outlineType == OUTLINE_LINE)
                AddGlyphQuad(og, penX, penY, 0, outlineColour, s);
            ++run;
            penX += advance;
        }
    }
}

void DrawText(float x, float y, float, DWORD dwColour, const char* szText)
{
    tagFONTINFO* font = pCurFont;
    if (!font || !font->pAtlas || !font->pFont || !szText)
        return;
    char16_t text[TEXT_MAX_UNITS];
    Utf8ToUtf16(szText, text, sizeof text);
    if (font->dwFlags & TEXTF_SHADOW) {
        float d = 2;
        // The offset grows with the text but stays at least 2: size 30 over base size 10 at scale
        // 1 gives 3, size 12 gives 2.
        if (FontDefaults.fBaseSize > 0)
            d = std::max(2.0f, font->fSize / FontDefaults.fBaseSize * font->fScale);
        // The shadow is queued first so that the text covers it, and without the outline flag so
        // that it is a single layer.
        LayoutTextQuads(x + d, y + d, WithAlphaOf(FontDefaults.dwShadowColour, dwColour),
                        font->dwFlags & ~(DWORD)TEXTF_OUTLINE, text);
    }
    LayoutTextQuads(x, y, dwColour, font->dwFlags, text);
    FlushTextBatch(font);
}

void DrawTextF(float x, float y, float z, DWORD dwColour, const char* szFormat, ...)
{
    char szText[2048];
    va_list args;
    va_start(args, szFormat);
    StrFormatV(szText, sizeof szText, szFormat, args);
    va_end(args);
    DrawText(x, y, z, dwColour, szText);
}

void ResetTextBatches()
{
    for (tagFONTINFO* f = FontList.pFirst; f; f = f->pNext)
        f->dwFirstQuad = f->dwQuadCount = 0;
}

void EndTextFrame() {}

void SetText3DTransform(bool bOn, const tagVECTOR4& vPivot, float fAngle)
{
    s_Text3D.bOn = bOn;
    s_Text3D.vPivot = vPivot;
    s_Text3D.vPivot.y = (float)OSEnv.dwHeight - vPivot.y;
    MakeRotationZ(s_Text3D.mRotation, fAngle);
}

bool GetText3DPivot(tagVECTOR4* pPivot)
{
    if (pPivot)
        *pPivot = s_Text3D.vPivot;
    return s_Text3D.bOn;
}
