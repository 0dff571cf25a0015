#include "TexAtlas.h"

// The GL side of the atlas comes with the texture records.
void UploadTexAtlas(tagTEXATLAS*) {}

void ReleaseAtlasTexture(tagTEXATLAS* atlas)
{
    if (atlas)
        atlas->pTexture = nullptr;
}
