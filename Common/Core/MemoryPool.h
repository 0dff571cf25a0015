#pragma once
// Memory pools inside a caller's block: first fit over a free list, freed
// blocks merged with their free neighbours, every block 16-byte aligned. When
// the block is full a pool overflows to the engine heap; each block records
// where it came from, so freeing and reallocating route to the right place.
// Pools have no lock (the text system uses its pool from the main thread).
// A pool whose bookkeeping is found damaged reports it and aborts.
#include <cstddef>

#include "Types.h"

struct tagMEMPOOL;

// Pool figures; the byte counts include the blocks' own headers.
struct tagPOOLSTATS {
    DWORD dwArena;    // bytes the pool manages: its block plus what overflowed
    DWORD dwFree;     // free bytes inside the block
    DWORD dwUsed;     // bytes in use (block and overflow)
    DWORD dwUsedNow;  // the same figure
    DWORD dwUnused;   // always 0
    DWORD dwPeak;     // largest used figure any GetPoolStats call has seen
    DWORD dwPeakNow;  // the same figure
};

// A pool over the buffer, or null when the buffer cannot hold the pool's own
// bookkeeping and one block. The buffer stays the caller's to free after
// DestroyMemoryPool.
tagMEMPOOL* CreateMemoryPool(void* pBuffer, size_t size);
void* PoolAlloc(tagMEMPOOL* pool, size_t size);
void* PoolAllocAligned(tagMEMPOOL* pool, size_t alignment, size_t size);
// Null block allocates; on failure null and the old block is kept.
void* PoolRealloc(tagMEMPOOL* pool, void* block, size_t size);
void PoolFree(tagMEMPOOL* pool, void* block);
tagPOOLSTATS GetPoolStats(tagMEMPOOL* pool);
// Gives back what overflowed to the heap; the pool cannot be used afterwards.
void DestroyMemoryPool(tagMEMPOOL* pool);
