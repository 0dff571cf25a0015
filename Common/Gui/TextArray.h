#pragma once
// Growable array of fixed-size elements in text memory, for the atlas nodes,
// the glyph lists and the kerning pairs.
#include "Types.h"

class CTextArray {
public:
    void* Get(DWORD i) const { return (BYTE*)pData + (size_t)i * dwItemSize; }
    void* Back() const { return dwSize ? Get(dwSize - 1) : nullptr; }
    DWORD Size() const { return dwSize; }
    void Clear() { dwSize = 0; }
    // False (array unchanged) when the data cannot grow.
    bool Insert(DWORD i, const void* pItem);
    bool PushBack(const void* pItem) { return Insert(dwSize, pItem); }
    void Erase(DWORD i);

    void* pData;
    DWORD dwCapacity;
    DWORD dwSize;
    DWORD dwItemSize;
};

CTextArray* CreateTextArray(DWORD dwItemSize);
void DestroyTextArray(CTextArray* a);
