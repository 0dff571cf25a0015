/*
 * Creates, edits and rescales an uncompressed pixel block that its image object owns. Create
 * checks the format and sets the size fields the pixel loops rely on; an image without pixels has
 * them all at 0. The reshaping methods fill a complete new block first, then free the old one and
 * swap the pointer, so a refused size or failed allocation returns false and leaves the image as
 * it was. None of them changes the depth.
 */
#include "RawImage.h"

#include <cstdint>
#include <cstring>

#include "Memory.h"

namespace {
bool ValidDepth(DWORD dwBits)
{
    return dwBits == 8 || dwBits == 16 || dwBits == 24 || dwBits == 32;
}

// Byte size of an image, or 0 when a side is zero or too large.
size_t ImageBytes(DWORD w, DWORD h, DWORD dwBits)
{
    // The side limit also keeps the size inside a DWORD: 16384 x 16384 x 4 bytes is 2^30, so the
    // casts into dwSize lose nothing.
    if (!w || !h || w > RAWIMAGE_MAX_SIDE || h > RAWIMAGE_MAX_SIDE)
        return 0;
    return (size_t)w * h * (dwBits / 8);
}

// The two source samples around pos on an axis of n samples and the weight
// of the second. Rounding may land on the last sample, and a one-sample
// axis blends the sample with itself.
float BilinearTap(float pos, DWORD n, DWORD& i0, DWORD& i1)
{
    // The cast drops the fraction: pos 2.25 on 4 samples gives i0 2, i1 3 and weight 0.25, while
    // pos 3.0 gives 3, 3 and weight 0.
    i0 = (DWORD)pos;
    if (i0 > n - 1)
        i0 = n - 1;
    i1 = i0 + 1 < n ? i0 + 1 : i0;
    return pos - (float)i0;
}
} // namespace

bool CRawImage::Create(DWORD w, DWORD h, DWORD dwBits, BYTE* pBlock)
{
    // The old block goes first, so pBlock must not be the one this image already holds.
    Free();
    size_t size = ValidDepth(dwBits) ? ImageBytes(w, h, dwBits) : 0;
    if (!size) {
        FreeMemory(pBlock);
        return false;
    }
    if (!pBlock)
        pBlock = (BYTE*)AllocAlignedMemory(16, size);
    if (!pBlock)
        return false;
    dwWidth = w;
    dwHeight = h;
    dwBitsPerPixel = dwBits;
    dwSize = (DWORD)size;
    pPixels = pBlock;
    return true;
}

void CRawImage::Free()
{
    if (pPixels)
        FreeMemory(pPixels);
    pPixels = nullptr;
    dwWidth = dwHeight = dwBitsPerPixel = dwSize = 0;
}

void CRawImage::Clear()
{
    if (pPixels)
        memset(pPixels, 0, dwSize);
}

DWORD CRawImage::GetPixel(int x, int y) const
{
    if (!pPixels || x < 0 || y < 0 || (DWORD)x >= dwWidth || (DWORD)y >= dwHeight)
        return 0;
    const BYTE* p = pPixels + (size_t)y * RowBytes() + (size_t)x * (dwBitsPerPixel / 8);
    switch (dwBitsPerPixel) {
    case 8:
        return p[0] | 0xFF000000u;
    case 16:
        // The first byte is the high one at this depth: bytes 0x12, 0x34 return 0xFF001234.
        return p[1] | ((DWORD)p[0] << 8) | 0xFF000000u;
    case 24:
        return p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | 0xFF000000u;
    case 32:
        return p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
    }
    return 0;
}

void CRawImage::ToGrey()
{
    if (!pPixels || (dwBitsPerPixel != 24 && dwBitsPerPixel != 32))
        return;
    size_t step = dwBitsPerPixel / 8;
    size_t n = (size_t)dwWidth * dwHeight;
    BYTE* p = pPixels;
    // R 200, G 100, B 50 gives 124200 / 1000 = 124. With 32 bits the step of 4 passes over alpha,
    // which keeps its value.
    for (size_t i = 0; i < n; ++i, p += step) {
        // Integer weights: white stays 255 where float sums land just below.
        BYTE grey = (BYTE)((299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000);
        p[0] = p[1] = p[2] = grey;
    }
}

void CRawImage::SetOpaque()
{
    if (!pPixels || dwBitsPerPixel != 32)
        return;
    size_t n = (size_t)dwWidth * dwHeight;
    for (size_t i = 0; i < n; ++i)
        pPixels[i * 4 + 3] = 0xFF;
}

bool CRawImage::FlipVertical()
{
    if (!pPixels)
        return false;
    BYTE* pNew = (BYTE*)AllocAlignedMemory(16, dwSize);
    if (!pNew)
        return false;
    size_t row = RowBytes();
    for (DWORD y = 0; y < dwHeight; ++y)
        memcpy(pNew + (size_t)y * row, pPixels + (size_t)(dwHeight - 1 - y) * row, row);
    FreeMemory(pPixels);
    pPixels = pNew;
    return true;
}

bool CRawImage::PadTo(DWORD w, DWORD h)
{
    size_t size = pPixels ? ImageBytes(w, h, dwBitsPerPixel) : 0;
    if (!size)
        return false;
    BYTE* pNew = (BYTE*)AllocAlignedMemory(16, size);
    if (!pNew)
        return false;
    // The area outside the old image is not written by the copy below, so it gets its zeros here.
    memset(pNew, 0, size);
    size_t pixel = dwBitsPerPixel / 8;
    size_t oldRow = RowBytes();
    size_t newRow = (size_t)w * pixel;
    // Each axis takes the smaller extent on its own, so one may grow while the other is cut: 4 x 2
    // to 2 x 4 copies two pixels of both old rows. The differing row lengths rule out one single
    // copy.
    size_t copy = oldRow < newRow ? oldRow : newRow;
    DWORD rows = dwHeight < h ? dwHeight : h;
    for (DWORD y = 0; y < rows; ++y)
        memcpy(pNew + (size_t)y * newRow, pPixels + (size_t)y * oldRow, copy);
    FreeMemory(pPixels);
    pPixels = pNew;
    dwWidth = w;
    dwHeight = h;
    dwSize = (DWORD)size;
    return true;
}

bool CRawImage::Resize(DWORD w, DWORD h, bool bSmooth)
{
    size_t size = pPixels ? ImageBytes(w, h, dwBitsPerPixel) : 0;
    if (!size)
        return false;
    BYTE* pNew = (BYTE*)AllocAlignedMemory(16, size);
    if (!pNew)
        return false;
    const size_t pixel = dwBitsPerPixel / 8;
    const size_t srcRow = RowBytes();
    const DWORD sw = dwWidth, sh = dwHeight;
    BYTE* out = pNew;
    if (bSmooth && dwBitsPerPixel == 32) {
        for (DWORD j = 0; j < h; ++j) {
            DWORD y0, y1;
            // Positions start at 0 and, rounding aside, stop short of the last sample: 2 source
            // rows scaled to 4 give 0, 0.25, 0.5 and 0.75. A one-row source gives 0 throughout.
            float wy = BilinearTap((float)j * (float)(sh - 1) / (float)h, sh, y0, y1);
            for (DWORD k = 0; k < w; ++k) {
                DWORD x0, x1;
                float wx = BilinearTap((float)k * (float)(sw - 1) / (float)w, sw, x0, x1);
                const BYTE* a = pPixels + y0 * srcRow + x0 * 4;
                const BYTE* b = pPixels + y0 * srcRow + x1 * 4;
                const BYTE* c = pPixels + y1 * srcRow + x0 * 4;
                const BYTE* d = pPixels + y1 * srcRow + x1 * 4;
                for (int ch = 0; ch < 3; ++ch) {
                    float top = a[ch] + (b[ch] - a[ch]) * wx;
                    float bottom = c[ch] + (d[ch] - c[ch]) * wx;
                    out[ch] = (BYTE)(top + (bottom - top) * wy);
                }
                out[3] = 0xFF;
                out += 4;
            }
        }
    } else {
        // Integer stepping of h / H rows and w / W columns: row r takes source
        // row r * h / H, which always lies inside the source.
        DWORD sy = 0, errY = 0;
        for (DWORD r = 0; r < h; ++r) {
            const BYTE* src = pPixels + (size_t)sy * srcRow;
            DWORD sx = 0, errX = 0;
            for (DWORD k = 0; k < w; ++k) {
                memcpy(out, src + (size_t)sx * pixel, pixel);
                out += pixel;
                // The remainder carries over between pixels: 3 columns to 2 take source columns 0
                // and 1, and 2 columns to 5 take 0, 0, 0, 1, 1.
                errX += sw;
                while (errX >= w) {
                    errX -= w;
                    ++sx;
                }
            }
            errY += sh;
            while (errY >= h) {
                errY -= h;
                ++sy;
            }
        }
    }
    // Both branches read the old block through pPixels, so it can be released only after them.
    FreeMemory(pPixels);
    pPixels = pNew;
    dwWidth = w;
    dwHeight = h;
    dwSize = (DWORD)size;
    return true;
}
