#pragma once
// The GL side of a cached font: its glyph batch and its atlas texture.
struct tagFONTINFO;
struct tagPARTICLEVERTEX;

// False when the batch cannot be made.
bool MakeTextBatch(tagFONTINFO* font);
void FreeTextBatch(tagFONTINFO* font);
// The batch's vertices, four per quad; null without a batch.
tagPARTICLEVERTEX* GetTextBatchVertices(tagFONTINFO* font);
// Names the atlas texture "%s%d" after the font's name and size.
void NameAtlasTexture(tagFONTINFO* font);
// The atlas texture's filters for a text scale: the defaults at scale 1.
void SetAtlasFilters(tagFONTINFO* font, float fScale);
