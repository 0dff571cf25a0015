/*
 * Computes an MD5 digest over data that may arrive in pieces of any size. Update counts the bits
 * and collects bytes in Buffer, and Transform folds each full 64-byte block into State. Final pads
 * the message through the same Update path and writes State out as the digest. The order is Init,
 * then the Update calls, then Final; a new message needs Init again, because Final leaves State
 * and its finished flag set.
 */
#include "Md5.h"

#include <cstring>

namespace {
// n must be 1 to 31, since a shift by 32 is undefined; the steps use 4 to 23.
inline DWORD RotateLeft(DWORD x, int n) { return (x << n) | (x >> (32 - n)); }

// Building the word from single bytes gives the same value on any host byte order and needs no
// alignment: bytes 1, 2, 3, 4 become 0x04030201.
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
    // A null text skips this call and ends up with the digest of the empty message.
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
    // The four starting words are fixed by the MD5 standard; changing one changes every digest.
    State[0] = 0x67452301;
    State[1] = 0xefcdab89;
    State[2] = 0x98badcfe;
    State[3] = 0x10325476;
}

// One step: a = b + ((a + f(b, c, d) + x + t) <<< s).
#define MD5_STEP(f, a, b, c, d, x, t, s)                                                                       \
    a += f(b, c, d) + (x) + (t);                                                                              \
    a = RotateLeft(a, s) + b;

// The round functions in forms that need fewer operations than the textbook ones.
#define MD5_F(b, c, d) ((d) ^ ((b) & ((c) ^ (d))))
// Each bit of d selects b where it is 1 and c where it is 0. F does the same with b selecting
// between c and d.
#define MD5_G(b, c, d) ((c) ^ ((d) & ((b) ^ (c))))
#define MD5_H(b, c, d) ((b) ^ (c) ^ (d))
#define MD5_I(b, c, d) ((c) ^ ((b) | ~(d)))

// Unrolled: the compiler keeps the sixteen words and four state values in registers.
void CMD5::Transform(const BYTE* pBlock)
{
    DWORD x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = ReadLE32(pBlock + 4 * i);

    // The steps work on copies because the old State is still needed for the sums at the end.
    DWORD a = State[0], b = State[1], c = State[2], d = State[3];
    // The four names shift by one place per step, so each step updates a different word. The
    // rounds take the message words in different orders: 0, 1, 2 and so on, then from 1 in strides
    // of 5, from 5 in strides of 3, and from 0 in strides of 7, all modulo 16.
    MD5_STEP(MD5_F, a, b, c, d, x[0], kSine[0], 7)
    MD5_STEP(MD5_F, d, a, b, c, x[1], kSine[1], 12)
    MD5_STEP(MD5_F, c, d, a, b, x[2], kSine[2], 17)
    MD5_STEP(MD5_F, b, c, d, a, x[3], kSine[3], 22)
    MD5_STEP(MD5_F, a, b, c, d, x[4], kSine[4], 7)
    MD5_STEP(MD5_F, d, a, b, c, x[5], kSine[5], 12)
    MD5_STEP(MD5_F, c, d, a, b, x[6], kSine[6], 17)
    MD5_STEP(MD5_F, b, c, d, a, x[7], kSine[7], 22)
    MD5_STEP(MD5_F, a, b, c, d, x[8], kSine[8], 7)
    MD5_STEP(MD5_F, d, a, b, c, x[9], kSine[9], 12)
    MD5_STEP(MD5_F, c, d, a, b, x[10], kSine[10], 17)
    MD5_STEP(MD5_F, b, c, d, a, x[11], kSine[11], 22)
    MD5_STEP(MD5_F, a, b, c, d, x[12], kSine[12], 7)
    MD5_STEP(MD5_F, d, a, b, c, x[13], kSine[13], 12)
    MD5_STEP(MD5_F, c, d, a, b, x[14], kSine[14], 17)
    MD5_STEP(MD5_F, b, c, d, a, x[15], kSine[15], 22)

    MD5_STEP(MD5_G, a, b, c, d, x[1], kSine[16], 5)
    MD5_STEP(MD5_G, d, a, b, c, x[6], kSine[17], 9)
    MD5_STEP(MD5_G, c, d, a, b, x[11], kSine[18], 14)
    MD5_STEP(MD5_G, b, c, d, a, x[0], kSine[19], 20)
    MD5_STEP(MD5_G, a, b, c, d, x[5], kSine[20], 5)
    MD5_STEP(MD5_G, d, a, b, c, x[10], kSine[21], 9)
    MD5_STEP(MD5_G, c, d, a, b, x[15], kSine[22], 14)
    MD5_STEP(MD5_G, b, c, d, a, x[4], kSine[23], 20)
    MD5_STEP(MD5_G, a, b, c, d, x[9], kSine[24], 5)
    MD5_STEP(MD5_G, d, a, b, c, x[14], kSine[25], 9)
    MD5_STEP(MD5_G, c, d, a, b, x[3], kSine[26], 14)
    MD5_STEP(MD5_G, b, c, d, a, x[8], kSine[27], 20)
    MD5_STEP(MD5_G, a, b, c, d, x[13], kSine[28], 5)
    MD5_STEP(MD5_G, d, a, b, c, x[2], kSine[29], 9)
    MD5_STEP(MD5_G, c, d, a, b, x[7], kSine[30], 14)
    MD5_STEP(MD5_G, b, c, d, a, x[12], kSine[31], 20)

    MD5_STEP(MD5_H, a, b, c, d, x[5], kSine[32], 4)
    MD5_STEP(MD5_H, d, a, b, c, x[8], kSine[33], 11)
    MD5_STEP(MD5_H, c, d, a, b, x[11], kSine[34], 16)
    MD5_STEP(MD5_H, b, c, d, a, x[14], kSine[35], 23)
    MD5_STEP(MD5_H, a, b, c, d, x[1], kSine[36], 4)
    MD5_STEP(MD5_H, d, a, b, c, x[4], kSine[37], 11)
    MD5_STEP(MD5_H, c, d, a, b, x[7], kSine[38], 16)
    MD5_STEP(MD5_H, b, c, d, a, x[10], kSine[39], 23)
    MD5_STEP(MD5_H, a, b, c, d, x[13], kSine[40], 4)
    MD5_STEP(MD5_H, d, a, b, c, x[0], kSine[41], 11)
    MD5_STEP(MD5_H, c, d, a, b, x[3], kSine[42], 16)
    MD5_STEP(MD5_H, b, c, d, a, x[6], kSine[43], 23)
    MD5_STEP(MD5_H, a, b, c, d, x[9], kSine[44], 4)
    MD5_STEP(MD5_H, d, a, b, c, x[12], kSine[45], 11)
    MD5_STEP(MD5_H, c, d, a, b, x[15], kSine[46], 16)
    MD5_STEP(MD5_H, b, c, d, a, x[2], kSine[47], 23)

    MD5_STEP(MD5_I, a, b, c, d, x[0], kSine[48], 6)
    MD5_STEP(MD5_I, d, a, b, c, x[7], kSine[49], 10)
    MD5_STEP(MD5_I, c, d, a, b, x[14], kSine[50], 15)
    MD5_STEP(MD5_I, b, c, d, a, x[5], kSine[51], 21)
    MD5_STEP(MD5_I, a, b, c, d, x[12], kSine[52], 6)
    MD5_STEP(MD5_I, d, a, b, c, x[3], kSine[53], 10)
    MD5_STEP(MD5_I, c, d, a, b, x[10], kSine[54], 15)
    MD5_STEP(MD5_I, b, c, d, a, x[1], kSine[55], 21)
    MD5_STEP(MD5_I, a, b, c, d, x[8], kSine[56], 6)
    MD5_STEP(MD5_I, d, a, b, c, x[15], kSine[57], 10)
    MD5_STEP(MD5_I, c, d, a, b, x[6], kSine[58], 15)
    MD5_STEP(MD5_I, b, c, d, a, x[13], kSine[59], 21)
    MD5_STEP(MD5_I, a, b, c, d, x[4], kSine[60], 6)
    MD5_STEP(MD5_I, d, a, b, c, x[11], kSine[61], 10)
    MD5_STEP(MD5_I, c, d, a, b, x[2], kSine[62], 15)
    MD5_STEP(MD5_I, b, c, d, a, x[9], kSine[63], 21)
    State[0] += a;
    // Adding to the old state instead of replacing it chains this block to those before it. The
    // sums wrap modulo 2^32.
    State[1] += b;
    State[2] += c;
    State[3] += d;
}

#undef MD5_STEP
#undef MD5_F
#undef MD5_G
#undef MD5_H
#undef MD5_I

void CMD5::Update(const BYTE* pData, DWORD nCount)
{
    if (!pData || nCount == 0)
        return;
    // Bytes waiting in Buffer, taken from the bit count: after 100 bytes Count[0] is 800, and 100
    // & 63 is 36.
    DWORD used = (Count[0] >> 3) & 63;
    DWORD bitsLow = nCount << 3;
    Count[0] += bitsLow;
    // An unsigned sum smaller than one of its addends has wrapped, so a carry goes into the high
    // word.
    if (Count[0] < bitsLow)
        ++Count[1];
    // These are the three top bits that the shift by 3 pushed out of bitsLow.
    Count[1] += nCount >> 29;

    DWORD room = 64 - used;
    DWORD i = 0;
    // Fills the waiting block first, then hashes whole blocks straight from the input. With 36
    // bytes waiting and 100 new ones, 28 complete the buffer, bytes 28 to 91 form a block, and the
    // last 8 are kept.
    if (nCount >= room) {
        memcpy(Buffer + used, pData, room);
        Transform(Buffer);
        for (i = room; i + 63 < nCount; i += 64)
            Transform(pData + i);
        used = 0;
    }
    // At most 63 bytes are left over here. If the block was not filled, i is still 0 and all the
    // data goes behind the bytes already waiting.
    memcpy(Buffer + used, pData + i, nCount - i);
}

void CMD5::Final()
{
    if (bFinal)
        return;
    // The length has to be saved before padding, because the Update calls below add to Count as
    // well.
    BYTE bits[8];
    WriteLE32(bits, Count[0]);
    WriteLE32(bits + 4, Count[1]);

    static const BYTE kPadding[64] = {0x80};
    DWORD used = (Count[0] >> 3) & 63;
    // Pads to 56 bytes modulo 64, leaving room for the 8 length bytes, with at least one byte for
    // the 0x80 marker. 3 waiting bytes need 53, 55 need 1, and 56 need a full 64, which is all
    // kPadding holds.
    DWORD padLen = used < 56 ? 56 - used : 120 - used;
    Update(kPadding, padLen);
    // These 8 bytes complete the last block, so Update runs Transform on it before State is read.
    Update(bits, 8);

    for (int i = 0; i < 4; ++i)
        WriteLE32(Digest + 4 * i, State[i]);
    memset(Buffer, 0, sizeof(Buffer));
    Count[0] = Count[1] = 0;
    // Further Final calls now return early and keep the digest, until Init clears the flag.
    bFinal = 1;
}
