// The shared half of the container loaders: level tables, the upload of
// every face and level, software DXT decoding and the file read.
#include "TextureContainer.h"

#include <GLES2/gl2.h>
#include <squish.h>

#include <climits>
#include <cstring>

#include "Env.h"
#include "FileLayer.h"
#include "Log.h"
#include "Memory.h"
#include "RenderState.h"
#include "Texture.h"

namespace {
// GL ES 3's GL_TEXTURE_MAX_LEVEL: ends the chain where a partial file ends.
constexpr GLenum TEXTURE_MAX_LEVEL = 0x813D;

GLenum PlainFormat(int nComponents)
{
    return nComponents == 3 ? GL_RGB : GL_RGBA;
}

// A copy of the level with bytes 0 and 2 of every pixel swapped.
bool UploadSwapped(GLenum target, int glLevel, DWORD w, DWORD h, int n, const BYTE* p, size_t size)
{
    BYTE* block = (BYTE*)AllocMemory(size);
    if (!block)
        return false;
    for (size_t i = 0; i + (size_t)n <= size; i += (size_t)n) {
        block[i] = p[i + 2];
        block[i + 1] = p[i + 1];
        block[i + 2] = p[i];
        if (n == 4)
            block[i + 3] = p[i + 3];
    }
    const GLenum format = PlainFormat(n);
    glTexImage2D(target, glLevel, format, (GLsizei)w, (GLsizei)h, 0, format, GL_UNSIGNED_BYTE, block);
    FreeMemory(block);
    return true;
}

bool UploadDecoded(const tagTEXCONTAINER& c, GLenum target, int glLevel, DWORD w, DWORD h, const BYTE* p,
                   size_t size)
{
    BYTE* block = (BYTE*)AllocAlignedMemory(16, (size_t)w * h * 4);
    if (!block)
        return false;
    bool ok = DecodeDxtLevel(c, p, size, w, h, block);
    if (ok)
        glTexImage2D(target, glLevel, GL_RGBA, (GLsizei)w, (GLsizei)h, 0, GL_RGBA, GL_UNSIGNED_BYTE, block);
    FreeMemory(block);
    return ok;
}

// One level to GL; false when it could not even be handed over.
bool UploadLevel(const tagTEXCONTAINER& c, DWORD eUpload, GLenum target, int glLevel, DWORD w, DWORD h,
                 const BYTE* p, size_t size)
{
    if (size > (size_t)INT_MAX)
        return false;
    switch (eUpload) {
    case TEXUPLOAD_COMPRESSED:
        glCompressedTexImage2D(target, glLevel, c.dwFileFormat, (GLsizei)w, (GLsizei)h, 0, (GLsizei)size, p);
        return true;
    case TEXUPLOAD_PLAIN:
        glTexImage2D(target, glLevel, c.dwFileFormat, (GLsizei)w, (GLsizei)h, 0, c.dwFileFormat, GL_UNSIGNED_BYTE,
                     p);
        return true;
    case TEXUPLOAD_SWAP_RB:
        return UploadSwapped(target, glLevel, w, h, c.nComponents, p, size);
    case TEXUPLOAD_SQUISH:
        return UploadDecoded(c, target, glLevel, w, h, p, size);
    }
    return false;
}

// The minification filter for what was uploaded: a chain short of 1 x 1
// samples black under a mipmap filter, so it is cut to its last level where
// GL can (ES 3) and filtered linearly elsewhere.
void SetFilters(const tagTEXCONTAINER& c, int iSkip, GLenum target)
{
    const int glLevels = c.nLevels - iSkip;
    GLint minFilter = GL_LINEAR;
    if (glLevels > 1) {
        const int last = c.nLevels - 1;
        if (LevelSide(c.dwWidth, last) == 1 && LevelSide(c.dwHeight, last) == 1) {
            minFilter = (GLint)RenderState.dwMipMinFilter;
        } else if (RenderState.dwGLMajor >= 3) {
            glTexParameteri(target, TEXTURE_MAX_LEVEL, glLevels - 1);
            minFilter = (GLint)RenderState.dwMipMinFilter;
        }
    }
    const GLint wrap = c.nFaces == 6 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
}
} // namespace

bool SetTextureSides(tagTEXCONTAINER& c, DWORD dwWidth, DWORD dwHeight)
{
    c.dwWidth = dwWidth;
    c.dwHeight = dwHeight;
    return dwWidth && dwHeight && dwWidth <= TEXTURE_MAX_SIDE && dwHeight <= TEXTURE_MAX_SIDE;
}

int UsedLevels(unsigned long long qwCount)
{
    return qwCount == 0 ? 1 : (qwCount > TEXTURE_MAX_LEVELS ? TEXTURE_MAX_LEVELS : (int)qwCount);
}

bool RecordTextureLevels(tagTEXCONTAINER& c, const BYTE* pData, size_t size, size_t offset, PFNLEVELBYTES pfnBytes)
{
    for (int f = 0; f < c.nFaces; ++f) {
        for (int l = 0; l < c.nLevels; ++l) {
            const DWORD w = LevelSide(c.dwWidth, l), h = LevelSide(c.dwHeight, l);
            unsigned long long n;
            if (pfnBytes) {
                n = pfnBytes(c, w, h);
            } else {
                if (offset > size || size - offset < 4)
                    return false;
                n = ReadLE32(pData + offset);
                offset += 4;
            }
            if (!n || offset > size || n > size - offset)
                return false;
            c.Levels[f][l] = {offset, (size_t)n};
            offset += (size_t)n;
        }
    }
    return true;
}

bool DecodeDxtLevel(const tagTEXCONTAINER& c, const BYTE* pLevel, size_t size, DWORD w, DWORD h, BYTE* pRgba)
{
    const DWORD flags = c.dwSquishFlags;
    if ((flags != squish::kDxt1 && flags != squish::kDxt3 && flags != squish::kDxt5) || !w || !h ||
        w > TEXTURE_MAX_SIDE || h > TEXTURE_MAX_SIDE)
        return false;
    const size_t blockBytes = flags == squish::kDxt1 ? 8 : 16;
    if (size < (size_t)((w + 3) / 4) * ((h + 3) / 4) * blockBytes)
        return false;
    // Block by block, as DecompressImage does inside: Debian's libsquish runs
    // an OpenMP team for every DecompressImage call, which on a busy machine
    // costs seconds for a chain of small levels.
    const BYTE* block = pLevel;
    for (DWORD by = 0; by < h; by += 4) {
        for (DWORD bx = 0; bx < w; bx += 4, block += blockBytes) {
            BYTE texels[16 * 4];
            squish::Decompress(texels, block, (int)flags);
            for (DWORD y = by; y < by + 4 && y < h; ++y) {
                const DWORD n = w - bx < 4 ? w - bx : 4;
                memcpy(pRgba + ((size_t)y * w + bx) * 4, texels + (y - by) * 16, (size_t)n * 4);
            }
        }
    }
    return true;
}

DWORD UploadContainerTexture(const tagTEXCONTAINER& c, const BYTE* pData, size_t size, DWORD eUpload,
                             int iAlignment, tagITEXINFO* pTexture)
{
    const bool bCube = c.nFaces == 6;
    const GLenum bindTarget = bCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    // Without full quality the top level of a chain stays in the file.
    const int skip = !RenderState.bFullQuality && c.nLevels > 1 ? 1 : 0;
    GLint savedAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &savedAlignment);
    DrainGLErrors();
    glActiveTexture(GL_TEXTURE0);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(bindTarget, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, iAlignment);
    bool ok = name != 0;
    for (int f = 0; ok && f < c.nFaces; ++f) {
        const GLenum target = bCube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + f : GL_TEXTURE_2D;
        for (int l = skip; ok && l < c.nLevels; ++l) {
            const tagTEXLEVEL& level = c.Levels[f][l];
            ok = UploadLevel(c, eUpload, target, l - skip, LevelSide(c.dwWidth, l), LevelSide(c.dwHeight, l),
                             pData + level.offset, level.size) &&
                 glGetError() == GL_NO_ERROR;
        }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, savedAlignment);
    if (ok) {
        SetFilters(c, skip, bindTarget);
        ok = glGetError() == GL_NO_ERROR;
    }
    // Unit 0 now holds this texture (or none): the next bind there is real.
    RenderState.dwActiveUnit = 0;
    RenderState.BoundTextures[0] = nullptr;
    if (!ok) {
        DrainGLErrors();
        glDeleteTextures(1, &name);
        return 0;
    }
    // The record changes only now: LoadTexture hands a failed loader's record
    // on to the next format.
    if (pTexture) {
        const bool bDecoded = eUpload == TEXUPLOAD_SQUISH;
        pTexture->dwFormat = bDecoded ? GL_RGBA : c.dwFileFormat;
        pTexture->nComponents = bDecoded ? 4 : c.nComponents;
        pTexture->bCube = bCube;
        pTexture->iWidth = (int)c.dwWidth;
        pTexture->iHeight = (int)c.dwHeight;
        pTexture->fUVScaleX = c.fUVScaleX;
        pTexture->fUVScaleY = c.fUVScaleY;
        const size_t bytes = bDecoded ? (size_t)c.dwWidth * c.dwHeight * 4 : size;
        pTexture->iByteSize = bytes > (size_t)INT_MAX ? INT_MAX : (int)bytes;
    }
    return name;
}

DWORD LoadContainerTexture(const char* szPath, tagITEXINFO* pTexture,
                           int (*pfnParse)(const BYTE*, size_t, tagTEXCONTAINER&), PFNCHOOSEUPLOAD pfnChoose)
{
    DWORD dwLength = 0;
    BYTE* pData = pFile && szPath ? (BYTE*)pFile->Load(szPath, &dwLength) : nullptr;
    if (!pData)
        return 0;
    tagTEXCONTAINER c = {};
    const int rc = pfnParse(pData, dwLength, c);
    if (rc == TEXPARSE_NOT_FORMAT && pLog)
        pLog->Print(LOG_ERROR, "%s: NOT a DDS file!", szPath);
    else if (rc == TEXPARSE_UNSUPPORTED && pLog)
        pLog->Print(LOG_ERROR, "%s: Unsupported texture type!", szPath);
    DWORD name = 0;
    if (rc == TEXPARSE_OK) {
        int alignment = 1;
        const DWORD eUpload = pfnChoose(c, alignment);
        name = UploadContainerTexture(c, pData, dwLength, eUpload, alignment, pTexture);
    }
    FreeMemory(pData);
    return name;
}
