#pragma once
// CMemReader: a bounded little-endian reader over a whole file image. A read
// that does not fit copies nothing, leaves the cursor and the destination as
// they were, and returns false; records are zero-filled before they are read,
// so what a short file does not reach stays zero.
#include <cstddef>
#include <cstdint>

#include "MathLib.h"
#include "Types.h"

class CMemReader {
public:
    CMemReader() { Reset(); }
    ~CMemReader() { Free(); }

    // Takes the image (an AllocMemory block) unless bOwned is 0; a previously
    // attached image is freed.
    void Attach(const void* pData, uint64_t qwSize, DWORD bOwned = 1);
    void Free();
    void Reset();

    uint64_t Position() const { return qwCursor; }
    uint64_t Remaining() const { return qwSize - qwCursor; }
    // How many whole records of that size the rest holds, at most nCount.
    DWORD CountFits(DWORD nCount, uint64_t qwRecordSize) const;
    // A section's count cut to what the rest holds; once one section came up
    // short the file ended there, and every later section gets 0.
    DWORD TakeCount(DWORD nCount, uint64_t qwRecordSize);

    bool ReadU32(DWORD& dw);
    bool ReadI32(int& i);
    bool ReadF32(float& f);
    bool ReadU16(WORD& w);
    bool ReadBytes(void* pOut, uint64_t n);
    // n records of four f32 each.
    bool ReadVectors(tagVECTOR4* pOut, uint64_t n);
    bool ReadMatrices(tagMATRIX* pOut, uint64_t n);
    // Moves past n bytes (placeholder words) when they are there.
    bool Skip(uint64_t n);

    uint64_t qwSize;
    const BYTE* pBegin;
    uint64_t qwCursor;
    DWORD bOwned;
    DWORD bCut; // a section came up short

    CMemReader(const CMemReader&) = delete;
    CMemReader& operator=(const CMemReader&) = delete;
};
