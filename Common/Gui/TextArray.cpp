/*
 * Creates, grows and frees arrays whose element size is chosen at run time. Elements are raw bytes
 * shifted with memmove and memcpy, so no constructors or destructors run on them.
 */
#include "TextArray.h"

#include <cstring>

#include "Env.h"
#include "Log.h"
#include "TextMemory.h"

CTextArray* CreateTextArray(DWORD dwItemSize)
{
    CTextArray* a = (CTextArray*)TextAlloc(sizeof(CTextArray));
    if (!a) {
        if (pLog)
            pLog->Print(LOG_MESSAGE, "No more memory for allocating data!");
        return nullptr;
    }
    a->dwItemSize = dwItemSize ? dwItemSize : 1;
    a->dwSize = 0;
    a->pData = TextAlloc(a->dwItemSize);
    // Capacity 0 records that the first allocation failed; Insert then asks for room again.
    a->dwCapacity = a->pData ? 1 : 0;
    return a;
}

void DestroyTextArray(CTextArray* a)
{
    if (!a)
        return;
    TextFree(a->pData);
    TextFree(a);
}

bool CTextArray::Insert(DWORD i, const void* pItem)
{
    if (i > dwSize)
        return false;
    if (dwSize >= dwCapacity) {
        // Capacity goes 1, 2, 4, 8; pData and dwCapacity change together, and just after the
        // allocation succeeded.
        DWORD n = dwCapacity ? dwCapacity * 2 : 1;
        void* p = TextRealloc(pData, (size_t)n * dwItemSize);
        if (!p)
            return false;
        pData = p;
        dwCapacity = n;
    }
    if (i < dwSize)
        memmove(Get(i + 1), Get(i), (size_t)(dwSize - i) * dwItemSize);
    memcpy(Get(i), pItem, dwItemSize);
    ++dwSize;
    return true;
}

void CTextArray::Erase(DWORD i)
{
    if (i >= dwSize)
        return;
    // Erasing index 1 of 4 moves two elements down; erasing the last moves none.
    memmove(Get(i), Get(i + 1), (size_t)(dwSize - i - 1) * dwItemSize);
    --dwSize;
}
