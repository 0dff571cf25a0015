/*
 * Manages a font's glyph vertex buffer and draws the quads queued in it. Layout code writes
 * through GetTextBatchVertices and raises dwQuadCount; FlushTextBatch then draws the range from
 * dwFirstQuad up to dwQuadCount and empties it.
 */
#include "TextBatch.h"

#include <GLES2/gl2.h>

#include "Lighting.h"
#include "ParticleVertex.h"
#include "RenderMatrices.h"
#include "RenderState.h"
#include "ShaderPrograms.h"
#include "StringUtil.h"
#include "TexAtlas.h"
#include "Text.h"
#include "Texture.h"
#include "VertexBuffer.h"

bool MakeTextBatch(tagFONTINFO* font)
{
    font->pBatch = CreateParticleBuffer(TEXT_BATCH_QUADS);
    return font->pBatch != nullptr;
}

void FreeTextBatch(tagFONTINFO* font)
{
    FreeVertexBuffer(font->pBatch);
    font->pBatch = nullptr;
}

tagPARTICLEVERTEX* GetTextBatchVertices(tagFONTINFO* font)
{
    return font ? GetParticleVertices(font->pBatch) : nullptr;
}

void NameAtlasTexture(tagFONTINFO* font)
{
    if (!font->pAtlas || !font->pAtlas->pTexture)
        return;
    char szName[sizeof(font->szName) + 16];
    StrFormat(szName, sizeof szName, "%s%d", font->szName, (int)font->fSize);
    SetTextureName(font->pAtlas->pTexture, szName);
}

void SetAtlasFilters(tagFONTINFO* font, float fScale)
{
    tagITEXINFO* texture = font->pAtlas ? font->pAtlas->pTexture : nullptr;
    // Any scale other than exactly 1 resamples the glyphs, so it gets linear filtering instead of
    // the configured filters.
    SetTextureParameter(texture, GL_TEXTURE_MIN_FILTER, fScale == 1 ? (int)FontDefaults.dwMinFilter : GL_LINEAR);
    SetTextureParameter(texture, GL_TEXTURE_MAG_FILTER, fScale == 1 ? (int)FontDefaults.dwMagFilter : GL_LINEAR);
}

void FlushTextBatch(tagFONTINFO* font)
{
    if (!font)
        return;
    tagRENDERSTATE saved, state;
    GetRenderState(&saved);
    // Starting from a copy keeps the fields not set below; saved goes back at the end of the
    // flush.
    state = saved;
    state.dwBlendMode = BLEND_ALPHA;
    state.bDepthTest = 0;
    state.bAlphaTestOn = 0;
    state.bTexture = 1;
    SetRenderState(&state);

    SetCurrentProgram(&SpriteProgram);
    if (!(font->dwFlags & TEXTF_KEEP_PROJECTION))
        Set2DProjection(-1, 1);
    PushLighting(0);
    SetFog(0);

    if (font->dwQuadCount > font->dwFirstQuad && font->pBatch) {
        BindTexture(0, font->pAtlas ? font->pAtlas->pTexture : nullptr);
        DrawParticleQuads(font->pBatch, (int)font->dwFirstQuad, (int)(font->dwQuadCount - font->dwFirstQuad));
    }
    // Emptied even when nothing was drawn, so the next text writes from quad 0 again.
    font->dwFirstQuad = font->dwQuadCount = 0;

    SetFog(bFog);
    PopLighting();
    // The earlier program is not remembered: BasicProgram is current after a flush.
    SetCurrentProgram(&BasicProgram);
    SetRenderState(&saved);
}
