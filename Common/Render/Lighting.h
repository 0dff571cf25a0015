#pragma once
// The lighting stack: 2D brackets, text, particles and post-process passes
// push their lighting switch and pop it afterwards.
#include "Types.h"

constexpr int LIGHTING_STACK_SIZE = 8;

struct tagLIGHTINGSTACK {
    DWORD Entries[LIGHTING_STACK_SIZE];
    int iTop; // -1 when empty
};
extern tagLIGHTINGSTACK LightingStack;

// A full stack ignores the push.
void PushLighting(DWORD bEnable);
// Returns 0 on an empty stack (nothing uploaded), else 1.
int PopLighting();
