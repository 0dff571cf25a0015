#pragma once
// The body of the PVR and KTX parser targets: every recorded level lies
// inside the block.
#include <cstdint>

#include "TextureContainer.h"

inline int FuzzContainerParser(int (*parse)(const BYTE*, size_t, tagTEXCONTAINER&), const uint8_t* data, size_t size)
{
    tagTEXCONTAINER c;
    if (parse(data, size, c) != TEXPARSE_OK)
        return 0;
    if (c.nFaces != 1 && c.nFaces != 6)
        __builtin_trap();
    if (c.nLevels < 1 || c.nLevels > TEXTURE_MAX_LEVELS)
        __builtin_trap();
    for (int f = 0; f < c.nFaces; ++f)
        for (int l = 0; l < c.nLevels; ++l)
            if (!c.Levels[f][l].size || c.Levels[f][l].offset + c.Levels[f][l].size > size)
                __builtin_trap();
    return 0;
}
