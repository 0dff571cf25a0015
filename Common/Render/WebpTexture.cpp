// WebP files into CRawImage (libwebp) and WebP textures. A name with "_b."
// loads as white with the picture's red channel as alpha: greyscale masks
// stored as small opaque files.
#include <webp/decode.h>

#include <cstring>

#include "Env.h"
#include "FileLayer.h"
#include "Memory.h"
#include "RawImage.h"
#include "Texture.h"

namespace {
// Decodes straight into the image's block; false leaves it to be freed.
bool DecodeWebp(CRawImage& image, const BYTE* pData, size_t size, bool bMask)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config) || WebPGetFeatures(pData, size, &config.input) != VP8_STATUS_OK)
        return false;
    // An animation has no single picture to show.
    if (config.input.has_animation)
        return false;
    const bool b32 = config.input.has_alpha || bMask;
    if (!image.Create((DWORD)config.input.width, (DWORD)config.input.height, b32 ? 32 : 24))
        return false;
    const int stride = (int)image.RowBytes();
    const uint8_t* out = b32 ? WebPDecodeRGBAInto(pData, size, image.pPixels, image.dwSize, stride)
                             : WebPDecodeRGBInto(pData, size, image.pPixels, image.dwSize, stride);
    if (!out)
        return false;
    if (bMask) {
        BYTE* p = image.pPixels;
        for (size_t i = 0, n = (size_t)image.dwWidth * image.dwHeight; i < n; ++i, p += 4) {
            p[3] = p[0];
            p[0] = p[1] = p[2] = 0xFF;
        }
    }
    return true;
}
} // namespace

bool CRawImage::LoadWebp(const char* szPath)
{
    Free();
    DWORD dwLength = 0;
    BYTE* pData = pFile && szPath ? (BYTE*)pFile->Load(szPath, &dwLength) : nullptr;
    if (!pData)
        return false;
    if (!DecodeWebp(*this, pData, dwLength, strstr(szPath, "_b.") != nullptr))
        Free();
    FreeMemory(pData);
    return HasPixels();
}

DWORD LoadWebpTexture(const char* szPath, tagITEXINFO* pTexture)
{
    CRawImage image;
    if (!image.LoadWebp(szPath))
        return 0;
    return UploadImageTexture(image, pTexture, 4, false);
}
