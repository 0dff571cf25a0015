// DDS textures: S3TC (DXT1, DXT3, DXT5) and uncompressed 24- and 32-bit
// images, 2D or cube maps, with their mip levels; DXT decoded in software
// when the GPU lacks it.
#include <GLES2/gl2.h>

#include <cstring>

#include "Memory.h"
#include "RenderCaps.h"
#include "RenderState.h"
#include "Texture.h"
#include "TextureContainer.h"

namespace {
constexpr size_t DDS_HEADER_SIZE = 128;
constexpr DWORD DDPF_FOURCC = 0x4;
constexpr DWORD DDPF_RGB = 0x40;
constexpr DWORD DDPF_RGBA = 0x41;
constexpr DWORD DDSCAPS2_CUBEMAP = 0x200;
constexpr DWORD GL_BGRA_EXT_FORMAT = 0x80E1;

// A row pairs a four-letter code with its GL format. The squish flags also mark a record as
// compressed: uncompressed formats leave them at zero, and both DdsLevelBytes and ChooseDdsUpload
// branch on that.
struct DxtFormat {
    char szCode[5];
    DWORD dwGLFormat;
    int nComponents;
    DWORD dwSquishFlags;
};
const DxtFormat kDxtFormats[] = {
    {"DXT1", 0x83F1, 3, 1},
    {"DXT3", 0x83F2, 4, 2},
    {"DXT5", 0x83F3, 4, 4},
};

// DXT stores 4 x 4 blocks, so sides round up to whole blocks: a 5 x 5 level takes 2 x 2 blocks, 32
// bytes in DXT1 and 64 in DXT5. Uncompressed rows are counted without padding. The 64-bit product
// keeps large sides from wrapping.
unsigned long long DdsLevelBytes(const tagTEXCONTAINER& c, DWORD w, DWORD h)
{
    if (c.dwSquishFlags)
        return (unsigned long long)((w + 3) / 4) * ((h + 3) / 4) * (c.dwSquishFlags == 1 ? 8 : 16);
    return (unsigned long long)w * h * c.nComponents;
}

// The pixel format fields (offsets 80 to 95) into the record; false when unsupported.
bool ChooseFormat(const BYTE* p, tagTEXCONTAINER& c)
{
    const DWORD flags = ReadLE32(p + 80);
    const DWORD bits = ReadLE32(p + 88);
    const DWORD redMask = ReadLE32(p + 92);
    if (flags & DDPF_FOURCC) {
        for (const DxtFormat& f : kDxtFormats) {
            if (!memcmp(p + 84, f.szCode, 4)) {
                c.dwFileFormat = f.dwGLFormat;
                c.nComponents = f.nComponents;
                c.dwSquishFlags = f.dwSquishFlags;
                return true;
            }
        }
        return false;
    }
    // The flags must match exactly here, while the four-letter code needs just its bit set. An
    // image with further flag bits is therefore refused as unsupported.
    if ((flags == DDPF_RGBA || flags == DDPF_RGB) && bits == 32) {
        c.dwFileFormat = redMask == 0xFF ? GL_RGBA : GL_BGRA_EXT_FORMAT;
        c.bBgrOrder = redMask != 0xFF;
        c.nComponents = 4;
        return true;
    }
    // 24 bits honour the red mask as 32 bits do; GL has no BGR format to hand them to.
    if (flags == DDPF_RGB && bits == 24 && (redMask == 0xFF || redMask == 0x00FF0000)) {
        c.dwFileFormat = GL_RGB;
        c.bBgrOrder = redMask != 0xFF;
        c.nComponents = 3;
        return true;
    }
    return false;
}

DWORD ChooseDdsUpload(const tagTEXCONTAINER& c, int& iAlignment)
{
    // Rows are tightly packed. A 24-bit row 3 pixels wide is 9 bytes, and GL's default alignment
    // of 4 would step 12.
    iAlignment = 1;
    if (c.dwSquishFlags)
        return bDdsOff ? TEXUPLOAD_SQUISH : TEXUPLOAD_COMPRESSED;
    if (c.bBgrOrder && (c.nComponents == 3 || !(RenderState.dwCaps & RCAPS_BGRA)))
        return TEXUPLOAD_SWAP_RB;
    return TEXUPLOAD_PLAIN;
}
} // namespace

int ParseDdsFile(const BYTE* p, size_t size, tagTEXCONTAINER& c)
{
    c = {};
    // Shorter than the header is no DDS file either.
    if (!p || size < DDS_HEADER_SIZE || memcmp(p, "DDS ", 4))
        return TEXPARSE_NOT_FORMAT;
    // The format comes before the levels, because DdsLevelBytes measures them from the component
    // count and squish flags set here.
    if (!ChooseFormat(p, c))
        return TEXPARSE_UNSUPPORTED;
    // The header holds the height at offset 12, before the width at 16.
    if (!SetTextureSides(c, ReadLE32(p + 16), ReadLE32(p + 12)))
        return TEXPARSE_DAMAGED;
    c.nLevels = UsedLevels(ReadLE32(p + 28));
    c.nFaces = ReadLE32(p + 112) & DDSCAPS2_CUBEMAP ? 6 : 1;
    c.fUVScaleX = c.fUVScaleY = 1.0f;
    return RecordTextureLevels(c, p, size, DDS_HEADER_SIZE, DdsLevelBytes) ? TEXPARSE_OK : TEXPARSE_DAMAGED;
}

DWORD LoadDdsTexture(const char* szPath, tagITEXINFO* pTexture)
{
    return LoadContainerTexture(szPath, pTexture, ParseDdsFile, ChooseDdsUpload);
}

// Returns a new block and changes the sides and scales only on success; on null they keep their
// values. A 100 x 60 image becomes 128 x 64 with scales 0.78125 and 0.9375.
BYTE* PadToPowerOfTwo(const BYTE* pPixels, int& iWidth, int& iHeight, float& fUVScaleX, float& fUVScaleY)
{
    if (!pPixels || iWidth <= 0 || iHeight <= 0 || (DWORD)iWidth > TEXTURE_MAX_SIDE ||
        (DWORD)iHeight > TEXTURE_MAX_SIDE)
        return nullptr;
    const DWORD w = NextPowerOfTwo((DWORD)iWidth), h = NextPowerOfTwo((DWORD)iHeight);
    BYTE* block = (BYTE*)AllocAlignedMemory(16, (size_t)w * h * 4);
    if (!block)
        return nullptr;
    memset(block, 0, (size_t)w * h * 4);
    const size_t row = (size_t)iWidth * 4;
    for (int y = 0; y < iHeight; ++y)
        memcpy(block + (size_t)y * w * 4, pPixels + (size_t)y * row, row);
    // The scales need the old sides, so they are taken before the sides are overwritten.
    fUVScaleX = (float)iWidth / (float)w;
    fUVScaleY = (float)iHeight / (float)h;
    iWidth = (int)w;
    iHeight = (int)h;
    return block;
}
