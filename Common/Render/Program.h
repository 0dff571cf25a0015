#pragma once
// A linked GL program and the locations of the uniforms the engine sets
// (-1 where the program lacks one). 97 words, in this order; code that
// addresses a uniform by its word index uses ProgramWord.
#include "Types.h"

constexpr int MAX_PROGRAM_LIGHTS = 8;
constexpr int MAX_PROGRAM_BONES = 16;

struct tagPROGRAMLIGHT {
    int iPosition, iDirection, iDiffuse, iSpecular, iSpot, iAttenuation;
};

struct tagPROGRAM {
    DWORD dwProgram; // 0 when none
    int iFeatures;
    int iWorld;
    int iView;
    int iWorldView;
    int iProjection;
    int iMain;
    int iTexture;
    int iBones;
    int iBoneArray[MAX_PROGRAM_BONES];
    int iFogData;
    int iFogColor;
    int iLightCtrl;
    tagPROGRAMLIGHT Lights[MAX_PROGRAM_LIGHTS];
    int iFresnelColor;
    int iFresnelFuriness;
    int iFresnelSheen;
    int iDiffuseMap;     // "sDiffuse"
    int iDetailMap;      // "sDetail"
    int iLightMap;       // "sLight"
    int iEnvMap;         // "sEnv"
    int iRoughColor;     // "sRoughColor"
    int iRoughLightMap;  // "sRoughLightMap"
    int iRoughNormalMap; // "sRoughNormalMap"
    int iRoughSplatMap;  // "sRoughSplatMap"
    int iDetailMaps[4];  // "sDetail1" .. "sDetail4"
    int iBaseIntensity;
    int iBaseSaturation;
    int iBloomIntensity;
    int iBloomSaturation;
    int iBloomThreshold;
    int iBlurSampleInfo;
};

constexpr int PROGRAM_WORDS = 97;
static_assert(sizeof(tagPROGRAM) == PROGRAM_WORDS * 4, "tagPROGRAM is 97 words");

// The word at an index of the record (0 the program, 1 "vFeatures" ...);
// -1 outside the record.
int ProgramWord(const tagPROGRAM& prog, int iIndex);
// Writes the word at an index; nothing outside the record.
void SetProgramWord(tagPROGRAM& prog, int iIndex, int iValue);
// Deletes the record's GL program (with the shaders attached to it) and
// leaves program 0; the locations stay.
void DeleteProgram(tagPROGRAM& prog);
