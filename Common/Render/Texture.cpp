/*
 * Keeps a list of reference-counted texture records, each tied to a GL texture, and the per-unit
 * cache of what is bound. A load request searches the list first, then tries the steps of one
 * format table in order until a loader returns a GL name. Generated textures skip the table: a
 * record is created with an empty GL texture and its pixels are uploaded afterwards. Uploads and
 * parameter changes bind through BindTextureForUpdate, so that RenderState.BoundTextures matches
 * GL and BindTexture can skip repeated binds. The code calls GL directly, so it needs a current
 * context.
 */
#include "Texture.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstring>

#include "Env.h"
#include "FileLayer.h"
#include "Log.h"
#include "MathLib.h"
#include "Memory.h"
#include "RenderState.h"
#include "StringUtil.h"
#include "TexturePath.h"

CTextureList TextureList;
tagITEXINFO* pDummyTexture;
tagITEXINFO* pWhiteTexture;
tagITEXINFO* pRedTexture;
void (*pfnForgetRenderTarget)(tagITEXINFO* pTexture);

namespace {
constexpr GLenum GL_BGRA_EXT_FORMAT = 0x80E1;
constexpr GLenum GL_TEXTURE_MAX_ANISOTROPY = 0x84FE;
// Also the level asked for when anisotropy is on: above every device maximum.
constexpr GLint GL_MAX_TEXTURE_MAX_ANISOTROPY = 0x84FF;
// Each extension in TextureFormats must have exactly this many characters: the path code copies
// this many plus the terminator.
constexpr size_t EXTENSION_SLOT = 4; // ".png" and the like

GLenum TargetOf(const tagITEXINFO* t)
{
    return t->bCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
}

// ES 2 without extensions samples a texture whose sides are not powers of two only with clamped
// edges, so repeat is chosen only when both sides qualify: 256 x 128 repeats, 100 x 64 clamps.
DWORD WrapFor(int w, int h)
{
    return IsPowerOfTwo((DWORD)w) && IsPowerOfTwo((DWORD)h) ? GL_REPEAT : GL_CLAMP_TO_EDGE;
}

void StoreName(tagITEXINFO* t, const char* szName)
{
    // The length is kept beside the text because LoadTexture compares lengths before it compares
    // strings. A null name is stored as an empty one.
    t->nNameLength = (int)StrCopy(t->szName, szName ? szName : "");
}

// The file name with room for any extension: szOut holds the name and
// *ppSlot where extensions go. False when the result would not fit.
bool MakeLoadPath(const char* szName, char (&szOut)[TEXTURE_NAME_SIZE], char** ppSlot)
{
    size_t len = strlen(szName);
    if (len >= TEXTURE_NAME_SIZE)
        return false;
    memcpy(szOut, szName, len + 1);
    char* slot = FindExtension(szOut);
    if (!slot)
        slot = szOut + len;
    // Room is needed for the extension and its terminator. With 260 bytes, a name of 255
    // characters without an extension passes (255 + 4 = 259), and one of 256 fails.
    if ((size_t)(slot - szOut) + EXTENSION_SLOT >= TEXTURE_NAME_SIZE)
        return false;
    *ppSlot = slot;
    return true;
}

const char* SourceName(DWORD dwSource)
{
    switch (dwSource) {
    case TEXSRC_DDS: return "DDS";
    case TEXSRC_PVR: return "PVR";
    case TEXSRC_ATC: return "ATC";
    case TEXSRC_ETC: return "ETC";
    case TEXSRC_PNG: return "PNG";
    case TEXSRC_JPG: return "JPG";
    case TEXSRC_WEBP: return "WEP";
    }
    return "N/A";
}

// The first format step that records this source bit.
const tagTEXTUREFORMAT* StepFor(DWORD dwSource)
{
    // DDS has two rows, and the first is returned; both have the same extension and loader, so a
    // reload does not depend on which row made the texture.
    for (const tagTEXTUREFORMAT& f : TextureFormats)
        if (f.dwSource == dwSource)
            return &f;
    return nullptr;
}

void DrainGLErrors()
{
    // The count is bounded because glGetError can go on reporting an error, for instance without a
    // current context, and an open loop would then never end.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}
} // namespace

// Row order is the search order: formats the GPU must support come before the raster files. A row
// with no needed capabilities is tried on every device. Moving a row changes which file wins when
// several share a base name.
tagTEXTUREFORMAT TextureFormats[TEXTURE_FORMAT_STEPS] = {
    {".dds", RCAPS_DXT_ALL, TEXSRC_DDS, LoadDdsTexture},
    {".pvr", RCAPS_PVRTC, TEXSRC_PVR, LoadPvrTexture},
    {".atc", RCAPS_AMDTC, TEXSRC_ATC, LoadKtxTexture},
    {".etc", RCAPS_ETC, TEXSRC_ETC, LoadKtxTexture},
    {".png", 0, TEXSRC_PNG, LoadPngTexture},
    {".jpg", 0, TEXSRC_JPG, LoadJpgTexture},
    {".wep", 0, TEXSRC_WEBP, LoadWebpTexture},
    // Again whatever the GPU has: the DDS loader then decodes DXT itself.
    {".dds", 0, TEXSRC_DDS, LoadDdsTexture},
};

int CTextureList::Compare(tagITEXINFO* a, tagITEXINFO* b)
{
    return a->iByteSize < b->iByteSize ? -1 : (a->iByteSize > b->iByteSize ? 1 : 0);
}

// ---- the cache and the records ---------------------------------------------------------

tagITEXINFO* LoadTexture(const char* szName, DWORD dwUsage, tagTEXINFO* pInfo)
{
    if (!szName)
        return nullptr;
    char szPath[TEXTURE_NAME_SIZE];
    char* slot = nullptr;
    if (!MakeLoadPath(szName, szPath, &slot))
        return nullptr;
    const int len = (int)strlen(szName);
    // A hit needs the same usage as well as the same name, ignoring case. One file loaded with two
    // usages therefore gets two records and two GL textures. The cheap length and usage tests come
    // before the string compare.
    for (tagITEXINFO* t = TextureList.pFirst; t; t = t->pNext) {
        if (t->nNameLength == len && t->dwUsage == dwUsage && !StrICmp(t->szName, szName)) {
            ++t->nRefCount;
            if (pInfo)
                CopyTextureInfo(*t, *pInfo);
            return t;
        }
    }

    // The record joins the list before any loader runs, since the loaders fill it in place; it has
    // to be removed again when every step fails.
    tagITEXINFO* t = TextureList.NewTail();
    if (!t)
        return nullptr;
    for (const tagTEXTUREFORMAT& f : TextureFormats) {
        // All the needed bits must be present, not just one of them.
        if ((RenderState.dwCaps & f.dwNeedCaps) != f.dwNeedCaps)
            continue;
        // Copies the terminator too, so whatever extension the caller gave is replaced: "a.png" is
        // tried as "a.dds" first. The same buffer serves each step.
        memcpy(slot, f.szExtension, EXTENSION_SLOT + 1);
        DWORD dwName = f.pfnLoad(szPath, t);
        if (dwName) {
            t->dwGLName = dwName;
            t->dwSourceFormat = f.dwSource;
            break;
        }
    }
    if (!t->dwGLName) {
        // A missing image is the caller's to report; one that is there but
        // read as nothing is damaged.
        for (const tagTEXTUREFORMAT& f : TextureFormats) {
            // Capabilities are ignored here, so a file that only another GPU could use also counts
            // as present.
            memcpy(slot, f.szExtension, EXTENSION_SLOT + 1);
            if (FileExists(szPath)) {
                if (pLog)
                    pLog->Print(LOG_MESSAGE, "%s is damaged: no image read from it", szPath);
                break;
            }
        }
        TextureList.Remove(t);
        return nullptr;
    }
    t->dwUsage = dwUsage;
    t->dwWrapS = t->dwWrapT = WrapFor(t->iWidth, t->iHeight);
    // Stores the name as the caller gave it, not the path with the extension that worked, because
    // later requests are compared with the caller's form.
    StoreName(t, szName);
    t->nRefCount = 1;
    if (pInfo)
        CopyTextureInfo(*t, *pInfo);
    return t;
}

bool TextureFileExists(const char* szName)
{
    char szPath[TEXTURE_NAME_SIZE];
    char* slot = nullptr;
    if (!szName || !MakeLoadPath(szName, szPath, &slot))
        return false;
    for (const tagTEXTUREFORMAT& f : TextureFormats) {
        memcpy(slot, f.szExtension, EXTENSION_SLOT + 1);
        if (FileExists(szPath))
            return true;
    }
    return false;
}

tagITEXINFO* CreateTexture(DWORD dwFormat, int iWidth, int iHeight, DWORD dwUsage, const char* szName)
{
    tagITEXINFO* t = TextureList.NewTail();
    if (!t)
        return nullptr;
    GLuint name = 0;
    glGenTextures(1, &name);
    t->dwGLName = name;
    BindTextureForUpdate(t);
    // Only level 0 will be filled. GL's default minification filter expects a full mipmap chain,
    // and without one the texture would sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (RenderState.dwCaps & RCAPS_ANISOTROPY)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY, 1);
    t->dwUsage = dwUsage;
    t->dwFormat = dwFormat;
    t->nComponents = FormatComponents(dwFormat);
    t->iWidth = iWidth;
    t->iHeight = iHeight;
    t->fUVScaleX = t->fUVScaleY = 1.0f;
    t->iByteSize = iWidth * t->nComponents * iHeight;
    t->dwWrapS = t->dwWrapT = WrapFor(iWidth, iHeight);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, t->dwWrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t->dwWrapT);
    t->nRefCount = 1;
    if (szName) {
        StoreName(t, szName);
    } else {
        // An unnamed record is named after its own address, which keeps the names of live records
        // distinct. ReloadTexture recognises such names by their "0x" prefix.
        StrFormat(t->szName, sizeof(t->szName), "%p", (void*)t);
        t->nNameLength = (int)strlen(t->szName);
    }
    return t;
}

tagITEXINFO* AddTextureRef(tagITEXINFO* pTexture)
{
    // Null becomes the Dummy texture and takes a reference on it, so the caller can release the
    // result like any other. The result is still null while no Dummy exists.
    tagITEXINFO* t = pTexture ? pTexture : pDummyTexture;
    if (t)
        ++t->nRefCount;
    return t;
}

void IncTextureRef(tagITEXINFO* pTexture)
{
    if (pTexture)
        ++pTexture->nRefCount;
}

void DecTextureRef(tagITEXINFO* pTexture)
{
    // Only lowers the count: a record that reaches zero here stays in the list with its GL
    // texture. ReleaseTexture is the call that deletes.
    if (pTexture)
        --pTexture->nRefCount;
}

void ReleaseTexture(tagITEXINFO* pTexture)
{
    if (!pTexture || --pTexture->nRefCount > 0)
        return;
    GLuint name = pTexture->dwGLName;
    if (name)
        glDeleteTextures(1, &name);
    FreeMemory(pTexture->pPixels);
    pTexture->pPixels = nullptr;
    // BindTexture compares record pointers. A stale entry would make a new record at the same
    // address look already bound, and its bind would be skipped.
    for (tagITEXINFO*& bound : RenderState.BoundTextures)
        if (bound == pTexture)
            bound = nullptr;
    // Must run while the record is still valid, so it comes before the removal from the list.
    if (pfnForgetRenderTarget)
        pfnForgetRenderTarget(pTexture);
    TextureList.Remove(pTexture);
}

void ReleaseAndClear(tagITEXINFO*& pTexture)
{
    ReleaseTexture(pTexture);
    pTexture = nullptr;
}

tagITEXINFO* CreateFilledTexture(DWORD dwFormat, int iWidth, int iHeight, DWORD dwUsage, const char* szName,
                                 const void* pPixels)
{
    tagITEXINFO* t = CreateTexture(dwFormat, iWidth, iHeight, dwUsage, szName);
    // A byte size of 0 lets UploadTexture work it out from the sides and components. If GL refuses
    // the image, the release drops the only reference, so the new record goes and null is
    // returned.
    if (t && !UploadTexture(t, pPixels, 0, dwFormat, iWidth, iHeight))
        ReleaseAndClear(t);
    return t;
}

// ---- binding and parameters ------------------------------------------------------------

void BindTexture(int iUnit, tagITEXINFO* pTexture)
{
    if (iUnit < 0 || iUnit >= MAX_TEXTURE_UNITS)
        return;
    // What really gets bound: White for null and while texturing is off,
    // Red for uncompressed textures in the compressed-only view.
    tagITEXINFO* bound = RenderState.bTexture && pTexture ? pTexture : pWhiteTexture;
    // Forced binding bypasses the debug view as well as the cache test below.
    if (RenderState.bCompressedOnly && !RenderState.bForceBind && bound && pRedTexture &&
        bound->dwFormat < FIRST_COMPRESSED_FORMAT)
        bound = pRedTexture;
    if (bound == RenderState.BoundTextures[iUnit] && !RenderState.bForceBind)
        return;
    glActiveTexture(GL_TEXTURE0 + iUnit);
    glBindTexture(bound && bound->bCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, bound ? bound->dwGLName : 0);
    RenderState.dwActiveUnit = iUnit;
    // Texturing off never caches: turning it on again must bind for real.
    RenderState.BoundTextures[iUnit] = RenderState.bTexture ? bound : nullptr;
    ++RenderState.dwTextureChanges;
    if (bound)
        RenderState.dwTextureBytes += bound->iByteSize;
}

void BindTextureForUpdate(tagITEXINFO* pTexture)
{
    // An active unit outside the cache's range falls back to unit 0, which keeps the array index
    // valid. The texture must not be null; the public callers check that first.
    DWORD unit = RenderState.dwActiveUnit < MAX_TEXTURE_UNITS ? RenderState.dwActiveUnit : 0;
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(TargetOf(pTexture), pTexture->dwGLName);
    RenderState.dwActiveUnit = unit;
    RenderState.BoundTextures[unit] = pTexture;
}

void SetTextureParameter(tagITEXINFO* pTexture, DWORD dwName, int iValue)
{
    if (!pTexture)
        return;
    BindTextureForUpdate(pTexture);
    glTexParameteri(TargetOf(pTexture), dwName, iValue);
}

namespace {
// Sets one wrap axis on the texture when its recorded mode differs.
void ApplyWrap(tagITEXINFO* t, DWORD tagITEXINFO::*pRecorded, GLenum axis, DWORD dwMode, bool bBind)
{
    // The recorded mode saves GL calls, so a wrap mode set directly with glTexParameteri would
    // leave the record out of date and a later change could be skipped.
    if (!t || t->*pRecorded == dwMode)
        return;
    t->*pRecorded = dwMode;
    // No bind is needed when the texture came from the active unit's cache entry, since it is
    // already the one GL will change.
    if (bBind)
        BindTextureForUpdate(t);
    glTexParameteri(TargetOf(t), axis, dwMode);
}

tagITEXINFO* ActiveUnitTexture()
{
    return RenderState.dwActiveUnit < MAX_TEXTURE_UNITS ? RenderState.BoundTextures[RenderState.dwActiveUnit]
                                                        : nullptr;
}
} // namespace

void SetWrapS(DWORD dwMode)
{
    RenderState.dwWrapS = dwMode;
    // When the cache holds nothing for the active unit, only the default is stored and no GL call
    // is made.
    ApplyWrap(ActiveUnitTexture(), &tagITEXINFO::dwWrapS, GL_TEXTURE_WRAP_S, dwMode, false);
}

void SetWrapT(DWORD dwMode)
{
    RenderState.dwWrapT = dwMode;
    ApplyWrap(ActiveUnitTexture(), &tagITEXINFO::dwWrapT, GL_TEXTURE_WRAP_T, dwMode, false);
}

DWORD GetWrapS()
{
    return RenderState.dwWrapS;
}

DWORD GetWrapT()
{
    return RenderState.dwWrapT;
}

void SetTextureWrapS(tagITEXINFO* pTexture, DWORD dwMode)
{
    ApplyWrap(pTexture, &tagITEXINFO::dwWrapS, GL_TEXTURE_WRAP_S, dwMode, true);
}

void SetTextureWrapT(tagITEXINFO* pTexture, DWORD dwMode)
{
    ApplyWrap(pTexture, &tagITEXINFO::dwWrapT, GL_TEXTURE_WRAP_T, dwMode, true);
}

void ApplyAnisotropy(int iLevel)
{
    if (!OSEnv.bAnisotropy)
        return;
    for (tagITEXINFO* t = TextureList.pFirst; t; t = t->pNext) {
        // Each listed texture passes through the active unit, so the last one stays bound there,
        // and the cache says so.
        BindTextureForUpdate(t);
        if (RenderState.dwCaps & RCAPS_ANISOTROPY)
            glTexParameteri(TargetOf(t), GL_TEXTURE_MAX_ANISOTROPY, iLevel);
    }
}

// ---- queries ---------------------------------------------------------------------------

void CopyTextureInfo(const tagITEXINFO& t, tagTEXINFO& out)
{
    out.dwGLName = t.dwGLName;
    out.dwUsage = t.dwUsage;
    out.dwFormat = t.dwFormat;
    out.nComponents = t.nComponents;
    out.bCube = t.bCube;
    out.iWidth = t.iWidth;
    out.iHeight = t.iHeight;
    out.fUVScaleX = t.fUVScaleX;
    out.fUVScaleY = t.fUVScaleY;
    out.iByteSize = t.iByteSize;
    // Shares the record's pointer rather than duplicating the pixels, so it is valid only as long
    // as the record keeps its copy.
    out.pPixels = t.pPixels;
    out.dwColorRB = t.dwColorRB;
}

void GetTextureInfo(const tagITEXINFO* pTexture, tagTEXINFO* pOut)
{
    if (pTexture && pOut)
        CopyTextureInfo(*pTexture, *pOut);
}

const char* GetTextureName(const tagITEXINFO* pTexture)
{
    return pTexture ? pTexture->szName : "Data/Res/Tex/Dummy";
}

void SetTextureName(tagITEXINFO* pTexture, const char* szName)
{
    if (pTexture)
        StoreName(pTexture, szName);
}

DWORD GetTextureGLName(const tagITEXINFO* pTexture)
{
    return pTexture ? pTexture->dwGLName : 0;
}

DWORD GetTextureUsage(const tagITEXINFO* pTexture)
{
    return pTexture ? pTexture->dwUsage : 0;
}

DWORD GetTexturePixel(const tagITEXINFO* pTexture, int x, int y)
{
    if (!pTexture || x < 0 || y < 0 || x >= pTexture->iWidth || y >= pTexture->iHeight)
        return 0;
    const int n = pTexture->nComponents;
    if (!pTexture->pPixels || (n != 3 && n != 4))
        return 0xFFFFFFFFu;
    // Rows are tightly packed. In an image 4 wide with 3 components, pixel (1, 2) starts at byte
    // (2 * 4 + 1) * 3 = 27.
    const BYTE* p = pTexture->pPixels + ((size_t)y * pTexture->iWidth + x) * n;
    return PackColor(p[0], p[1], p[2], n == 4 ? p[3] : 0xFF);
}

bool IsRenderTarget(const tagITEXINFO* pTexture)
{
    // All four objects must exist; a record with only some of them does not count.
    return pTexture && pTexture->dwColorRB && pTexture->dwDepthRB && pTexture->dwFramebuffer &&
           pTexture->dwResolveFB;
}

int GetTextureCount()
{
    return TextureList.nCount;
}

tagITEXINFO* GetTextureByIndex(int n)
{
    return TextureList.GetAt(n);
}

void DumpTextures(bool bSort)
{
    if (!pLog)
        return;
    pLog->Print(LOG_DUMP, "Textures (name, dimensions, components, size, format, compression):");
    // Reorders the real list, so indices used with GetTextureByIndex can name other textures
    // afterwards.
    if (bSort)
        TextureList.Sort();
    int nItems = 0;
    long long llBytes = 0;
    for (tagITEXINFO* t = TextureList.pFirst; t; t = t->pNext) {
        ++nItems;
        llBytes += t->iByteSize;
        // Unnamed records get no line of their own but are still in the totals.
        if (!t->szName[0])
            continue;
        pLog->Print(LOG_DUMP, "%56s, %s, %4d x %4d, %d, %8d bytes, 0x%04x, %s", t->szName,
                    SourceName(t->dwSourceFormat), t->iWidth, t->iHeight, t->nComponents, t->iByteSize,
                    t->dwFormat, t->dwFormat < FIRST_COMPRESSED_FORMAT ? "NOT compressed!" : "compressed");
    }
    pLog->Print(LOG_DUMP, "%d items, %lld bytes", nItems, llBytes);
}

// ---- uploads ---------------------------------------------------------------------------

bool TexImageLevel0(DWORD dwFormat, int iWidth, int iHeight, const void* pPixels)
{
    // Clears older errors first, so that the check after the upload reports on this image alone.
    DrainGLErrors();
    // Tight rows: 24-bit rows of odd widths are no multiple of 4 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, dwFormat, iWidth, iHeight, 0, dwFormat, GL_UNSIGNED_BYTE, pPixels);
    if (glGetError() == GL_NO_ERROR)
        return true;
    DrainGLErrors();
    return false;
}

bool UploadTexture(tagITEXINFO* pTexture, const void* pPixels, int iByteSize, DWORD dwFormat, int iWidth, int iHeight)
{
    if (!pTexture)
        return false;
    if (dwFormat) {
        pTexture->dwFormat = dwFormat;
        pTexture->nComponents = FormatComponents(dwFormat);
    }
    if (iWidth)
        pTexture->iWidth = iWidth;
    if (iHeight)
        pTexture->iHeight = iHeight;
    // The sides and components have been updated by now, so a computed size describes the new
    // image: 64 x 32 RGBA gives 64 * 4 * 32 = 8192 bytes.
    pTexture->iByteSize = iByteSize ? iByteSize : pTexture->iWidth * pTexture->nComponents * pTexture->iHeight;
    BindTextureForUpdate(pTexture);
    bool ok = TexImageLevel0(pTexture->dwFormat, pTexture->iWidth, pTexture->iHeight, pPixels);
    // Storage allocated without pixels keeps the anisotropy it had.
    if (ok && pPixels && OSEnv.bAnisotropy && (RenderState.dwCaps & RCAPS_ANISOTROPY))
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY, GL_MAX_TEXTURE_MAX_ANISOTROPY);
    glFlush();
    return ok;
}

bool ReloadTexture(tagITEXINFO* t)
{
    // Records named after their address have no file to read. Other generated textures stop below,
    // where no table row matches their source bits.
    if (!t || !StrNICmp(t->szName, "0x", 2))
        return false;
    const tagTEXTUREFORMAT* step = StepFor(t->dwSourceFormat);
    char szPath[TEXTURE_NAME_SIZE];
    char* slot = nullptr;
    if (!step || !MakeLoadPath(t->szName, szPath, &slot))
        return false;
    memcpy(slot, step->szExtension, EXTENSION_SLOT + 1);
    // The old copy is set aside so that a loader that stores a new one cannot overwrite the only
    // pointer to it. It is restored on failure and freed on success.
    BYTE* pOldCopy = t->pPixels;
    t->pPixels = nullptr;
    DWORD dwName = step->pfnLoad(szPath, t);
    if (!dwName) {
        t->pPixels = pOldCopy;
        return false;
    }
    FreeMemory(pOldCopy);
    t->iByteSize = 0;
    GLuint old = t->dwGLName;
    // The old GL texture goes only after the new one has loaded, so a failed reload leaves the
    // texture usable. The record keeps its address, and pointers held elsewhere stay valid.
    glDeleteTextures(1, &old);
    t->dwGLName = dwName;
    return true;
}

void ReloadTextures()
{
    // One texture that fails does not stop the rest.
    for (tagITEXINFO* t = TextureList.pFirst; t; t = t->pNext)
        ReloadTexture(t);
}

tagITEXINFO* CreateLightRamp(int iWidth, int iHeight, float fRed, float fGreen, float fBlue, float fExponent)
{
    if (iWidth <= 0 || iHeight <= 0)
        return nullptr;
    // The cast makes the whole product size_t, so large sides do not overflow int.
    BYTE* pixels = (BYTE*)AllocMemory((size_t)iWidth * iHeight * 4);
    if (!pixels)
        return nullptr;
    BYTE* p = pixels;
    for (int i = 0; i < iHeight; ++i) {
        // Constant along a row. With a height of 4 and an exponent of 2, row 2 gives (2 / 4)
        // squared = 0.25 before the conversion to a byte.
        BYTE alpha = FloatToByte(powf((float)i / (float)iHeight, fExponent));
        for (int j = 0; j < iWidth; ++j, p += 4) {
            // Divides by the width, not the width less one, so the last column stays just short of
            // full colour: 255 / 256 at a width of 256.
            float f = (float)j / (float)iWidth;
            p[0] = FloatToByte(fRed * f);
            p[1] = FloatToByte(fGreen * f);
            p[2] = FloatToByte(fBlue * f);
            p[3] = alpha;
        }
    }
    tagITEXINFO* t = CreateFilledTexture(GL_RGBA, iWidth, iHeight, TEXUSAGE_GENERATED, "htexLight", pixels);
    // glTexImage2D has taken its own copy by the time it returns, so the buffer can go whether or
    // not the upload worked.
    FreeMemory(pixels);
    return t;
}

// ---- small helpers ---------------------------------------------------------------------

bool IsPowerOfTwo(DWORD n)
{
    // Subtracting 1 flips the lowest set bit and those below it, so the result is zero only for a
    // single set bit: 8 & 7 = 0, but 12 & 11 = 8. Zero is excluded separately.
    return n && !(n & (n - 1));
}

DWORD NextPowerOfTwo(DWORD n)
{
    if (!n)
        return 0;
    DWORD p = 1;
    // The second test stops at the top bit: one more shift would give 0, and the loop would never
    // end. For example, 5 gives 8, and 8 stays 8.
    while (p < n && p < 0x80000000u)
        p <<= 1;
    return p;
}

int Log2Ceil(DWORD n)
{
    int i = 0;
    // Rounds up: 5 gives 3, since 4 is too small and 8 is enough. Both 0 and 1 give 0.
    while (i < 16 && (1u << i) < n)
        ++i;
    return i;
}

int FormatComponents(DWORD dwFormat)
{
    switch (dwFormat) {
    case GL_RGB:
    case 0x83F1: // DXT1
        return 3;
    case GL_RGBA:
    case GL_BGRA_EXT_FORMAT:
    case 0x83F2: // DXT3
    case 0x83F3: // DXT5
        return 4;
    }
    // Formats not listed count as one component, so a size computed from them takes one byte per
    // pixel.
    return 1;
}

DWORD PixelTypeFor(int nComponents)
{
    return nComponents == 3 && OSEnv.dwColorBits == 16 ? GL_UNSIGNED_SHORT_5_6_5 : GL_UNSIGNED_BYTE;
}
