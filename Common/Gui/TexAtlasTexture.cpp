/*
 * Mirrors an atlas's pixel buffer into a GL texture, so a GL context must be current.
 * UploadTexAtlas creates the texture when there is none and sends the entire buffer each time,
 * which makes one upload per batch of glyphs cheaper than one per glyph.
 */
#include <GLES2/gl2.h>

#include "RenderState.h"
#include "TexAtlas.h"
#include "Text.h"
#include "Texture.h"

void UploadTexAtlas(tagTEXATLAS* atlas)
{
    if (!atlas || !atlas->pData)
        return;
    GLenum format = atlas->dwDepth == 4 ? GL_RGBA : atlas->dwDepth == 3 ? GL_RGB : GL_ALPHA;
    if (!atlas->pTexture) {
        atlas->pTexture = CreateTexture(format, (int)atlas->dwWidth, (int)atlas->dwHeight, 0, nullptr);
        // pTexture stays null here, so the next upload tries again.
        if (!atlas->pTexture)
            return;
        SetTextureParameter(atlas->pTexture, GL_TEXTURE_MIN_FILTER, (int)FontDefaults.dwMinFilter);
        SetTextureParameter(atlas->pTexture, GL_TEXTURE_MAG_FILTER, (int)FontDefaults.dwMagFilter);
        SetTextureWrapS(atlas->pTexture, GL_CLAMP_TO_EDGE);
        SetTextureWrapT(atlas->pTexture, GL_CLAMP_TO_EDGE);
    }
    // Not through BindTexture: that binds the White texture while texturing
    // is switched off, and the glyphs would land there.
    RenderState.BoundTextures[0] = nullptr;
    RenderState.dwActiveUnit = 0;
    BindTextureForUpdate(atlas->pTexture);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1); // rows of any width
    glTexImage2D(GL_TEXTURE_2D, 0, format, (GLsizei)atlas->dwWidth, (GLsizei)atlas->dwHeight, 0, format,
                 GL_UNSIGNED_BYTE, atlas->pData);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

void ReleaseAtlasTexture(tagTEXATLAS* atlas)
{
    if (!atlas)
        return;
    ReleaseTexture(atlas->pTexture);
    // Cleared so that the next UploadTexAtlas makes a new texture instead of using the released
    // one.
    atlas->pTexture = nullptr;
}
