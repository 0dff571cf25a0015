#pragma once
// Container textures (DDS, PVR, KTX): what a parser finds in a file block,
// with no GL involved, and the one upload of every face and level of it.
// Parsers bound every count, offset and size by the block's length, so the
// upload only reads inside it.
#include <cstddef>

#include "Types.h"

struct tagITEXINFO;

constexpr int TEXTURE_MAX_FACES = 6;
constexpr int TEXTURE_MAX_LEVELS = 16;
// Sides of 0 or above this are refused.
constexpr DWORD TEXTURE_MAX_SIDE = 16384;

// What a parser makes of a block.
enum : int {
    TEXPARSE_OK = 0,
    TEXPARSE_NOT_FORMAT = 1,  // wrong magic
    TEXPARSE_UNSUPPORTED = 2, // a format or layout the loaders do not handle
    TEXPARSE_DAMAGED = 3,     // shorter than its header or its levels, or a bad size
};

// How a level goes to GL.
enum : DWORD {
    TEXUPLOAD_COMPRESSED = 0, // glCompressedTexImage2D of the file's bytes
    TEXUPLOAD_PLAIN = 1,      // glTexImage2D with dwFormat in and out
    TEXUPLOAD_SWAP_RB = 2,    // bytes 0 and 2 of every pixel swapped, then as plain
    TEXUPLOAD_SQUISH = 3,     // DXT blocks decoded by libsquish to GL_RGBA
};

struct tagTEXLEVEL {
    size_t offset; // from the start of the block
    size_t size;
};

struct tagTEXCONTAINER {
    DWORD dwFileFormat;  // the GL format the file holds
    int nComponents;     // of the file's format
    DWORD dwSquishFlags; // 1 DXT1, 2 DXT3, 4 DXT5; 0 for other data
    DWORD bBgrOrder;     // uncompressed pixels stored B, G, R(, A)
    DWORD dwBitsPerPixel; // PVRTC level sizes
    int nFaces;          // 1, or 6 for a cube map (+X, -X, +Y, -Y, +Z, -Z)
    int nLevels;         // 1 to TEXTURE_MAX_LEVELS
    DWORD dwWidth, dwHeight; // level 0
    float fUVScaleX, fUVScaleY;
    tagTEXLEVEL Levels[TEXTURE_MAX_FACES][TEXTURE_MAX_LEVELS];
};

inline DWORD ReadLE32(const BYTE* p)
{
    return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}

// A side at a mip level: halving, never below 1.
inline DWORD LevelSide(DWORD dwSide, int iLevel)
{
    DWORD s = iLevel < 32 ? dwSide >> iLevel : 0;
    return s ? s : 1;
}

// Sets the sides of level 0; false for a side of 0 or above TEXTURE_MAX_SIDE.
bool SetTextureSides(tagTEXCONTAINER& c, DWORD dwWidth, DWORD dwHeight);
// A file's level count as used: 0 counts as one image, and at most
// TEXTURE_MAX_LEVELS are read.
int UsedLevels(unsigned long long qwCount);

// Records nFaces x nLevels images from offset on, face by face, each face's
// levels from the largest down. An image's size is what pfnBytes gives for
// the sides of its level (0 refuses the file) or, without pfnBytes, the
// 32-bit word that precedes it. False when any size word or image would end
// beyond the block.
typedef unsigned long long (*PFNLEVELBYTES)(const tagTEXCONTAINER& c, DWORD w, DWORD h);
bool RecordTextureLevels(tagTEXCONTAINER& c, const BYTE* pData, size_t size, size_t offset, PFNLEVELBYTES pfnBytes);

// The parsers (DdsTexture.cpp, PvrTexture.cpp, KtxTexture.cpp).
int ParseDdsFile(const BYTE* pData, size_t size, tagTEXCONTAINER& out);
int ParsePvrFile(const BYTE* pData, size_t size, tagTEXCONTAINER& out);
int ParseKtxFile(const BYTE* pData, size_t size, tagTEXCONTAINER& out);

// One DXT level decoded by libsquish into w x h x 4 bytes of RGBA; false for
// data that is not DXT or a level too small for its blocks.
bool DecodeDxtLevel(const tagTEXCONTAINER& c, const BYTE* pLevel, size_t size, DWORD w, DWORD h, BYTE* pRgba);

// Uploads every face and level as eUpload says (the quality rule picks GL
// levels), sets filters and wraps, and on success fills the record: format
// and components of the file (GL_RGBA and 4 for software-decoded DXT), sides
// of level 0, UV scale, cube flag and iByteSize (the file's size, or the
// decoded size of level 0 for software decoding). Unpack alignment iAlignment for the uploads, restored
// after. Returns the GL name, or 0 with no texture left behind.
DWORD UploadContainerTexture(const tagTEXCONTAINER& c, const BYTE* pData, size_t size, DWORD eUpload,
                             int iAlignment, tagITEXINFO* pTexture);

// Reads a file, parses it and uploads it: the shared body of the three
// loaders. pfnChoose picks the upload kind for the parsed data. Logs
// "%s: NOT a DDS file!" and "%s: Unsupported texture type!" as the parser says.
typedef DWORD (*PFNCHOOSEUPLOAD)(const tagTEXCONTAINER& c, int& iAlignment);
DWORD LoadContainerTexture(const char* szPath, tagITEXINFO* pTexture,
                           int (*pfnParse)(const BYTE*, size_t, tagTEXCONTAINER&), PFNCHOOSEUPLOAD pfnChoose);
