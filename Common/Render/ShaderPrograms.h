#pragma once
// The built-in programs, the program that uniform uploads go to, the fog
// parameters and the uniform values the renderer keeps between uploads.
#include "Program.h"
#include "Types.h"

extern tagPROGRAM BasicProgram;
extern tagPROGRAM SkinningProgram;
extern tagPROGRAM TerrainProgram;
extern tagPROGRAM SpriteProgram;
// Where uniform uploads go; null before the programs exist.
extern tagPROGRAM* pCurrentProgram;

extern DWORD bFog;
extern float fFogStart;   // fraction of the active camera's far plane
extern float fFogEnd;     // fraction of the far plane
extern float fFogDensity; // of the exponential term
extern DWORD dwFogColor;  // 0xAABBGGRR; also the clear colour while fog is on

struct tagSHADERVALUES {
    float vFogColor[4]; // (0, 0, 0, 1) while fog is off
    float fAlphaRef;    // LightCtrl z: alpha reference / 255
    float fFogTerm;     // LightCtrl w
    float vDiffuse[4];  // material diffuse; also the constant vertex colour
    float vAmbient[4];
};
extern tagSHADERVALUES ShaderValues;

// Makes the program current (glUseProgram) for the uploads that follow;
// null unbinds.
void SetCurrentProgram(tagPROGRAM* pProgram);

// LightCtrl = (lighting, 1, alpha reference, fog term) to the current program.
void UploadLightCtrl(float fLighting);

// Fog colour and clear colour from dwFogColor (on) or opaque black (off), and
// the fog term. Leaves bFog alone: callers pass bFog to restore.
void SetFog(DWORD bOn);
