#pragma once
// Texture records (reference-counted, one list), the texture cache that
// loads files by base name in the order the GPU's formats decide, and the
// per-unit bind cache.
#include <cstddef>

#include "LinkList.h"
#include "Types.h"

class CRawImage;

// Usage flags (part of the cache key).
constexpr DWORD TEXUSAGE_GENERATED = 0x1000;   // frame copies, render targets, atlases
constexpr DWORD TEXUSAGE_MULTISAMPLE = 0x8000; // multisampled render target

// Source formats: the file format a texture came from (0 = generated).
enum : DWORD {
    TEXSRC_DDS = 0x01000000,
    TEXSRC_PVR = 0x02000000,
    TEXSRC_ATC = 0x04000000,
    TEXSRC_ETC = 0x08000000,
    TEXSRC_PNG = 0x10000000,
    TEXSRC_JPG = 0x20000000,
    TEXSRC_WEBP = 0x40000000,
};

// First compressed format (DXT1 RGBA); everything below is uncompressed.
constexpr DWORD FIRST_COMPRESSED_FORMAT = 0x83F1;

constexpr size_t TEXTURE_NAME_SIZE = 260;

// What LoadTexture and GetTextureInfo hand out: the leading fields of the
// record, copied member by member (the block holds a pointer).
struct tagTEXINFO {
    DWORD dwGLName;
    DWORD dwUsage;
    DWORD dwFormat;
    int nComponents;
    int bCube;
    int iWidth, iHeight;
    float fUVScaleX, fUVScaleY;
    int iByteSize;
    BYTE* pPixels;
    DWORD dwColorRB;
};

struct tagITEXINFO {
    DWORD dwGLName;
    DWORD dwUsage; // TEXUSAGE_*
    DWORD dwFormat;
    int nComponents;
    int bCube;
    int iWidth, iHeight; // of the GL image
    float fUVScaleX, fUVScaleY; // used part when a loader enlarged the image
    int iByteSize;  // width x height x components; statistics only
    BYTE* pPixels;  // optional CPU copy (engine allocator)
    DWORD dwColorRB, dwDepthRB, dwFramebuffer, dwResolveFB; // render-target objects
    int nNameLength;
    int nRefCount;
    DWORD dwSourceFormat; // TEXSRC_*
    DWORD dwWrapS, dwWrapT; // last modes set through the setters
    char szName[TEXTURE_NAME_SIZE];
    tagITEXINFO* pPrev;
    tagITEXINFO* pNext;
};

// Every record, largest first after a sorted dump.
class CTextureList : public CLL<tagITEXINFO> {
public:
    int Compare(tagITEXINFO* a, tagITEXINFO* b) override;
};
extern CTextureList TextureList;

// Renderer-owned defaults: Dummy stands in for null references, White for
// untextured draws and null binds, Red for the compressed-only debug view.
extern tagITEXINFO* pDummyTexture;
extern tagITEXINFO* pWhiteTexture;
extern tagITEXINFO* pRedTexture;

// The render targets drop a record from their own list before it is deleted
// (null while none exist).
extern void (*pfnForgetRenderTarget)(tagITEXINFO* pTexture);

// ---- the cache and the records ---------------------------------------------------------

// The record of a name already loaded with the same usage (count + 1), or a
// new one loaded from the first file format that works; null when none does.
tagITEXINFO* LoadTexture(const char* szName, DWORD dwUsage, tagTEXINFO* pInfo = nullptr);
// Whether a file of the name exists under any loader's extension: tells a
// damaged texture from a missing one when LoadTexture gave nothing.
bool TextureFileExists(const char* szName);
// A record with a GL texture but no image; the caller uploads.
tagITEXINFO* CreateTexture(DWORD dwFormat, int iWidth, int iHeight, DWORD dwUsage, const char* szName = nullptr);
// Count + 1; null means the Dummy texture. Returns the texture.
tagITEXINFO* AddTextureRef(tagITEXINFO* pTexture);
void IncTextureRef(tagITEXINFO* pTexture);
void DecTextureRef(tagITEXINFO* pTexture);
// Count - 1; at zero the GL texture, the CPU copy and the record go.
void ReleaseTexture(tagITEXINFO* pTexture);
// ReleaseTexture for an owner's pointer, which must not outlive its reference.
void ReleaseAndClear(tagITEXINFO*& pTexture);
// A CreateTexture record with tight pixels uploaded (RGB or RGBA); null when
// either step fails.
tagITEXINFO* CreateFilledTexture(DWORD dwFormat, int iWidth, int iHeight, DWORD dwUsage, const char* szName,
                                 const void* pPixels);

// ---- binding and parameters ------------------------------------------------------------

// Binds through the cache of RenderState.BoundTextures; null binds White.
void BindTexture(int iUnit, tagITEXINFO* pTexture);
// Binds on the active unit for a change to the texture and records it in the
// bind cache, so that the cache keeps telling the truth.
void BindTextureForUpdate(tagITEXINFO* pTexture);
void SetTextureParameter(tagITEXINFO* pTexture, DWORD dwName, int iValue);
// Defaults for later binds; also applied to the texture on the active unit.
void SetWrapS(DWORD dwMode);
void SetWrapT(DWORD dwMode);
DWORD GetWrapS();
DWORD GetWrapT();
void SetTextureWrapS(tagITEXINFO* pTexture, DWORD dwMode);
void SetTextureWrapT(tagITEXINFO* pTexture, DWORD dwMode);
// With OSEnv.bAnisotropy: the level on every listed texture.
void ApplyAnisotropy(int iLevel);

// ---- queries ---------------------------------------------------------------------------

void CopyTextureInfo(const tagITEXINFO& t, tagTEXINFO& out);
void GetTextureInfo(const tagITEXINFO* pTexture, tagTEXINFO* pOut);
const char* GetTextureName(const tagITEXINFO* pTexture);
void SetTextureName(tagITEXINFO* pTexture, const char* szName);
DWORD GetTextureGLName(const tagITEXINFO* pTexture);
DWORD GetTextureUsage(const tagITEXINFO* pTexture);
// 0xAABBGGRR of the CPU copy; 0 for null or outside; 0xFFFFFFFF without a
// copy or for a component count other than 3 or 4.
DWORD GetTexturePixel(const tagITEXINFO* pTexture, int x, int y);
bool IsRenderTarget(const tagITEXINFO* pTexture);
int GetTextureCount();
tagITEXINFO* GetTextureByIndex(int n);
// Logs every texture (debug menu), optionally sorted by size.
void DumpTextures(bool bSort);

// ---- uploads ---------------------------------------------------------------------------

// Level 0 of the record's texture from tightly packed rows; a non-zero format,
// width or height replaces the record's. False when GL refuses the image.
bool UploadTexture(tagITEXINFO* pTexture, const void* pPixels, int iByteSize, DWORD dwFormat, int iWidth, int iHeight);
// Loads every file texture again from its recorded format.
void ReloadTextures();
bool ReloadTexture(tagITEXINFO* pTexture);
// "htexLight": colour rising with the column, alpha with the row to the exponent.
tagITEXINFO* CreateLightRamp(int iWidth, int iHeight, float fRed, float fGreen, float fBlue, float fExponent);

// ---- format loaders: the GL name with the record filled, or 0 --------------------------

typedef DWORD (*PFNTEXTURELOADER)(const char* szPath, tagITEXINFO* pTexture);

DWORD LoadDdsTexture(const char* szPath, tagITEXINFO* pTexture);
DWORD LoadPvrTexture(const char* szPath, tagITEXINFO* pTexture);
DWORD LoadKtxTexture(const char* szPath, tagITEXINFO* pTexture);
DWORD LoadPngTexture(const char* szPath, tagITEXINFO* pTexture);
DWORD LoadJpgTexture(const char* szPath, tagITEXINFO* pTexture);
DWORD LoadWebpTexture(const char* szPath, tagITEXINFO* pTexture);

// One step of the format order: the extension tried, the capabilities it
// needs (all of them), the source bit it records and its loader.
struct tagTEXTUREFORMAT {
    const char* szExtension;
    DWORD dwNeedCaps;
    DWORD dwSource;
    PFNTEXTURELOADER pfnLoad;
};
constexpr int TEXTURE_FORMAT_STEPS = 8;
extern tagTEXTUREFORMAT TextureFormats[TEXTURE_FORMAT_STEPS];

// Level 0 of the texture bound as GL_TEXTURE_2D from tightly packed rows
// (unpack alignment 1). False, with GL's errors drained, when GL refuses it.
bool TexImageLevel0(DWORD dwFormat, int iWidth, int iHeight, const void* pPixels);

// Uploads a 24- or 32-bit image as the loaders of raster files do: sides that
// are not powers of two grow to the next multiple of iNonPow2Step with
// RCAPS_NONPOW2 (unless bForcePOW2) and clamp, else to the next power of two
// and repeat. Returns the GL name or 0; the image may be padded.
DWORD UploadImageTexture(CRawImage& image, tagITEXINFO* pTexture, int iNonPow2Step, bool bKeepCopy);

// ---- small helpers ---------------------------------------------------------------------

bool IsPowerOfTwo(DWORD n);
// The smallest power of two not below n; 0 gives 0.
DWORD NextPowerOfTwo(DWORD n);
// Doublings from 1 to reach n, at most 16.
int Log2Ceil(DWORD n);
int FormatComponents(DWORD dwFormat);
// GL_UNSIGNED_SHORT_5_6_5 for 3 components on a 16-bit display, else GL_UNSIGNED_BYTE.
DWORD PixelTypeFor(int nComponents);
