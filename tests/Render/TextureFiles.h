#pragma once
// Writers of small DDS, PVR and KTX files for the container tests, pictures
// to fill them with, and the GL read-back of a texture level or a cube-map
// direction by drawing it.
#include <string>
#include <vector>

#include "Types.h"

class GlContext;

// Little-endian 32-bit words appended to a byte string.
void PutLE32(std::string& s, DWORD v);
void SetLE32(std::string& s, size_t offset, DWORD v);

// An RGBA picture of w x h whose colours change with x, y and seed.
std::vector<BYTE> TestPicture(int w, int h, int seed, bool bAlpha);

// The blocks of a picture (squish::CompressImage) and their decode
// (squish::DecompressImage) as the reference.
std::string CompressDxt(const std::vector<BYTE>& rgba, int w, int h, int flags);
std::vector<BYTE> DecompressDxt(const std::string& blocks, int w, int h, int flags);

struct DdsSpec {
    int w = 8, h = 8;
    DWORD mipCount = 1;     // the header's field
    DWORD pfFlags = 0x4;    // 0x4 four-character code, 0x40 RGB, 0x41 RGB with alpha
    std::string fourCC = "DXT1";
    DWORD bits = 0;
    DWORD redMask = 0;
    DWORD caps2 = 0;        // 0x200 cube map
};
// The 128-byte header followed by data.
std::string MakeDds(const DdsSpec& spec, const std::string& data);

struct PvrSpec {
    int w = 8, h = 8;
    DWORD mipCount = 0;     // levels = this + 1
    DWORD type = 18;        // the pixel type byte
    bool alpha = false;
    DWORD bpp = 32;
    DWORD usedW = 0, usedH = 0; // red and green mask fields
    DWORD surfaces = 1;
    DWORD headerSize = 52;
};
std::string MakePvr(const PvrSpec& spec, const std::string& data);

struct KtxSpec {
    int w = 8, h = 8;
    DWORD internalFormat = 0x8D64;
    DWORD depth = 0, arrays = 0, faces = 1;
    DWORD mipCount = 1;
};
// The 64-byte header (no key/value data), then each image after its size word.
std::string MakeKtx(const KtxSpec& spec, const std::vector<std::string>& images);

// GL level iLevel (of w x h) drawn at its size into the context's lower-left
// corner, nearest filtering with the level as the only one sampled (or the
// texture's own filters and levels with bOwnFilters); 0xAABBGGRR texels with
// the image's first row first. Sides up to the context's.
std::vector<DWORD> ReadTextureLevel(GlContext& gl, unsigned int dwTexture, int iLevel, int w, int h,
                                    bool bOwnFilters = false);
// The cube map's texel in a direction (nearest filtering).
DWORD SampleCubeMap(GlContext& gl, unsigned int dwTexture, float x, float y, float z);
// The folder of the committed texture test files (Data/texture, made by
// Data/make-texture-fixtures.sh), with a trailing '/', and a file's bytes.
std::string TextureFixtureDir();
std::string TextureFixture(const std::string& name);

// RGBA bytes as 0xAABBGGRR texels; 3-byte pixels get alpha 255.
std::vector<DWORD> PackTexels(const BYTE* p, size_t nPixels, int nComponents);
