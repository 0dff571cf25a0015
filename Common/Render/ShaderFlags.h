#pragma once
// Shader feature flags: a shader's identity is a 32-bit word of them. The
// table order matters: every walk goes from the last entry to the first, and
// "_LIGHTMAP" (0x40) stands before "_DETAILMAP" (0x20).
#include "Types.h"

enum : DWORD {
    SHADERF_INSTANCING = 0x1,
    SHADERF_SKINNING = 0x2,
    SHADERF_SKINNINGINV = 0x4,
    SHADERF_DECALS = 0x8,
    SHADERF_DIFFUSEMAP = 0x10,
    SHADERF_DETAILMAP = 0x20,
    SHADERF_LIGHTMAP = 0x40,
    SHADERF_NORMALMAP = 0x80,
    SHADERF_ENVMAP = 0x100,
    SHADERF_SPECULARMAP = 0x200,
    SHADERF_DEPTHMAP = 0x400,
    SHADERF_TEXCOORDSGEN = 0x800,
    SHADERF_MATERIAL = 0x1000,
    SHADERF_SHADOW = 0x2000,
    SHADERF_SHADOW2 = 0x4000,
    SHADERF_SHADOW3 = 0x8000,
    SHADERF_LIGHT0 = 0, // never emitted
    SHADERF_LIGHT1 = 0x10000,
    SHADERF_LIGHT2 = 0x20000,
    SHADERF_LIGHT3 = 0x40000,
    SHADERF_LIGHT4 = 0x80000,
    SHADERF_LIGHT5 = 0x100000,
    SHADERF_REFRACTION = 0x200000,
    SHADERF_WATER = 0x400000,
    SHADERF_NOSPECULAR = 0x800000,
    SHADERF_SFXPASS1 = 0x1000000,
    SHADERF_SFXPASS2 = 0x2000000,
    SHADERF_SFXPASS3 = 0x4000000,
    SHADERF_SFXPASS4 = 0x8000000,
    SHADERF_VS = 0x10000000,
    SHADERF_VSSHADOW = 0x20000000,
    SHADERF_PS = 0x40000000,
    SHADERF_PSSHADOW = 0x80000000,
};

// Groups of flags.
constexpr DWORD SHADERF_VERTEX_STAGE = SHADERF_VS | SHADERF_VSSHADOW;
constexpr DWORD SHADERF_SHADOW_BITS = 0xE000;
constexpr DWORD SHADERF_LIGHT_BITS = 0x1F0000;

struct tagSHADERFLAG {
    DWORD dwMask;
    char szName[64];
};

enum { NUM_SHADER_FLAGS = 33 };
extern const tagSHADERFLAG ShaderFlagTable[NUM_SHADER_FLAGS];

// Size of each of the two static text buffers of the define and name walks.
constexpr size_t SHADER_TEXT_BUFFER = 4224;
