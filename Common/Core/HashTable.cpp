/*
 * Hashes keys and unlinks nodes from doubly linked bucket chains, whose heads live in the table.
 */
#include "HashTable.h"

#include "Memory.h"

DWORD HashKey(DWORD dwKey)
{
    DWORD h = 5381;
    for (int i = 0; i < 4; ++i)
        h = h * 33 + ((dwKey >> (8 * i)) & 0xFF);
    return h;
}

void ClearHashTable(tagHASHTABLE* table)
{
    for (tagHASHNODE*& head : table->pBuckets)
        head = nullptr;
    table->pCursor = nullptr;
}

tagHASHNODE* RemoveHashNode(tagHASHTABLE* table, tagHASHNODE* node)
{
    if (!node)
        return nullptr;
    tagHASHNODE* next = node->pNext;
    // A node without a predecessor is its bucket's head, so the bucket must point to the
    // successor.
    if (node->pPrev)
        node->pPrev->pNext = next;
    else
        table->pBuckets[node->dwBucket & HASH_BUCKET_MASK] = next;
    if (next)
        next->pPrev = node->pPrev;
    // Otherwise the cursor would keep pointing at freed memory.
    if (table->pCursor == node)
        table->pCursor = nullptr;
    FreeMemory(node);
    return next;
}
