#include "TextBatch.h"

#include "Text.h"

// The batch and the atlas texture come with the renderer's vertex buffers
// and texture records.
bool MakeTextBatch(tagFONTINFO*)
{
    return true;
}

void FreeTextBatch(tagFONTINFO*) {}

tagPARTICLEVERTEX* GetTextBatchVertices(tagFONTINFO*)
{
    return nullptr;
}

void NameAtlasTexture(tagFONTINFO*) {}

void SetAtlasFilters(tagFONTINFO*, float) {}

void FlushTextBatch(tagFONTINFO* font)
{
    if (font)
        font->dwFirstQuad = font->dwQuadCount = 0;
}
