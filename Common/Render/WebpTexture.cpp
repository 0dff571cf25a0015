// WebP textures: not built yet, so no file loads in this format.
#include "RawImage.h"
#include "Texture.h"

bool CRawImage::LoadWebp(const char*)
{
    Free();
    return false;
}

DWORD LoadWebpTexture(const char*, tagITEXINFO*)
{
    return 0;
}
