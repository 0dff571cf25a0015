#include "Md5.h"

#include <cstring>

namespace {
inline DWORD RotateLeft(DWORD x, int n) { return (x << n) | (x >> (32 - n)); }

inline DWORD ReadLE32(const BYTE* p)
{
    return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}

inline void WriteLE32(BYTE* p, DWORD v)
{
    p[0] = (BYTE)v;
    p[1] = (BYTE)(v >> 8);
    p[2] = (BYTE)(v >> 16);
    p[3] = (BYTE)(v >> 24);
}

// Per-step shift amounts, four per round.
const int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// floor(abs(sin(i + 1)) * 2^32).
const DWORD kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
} // namespace

CMD5::CMD5(const char* szText)
{
    Init();
    if (szText)
        Update(szText, (DWORD)strlen(szText));
    Final();
}

void CMD5::Init()
{
    memset(Digest, 0, sizeof(Digest));
    bFinal = 0;
    memset(Buffer, 0, sizeof(Buffer));
    Count[0] = Count[1] = 0;
    State[0] = 0x67452301;
    State[1] = 0xefcdab89;
    State[2] = 0x98badcfe;
    State[3] = 0x10325476;
}

void CMD5::Transform(const BYTE* pBlock)
{
    DWORD x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = ReadLE32(pBlock + 4 * i);

    DWORD a = State[0], b = State[1], c = State[2], d = State[3];
    for (int i = 0; i < 64; ++i) {
        int round = i / 16;
        DWORD f;
        int k;
        switch (round) {
        case 0: f = (b & c) | (~b & d); k = i; break;
        case 1: f = (b & d) | (c & ~d); k = (5 * i + 1) & 15; break;
        case 2: f = b ^ c ^ d; k = (3 * i + 5) & 15; break;
        default: f = c ^ (b | ~d); k = (7 * i) & 15; break;
        }
        DWORD t = d;
        d = c;
        c = b;
        b = b + RotateLeft(a + f + kSine[i] + x[k], kShift[round][i & 3]);
        a = t;
    }
    State[0] += a;
    State[1] += b;
    State[2] += c;
    State[3] += d;
}

void CMD5::Update(const BYTE* pData, DWORD nCount)
{
    if (!pData || nCount == 0)
        return;
    DWORD used = (Count[0] >> 3) & 63;
    DWORD bitsLow = nCount << 3;
    Count[0] += bitsLow;
    if (Count[0] < bitsLow)
        ++Count[1];
    Count[1] += nCount >> 29;

    DWORD room = 64 - used;
    DWORD i = 0;
    if (nCount >= room) {
        memcpy(Buffer + used, pData, room);
        Transform(Buffer);
        for (i = room; i + 63 < nCount; i += 64)
            Transform(pData + i);
        used = 0;
    }
    memcpy(Buffer + used, pData + i, nCount - i);
}

void CMD5::Final()
{
    if (bFinal)
        return;
    BYTE bits[8];
    WriteLE32(bits, Count[0]);
    WriteLE32(bits + 4, Count[1]);

    static const BYTE kPadding[64] = {0x80};
    DWORD used = (Count[0] >> 3) & 63;
    DWORD padLen = used < 56 ? 56 - used : 120 - used;
    Update(kPadding, padLen);
    Update(bits, 8);

    for (int i = 0; i < 4; ++i)
        WriteLE32(Digest + 4 * i, State[i]);
    memset(Buffer, 0, sizeof(Buffer));
    Count[0] = Count[1] = 0;
    bFinal = 1;
}
