/*
 * Checks that the cached RenderState and the real GL state stay in step. Most tests take a copy
 * with GetRenderState, alter it and hand it to SetRenderState, which compares it with the cache,
 * issues GL calls for the differences and counts them in dwStateChanges. CacheMismatches then asks
 * GL itself whether the cache is right. Further tests cover the alpha test switches, the presets,
 * cull modes and start-up values, and at the end DetectRenderCaps runs against the live driver and
 * its log is read back.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>

#include "Env.h"
#include "GlContext.h"
#include "Log.h"
#include "RenderCaps.h"
#include "RenderFixture.h"
#include "RenderMatrices.h"
#include "RenderState.h"
#include "ShaderPrograms.h"
#include "TempDir.h"

namespace {

GLint GetInt(GLenum name)
{
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

// Every way GL differs from what the cache says; empty when they agree.
// Blend mode 3 and other unknown modes say nothing about GL.
std::string CacheMismatches()
{
    const tagRENDERSTATE& r = RenderState;
    std::ostringstream out;
    bool blend = glIsEnabled(GL_BLEND);
    GLint src = GetInt(GL_BLEND_SRC_RGB), dst = GetInt(GL_BLEND_DST_RGB);
    // Blend factors are compared only when the mode uses them; with blending off whatever GL still
    // holds has no effect.
    switch (r.dwBlendMode) {
    case BLEND_OFF:
        if (blend)
            out << "blending on; ";
        break;
    case BLEND_ALPHA:
        if (!blend || src != GL_SRC_ALPHA || dst != GL_ONE_MINUS_SRC_ALPHA)
            out << "not alpha blending; ";
        break;
    case BLEND_ADD:
        if (!blend || src != GL_SRC_ALPHA || dst != GL_ONE)
            out << "not additive; ";
        break;
    case BLEND_SCREEN:
        if (!blend || src != GL_ONE || dst != GL_ONE_MINUS_SRC_COLOR)
            out << "not screen blending; ";
        break;
    }
    // Only the low byte of the field counts: 0x101 means writes on, 0x100 means off.
    if ((GetInt(GL_DEPTH_WRITEMASK) != 0) != ((r.bDepthWrite & 0xFF) != 0))
        out << "depth mask; ";
    if (glIsEnabled(GL_DEPTH_TEST) != (r.bDepthTest != 0))
        out << "depth test; ";
    if ((DWORD)GetInt(GL_DEPTH_FUNC) != r.dwDepthFunc)
        out << "depth func; ";
    // A front face of 0 stands for no culling, so this one field describes two GL settings.
    if (glIsEnabled(GL_CULL_FACE) != (r.dwFrontFace != 0))
        out << "culling; ";
    // Without culling the winding has no effect on what is culled, and GL may keep an older value,
    // so it is not compared.
    if (r.dwFrontFace && (DWORD)GetInt(GL_FRONT_FACE) != r.dwFrontFace)
        out << "front face; ";
    return out.str();
}

class RenderStateTest : public RenderTest {};

TEST_F(RenderStateTest, IdenticalCopyMakesNoGlCallAndCountsNothing)
{
    tagRENDERSTATE copy;
    GetRenderState(&copy);
    // GL changed behind the cache: a call made by SetRenderState would undo it.
    glDisable(GL_BLEND);
    // Each of these differs from what the cache holds, so the checks below can tell an untouched
    // GL from one that was written again.
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDisable(GL_CULL_FACE);
    SetRenderState(&copy);
    EXPECT_EQ(RenderState.dwStateChanges, 0u);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(GetInt(GL_DEPTH_WRITEMASK), 0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_ALWAYS);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(RenderStateTest, CacheMatchesGlThroughASequenceOfCopies)
{
    // The sequence proves nothing unless GL and the cache agree at the start.
    ASSERT_EQ(CacheMismatches(), "");
    const struct {
        const char* szStep;
        std::function<void(tagRENDERSTATE&)> change;
    } steps[] = {
        {"blending off", [](tagRENDERSTATE& s) { s.dwBlendMode = BLEND_OFF; }},
        {"additive", [](tagRENDERSTATE& s) { s.dwBlendMode = BLEND_ADD; }},
        {"screen", [](tagRENDERSTATE& s) { s.dwBlendMode = BLEND_SCREEN; }},
        {"alpha", [](tagRENDERSTATE& s) { s.dwBlendMode = BLEND_ALPHA; }},
        {"no depth writes", [](tagRENDERSTATE& s) { s.bDepthWrite = 0; }},
        {"depth writes from the low byte", [](tagRENDERSTATE& s) { s.bDepthWrite = 0x101; }},
        {"high byte alone writes nothing", [](tagRENDERSTATE& s) { s.bDepthWrite = 0x100; }},
        {"no depth test", [](tagRENDERSTATE& s) { s.bDepthTest = 0; }},
        {"depth func", [](tagRENDERSTATE& s) { s.dwDepthFunc = GL_GREATER; }},
        {"counter-clockwise", [](tagRENDERSTATE& s) { s.dwFrontFace = GL_CCW; }},
        {"culling off", [](tagRENDERSTATE& s) { s.dwFrontFace = 0; }},
        {"clockwise again", [](tagRENDERSTATE& s) { s.dwFrontFace = GL_CW; }},
        {"everything at once",
         [](tagRENDERSTATE& s) {
             // All five fields differ here from what the earlier steps left, so a change of one
             // must not hide another.
             s.dwBlendMode = BLEND_OFF;
             s.bDepthWrite = 1;
             s.bDepthTest = 1;
             s.dwDepthFunc = GL_LEQUAL;
             s.dwFrontFace = GL_CCW;
         }},
    };
    for (const auto& step : steps) {
        tagRENDERSTATE copy;
        // The copy is taken anew for each step, so the changes build on one another. "high byte
        // alone", for example, goes from 0x101 to 0x100 and must turn the mask off.
        GetRenderState(&copy);
        step.change(copy);
        SetRenderState(&copy);
        EXPECT_EQ(CacheMismatches(), "") << step.szStep;
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// The alpha reference and function are handled as a pair: a difference in either one, or in both,
// counts 2. Other pipeline fields count 1 each, so two of them changed together give 2 as well.
TEST_F(RenderStateTest, EachDifferenceCountsOnceAndTheAlphaPairTwice)
{
    const struct {
        const char* szField;
        std::function<void(tagRENDERSTATE&)> change;
        DWORD dwChanges;
    } cases[] = {
        {"draw mode", [](tagRENDERSTATE& s) { s.dwDrawMode = 3; }, 1},
        {"blend mode", [](tagRENDERSTATE& s) { s.dwBlendMode = BLEND_ADD; }, 1},
        {"depth write", [](tagRENDERSTATE& s) { s.bDepthWrite = 0; }, 1},
        {"depth test", [](tagRENDERSTATE& s) { s.bDepthTest = 0; }, 1},
        {"depth func", [](tagRENDERSTATE& s) { s.dwDepthFunc = GL_LESS; }, 1},
        {"alpha reference", [](tagRENDERSTATE& s) { s.dwAlphaRef = 128; }, 2},
        {"alpha function", [](tagRENDERSTATE& s) { s.dwAlphaFunc = GL_GREATER; }, 2},
        {"both alpha fields", [](tagRENDERSTATE& s) { s.dwAlphaRef = 1, s.dwAlphaFunc = GL_LESS; }, 2},
        {"front face", [](tagRENDERSTATE& s) { s.dwFrontFace = 0; }, 1},
        {"texturing", [](tagRENDERSTATE& s) { s.bTexture = 0; }, 1},
        {"force bind", [](tagRENDERSTATE& s) { s.bForceBind = 1; }, 1},
        {"wrap s", [](tagRENDERSTATE& s) { s.dwWrapS = GL_CLAMP_TO_EDGE; }, 1},
        {"wrap t", [](tagRENDERSTATE& s) { s.dwWrapT = GL_CLAMP_TO_EDGE; }, 1},
        {"two fields", [](tagRENDERSTATE& s) { s.bDepthTest = 0, s.dwWrapT = GL_CLAMP_TO_EDGE; }, 2},
        {"ignored fields",
         [](tagRENDERSTATE& s) {
             // This case has to stay last. The checks after the loop look at these fields, and
             // another case would reset them through InitRendererDefaults and so hide a value that
             // was wrongly taken over.
             s.bLighting = 0;
             s.bWireframe = 1;
             s.fFade = 0.5f;
             s.dwCaps = 0xFFFF;
         },
         0},
    };
    for (const auto& c : cases) {
        // Each case starts from the defaults. PushCacheToGL then brings GL in line with them, and
        // the counter is cleared last so that this preparation is not counted.
        InitRendererDefaults();
        PushCacheToGL();
        RenderState.dwStateChanges = 0;
        tagRENDERSTATE before, copy;
        GetRenderState(&before);
        copy = before;
        c.change(copy);
        SetRenderState(&copy);
        EXPECT_EQ(RenderState.dwStateChanges, c.dwChanges) << c.szField;
        // Applying the same copy again changes nothing more.
        SetRenderState(&copy);
        EXPECT_EQ(RenderState.dwStateChanges, c.dwChanges) << c.szField;
    }
    // Fields outside the pipeline are never taken from a copy.
    EXPECT_EQ(RenderState.bLighting, 1u);
    EXPECT_EQ(RenderState.bWireframe, 0u);
    EXPECT_FLOAT_EQ(RenderState.fFade, 1.0f);
    EXPECT_EQ(RenderState.dwCaps, 0u);
}

TEST_F(RenderStateTest, AlphaTestFollowsTheMasterSwitch)
{
    tagRENDERSTATE copy;
    GetRenderState(&copy);
    // The copy asks for the alpha test while the master switch is still off.
    copy.bAlphaTestOn = 1;
    for (int i = 1; i <= 3; ++i) {
        SetRenderState(&copy);
        // The request is refused and the cache stays 0, so the copy differs again on the next
        // call. That is why the count grows with each pass, to 3 in the end.
        EXPECT_EQ(RenderState.bAlphaTestOn, 0u);
        EXPECT_EQ(RenderState.dwStateChanges, (DWORD)i); // counted every time
    }
    SetAlphaTestMaster(1);
    SetRenderState(&copy);
    EXPECT_EQ(RenderState.bAlphaTestOn, 1u);
    SetRenderState(&copy);
    // The first call with the master on took the value and made the count 4; the second found no
    // difference.
    EXPECT_EQ(RenderState.dwStateChanges, 4u);
    // Turning the master off clears the switch at once, and SetAlphaTest cannot set it again until
    // the master is back on.
    SetAlphaTestMaster(0);
    EXPECT_EQ(RenderState.bAlphaTestOn, 0u);
    SetAlphaTest(1);
    EXPECT_EQ(RenderState.bAlphaTestOn, 0u);
    SetAlphaTestMaster(1);
    SetAlphaTest(1);
    EXPECT_EQ(RenderState.bAlphaTestOn, 1u);
}

TEST_F(RenderStateTest, AlphaReferenceBecomesTheLightCtrlComponent)
{
    tagRENDERSTATE copy;
    GetRenderState(&copy);
    // The shader gets the reference as a fraction of 255, and 51 / 255 is 0.2.
    copy.dwAlphaRef = 51;
    SetRenderState(&copy);
    EXPECT_FLOAT_EQ(ShaderValues.fAlphaRef, 0.2f);
    // Written straight into the cache, past SetRenderState, so the shader value follows only after
    // UpdateAlphaReference.
    RenderState.dwAlphaRef = 255;
    UpdateAlphaReference();
    EXPECT_FLOAT_EQ(ShaderValues.fAlphaRef, 1.0f);
}

TEST_F(RenderStateTest, UnknownBlendModeIsStoredWithoutAGlCall)
{
    // A pair that none of the known blend modes uses, so any call to set the factors would be
    // visible.
    glBlendFunc(GL_ONE, GL_ZERO); // behind the cache
    tagRENDERSTATE copy;
    GetRenderState(&copy);
    // The number is stored and counted like any other change, while blending stays enabled with
    // the factors found.
    copy.dwBlendMode = 3;
    SetRenderState(&copy);
    EXPECT_EQ(RenderState.dwBlendMode, 3u);
    EXPECT_EQ(RenderState.dwStateChanges, 1u);
    EXPECT_EQ(GetInt(GL_BLEND_SRC_RGB), GL_ONE);
    EXPECT_EQ(GetInt(GL_BLEND_DST_RGB), GL_ZERO);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

// Rows run in order on one shared state, so the last two check the change from blending to opaque
// and back. The bBlending column records what GL reports: it is on after ApplyNoBlendState, even
// when the opaque preset had just turned it off.
TEST_F(RenderStateTest, PresetsLeaveTheCacheTellingTheTruth)
{
    const struct {
        const char* szPreset;
        void (*pfnApply)(tagRENDERSTATE*);
        DWORD dwDrawMode;
        bool bBlending;
    } presets[] = {
        {"opaque", ApplyOpaqueState, 1, false},
        {"alpha", ApplyAlphaState, 1, true},
        {"additive", ApplyAdditiveState, 3, true},
        {"no blend", ApplyNoBlendState, 5, true},
        {"opaque after additive", ApplyOpaqueState, 1, false},
        {"no blend after opaque", ApplyNoBlendState, 5, true},
    };
    for (const auto& p : presets) {
        tagRENDERSTATE copy;
        GetRenderState(&copy);
        p.pfnApply(&copy);
        EXPECT_EQ(CacheMismatches(), "") << p.szPreset;
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, p.bBlending) << p.szPreset;
        EXPECT_EQ(RenderState.dwDrawMode, p.dwDrawMode) << p.szPreset;
        EXPECT_EQ(RenderState.dwWrapS, (DWORD)GL_REPEAT) << p.szPreset;
        EXPECT_EQ(RenderState.dwWrapT, (DWORD)GL_REPEAT) << p.szPreset;
    }
    // After the opaque preset a copy that asks for alpha blending gets it.
    tagRENDERSTATE copy;
    GetRenderState(&copy);
    ApplyOpaqueState(&copy);
    // If the opaque preset had turned blending off in GL without recording it, the cache would
    // still say alpha. This request would then look like no change, and no GL call would follow.
    copy.dwBlendMode = BLEND_ALPHA;
    SetRenderState(&copy);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(CacheMismatches(), "");
}

// Modes 1, 2 and 3 mean no culling, counter-clockwise and clockwise; the two GL constants work as
// well. Other values, such as 0 and 77, fall back to counter-clockwise.
TEST_F(RenderStateTest, CullModesAndTheUntouchedFrontFaceField)
{
    const struct {
        DWORD dwMode;
        bool bCulling;
        GLint iFrontFace; // meaningful with culling
    } cases[] = {
        {1, false, 0},           {2, true, GL_CCW},      {3, true, GL_CW},
        {GL_CW, true, GL_CW},    {GL_CCW, true, GL_CCW}, {0, true, GL_CCW},
        {77, true, GL_CCW},
    };
    for (const auto& c : cases) {
        RenderState.dwStateChanges = 0;
        SetCullMode(c.dwMode);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, c.bCulling) << c.dwMode;
        if (c.bCulling) {
            EXPECT_EQ(GetInt(GL_FRONT_FACE), c.iFrontFace) << c.dwMode;
        }
        // Counted on every call, even when GL already has the setting, as with 0 after GL_CCW.
        EXPECT_EQ(RenderState.dwStateChanges, 1u) << c.dwMode;
        // SetCullMode leaves the cached field alone, so the cache and GL may differ here and
        // CacheMismatches would be no use.
        EXPECT_EQ(RenderState.dwFrontFace, (DWORD)GL_CW) << c.dwMode;
    }
}

TEST(RenderDefaults, StartUpValuesAndHooks)
{
    // Clears what earlier tests in the process may have left, so that the nonzero values below
    // must come from InitRendererDefaults. The hooks and two of the matrices are spoiled for the
    // same reason.
    std::memset(&RenderState, 0, sizeof RenderState);
    OSEnv.pfnOnScreenMessage = nullptr;
    OSEnv.pfnDrawOnScreenMessage = nullptr;
    SetZeroMatrix(WorldMatrix);
    SetZeroMatrix(ViewProjMatrix);
    InitRendererDefaults();
    const tagRENDERSTATE& r = RenderState;
    EXPECT_NE(OSEnv.pfnOnScreenMessage, nullptr);
    EXPECT_NE(OSEnv.pfnDrawOnScreenMessage, nullptr);
    tagMATRIX identity;
    SetIdentityMatrix(identity);
    for (const tagMATRIX* m : {&WorldMatrix, &ViewMatrix, &ProjectionMatrix, &WorldViewMatrix, &ViewProjMatrix})
        EXPECT_EQ(std::memcmp(m, &identity, sizeof identity), 0);
    EXPECT_FLOAT_EQ(r.fFade, 1.0f);
    EXPECT_FLOAT_EQ(r.fFadeSpeed, 0.0625f);
    EXPECT_FLOAT_EQ(fFogStart, 0.75f);
    EXPECT_FLOAT_EQ(fFogEnd, 1.0f);
    EXPECT_FLOAT_EQ(fFogDensity, 1.0f);
    EXPECT_EQ(bFog, 1u);
    EXPECT_EQ(dwFogColor, 0xFF000000u);
    EXPECT_EQ(r.dwMipMinFilter, (DWORD)GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(r.dwDrawMode, 1u);
    EXPECT_EQ(r.dwBlendMode, (DWORD)BLEND_ALPHA);
    EXPECT_EQ(r.bDepthTest, 1u);
    EXPECT_EQ(r.bDepthWrite, 1u);
    EXPECT_EQ(r.dwDepthFunc, (DWORD)GL_LEQUAL);
    EXPECT_EQ(r.bAlphaTestOn, 0u);
    EXPECT_EQ(r.dwAlphaFunc, (DWORD)GL_ALWAYS);
    EXPECT_EQ(r.dwFrontFace, (DWORD)GL_CW);
    EXPECT_EQ(r.bLighting, 1u);
    EXPECT_EQ(r.bTexture, 1u);
    EXPECT_EQ(r.dwWrapS, (DWORD)GL_REPEAT);
    EXPECT_EQ(r.dwWrapT, (DWORD)GL_REPEAT);
    EXPECT_EQ(r.dwRendererKind, 1u);
    EXPECT_EQ(r.dwAllowedAttribs, 0x6Fu);
    EXPECT_EQ(r.dwVirtualScreen, 0u);
}

// Runs the detection on the context that RenderTest provides, with a log file in a temporary
// directory. TearDown deletes the log while that directory still exists, since the member is
// destroyed only afterwards.
class DetectCapsTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        OSEnv.dwColorBits = 32;
        // A size other than 8, so that the reduction made when depth textures are missing can be
        // seen.
        OSEnv.iShadowRTXSize = OSEnv.iShadowRTYSize = 512;
        log = new CLog(dir.File("caps.log.txt").c_str(), LOG_BANNER);
    }
    void TearDown() override
    {
        delete log;
        pfnGetGLProc = nullptr;
        RenderTest::TearDown();
    }
    // The log's lines without the CR of their text-mode line ends.
    std::string LogLines() const
    {
        // Read while the log object is still alive, so its lines must already have reached the
        // file.
        std::string text = dir.Read("caps.log.txt");
        std::erase(text, '\r');
        return text;
    }

    TempDir dir;
    CLog* log = nullptr;
};

TEST_F(DetectCapsTest, ReadsTheLiveDriver)
{
    pfnGetGLProc = GlContext::GetProc;
    EXPECT_EQ(DetectRenderCaps(), 1);
    const tagRENDERSTATE& r = RenderState;
    tagRENDERCAPS expected;
    // The expectation is built from the strings the driver really gave, so most checks hold on
    // other drivers too. szGLRenderer and szGLVersion are used after DetectRenderCaps, which has
    // to run first. The four zeros match a state in which no texture family is disabled.
    ParseRenderCaps(szGLRenderer, szGLVersion, reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)),
                    {0, 0, 0, 0}, expected);
    EXPECT_EQ(r.dwCaps, expected.dwCaps);
    EXPECT_EQ(r.dwGLMajor, expected.dwGLMajor);
    EXPECT_GE(r.dwGLMajor, 2u);
    EXPECT_EQ(r.dwGpuClass, expected.dwGpuClass);
    EXPECT_EQ(r.bFullQuality, expected.bFullQuality);
    EXPECT_EQ(bDdsOff, expected.bDdsOff);
    EXPECT_EQ(r.dwMipMinFilter, (DWORD)GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_GE(r.iMaxTextureSize, 64);
    EXPECT_GE(r.iMaxTextureUnits, 8);
    EXPECT_GE(r.iMaxVertexAttribs, 8);
    EXPECT_GE(r.iMaxVaryingVectors, 8);
    EXPECT_EQ(r.dwDefaultFramebuffer, 0u); // the pbuffer
    EXPECT_NE(szGLVendor, nullptr);
    // The driver lists GL_EXT_discard_framebuffer; it is no ANGLE, so the two
    // ANGLE entry points are not asked for.
    EXPECT_TRUE(expected.bDiscardEXT);
    // Takes both the extension token and a loader to ask; the next test removes the loader and
    // gets null.
    EXPECT_NE(pfnDiscardFramebufferEXT, nullptr);
    EXPECT_EQ(pfnRenderbufferStorageMultisampleANGLE, nullptr);
    EXPECT_EQ(pfnBlitFramebufferANGLE, nullptr);
    EXPECT_EQ(r.dwMultisample, 0u);
    // Without depth textures the shadow target shrinks from the 512 of SetUp to 8.
    EXPECT_EQ(OSEnv.iShadowRTXSize, (r.dwCaps & RCAPS_DEPTHTEX) ? 512 : 8);
}

TEST_F(DetectCapsTest, WithoutALoaderTheEntryPointsStayNull)
{
    pfnGetGLProc = nullptr;
    DetectRenderCaps();
    EXPECT_EQ(pfnDiscardFramebufferEXT, nullptr);
}

TEST_F(DetectCapsTest, LogsTheStringsTokensAndSummary)
{
    // Must be set before detection. It takes away the DXT formats beyond DXT1, which gives
    // "quality 0" and "DDS off" in the summary line.
    RenderState.bDisableDXT = 1;
    DetectRenderCaps();
    std::string text = LogLines();
    const std::string vendor = std::string("GL_VENDOR: ") + szGLVendor + "\n";
    // No line end follows, because more names may come after these. RCAPS_ETC directly behind the
    // DXT1 names shows that no flag between them in table order was set.
    const std::string caps = "Caps: RCAPS_DXT1_RGB RCAPS_DXT1_RGBA RCAPS_ETC ";
    // The newline in front of most entries ties them to the start of a line; the vendor entry has
    // none, so it may also be the first line of the log. The renderer, version and 64x64 size are
    // those of the test driver and surface, so these entries change with them. On failure the
    // whole log is printed.
    for (const std::string& line :
         {vendor, std::string("GL_RENDERER: llvmpipe"), std::string("\nGL_VERSION: OpenGL ES 3.2"),
          std::string("\nGL_SHADING_LANGUAGE_VERSION: "), std::string("\nVersion 3.2\nGL Extensions:\n"),
          std::string("\nGL_OES_texture_npot\n"), std::string("\nGPU Class: 0\n"), caps,
          std::string("\nMax texture size: "), std::string("\nMax texture image units: "),
          std::string("\nMax vertex attribs: "), std::string("\nMax varying vectors: "),
          std::string("\nScreen dimensions: 64x64 32 bit\n"),
          std::string("\nTextures: quality 0, DDS off, PVR off, ATC off, ETC on\n")})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n--- log:\n" << text;
}

} // namespace
