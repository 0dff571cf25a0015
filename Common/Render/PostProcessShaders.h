#pragma once
// The shader classes that draw full-screen passes. Only the bloom shader
// builds programs (its four passes); the others keep their set-up and stay
// without a program. The passes themselves come with the post-process code.
#include "Program.h"
#include "Shader.h"

class CShaderShadow : public CShader {
public:
    CShaderShadow(int iMode, DWORD dwFlags, const char* szName, const char* szDefines);
    int Load() override;
    void BeginPass() override;

    float fSigma;
    int PassUniforms[2][SHADER_UNIFORMS];
};

enum { BLOOM_PASSES = 4 };

class CShaderBloom : public CShader {
public:
    CShaderBloom(int iMode, DWORD dwFlags, const char* szName, const char* szDefines);
    ~CShaderBloom() override;
    // Links the four passes from "Data/Shaders/BloomVS.gl" and "BloomPS.gl";
    // loaded even when a pass failed (it then draws with program 0).
    int Load() override;
    void BeginPass() override;

    float fSigma;
    float fBaseIntensity;
    float fBaseSaturation;
    float fBloomIntensity;
    float fBloomSaturation;
    float fBloomThreshold;
    // Bright pass, one-dimensional blur, bloom combine, blur combine.
    tagPROGRAM Programs[BLOOM_PASSES];
};

class CShaderBlur : public CShader {
public:
    CShaderBlur(int iMode, DWORD dwFlags, const char* szName, const char* szDefines);
    int Load() override;
    void BeginPass() override;

    int PassUniforms[4][SHADER_UNIFORMS];
};

// Effects without sources on this platform: they release themselves on load.
class CShaderStub : public CShader {
public:
    CShaderStub(DWORD dwType, int iMode, DWORD dwFlags, const char* szName, const char* szDefines);
    int Load() override;
    void Begin() override;
    void BeginPass() override {}
};

class CShaderBW : public CShaderStub {
public:
    CShaderBW(int iMode, DWORD dwFlags, const char* szName, const char* szDefines)
        : CShaderStub(SHADER_TYPE_BW, iMode, dwFlags, szName, szDefines) {}
};

class CShaderFabric : public CShaderStub {
public:
    CShaderFabric(int iMode, DWORD dwFlags, const char* szName, const char* szDefines)
        : CShaderStub(SHADER_TYPE_FABRIC, iMode, dwFlags, szName, szDefines) {}
};

class CShaderToon : public CShaderStub {
public:
    CShaderToon(int iMode, DWORD dwFlags, const char* szName, const char* szDefines)
        : CShaderStub(SHADER_TYPE_TOON, iMode, dwFlags, szName, szDefines) {}
};

class CShaderToon2 : public CShaderStub {
public:
    CShaderToon2(int iMode, DWORD dwFlags, const char* szName, const char* szDefines)
        : CShaderStub(SHADER_TYPE_TOON2, iMode, dwFlags, szName, szDefines) {}
};
