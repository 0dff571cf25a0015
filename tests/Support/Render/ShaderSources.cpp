/*
 * Supplies the tables that shader tests loop over: file pairs, switch combinations and define
 * prefixes. The demo folder comes from an environment variable, or the current directory when that
 * is unset.
 */
#include "ShaderSources.h"

#include <cstdlib>

#include "ShaderMaster.h"

const std::vector<ShaderProgramFiles>& ShaderPrograms()
{
    static const std::vector<ShaderProgramFiles> programs = {
        {"BasicVS.gl", "BasicPS.gl", false},   {"SkinningVS.gl", "BasicPS.gl", false},
        {"TerrainVS.gl", "TerrainPS.gl", false}, {"SpriteVS.gl", "SpritePS.gl", false},
        {"BloomVS.gl", "BloomPS.gl", true},
    };
    return programs;
}

std::string DemoAssetsDir()
{
    const char* szSource = getenv("KEVA_SOURCE_DIR");
    return std::string(szSource ? szSource : ".") + "/TBKN/Droid/assets/";
}

std::vector<ShaderSwitches> AllShaderSwitches()
{
    std::vector<ShaderSwitches> all;
    // Each bit of i drives one switch in declaration order: i = 5 sets bits 0 and 2, so
    // bInstancing and bNoSpecular.
    for (int i = 0; i < 64; ++i)
        all.push_back({(i & 1) != 0, (i & 2) != 0, (i & 4) != 0, (i & 8) != 0, (i & 16) != 0, (i & 32) != 0});
    return all;
}

std::vector<std::string> ShaderPrefixes(bool bBloom)
{
    if (!bBloom)
        return {"#define _VSL", "#define _PSL"};
    std::vector<std::string> prefixes;
    for (int k = 0; k < 4; ++k) {
        std::string prefix = CShaderMaster::GetDefines(SHADERF_PS);
        // Shifting relies on the four pass flags being consecutive bits.
        prefix += CShaderMaster::GetDefines(SHADERF_SFXPASS1 << k);
        prefixes.push_back(prefix);
    }
    return prefixes;
}
