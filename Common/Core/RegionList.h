#pragma once
// Region allocator for memory seen through two parallel address ranges (a CPU
// address A and the same region's address B in the second range). Regions are
// handed in with AddRegion and carved on request; the free list is kept sorted
// by address A and merges neighbours of the same kind.
#include <cstddef>
#include <cstdint>

#include "Types.h"

struct tagREGION {
    tagREGION* pNext;
    int iKind;       // memory type
    uintptr_t uA;    // CPU address
    uintptr_t uB;    // the same region in the second range
    size_t nSize;
};

class CRegionList {
public:
    constexpr CRegionList() = default;

    // Both lists become empty; their nodes are given back. Returns 0.
    int Reset();
    void Shutdown();

    // A new free region; false when its node cannot be allocated.
    bool AddRegion(int iKind, void* pA, size_t nSize, void* pB);
    // Address A of a new used region of that kind (alignment a power of two), or null.
    void* Alloc(int iKind, size_t nSize, size_t nAlign, void** ppB);
    // Moves the used region at pA back to the free list; other addresses are ignored.
    void Free(void* pA);
    // Size 0 frees pA and gives null; else a new region with the old bytes copied
    // when pA was a used region. "Memory error at 0x%p!" is logged for an unknown pA.
    void* Realloc(int iKind, void* pA, size_t nSize, size_t nAlign, void** ppB);
    void GetStats(size_t* pUsed, size_t* pFree) const;
    static tagREGION* Find(tagREGION* pList, void* pA);

    tagREGION* pUsed = nullptr;
    tagREGION* pFree = nullptr;

    CRegionList(const CRegionList&) = delete;
    CRegionList& operator=(const CRegionList&) = delete;

private:
    void InsertFree(tagREGION* node);
};

// The engine's one region allocator (reset with the memory manager).
extern constinit CRegionList RegionList;
