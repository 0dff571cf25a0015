#include "JpegDecoder.h"

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
// The eight-lane IDCT passes vectors between inlined functions only.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// GCC vectorises these loops at -O2 only when asked; clang always does.
#if defined(__GNUC__) && !defined(__clang__)
#define JPEG_VECTORIZE __attribute__((optimize("tree-vectorize")))
#else
#define JPEG_VECTORIZE
#endif

#include "Memory.h"
#include "RawImage.h"
#include "Window.h"

namespace {
// Internal: the last MCU of the scan is done.
constexpr int JPEG_END_OF_SCAN = 6;

struct tagJPEGCOMPONENT {
    int iId;
    int iSsx, iSsy; // sampling factors
    int iWidth, iHeight, iStride;
    int iQTab, iACTab, iDCTab;
    int iDCPred;
    // Row y of the plane is row (y & iRowMask): the whole plane, or on the
    // one-thread colour path a ring of a few MCU rows.
    BYTE* pPixels;
    int iRowMask;
};

// A Huffman table: codes of up to 9 bits through one look-up of the next 9
// bits, longer ones by their canonical order. AC tables also keep, for a
// code and its extra bits that fit the 9 bits together, the coefficient.
constexpr int FAST_BITS = 9;
struct tagJPEGHUFF {
    uint16_t Fast[1 << FAST_BITS];  // (length << 8) | symbol; 0 = longer code
    int32_t FastAc[1 << FAST_BITS]; // (value << 16) | (run << 8) | bits used; 0 = none
    uint32_t PosEnd[17];            // end in the 16-bit code space of the codes up to each length
    uint16_t First[17];             // index in Symbols of the first code of each length
    BYTE Symbols[16 * 255];
};

// The entropy decoder's reader of the scan data, kept in a local of the scan
// loop so that its fields stay in registers.
struct tagJPEGBITS {
    const BYTE* pPos;
    size_t nSize; // bytes left from pPos
    QWORD qwBuf;  // the next bits from the top; below the nBufBits of them, zeros or the bytes at pPos
    int nBufBits;
    int nPadBits; // bits filled in after a bad marker (consuming any is an error)
    bool bBadMarker;
};

struct tagJPEGCONTEXT {
    int iError;
    const BYTE* pPos;
    size_t nSize;   // bytes left from pPos
    size_t nLength; // payload bytes of the current segment
    int iWidth, iHeight;
    int iMbWidth, iMbHeight;
    int iMbSizeX, iMbSizeY;
    int nComponents;
    tagJPEGCOMPONENT Comp[3];
    int iQTabDefined; // bit per quantisation table
    BYTE QTab[4][64];
    tagJPEGHUFF Huff[4];
    // What the IDCT reads, set before the scan, on cache lines of its own so
    // that the workers reading it do not slow the entropy decoder's writes.
    alignas(64) struct {
        int QTabT[4][64]; // natural order, transposed
        alignas(32) int16_t QTab16T[4][64];
        int16_t* pCoef;   // MCU rows of quantised coefficients, one per slot
        BYTE* pFlags;     // per block of them: any AC term
        int nRowBlocks;   // blocks in one MCU row
        int nSlots;
        bool bScalar;
        bool bWorkers; // IDCT and colour on the workers
        int nComponents, iMbWidth;
        struct {
            BYTE* pPixels;
            int iStride, iSsx, iSsy, iQTab, iRowMask;
        } Comp[3];
    } Idct;
    alignas(64) int SlotRow[32]; // the MCU row each slot holds
    struct tagJPEGCONVERTER* pConv; // colour made during the scan on one thread
    int iBandRows;    // rows per band of the colour conversion on the workers
    int nBands, iNextBand;
    int BandNeeds[64]; // MCU rows a band needs decoded
    int iRstInterval;
    BYTE* pRgb;
    bool bFrame;
};

tagJPEGCONTEXT g_Jpeg;
int g_iJpegPath = JPEG_PATH_BEST;

constexpr BYTE kZigZag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

inline BYTE Clip(int x)
{
    return (BYTE)(x < 0 ? 0 : (x > 255 ? 255 : x));
}

inline int Read16(const BYTE* p)
{
    return (p[0] << 8) | p[1];
}

// ---- bit reader -----------------------------------------------------------

// Tops the buffer up to at least 'need' bits (at most 48). Stuffed zero bytes
// vanish, restart markers enter as data for the restart check, an end marker
// ends the data, and past the end every bit is 1. Any other marker is a
// syntax error once a bit from it is consumed (BitsOverrun), so reading
// ahead never fails a file whose data ends before it.
// The refill beyond the eight-byte step of FillBits, out of line and by
// value, so that the decoder's reader stays in registers around it.
__attribute__((noinline)) tagJPEGBITS FillBitsSlow(tagJPEGBITS j, int need);

// Appends byte b to the nBufBits (at most 56) in the buffer; nothing but
// zeros may lie below them.
inline void PushByte(tagJPEGBITS& j, unsigned b)
{
    j.qwBuf |= (QWORD)b << (56 - j.nBufBits);
    j.nBufBits += 8;
}

// Drops the next n bits (at most nBufBits).
inline void Consume(tagJPEGBITS& j, int n)
{
    j.qwBuf <<= n;
    j.nBufBits -= n;
}

inline bool FillEightBytes(tagJPEGBITS& j)
{
    if (j.nSize < 8)
        return false;
    uint64_t w;
    memcpy(&w, j.pPos, 8);
    uint64_t inv = ~w; // a zero byte where w has 0xFF
    if ((inv - 0x0101010101010101ull) & ~inv & 0x8080808080808080ull)
        return false;
    // All eight go in; the bytes beyond the whole ones counted stay below
    // the counted bits, where the next refill puts the same bytes again.
    int nBytes = (63 - j.nBufBits) >> 3;
    j.qwBuf |= __builtin_bswap64(w) >> j.nBufBits;
    j.pPos += nBytes;
    j.nSize -= (size_t)nBytes;
    j.nBufBits += nBytes * 8;
    return true;
}

inline void FillBits(tagJPEGBITS& j, int need)
{
    if (j.nBufBits >= need)
        return;
    // Eight bytes without a 0xFF among them go in at once, as many as fit
    // (at least one byte, as need is at most 48, and then at least 56 bits).
    if (FillEightBytes(j))
        return;
    j = FillBitsSlow(j, need);
}

tagJPEGBITS FillBitsSlow(tagJPEGBITS j, int need)
{
    j.qwBuf &= ~(~0ull >> j.nBufBits); // none of the bytes of FillEightBytes below
    // Whole bytes before the next 0xFF need none of the checks below.
    while (j.nBufBits <= 48 && j.nSize >= 2 && j.pPos[0] != 0xFF) {
        PushByte(j, *j.pPos++);
        --j.nSize;
    }
    while (j.nBufBits < need) {
        if (!j.nSize) {
            PushByte(j, 0xFF);
            if (j.bBadMarker)
                j.nPadBits += 8;
            continue;
        }
        BYTE b = *j.pPos++;
        --j.nSize;
        PushByte(j, b);
        if (b != 0xFF || !j.nSize)
            continue;
        BYTE m = *j.pPos++;
        --j.nSize;
        if (m == 0x00 || m == 0xFF)
            continue;
        if (m == 0xD9) {
            j.nSize = 0;
        } else if ((m & 0xF8) == 0xD0) {
            PushByte(j, m);
        } else {
            j.nSize = 0;
            j.bBadMarker = true;
            j.nPadBits = 8; // its 0xFF
        }
    }
    return j;
}

// True once the decode has used bits at or after a bad marker.
inline bool BitsOverrun(const tagJPEGBITS& j)
{
    return j.bBadMarker && j.nBufBits < j.nPadBits;
}

inline int GetBits(tagJPEGBITS& j, int n)
{
    FillBits(j, n);
    int v = (int)(j.qwBuf >> (64 - n));
    Consume(j, n);
    return v;
}

inline unsigned Peek16(const tagJPEGBITS& j)
{
    return (unsigned)(j.qwBuf >> 48);
}

// The next FAST_BITS bits, in one shift.
inline unsigned PeekFast(const tagJPEGBITS& j)
{
    return (unsigned)(j.qwBuf >> (64 - FAST_BITS));
}

// A code longer than the fast look-up, through the canonical order.
inline int DecodeLongSymbol(tagJPEGBITS& j, const tagJPEGHUFF& h, unsigned p)
{
    int len = FAST_BITS + 1;
    while (len <= 16 && p >= h.PosEnd[len])
        ++len;
    if (len > 16)
        return -1;
    Consume(j, len);
    return h.Symbols[h.First[len] + ((p - h.PosEnd[len - 1]) >> (16 - len))];
}

// One Huffman symbol; -1 for a code the table lacks. The caller has filled
// at least 16 bits.
inline int DecodeSymbol(tagJPEGBITS& j, const tagJPEGHUFF& h)
{
    unsigned e = h.Fast[PeekFast(j)];
    if (e) {
        Consume(j, (int)(e >> 8));
        return (int)(e & 0xFF);
    }
    return DecodeLongSymbol(j, h, Peek16(j));
}

// The next s bits (1..15, already in the buffer) as a signed value.
inline int ReceiveExtend(tagJPEGBITS& j, int s)
{
    int v = (int)(j.qwBuf >> (64 - s));
    Consume(j, s);
    if (v < (1 << (s - 1)))
        v += 1 - (1 << s);
    return v;
}

// ---- inverse DCT ------------------------------------------------------------
// Separable fixed-point IDCT. The reference passes use 64-bit intermediates
// so that no coefficient a file can produce overflows; the fast pass gives
// the same numbers in 32-bit lanes for blocks whose coefficients all lie
// within +-2047 (every block of a file made from 8-bit samples; a bound of
// every intermediate over that range stays below 2^31), and hands any
// other block to the reference.

// (181 t + 128) >> 8 with the multiple of 256 in t taken out first, so that
// the product stays within the width of t. Vectors pass by reference only:
// by value they would need AVX in the caller's ABI.
template <class T> __attribute__((always_inline)) inline void Mul181(const T& t, T& out)
{
    out = 181 * (t >> 8) + ((181 * (t & 255) + 128) >> 8);
}

// The additions after the rotations of the 1-D pass: x8 and x0 are the sum
// and difference of the scaled c0 and c4; x2, x3 the rotation of c6, c2;
// x4, x5 that of c1, c7; x6, x7 that of c5, c3.
template <class T, class STORE>
__attribute__((always_inline)) inline void Idct1DButterflies(const T& r0, const T& r2, const T& r3, const T& r4,
                                                             const T& r5, const T& r6, const T& r7, const T& r8,
                                                             STORE store)
{
    T x0 = r0, x2 = r2, x3 = r3, x4 = r4, x5 = r5, x6 = r6, x7 = r7, x8 = r8;
    T x1 = x4 + x6;
    x4 -= x6;
    x6 = x5 + x7;
    x5 -= x7;
    x7 = x8 + x3;
    x8 -= x3;
    x3 = x0 + x2;
    x0 -= x2;
    T sum = x4 + x5, diff = x4 - x5;
    Mul181(sum, x2);
    Mul181(diff, x4);
    store(0, x7 + x1);
    store(1, x3 + x2);
    store(2, x0 + x4);
    store(3, x8 + x6);
    store(4, x8 - x6);
    store(5, x0 - x4);
    store(6, x3 - x2);
    store(7, x7 - x1);
}

// One 1-D pass on the coefficients c0 .. c7, handing store(k, sum) output k
// before the final shift: the row pass (>> 8 after it) or the column pass (>> 14).
template <class T, bool bColumn, class STORE>
__attribute__((always_inline)) inline void Idct1D(const T& c0, const T& c1, const T& c2, const T& c3, const T& c4,
                                                  const T& c5, const T& c6, const T& c7, STORE store)
{
    constexpr int w1 = 2841, w2 = 2676, w3 = 2408, w5 = 1609, w6 = 1108, w7 = 565;
    constexpr int scale = bColumn ? 256 : 2048, round = bColumn ? 4 : 0, shift = bColumn ? 3 : 0;
    T x0 = c0 * scale + (bColumn ? 8192 : 128), x1 = c4 * scale, x2 = c6, x3 = c2, x4 = c1, x5 = c7, x6 = c5, x7 = c3;
    T x8 = w7 * (x4 + x5) + round;
    x4 = (x8 + (w1 - w7) * x4) >> shift;
    x5 = (x8 - (w1 + w7) * x5) >> shift;
    x8 = w3 * (x6 + x7) + round;
    x6 = (x8 - (w3 - w5) * x6) >> shift;
    x7 = (x8 - (w3 + w5) * x7) >> shift;
    x8 = x0 + x1;
    x0 -= x1;
    x1 = w6 * (x3 + x2) + round;
    x2 = (x1 - (w2 + w6) * x2) >> shift;
    x3 = (x1 + (w2 - w6) * x3) >> shift;
    Idct1DButterflies(x0, x2, x3, x4, x5, x6, x7, x8, store);
}

inline void RowIdct(int* blk)
{
    if (!(blk[1] | blk[2] | blk[3] | blk[4] | blk[5] | blk[6] | blk[7])) {
        int v = blk[0] * 8;
        for (int i = 0; i < 8; ++i)
            blk[i] = v;
        return;
    }
    int64_t c[8];
    for (int i = 0; i < 8; ++i)
        c[i] = blk[i];
    Idct1D<int64_t, false>(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7],
                           [blk](int k, const int64_t& v) { blk[k] = (int)(v >> 8); });
}

inline BYTE ClipWide(int64_t x)
{
    return (BYTE)(x < 0 ? 0 : (x > 255 ? 255 : x));
}

inline void ColIdct(const int* blk, BYTE* out, size_t stride)
{
    if (!(blk[8 * 1] | blk[8 * 2] | blk[8 * 3] | blk[8 * 4] | blk[8 * 5] | blk[8 * 6] | blk[8 * 7])) {
        BYTE v = ClipWide((((int64_t)blk[0] + 32) >> 6) + 128);
        for (int i = 0; i < 8; ++i, out += stride)
            *out = v;
        return;
    }
    int64_t c[8];
    for (int i = 0; i < 8; ++i)
        c[i] = blk[8 * i];
    Idct1D<int64_t, true>(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7],
                          [out, stride](int k, const int64_t& v) { out[k * stride] = ClipWide((v >> 14) + 128); });
}

// Natural order of the block from its transposed layout, in which the
// coefficients and quantisation tables are kept so that the row pass runs
// across lanes.
inline int Transposed(int n)
{
    return ((n & 7) << 3) | (n >> 3);
}

void ReferenceIdct(const int16_t* coef, const int* q, BYTE* out, size_t stride)
{
    int blk[64];
    for (int n = 0; n < 64; ++n)
        blk[n] = coef[Transposed(n)] * q[Transposed(n)];
    for (int i = 0; i < 64; i += 8)
        RowIdct(blk + i);
    for (int i = 0; i < 8; ++i)
        ColIdct(blk + i, out + i, stride);
}

constexpr int FAST_IDCT_LIMIT = 2048;

// The reference passes' arithmetic on eight rows, then eight columns, at once.
__attribute__((always_inline)) inline void FastIdctBody(const int16_t* __restrict coef, const int* __restrict q,
                                                        BYTE* __restrict out, size_t stride)
{
    int t[64];
    unsigned acc = 0;
    for (int i = 0; i < 64; ++i) {
        t[i] = coef[i] * q[i];
        acc |= (unsigned)(t[i] < 0 ? -t[i] : t[i]);
    }
    if (acc >= FAST_IDCT_LIMIT) {
        ReferenceIdct(coef, q, out, stride);
        return;
    }
    int u[64]; // u[k * 8 + row]: output k of the row
    for (int l = 0; l < 8; ++l) {
        Idct1D<int, false>(t[l], t[8 + l], t[16 + l], t[24 + l], t[32 + l], t[40 + l], t[48 + l], t[56 + l],
                           [&u, l](int k, int v) { u[k * 8 + l] = v >> 8; });
    }
    int v[64]; // v[row * 8 + column]
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            v[r * 8 + c] = u[c * 8 + r];
    BYTE px[64];
    for (int l = 0; l < 8; ++l) {
        Idct1D<int, true>(v[l], v[8 + l], v[16 + l], v[24 + l], v[32 + l], v[40 + l], v[48 + l], v[56 + l],
                          [&px, l](int k, int s) { px[k * 8 + l] = Clip((s >> 14) + 128); });
    }
    for (int r = 0; r < 8; ++r)
        memcpy(out + r * stride, px + r * 8, 8);
}

// The same code built for the x86-64 baseline (SSE2) and for AVX2.
JPEG_VECTORIZE void FastIdctSse2(const int16_t* coef, const int* q, const int16_t*, BYTE* out, size_t stride)
{
    FastIdctBody(coef, q, out, stride);
}

#if defined(__x86_64__)
// Eight 32-bit lanes; the 1-D pass runs on them as on plain integers.
typedef int V8SI __attribute__((vector_size(32)));

__attribute__((target("avx2"))) inline void Transpose8x8(__m256i* r)
{
    __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]), t1 = _mm256_unpackhi_epi32(r[0], r[1]);
    __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]), t3 = _mm256_unpackhi_epi32(r[2], r[3]);
    __m256i t4 = _mm256_unpacklo_epi32(r[4], r[5]), t5 = _mm256_unpackhi_epi32(r[4], r[5]);
    __m256i t6 = _mm256_unpacklo_epi32(r[6], r[7]), t7 = _mm256_unpackhi_epi32(r[6], r[7]);
    __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
    __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
    __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
    __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
    r[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
    r[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
    r[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
    r[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
    r[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
    r[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
    r[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
    r[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

// Eight rows of eight samples, row k in the 32-bit lanes of px[k].
__attribute__((target("avx2"), always_inline)) inline void StorePixelRows(const __m256i* px, BYTE* out, size_t stride)
{
    // Unrolled, so that px stays in registers.
    _Pragma("GCC unroll 4") for (int k = 0; k < 8; k += 2) {
        // Saturating packs clamp as Clip does; packs_epi32 interleaves the
        // halves, so row k lands in dwords 0 and 2, row k + 1 in 1 and 3.
        __m256i x = _mm256_packs_epi32(px[k], px[k + 1]);
        x = _mm256_packus_epi16(x, x);
        x = _mm256_permutevar8x32_epi32(x, _mm256_setr_epi32(0, 4, 1, 5, 0, 0, 0, 0));
        __m128i b = _mm256_castsi256_si128(x);
        _mm_storel_epi64((__m128i*)(out + k * stride), b);
        _mm_storel_epi64((__m128i*)(out + (k + 1) * stride), _mm_srli_si128(b, 8));
    }
}

__attribute__((target("avx2"), noinline)) void FastIdctAvx2(const int16_t* coef, const int* q, const int16_t*, BYTE* out, size_t stride)
{
    V8SI t[8];
    __m256i acc = _mm256_setzero_si256();
    for (int k = 0; k < 8; ++k) {
        __m256i c = _mm256_cvtepi16_epi32(_mm_loadu_si128((const __m128i*)(coef + 8 * k)));
        __m256i v = _mm256_mullo_epi32(c, _mm256_loadu_si256((const __m256i*)(q + 8 * k)));
        acc = _mm256_or_si256(acc, _mm256_abs_epi32(v));
        t[k] = (V8SI)v;
    }
    // Any lane at or above the limit: the reference takes the block.
    __m256i over = _mm256_cmpgt_epi32(acc, _mm256_set1_epi32(FAST_IDCT_LIMIT - 1));
    if (!_mm256_testz_si256(over, over)) {
        ReferenceIdct(coef, q, out, stride);
        return;
    }
    __m256i u[8]; // u[k]: output k of every row
    Idct1D<V8SI, false>(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7],
                        [&u](int k, const V8SI& v) { u[k] = (__m256i)(v >> 8); });
    Transpose8x8(u); // u[r]: row r
    V8SI v[8];
    for (int k = 0; k < 8; ++k)
        v[k] = (V8SI)u[k];
    V8SI px[8];
    Idct1D<V8SI, true>(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7],
                       [&px](int k, const V8SI& s) { px[k] = (s >> 14) + 128; });
    StorePixelRows((const __m256i*)px, out, stride);
}

// Lanes 0 .. 7 of a and b as eight (a, b) pairs of 16-bit values, one per
// 32-bit lane, for _mm256_madd_epi16.
__attribute__((target("avx2"))) inline __m256i Pairs16(const __m128i& a, const __m128i& b)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi16(a, b)), _mm_unpackhi_epi16(a, b), 1);
}

// The weights (a, b) in every 32-bit lane.
__attribute__((target("avx2"))) inline __m256i Weights16(int a, int b)
{
    return _mm256_set1_epi32((int)((uint32_t)(uint16_t)a | ((uint32_t)(uint16_t)b << 16)));
}

// A rotation's multiply-add, rounded and shifted as the pass needs.
template <bool bColumn>
__attribute__((target("avx2"), always_inline)) inline V8SI Rotation16(const __m256i& pair, int wa, int wb)
{
    V8SI v = (V8SI)_mm256_madd_epi16(pair, Weights16(wa, wb));
    return bColumn ? (v + 4) >> 3 : v;
}

// The 1-D pass of Idct1D on eight lanes of 16-bit inputs, each rotation one
// multiply-add of a pair: w7 (c1 + c7) + (w1 - w7) c1 is w1 c1 + w7 c7, and
// so on. Within 32 bits both give the same integers.
template <bool bColumn, class STORE>
__attribute__((target("avx2"), always_inline)) inline void Idct1D16(const __m128i* c, STORE store)
{
    constexpr int w1 = 2841, w2 = 2676, w3 = 2408, w5 = 1609, w6 = 1108, w7 = 565;
    constexpr int scale = bColumn ? 256 : 2048;
    __m256i p04 = Pairs16(c[0], c[4]), p17 = Pairs16(c[1], c[7]), p53 = Pairs16(c[5], c[3]),
            p26 = Pairs16(c[2], c[6]);
    const int bias = bColumn ? 8192 : 128;
    V8SI x8 = (V8SI)_mm256_madd_epi16(p04, Weights16(scale, scale)) + bias;
    V8SI x0 = (V8SI)_mm256_madd_epi16(p04, Weights16(scale, -scale)) + bias;
    V8SI x2 = Rotation16<bColumn>(p26, w6, -w2), x3 = Rotation16<bColumn>(p26, w2, w6),
         x4 = Rotation16<bColumn>(p17, w1, w7), x5 = Rotation16<bColumn>(p17, w7, -w1),
         x6 = Rotation16<bColumn>(p53, w5, w3), x7 = Rotation16<bColumn>(p53, w3, -w5);
    Idct1DButterflies<V8SI>(x0, x2, x3, x4, x5, x6, x7, x8, store);
}

// The IDCT in 16-bit lanes: dequantisation and each rotation as 16-bit
// multiplies into 32-bit sums. Blocks whose products or row outputs do not
// fit 16 bits go to the 32-bit lanes or the reference.
__attribute__((target("avx2"))) void FastIdctAvx2x16(const int16_t* coef, const int* q, const int16_t* q16, BYTE* out,
                                                     size_t stride)
{
    __m128i t[8];
    __m256i bad = _mm256_setzero_si256();
    _Pragma("GCC unroll 8") for (int k = 0; k < 8; k += 2) {
        __m256i c = _mm256_loadu_si256((const __m256i*)(coef + 8 * k));
        __m256i m = _mm256_loadu_si256((const __m256i*)(q16 + 8 * k));
        __m256i lo = _mm256_mullo_epi16(c, m), hi = _mm256_mulhi_epi16(c, m);
        // The product fits 16 bits and lies within the fast IDCT's limit.
        bad = _mm256_or_si256(bad, _mm256_xor_si256(hi, _mm256_srai_epi16(lo, 15)));
        bad = _mm256_or_si256(bad, _mm256_subs_epu16(_mm256_abs_epi16(lo), _mm256_set1_epi16(FAST_IDCT_LIMIT - 1)));
        t[k] = _mm256_castsi256_si128(lo);
        t[k + 1] = _mm256_extracti128_si256(lo, 1);
    }
    if (!_mm256_testz_si256(bad, bad)) {
        ReferenceIdct(coef, q, out, stride);
        return;
    }
    __m256i u[8]; // u[k]: output k of every row
    V8SI wide = {}; // any bit above 16 of an output offset by 2^15
    Idct1D16<false>(t, [&u, &wide](int k, const V8SI& v) {
        V8SI o = v >> 8;
        u[k] = (__m256i)o;
        wide |= o + 0x8000;
    });
    if (!_mm256_testz_si256((__m256i)wide, _mm256_set1_epi32((int)0xFFFF0000u))) {
        FastIdctAvx2(coef, q, q16, out, stride);
        return;
    }
    __m128i m[8];
    _Pragma("GCC unroll 8") for (int k = 0; k < 8; k += 2) {
        __m256i x = _mm256_permute4x64_epi64(_mm256_packs_epi32(u[k], u[k + 1]), 0xD8);
        m[k] = _mm256_castsi256_si128(x);
        m[k + 1] = _mm256_extracti128_si256(x, 1);
    }
    // Transposed: v[r] holds row r's outputs, the column pass's input r.
    __m128i a[8], b[8], v[8];
    _Pragma("GCC unroll 8") for (int k = 0; k < 8; k += 2) {
        a[k] = _mm_unpacklo_epi16(m[k], m[k + 1]);
        a[k + 1] = _mm_unpackhi_epi16(m[k], m[k + 1]);
    }
    _Pragma("GCC unroll 8") for (int k = 0; k < 8; k += 4) {
        b[k] = _mm_unpacklo_epi32(a[k], a[k + 2]);
        b[k + 1] = _mm_unpackhi_epi32(a[k], a[k + 2]);
        b[k + 2] = _mm_unpacklo_epi32(a[k + 1], a[k + 3]);
        b[k + 3] = _mm_unpackhi_epi32(a[k + 1], a[k + 3]);
    }
    _Pragma("GCC unroll 8") for (int k = 0; k < 4; ++k) {
        v[2 * k] = _mm_unpacklo_epi64(b[k], b[k + 4]);
        v[2 * k + 1] = _mm_unpackhi_epi64(b[k], b[k + 4]);
    }
    __m256i px[8];
    Idct1D16<true>(v, [&px](int k, const V8SI& s) { px[k] = (__m256i)((s >> 14) + 128); });
    StorePixelRows(px, out, stride);
}
#endif

using PFNIDCT = void (*)(const int16_t*, const int*, const int16_t*, BYTE*, size_t);

PFNIDCT ChooseIdct()
{
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        return FastIdctAvx2x16;
#endif
    return FastIdctSse2;
}

const PFNIDCT g_pfnFastIdct = ChooseIdct();

// One block's samples at out from its coefficients (transposed layout);
// bAc false when only its DC term is set.
inline void IdctBlock(const int16_t* coef, bool bAc, const int* q, const int16_t* q16, BYTE* out, size_t stride,
                      bool bScalar)
{
    if (!bAc) {
        // The row and column passes of a lone DC term give one flat value.
        BYTE v = ClipWide((((int64_t)coef[0] * q[0] * 8 + 32) >> 6) + 128);
        for (int y = 0; y < 8; ++y, out += stride)
            memset(out, v, 8);
        return;
    }
    if (bScalar)
        ReferenceIdct(coef, q, out, stride);
    else
        g_pfnFastIdct(coef, q, q16, out, stride);
}

// ---- entropy decoding ------------------------------------------------------------

// The zig-zag order into the transposed layout.
constexpr BYTE ZigZagTransposed(int k)
{
    return (BYTE)(((kZigZag[k] & 7) << 3) | (kZigZag[k] >> 3));
}

struct tagZIGZAGT {
    BYTE v[64];
    constexpr tagZIGZAGT() : v()
    {
        for (int k = 0; k < 64; ++k)
            v[k] = ZigZagTransposed(k);
    }
};
constexpr tagZIGZAGT kZigZagT;

// Decodes one block's quantised coefficients into coef (transposed
// layout); 1 when it has an AC term, 0 when not, -1 on a syntax error.
inline int DecodeCoefficients(tagJPEGBITS& j, const tagJPEGHUFF* huff, tagJPEGCOMPONENT& c, int16_t* coef)
{
#if defined(__x86_64__)
    // Eight stores written out: memset of this size, or a loop of them,
    // becomes a slow string instruction.
    __m128i* p = (__m128i*)coef;
    const __m128i z = _mm_setzero_si128();
    _mm_storeu_si128(p, z), _mm_storeu_si128(p + 1, z), _mm_storeu_si128(p + 2, z), _mm_storeu_si128(p + 3, z);
    _mm_storeu_si128(p + 4, z), _mm_storeu_si128(p + 5, z), _mm_storeu_si128(p + 6, z), _mm_storeu_si128(p + 7, z);
#else
    memset(coef, 0, 64 * sizeof(int16_t));
#endif
    FillBits(j, 32);
    int s = DecodeSymbol(j, huff[c.iDCTab]);
    if (s < 0 || s > 11)
        return -1;
    int diff = s ? ReceiveExtend(j, s) : 0;
    // Sixteen-bit prediction, as the coefficients of this format are.
    c.iDCPred = (int16_t)(uint16_t)(c.iDCPred + diff);
    coef[0] = (int16_t)c.iDCPred;

    const tagJPEGHUFF& h = huff[c.iACTab];
    int k = 0, bAc = 0;
    do {
        FillBits(j, 32);
        int32_t fast = h.FastAc[PeekFast(j)];
        if (fast) {
            Consume(j, fast & 0xFF);
            k += ((fast >> 8) & 0xFF) + 1;
            if (k > 63)
                return -1;
            coef[kZigZagT.v[k]] = (int16_t)(fast >> 16);
            bAc = 1;
            continue;
        }
        int code = DecodeSymbol(j, h);
        if (code <= 0) {
            if (code < 0)
                return -1;
            break;
        }
        int size = code & 15;
        if (!size && code != 0xF0)
            return -1;
        k += (code >> 4) + 1;
        if (k > 63)
            return -1;
        if (size) {
            coef[kZigZagT.v[k]] = (int16_t)ReceiveExtend(j, size);
            bAc = 1;
        }
    } while (k < 63);
    return bAc;
}

// The samples of MCU row mby from its coefficients, in the order the scan
// stores them.
void IdctMcuRow(const tagJPEGCONTEXT& j, int mby, const int16_t* coef, const BYTE* flags)
{
    const auto& d = j.Idct;
    const bool bScalar = d.bScalar;
    for (int mbx = 0; mbx < d.iMbWidth; ++mbx) {
        for (int i = 0; i < d.nComponents; ++i) {
            const auto& c = d.Comp[i];
            const int* q = d.QTabT[c.iQTab];
            const int16_t* q16 = d.QTab16T[c.iQTab];
            for (int sby = 0; sby < c.iSsy; ++sby) {
                size_t row = (size_t)(((mby * c.iSsy + sby) * 8) & c.iRowMask);
                for (int sbx = 0; sbx < c.iSsx; ++sbx, coef += 64, ++flags) {
                    size_t col = (size_t)((mbx * c.iSsx + sbx) * 8);
                    IdctBlock(coef, *flags, q, q16, c.pPixels + row * c.iStride + col, (size_t)c.iStride, bScalar);
                }
            }
        }
    }
}

int IdctSlotJob(tagJPEGCONTEXT& j, int iSlot)
{
    size_t n = (size_t)iSlot * j.Idct.nRowBlocks;
    IdctMcuRow(j, j.SlotRow[iSlot], j.Idct.pCoef + n * 64, j.Idct.pFlags + n);
    return JPEG_OK;
}

// ---- workers ---------------------------------------------------------------
// Entropy decoding is serial; the IDCT of finished MCU rows, and then the
// upsampling and colour of bands of the image, run on a few workers started
// once and kept. Jobs are small numbers (a slot of coefficients, a band) on a
// bounded queue; the decode waits for a slot to be free before filling it
// again, and for every job before it moves on.

constexpr int MAX_WORKERS = 8;
// Jobs 0 .. 31 are IDCT slots, BAND_JOB + i is colour band i.
constexpr int BAND_JOB = 32;
constexpr int MAX_BANDS = 64;
constexpr int MAX_JOBS = BAND_JOB + MAX_BANDS;
// Below this many pixels handing work over costs about what it saves (more
// so on a machine whose cores are busy with other work).
constexpr size_t WORKER_MIN_PIXELS = 4 * 1024 * 1024;

struct tagJPEGPOOL {
    std::mutex Lock;
    std::condition_variable WorkReady, JobDone;
    int nWorkers;
    int Queue[MAX_JOBS];
    unsigned iHead, iTail; // queue positions (both only grow)
    int nPending;          // queued or running
    int iResult;           // the first failure of a job since ResetJobResult
    bool bBusy[MAX_JOBS];
};

// Never destroyed: the workers still wait on it while the program exits.
tagJPEGPOOL& g_Pool = *new tagJPEGPOOL();

int RunJob(tagJPEGCONTEXT& j, int iJob);

// Takes the next queued job and runs it with the lock released; false when
// none is queued.
bool RunQueuedJob(tagJPEGPOOL& p, std::unique_lock<std::mutex>& lock)
{
    if (p.iHead == p.iTail)
        return false;
    int job = p.Queue[p.iHead++ % MAX_JOBS];
    lock.unlock();
    int rc = RunJob(g_Jpeg, job);
    lock.lock();
    if (rc && !p.iResult)
        p.iResult = rc;
    p.bBusy[job] = false;
    --p.nPending;
    p.JobDone.notify_all();
    return true;
}

DWORD WorkerProc(void*)
{
    tagJPEGPOOL& p = g_Pool;
    std::unique_lock<std::mutex> lock(p.Lock);
    for (;;)
        if (!RunQueuedJob(p, lock))
            p.WorkReady.wait(lock);
}

// The number of workers, started on first use; 0 on one core or when no
// thread starts.
int StartWorkers()
{
    tagJPEGPOOL& p = g_Pool;
    if (p.nWorkers)
        return p.nWorkers;
    unsigned n = std::thread::hardware_concurrency();
    n = n > 1 ? n - 1 : 0;
    n = n > MAX_WORKERS ? MAX_WORKERS : n;
    while ((unsigned)p.nWorkers < n && StartThread(WorkerProc, nullptr))
        ++p.nWorkers;
    return p.nWorkers;
}

void ResetJobResult()
{
    std::lock_guard<std::mutex> lock(g_Pool.Lock);
    g_Pool.iResult = JPEG_OK;
}

// Queues job iJob (below MAX_JOBS), which must not be queued or running.
void PushJob(int iJob)
{
    tagJPEGPOOL& p = g_Pool;
    {
        std::lock_guard<std::mutex> lock(p.Lock);
        p.bBusy[iJob] = true;
        ++p.nPending;
        p.Queue[p.iTail++ % MAX_JOBS] = iJob;
    }
    p.WorkReady.notify_one();
}

// The waits run queued jobs themselves rather than sleep: on a busy machine
// the workers may get no core for a while.
void WaitForJob(int iJob)
{
    tagJPEGPOOL& p = g_Pool;
    std::unique_lock<std::mutex> lock(p.Lock);
    while (p.bBusy[iJob])
        if (!RunQueuedJob(p, lock))
            p.JobDone.wait(lock);
}

// Waits for every queued job; the first failure among them.
int WaitForAllJobs()
{
    tagJPEGPOOL& p = g_Pool;
    std::unique_lock<std::mutex> lock(p.Lock);
    while (p.nPending)
        if (!RunQueuedJob(p, lock))
            p.JobDone.wait(lock);
    return p.iResult;
}

// ---- segments ---------------------------------------------------------------

// Reads the length of the segment at pPos into nLength (payload only).
int ReadLength(tagJPEGCONTEXT& j)
{
    if (j.nSize < 2)
        return JPEG_SYNTAX_ERROR;
    size_t len = (size_t)Read16(j.pPos);
    if (len < 2 || len > j.nSize)
        return JPEG_SYNTAX_ERROR;
    j.pPos += 2;
    j.nSize -= 2;
    j.nLength = len - 2;
    return JPEG_OK;
}

void SkipSegment(tagJPEGCONTEXT& j)
{
    j.pPos += j.nLength;
    j.nSize -= j.nLength;
    j.nLength = 0;
}

bool IsPowerOf2(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

int DecodeFrame(tagJPEGCONTEXT& j)
{
    if (j.bFrame)
        return JPEG_SYNTAX_ERROR;
    j.bFrame = true;
    const BYTE* p = j.pPos;
    size_t n = j.nLength;
    if (n < 6)
        return JPEG_SYNTAX_ERROR;
    if (p[0] != 8)
        return JPEG_UNSUPPORTED;
    j.iHeight = Read16(p + 1);
    j.iWidth = Read16(p + 3);
    j.nComponents = p[5];
    if (j.nComponents != 1 && j.nComponents != 3)
        return JPEG_UNSUPPORTED;
    if (n < 6 + 3 * (size_t)j.nComponents)
        return JPEG_SYNTAX_ERROR;
    if (!j.iWidth || !j.iHeight)
        return JPEG_SYNTAX_ERROR;
    if ((DWORD)j.iWidth > RAWIMAGE_MAX_SIDE || (DWORD)j.iHeight > RAWIMAGE_MAX_SIDE)
        return JPEG_UNSUPPORTED;
    p += 6;
    int ssxMax = 0, ssyMax = 0;
    for (int i = 0; i < j.nComponents; ++i, p += 3) {
        tagJPEGCOMPONENT& c = j.Comp[i];
        c.iId = p[0];
        c.iSsx = p[1] >> 4;
        c.iSsy = p[1] & 15;
        if (!c.iSsx || !c.iSsy)
            return JPEG_SYNTAX_ERROR;
        if (!IsPowerOf2(c.iSsx) || !IsPowerOf2(c.iSsy))
            return JPEG_UNSUPPORTED;
        c.iQTab = p[2];
        if (c.iQTab & 0xFC)
            return JPEG_SYNTAX_ERROR;
    }
    if (j.nComponents == 1)
        j.Comp[0].iSsx = j.Comp[0].iSsy = 1;
    for (int i = 0; i < j.nComponents; ++i) {
        ssxMax = j.Comp[i].iSsx > ssxMax ? j.Comp[i].iSsx : ssxMax;
        ssyMax = j.Comp[i].iSsy > ssyMax ? j.Comp[i].iSsy : ssyMax;
    }
    j.iMbSizeX = ssxMax * 8;
    j.iMbSizeY = ssyMax * 8;
    j.iMbWidth = (j.iWidth + j.iMbSizeX - 1) / j.iMbSizeX;
    j.iMbHeight = (j.iHeight + j.iMbSizeY - 1) / j.iMbSizeY;
    for (int i = 0; i < j.nComponents; ++i) {
        tagJPEGCOMPONENT& c = j.Comp[i];
        c.iWidth = (j.iWidth * c.iSsx + ssxMax - 1) / ssxMax;
        c.iHeight = (j.iHeight * c.iSsy + ssyMax - 1) / ssyMax;
        c.iStride = j.iMbWidth * 8 * c.iSsx;
        // The upsampling filter needs three samples in each doubled direction.
        if ((c.iWidth < 3 && c.iSsx != ssxMax) || (c.iHeight < 3 && c.iSsy != ssyMax))
            return JPEG_UNSUPPORTED;
    }
    if (j.nComponents == 3) {
        j.pRgb = (BYTE*)AllocMemory((size_t)j.iWidth * j.iHeight * 3);
        if (!j.pRgb)
            return JPEG_OUT_OF_MEMORY;
    }
    SkipSegment(j);
    return JPEG_OK;
}

int DecodeHuffmanTables(tagJPEGCONTEXT& j)
{
    const BYTE* p = j.pPos;
    size_t n = j.nLength;
    while (n >= 17) {
        int i = p[0];
        if (i & 0xEC)
            return JPEG_SYNTAX_ERROR;
        if (i & 0x02)
            return JPEG_UNSUPPORTED;
        i = ((i >> 3) | i) & 3; // DC 0, 1; AC 2, 3
        BYTE counts[16];
        memcpy(counts, p + 1, 16);
        p += 17;
        n -= 17;
        tagJPEGHUFF& h = j.Huff[i];
        memset(&h, 0, sizeof(h));
        // Codes in canonical order fill the 16-bit code space from 0; what
        // is left after the last one is no code.
        uint32_t pos = 0;
        int nSymbols = 0;
        for (int len = 1; len <= 16; ++len) {
            int count = counts[len - 1];
            uint32_t spread = 1u << (16 - len);
            if (n < (size_t)count)
                return JPEG_SYNTAX_ERROR;
            if (pos + count * spread > 65536)
                return JPEG_SYNTAX_ERROR;
            h.First[len] = (uint16_t)nSymbols;
            for (int s = 0; s < count; ++s, pos += spread) {
                BYTE sym = p[s];
                h.Symbols[nSymbols++] = sym;
                if (len > FAST_BITS)
                    continue;
                int first = (int)(pos >> (16 - FAST_BITS)), nFast = 1 << (FAST_BITS - len);
                for (int f = 0; f < nFast; ++f) {
                    h.Fast[first + f] = (uint16_t)((len << 8) | sym);
                    // The coefficient too when its extra bits follow within the look-up.
                    int size = sym & 15;
                    if (!(i & 2) || !size || len + size > FAST_BITS)
                        continue;
                    int bits = (f >> (FAST_BITS - len - size)) & ((1 << size) - 1);
                    int v = bits < (1 << (size - 1)) ? bits + 1 - (1 << size) : bits;
                    h.FastAc[first + f] = (int32_t)((uint32_t)v << 16) | ((sym >> 4) << 8) | (len + size);
                }
            }
            h.PosEnd[len] = pos;
            p += count;
            n -= count;
        }
    }
    if (n)
        return JPEG_SYNTAX_ERROR;
    SkipSegment(j);
    return JPEG_OK;
}

int DecodeQuantTables(tagJPEGCONTEXT& j)
{
    const BYTE* p = j.pPos;
    size_t n = j.nLength;
    while (n >= 65) {
        int id = p[0];
        if (id & 0xFC) // 16-bit tables and ids above 3
            return JPEG_SYNTAX_ERROR;
        j.iQTabDefined |= 1 << id;
        memcpy(j.QTab[id], p + 1, 64);
        p += 65;
        n -= 65;
    }
    if (n)
        return JPEG_SYNTAX_ERROR;
    SkipSegment(j);
    return JPEG_OK;
}

int DecodeRestartInterval(tagJPEGCONTEXT& j)
{
    if (j.nLength < 2)
        return JPEG_SYNTAX_ERROR;
    j.iRstInterval = Read16(j.pPos);
    SkipSegment(j);
    return JPEG_OK;
}

void ConvertReadyRows(tagJPEGCONTEXT& j, int mby);
bool StartScanConverter(tagJPEGCONTEXT& j);
void PlanBands(tagJPEGCONTEXT& j);

// Queues the colour bands whose sources lie in the first nDone MCU rows.
void PushReadyBands(tagJPEGCONTEXT& j, int nDone)
{
    while (j.iNextBand < j.nBands && j.BandNeeds[j.iNextBand] <= nDone)
        PushJob(BAND_JOB + j.iNextBand++);
}

// The MCUs of the scan; each finished MCU row goes to the IDCT, on a worker
// when there are any, while the next one is decoded into another slot.
int DecodeMcus(tagJPEGCONTEXT& j)
{
    int mbx = 0, mby = 0, rstCount = j.iRstInterval, nextRst = 0, slot = 0;
    tagJPEGBITS bits = {j.pPos, j.nSize, 0, 0, 0, false};
    int16_t* coef = j.Idct.pCoef;
    BYTE* flags = j.Idct.pFlags;
    for (;;) {
        for (int i = 0; i < j.nComponents; ++i) {
            tagJPEGCOMPONENT& c = j.Comp[i];
            for (int b = c.iSsx * c.iSsy; b > 0; --b, coef += 64, ++flags) {
                int rc = DecodeCoefficients(bits, j.Huff, c, coef);
                if (rc < 0)
                    return JPEG_SYNTAX_ERROR;
                *flags = (BYTE)rc;
                if (BitsOverrun(bits))
                    return JPEG_SYNTAX_ERROR;
            }
        }
        if (++mbx >= j.iMbWidth) {
            j.SlotRow[slot] = mby;
            if (j.Idct.bWorkers) {
                PushJob(slot);
                slot = (slot + 1) % j.Idct.nSlots;
                WaitForJob(slot);
                // Slots are waited for in turn: every row before the one
                // that last held this slot is done.
                PushReadyBands(j, mby + 2 - j.Idct.nSlots);
            } else {
                IdctSlotJob(j, slot);
                // Colour while the rows are still in the cache.
                if (j.pConv)
                    ConvertReadyRows(j, mby);
            }
            coef = j.Idct.pCoef + (size_t)slot * j.Idct.nRowBlocks * 64;
            flags = j.Idct.pFlags + (size_t)slot * j.Idct.nRowBlocks;
            mbx = 0;
            if (++mby >= j.iMbHeight)
                return JPEG_END_OF_SCAN;
        }
        if (j.iRstInterval && !--rstCount) {
            Consume(bits, bits.nBufBits & 7);
            int marker = GetBits(bits, 16);
            if (BitsOverrun(bits) || (marker & 0xFFF8) != 0xFFD0 || (marker & 7) != nextRst)
                return JPEG_SYNTAX_ERROR;
            nextRst = (nextRst + 1) & 7;
            rstCount = j.iRstInterval;
            for (int i = 0; i < 3; ++i)
                j.Comp[i].iDCPred = 0;
        }
    }
}

// MCU rows of each plane kept while the colour follows the scan on one
// thread: a power of two, and more than the two MCU rows the upsampling of
// the next output rows can reach back into (see ReadyRows).
constexpr int RING_MCU_ROWS = 4;

// The planes, whole or (bRing) as rings of RING_MCU_ROWS MCU rows, which stay
// in the cache and need no fresh pages per image; false without memory.
bool AllocPlanes(tagJPEGCONTEXT& j, bool bRing)
{
    for (int i = 0; i < j.nComponents; ++i) {
        tagJPEGCOMPONENT& c = j.Comp[i];
        int rows = 8 * c.iSsy * (bRing && j.iMbHeight > RING_MCU_ROWS ? RING_MCU_ROWS : j.iMbHeight);
        c.iRowMask = bRing && j.iMbHeight > RING_MCU_ROWS ? rows - 1 : -1;
        c.pPixels = (BYTE*)AllocMemory((size_t)c.iStride * rows);
        if (!c.pPixels)
            return false;
    }
    return true;
}

int DecodeScan(tagJPEGCONTEXT& j)
{
    if (!j.bFrame)
        return JPEG_SYNTAX_ERROR;
    const BYTE* p = j.pPos;
    if (j.nLength < 4 + 2 * (size_t)j.nComponents)
        return JPEG_SYNTAX_ERROR;
    if (p[0] != j.nComponents)
        return JPEG_UNSUPPORTED;
    ++p;
    for (int i = 0; i < j.nComponents; ++i, p += 2) {
        tagJPEGCOMPONENT& c = j.Comp[i];
        if (p[0] != c.iId)
            return JPEG_SYNTAX_ERROR;
        if (p[1] & 0xEE)
            return JPEG_SYNTAX_ERROR;
        c.iDCTab = p[1] >> 4;
        c.iACTab = (p[1] & 1) | 2;
        if (!(j.iQTabDefined & (1 << c.iQTab)))
            return JPEG_SYNTAX_ERROR;
    }
    if (p[0] != 0 || p[1] != 63 || p[2] != 0)
        return JPEG_UNSUPPORTED;
    SkipSegment(j);

    auto& d = j.Idct;
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 64; ++k)
            d.QTab16T[t][kZigZagT.v[k]] = (int16_t)(d.QTabT[t][kZigZagT.v[k]] = j.QTab[t][k]);
    d.bScalar = g_iJpegPath == JPEG_PATH_SCALAR;
    d.bWorkers = false;
    if (g_iJpegPath == JPEG_PATH_WORKERS ||
        (g_iJpegPath == JPEG_PATH_BEST && (size_t)j.iWidth * j.iHeight >= WORKER_MIN_PIXELS))
        d.bWorkers = StartWorkers() > 0;
    // The scalar path keeps the plain order: all planes, then colour.
    const bool bScanConverter = j.nComponents == 3 && !d.bScalar && !d.bWorkers;
    if (!AllocPlanes(j, bScanConverter))
        return JPEG_OUT_OF_MEMORY;
    int nBlocks = 0;
    d.nComponents = j.nComponents;
    d.iMbWidth = j.iMbWidth;
    for (int i = 0; i < j.nComponents; ++i) {
        const tagJPEGCOMPONENT& c = j.Comp[i];
        nBlocks += c.iSsx * c.iSsy;
        d.Comp[i] = {c.pPixels, c.iStride, c.iSsx, c.iSsy, c.iQTab, c.iRowMask};
    }
    d.nRowBlocks = nBlocks * j.iMbWidth;
    d.nSlots = d.bWorkers ? 2 * g_Pool.nWorkers + 2 : 1;
    d.pCoef = (int16_t*)AllocMemory((size_t)d.nSlots * d.nRowBlocks * 64 * sizeof(int16_t));
    d.pFlags = (BYTE*)AllocMemory((size_t)d.nSlots * d.nRowBlocks);
    if (!d.pCoef || !d.pFlags)
        return JPEG_OUT_OF_MEMORY;
    if (!d.bWorkers) {
        if (bScanConverter && !StartScanConverter(j))
            return JPEG_OUT_OF_MEMORY;
        return DecodeMcus(j);
    }
    ResetJobResult();
    if (j.nComponents == 3)
        PlanBands(j);
    int rc = DecodeMcus(j);
    // Every worker is done with the planes before anything else touches them.
    WaitForAllJobs();
    return rc;
}

// ---- upsampling and colour ---------------------------------------------------------
// A subsampled component is doubled horizontally until it is as wide as the
// image, then vertically until it is as high. The doubling filter, with
// c(x) = (x + 64) >> 7 clamped, on a line s0 .. s(n-1) and its last samples
// t1, t2, t3 (last first):
//   outputs 0, 1, 2:        c(139 s0 - 11 s1), c(104 s0 + 27 s1 - 3 s2), c(28 s0 + 109 s1 - 9 s2)
//   outputs 2i + 3, 2i + 4: c(-9 s(i) + 111 s(i+1) + 29 s(i+2) - 3 s(i+3)) and the mirror taps
//   last three outputs:     c(28 t1 + 109 t2 - 9 t3), c(104 t1 + 27 t2 - 3 t3), c(139 t1 - 11 t2)
// Horizontally t1 .. t3 are the component's own last samples, not the MCU
// padding after them, which holds no colour of the picture. The rows are made on demand while the
// colour conversion walks down the image, so no doubled plane is stored:
// each vertical level keeps the last four rows it made.

// The filters' sums lie in [-3060, 35700]: offset by 24 x 128 and the
// rounding 64 they fit 16 unsigned bits exactly, so c() of a sum is
// Cf16(sum + 3136) computed modulo 2^16, which vectorises in 16-bit lanes.
constexpr int FILTER_BIAS = 24 * 128 + 64;

inline BYTE Cf16(unsigned t)
{
    int v = (int)((t & 0xFFFF) >> 7) - 24;
    return (BYTE)(v < 0 ? 0 : (v > 255 ? 255 : v));
}

inline uint16_t Taps(uint16_t ka, int a, uint16_t kb, int b, uint16_t kc, int c, uint16_t kd, int d)
{
    return (uint16_t)(ka * a + kb * b + kc * c + kd * d + FILTER_BIAS);
}

// Chunks of a length the compiler knows let it vectorise at -O2.
constexpr int CHUNK = 16;

// The upsampling and colour loops, built for the baseline and for AVX2 (the
// integer arithmetic gives the same bytes on both).
#if defined(__x86_64__)
#define SIMD_CLONES __attribute__((target_clones("avx2", "default"))) JPEG_VECTORIZE
#else
#define SIMD_CLONES
#endif

// Doubles n >= 3 samples into 2n; the middle outputs of the samples before
// x0 (a multiple of CHUNK) are made already.
SIMD_CLONES void DoubleLineFrom(const BYTE* __restrict in, int n, BYTE* __restrict out, int x0)
{
    const BYTE* end = in + n;
    out[0] = Cf16(Taps(139, in[0], (uint16_t)-11, in[1], 0, 0, 0, 0));
    out[1] = Cf16(Taps(104, in[0], 27, in[1], (uint16_t)-3, in[2], 0, 0));
    out[2] = Cf16(Taps(28, in[0], 109, in[1], (uint16_t)-9, in[2], 0, 0));
    const uint16_t m9 = (uint16_t)-9, m3 = (uint16_t)-3;
    int x = x0;
    for (; x + CHUNK + 3 <= n; x += CHUNK) {
        BYTE odd[CHUNK], even[CHUNK];
        for (int k = 0; k < CHUNK; ++k) {
            const BYTE* p = in + x + k;
            odd[k] = Cf16(Taps(m9, p[0], 111, p[1], 29, p[2], m3, p[3]));
            even[k] = Cf16(Taps(m3, p[0], 29, p[1], 111, p[2], m9, p[3]));
        }
        BYTE* o = out + 2 * x + 3;
        for (int k = 0; k < CHUNK; ++k) {
            o[2 * k] = odd[k];
            o[2 * k + 1] = even[k];
        }
    }
    for (; x + 3 < n; ++x) {
        const BYTE* p = in + x;
        out[2 * x + 3] = Cf16(Taps(m9, p[0], 111, p[1], 29, p[2], m3, p[3]));
        out[2 * x + 4] = Cf16(Taps(m3, p[0], 29, p[1], 111, p[2], m9, p[3]));
    }
    out += 2 * n;
    out[-3] = Cf16(Taps(28, end[-1], 109, end[-2], (uint16_t)-9, end[-3], 0, 0));
    out[-2] = Cf16(Taps(104, end[-1], 27, end[-2], (uint16_t)-3, end[-3], 0, 0));
    out[-1] = Cf16(Taps(139, end[-1], (uint16_t)-11, end[-2], 0, 0, 0, 0));
}

#if defined(__x86_64__)
// Sixteen bytes at p in 16-bit lanes.
__attribute__((target("avx2"), always_inline)) inline __m256i Widen16(const BYTE* p)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128((const __m128i*)p));
}

// c() of filter sums offset by FILTER_BIAS, as Cf16 gives it.
__attribute__((target("avx2"), always_inline)) inline __m256i FilterClamp16(const __m256i& t)
{
    __m256i v = _mm256_sub_epi16(_mm256_srli_epi16(t, 7), _mm256_set1_epi16(24));
    return _mm256_min_epi16(_mm256_max_epi16(v, _mm256_setzero_si256()), _mm256_set1_epi16(255));
}

// The middle outputs of DoubleLineFrom, sixteen samples at a time; the
// samples done.
__attribute__((target("avx2"))) int DoubleMiddleAvx2(const BYTE* __restrict in, int n, BYTE* __restrict out)
{
    const __m256i bias = _mm256_set1_epi16((int16_t)FILTER_BIAS), m9 = _mm256_set1_epi16(-9),
                  m3 = _mm256_set1_epi16(-3), k29 = _mm256_set1_epi16(29), k111 = _mm256_set1_epi16(111);
    int x = 0;
    for (; x + CHUNK + 3 <= n; x += CHUNK) {
        __m256i p0 = Widen16(in + x), p1 = Widen16(in + x + 1), p2 = Widen16(in + x + 2), p3 = Widen16(in + x + 3);
        __m256i odd = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(p0, m9), _mm256_mullo_epi16(p1, k111)),
                                       _mm256_add_epi16(_mm256_mullo_epi16(p2, k29), _mm256_mullo_epi16(p3, m3)));
        __m256i even = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(p0, m3), _mm256_mullo_epi16(p1, k29)),
                                        _mm256_add_epi16(_mm256_mullo_epi16(p2, k111), _mm256_mullo_epi16(p3, m9)));
        odd = FilterClamp16(_mm256_add_epi16(odd, bias));
        even = FilterClamp16(_mm256_add_epi16(even, bias));
        // Per 128-bit lane: eight odd outputs, then the eight even ones.
        __m256i b = _mm256_packus_epi16(odd, even);
        __m128i lo = _mm256_castsi256_si128(b), hi = _mm256_extracti128_si256(b, 1);
        _mm_storeu_si128((__m128i*)(out + 2 * x + 3), _mm_unpacklo_epi8(lo, _mm_srli_si128(lo, 8)));
        _mm_storeu_si128((__m128i*)(out + 2 * x + 19), _mm_unpacklo_epi8(hi, _mm_srli_si128(hi, 8)));
    }
    return x;
}
#endif

// Doubles n >= 3 samples into 2n, the middle through AVX2 when bFast.
void DoubleLine(const BYTE* in, int n, BYTE* out, bool bFast)
{
#if defined(__x86_64__)
    if (bFast) {
        DoubleLineFrom(in, n, out, DoubleMiddleAvx2(in, n, out));
        return;
    }
#endif
    (void)bFast;
    DoubleLineFrom(in, n, out, 0);
}

// out[x] = c(ka a[x] + kb b[x] + kc c[x] + kd d[x]).
SIMD_CLONES void FilterRows(BYTE* __restrict out, int w, const BYTE* __restrict a, int ka, const BYTE* __restrict b, int kb,
                const BYTE* __restrict c, int kc, const BYTE* __restrict d, int kd)
{
    const uint16_t ua = (uint16_t)ka, ub = (uint16_t)kb, uc = (uint16_t)kc, ud = (uint16_t)kd;
    int x = 0;
    for (; x + CHUNK <= w; x += CHUNK)
        for (int k = 0; k < CHUNK; ++k)
            out[x + k] = Cf16(Taps(ua, a[x + k], ub, b[x + k], uc, c[x + k], ud, d[x + k]));
    for (; x < w; ++x)
        out[x] = Cf16(Taps(ua, a[x], ub, b[x], uc, c[x], ud, d[x]));
}

constexpr int MAX_DOUBLINGS = 4; // sampling factors are at most 8 apart

// Rows of one component at the image's size.
struct tagROWSOURCE {
    const BYTE* pPlane;
    int iPlaneWidth, iPlaneHeight, iStride, iRowMask;
    int nH, nV;       // doublings across and down
    int iWidth;       // after the horizontal doublings
    BYTE* pLine[2];   // ping-pong lines of the horizontal doublings
    BYTE* pRing[MAX_DOUBLINGS + 1]; // four rows per level; level 0 = rows doubled across
    int iRingRow[MAX_DOUBLINGS + 1][4];
    bool bFast; // the SIMD doubling
};

const BYTE* SourceRow(tagROWSOURCE& rs, int level, int y);

// Row y of level 0: a plane row doubled across nH times.
const BYTE* AcrossRow(tagROWSOURCE& rs, int y)
{
    const BYTE* in = rs.pPlane + (size_t)(y & rs.iRowMask) * rs.iStride;
    if (!rs.nH)
        return in;
    BYTE* slot = rs.pRing[0] + (size_t)(y & 3) * rs.iWidth;
    int n = rs.iPlaneWidth;
    for (int k = 0; k < rs.nH; ++k) {
        BYTE* out = k == rs.nH - 1 ? slot : rs.pLine[k & 1];
        DoubleLine(in, n, out, rs.bFast);
        n *= 2;
        in = out;
    }
    return slot;
}

// Row y of a level doubled down from the level above it.
void MakeDownRow(tagROWSOURCE& rs, int level, int y, BYTE* out)
{
    const int h = rs.iPlaneHeight << (level - 1), w = rs.iWidth;
    auto row = [&](int r) { return SourceRow(rs, level - 1, r); };
    if (y >= 2 * h - 3) {
        const BYTE *t1 = row(h - 3), *t2 = row(h - 2), *t3 = row(h - 1); // fetched in order
        std::swap(t1, t3);
        int k = y - (2 * h - 3);
        if (k == 0)
            FilterRows(out, w, t1, 28, t2, 109, t3, -9, t3, 0);
        else if (k == 1)
            FilterRows(out, w, t1, 104, t2, 27, t3, -3, t3, 0);
        else
            FilterRows(out, w, t1, 139, t2, -11, t2, 0, t2, 0);
    } else if (y < 3) {
        const BYTE *r0 = row(0), *r1 = row(1), *r2 = row(2);
        if (y == 0)
            FilterRows(out, w, r0, 139, r1, -11, r1, 0, r1, 0);
        else if (y == 1)
            FilterRows(out, w, r0, 104, r1, 27, r2, -3, r2, 0);
        else
            FilterRows(out, w, r0, 28, r1, 109, r2, -9, r2, 0);
    } else {
        int i = (y - 3) / 2;
        const BYTE *a = row(i), *b = row(i + 1), *c = row(i + 2), *d = row(i + 3);
        if ((y - 3) % 2 == 0)
            FilterRows(out, w, a, -9, b, 111, c, 29, d, -3);
        else
            FilterRows(out, w, a, -3, b, 29, c, 111, d, -9);
    }
}

// Rows are asked for in rising order at every level, so four cached rows
// per level cover every filter's reach.
const BYTE* SourceRow(tagROWSOURCE& rs, int level, int y)
{
    if (level == 0 && !rs.nH)
        return AcrossRow(rs, y);
    int& cached = rs.iRingRow[level][y & 3];
    BYTE* slot = rs.pRing[level] + (size_t)(y & 3) * rs.iWidth;
    if (cached != y) {
        if (level == 0)
            AcrossRow(rs, y);
        else
            MakeDownRow(rs, level, y, slot);
        cached = y;
    }
    return slot;
}

// Sets up the rows of a component; false without memory. *ppBlock holds the
// caller's block for the rings and lines.
bool InitRowSource(tagROWSOURCE& rs, const tagJPEGCOMPONENT& c, int iWidth, int iHeight, BYTE** ppBlock)
{
    memset(&rs, 0, sizeof(rs));
    rs.pPlane = c.pPixels;
    rs.iPlaneWidth = c.iWidth;
    rs.iPlaneHeight = c.iHeight;
    rs.iStride = c.iStride;
    rs.iRowMask = c.iRowMask;
    while ((c.iWidth << rs.nH) < iWidth)
        ++rs.nH;
    while ((c.iHeight << rs.nV) < iHeight)
        ++rs.nV;
    rs.iWidth = c.iWidth << rs.nH;
    if (rs.nH > MAX_DOUBLINGS || rs.nV > MAX_DOUBLINGS)
        return false;
    size_t w = (size_t)rs.iWidth;
    *ppBlock = (BYTE*)AllocMemory(w * (2 + 4 * (rs.nV + 1)));
    if (!*ppBlock)
        return false;
    rs.pLine[0] = *ppBlock;
    rs.pLine[1] = *ppBlock + w;
    for (int level = 0; level <= rs.nV; ++level) {
        rs.pRing[level] = *ppBlock + w * (2 + 4 * level);
        for (int& r : rs.iRingRow[level])
            r = -1;
    }
    return true;
}

// R = clamp((256 Y + 359 Cr - 45824) >> 8), G = clamp((256 Y - 88 Cb - 183 Cr
// + 34816) >> 8), B = clamp((256 Y + 454 Cb - 57984) >> 8), rewritten with
// whole multiples of 256 taken out of each floor so that what is left fits
// 16 unsigned bits: for example (359 v - 45824) >> 8 = v - 256 + ((103 v
// + 19712) >> 8). Exact for every input; vectorises in 16-bit lanes.
inline void YccToRgb(const BYTE* __restrict py, const BYTE* __restrict pb, const BYTE* __restrict pr, int n,
                     BYTE* __restrict rgb)
{
    BYTE r[CHUNK], g[CHUNK], b[CHUNK];
    for (int k = 0; k < n && k < CHUNK; ++k) {
        int l = py[k], u = pb[k], v = pr[k];
        int rr = l + v - 256 + (uint16_t)(103 * v + 19712) / 256;
        int gg = l - v + (uint16_t)(73 * v - 88 * u + 34816) / 256;
        int bb = l + u - 256 + (uint16_t)(198 * u + 7552) / 256;
        r[k] = Clip(rr);
        g[k] = Clip(gg);
        b[k] = Clip(bb);
    }
    for (int k = 0; k < n && k < CHUNK; ++k) {
        rgb[3 * k] = r[k];
        rgb[3 * k + 1] = g[k];
        rgb[3 * k + 2] = b[k];
    }
}

// Output rows y0 .. y1 - 1 of a colour image.
// Colour rows made in order from the planes, as far as they are decoded.
struct tagJPEGCONVERTER {
    tagROWSOURCE rs[3];
    BYTE* pBlocks[3];
    int y; // the next output row
    bool bFused; // rows through FusedRow where it applies
};

void EndConverter(tagJPEGCONVERTER& cv)
{
    for (BYTE*& b : cv.pBlocks) {
        FreeMemory(b);
        b = nullptr;
    }
}

// False without memory.
bool StartConverter(const tagJPEGCONTEXT& j, tagJPEGCONVERTER& cv, int y)
{
    memset(&cv, 0, sizeof(cv));
    cv.y = y;
#if defined(__x86_64__)
    cv.bFused = !j.Idct.bScalar && __builtin_cpu_supports("avx2");
#endif
    for (int i = 0; i < 3; ++i)
        if (!InitRowSource(cv.rs[i], j.Comp[i], j.iWidth, j.iHeight, &cv.pBlocks[i])) {
            EndConverter(cv);
            return false;
        }
    for (tagROWSOURCE& rs : cv.rs)
        rs.bFast = cv.bFused;
    return true;
}

#if defined(__x86_64__)
// The chroma of one output row for FusedRowAvx2: the component's own row, or
// (bFilter) four rows of the level above it and their vertical taps.
struct tagCHROMAROWS {
    const BYTE* pRow[4];
    int16_t Tap[4];
};

// Sixteen 16-bit lanes of the vertical doubling filter, as FilterRows gives them.
template <bool bFilter>
__attribute__((target("avx2"), always_inline)) inline __m256i ChromaLanes(const BYTE* const* row, const __m256i* tap,
                                                                          int x)
{
    if (!bFilter)
        return Widen16(row[0] + x);
    __m256i t = _mm256_set1_epi16((int16_t)FILTER_BIAS);
    _Pragma("GCC unroll 4") for (int r = 0; r < 4; ++r)
        t = _mm256_add_epi16(t, _mm256_mullo_epi16(Widen16(row[r] + x), tap[r]));
    return FilterClamp16(t);
}

// Shuffles that put byte i of R, G and B at 3 i, 3 i + 1 and 3 i + 2 of
// three 16-byte vectors.
struct tagRGBSHUFFLES {
    alignas(16) BYTE m[3][3][16]; // [output vector][channel][byte]
    constexpr tagRGBSHUFFLES() : m()
    {
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c)
                for (int o = 0; o < 16; ++o)
                    m[k][c][o] = (BYTE)((16 * k + o) % 3 == c ? (16 * k + o) / 3 : 0x80);
    }
};
constexpr tagRGBSHUFFLES kRgbShuffles;

// One output row of n pixels: the vertical doubling of the chroma (when
// bFilter) and YccToRgb in one pass, sixteen pixels at a time, each step's
// arithmetic that of FilterRows and YccToRgb.
template <bool bFilter>
__attribute__((target("avx2"))) void FusedRowAvx2(const BYTE* py, const tagCHROMAROWS& cb, const tagCHROMAROWS& cr,
                                                   int n, BYTE* rgb)
{
    const __m128i* sh = (const __m128i*)kRgbShuffles.m;
    const BYTE *pb[4] = {cb.pRow[0], cb.pRow[1], cb.pRow[2], cb.pRow[3]},
               *pr[4] = {cr.pRow[0], cr.pRow[1], cr.pRow[2], cr.pRow[3]};
    __m256i tb[4], tr[4];
    for (int r = 0; r < 4; ++r) {
        tb[r] = _mm256_set1_epi16(cb.Tap[r]);
        tr[r] = _mm256_set1_epi16(cr.Tap[r]);
    }
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        __m256i l = Widen16(py + x);
        __m256i u = ChromaLanes<bFilter>(pb, tb, x), v = ChromaLanes<bFilter>(pr, tr, x);
        const __m256i m256 = _mm256_set1_epi16(256);
        __m256i rr = _mm256_add_epi16(
            _mm256_sub_epi16(_mm256_add_epi16(l, v), m256),
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(v, _mm256_set1_epi16(103)), _mm256_set1_epi16(19712)), 8));
        __m256i gt = _mm256_sub_epi16(_mm256_mullo_epi16(v, _mm256_set1_epi16(73)), _mm256_mullo_epi16(u, _mm256_set1_epi16(88)));
        __m256i gg = _mm256_add_epi16(_mm256_sub_epi16(l, v),
                                      _mm256_srli_epi16(_mm256_add_epi16(gt, _mm256_set1_epi16((int16_t)34816)), 8));
        __m256i bb = _mm256_add_epi16(
            _mm256_sub_epi16(_mm256_add_epi16(l, u), m256),
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(u, _mm256_set1_epi16(198)), _mm256_set1_epi16(7552)), 8));
        // Saturating packs clamp as Clip does.
        __m256i rg = _mm256_permute4x64_epi64(_mm256_packus_epi16(rr, gg), 0xD8);
        __m128i r = _mm256_castsi256_si128(rg), g = _mm256_extracti128_si256(rg, 1);
        __m128i b = _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(bb, bb), 0xD8));
        _Pragma("GCC unroll 3") for (int k = 0; k < 3; ++k) {
            __m128i o = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(r, sh[3 * k]), _mm_shuffle_epi8(g, sh[3 * k + 1])),
                                     _mm_shuffle_epi8(b, sh[3 * k + 2]));
            _mm_storeu_si128((__m128i*)(rgb + 3 * x + 16 * k), o);
        }
    }
    if (x == n)
        return;
    BYTE ob[CHUNK], orr[CHUNK];
    for (int k = 0; k < n - x; ++k) {
        const tagCHROMAROWS* c[2] = {&cb, &cr};
        BYTE* t[2] = {ob, orr};
        for (int i = 0; i < 2; ++i) {
            const BYTE* const* p = c[i]->pRow;
            const int16_t* w = c[i]->Tap;
            t[i][k] = bFilter ? Cf16(Taps((uint16_t)w[0], p[0][x + k], (uint16_t)w[1], p[1][x + k], (uint16_t)w[2],
                                          p[2][x + k], (uint16_t)w[3], p[3][x + k]))
                              : p[0][x + k];
        }
    }
    YccToRgb(py + x, ob, orr, n - x, rgb + 3 * x);
}
#endif

// The chroma rows of output row y when the component is at the image's
// height (bFilter false) or doubled down once with y away from the top and
// bottom three rows (bFilter true); false for any other row.
bool ChromaRows(tagROWSOURCE& rs, int y, bool bFilter, tagCHROMAROWS& c)
{
    if (!bFilter) {
        c.pRow[0] = SourceRow(rs, 0, y);
        return true;
    }
    const int h = rs.iPlaneHeight;
    if (y < 3 || y >= 2 * h - 3)
        return false;
    int i = (y - 3) / 2;
    static const int16_t kTaps[2][4] = {{-9, 111, 29, -3}, {-3, 29, 111, -9}};
    for (int r = 0; r < 4; ++r) {
        c.pRow[r] = SourceRow(rs, 0, i + r); // in rising order
        c.Tap[r] = kTaps[(y - 3) % 2][r];
    }
    return true;
}

// Output row y in one pass where the sampling allows (the luma at the
// image's size, both chroma components at its height or doubled down once);
// false where ConvertTo's general steps make it.
bool FusedRow(const tagJPEGCONTEXT& j, tagJPEGCONVERTER& cv, int y, BYTE* rgb)
{
#if defined(__x86_64__)
    tagROWSOURCE* rs = cv.rs;
    if (rs[0].nH || rs[0].nV || rs[1].nV != rs[2].nV || rs[1].nV > 1)
        return false;
    bool bFilter = rs[1].nV == 1;
    if (bFilter && (y < 3 || y >= 2 * rs[1].iPlaneHeight - 3 || y >= 2 * rs[2].iPlaneHeight - 3))
        return false;
    tagCHROMAROWS cb = {}, cr = {};
    ChromaRows(rs[1], y, bFilter, cb);
    ChromaRows(rs[2], y, bFilter, cr);
    const BYTE* py = SourceRow(rs[0], 0, y);
    if (bFilter)
        FusedRowAvx2<true>(py, cb, cr, j.iWidth, rgb);
    else
        FusedRowAvx2<false>(py, cb, cr, j.iWidth, rgb);
    return true;
#else
    (void)j, (void)cv, (void)y, (void)rgb;
    return false;
#endif
}

// Makes the output rows up to y1 - 1.
SIMD_CLONES void ConvertTo(const tagJPEGCONTEXT& j, tagJPEGCONVERTER& cv, int y1)
{
    tagROWSOURCE* rs = cv.rs;
    BYTE* rgb = j.pRgb + (size_t)cv.y * j.iWidth * 3;
    for (; cv.y < y1; ++cv.y, rgb += (size_t)j.iWidth * 3) {
        if (cv.bFused && FusedRow(j, cv, cv.y, rgb))
            continue;
        const BYTE* py = SourceRow(rs[0], rs[0].nV, cv.y);
        const BYTE* pb = SourceRow(rs[1], rs[1].nV, cv.y);
        const BYTE* pr = SourceRow(rs[2], rs[2].nV, cv.y);
        int x = 0;
        for (; x + CHUNK <= j.iWidth; x += CHUNK)
            YccToRgb(py + x, pb + x, pr + x, CHUNK, rgb + 3 * x);
        YccToRgb(py + x, pb + x, pr + x, j.iWidth - x, rgb + 3 * x);
    }
}

// The output rows whose sources lie within the first MCU rows up to mby:
// each doubling down reaches at most two rows below half its row, so a
// plane row beyond (y >> nV) + 3 is never needed for output row y.
int ReadyRows(const tagJPEGCONTEXT& j, const tagJPEGCONVERTER& cv, int mby)
{
    int ready = j.iHeight;
    for (int i = 0; i < 3; ++i) {
        const tagJPEGCOMPONENT& c = j.Comp[i];
        int decoded = (mby + 1) * 8 * c.iSsy;
        if (decoded >= c.iHeight)
            continue;
        int rows = decoded > 4 ? (decoded - 4) << cv.rs[i].nV : 0;
        ready = rows < ready ? rows : ready;
    }
    return ready;
}

// The converter that follows the scan on one thread; false without memory.
bool StartScanConverter(tagJPEGCONTEXT& j)
{
    j.pConv = (tagJPEGCONVERTER*)AllocMemory(sizeof(tagJPEGCONVERTER));
    if (j.pConv && StartConverter(j, *j.pConv, 0))
        return true;
    FreeMemory(j.pConv);
    j.pConv = nullptr;
    return false;
}

void ConvertReadyRows(tagJPEGCONTEXT& j, int mby)
{
    ConvertTo(j, *j.pConv, ReadyRows(j, *j.pConv, mby));
}

// Output rows y0 .. y1 - 1 of a colour image.
int ConvertRows(const tagJPEGCONTEXT& j, int y0, int y1)
{
    tagJPEGCONVERTER cv;
    if (!StartConverter(j, cv, y0))
        return JPEG_OUT_OF_MEMORY;
    ConvertTo(j, cv, y1);
    EndConverter(cv);
    return JPEG_OK;
}

int Convert(tagJPEGCONTEXT& j)
{
    if (j.nComponents == 1) {
        // Grey planes are never subsampled (one component counts as 1 x 1).
        tagJPEGCOMPONENT& c = j.Comp[0];
        if (c.iStride != j.iWidth) {
            for (int y = 1; y < j.iHeight; ++y)
                memmove(c.pPixels + (size_t)y * j.iWidth, c.pPixels + (size_t)y * c.iStride, (size_t)j.iWidth);
            c.iStride = j.iWidth;
        }
        return JPEG_OK;
    }
    if (j.pConv) {
        ConvertTo(j, *j.pConv, j.iHeight);
        return JPEG_OK;
    }
    if (!j.Idct.bWorkers)
        return ConvertRows(j, 0, j.iHeight);
    PushReadyBands(j, j.iMbHeight);
    return WaitForAllJobs();
}

// Bands of output rows for the workers, each with its own upsampling rows,
// and the MCU rows each needs decoded first (see ReadyRows).
void PlanBands(tagJPEGCONTEXT& j)
{
    j.iBandRows = 48;
    j.nBands = (j.iHeight + j.iBandRows - 1) / j.iBandRows;
    if (j.nBands > MAX_BANDS) {
        j.nBands = MAX_BANDS;
        j.iBandRows = (j.iHeight + MAX_BANDS - 1) / MAX_BANDS;
    }
    j.iNextBand = 0;
    for (int b = 0; b < j.nBands; ++b) {
        int last = (b + 1) * j.iBandRows < j.iHeight ? (b + 1) * j.iBandRows - 1 : j.iHeight - 1, need = 0;
        for (int i = 0; i < 3; ++i) {
            const tagJPEGCOMPONENT& c = j.Comp[i];
            int nV = 0;
            while ((c.iHeight << nV) < j.iHeight)
                ++nV;
            int row = (last >> nV) + 4 < c.iHeight ? (last >> nV) + 4 : c.iHeight - 1;
            int rows = row / (8 * c.iSsy) + 1;
            need = rows > need ? rows : need;
        }
        j.BandNeeds[b] = need;
    }
}

int RunJob(tagJPEGCONTEXT& j, int iJob)
{
    if (iJob < BAND_JOB)
        return IdctSlotJob(j, iJob);
    int y0 = (iJob - BAND_JOB) * j.iBandRows, y1 = y0 + j.iBandRows < j.iHeight ? y0 + j.iBandRows : j.iHeight;
    return ConvertRows(j, y0, y1);
}

int Decode(tagJPEGCONTEXT& j)
{
    if (j.nSize < 2 || j.pPos[0] != 0xFF || j.pPos[1] != 0xD8)
        return JPEG_NOT_JPEG;
    j.pPos += 2;
    j.nSize -= 2;
    for (;;) {
        if (j.nSize < 2 || j.pPos[0] != 0xFF)
            return JPEG_SYNTAX_ERROR;
        BYTE marker = j.pPos[1];
        j.pPos += 2;
        j.nSize -= 2;
        int rc;
        switch (marker) {
        case 0xC0: rc = ReadLength(j); if (!rc) rc = DecodeFrame(j); break;
        case 0xC4: rc = ReadLength(j); if (!rc) rc = DecodeHuffmanTables(j); break;
        case 0xDB: rc = ReadLength(j); if (!rc) rc = DecodeQuantTables(j); break;
        case 0xDD: rc = ReadLength(j); if (!rc) rc = DecodeRestartInterval(j); break;
        case 0xDA:
            rc = ReadLength(j);
            if (!rc)
                rc = DecodeScan(j);
            if (rc != JPEG_END_OF_SCAN)
                return rc ? rc : JPEG_SYNTAX_ERROR;
            return Convert(j);
        case 0xFE:
            rc = ReadLength(j);
            if (!rc)
                SkipSegment(j);
            break;
        default:
            if ((marker & 0xF0) != 0xE0)
                return JPEG_UNSUPPORTED;
            rc = ReadLength(j);
            if (!rc)
                SkipSegment(j);
            break;
        }
        if (rc)
            return rc;
    }
}
} // namespace

int DecodeJpeg(const void* pData, size_t size)
{
    ResetJpegDecoder();
    tagJPEGCONTEXT& j = g_Jpeg;
    j.pPos = (const BYTE*)pData;
    j.nSize = pData ? (size & 0x7FFFFFFF) : 0;
    int rc = Decode(j);
    j.iError = rc;
    return rc;
}

int GetJpegWidth()
{
    return g_Jpeg.iWidth;
}

int GetJpegHeight()
{
    return g_Jpeg.iHeight;
}

bool IsJpegColor()
{
    return g_Jpeg.nComponents == 3;
}

const BYTE* GetJpegImage()
{
    if (g_Jpeg.iError)
        return nullptr;
    return g_Jpeg.nComponents == 1 ? g_Jpeg.Comp[0].pPixels : g_Jpeg.pRgb;
}

size_t GetJpegImageSize()
{
    if (g_Jpeg.iError)
        return 0;
    return (size_t)g_Jpeg.iWidth * g_Jpeg.iHeight * g_Jpeg.nComponents;
}

void ResetJpegDecoder()
{
    for (int i = 0; i < 3; ++i)
        FreeMemory(g_Jpeg.Comp[i].pPixels);
    FreeMemory(g_Jpeg.pRgb);
    if (g_Jpeg.pConv) {
        EndConverter(*g_Jpeg.pConv);
        FreeMemory(g_Jpeg.pConv);
    }
    FreeMemory(g_Jpeg.Idct.pCoef);
    FreeMemory(g_Jpeg.Idct.pFlags);
    memset(&g_Jpeg, 0, sizeof(g_Jpeg));
}

void SetJpegDecoderPath(int iPath)
{
    g_iJpegPath = iPath;
}
