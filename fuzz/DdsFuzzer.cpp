// Any bytes as a DDS file: the parser, then software decoding of every level
// it records (as a GPU without S3TC gets them).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "TextureContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tagTEXCONTAINER c;
    if (ParseDdsFile(data, size, c) != TEXPARSE_OK)
        return 0;
    for (int f = 0; f < c.nFaces; ++f) {
        for (int l = 0; l < c.nLevels; ++l) {
            const tagTEXLEVEL& level = c.Levels[f][l];
            if (level.offset + level.size > size)
                __builtin_trap(); // a level outside the block
            if (!c.dwSquishFlags)
                continue;
            const DWORD w = LevelSide(c.dwWidth, l), h = LevelSide(c.dwHeight, l);
            BYTE* rgba = (BYTE*)malloc((size_t)w * h * 4);
            if (!rgba)
                return 0;
            if (!DecodeDxtLevel(c, data + level.offset, level.size, w, h, rgba))
                __builtin_trap(); // a recorded level too small for its blocks
            free(rgba);
        }
    }
    return 0;
}
