#pragma once
// The 24-byte vertex of particles, billboards and glyph quads.
#include "Types.h"

struct tagPARTICLEVERTEX {
    float x, y, z;
    DWORD dwColour; // 0xAABBGGRR
    float u, v;
};
static_assert(sizeof(tagPARTICLEVERTEX) == 24);
