#pragma once
// The text system's memory: FreeType, glyphs, atlases and the growable arrays
// allocate here. With a text pool (pTextHeap) they come from the pool, else
// from the engine allocator. The pool is created before the first such block
// and destroyed after the last one is freed, so a block never changes side.
#include <cstddef>

struct tagMEMPOOL;

extern tagMEMPOOL* pTextHeap; // null until the text system makes its pool

void* TextAlloc(size_t size);
void* TextRealloc(void* block, size_t size);
void TextFree(void* block);
