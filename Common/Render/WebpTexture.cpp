// WebP textures: not built yet, so no file loads in this format.
#include "RawImage.h"

bool CRawImage::LoadWebp(const char*)
{
    Free();
    return false;
}
