/*
 * Links the four standard programs, tracks which one is in use and holds the fog, material and
 * ambient values meant for them. Most setters only write to ShaderValues; SetFog and
 * UploadLightCtrl also send values to the current program. GL uniforms belong to the program in
 * use, so SetCurrentProgram has to come before an upload, and values have to be sent again after a
 * switch or a relink. LoadShaders must run first, since until then the records hold no program.
 */
#include "ShaderPrograms.h"

#include <GLES2/gl2.h>

#include <cfloat>
#include <cmath>

#include "CameraSet.h"
#include "Lighting.h"
#include "RenderState.h"
#include "ShaderMaster.h"
#include "VertexBuffer.h"

tagPROGRAM BasicProgram;
tagPROGRAM SkinningProgram;
tagPROGRAM TerrainProgram;
tagPROGRAM SpriteProgram;
tagPROGRAM* pCurrentProgram;
// Borrowed: the manager's list owns the shader, and CShaderMaster::Shutdown clears this pointer.
CShader* pBloomShader;

// CompileShader also reads this to write _FOG, so programs linked before a change keep their old
// variant.
DWORD bFog;
// Start and end are fractions of the camera's far plane, not distances.
float fFogStart;
float fFogEnd;
float fFogDensity;
DWORD dwFogColor;

tagSHADERVALUES ShaderValues;

const char* const kBasicVS = "Data/Shaders/BasicVS.gl";
const char* const kBasicPS = "Data/Shaders/BasicPS.gl";
// Skinning is linked with kBasicPS, so the outputs of both vertex files must suit that pixel file.
const char* const kSkinningVS = "Data/Shaders/SkinningVS.gl";
const char* const kTerrainVS = "Data/Shaders/TerrainVS.gl";
const char* const kTerrainPS = "Data/Shaders/TerrainPS.gl";
const char* const kSpriteVS = "Data/Shaders/SpriteVS.gl";
const char* const kSpritePS = "Data/Shaders/SpritePS.gl";

namespace {
// The texture units of the three samplers the standard programs share.
void UploadSamplers()
{
    // Needs a current program: callers test HasCurrentProgram first, since the record is read
    // without a check.
    UploadUniform1i(pCurrentProgram->iDiffuseMap, 0);
    UploadUniform1i(pCurrentProgram->iLightMap, 1);
    UploadUniform1i(pCurrentProgram->iEnvMap, 2);
}

void SetColor(float* pDest, float r, float g, float b, float a)
{
    pDest[0] = r;
    pDest[1] = g;
    pDest[2] = b;
    pDest[3] = a;
}

void CopyColor(float* pDest, const tagCOLOR& c) { SetColor(pDest, c.r, c.g, c.b, c.a); }
} // namespace

// A record can be current and still have no program, when its link failed.
bool HasCurrentProgram() { return pCurrentProgram && pCurrentProgram->dwProgram; }

void UploadUniform1i(int iLocation, int iValue)
{
    if (iLocation != -1)
        glUniform1i(iLocation, iValue);
}

void UploadUniform1f(int iLocation, float fValue)
{
    if (iLocation != -1)
        glUniform1f(iLocation, fValue);
}

void UploadUniform4fv(int iLocation, const float* pValue, int nCount)
{
    // The count is in vectors, so pValue must hold 4 * nCount floats.
    if (iLocation != -1 && nCount > 0)
        glUniform4fv(iLocation, nCount, pValue);
}

static bool UploadsReach(int iLocation)
{
    // The 1fv, 4f and matrix uploads are silent for other renderer kinds; the 1i, 1f and 4fv ones
    // above test only the location.
    return iLocation != -1 && RenderState.dwRendererKind == 1;
}

void UploadUniform1fv(int iLocation, int nCount, const float* pValues)
{
    if (UploadsReach(iLocation) && nCount > 0)
        glUniform1fv(iLocation, nCount, pValues);
}

void UploadUniform4f(int iLocation, float x, float y, float z, float w)
{
    if (UploadsReach(iLocation))
        glUniform4f(iLocation, x, y, z, w);
}

void UploadUniformMatrix(int iLocation, const tagMATRIX& m)
{
    // ES 2.0 accepts only GL_FALSE for transpose, so the matrix must already lie in memory in the
    // order the shader expects.
    if (UploadsReach(iLocation))
        glUniformMatrix4fv(iLocation, 1, GL_FALSE, m.m);
}

void SetCurrentProgram(tagPROGRAM* pProgram)
{
    pCurrentProgram = pProgram;
    glUseProgram(pProgram ? pProgram->dwProgram : 0);
}

void UploadLightCtrl(float fLighting, float fSecond)
{
    // The alpha reference and fog term are those of this moment; after a later SetFog the program
    // keeps the old term until the next call.
    if (HasCurrentProgram() && pCurrentProgram->iLightCtrl != -1)
        glUniform4f(pCurrentProgram->iLightCtrl, fLighting, fSecond, ShaderValues.fAlphaRef, ShaderValues.fFogTerm);
}

void LoadShaders()
{
    // The prefix goes to both stages of all four programs, so a change of bPixelLighting needs
    // LoadShaders again.
    const char* szPrefix = RenderState.bPixelLighting ? "#define _PSL" : "#define _VSL";
    CShaderMaster::LinkProgram(&BasicProgram, kBasicVS, kBasicPS, szPrefix);
    CShaderMaster::LinkProgram(&SkinningProgram, kSkinningVS, kBasicPS, szPrefix);
    CShaderMaster::LinkProgram(&TerrainProgram, kTerrainVS, kTerrainPS, szPrefix);
    CShaderMaster::LinkProgram(&SpriteProgram, kSpriteVS, kSpritePS, szPrefix);

    // A fresh program starts with all uniforms at zero, so the basic one gets its defaults here.
    // The first fog value is the on switch; 0 keeps fog off until SetFog runs.
    SetCurrentProgram(&BasicProgram);
    if (HasCurrentProgram()) {
        UploadLightCtrl(0.0f);
        const float vNoFog[4] = {0, 0, 0, 1};
        UploadUniform4fv(BasicProgram.iFogData, vNoFog);
        UploadUniform4fv(BasicProgram.iFogColor, ShaderValues.vFogColor);
        UploadSamplers();
    }

    if (!pShaderMaster)
        return;
    if (pBloomShader)
        pShaderMaster->DeleteShader(pBloomShader);
    pBloomShader = pShaderMaster->CreateShader(SHADER_TYPE_BLOOM, SHADERF_PS, "BloomPS.fpo", nullptr);
}

void SetFog(DWORD bOn)
{
    float* c = ShaderValues.vFogColor;
    if (bOn) {
        for (int i = 0; i < 4; ++i)
            c[i] = ColorChannel(dwFogColor, i);
    } else {
        SetColor(c, 0, 0, 0, 1);
    }
    // The background is cleared to the fog colour, or to black without fog, so distant geometry
    // fades into it.
    glClearColor(c[0], c[1], c[2], c[3]);

    float fFar = pCamera ? pCamera->fFar : 0.0f;
    float fStart = fFar * fFogStart, fEnd = fFar * fFogEnd;
    // An empty range (start at the end, or no far plane) is a hard edge at its
    // end rather than a division by zero.
    float fScale = fEnd != fStart ? 1.0f / (fEnd - fStart) : FLT_MAX;
    // A tiny range can still overflow the division to infinity, and a NaN input also ends here.
    if (!std::isfinite(fScale))
        fScale = FLT_MAX;
    SetColor(ShaderValues.vFogData, bOn ? 1.0f : 0.0f, fStart, fEnd, fScale);
    if (HasCurrentProgram()) {
        UploadUniform4fv(pCurrentProgram->iFogData, ShaderValues.vFogData);
        UploadUniform4fv(pCurrentProgram->iFogColor, c);
    }

    // This uses the start fraction, not the distance: start 0.5 and density 2 give 1, so the term
    // is -1.442695. It reaches a program through UploadLightCtrl.
    float fTerm = fFogStart * fFogDensity;
    ShaderValues.fFogTerm = -(fTerm * fTerm) * 1.442695f;
}

void UseSkinningProgram(DWORD bOn)
{
    SetCurrentProgram(bOn ? &SkinningProgram : &BasicProgram);
    UploadLights(nullptr);
    float fLighting = RenderState.bLighting ? 1.0f : 0.0f;
    // With skinning the alpha reference and fog term come from ShaderValues; back on the basic
    // program both are sent as zero.
    if (bOn)
        UploadLightCtrl(fLighting);
    else if (HasCurrentProgram() && pCurrentProgram->iLightCtrl != -1)
        glUniform4f(pCurrentProgram->iLightCtrl, fLighting, 1.0f, 0.0f, 0.0f);
    // The program just made current has its own fog uniforms, which may be out of date.
    SetFog(bFog);
    if (HasCurrentProgram())
        UploadSamplers();
    // Directly: the enabled-attribute mask does not track the blend arrays.
    if (bOn) {
        glEnableVertexAttribArray(VTX_LOC_BLENDWEIGHT);
        glEnableVertexAttribArray(VTX_LOC_BLENDINDICES);
    } else {
        glDisableVertexAttribArray(VTX_LOC_BLENDWEIGHT);
        glDisableVertexAttribArray(VTX_LOC_BLENDINDICES);
    }
}

// ---- material block --------------------------------------------------------------

void ResetMaterialBlock()
{
    // Changes only the stored block; nothing is uploaded, and the fog values and alpha reference
    // stay.
    tagSHADERVALUES& v = ShaderValues;
    SetColor(v.vAmbient, 0.5f, 0.5f, 0.5f, 1.0f);
    SetColor(v.vDiffuse, 0.5f, 0.5f, 0.5f, 1.0f);
    SetColor(v.vSpecular, 0, 0, 0, 0);
    SetColor(v.vEmissive, 0, 0, 0, 0);
    v.fShininess = 0;
    SetColor(v.vFresnelColor, 0.125f, 0.125f, 0.125f, 1.0f);
    v.fFresnelFuriness = 4.0f;
    v.fFresnelSheen = 8.0f;
    v.fAmbientLevel = 0.5f;
}

void SetMaterialColors(const tagMATERIAL* pMaterial)
{
    CopyColor(ShaderValues.vDiffuse, pMaterial->Diffuse);
    CopyColor(ShaderValues.vAmbient, pMaterial->Ambient);
    // Geometry without per-vertex colours takes the diffuse colour.
    const float* d = ShaderValues.vDiffuse;
    // GL uses this constant while the colour array is disabled. SetMaterialDiffuse does not update
    // it.
    glVertexAttrib4f(VTX_LOC_COLOR0, d[0], d[1], d[2], d[3]);
    ++RenderState.dwMaterialChanges;
}

void SetMaterialAmbient(float r, float g, float b, float a) { SetColor(ShaderValues.vAmbient, r, g, b, a); }

void SetMaterialDiffuse(float r, float g, float b, float a) { SetColor(ShaderValues.vDiffuse, r, g, b, a); }

void SetMaterialSpecular(float r, float g, float b, float a) { SetColor(ShaderValues.vSpecular, r, g, b, a); }

void SetMaterialEmissive(float r, float g, float b, float a) { SetColor(ShaderValues.vEmissive, r, g, b, a); }

void SetMaterialShininess(float fValue) { ShaderValues.fShininess = fValue; }

void SetFresnel(float r, float g, float b, float a, float fFuriness, float fSheen)
{
    SetColor(ShaderValues.vFresnelColor, r, g, b, a);
    ShaderValues.fFresnelFuriness = fFuriness;
    ShaderValues.fFresnelSheen = fSheen;
}

void SetAmbientLevel(float fValue) { ShaderValues.fAmbientLevel = fValue; }

void GetAmbientLevel(float* pRed, float* pGreen, float* pBlue)
{
    *pRed = *pGreen = *pBlue = ShaderValues.fAmbientLevel;
}
