#pragma once
// Shader objects: a CShader is identified by its feature flags and made only
// by CShaderMaster::CreateShader, which also files it in the manager's lists
// and hash map. Each class runs its Load from its constructor.
#include "Types.h"

// Shader class requests of CShaderMaster::CreateShader.
enum : DWORD {
    SHADER_TYPE_BASE = 0,
    SHADER_TYPE_VERTEX = 1,   // made as a material shader
    SHADER_TYPE_PIXEL = 2,    // made as a material shader
    SHADER_TYPE_SHADOW = 3,
    SHADER_TYPE_BLOOM = 4,
    SHADER_TYPE_BLUR = 6,
    SHADER_TYPE_BW = 7,
    SHADER_TYPE_FABRIC = 8,
    SHADER_TYPE_TOON = 9,
    SHADER_TYPE_TOON2 = 10,
    SHADER_TYPE_PIPELINE = 256, // stored as type 4
    SHADER_TYPE_MATERIAL = 0x10000,
};

// The shader's own uniform table: entry 2 holds its GL program, the others
// are locations filled by GetUniforms (-1 where the program lacks a name).
enum {
    SHADER_UNIFORMS = 131,
    SU_PROGRAM = 2,
    SU_WORLD = 4,
    SU_VIEW = 5,
    SU_MAIN = 7,
    SU_PREV_WORLD = 8,
    SU_PREV_VIEW = 9,
    SU_PREV_MAIN = 10,
    SU_LIGHT_MAIN = 11,
    SU_TEXTURE = 12,
    SU_BONES = 13,
    SU_BONES_INV = 14,
    SU_BONE_ARRAY = 15,     // "mBones[%d]", 16 entries
    SU_BONE_INV_ARRAY = 31, // "mBonesInv[%d]", 16 entries
    SU_EYE_POS = 47,
    SU_FOG_DATA = 48,
    SU_FOCAL_DATA = 49,
    SU_CTRL_DATA = 50,
    SU_BLEND_WEIGHT = 52,
    SU_BLEND_INDICES = 53,
    SU_TANGENT = 54,
    SU_FOG_COLOR = 55,
    SU_GLOBAL_AMBIENCE = 56,
    SU_MATERIAL_AMBIENT = 57,
    SU_MATERIAL_DIFFUSE = 58,
    SU_MATERIAL_SPECULAR = 59,
    SU_MATERIAL_EMISSIVE = 60,
    SU_FRESNEL_COLOR = 62,
    SU_FRESNEL_FURINESS = 63,
    SU_FRESNEL_SHEEN = 64,
    SU_REFRACTION = 65,
    SU_LIGHT_CTRL = 66,
    SU_LIGHT_INFO = 67, // light i at 67 + 6 i: Position, Direction, Diffuse, Specular, Spot, Attenuation
    SU_SAMPLER_DIFFUSE = 115,
    SU_SAMPLER_LIGHTMAP = 116,
    SU_SAMPLER_DETAIL = 117,
    SU_SAMPLER_NORMAL = 118,
    SU_SAMPLER_SPECULAR = 119,
    SU_SAMPLER_ENV = 120,
    SU_SAMPLER_DEPTH = 121,
    SU_BASE_INTENSITY = 122,
    SU_BASE_SATURATION = 123,
    SU_BLOOM_INTENSITY = 124,
    SU_BLOOM_SATURATION = 125,
    SU_BLOOM_THRESHOLD = 126,
    SU_BLUR_SAMPLE_INFO = 127,
    SU_SCREEN_CENTER = 128,
    SU_SAMPLE_DISTANCE = 129,
    SU_SAMPLE_STRENGTH = 130,
};

class CShader {
public:
    // Copies the name and the define text (empty when null); the base class
    // loads nothing.
    CShader(int iMode, DWORD dwFlags, const char* szName, const char* szDefines);
    virtual ~CShader();

    virtual int Load();
    virtual void Unload();
    virtual int Reload(int iNewMode);
    virtual void Release();
    virtual void Begin();
    virtual void End();
    virtual void BeginPass();
    virtual void EndPass();
    virtual void BeginSubPass();
    virtual void EndSubPass();
    virtual void GetUniforms(int* pTable);
    virtual void GetOwnUniforms();
    virtual void LookupUniform(int* pTable, int* pLocation, const char* szName);
    virtual void GetUniformLocation(int* pLocation, const char* szName);
    virtual void Hook15(int iValue);

    DWORD bLoaded;
    DWORD dwType;
    DWORD dwFlags;
    int iMode;
    DWORD bPending;
    int Uniforms[SHADER_UNIFORMS];
    int nPasses, iPass;
    int nSubPasses, iSubPass;
    char szName[260];
    char szDefines[1024];
    CShader* pPrev;
    CShader* pNext;
    // The flags it was filed under in the manager's map; Load may rewrite dwFlags.
    DWORD dwHashKey;

    CShader(const CShader&) = delete;
    CShader& operator=(const CShader&) = delete;

protected:
    // "Could NOT load shader %s (%s)!" with the name and the flag names.
    void LogNotLoaded(const char* szShaderName, DWORD dwShaderFlags);
};

// Shaders of the material library; no program is built for them here.
class CShaderMaterial : public CShader {
public:
    CShaderMaterial(int iMode, DWORD dwFlags, const char* szName, const char* szDefines);
    int Load() override;
};

// A vertex and pixel stage pair of the offline compiler; none is read here.
class CShaderPipeline : public CShader {
public:
    CShaderPipeline(int iMode, DWORD dwFlags, const char* szName, const char* szDefines);
    int Load() override;
    virtual void Hook16() {}
    virtual void Hook17() {}

    int StageUniforms[SHADER_UNIFORMS]; // its pixel stage's table
};
