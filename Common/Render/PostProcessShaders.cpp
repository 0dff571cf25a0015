#include "PostProcessShaders.h"

#include <GLES2/gl2.h>

#include "ShaderMaster.h"
#include "StringUtil.h"

// ---- shadow -----------------------------------------------------------------

CShaderShadow::CShaderShadow(int iNewMode, DWORD dwNewFlags, const char* szNewName, const char* szNewDefines)
    : CShader(iNewMode, dwNewFlags, szNewName, szNewDefines), fSigma(2.0f), PassUniforms{}
{
    dwType = SHADER_TYPE_SHADOW;
    Load();
}

int CShaderShadow::Load()
{
    bLoaded = 1;
    for (int i = 0; i < 2; ++i) {
        LogNotLoaded(szName, dwFlags | (SHADERF_SFXPASS1 << i));
        GetUniforms(PassUniforms[i]);
    }
    return 1;
}

void CShaderShadow::BeginPass() { nSubPasses = iSubPass = 0; }

// ---- bloom ------------------------------------------------------------------

CShaderBloom::CShaderBloom(int iNewMode, DWORD dwNewFlags, const char* szNewName, const char* szNewDefines)
    : CShader(iNewMode, dwNewFlags, szNewName, szNewDefines), fSigma(1.0f), fBaseIntensity(1.0f),
      fBaseSaturation(1.0f), fBloomIntensity(2.0f), fBloomSaturation(0.125f), fBloomThreshold(0.85f), Programs{}
{
    dwType = SHADER_TYPE_BLOOM;
    Load();
}

CShaderBloom::~CShaderBloom()
{
    for (tagPROGRAM& p : Programs)
        DeleteProgram(p);
}

int CShaderBloom::Load()
{
    bLoaded = 1;
    char szPrefix[sizeof(szDefines) + 64];
    for (int k = 0; k < BLOOM_PASSES; ++k) {
        StrCopy(szPrefix, szDefines);
        StrAppend(szPrefix, CShaderMaster::GetDefines(SHADERF_SFXPASS1 << k));
        CShaderMaster::LinkProgram(&Programs[k], "Data/Shaders/BloomVS.gl", "Data/Shaders/BloomPS.gl", szPrefix);
    }
    return 1;
}

void CShaderBloom::BeginPass() { nSubPasses = iSubPass = 0; }

// ---- blur -------------------------------------------------------------------

CShaderBlur::CShaderBlur(int iNewMode, DWORD dwNewFlags, const char* szNewName, const char* szNewDefines)
    : CShader(iNewMode, dwNewFlags, szNewName, szNewDefines), PassUniforms{}
{
    dwType = SHADER_TYPE_BLUR;
    Load();
}

int CShaderBlur::Load()
{
    bLoaded = 1;
    // Pass 0 with the shader's own flags, passes 1 to 3 with their pass bit.
    for (int i = 0; i < 4; ++i) {
        LogNotLoaded(szName, i ? dwFlags | (SHADERF_SFXPASS1 << (i - 1)) : dwFlags);
        GetUniforms(PassUniforms[i]);
    }
    return 1;
}

void CShaderBlur::BeginPass() { nSubPasses = iSubPass = 0; }

// ---- effects without sources ------------------------------------------------------

CShaderStub::CShaderStub(DWORD dwNewType, int iNewMode, DWORD dwNewFlags, const char* szNewName,
                         const char* szNewDefines)
    : CShader(iNewMode, dwNewFlags, szNewName, szNewDefines)
{
    dwType = dwNewType;
    Load();
}

int CShaderStub::Load()
{
    Release();
    return 0;
}

void CShaderStub::Begin()
{
    if (bLoaded)
        nPasses = iPass = 0;
}
