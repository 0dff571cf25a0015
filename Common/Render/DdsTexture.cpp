// DDS textures: not built yet, so no file loads in this format.
#include "Texture.h"

DWORD LoadDdsTexture(const char*, tagITEXINFO*)
{
    return 0;
}
