// PVR textures with the legacy 52-byte header: PVRTC 2 and 4 bits per pixel,
// RGBA8888 and RGB888, 2D or cube maps, with their mip levels.
#include <GLES2/gl2.h>

#include "Texture.h"
#include "TextureContainer.h"

namespace {
constexpr size_t PVR_HEADER_SIZE = 52;
constexpr DWORD PVR_HAS_ALPHA = 0x8000;
constexpr DWORD PVRTC_RGB_4BPP = 0x8C00;
constexpr DWORD PVRTC_RGB_2BPP = 0x8C01;
constexpr DWORD PVRTC_RGBA_4BPP = 0x8C02;
constexpr DWORD PVRTC_RGBA_2BPP = 0x8C03;

bool IsPvrtc(DWORD dwFormat)
{
    return dwFormat >= PVRTC_RGB_4BPP && dwFormat <= PVRTC_RGBA_2BPP;
}

unsigned long long PvrLevelBytes(const tagTEXCONTAINER& c, DWORD w, DWORD h)
{
    if (!IsPvrtc(c.dwFileFormat))
        return (unsigned long long)w * h * c.nComponents;
    // PVRTC levels never shrink below one block of 16 x 8 (2 bits) or 8 x 8 pixels.
    const bool b2 = c.dwFileFormat == PVRTC_RGB_2BPP || c.dwFileFormat == PVRTC_RGBA_2BPP;
    const unsigned long long bw = w < (b2 ? 16u : 8u) ? (b2 ? 16u : 8u) : w;
    const unsigned long long bh = h < 8 ? 8 : h;
    return bw * bh * c.dwBitsPerPixel / 8;
}

bool ChooseFormat(DWORD dwType, bool bAlpha, tagTEXCONTAINER& c)
{
    switch (dwType) {
    case 12:
    case 24:
        c.dwFileFormat = bAlpha ? PVRTC_RGBA_2BPP : PVRTC_RGB_2BPP;
        c.nComponents = bAlpha ? 4 : 3;
        return true;
    case 13:
    case 25:
        c.dwFileFormat = bAlpha ? PVRTC_RGBA_4BPP : PVRTC_RGB_4BPP;
        c.nComponents = bAlpha ? 4 : 3;
        return true;
    case 18:
        c.dwFileFormat = GL_RGBA;
        c.nComponents = 4;
        return true;
    case 21:
        c.dwFileFormat = GL_RGB;
        c.nComponents = 3;
        return true;
    }
    return false;
}

DWORD ChoosePvrUpload(const tagTEXCONTAINER& c, int& iAlignment)
{
    // Tight rows: odd-width RGB888 rows are no multiple of 4 bytes.
    iAlignment = 1;
    return IsPvrtc(c.dwFileFormat) ? TEXUPLOAD_COMPRESSED : TEXUPLOAD_PLAIN;
}
} // namespace

int ParsePvrFile(const BYTE* p, size_t size, tagTEXCONTAINER& c)
{
    c = {};
    if (!p || size < PVR_HEADER_SIZE)
        return TEXPARSE_DAMAGED;
    // The header size is where the data starts.
    const DWORD dataOffset = ReadLE32(p);
    if (dataOffset < PVR_HEADER_SIZE || dataOffset > size)
        return TEXPARSE_DAMAGED;
    const DWORD flags = ReadLE32(p + 16);
    if (!ChooseFormat(flags & 0xFF, (flags & PVR_HAS_ALPHA) != 0, c))
        return TEXPARSE_UNSUPPORTED;
    const DWORD surfaces = ReadLE32(p + 48);
    if (surfaces != 1 && surfaces != 6)
        return TEXPARSE_UNSUPPORTED;
    c.nFaces = (int)surfaces;
    if (!SetTextureSides(c, ReadLE32(p + 8), ReadLE32(p + 4)))
        return TEXPARSE_DAMAGED;
    // In 64 bits: a count of 0xFFFFFFFF plus one is no level at all in 32.
    c.nLevels = UsedLevels((unsigned long long)ReadLE32(p + 12) + 1);
    c.dwBitsPerPixel = ReadLE32(p + 24);
    // The red and green mask fields hold the picture's size inside the texture.
    const DWORD usedWidth = ReadLE32(p + 28), usedHeight = ReadLE32(p + 32);
    c.fUVScaleX = usedWidth ? (float)usedWidth / (float)c.dwWidth : 1.0f;
    c.fUVScaleY = usedHeight ? (float)usedHeight / (float)c.dwHeight : 1.0f;
    return RecordTextureLevels(c, p, size, dataOffset, PvrLevelBytes) ? TEXPARSE_OK : TEXPARSE_DAMAGED;
}

DWORD LoadPvrTexture(const char* szPath, tagITEXINFO* pTexture)
{
    return LoadContainerTexture(szPath, pTexture, ParsePvrFile, ChoosePvrUpload);
}
