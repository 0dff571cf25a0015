/*
 * Tests pTextHeap afresh on each call to choose pool or engine allocator, so the pointer must not
 * change while blocks are outstanding.
 */
#include "TextHeap.h"

#include "Memory.h"
#include "MemoryPool.h"

tagMEMPOOL* pTextHeap;

void* TextAlloc(size_t size)
{
    return pTextHeap ? PoolAlloc(pTextHeap, size) : AllocMemory(size);
}

void* TextRealloc(void* block, size_t size)
{
    return pTextHeap ? PoolRealloc(pTextHeap, block, size) : ReallocMemory(block, size);
}

void TextFree(void* block)
{
    if (pTextHeap)
        PoolFree(pTextHeap, block);
    else
        FreeMemory(block);
}
