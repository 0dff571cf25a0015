/*
 * Draws full-screen shader passes over the finished frame: a two-step shadow blur, bloom with an
 * optional whole-frame blur, and a blur with a fixed row of samples. Each EndPass here first
 * checks that its programs and textures exist, then draws between BeginPassState and EndPassState,
 * so no path may return between the two. Passes into a texture go through DrawPassInto and passes
 * onto the screen through DrawOverScreen; both reach DrawFullScreenQuad, which uses whatever
 * program and textures are current. CShaderBlur also reads target 1 of the bloom shader, so its
 * unit 1 depends on bloom having made that target.
 */
#include "PostProcessShaders.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "Draw2D.h"
#include "Env.h"
#include "Lighting.h"
#include "RenderMatrices.h"
#include "RenderState.h"
#include "RenderTarget.h"
#include "ShaderMaster.h"
#include "ShaderPrograms.h"
#include "StringUtil.h"
#include "Texture.h"
#include "VertexBuffer.h"
#include "VirtualScreen.h"

tagITEXINFO* pPostProcessTexture;
tagITEXINFO* pFrameBlurTexture;

namespace {
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr float kQuadDepth = 0.1f;

// The 2D set-up every pass draws in. Depth and culling go straight to GL
// behind the cache, which keeps the saved values the restore puts back.
void BeginPassState(tagRENDERSTATE& saved)
{
    GetRenderState(&saved);
    tagRENDERSTATE s = saved;
    s.bTexture = 1;
    s.dwWrapS = s.dwWrapT = GL_CLAMP_TO_EDGE;
    SetRenderState(&s);
    SetFog(0);
    Set2DProjection(-1.0f, 1.0f);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EnableVertexAttribs(VTX_ATTRS_2D, 0);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    PushLighting(0);
}

void EndPassState(const tagRENDERSTATE& saved)
{
    // Only the low byte of bDepthWrite counts: a value of 0x100 would leave depth writes off.
    glDepthMask((saved.bDepthWrite & 0xFF) ? GL_TRUE : GL_FALSE);
    if (saved.bDepthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    // SetCullMode(0) would switch culling on (GL_CCW) where it was off.
    if (saved.dwFrontFace)
        SetCullMode(saved.dwFrontFace);
    PopLighting();
    SetViewportScissor(1, 0, 0, (int)OSEnv.dwWidth, (int)OSEnv.dwHeight);
    SetFog(bFog);
    SetRenderState(&saved);
    // Later binds and texture updates expect unit 0 active.
    glActiveTexture(GL_TEXTURE0);
    RenderState.dwActiveUnit = 0;
}

void DrawScreenQuad(float ua, float va, float ub, float vb)
{
    DrawFullScreenQuad(0.0f, 0.0f, kQuadDepth, (float)OSEnv.dwWidth, (float)OSEnv.dwHeight, ua, va, ub, vb, kWhite);
}

// The whole of a texture onto the whole of a target with the current program.
void DrawPassInto(tagITEXINFO* pTarget, tagITEXINFO* pTexture)
{
    // Without a successful push there is nothing to pop, and the quad would land in whatever
    // target is current.
    if (!PushRenderTarget(pTarget))
        return;
    SetViewportScissor(1, 0, 0, pTarget->iWidth, pTarget->iHeight);
    BindTexture(0, pTexture);
    // v runs from 1 at the top to 0 at the bottom because GL puts texture row 0 at the bottom;
    // this keeps the copy upright.
    DrawScreenQuad(0.0f, 1.0f, 1.0f, 0.0f);
    PopRenderTarget(pTarget);
}

// A texture over the screen with only its used part sampled (frame copies
// are padded to powers of two on some devices).
void DrawOverScreen(const tagITEXINFO* pTexture)
{
    // DrawPassInto leaves the viewport at the size of its target, so the screen size has to be set
    // again before drawing to the screen.
    SetViewportScissor(1, 0, 0, (int)OSEnv.dwWidth, (int)OSEnv.dwHeight);
    DrawScreenQuad(0.0f, pTexture->fUVScaleY, pTexture->fUVScaleX, 0.0f);
}

// Not normalised: k = 0 gives 1, and k = 1 with a sigma of 2 gives exp(-1/8), about 0.88. The
// sigma must not be 0, which GaussianSamples checks before calling.
float Gaussian(float k, float fSigma)
{
    return std::exp(-(k * k) / (2.0f * fSigma * fSigma));
}

// Takes the pointers by reference so that the owner's members become null and a later pass sees
// that it has no targets.
void DestroyTargetPair(tagITEXINFO*& pFirst, tagITEXINFO*& pSecond)
{
    DestroyRenderTarget(pFirst);
    DestroyRenderTarget(pSecond);
    pFirst = pSecond = nullptr;
}

// Units without a texture at all, not the White stand-in of BindTexture.
void UnbindUnit(int iUnit)
{
    // The cache fields below must follow these direct GL calls, or a later bind could be skipped
    // as already done. The unit stays active afterwards; EndPassState returns to unit 0.
    glActiveTexture(GL_TEXTURE0 + iUnit);
    glBindTexture(GL_TEXTURE_2D, 0);
    RenderState.BoundTextures[iUnit] = nullptr;
    RenderState.dwActiveUnit = (DWORD)iUnit;
}
} // namespace

void DrawFullScreenQuad(float x, float y, float z, float w, float h, float ua, float va, float ub, float vb,
                        DWORD dwColor)
{
    // Turns y from the top into GL's y from the bottom. With a height of 720, y = 100 and h = 50
    // give top = 620 and bottom = 570.
    float top = (float)OSEnv.dwHeight - y, bottom = top - h;
    const float pos[12] = {x, top, z, x + w, top, z, x, bottom, z, x + w, bottom, z};
    const float uv[8] = {ua, va, ub, va, ua, vb, ub, vb};
    float colour[16];
    // i & 3 runs through the four channels once per vertex, so all four corners get the same
    // colour.
    for (int i = 0; i < 16; ++i)
        colour[i] = ColorChannel(dwColor, i & 3);
    // With no buffer bound, the pointers below are plain memory addresses. GL reads these local
    // arrays during glDrawArrays, so they must live until that call.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(VTX_LOC_POSITION, 3, GL_FLOAT, GL_FALSE, 0, pos);
    glVertexAttribPointer(VTX_LOC_TEXCOORD0, 2, GL_FLOAT, GL_FALSE, 0, uv);
    glVertexAttribPointer(VTX_LOC_COLOR0, 4, GL_FLOAT, GL_FALSE, 0, colour);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    RenderState.dwTriangles += 2;
}

// pOut needs room for 2 * nSide + 1 rows. With a sigma of 1 and nSide = 2 the raw weights are 1,
// 0.607 and 0.135, their sum is 2.484, and the final weights are about 0.403, 0.244 twice and
// 0.054 twice.
void GaussianSamples(float fSigma, int nSide, float dx, float dy, float (*pOut)[4])
{
    // Without a spread the centre tap takes everything.
    bool bSpread = fSigma > 0.0f;
    float fSum = 1.0f;
    pOut[0][0] = pOut[0][1] = 0.0f;
    pOut[0][2] = pOut[0][3] = 1.0f;
    for (int k = 1; k <= nSide; ++k) {
        float g = bSpread ? Gaussian((float)k, fSigma) : 0.0f;
        float off = 2.0f * (float)k - 0.5f;
        for (int side = 0; side < 2; ++side) {
            // Row 0 is the centre; k = 1 fills rows 1 and 2, k = 2 rows 3 and 4, the positive side
            // first.
            float* s = pOut[2 * k - 1 + side];
            float sign = side ? -1.0f : 1.0f;
            s[0] = sign * off * dx;
            s[1] = sign * off * dy;
            s[2] = g;
            s[3] = 1.0f;
        }
        fSum += 2.0f * g;
    }
    for (int i = 0; i < 2 * nSide + 1; ++i)
        pOut[i][2] /= fSum;
}

// ---- shadow -----------------------------------------------------------------

CShaderShadow::CShaderShadow(int iNewMode, DWORD dwNewFlags, const char* szNewName, const char* szNewDefines)
    : CShader(iNewMode, dwNewFlags, szNewName, szNewDefines), fSigma(2.0f), pSource(nullptr), pTargets{},
      PassUniforms{}
{
    dwType = SHADER_TYPE_SHADOW;
    Load();
}

CShaderShadow::~CShaderShadow() { DestroyTargetPair(pTargets[0], pTargets[1]); }

int CShaderShadow::Load()
{
    // Set whether or not the passes have programs; EndPass tests the SU_PROGRAM entries itself.
    bLoaded = 1;
    for (int i = 0; i < 2; ++i) {
        LogNotLoaded(szName, dwFlags | (SHADERF_SFXPASS1 << i));
        GetUniforms(PassUniforms[i]);
    }
    return 1;
}

void CShaderShadow::Release()
{
    DestroyTargetPair(pTargets[0], pTargets[1]);
    CShader::Release();
}

void CShaderShadow::BeginPass() { nSubPasses = iSubPass = 0; }

void CShaderShadow::EndPass()
{
    if (!bLoaded || iPass != 0)
        return;
    // Both passes need their program and a place to draw.
    const GLuint programs[2] = {(GLuint)PassUniforms[0][SU_PROGRAM], (GLuint)PassUniforms[1][SU_PROGRAM]};
    if (!programs[0] || !programs[1] || !pSource || !pTargets[0] || !pTargets[1])
        return;
    tagRENDERSTATE saved;
    BeginPassState(saved);
    // The second pass reads what the first one wrote, so the order of the two is fixed.
    tagITEXINFO* sources[2] = {pSource, pTargets[0]};
    for (int i = 0; i < 2; ++i) {
        float taps[15][4];
        // One texel along the blur direction: a source 256 wide gives 1/256, so the first side
        // taps lie 1.5/256 away from the centre.
        float step = 1.0f / (float)(i ? sources[i]->iHeight : sources[i]->iWidth);
        GaussianSamples(fSigma, 7, i ? 0.0f : step, i ? step : 0.0f, taps);
        glUseProgram(programs[i]);
        if (RenderState.dwRendererKind == 1)
            UploadUniform4fv(PassUniforms[i][SU_BLUR_SAMPLE_INFO], taps[0], 15);
        DrawPassInto(pTargets[i], sources[i]);
    }
    // glUseProgram above went past pCurrentProgram, which still names the engine's program; this
    // makes GL agree with it again.
    SetCurrentProgram(pCurrentProgram);
    EndPassState(saved);
}

// ---- bloom ------------------------------------------------------------------

CShaderBloom::CShaderBloom(int iNewMode, DWORD dwNewFlags, const char* szNewName, const char* szNewDefines)
    : CShader(iNewMode, dwNewFlags, szNewName, szNewDefines), fSigma(1.0f), fBaseIntensity(1.0f),
      fBaseSaturation(1.0f), fBloomIntensity(2.0f), fBloomSaturation(0.125f), fBloomThreshold(0.85f), Programs{},
      pSource(nullptr), pTarget1(nullptr), pTarget2(nullptr)
{
    dwType = SHADER_TYPE_BLOOM;
    Load();
}

CShaderBloom::~CShaderBloom()
{
    DestroyTargetPair(pTarget1, pTarget2);
    for (tagPROGRAM& p : Programs) {
        // pCurrentProgram may point into this object's own array and would dangle once the object
        // is gone.
        if (pCurrentProgram == &p)
            pCurrentProgram = nullptr;
        DeleteProgram(p);
    }
}

int CShaderBloom::Load()
{
    bLoaded = 1;
    char szPrefix[sizeof(szDefines) + 64];
    for (int k = 0; k < BLOOM_PASSES; ++k) {
        // Each pass compiles the same two source files; only the define appended for its pass bit
        // tells them apart.
        StrCopy(szPrefix, szDefines);
        StrAppend(szPrefix, CShaderMaster::GetDefines(SHADERF_SFXPASS1 << k));
        CShaderMaster::LinkProgram(&Programs[k], "Data/Shaders/BloomVS.gl", "Data/Shaders/BloomPS.gl", szPrefix);
    }
    pTarget1 = pTarget2 = nullptr;
    return 1;
}

void CShaderBloom::Release()
{
    // The pass programs are left alone here; the destructor deletes them.
    DestroyTargetPair(pTarget1, pTarget2);
    CShader::Release();
}

void CShaderBloom::BeginPass() { nSubPasses = iSubPass = 0; }

tagITEXINFO* CShaderBloom::GetTexture(int iIndex) const
{
    switch (iIndex) {
    case 0: return pSource;
    case 1: return pTarget1;
    case 2: return pTarget2;
    default: return nullptr;
    }
}

// Half the width and height, so a quarter of the pixels: 1024 x 512 gives 512 x 256. Creates only
// what is null, so a failed target is tried again at the next EndPass.
bool CShaderBloom::MakeTargets()
{
    int w = OSEnv.iRTXSize / 2, h = OSEnv.iRTYSize / 2;
    if (!pTarget1)
        pTarget1 = CreateRenderTarget(OSEnv.dwRTFormat, w, h, 0, "CShaderBloom_1");
    if (!pTarget2)
        pTarget2 = CreateRenderTarget(OSEnv.dwRTFormat, w, h, 0, "CShaderBloom_2");
    return pTarget1 && pTarget2;
}

// Asks only for the programs the current mode draws with: passes 1 to 3 for iBlur 0, passes 2 and
// 4 for iBlur 1, and all four for any other value.
bool CShaderBloom::HasPrograms() const
{
    auto linked = [this](int k) { return Programs[k - 1].dwProgram != 0; };
    bool bloom = RenderState.iBlur != 1, blur = RenderState.iBlur != 0;
    return (!bloom || (linked(1) && linked(2) && linked(3))) && (!blur || (linked(2) && linked(4)));
}

void CShaderBloom::UsePass(int k)
{
    // Must come first, because GL uniform uploads go to the program in use.
    SetCurrentProgram(&Programs[k - 1]);
    const tagPROGRAM& p = Programs[k - 1];
    UploadUniformMatrix(p.iWorld, WorldMatrix);
    UploadUniformMatrix(p.iWorldView, WorldViewMatrix);
    UploadUniformMatrix(p.iView, ViewMatrix);
    UploadUniformMatrix(p.iProjection, ProjectionMatrix);
    UploadUniformMatrix(p.iMain, ViewProjMatrix);
    UploadUniform1i(p.iDiffuseMap, 0);
    UploadUniform1i(p.iDetailMap, 1);
}

void CShaderBloom::SetBlurSamples(float dx, float dy)
{
    tagPROGRAM& pass = Programs[1];
    if (RenderState.dwRendererKind != 1 || !pass.dwProgram || pass.iBlurSampleInfo == -1)
        return;
    float taps[5][4];
    GaussianSamples(fSigma, 2, dx, dy, taps);
    // The uniform belongs to pass 2, whatever program uploads go to now.
    tagPROGRAM* pPrevious = pCurrentProgram;
    if (pPrevious != &pass)
        SetCurrentProgram(&pass);
    UploadUniform4fv(pass.iBlurSampleInfo, taps[0], 5);
    if (pPrevious != &pass)
        SetCurrentProgram(pPrevious);
}

// k is 3 for bloom or 4 for blur. Target 1 was filled from the whole source, padding included, so
// the same texture coordinates fit both units.
void CShaderBloom::Combine(int k)
{
    UsePass(k);
    const tagPROGRAM& p = Programs[k - 1];
    UploadUniform1f(p.iBaseIntensity, fBaseIntensity);
    UploadUniform1f(p.iBaseSaturation, fBaseSaturation);
    UploadUniform1f(p.iBloomIntensity, fBloomIntensity);
    UploadUniform1f(p.iBloomSaturation, fBloomSaturation);
    BindTexture(0, pSource);
    BindTexture(1, pTarget1);
    DrawOverScreen(pSource);
    SetCurrentProgram(&BasicProgram);
}

// Expects the picture in target 1 and leaves the result there. The detour through target 2 keeps a
// draw from sampling the texture it writes. One program serves both directions, so the samples are
// uploaded anew before each draw.
void CShaderBloom::BlurBothWays()
{
    UsePass(2);
    SetBlurSamples(1.0f / (float)pTarget2->iWidth, 0.0f);
    DrawPassInto(pTarget2, pTarget1);
    SetBlurSamples(0.0f, 1.0f / (float)pTarget1->iHeight);
    DrawPassInto(pTarget1, pTarget2);
}

void CShaderBloom::BlurPass()
{
    // A draw without a program leaves undefined pixels: Basic stands in.
    if (!HasCurrentProgram())
        SetCurrentProgram(&BasicProgram);
    // Overwrites target 1. When bloom ran before, Combine(3) has already used its contents.
    DrawPassInto(pTarget1, pSource);
    BlurBothWays();
    SetCurrentProgram(&BasicProgram);
}

void CShaderBloom::DrawSceneOnly()
{
    if (!pSource || !BasicProgram.dwProgram)
        return;
    tagRENDERSTATE saved;
    BeginPassState(saved);
    SetCurrentProgram(&BasicProgram);
    BindTexture(0, pSource);
    DrawOverScreen(pSource);
    EndPassState(saved);
}

void CShaderBloom::EndPass()
{
    if (!bLoaded)
        return;
    bool bSceneInTarget = RenderState.iBloom == 2;
    if (bSceneInTarget) {
        pSource = GetBloomTarget();
        // A nested bracket: the scene is still being drawn into the source,
        // and sampling it there would read the target being written. The
        // outer bracket does the work.
        if (pSource && pSource == GetCurrentRenderTarget())
            return;
    } else {
        pSource = GrabFrame(1);
    }
    // Runs before the test of iPass, so source and targets are brought up to date on every pass,
    // while drawing happens on pass 0 alone.
    bool bTargets = MakeTargets();
    if (iPass != 0)
        return;
    if (!pSource || !bTargets || !HasPrograms()) {
        // The frame then stays as drawn; in mode 2 it exists only in the target.
        if (bSceneInTarget)
            DrawSceneOnly();
        return;
    }

    tagRENDERSTATE saved;
    BeginPassState(saved);
    if (RenderState.iBlur != 1) {
        UsePass(1);
        // Follows UsePass(1), which makes the program owning this location current.
        UploadUniform1f(Programs[0].iBloomThreshold, fBloomThreshold);
        DrawPassInto(pTarget1, pSource);
        BlurBothWays();
        Combine(3);
    }
    if (RenderState.iBlur != 0) {
        BlurPass();
        RenderState.bForceBind = 1; // the saved state puts it back
        Combine(4);
    }
    EndPassState(saved);
}

// ---- blur -------------------------------------------------------------------

CShaderBlur::CShaderBlur(int iNewMode, DWORD dwNewFlags, const char* szNewName, const char* szNewDefines)
    : CShader(iNewMode, dwNewFlags, szNewName, szNewDefines), vScreenCenter{0.5f, 0.5f, 0.0f, 1.0f},
      fSampleDistance(0.125f), fSampleStrength(3.5f),
      BlurSampleInfo{-0.08f, -0.05f, -0.03f, -0.02f, -0.01f, 0.01f, 0.02f, 0.03f, 0.05f, 0.08f}, iPassIndex(0),
      PassUniforms{}
{
    dwType = SHADER_TYPE_BLUR;
    Load();
}

int CShaderBlur::Load()
{
    bLoaded = 1;
    // Pass 0 with the shader's own flags, passes 1 to 3 with their pass bit.
    for (int i = 0; i < 4; ++i) {
        // For i = 1 the shift is 0 and gives the first pass bit; for i = 3 it is 2 and gives the
        // third.
        LogNotLoaded(szName, i ? dwFlags | (SHADERF_SFXPASS1 << (i - 1)) : dwFlags);
        GetUniforms(PassUniforms[i]);
    }
    return 1;
}

void CShaderBlur::BeginPass() { nSubPasses = iSubPass = 0; }

void CShaderBlur::EndPass()
{
    // The range test guards the index into PassUniforms, since iPassIndex is a public field that
    // callers may set.
    if (!bLoaded || iPass != 0 || iPassIndex < 0 || iPassIndex >= 4)
        return;
    const int* u = PassUniforms[iPassIndex];
    tagITEXINFO* pFrame = GrabFrame(0);
    if (!u[SU_PROGRAM] || !pFrame)
        return;
    tagRENDERSTATE saved;
    BeginPassState(saved);
    // Read before the test is switched off, so the caller's setting can be put back after the
    // draw.
    DWORD bAlphaTest = RenderState.bAlphaTestOn;
    SetAlphaTest(0);
    glUseProgram((GLuint)u[SU_PROGRAM]);
    UploadUniform4f(u[SU_SCREEN_CENTER], vScreenCenter[0], vScreenCenter[1], vScreenCenter[2], vScreenCenter[3]);
    UploadUniform1fv(u[SU_SAMPLE_DISTANCE], 1, &fSampleDistance);
    UploadUniform1fv(u[SU_SAMPLE_STRENGTH], 1, &fSampleStrength);
    UploadUniform1fv(u[SU_BLUR_SAMPLE_INFO], 10, BlurSampleInfo);
    UploadUniform4f(u[SU_CTRL_DATA], fSampleDistance, fSampleStrength, 0.0f, 1.0f);
    // Gives null when there is no bloom shader or it is of another class; unit 1 then gets no
    // bloom texture.
    CShaderBloom* pBloom = dynamic_cast<CShaderBloom*>(pBloomShader);
    RenderState.bForceBind = 1;
    BindTexture(0, pFrame);
    BindTexture(1, pBloom ? pBloom->GetTexture(1) : nullptr);
    BindTexture(2, GetMainTarget());
    BindTexture(3, pFrameBlurTexture);
    DrawOverScreen(pFrame);
    // GL results are undefined when a texture is sampled while being drawn into, so the main
    // target must not stay bound on unit 2.
    UnbindUnit(2);
    UnbindUnit(3);
    SetAlphaTest(bAlphaTest);
    SetCurrentProgram(pCurrentProgram);
    EndPassState(saved);
}

// ---- effects without sources ------------------------------------------------------

CShaderStub::CShaderStub(DWORD dwNewType, int iNewMode, DWORD dwNewFlags, const char* szNewName,
                         const char* szNewDefines)
    : CShader(iNewMode, dwNewFlags, szNewName, szNewDefines)
{
    dwType = dwNewType;
    Load();
}

// Returns 0 to report that nothing was loaded, unlike the other shaders here, which return 1 even
// without programs.
int CShaderStub::Load()
{
    Release();
    return 0;
}

void CShaderStub::Begin()
{
    // Zero passes leave a caller that loops over nPasses nothing to draw.
    if (bLoaded)
        nPasses = iPass = 0;
}
