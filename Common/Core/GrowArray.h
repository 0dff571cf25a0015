#pragma once
// Growable array of fixed-size elements, packed in one block from the text
// allocator (TextAlloc). Element i lies at pData + i * dwElementSize.
// Operations that grow return false, leaving the array as it was, when the
// memory cannot be had.
#include "Types.h"

struct CGrowArray {
    BYTE* pData;
    DWORD dwCapacity; // elements
    DWORD dwSize;     // elements
    DWORD dwElementSize;
};

typedef int (*PFNGROWCOMPARE)(const void* a, const void* b);

// Capacity 1, size 0; null (logged) when the memory cannot be had.
CGrowArray* CreateGrowArray(DWORD dwElementSize);
void DestroyGrowArray(CGrowArray* a);

// Address of element index, not bounds-checked.
inline void* GrowArrayGet(const CGrowArray* a, DWORD index) { return a->pData + (size_t)index * a->dwElementSize; }
inline void* GrowArrayFront(const CGrowArray* a) { return a->pData; }
// The last element, or null when the array is empty.
inline void* GrowArrayBack(const CGrowArray* a) { return a->dwSize ? GrowArrayGet(a, a->dwSize - 1) : nullptr; }
inline bool GrowArrayEmpty(const CGrowArray* a) { return a->dwSize == 0; }
inline DWORD GrowArraySize(const CGrowArray* a) { return a->dwSize; }
inline DWORD GrowArrayCapacity(const CGrowArray* a) { return a->dwCapacity; }

// 1 when compare(item, element) is 0 for some element, else 0.
int GrowArrayContains(const CGrowArray* a, const void* item, PFNGROWCOMPARE compare);
bool GrowArrayReserve(CGrowArray* a, DWORD n);
// Capacity down to the size (the block is kept, possibly at its smallest).
void GrowArrayShrink(CGrowArray* a);
inline void GrowArrayClear(CGrowArray* a) { a->dwSize = 0; }
// Copies one element over element index; false for an index past the end.
bool GrowArraySet(CGrowArray* a, DWORD index, const void* item);
// Index may be the size (append); a full array doubles its capacity.
bool GrowArrayInsert(CGrowArray* a, DWORD index, const void* item);
inline bool GrowArrayPushBack(CGrowArray* a, const void* item) { return GrowArrayInsert(a, a->dwSize, item); }
bool GrowArrayPushBackData(CGrowArray* a, const void* items, DWORD count);
bool GrowArrayInsertData(CGrowArray* a, DWORD index, const void* items, DWORD count);
// Removals outside the elements do nothing.
void GrowArrayErase(CGrowArray* a, DWORD index);
void GrowArrayEraseRange(CGrowArray* a, DWORD first, DWORD last);
void GrowArrayPopBack(CGrowArray* a);
bool GrowArrayResize(CGrowArray* a, DWORD n);
void GrowArraySort(CGrowArray* a, PFNGROWCOMPARE compare);
