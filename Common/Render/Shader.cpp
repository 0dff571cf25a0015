/*
 * Holds the behaviour shared by shader objects and the two classes that refine it. A constructor
 * copies the texts, and the derived ones then run their own Load, which sets bLoaded and logs the
 * stage names. Uniform locations go from the name tables through GetUniforms to LookupUniform,
 * which asks GL only when the shader is loaded and has a program. The pass methods here do nothing
 * but set up a single sub-pass, leaving the multi-pass loop to its caller.
 */
#include "Shader.h"

#include <GLES2/gl2.h>

#include "Env.h"
#include "Log.h"
#include "RenderState.h"
#include "ShaderMaster.h"
#include "StringUtil.h"

namespace {
// Pairs a slot of the uniform table with the name the program uses for it.
struct tagUNIFORMNAME {
    int iIndex;
    const char* szName;
};

// The single names of the uniform table, in lookup order; the arrays and the
// lights are filled around them (see CShader::GetUniforms).
const tagUNIFORMNAME kHeadNames[] = {
    {SU_WORLD, "mWorld"},         {SU_VIEW, "mView"},           {SU_MAIN, "mMain"},
    {SU_PREV_WORLD, "mPrevWorld"}, {SU_PREV_VIEW, "mPrevView"}, {SU_PREV_MAIN, "mPrevMain"},
    {SU_LIGHT_MAIN, "mLightMain"}, {SU_TEXTURE, "mTexture"},    {SU_BONES, "mBones"},
    {SU_BONES_INV, "mBonesInv"},
};
const tagUNIFORMNAME kMiddleNames[] = {
    {SU_EYE_POS, "vEyePos"},
    {SU_FOG_DATA, "vFogData"},
    {SU_FOCAL_DATA, "vFocalData"},
    {SU_CTRL_DATA, "vCtrlData"},
    {SU_BLEND_WEIGHT, "I.BlendWeight"},
    {SU_BLEND_INDICES, "I.BlendIndices"},
    {SU_TANGENT, "I.Tangent"},
    {SU_FOG_COLOR, "FogColor"},
    {SU_GLOBAL_AMBIENCE, "GlobalAmbience"},
    {SU_MATERIAL_AMBIENT, "Material.Ambient"},
    {SU_MATERIAL_DIFFUSE, "Material.Diffuse"},
    {SU_MATERIAL_SPECULAR, "Material.Specular"},
    {SU_MATERIAL_EMISSIVE, "Material.Emissive"},
    {SU_FRESNEL_COLOR, "Fresnel.Color"},
    {SU_FRESNEL_FURINESS, "Fresnel.Furiness"},
    {SU_FRESNEL_SHEEN, "Fresnel.Sheen"},
    {SU_REFRACTION, "Refraction"},
    {SU_LIGHT_CTRL, "LightCtrl"},
};
const tagUNIFORMNAME kTailNames[] = {
    {SU_SAMPLER_DIFFUSE, "SamplerDiffuse"},   {SU_SAMPLER_LIGHTMAP, "SamplerLightmap"},
    {SU_SAMPLER_DETAIL, "SamplerDetail"},     {SU_SAMPLER_NORMAL, "SamplerNormal"},
    {SU_SAMPLER_SPECULAR, "SamplerSpecular"}, {SU_SAMPLER_ENV, "SamplerEnv"},
    {SU_SAMPLER_DEPTH, "SamplerDepth"},       {SU_BASE_INTENSITY, "fBaseIntensity"},
    {SU_BASE_SATURATION, "fBaseSaturation"},  {SU_BLOOM_INTENSITY, "fBloomIntensity"},
    {SU_BLOOM_SATURATION, "fBloomSaturation"}, {SU_BLOOM_THRESHOLD, "fBloomThreshold"},
    {SU_BLUR_SAMPLE_INFO, "BlurSampleInfo"},  {SU_SCREEN_CENTER, "vScreenCenter"},
    {SU_SAMPLE_DISTANCE, "fSampleDistance"},  {SU_SAMPLE_STRENGTH, "fSampleStrength"},
};
} // namespace

CShader::CShader(int iNewMode, DWORD dwNewFlags, const char* szNewName, const char* szNewDefines)
    : bLoaded(0), dwType(SHADER_TYPE_BASE), dwFlags(dwNewFlags), iMode(iNewMode), bPending(0), Uniforms{},
      nPasses(1), iPass(0), nSubPasses(1), iSubPass(0), szName{}, szDefines{}, pPrev(nullptr), pNext(nullptr),
      dwHashKey(dwNewFlags)
{
    StrCopy(szName, szNewName ? szNewName : "");
    StrCopy(szDefines, szNewDefines ? szNewDefines : "");
}

CShader::~CShader() { bLoaded = 0; }

// Loads nothing and reports the present state, so a base shader returns 0 after Release.
int CShader::Load() { return (int)bLoaded; }

void CShader::Unload() { Release(); }

// Release and Load are virtual, so a derived class reloads in its own way; the new mode is stored
// first so that Load can read it.
int CShader::Reload(int iNewMode)
{
    Release();
    iMode = iNewMode;
    return Load();
}

void CShader::Release() { bLoaded = 0; }

void CShader::Begin() {}

void CShader::End() {}

// RenderWithShader reads nSubPasses after this call, so an override can ask for more sub-passes by
// setting it here.
void CShader::BeginPass()
{
    nSubPasses = 1;
    iSubPass = 0;
}

void CShader::EndPass() {}

void CShader::BeginSubPass() {}

void CShader::EndSubPass() {}

// Fills the locations in pTable but leaves SU_PROGRAM alone. The program asked is the one in this
// shader's own Uniforms, even when pTable is another table.
void CShader::GetUniforms(int* pTable)
{
    char szText[64];
    for (const tagUNIFORMNAME& u : kHeadNames)
        LookupUniform(pTable, &pTable[u.iIndex], u.szName);
    // The 16 entries take slots 15 to 30 and the inverse ones 31 to 46, ending just before
    // SU_EYE_POS.
    for (int i = 0; i < 16; ++i) {
        StrFormat(szText, sizeof(szText), "mBones[%d]", i);
        LookupUniform(pTable, &pTable[SU_BONE_ARRAY + i], szText);
    }
    for (int i = 0; i < 16; ++i) {
        StrFormat(szText, sizeof(szText), "mBonesInv[%d]", i);
        LookupUniform(pTable, &pTable[SU_BONE_INV_ARRAY + i], szText);
    }
    for (const tagUNIFORMNAME& u : kMiddleNames)
        LookupUniform(pTable, &pTable[u.iIndex], u.szName);
    // The order must match the six slots of a light, because the upload code addresses them by
    // offset.
    static const char* const kLightFields[] = {"Position", "Direction", "Diffuse", "Specular", "Spot", "Attenuation"};
    for (int i = 0; i < 8; ++i) {
        for (int f = 0; f < 6; ++f) {
            StrFormat(szText, sizeof(szText), "LightInfo[%d].%s", i, kLightFields[f]);
            // Diffuse (f = 2) of light 2 goes to 67 + 12 + 2 = 81; the last field of light 7 goes
            // to 114, just below SU_SAMPLER_DIFFUSE.
            LookupUniform(pTable, &pTable[SU_LIGHT_INFO + 6 * i + f], szText);
        }
    }
    for (const tagUNIFORMNAME& u : kTailNames)
        LookupUniform(pTable, &pTable[u.iIndex], u.szName);
}

void CShader::GetOwnUniforms() { GetUniforms(Uniforms); }

// The table argument is unused here, which is why GetUniformLocation can pass null. A location of
// -1 makes GL ignore uploads to it.
void CShader::LookupUniform(int*, int* pLocation, const char* szText)
{
    if (RenderState.dwRendererKind == 0) {
        *pLocation = 0;
        return;
    }
    *pLocation = -1;
    // Without a program GL would only raise an error.
    if (RenderState.dwRendererKind == 1 && bLoaded && Uniforms[SU_PROGRAM])
        *pLocation = glGetUniformLocation((GLuint)Uniforms[SU_PROGRAM], szText);
}

void CShader::GetUniformLocation(int* pLocation, const char* szText) { LookupUniform(nullptr, pLocation, szText); }

void CShader::Hook15(int) {}

void CShader::LogNotLoaded(const char* szShaderName, DWORD dwShaderFlags)
{
    if (pLog)
        pLog->Print(LOG_ERROR, "Could NOT load shader %s (%s)!", szShaderName, CShaderMaster::GetFlagNames(dwShaderFlags));
}

// ---- material and pipeline --------------------------------------------------

CShaderMaterial::CShaderMaterial(int iNewMode, DWORD dwNewFlags, const char* szNewName, const char* szNewDefines)
    : CShader(iNewMode, dwNewFlags, szNewName, szNewDefines)
{
    // Set after the base constructor, which stores the base type. Load called from a constructor
    // runs this class's version, not one of a further derived class.
    dwType = SHADER_TYPE_MATERIAL;
    Load();
}

// bLoaded stays 0, so with renderer kind 1 the locations looked up here become -1.
int CShaderMaterial::Load()
{
    LogNotLoaded(szName, dwFlags);
    GetOwnUniforms();
    return 0;
}

CShaderPipeline::CShaderPipeline(int iNewMode, DWORD dwNewFlags, const char* szNewName, const char* szNewDefines)
    : CShader(iNewMode, dwNewFlags, szNewName, szNewDefines), StageUniforms{}
{
    dwType = SHADER_TYPE_BLOOM;
    Load();
}

int CShaderPipeline::Load()
{
    bLoaded = 1;
    // A name of up to 259 characters, the 6 of the suffix and the terminator need 266 bytes.
    char szStage[280];
    StrFormat(szStage, sizeof(szStage), "%sVS.vpo", szName);
    LogNotLoaded(szStage, SHADERF_VS);
    StrFormat(szStage, sizeof(szStage), "%sPS.fpo", szName);
    LogNotLoaded(szStage, SHADERF_PS);
    // Replaces the requested flags; dwHashKey still holds the word given to the constructor.
    dwFlags = SHADERF_VS;
    return 1;
}
