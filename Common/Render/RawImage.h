#pragma once
// CRawImage: the image buffer every raster loader fills and the screenshot
// writer and the terrain read. Rows run from the top with no gap between
// them; 8 bits are one grey value, 16 bits two bytes, 24 bits R, G, B and
// 32 bits R, G, B, A.
#include <cstddef>

#include "Types.h"

// Largest side any decoder or Create accepts (also libpng's user limit).
constexpr DWORD RAWIMAGE_MAX_SIDE = 16384;

class CRawImage {
public:
    CRawImage() : dwWidth(0), dwHeight(0), dwBitsPerPixel(0), dwSize(0), pPixels(nullptr) {}
    ~CRawImage() { Free(); }

    // Frees the old block, sets the fields and takes pBlock (an engine-allocator
    // block of at least the byte size) or allocates an uncleared one. False,
    // with an empty image, for a zero or oversized side, a depth other than 8,
    // 16, 24 or 32 bits or a failed allocation (a given block is then freed).
    bool Create(DWORD dwWidth, DWORD dwHeight, DWORD dwBitsPerPixel, BYTE* pBlock = nullptr);
    void Free();
    // Every pixel byte to 0.
    void Clear();
    bool HasPixels() const { return pPixels != nullptr; }

    // R, G, B, A packed with R in the lowest byte (0xAABBGGRR); 0 outside the
    // image or without pixels.
    DWORD GetPixel(int x, int y) const;
    // 24 and 32 bits: R, G and B become the luminance (0.299, 0.587, 0.114).
    void ToGrey();
    // 32 bits: every alpha 255.
    void SetOpaque();
    bool FlipVertical();
    // Grows (or cuts) the block to the new size, the old pixels in the top-left
    // corner and zeros elsewhere.
    bool PadTo(DWORD dwNewWidth, DWORD dwNewHeight);
    // Nearest-neighbour scaling; bilinear for 32 bits with bSmooth (alpha 255).
    bool Resize(DWORD dwNewWidth, DWORD dwNewHeight, bool bSmooth);

    // Loaders through the file layer: whether the image holds pixels afterwards.
    bool LoadPng(const char* szPath);
    bool LoadJpegGrey(const char* szPath);
    bool LoadWebp(const char* szPath);
    // Writes a 32-bit image as an RGBA PNG file: 1 on success, else 0.
    int SavePng(const char* szPath) const;

    // Bytes per row (no gap between rows).
    size_t RowBytes() const { return (size_t)dwWidth * (dwBitsPerPixel / 8); }

    DWORD dwWidth;
    DWORD dwHeight;
    DWORD dwBitsPerPixel;
    DWORD dwSize; // bits per pixel / 8 x width x height
    BYTE* pPixels;

    CRawImage(const CRawImage&) = delete;
    CRawImage& operator=(const CRawImage&) = delete;
};

// The alpha companion of colour JPEG textures ("name_a.jpg"); off at start.
extern DWORD bJpegAlphaCompanion;

// Loads a JPEG: grey files as white with the grey as alpha (32 bits), colour
// files as 24 bits, or 32 bits with the alpha of a companion file when the
// switch is on. Returns whether the image holds pixels.
bool LoadJpegImage(CRawImage& image, const char* szPath);

// Builds the companion's name: szPath cut at its last '.' plus "_a.jpg".
// False when it does not fit.
bool MakeJpegCompanionName(const char* szPath, char* szOut, size_t cap);
