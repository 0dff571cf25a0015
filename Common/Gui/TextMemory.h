#pragma once
// Memory of the text system: FreeType, glyphs, atlases and their growable
// arrays come from the text pool (pTextHeap) when one exists, else from the
// engine allocator.
#include <cstddef>

// The text pool, or null.
extern void* pTextHeap;

void* TextAlloc(size_t size);
void* TextRealloc(void* block, size_t size);
void TextFree(void* block);
