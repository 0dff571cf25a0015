// KTX textures holding AMD ATC or ETC1 data (".atc" and ".etc"), 2D or cube
// maps, with their mip levels.
#include "Texture.h"
#include "TextureContainer.h"

namespace {
constexpr size_t KTX_HEADER_SIZE = 64;

const struct {
    DWORD dwInternalFormat;
    int nComponents;
} kKtxFormats[] = {
    {0x8C92, 3}, // GL_ATC_RGB_AMD
    {0x8C93, 4}, // GL_ATC_RGBA_EXPLICIT_ALPHA_AMD
    {0x87EE, 4}, // GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD
    {0x8D64, 3}, // GL_ETC1_RGB8_OES
};

DWORD ChooseKtxUpload(const tagTEXCONTAINER&, int& iAlignment)
{
    iAlignment = 4;
    return TEXUPLOAD_COMPRESSED;
}
} // namespace

int ParseKtxFile(const BYTE* p, size_t size, tagTEXCONTAINER& c)
{
    c = {};
    if (!p || size < KTX_HEADER_SIZE)
        return TEXPARSE_DAMAGED;
    const DWORD internalFormat = ReadLE32(p + 28);
    for (const auto& f : kKtxFormats) {
        if (f.dwInternalFormat == internalFormat) {
            c.dwFileFormat = f.dwInternalFormat;
            c.nComponents = f.nComponents;
        }
    }
    const DWORD depth = ReadLE32(p + 44), arrays = ReadLE32(p + 48), faces = ReadLE32(p + 52);
    // Only 2D pictures and cube maps: the level table holds six faces.
    if (!c.dwFileFormat || depth > 1 || arrays || (faces != 1 && faces != 6))
        return TEXPARSE_UNSUPPORTED;
    c.nFaces = (int)faces;
    if (!SetTextureSides(c, ReadLE32(p + 36), ReadLE32(p + 40)))
        return TEXPARSE_DAMAGED;
    // A count of 0 means one image, as KTX writers mean it.
    c.nLevels = UsedLevels(ReadLE32(p + 56));
    c.fUVScaleX = c.fUVScaleY = 1.0f;
    const unsigned long long dataOffset = KTX_HEADER_SIZE + (unsigned long long)ReadLE32(p + 60);
    if (dataOffset > size)
        return TEXPARSE_DAMAGED;
    return RecordTextureLevels(c, p, size, (size_t)dataOffset, nullptr) ? TEXPARSE_OK : TEXPARSE_DAMAGED;
}

DWORD LoadKtxTexture(const char* szPath, tagITEXINFO* pTexture)
{
    return LoadContainerTexture(szPath, pTexture, ParseKtxFile, ChooseKtxUpload);
}
