/*
 * Hands out pieces of address ranges given to AddRegion, each with two parallel addresses, uA and
 * uB, that advance together. Alloc moves a piece from the free list to the used list, and Free
 * puts it back, merged with its neighbours. The free list stays in ascending uA order, so
 * InsertFree need only compare a node with the ones beside it. The list nodes come from the engine
 * heap, not from the ranges.
 */
#include "RegionList.h"

#include <cinttypes>
#include <cstring>

#include "Env.h"
#include "Log.h"
#include "Memory.h"

constinit CRegionList RegionList;

namespace {
tagREGION* NewNode(int iKind, uintptr_t uA, uintptr_t uB, size_t nSize)
{
    tagREGION* node = (tagREGION*)AllocMemory(sizeof(tagREGION));
    if (node)
        *node = tagREGION{nullptr, iKind, uA, uB, nSize};
    return node;
}

void FreeNodes(tagREGION* node)
{
    while (node) {
        tagREGION* next = node->pNext;
        FreeMemory(node);
        node = next;
    }
}

// One size covers both ranges, so both must continue: a at 0x1000 and 0x8000 with size 0x100 needs
// b at 0x1100 and 0x8100.
bool Adjacent(const tagREGION* a, const tagREGION* b)
{
    return a->iKind == b->iKind && a->uA + a->nSize == b->uA && a->uB + a->nSize == b->uB;
}
} // namespace

// Frees only the list nodes, not the ranges they describe; regions must be added again before
// Alloc can succeed.
int CRegionList::Reset()
{
    FreeNodes(pUsed);
    FreeNodes(pFree);
    pUsed = pFree = nullptr;
    return 0;
}

void CRegionList::Shutdown()
{
    Reset();
}

void CRegionList::InsertFree(tagREGION* node)
{
    tagREGION* prev = nullptr;
    tagREGION* next = pFree;
    while (next && next->uA < node->uA) {
        prev = next;
        next = next->pNext;
    }
    node->pNext = next;
    if (prev)
        prev->pNext = node;
    else
        pFree = node;

    // Merging next first lets prev then absorb the combined node, so filling a hole between two
    // free pieces leaves one.
    if (next && Adjacent(node, next)) {
        node->nSize += next->nSize;
        node->pNext = next->pNext;
        FreeMemory(next);
    }
    if (prev && Adjacent(prev, node)) {
        prev->nSize += node->nSize;
        prev->pNext = node->pNext;
        FreeMemory(node);
    }
}

bool CRegionList::AddRegion(int iKind, void* pA, size_t nSize, void* pB)
{
    tagREGION* node = NewNode(iKind, (uintptr_t)pA, (uintptr_t)pB, nSize);
    if (!node)
        return false;
    InsertFree(node);
    return true;
}

void* CRegionList::Alloc(int iKind, size_t nSize, size_t nAlign, void** ppB)
{
    // The masking below works only for a power of two.
    if (!nAlign || (nAlign & (nAlign - 1)))
        return nullptr;
    tagREGION* prev = nullptr;
    tagREGION* node = pFree;
    size_t gap = 0;
    for (; node; prev = node, node = node->pNext) {
        if (node->iKind != iKind)
            continue;
        // Bytes skipped to align uA: 0x1010 with nAlign 0x100 gives 0xF0. uB moves by the same gap
        // and is not aligned itself.
        gap = ((node->uA + nAlign - 1) & ~(uintptr_t)(nAlign - 1)) - node->uA;
        if (node->nSize >= gap && node->nSize - gap >= nSize)
            break;
    }
    if (!node)
        return nullptr;

    // Both split nodes are made before any list changes, so a failure leaves
    // the lists as they were.
    tagREGION* head = nullptr;
    tagREGION* tail = nullptr;
    if (gap && !(head = NewNode(iKind, node->uA, node->uB, gap)))
        return nullptr;
    if (node->nSize - gap > nSize &&
        !(tail = NewNode(iKind, node->uA + gap + nSize, node->uB + gap + nSize, node->nSize - gap - nSize))) {
        FreeMemory(head);
        return nullptr;
    }

    // node becomes the allocated piece, head keeps the gap before it and tail the rest after it.
    // Linking head before tail keeps the free list in uA order.
    node->uA += gap;
    node->uB += gap;
    node->nSize -= gap;
    tagREGION* after = node->pNext;
    if (tail) {
        node->nSize = nSize;
        tail->pNext = after;
        after = tail;
    }
    if (head) {
        head->pNext = after;
        after = head;
    }
    if (prev)
        prev->pNext = after;
    else
        pFree = after;

    node->pNext = pUsed;
    pUsed = node;
    if (ppB)
        *ppB = (void*)node->uB;
    return (void*)node->uA;
}

// pA must be the exact uA address of a used piece; otherwise the lists stay unchanged.
void CRegionList::Free(void* pA)
{
    tagREGION* prev = nullptr;
    for (tagREGION* node = pUsed; node; prev = node, node = node->pNext) {
        if (node->uA != (uintptr_t)pA)
            continue;
        if (prev)
            prev->pNext = node->pNext;
        else
            pUsed = node->pNext;
        InsertFree(node);
        return;
    }
}

// Never resizes in place: the new piece is taken while the old one is still in use, so there must
// be room for both. If Alloc fails, the old piece stays allocated.
void* CRegionList::Realloc(int iKind, void* pA, size_t nSize, size_t nAlign, void** ppB)
{
    if (nSize == 0) {
        Free(pA);
        return nullptr;
    }
    void* pNew = Alloc(iKind, nSize, nAlign, ppB);
    if (!pNew || !pA)
        return pNew;
    if (tagREGION* old = Find(pUsed, pA)) {
        memmove(pNew, pA, old->nSize < nSize ? old->nSize : nSize);
    } else if (pLog) {
        // Printed as Windows prints a pointer after the "0x": every hex digit, upper case.
        pLog->Print(LOG_MESSAGE, "Memory error at 0x%0*" PRIXPTR "!", (int)(2 * sizeof(void*)), (uintptr_t)pA);
    }
    Free(pA);
    return pNew;
}

void CRegionList::GetStats(size_t* pUsedBytes, size_t* pFreeBytes) const
{
    size_t used = 0, free = 0;
    for (const tagREGION* n = pUsed; n; n = n->pNext)
        used += n->nSize;
    for (const tagREGION* n = pFree; n; n = n->pNext)
        free += n->nSize;
    if (pUsedBytes)
        *pUsedBytes = used;
    if (pFreeBytes)
        *pFreeBytes = free;
}

tagREGION* CRegionList::Find(tagREGION* pList, void* pA)
{
    for (tagREGION* n = pList; n; n = n->pNext)
        if (n->uA == (uintptr_t)pA)
            return n;
    return nullptr;
}
