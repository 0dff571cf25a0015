/*
 * Implements the bounded reads, with scalars going through ReadBytes and runs of vectors or
 * matrices checked as a whole first. The cursor never passes qwSize, so Remaining cannot wrap
 * below zero. Attach starts over with a new image, and bCut, once set by TakeCount, lasts until
 * the next Reset.
 */
#include "MemReader.h"

#include <cstring>

#include "Memory.h"

void CMemReader::Reset()
{
    // Forgets the image without freeing it; Free is the call that releases an owned one.
    qwSize = 0;
    pBegin = nullptr;
    qwCursor = 0;
    bOwned = 0;
    bCut = 0;
}

void CMemReader::Attach(const void* pData, uint64_t qwNewSize, DWORD bNewOwned)
{
    Free();
    pBegin = static_cast<const BYTE*>(pData);
    // A null image gets size 0, so every read of at least one byte fails.
    qwSize = pData ? qwNewSize : 0;
    bOwned = bNewOwned;
}

void CMemReader::Free()
{
    if (bOwned && pBegin)
        FreeMemory(const_cast<BYTE*>(pBegin));
    Reset();
}

DWORD CMemReader::CountFits(DWORD nCount, uint64_t qwRecordSize) const
{
    if (!qwRecordSize)
        return nCount;
    // With 100 bytes left and 44-byte records, 2 fit.
    uint64_t fits = Remaining() / qwRecordSize;
    return fits < nCount ? (DWORD)fits : nCount;
}

DWORD CMemReader::TakeCount(DWORD nCount, uint64_t qwRecordSize)
{
    if (bCut)
        return 0;
    DWORD n = CountFits(nCount, qwRecordSize);
    if (n < nCount)
        bCut = 1;
    return n;
}

bool CMemReader::ReadBytes(void* pOut, uint64_t n)
{
    // Compares with the rest instead of adding to the cursor, a sum that could wrap for a huge n.
    if (n > Remaining())
        return false;
    if (n)
        std::memcpy(pOut, pBegin + qwCursor, n);
    qwCursor += n;
    return true;
}

bool CMemReader::Skip(uint64_t n)
{
    if (n > Remaining())
        return false;
    qwCursor += n;
    return true;
}

bool CMemReader::ReadU32(DWORD& dw)
{
    BYTE b[4];
    if (!ReadBytes(b, 4))
        return false;
    // Built byte by byte, so the result does not depend on the host's byte order.
    dw = (DWORD)b[0] | ((DWORD)b[1] << 8) | ((DWORD)b[2] << 16) | ((DWORD)b[3] << 24);
    return true;
}

bool CMemReader::ReadI32(int& i)
{
    DWORD dw;
    if (!ReadU32(dw))
        return false;
    i = (int)dw;
    return true;
}

bool CMemReader::ReadU16(WORD& w)
{
    BYTE b[2];
    if (!ReadBytes(b, 2))
        return false;
    w = (WORD)(b[0] | (b[1] << 8));
    return true;
}

bool CMemReader::ReadF32(float& f)
{
    DWORD dw;
    if (!ReadU32(dw))
        return false;
    std::memcpy(&f, &dw, 4);
    return true;
}

bool CMemReader::ReadVectors(tagVECTOR4* pOut, uint64_t n)
{
    // Checked for the whole run, so the reads below cannot stop halfway.
    if (n > Remaining() / 16)
        return false;
    for (uint64_t i = 0; i < n; ++i) {
        ReadF32(pOut[i].x);
        ReadF32(pOut[i].y);
        ReadF32(pOut[i].z);
        ReadF32(pOut[i].w);
    }
    return true;
}

bool CMemReader::ReadMatrices(tagMATRIX* pOut, uint64_t n)
{
    if (n > Remaining() / 64)
        return false;
    for (uint64_t i = 0; i < n; ++i)
        for (float& f : pOut[i].m)
            ReadF32(f);
    return true;
}
