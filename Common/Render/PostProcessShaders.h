#pragma once
// The shader classes that draw full-screen passes over the finished scene in
// their EndPass. Only the bloom shader builds programs (its four passes); the
// others keep their set-up and draw order but have no program here, so their
// passes draw nothing.
#include "Program.h"
#include "Shader.h"

struct tagITEXINFO;

// The two post-process textures the renderer's shut-down releases; nothing
// in this game fills them (the frame blur binds the second on unit 3).
extern tagITEXINFO* pPostProcessTexture;
extern tagITEXINFO* pFrameBlurTexture;

// A textured quad in screen pixels, y from the top, as a four-vertex strip
// from client memory (position, texture coordinates, float colour). The
// corners top left, top right, bottom left, bottom right get (ua, va),
// (ub, va), (ua, vb), (ub, vb). The caller binds texture and program.
void DrawFullScreenQuad(float x, float y, float z, float w, float h, float ua, float va, float ub, float vb,
                        DWORD dwColor);

// Separable Gaussian taps as vec4 (offset x, offset y, weight, 1): the centre,
// then +-(2k - 0.5) texel steps weighted G(k) for k = 1 .. nSide, so that
// filtered sampling reads texel pairs; weights sum to 1.
void GaussianSamples(float fSigma, int nSide, float dx, float dy, float (*pOut)[4]);

class CShaderShadow : public CShader {
public:
    CShaderShadow(int iMode, DWORD dwFlags, const char* szName, const char* szDefines);
    ~CShaderShadow() override;
    int Load() override;
    void Release() override;
    void BeginPass() override;
    // Horizontal blur of the source into target 1, vertical into target 2.
    void EndPass() override;

    float fSigma;
    tagITEXINFO* pSource;
    tagITEXINFO* pTargets[2];
    int PassUniforms[2][SHADER_UNIFORMS];
};

enum { BLOOM_PASSES = 4 };

class CShaderBloom : public CShader {
public:
    CShaderBloom(int iMode, DWORD dwFlags, const char* szName, const char* szDefines);
    ~CShaderBloom() override;
    // Links the four passes from "Data/Shaders/BloomVS.gl" and "BloomPS.gl";
    // loaded even when a pass failed (EndPass then skips what needs it).
    int Load() override;
    // Destroys both targets; the next EndPass makes them again.
    void Release() override;
    void Begin() override {}
    void End() override {}
    void BeginPass() override;
    // Bright pass, blur at half size and combine (iBlur 0), or the whole frame
    // blurred (iBlur 1), or both (2 and more).
    void EndPass() override;
    // The five blur taps along one texel step to pass 2's "BlurSampleInfo".
    void SetBlurSamples(float dx, float dy);
    // The source into target 1 unfiltered, then blurred both ways in place.
    void BlurPass();
    // 0 the source, 1 target 1, 2 target 2, else null.
    tagITEXINFO* GetTexture(int iIndex) const;

    float fSigma;
    float fBaseIntensity;
    float fBaseSaturation;
    float fBloomIntensity;
    float fBloomSaturation;
    float fBloomThreshold;
    // Bright pass, one-dimensional blur, bloom combine, blur combine.
    tagPROGRAM Programs[BLOOM_PASSES];
    tagITEXINFO* pSource; // the frame being processed
    tagITEXINFO* pTarget1;
    tagITEXINFO* pTarget2;

private:
    bool MakeTargets();
    bool HasPrograms() const;
    // Program of pass k (1 .. 4) current with the matrices and samplers.
    void UsePass(int k);
    // Target 1 blurred horizontally into target 2 and vertically back.
    void BlurBothWays();
    // A combine pass: source and target 1 over the whole screen.
    void Combine(int k);
    // The scene of the bloom target over the screen, when the passes cannot run.
    void DrawSceneOnly();
};

class CShaderBlur : public CShader {
public:
    CShaderBlur(int iMode, DWORD dwFlags, const char* szName, const char* szDefines);
    int Load() override;
    void BeginPass() override;
    // A radial blur of the frame copy over the screen.
    void EndPass() override;

    float vScreenCenter[4];
    float fSampleDistance;
    float fSampleStrength;
    float BlurSampleInfo[10];
    int iPassIndex; // whose uniform table the pass uses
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
