// PNG files into CRawImage through the file layer, 32-bit images out as RGBA
// PNG files (libpng), and PNG textures.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "Env.h"
#include "FileLayer.h"
#include "Memory.h"
#include "PngImage.h"
#include "RawImage.h"
#include "Texture.h"

DWORD bPngPaletteKey = 1;
DWORD bPngRgbKey = 0;
DWORD bPngKeepCopy = 0;

namespace {
// Everything one decode owns, kept out of the frame that sets the error jump
// so that a jump leaves nothing behind that the caller cannot free.
struct tagPNGREAD {
    tagXF* pHandle;
    png_structp png;
    png_infop info;
    png_infop endInfo;
    BYTE* pRows;        // the rows as read (engine allocator)
    png_bytep* ppRows;  // row pointers into pRows
    png_uint_32 dwWidth, dwHeight;
    int iDepth, iColorType;
    png_colorp pPalette; // owned by libpng's info structure
    int nPalette;
};

void PngReadFromFile(png_structp png, png_bytep pData, png_size_t length)
{
    tagPNGREAD* r = (tagPNGREAD*)png_get_io_ptr(png);
    if (length > 0xFFFFFFFFu || !pFile || pFile->Read(r->pHandle, pData, (DWORD)length) != length)
        png_error(png, "read past the end of the file");
}

void PngIgnoreWarning(png_structp, png_const_charp) {}

// libpng's own handler prints to stderr; failures here are silent (the
// texture cache goes on to the next format).
void PngSilentError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

bool AcceptedType(int iDepth, int iColorType)
{
    return iDepth == 8 && (iColorType == PNG_COLOR_TYPE_GRAY || iColorType == PNG_COLOR_TYPE_RGB ||
                           iColorType == PNG_COLOR_TYPE_PALETTE || iColorType == PNG_COLOR_TYPE_RGB_ALPHA);
}

// Only plain data lives in this frame: the error jump unwinds nothing.
bool ReadPngRows(tagPNGREAD* r)
{
    if (setjmp(png_jmpbuf(r->png)))
        return false;
    png_set_read_fn(r->png, r, PngReadFromFile);
    png_set_sig_bytes(r->png, 8);
    png_set_user_limits(r->png, RAWIMAGE_MAX_SIDE, RAWIMAGE_MAX_SIDE);
    png_read_info(r->png, r->info);
    png_get_IHDR(r->png, r->info, &r->dwWidth, &r->dwHeight, &r->iDepth, &r->iColorType, nullptr, nullptr, nullptr);
    if (!AcceptedType(r->iDepth, r->iColorType))
        return false;
    png_set_interlace_handling(r->png);
    png_read_update_info(r->png, r->info);
    size_t rowBytes = png_get_rowbytes(r->png, r->info);
    r->pRows = (BYTE*)AllocAlignedMemory(16, rowBytes * r->dwHeight);
    r->ppRows = (png_bytep*)AllocMemory(sizeof(png_bytep) * r->dwHeight);
    if (!r->pRows || !r->ppRows)
        return false;
    for (png_uint_32 y = 0; y < r->dwHeight; ++y)
        r->ppRows[y] = r->pRows + y * rowBytes;
    png_read_image(r->png, r->ppRows);
    if (r->iColorType == PNG_COLOR_TYPE_PALETTE && !png_get_PLTE(r->png, r->info, &r->pPalette, &r->nPalette))
        return false;
    return true;
}

// Palette entry of an index; indices past the palette read as black.
png_color PaletteColor(const tagPNGREAD& r, BYTE index)
{
    if (index < r.nPalette)
        return r.pPalette[index];
    return png_color{0, 0, 0};
}

// The read rows as the image: RGB and RGBA as they are, palette and grey
// expanded into new blocks.
bool ConvertRows(tagPNGREAD& r, CRawImage& image)
{
    const size_t n = (size_t)r.dwWidth * r.dwHeight;
    const BYTE* src = r.pRows;
    switch (r.iColorType) {
    case PNG_COLOR_TYPE_RGB_ALPHA: {
        BYTE* pBlock = r.pRows;
        r.pRows = nullptr;
        return image.Create(r.dwWidth, r.dwHeight, 32, pBlock);
    }
    case PNG_COLOR_TYPE_RGB: {
        if (!bPngRgbKey) {
            BYTE* pBlock = r.pRows;
            r.pRows = nullptr;
            return image.Create(r.dwWidth, r.dwHeight, 24, pBlock);
        }
        if (!image.Create(r.dwWidth, r.dwHeight, 32))
            return false;
        BYTE* out = image.pPixels;
        for (size_t i = 0; i < n; ++i, src += 3, out += 4) {
            out[0] = src[0];
            out[1] = src[1];
            out[2] = src[2];
            out[3] = (src[0] == r.pRows[0] && src[1] == r.pRows[1] && src[2] == r.pRows[2]) ? 0 : 0xFF;
        }
        return true;
    }
    case PNG_COLOR_TYPE_PALETTE: {
        const png_color key = PaletteColor(r, src[0]);
        if (!image.Create(r.dwWidth, r.dwHeight, bPngPaletteKey ? 32 : 24))
            return false;
        const size_t step = image.dwBitsPerPixel / 8;
        BYTE* out = image.pPixels;
        for (size_t i = 0; i < n; ++i, out += step) {
            png_color c = PaletteColor(r, src[i]);
            out[0] = c.red;
            out[1] = c.green;
            out[2] = c.blue;
            if (bPngPaletteKey)
                out[3] = (c.red == key.red && c.green == key.green && c.blue == key.blue) ? 0 : 0xFF;
        }
        return true;
    }
    case PNG_COLOR_TYPE_GRAY: {
        if (!image.Create(r.dwWidth, r.dwHeight, 32))
            return false;
        BYTE* out = image.pPixels;
        for (size_t i = 0; i < n; ++i, out += 4) {
            out[0] = out[1] = out[2] = 0xFF;
            out[3] = src[i];
        }
        return true;
    }
    }
    return false;
}

// Only plain data lives in this frame: the error jump unwinds nothing.
bool WritePngRows(png_structp png, png_infop info, FILE* fp, const CRawImage* image, png_bytep* ppRows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, fp);
    png_set_IHDR(png, info, image->dwWidth, image->dwHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, ppRows);
    png_write_end(png, info);
    return true;
}
} // namespace

bool CRawImage::LoadPng(const char* szPath)
{
    Free();
    tagPNGREAD r = {};
    r.pHandle = pFile && szPath ? pFile->Open(szPath, 1) : nullptr;
    if (!r.pHandle)
        return false;
    png_byte sig[8];
    if (pFile->Read(r.pHandle, sig, 8) == 8 && !png_sig_cmp(sig, 0, 8)) {
        r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngSilentError, PngIgnoreWarning);
        if (r.png) {
            r.info = png_create_info_struct(r.png);
            r.endInfo = png_create_info_struct(r.png);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
            // Mutated chunks fail their checksums: let them through so the
            // fuzzer reaches the row conversions.
            png_set_crc_action(r.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
            png_set_option(r.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
#endif
        }
        if (r.info && r.endInfo && ReadPngRows(&r))
            ConvertRows(r, *this);
        png_destroy_read_struct(r.png ? &r.png : nullptr, r.info ? &r.info : nullptr,
                                r.endInfo ? &r.endInfo : nullptr);
    }
    FreeMemory(r.ppRows);
    FreeMemory(r.pRows);
    pFile->Close(r.pHandle);
    return HasPixels();
}

int CRawImage::SavePng(const char* szPath) const
{
    if (!szPath || !pPixels || dwBitsPerPixel != 32)
        return 0;
    png_bytep* ppRows = (png_bytep*)AllocMemory(sizeof(png_bytep) * dwHeight);
    if (!ppRows)
        return 0;
    for (DWORD y = 0; y < dwHeight; ++y)
        ppRows[y] = pPixels + (size_t)y * RowBytes();
    int result = 0;
    FILE* fp = fopen(szPath, "wb");
    if (fp) {
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngSilentError, PngIgnoreWarning);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        if (info && WritePngRows(png, info, fp, this, ppRows))
            result = 1;
        png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
        // A file that does not reach the disk whole is no success.
        if (fclose(fp) != 0)
            result = 0;
    }
    FreeMemory(ppRows);
    return result;
}

DWORD LoadPngTexture(const char* szPath, tagITEXINFO* pTexture)
{
    CRawImage image;
    if (!image.LoadPng(szPath))
        return 0;
    return UploadImageTexture(image, pTexture, 8, bPngKeepCopy != 0);
}
