#include "Texture.h"

#include <GLES2/gl2.h>

#include "RenderState.h"

tagITEXINFO* pDummyTexture;
tagITEXINFO* pWhiteTexture;
tagITEXINFO* pRedTexture;

// First compressed format (DXT1 RGB); everything below is uncompressed.
constexpr DWORD FIRST_COMPRESSED_FORMAT = 0x83F1;

void BindTexture(int iUnit, tagITEXINFO* pTexture)
{
    if (iUnit < 0 || iUnit >= MAX_TEXTURE_UNITS)
        return;
    tagITEXINFO* t = RenderState.bTexture ? pTexture : pWhiteTexture;
    if (t == RenderState.BoundTextures[iUnit] && !RenderState.bForceBind)
        return;
    tagITEXINFO* bound = t ? t : pWhiteTexture;
    if (RenderState.bCompressedOnly && !RenderState.bForceBind && bound && bound->dwFormat < FIRST_COMPRESSED_FORMAT)
        t = bound = pRedTexture;
    glActiveTexture(GL_TEXTURE0 + iUnit);
    DWORD name = bound ? bound->dwGLName : 0;
    glBindTexture(bound && bound->bCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, name);
    RenderState.dwActiveUnit = iUnit;
    RenderState.BoundTextures[iUnit] = RenderState.bTexture ? t : nullptr;
    ++RenderState.dwTextureChanges;
    if (bound)
        RenderState.dwTextureBytes += bound->iByteSize;
}
