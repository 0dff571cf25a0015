/*
 * Passes the text system's allocations, resizes and frees straight to the engine's memory
 * functions.
 */
#include "TextMemory.h"

#include "Memory.h"

void* pTextHeap = nullptr;

void* TextAlloc(size_t size)
{
    return AllocMemory(size);
}

void* TextRealloc(void* block, size_t size)
{
    return ReallocMemory(block, size);
}

void TextFree(void* block)
{
    FreeMemory(block);
}
