// PVR textures: not built yet, so no file loads in this format.
#include "Texture.h"

DWORD LoadPvrTexture(const char*, tagITEXINFO*)
{
    return 0;
}
