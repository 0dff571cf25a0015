// JPEG files into CRawImage (colour, grey and the "_a.jpg" alpha companion)
// and JPEG textures.
#include <cstring>

#include "Env.h"
#include "FileLayer.h"
#include "JpegDecoder.h"
#include "Memory.h"
#include "RawImage.h"
#include "StringUtil.h"
#include "Texture.h"
#include "TexturePath.h"

DWORD bJpegAlphaCompanion = 0;

namespace {
// Reads and decodes a file; the decoder holds the result (or nothing) and
// the caller resets it. Returns the decoder's code, or 1 for no file.
int DecodeJpegFile(const char* szPath)
{
    DWORD dwLength = 0;
    void* pData = pFile && szPath ? pFile->Load(szPath, &dwLength) : nullptr;
    if (!pData)
        return JPEG_NOT_JPEG;
    int rc = DecodeJpeg(pData, dwLength);
    FreeMemory(pData);
    return rc;
}

// The decoded image of the decoder: grey as white with the grey as alpha,
// colour as 24-bit RGB.
bool TakeDecodedImage(CRawImage& image)
{
    const DWORD w = (DWORD)GetJpegWidth(), h = (DWORD)GetJpegHeight();
    const BYTE* src = GetJpegImage();
    if (IsJpegColor()) {
        if (!image.Create(w, h, 24))
            return false;
        memcpy(image.pPixels, src, image.dwSize);
        return true;
    }
    if (!image.Create(w, h, 32))
        return false;
    BYTE* out = image.pPixels;
    for (size_t i = 0, n = (size_t)w * h; i < n; ++i, out += 4) {
        out[0] = out[1] = out[2] = 0xFF;
        out[3] = src[i];
    }
    return true;
}

// Replaces a 24-bit image by a 32-bit one with the companion's grey as alpha,
// when the companion is a grey JPEG of the same size.
void AddCompanionAlpha(CRawImage& image, const char* szPath)
{
    char szAlpha[XF_MAX_PATH];
    if (!MakeJpegCompanionName(szPath, szAlpha, sizeof(szAlpha)))
        return;
    if (DecodeJpegFile(szAlpha) == JPEG_OK && !IsJpegColor() && (DWORD)GetJpegWidth() == image.dwWidth &&
        (DWORD)GetJpegHeight() == image.dwHeight) {
        const size_t n = (size_t)image.dwWidth * image.dwHeight;
        BYTE* pBlock = (BYTE*)AllocAlignedMemory(16, n * 4);
        if (pBlock) {
            const BYTE* rgb = image.pPixels;
            const BYTE* alpha = GetJpegImage();
            BYTE* out = pBlock;
            for (size_t i = 0; i < n; ++i, rgb += 3, out += 4) {
                out[0] = rgb[0];
                out[1] = rgb[1];
                out[2] = rgb[2];
                out[3] = alpha[i];
            }
            image.Create(image.dwWidth, image.dwHeight, 32, pBlock);
        }
    }
    ResetJpegDecoder();
}
} // namespace

bool MakeJpegCompanionName(const char* szPath, char* szOut, size_t cap)
{
    if (!szPath || !szOut || !cap)
        return false;
    const char* dot = FindExtension(szPath);
    size_t stem = dot ? (size_t)(dot - szPath) : strlen(szPath);
    static const char kSuffix[] = "_a.jpg";
    if (stem + sizeof(kSuffix) > cap) {
        szOut[0] = 0;
        return false;
    }
    memcpy(szOut, szPath, stem);
    memcpy(szOut + stem, kSuffix, sizeof(kSuffix));
    return true;
}

bool LoadJpegImage(CRawImage& image, const char* szPath)
{
    image.Free();
    if (DecodeJpegFile(szPath) == JPEG_OK)
        TakeDecodedImage(image);
    ResetJpegDecoder();
    if (bJpegAlphaCompanion && image.dwBitsPerPixel == 24)
        AddCompanionAlpha(image, szPath);
    return image.HasPixels();
}

bool CRawImage::LoadJpegGrey(const char* szPath)
{
    Free();
    if (DecodeJpegFile(szPath) == JPEG_OK && !IsJpegColor() &&
        Create((DWORD)GetJpegWidth(), (DWORD)GetJpegHeight(), 8))
        memcpy(pPixels, GetJpegImage(), dwSize);
    ResetJpegDecoder();
    return HasPixels();
}

DWORD LoadJpgTexture(const char* szPath, tagITEXINFO* pTexture)
{
    CRawImage image;
    if (!LoadJpegImage(image, szPath))
        return 0;
    return UploadImageTexture(image, pTexture, 4, false);
}
