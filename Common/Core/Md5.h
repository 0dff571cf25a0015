#pragma once
// MD5 message digest (RFC 1321): the key material of enciphered ini tables.
#include "Types.h"

class CMD5 {
public:
    CMD5() { Init(); }
    // Digest of a whole text (its characters up to the terminator).
    explicit CMD5(const char* szText);

    void Init();
    void Update(const BYTE* pData, DWORD nCount);
    void Update(const char* pText, DWORD nCount) { Update((const BYTE*)pText, nCount); }
    // Appends the message end and fills the digest; a second call does nothing.
    void Final();
    const BYTE* GetDigest() const { return Digest; }

    BYTE Digest[16];
    BYTE bFinal;
    BYTE Buffer[64];
    DWORD Count[2]; // bits hashed so far, low word first
    DWORD State[4];

private:
    void Transform(const BYTE* pBlock);
};
