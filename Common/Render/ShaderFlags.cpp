/*
 * Turns a word of shader flags into text by walking one table of masks and names. GetDefines makes
 * the preprocessor lines for a shader's source, GetFlagNames a readable list for the log. Each
 * writes into a static buffer of its own, which its next call overwrites.
 */
#include "ShaderFlags.h"

#include "ShaderMaster.h"
#include "StringUtil.h"

const tagSHADERFLAG ShaderFlagTable[NUM_SHADER_FLAGS] = {
    {SHADERF_INSTANCING, "_INSTANCING"},
    {SHADERF_SKINNING, "_SKINNING"},
    {SHADERF_SKINNINGINV, "_SKINNINGINV"},
    {SHADERF_DECALS, "_DECALS"},
    {SHADERF_DIFFUSEMAP, "_DIFFUSEMAP"},
    {SHADERF_LIGHTMAP, "_LIGHTMAP"},
    {SHADERF_DETAILMAP, "_DETAILMAP"},
    {SHADERF_NORMALMAP, "_NORMALMAP"},
    {SHADERF_ENVMAP, "_ENVMAP"},
    {SHADERF_SPECULARMAP, "_SPECULARMAP"},
    {SHADERF_DEPTHMAP, "_DEPTHMAP"},
    {SHADERF_TEXCOORDSGEN, "_TEXCOORDSGEN"},
    {SHADERF_MATERIAL, "_MATERIAL"},
    {SHADERF_SHADOW, "_SHADOW"},
    {SHADERF_SHADOW2, "_SHADOW2"},
    {SHADERF_SHADOW3, "_SHADOW3"},
    {SHADERF_LIGHT0, "_LIGHT0"},
    {SHADERF_LIGHT1, "_LIGHT1"},
    {SHADERF_LIGHT2, "_LIGHT2"},
    {SHADERF_LIGHT3, "_LIGHT3"},
    {SHADERF_LIGHT4, "_LIGHT4"},
    {SHADERF_LIGHT5, "_LIGHT5"},
    {SHADERF_REFRACTION, "_REFRACTION"},
    {SHADERF_WATER, "_WATER"},
    {SHADERF_NOSPECULAR, "_NOSPECULAR"},
    {SHADERF_SFXPASS1, "_SFXPASS1"},
    {SHADERF_SFXPASS2, "_SFXPASS2"},
    {SHADERF_SFXPASS3, "_SFXPASS3"},
    {SHADERF_SFXPASS4, "_SFXPASS4"},
    {SHADERF_VS, "_VS"},
    {SHADERF_VSSHADOW, "_VSSHADOW"},
    {SHADERF_PS, "_PS"},
    {SHADERF_PSSHADOW, "_PSSHADOW"},
};

namespace {
// Calls fn with the name of every flag that meets the word, last entry first.
template <typename F> void ForEachFlag(DWORD dwFlags, F&& fn)
{
    // A zero mask meets no word, so the "_LIGHT0" entry is skipped.
    for (int i = NUM_SHADER_FLAGS - 1; i >= 0; --i)
        if (ShaderFlagTable[i].dwMask & dwFlags)
            fn(ShaderFlagTable[i].szName);
}
} // namespace

// For 0x1 the text is "#define _INSTANCING" and its line end, then two empty lines. Callers that
// keep it must copy it, as RebuildShaders does.
char* CShaderMaster::GetDefines(DWORD dwFlags)
{
    static char szDefines[SHADER_TEXT_BUFFER];
    szDefines[0] = 0;
    ForEachFlag(dwFlags, [](const char* szName) {
        StrAppend(szDefines, "#define ");
        StrAppend(szDefines, szName);
        StrAppend(szDefines, "\r\n");
    });
    StrAppend(szDefines, "\r\n\r\n");
    return szDefines;
}

// 0x3 gives "SHADERF_SKINNING | SHADERF_INSTANCING", and 0 gives an empty string.
char* CShaderMaster::GetFlagNames(DWORD dwFlags)
{
    static char szNames[SHADER_TEXT_BUFFER];
    szNames[0] = 0;
    ForEachFlag(dwFlags, [](const char* szName) {
        // The separator goes before every name but the first, so none trails at the end.
        if (szNames[0])
            StrAppend(szNames, " | ");
        StrAppend(szNames, "SHADERF");
        StrAppend(szNames, szName);
    });
    return szNames;
}
