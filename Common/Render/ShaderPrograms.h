#pragma once
// The built-in programs, the program that uniform uploads go to, the fog
// parameters and the uniform values the renderer keeps between uploads.
#include "MathLib.h"
#include "Program.h"
#include "Types.h"

class CShader;
struct tagMATERIAL;

extern tagPROGRAM BasicProgram;    // everything but the three below
extern tagPROGRAM SkinningProgram; // skinned meshes
extern tagPROGRAM TerrainProgram;
extern tagPROGRAM SpriteProgram;   // text and sprites
// Where uniform uploads go; null before the programs exist.
extern tagPROGRAM* pCurrentProgram;
// The bloom post-process shader object, made by LoadShaders.
extern CShader* pBloomShader;

extern DWORD bFog;
extern float fFogStart;   // fraction of the active camera's far plane
extern float fFogEnd;     // fraction of the far plane
extern float fFogDensity; // of the exponential term
extern DWORD dwFogColor;  // 0xAABBGGRR; also the clear colour while fog is on

// One byte of a packed 0xAABBGGRR colour (0 red .. 3 alpha) as 0..1.
inline float ColorChannel(DWORD dwColor, int iByte) { return ByteToFloat((BYTE)(dwColor >> (8 * iByte))); }

struct tagSHADERVALUES {
    float vFogColor[4] = {0, 0, 0, 1}; // (0, 0, 0, 1) while fog is off
    float fAlphaRef;    // LightCtrl z: alpha reference / 255
    float fFogTerm;     // LightCtrl w
    // The material block.
    float vDiffuse[4]; // also the constant vertex colour
    float vAmbient[4];
    float vSpecular[4];
    float vEmissive[4];
    float fShininess;
    float vFresnelColor[4] = {0, 0, 0, 1};
    float fFresnelFuriness;
    float fFresnelSheen;
    float fAmbientLevel; // for the shader library
    // vFogData as last computed: on, start, end, 1 / (end - start).
    float vFogData[4];
};
extern tagSHADERVALUES ShaderValues;

// The standard programs' files.
extern const char* const kBasicVS;
extern const char* const kBasicPS;
extern const char* const kSkinningVS;
extern const char* const kTerrainVS;
extern const char* const kTerrainPS;
extern const char* const kSpriteVS;
extern const char* const kSpritePS;

// Links the four standard programs ("#define _PSL" with per-pixel lighting,
// else "#define _VSL"), makes Basic current with its first uniforms, and
// replaces the bloom shader (through pShaderMaster).
void LoadShaders();

// Makes the program current (glUseProgram) for the uploads that follow;
// null unbinds.
void SetCurrentProgram(tagPROGRAM* pProgram);

// LightCtrl = (lighting, second, alpha reference, fog term) to the current
// program; the second component is 2 for mesh nodes drawn brighter.
void UploadLightCtrl(float fLighting, float fSecond = 1.0f);

// Whether uploads have a program to go to.
bool HasCurrentProgram();
// Uniform uploads to the current program; a location of -1 is skipped.
void UploadUniform1i(int iLocation, int iValue);
void UploadUniform1f(int iLocation, float fValue);
// nCount vec4 from the array ("BlurSampleInfo" takes five).
void UploadUniform4fv(int iLocation, const float* pValue, int nCount = 1);
// These also need renderer kind 1: without GL there is nothing to set.
void UploadUniform1fv(int iLocation, int nCount, const float* pValues);
void UploadUniform4f(int iLocation, float x, float y, float z, float w);
void UploadUniformMatrix(int iLocation, const tagMATRIX& m);

// Fog colour and clear colour from dwFogColor (on) or opaque black (off); fog
// distances from the active camera's far plane to the current program; the
// fog term for the next LightCtrl upload. Leaves bFog alone: callers pass
// bFog to restore.
void SetFog(DWORD bOn);

// Switches between the Skinning program (with the blend arrays) and Basic.
void UseSkinningProgram(DWORD bOn);

// The material block's defaults (the renderer's start).
void ResetMaterialBlock();
// Diffuse and ambient from the record; one material change.
void SetMaterialColors(const tagMATERIAL* pMaterial);
void SetMaterialAmbient(float r, float g, float b, float a);
void SetMaterialDiffuse(float r, float g, float b, float a);
void SetMaterialSpecular(float r, float g, float b, float a);
void SetMaterialEmissive(float r, float g, float b, float a);
void SetMaterialShininess(float fValue);
void SetFresnel(float r, float g, float b, float a, float fFuriness, float fSheen);
void SetAmbientLevel(float fValue);
// The level in all three.
void GetAmbientLevel(float* pRed, float* pGreen, float* pBlue);
