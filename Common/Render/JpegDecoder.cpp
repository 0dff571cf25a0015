#include "JpegDecoder.h"

#include <cstdint>
#include <cstring>

#include "Memory.h"
#include "RawImage.h"

namespace {
// Internal: the last MCU of the scan is done.
constexpr int JPEG_END_OF_SCAN = 6;

struct tagJPEGCOMPONENT {
    int iId;
    int iSsx, iSsy; // sampling factors
    int iWidth, iHeight, iStride;
    int iQTab, iACTab, iDCTab;
    int iDCPred;
    BYTE* pPixels;
};

// One entry of a 16-bit look-up table: code length (0 = no such code) and symbol.
struct tagJPEGVLC {
    BYTE bits;
    BYTE code;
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
    tagJPEGVLC VlcTab[4][65536];
    QWORD qwBuf;
    int nBufBits;
    int nPadBits; // bits filled in after a bad marker (consuming any is an error)
    bool bBadMarker;
    int Block[64];
    int iRstInterval;
    BYTE* pRgb;
    bool bFrame;
};

tagJPEGCONTEXT g_Jpeg;

const BYTE kZigZag[64] = {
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

// Tops the buffer up to at least 'need' bits (at most 32). Stuffed zero bytes
// vanish, restart markers enter as data for the restart check, an end marker
// ends the data, and past the end every bit is 1. Any other marker is a
// syntax error once a bit from it is consumed (BitsOverrun), so reading
// ahead never fails a file whose data ends before it.
inline void FillBits(tagJPEGCONTEXT& j, int need)
{
    while (j.nBufBits < need) {
        if (!j.nSize) {
            j.qwBuf = (j.qwBuf << 8) | 0xFF;
            j.nBufBits += 8;
            if (j.bBadMarker)
                j.nPadBits += 8;
            continue;
        }
        BYTE b = *j.pPos++;
        --j.nSize;
        j.qwBuf = (j.qwBuf << 8) | b;
        j.nBufBits += 8;
        if (b != 0xFF || !j.nSize)
            continue;
        BYTE m = *j.pPos++;
        --j.nSize;
        if (m == 0x00 || m == 0xFF)
            continue;
        if (m == 0xD9) {
            j.nSize = 0;
        } else if ((m & 0xF8) == 0xD0) {
            j.qwBuf = (j.qwBuf << 8) | m;
            j.nBufBits += 8;
        } else {
            j.nSize = 0;
            j.bBadMarker = true;
            j.nPadBits = 8; // its 0xFF
        }
    }
}

// True once the decode has used bits at or after a bad marker.
inline bool BitsOverrun(const tagJPEGCONTEXT& j)
{
    return j.bBadMarker && j.nBufBits < j.nPadBits;
}

inline int GetBits(tagJPEGCONTEXT& j, int n)
{
    FillBits(j, n);
    j.nBufBits -= n;
    return (int)((j.qwBuf >> j.nBufBits) & ((1u << n) - 1));
}

// One Huffman symbol through the 16-bit table; -1 for a code the table lacks.
// The caller has filled at least 16 bits.
inline int DecodeSymbol(tagJPEGCONTEXT& j, const tagJPEGVLC* vlc)
{
    const tagJPEGVLC& e = vlc[(j.qwBuf >> (j.nBufBits - 16)) & 0xFFFF];
    if (!e.bits)
        return -1;
    j.nBufBits -= e.bits;
    return e.code;
}

// The next s bits (1..15, already in the buffer) as a signed value.
inline int ReceiveExtend(tagJPEGCONTEXT& j, int s)
{
    j.nBufBits -= s;
    int v = (int)((j.qwBuf >> j.nBufBits) & ((1u << s) - 1));
    if (v < (1 << (s - 1)))
        v += 1 - (1 << s);
    return v;
}

// ---- inverse DCT ------------------------------------------------------------
// Separable fixed-point IDCT; 64-bit intermediates so that no coefficient a
// file can produce overflows.

constexpr int64_t W1 = 2841, W2 = 2676, W3 = 2408, W5 = 1609, W6 = 1108, W7 = 565;

inline void RowIdct(int* blk)
{
    int64_t x1 = (int64_t)blk[4] * 2048, x2 = blk[6], x3 = blk[2], x4 = blk[1], x5 = blk[7], x6 = blk[5], x7 = blk[3];
    if (!(x1 | x2 | x3 | x4 | x5 | x6 | x7)) {
        int v = blk[0] * 8;
        for (int i = 0; i < 8; ++i)
            blk[i] = v;
        return;
    }
    int64_t x0 = (int64_t)blk[0] * 2048 + 128;
    int64_t x8 = W7 * (x4 + x5);
    x4 = x8 + (W1 - W7) * x4;
    x5 = x8 - (W1 + W7) * x5;
    x8 = W3 * (x6 + x7);
    x6 = x8 - (W3 - W5) * x6;
    x7 = x8 - (W3 + W5) * x7;
    x8 = x0 + x1;
    x0 -= x1;
    x1 = W6 * (x3 + x2);
    x2 = x1 - (W2 + W6) * x2;
    x3 = x1 + (W2 - W6) * x3;
    x1 = x4 + x6;
    x4 -= x6;
    x6 = x5 + x7;
    x5 -= x7;
    x7 = x8 + x3;
    x8 -= x3;
    x3 = x0 + x2;
    x0 -= x2;
    x2 = (181 * (x4 + x5) + 128) >> 8;
    x4 = (181 * (x4 - x5) + 128) >> 8;
    blk[0] = (int)((x7 + x1) >> 8);
    blk[1] = (int)((x3 + x2) >> 8);
    blk[2] = (int)((x0 + x4) >> 8);
    blk[3] = (int)((x8 + x6) >> 8);
    blk[4] = (int)((x8 - x6) >> 8);
    blk[5] = (int)((x0 - x4) >> 8);
    blk[6] = (int)((x3 - x2) >> 8);
    blk[7] = (int)((x7 - x1) >> 8);
}

inline BYTE ClipWide(int64_t x)
{
    return (BYTE)(x < 0 ? 0 : (x > 255 ? 255 : x));
}

inline void ColIdct(const int* blk, BYTE* out, size_t stride)
{
    int64_t x1 = (int64_t)blk[8 * 4] * 256, x2 = blk[8 * 6], x3 = blk[8 * 2], x4 = blk[8 * 1], x5 = blk[8 * 7],
            x6 = blk[8 * 5], x7 = blk[8 * 3];
    if (!(x1 | x2 | x3 | x4 | x5 | x6 | x7)) {
        BYTE v = ClipWide((((int64_t)blk[0] + 32) >> 6) + 128);
        for (int i = 0; i < 8; ++i, out += stride)
            *out = v;
        return;
    }
    int64_t x0 = (int64_t)blk[0] * 256 + 8192;
    int64_t x8 = W7 * (x4 + x5) + 4;
    x4 = (x8 + (W1 - W7) * x4) >> 3;
    x5 = (x8 - (W1 + W7) * x5) >> 3;
    x8 = W3 * (x6 + x7) + 4;
    x6 = (x8 - (W3 - W5) * x6) >> 3;
    x7 = (x8 - (W3 + W5) * x7) >> 3;
    x8 = x0 + x1;
    x0 -= x1;
    x1 = W6 * (x3 + x2) + 4;
    x2 = (x1 - (W2 + W6) * x2) >> 3;
    x3 = (x1 + (W2 - W6) * x3) >> 3;
    x1 = x4 + x6;
    x4 -= x6;
    x6 = x5 + x7;
    x5 -= x7;
    x7 = x8 + x3;
    x8 -= x3;
    x3 = x0 + x2;
    x0 -= x2;
    x2 = (181 * (x4 + x5) + 128) >> 8;
    x4 = (181 * (x4 - x5) + 128) >> 8;
    const int64_t r[8] = {x7 + x1, x3 + x2, x0 + x4, x8 + x6, x8 - x6, x0 - x4, x3 - x2, x7 - x1};
    for (int i = 0; i < 8; ++i, out += stride)
        *out = ClipWide((r[i] >> 14) + 128);
}

// ---- entropy decoding ------------------------------------------------------------

// Decodes one 8 x 8 block of the component and writes its samples at out.
void DecodeBlock(tagJPEGCONTEXT& j, tagJPEGCOMPONENT& c, BYTE* out)
{
    int* blk = j.Block;
    const BYTE* q = j.QTab[c.iQTab];

    FillBits(j, 32);
    int s = DecodeSymbol(j, j.VlcTab[c.iDCTab]);
    if (s < 0 || s > 11) {
        j.iError = JPEG_SYNTAX_ERROR;
        return;
    }
    int diff = s ? ReceiveExtend(j, s) : 0;
    // Sixteen-bit prediction, as the coefficients of this format are.
    c.iDCPred = (int16_t)(uint16_t)(c.iDCPred + diff);
    int dc = c.iDCPred * q[0];

    const tagJPEGVLC* ac = j.VlcTab[c.iACTab];
    int k = 0;
    bool bAc = false;
    memset(blk, 0, sizeof(j.Block));
    do {
        FillBits(j, 32);
        int code = DecodeSymbol(j, ac);
        if (code <= 0) {
            if (code < 0)
                j.iError = JPEG_SYNTAX_ERROR;
            break;
        }
        int size = code & 15;
        if (!size && code != 0xF0) {
            j.iError = JPEG_SYNTAX_ERROR;
            return;
        }
        k += (code >> 4) + 1;
        if (k > 63) {
            j.iError = JPEG_SYNTAX_ERROR;
            return;
        }
        if (size) {
            blk[kZigZag[k]] = ReceiveExtend(j, size) * q[k];
            bAc = true;
        }
    } while (k < 63);

    if (!bAc) {
        // The row and column passes of a lone DC term give one flat value.
        BYTE v = ClipWide((((int64_t)dc * 8 + 32) >> 6) + 128);
        for (int y = 0; y < 8; ++y, out += c.iStride)
            memset(out, v, 8);
        return;
    }
    blk[0] = dc;
    for (int i = 0; i < 64; i += 8)
        RowIdct(blk + i);
    for (int i = 0; i < 8; ++i)
        ColIdct(blk + i, out + i, (size_t)c.iStride);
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
        size_t rows = (size_t)j.iMbHeight * 8 * c.iSsy;
        c.pPixels = (BYTE*)AllocMemory((size_t)c.iStride * rows);
        if (!c.pPixels)
            return JPEG_OUT_OF_MEMORY;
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
        tagJPEGVLC* vlc = j.VlcTab[i];
        int remain = 65536, spread = 65536;
        for (int len = 1; len <= 16; ++len) {
            spread >>= 1;
            int count = counts[len - 1];
            if (!count)
                continue;
            if (n < (size_t)count)
                return JPEG_SYNTAX_ERROR;
            remain -= count * spread;
            if (remain < 0)
                return JPEG_SYNTAX_ERROR;
            for (int s = 0; s < count; ++s) {
                tagJPEGVLC e = {(BYTE)len, p[s]};
                for (int r = 0; r < spread; ++r)
                    *vlc++ = e;
            }
            p += count;
            n -= count;
        }
        memset(vlc, 0, (size_t)remain * sizeof(tagJPEGVLC));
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

    int mbx = 0, mby = 0, rstCount = j.iRstInterval, nextRst = 0;
    for (;;) {
        for (int i = 0; i < j.nComponents; ++i) {
            tagJPEGCOMPONENT& c = j.Comp[i];
            for (int sby = 0; sby < c.iSsy; ++sby) {
                size_t row = (size_t)((mby * c.iSsy + sby) * 8);
                for (int sbx = 0; sbx < c.iSsx; ++sbx) {
                    size_t col = (size_t)((mbx * c.iSsx + sbx) * 8);
                    DecodeBlock(j, c, c.pPixels + row * c.iStride + col);
                    if (j.iError)
                        return j.iError;
                    if (BitsOverrun(j))
                        return JPEG_SYNTAX_ERROR;
                }
            }
        }
        if (++mbx >= j.iMbWidth) {
            mbx = 0;
            if (++mby >= j.iMbHeight)
                return JPEG_END_OF_SCAN;
        }
        if (j.iRstInterval && !--rstCount) {
            j.nBufBits &= ~7;
            int marker = GetBits(j, 16);
            if (BitsOverrun(j) || (marker & 0xFFF8) != 0xFFD0 || (marker & 7) != nextRst)
                return JPEG_SYNTAX_ERROR;
            nextRst = (nextRst + 1) & 7;
            rstCount = j.iRstInterval;
            for (int i = 0; i < 3; ++i)
                j.Comp[i].iDCPred = 0;
        }
    }
}

// ---- upsampling and colour ---------------------------------------------------------

inline BYTE Cf(int x)
{
    return Clip((x + 64) >> 7);
}

// Doubles one line of n >= 3 samples (step apart) into 2n outputs, the last
// three taken from t (the line's last sample) backwards.
bool UpsampleH(tagJPEGCOMPONENT& c)
{
    const int w = c.iWidth, xmax = w - 3;
    BYTE* out = (BYTE*)AllocMemory((size_t)w * 2 * c.iHeight);
    if (!out)
        return false;
    const BYTE* lin = c.pPixels;
    BYTE* lout = out;
    for (int y = 0; y < c.iHeight; ++y) {
        lout[0] = Cf(139 * lin[0] - 11 * lin[1]);
        lout[1] = Cf(104 * lin[0] + 27 * lin[1] - 3 * lin[2]);
        lout[2] = Cf(28 * lin[0] + 109 * lin[1] - 9 * lin[2]);
        for (int x = 0; x < xmax; ++x) {
            lout[2 * x + 3] = Cf(-9 * lin[x] + 111 * lin[x + 1] + 29 * lin[x + 2] - 3 * lin[x + 3]);
            lout[2 * x + 4] = Cf(-3 * lin[x] + 29 * lin[x + 1] + 111 * lin[x + 2] - 9 * lin[x + 3]);
        }
        // The line end is the end of the stored row, which reaches to the MCU edge.
        lin += c.iStride;
        lout += (size_t)w * 2;
        lout[-3] = Cf(28 * lin[-1] + 109 * lin[-2] - 9 * lin[-3]);
        lout[-2] = Cf(104 * lin[-1] + 27 * lin[-2] - 3 * lin[-3]);
        lout[-1] = Cf(139 * lin[-1] - 11 * lin[-2]);
    }
    FreeMemory(c.pPixels);
    c.pPixels = out;
    c.iWidth *= 2;
    c.iStride = c.iWidth;
    return true;
}

bool UpsampleV(tagJPEGCOMPONENT& c)
{
    const int w = c.iWidth, h = c.iHeight;
    const size_t s = (size_t)c.iStride;
    BYTE* out = (BYTE*)AllocMemory((size_t)w * 2 * h);
    if (!out)
        return false;
    auto row = [&](int r) { return c.pPixels + (size_t)r * s; };
    auto orow = [&](int r) { return out + (size_t)r * w; };
    const BYTE *r0 = row(0), *r1 = row(1), *r2 = row(2);
    BYTE *o0 = orow(0), *o1 = orow(1), *o2 = orow(2);
    for (int x = 0; x < w; ++x) {
        o0[x] = Cf(139 * r0[x] - 11 * r1[x]);
        o1[x] = Cf(104 * r0[x] + 27 * r1[x] - 3 * r2[x]);
        o2[x] = Cf(28 * r0[x] + 109 * r1[x] - 9 * r2[x]);
    }
    for (int i = 0; i + 3 < h; ++i) {
        const BYTE *a = row(i), *b = row(i + 1), *d = row(i + 2), *e = row(i + 3);
        BYTE *oa = orow(2 * i + 3), *ob = orow(2 * i + 4);
        for (int x = 0; x < w; ++x) {
            oa[x] = Cf(-9 * a[x] + 111 * b[x] + 29 * d[x] - 3 * e[x]);
            ob[x] = Cf(-3 * a[x] + 29 * b[x] + 111 * d[x] - 9 * e[x]);
        }
    }
    const BYTE *t1 = row(h - 1), *t2 = row(h - 2), *t3 = row(h - 3);
    BYTE *e0 = orow(2 * h - 3), *e1 = orow(2 * h - 2), *e2 = orow(2 * h - 1);
    for (int x = 0; x < w; ++x) {
        e0[x] = Cf(28 * t1[x] + 109 * t2[x] - 9 * t3[x]);
        e1[x] = Cf(104 * t1[x] + 27 * t2[x] - 3 * t3[x]);
        e2[x] = Cf(139 * t1[x] - 11 * t2[x]);
    }
    FreeMemory(c.pPixels);
    c.pPixels = out;
    c.iHeight *= 2;
    c.iStride = c.iWidth;
    return true;
}

int Convert(tagJPEGCONTEXT& j)
{
    for (int i = 0; i < j.nComponents; ++i) {
        tagJPEGCOMPONENT& c = j.Comp[i];
        while (c.iWidth < j.iWidth)
            if (!UpsampleH(c))
                return JPEG_OUT_OF_MEMORY;
        while (c.iHeight < j.iHeight)
            if (!UpsampleV(c))
                return JPEG_OUT_OF_MEMORY;
    }
    if (j.nComponents == 3) {
        BYTE* rgb = j.pRgb;
        const tagJPEGCOMPONENT &cy = j.Comp[0], &cb = j.Comp[1], &cr = j.Comp[2];
        for (int y = 0; y < j.iHeight; ++y) {
            const BYTE* py = cy.pPixels + (size_t)y * cy.iStride;
            const BYTE* pb = cb.pPixels + (size_t)y * cb.iStride;
            const BYTE* pr = cr.pPixels + (size_t)y * cr.iStride;
            for (int x = 0; x < j.iWidth; ++x, rgb += 3) {
                int l = py[x] << 8, u = pb[x], v = pr[x];
                rgb[0] = Clip((l + 359 * v - 45824) >> 8);
                rgb[1] = Clip((l - 88 * u - 183 * v + 34816) >> 8);
                rgb[2] = Clip((l + 454 * u - 57984) >> 8);
            }
        }
    } else {
        tagJPEGCOMPONENT& c = j.Comp[0];
        if (c.iStride != j.iWidth) {
            for (int y = 1; y < j.iHeight; ++y)
                memmove(c.pPixels + (size_t)y * j.iWidth, c.pPixels + (size_t)y * c.iStride, (size_t)j.iWidth);
            c.iStride = j.iWidth;
        }
    }
    return JPEG_OK;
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
    memset(&g_Jpeg, 0, sizeof(g_Jpeg));
}
