// KTX textures (ATC and ETC): not built yet, so no file loads in this format.
#include "Texture.h"

DWORD LoadKtxTexture(const char*, tagITEXINFO*)
{
    return 0;
}
