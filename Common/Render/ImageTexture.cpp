// The upload shared by the loaders of raster files (PNG, JPEG, WebP).
#include <GLES2/gl2.h>

#include <cstring>

#include "Memory.h"
#include "RawImage.h"
#include "RenderState.h"
#include "Texture.h"

namespace {
// The stored side of an image that is not a power of two on both sides: each
// side is rounded, even one that is already a power of two (4 becomes 8).
DWORD StoredSide(DWORD side, DWORD step, bool bNonPow2)
{
    return bNonPow2 ? (side + step - 1) / step * step : NextPowerOfTwo(side);
}
} // namespace

DWORD UploadImageTexture(CRawImage& image, tagITEXINFO* pTexture, int iNonPow2Step, bool bKeepCopy)
{
    if (!image.HasPixels() || (image.dwBitsPerPixel != 24 && image.dwBitsPerPixel != 32) || iNonPow2Step <= 0)
        return 0;
    const bool bRgb = image.dwBitsPerPixel == 24;
    const DWORD format = bRgb ? GL_RGB : GL_RGBA;
    const int components = bRgb ? 3 : 4;
    const DWORD w = image.dwWidth, h = image.dwHeight;
    const bool bPow2 = IsPowerOfTwo(w) && IsPowerOfTwo(h);
    const bool bNonPow2 = (RenderState.dwCaps & RCAPS_NONPOW2) && !RenderState.bForcePOW2;
    const DWORD sw = bPow2 ? w : StoredSide(w, (DWORD)iNonPow2Step, bNonPow2);
    const DWORD sh = bPow2 ? h : StoredSide(h, (DWORD)iNonPow2Step, bNonPow2);
    const GLint wrap = bPow2 || !bNonPow2 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    if ((sw != w || sh != h) && !image.PadTo(sw, sh))
        return 0;

    glActiveTexture(GL_TEXTURE0);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    if (!name || !TexImageLevel0(format, (int)sw, (int)sh, image.pPixels)) {
        glDeleteTextures(1, &name);
        name = 0;
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    }
    // Unit 0 now holds this texture (or none): the next bind there is real.
    RenderState.dwActiveUnit = 0;
    RenderState.BoundTextures[0] = nullptr;
    if (!name)
        return 0;

    if (pTexture) {
        pTexture->dwFormat = format;
        pTexture->nComponents = components;
        pTexture->iWidth = (int)sw;
        pTexture->iHeight = (int)sh;
        pTexture->fUVScaleX = (float)w / (float)sw;
        pTexture->fUVScaleY = (float)h / (float)sh;
        pTexture->iByteSize = (int)(sw * sh * components);
        if (bKeepCopy && !bRgb) {
            BYTE* copy = (BYTE*)AllocMemory(image.dwSize);
            if (copy) {
                memcpy(copy, image.pPixels, image.dwSize);
                FreeMemory(pTexture->pPixels);
                pTexture->pPixels = copy;
            }
        }
    }
    return name;
}
