/*
 * Grows, edits and sorts a packed array through raw byte copies, so elements are moved without
 * constructors or destructors and must tolerate that. Growth ends in one reallocation helper that
 * can move the block, which makes element addresses obtained earlier stale. Single inserts double
 * the capacity, while bulk inserts, reserves and resizes ask for exactly what they need; removals
 * leave the capacity alone.
 */
#include "GrowArray.h"

#include <cstdlib>
#include <cstring>

#include "Env.h"
#include "Log.h"
#include "TextHeap.h"

CGrowArray* CreateGrowArray(DWORD dwElementSize)
{
    CGrowArray* a = (CGrowArray*)TextAlloc(sizeof(CGrowArray));
    BYTE* data = a ? (BYTE*)TextAlloc(dwElementSize) : nullptr;
    if (!data) {
        TextFree(a);
        if (pLog)
            pLog->Print(LOG_MESSAGE, "No more memory for allocating data!");
        return nullptr;
    }
    *a = CGrowArray{data, 1, 0, dwElementSize};
    return a;
}

void DestroyGrowArray(CGrowArray* a)
{
    if (!a)
        return;
    TextFree(a->pData);
    TextFree(a);
}

int GrowArrayContains(const CGrowArray* a, const void* item, PFNGROWCOMPARE compare)
{
    for (DWORD i = 0; i < a->dwSize; ++i)
        if (compare(item, GrowArrayGet(a, i)) == 0)
            return 1;
    return 0;
}

namespace {
bool Reallocate(CGrowArray* a, DWORD n)
{
    // The array is updated only after success, so a failed call leaves the old block and capacity
    // in use.
    BYTE* data = (BYTE*)TextRealloc(a->pData, (size_t)n * a->dwElementSize);
    if (!data)
        return false;
    a->pData = data;
    a->dwCapacity = n;
    return true;
}

// Room for count more elements; false when the count overflows or memory runs out.
bool ReserveMore(CGrowArray* a, DWORD count)
{
    // Subtracting instead of adding keeps the test itself from wrapping: at size 0xFFFFFFFE a
    // count of 1 passes and 2 is refused.
    if (count > 0xFFFFFFFFu - a->dwSize)
        return false;
    return GrowArrayReserve(a, a->dwSize + count);
}

BYTE* At(CGrowArray* a, DWORD index)
{
    return (BYTE*)GrowArrayGet(a, index);
}
} // namespace

bool GrowArrayReserve(CGrowArray* a, DWORD n)
{
    return a->dwCapacity >= n || Reallocate(a, n);
}

void GrowArrayShrink(CGrowArray* a)
{
    if (a->dwSize < a->dwCapacity)
        Reallocate(a, a->dwSize);
}

bool GrowArraySet(CGrowArray* a, DWORD index, const void* item)
{
    if (index >= a->dwSize)
        return false;
    memcpy(At(a, index), item, a->dwElementSize);
    return true;
}

// The item must lie outside this array, because growing or shifting happens before it is copied.
bool GrowArrayInsert(CGrowArray* a, DWORD index, const void* item)
{
    if (index > a->dwSize)
        return false;
    if (a->dwSize >= a->dwCapacity) {
        // A shrink can leave capacity 0; doubling that would never make room.
        DWORD grown = a->dwCapacity ? a->dwCapacity * 2 : 1;
        // Doubling 0x80000000 wraps to 0, which the first test catches.
        if (grown <= a->dwCapacity || !Reallocate(a, grown))
            return false;
    }
    if (index < a->dwSize)
        memmove(At(a, index + 1), At(a, index), (size_t)(a->dwSize - index) * a->dwElementSize);
    ++a->dwSize;
    memcpy(At(a, index), item, a->dwElementSize);
    return true;
}

bool GrowArrayPushBackData(CGrowArray* a, const void* items, DWORD count)
{
    return GrowArrayInsertData(a, a->dwSize, items, count);
}

bool GrowArrayInsertData(CGrowArray* a, DWORD index, const void* items, DWORD count)
{
    if (index > a->dwSize || !ReserveMore(a, count))
        return false;
    if (!count)
        return true;
    // With size 5, index 2 and count 3, elements 2 to 4 move to 5 to 7, then the new ones fill 2
    // to 4. The ranges may overlap, hence memmove.
    memmove(At(a, index + count), At(a, index), (size_t)(a->dwSize - index) * a->dwElementSize);
    memcpy(At(a, index), items, (size_t)count * a->dwElementSize);
    a->dwSize += count;
    return true;
}

void GrowArrayErase(CGrowArray* a, DWORD index)
{
    if (index < a->dwSize)
        GrowArrayEraseRange(a, index, index + 1);
}

void GrowArrayEraseRange(CGrowArray* a, DWORD first, DWORD last)
{
    if (first >= last || last > a->dwSize)
        return;
    // The end is exclusive: erasing 1 to 3 from six elements moves 3 to 5 down to 1 to 3 and
    // leaves four.
    memmove(At(a, first), At(a, last), (size_t)(a->dwSize - last) * a->dwElementSize);
    a->dwSize -= last - first;
}

void GrowArrayPopBack(CGrowArray* a)
{
    if (a->dwSize)
        --a->dwSize;
}

bool GrowArrayResize(CGrowArray* a, DWORD n)
{
    if (!GrowArrayReserve(a, n))
        return false;
    // Elements gained by growing are not initialised; the caller must fill them.
    a->dwSize = n;
    return true;
}

void GrowArraySort(CGrowArray* a, PFNGROWCOMPARE compare)
{
    // qsort promises no order among elements that compare equal.
    if (a->dwSize > 1)
        qsort(a->pData, a->dwSize, a->dwElementSize, compare);
}
