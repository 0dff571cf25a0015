/*
 * Runs the bloom and blur passes on a small frame and compares pixels, counters and GL state with
 * values worked out by hand. Most tests start the shaders, clear a white shape into the frame and
 * call EndBloom, which reduces the scene to half size, blurs it across and then down, and combines
 * it with the frame. In mode 1 the scene is copied from the frame; in mode 2 it is drawn into the
 * target that BeginBloom binds. Settings, target stack, bind cache and shader pointers are
 * globals, so the fixture resets them before each test and takes everything down afterwards in a
 * fixed order.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Draw2D.h"
#include "Env.h"
#include "Lighting.h"
#include "PostProcessShaders.h"
#include "RenderMatrices.h"
#include "RenderState.h"
#include "RenderTarget.h"
#include "ShaderFixture.h"
#include "ShaderMaster.h"
#include "ShaderPrograms.h"
#include "ShaderSources.h"
#include "Texture.h"
#include "VirtualScreen.h"

namespace {

// Starts from -1 so that a query GL refuses, which writes nothing, is not mistaken for a plain
// zero.
GLint Integer(GLenum name)
{
    GLint v = -1;
    glGetIntegerv(name, &v);
    return v;
}

// Channel 0 is the lowest byte. GL writes red first, so on a little-endian machine 0 to 3 are red,
// green, blue and alpha.
int Channel(uint32_t px, int i) { return (int)((px >> (8 * i)) & 0xFF); }

// The Gaussian weights of the centre and the first two tap pairs (sigma 1).
constexpr float kW0 = 0.4026f, kW1 = 0.2442f, kW2 = 0.0545f;
// One blur direction of a single lit texel: taps at 1.5 and 3.5 texels read
// texel pairs, so each pair weight splits over two texels.
constexpr float kKernel[9] = {kW2 / 2, kW2 / 2, kW1 / 2, kW1 / 2, kW0, kW1 / 2, kW1 / 2, kW2 / 2, kW2 / 2};

class PostProcessTest : public ShaderTest {
protected:
    void SetUp() override
    {
        ShaderTest::SetUp();
        RenderState.dwCaps = RCAPS_FBO | RCAPS_NONPOW2;
        // The framebuffer left bound by the base set-up is taken as the default one; its name need
        // not be 0.
        RenderState.dwDefaultFramebuffer = (DWORD)Integer(GL_FRAMEBUFFER_BINDING);
        VirtualScreen = tagVIRTUALSCREEN();
        ResetRenderTargetStack();
        OSEnv.dwRTFormat = GL_RGB;
        OSEnv.dwColorBits = 32;
        OSEnv.iRTXSize = kWidth;
        OSEnv.iRTYSize = kHeight;
        OSEnv.fAspect = 1.0f;
        bFog = 0;
        SetFog(0);
        // Taken before the test makes any texture, as the mark TearDown compares with.
        nTextures = GetTextureCount();
    }
    void TearDown() override
    {
        // The stack is reset first so that no target about to be destroyed is still pushed. The
        // loop rereads pFirst each time and ends only because destroying a target takes its entry
        // off the list. The textures are counted once all of that is gone.
        ResetRenderTargetStack();
        StopShaders();
        DestroyEngineTargets();
        while (RenderTargetList.pFirst)
            DestroyRenderTarget((tagITEXINFO*)RenderTargetList.pFirst->pData);
        VirtualScreen = tagVIRTUALSCREEN();
        RenderState.iBloom = RenderState.iBlur = 0;
        EXPECT_EQ(GetTextureCount(), nTextures) << "every texture the passes made goes";
        ShaderTest::TearDown();
    }

    // The renderer's shader start: the standard programs and the bloom shader.
    void StartShaders()
    {
        pShaderMaster = new CShaderMaster;
        pShaderMaster->Init();
        // Init is what fills pBloomShader, so the cast has to follow it. A failed ASSERT leaves
        // only this helper, not the test that called it.
        bloom = dynamic_cast<CShaderBloom*>(pBloomShader);
        ASSERT_NE(bloom, nullptr);
        SetCurrentProgram(&BasicProgram);
    }
    void StopShaders()
    {
        // Deleting null does nothing, so TearDown can call this after a test has already stopped
        // its shaders. The other two pointers are cleared because they would outlive the shader
        // they point to.
        delete pShaderMaster;
        pShaderMaster = nullptr;
        pBloomShader = nullptr;
        bloom = nullptr;
    }
    // The demo shaders with BloomPS.gl failing to compile for one pass.
    void BreakPass(const char* szPassDefine)
    {
        // Call this before StartShaders, which reads the files. All nine are copied because the
        // base folder then moves to the temporary one as a whole.
        std::string dir = DemoAssetsDir() + "Data/Shaders/";
        for (const char* name : {"BasicVS.gl", "BasicPS.gl", "SkinningVS.gl", "TerrainVS.gl", "TerrainPS.gl",
                                 "SpriteVS.gl", "SpritePS.gl", "BloomVS.gl", "BloomPS.gl"}) {
            std::ifstream in(dir + name, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            std::string body = text.str();
            // The #error stands inside an #ifdef on the pass's define, so the same source still
            // compiles for the other passes.
            if (std::string(name) == "BloomPS.gl")
                body = std::string("#ifdef ") + szPassDefine + "\n#error broken on purpose\n#endif\n" + body;
            ASSERT_TRUE(tmp.Write(std::string("Data/Shaders/") + name, body));
        }
        file->SetBaseFolder(tmp.Path().c_str());
    }

    static void Fill(float r, float g, float b)
    {
        // glClear is cut to the scissor box, so a box left enabled would keep part of the frame
        // from being filled.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    static void FillBox(int x, int y, int w, int h)
    {
        // A scissored clear draws an exact box. It ignores blending, the depth test and the
        // current program, so the shape comes out the same whatever state a test has set.
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    // A white 2 x 2 dot at (32, 32) on black, into whatever is bound.
    static void DrawDot()
    {
        Fill(0, 0, 0);
        FillBox(32, 32, 2, 2);
    }
    // The frame of the bound framebuffer, rows from the bottom.
    static std::vector<uint32_t> Frame(int w = kWidth, int h = kHeight)
    {
        // Pixel (x, y) is at y * w + x. Four bytes per pixel keep each row a multiple of GL's
        // default pack alignment of 4, so the rows lie without gaps.
        std::vector<uint32_t> px((size_t)w * h);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
    static std::vector<uint32_t> TargetPixels(const tagITEXINFO* t)
    {
        // Binds through GL itself and binds the old framebuffer again, so the engine's target
        // stack never learns of the detour.
        GLint bound = Integer(GL_FRAMEBUFFER_BINDING);
        glBindFramebuffer(GL_FRAMEBUFFER, t->dwFramebuffer);
        std::vector<uint32_t> px = Frame(t->iWidth, t->iHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)bound);
        return px;
    }
    // The scene of one bloom bracket in mode 2.
    void DotThroughBloomTarget()
    {
        // DrawDot clears the whole target first, so nothing of an earlier scene shows through.
        BeginBloom();
        DrawDot();
        EndBloom();
    }

    // Not owned: it is valid between StartShaders and StopShaders.
    CShaderBloom* bloom = nullptr;
    int nTextures = 0;
};

TEST_F(PostProcessTest, GaussianTapsSitBetweenTexelPairsAndSumToOne)
{
    float taps[5][4];
    GaussianSamples(1.0f, 2, 0.25f, 0.0f, taps);
    // Each tap holds the x offset, the y offset, the weight and a 1. With a step of 0.25 the pairs
    // sit at 1.5 x 0.25 = 0.375 and 3.5 x 0.25 = 0.875 on either side. The weights add up to
    // 0.4026 + 2 x 0.2442 + 2 x 0.0545 = 1, so the blur keeps the brightness.
    const float expected[5][3] = {
        {0, 0, kW0}, {0.375f, 0, kW1}, {-0.375f, 0, kW1}, {0.875f, 0, kW2}, {-0.875f, 0, kW2}};
    float sum = 0;
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(taps[i][0], expected[i][0]) << i;
        EXPECT_FLOAT_EQ(taps[i][1], expected[i][1]) << i;
        EXPECT_NEAR(taps[i][2], expected[i][2], 1e-4) << i;
        EXPECT_EQ(taps[i][3], 1.0f);
        sum += taps[i][2];
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6);

    // The shadow blur's fifteen: the last pair at 13.5 texels.
    float wide[15][4];
    GaussianSamples(2.0f, 7, 0.0f, 1.0f, wide);
    // Pair n lies at 2n - 0.5 texels: 1.5, 3.5 and, for the seventh, 13.5. The positive tap of a
    // pair comes before the negative one.
    EXPECT_FLOAT_EQ(wide[13][1], 13.5f);
    EXPECT_FLOAT_EQ(wide[14][1], -13.5f);
    sum = 0;
    for (auto& t : wide)
        sum += t[2];
    EXPECT_NEAR(sum, 1.0f, 1e-5);

    // No spread: everything on the centre, nothing divided by zero.
    GaussianSamples(0.0f, 2, 1.0f, 0.0f, taps);
    EXPECT_EQ(taps[0][2], 1.0f);
    EXPECT_EQ(taps[1][2], 0.0f);
}

TEST_F(PostProcessTest, BlurSamplesGoToThePassTwoProgram)
{
    StartShaders();
    bloom->SetBlurSamples(1.0f / 32, 0.0f);
    // glUniform writes to the current program, so setting another program's samples means
    // switching to it and back again.
    EXPECT_EQ(pCurrentProgram, &BasicProgram) << "the current program stays";
    const tagPROGRAM& pass = bloom->Programs[1];
    float v[4];
    for (int i = 0; i < 5; ++i) {
        // Only the first element's location is stored. The others are asked for by name, because
        // GL ES 2 does not promise consecutive locations for the elements of an array.
        GLint loc = i ? glGetUniformLocation(pass.dwProgram, ("BlurSampleInfo[" + std::to_string(i) + "]").c_str())
                      : pass.iBlurSampleInfo;
        ReadUniform(pass, loc, v);
        const float off[5] = {0, 1.5f, -1.5f, 3.5f, -3.5f};
        EXPECT_FLOAT_EQ(v[0], off[i] / 32) << i;
        EXPECT_EQ(v[1], 0.0f);
        EXPECT_NEAR(v[2], i == 0 ? kW0 : i < 3 ? kW1 : kW2, 1e-4);
    }
}

TEST_F(PostProcessTest, TheScreenQuadRunsFromTheTopWithItsCornersUVs)
{
    StartShaders();
    SetCurrentProgram(&prog);
    Set2DProjection(-1.0f, 1.0f);
    // With depth test and culling off, neither the quad's depth of 0.1 nor its winding can make it
    // vanish.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    EnableVertexAttribs(VTX_ATTRS_2D, 1);
    // Texel (0, 0) red, (1, 0) green, (0, 1) blue, (1, 1) white.
    const unsigned char px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    tagITEXINFO quad = MakeTestTexture(GL_RGBA, 2, 2, px);
    BindTexture(0, &quad);
    Fill(0, 0, 0);
    DWORD before = RenderState.dwTriangles;
    DrawFullScreenQuad(8, 8, 0.1f, 16, 16, 0, 0, 1, 1, 0xFF808080);
    EXPECT_EQ(RenderState.dwTriangles, before + 2);
    // The quad covers pixels 8 to 23 from the top left. Pixel 9 has u = 1.5 / 16, well inside the
    // first texel, and pixel 22 has 14.5 / 16, well inside the second, so each probe sees one
    // texel. The grey vertex colour scales its 255 to 128.
    EXPECT_NEAR(Channel(gl->ReadPixelTop(9, 9), 0), 128, 2) << "first UV corner at the top left";
    EXPECT_NEAR(Channel(gl->ReadPixelTop(22, 9), 1), 128, 2);
    EXPECT_NEAR(Channel(gl->ReadPixelTop(9, 22), 2), 128, 2);
    EXPECT_EQ(gl->ReadPixelTop(30, 30), Rgba(0, 0, 0, 255)) << "nothing outside";
    GLuint name = quad.dwGLName;
    glDeleteTextures(1, &name);
    // The bind cache still points at quad, a local that dies with this test.
    RenderState.BoundTextures[0] = nullptr;
}

TEST_F(PostProcessTest, ADotBloomsThroughTheHalfSizeBlur)
{
    StartShaders();
    EXPECT_EQ(LogText().find("error"), std::string::npos) << LogText();
    RenderState.iBloom = 1;
    // Mode 1 needs no BeginBloom: the scene is drawn straight to the screen, and EndBloom works on
    // a copy of it, which is why texture 0 is the grabbed frame.
    DrawDot();
    EndBloom();

    tagITEXINFO* t1 = bloom->GetTexture(1);
    tagITEXINFO* t2 = bloom->GetTexture(2);
    ASSERT_NE(t1, nullptr);
    ASSERT_NE(t2, nullptr);
    EXPECT_EQ(t1->iWidth, 32);
    EXPECT_STREQ(GetTextureName(t1), "CShaderBloom_1");
    EXPECT_STREQ(GetTextureName(t2), "CShaderBloom_2");
    EXPECT_EQ(bloom->GetTexture(0), GrabFrame(0));
    EXPECT_EQ(bloom->GetTexture(3), nullptr);

    // The bright pass lit texel (16, 16) alone: the horizontal blur of it is
    // one row of the kernel, and both directions give kernel x kernel.
    std::vector<uint32_t> horizontal = TargetPixels(t2), both = TargetPixels(t1);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The kernel's middle, index 4, has to fall on texel 16, so index 0 falls on 12.
            // Texels outside 12 to 20 expect zero.
            int i = x - 12, j = y - 12;
            float kx = i >= 0 && i < 9 ? kKernel[i] : 0.0f, ky = j >= 0 && j < 9 ? kKernel[j] : 0.0f;
            // After the first direction only row 16 is lit. The tolerance of 2 covers rounding to
            // 8 bits in each pass.
            ASSERT_NEAR(Channel(horizontal[y * 32 + x], 0), 255.0f * kx * (y == 16), 2.0f) << x << "," << y;
            ASSERT_NEAR(Channel(both[y * 32 + x], 1), 255.0f * kx * ky, 2.0f) << x << "," << y;
        }
    }
    // 255 x 0.4026 x 0.4026 = 41.3.
    EXPECT_EQ(Channel(both[16 * 32 + 16], 0), 41);

    // The screen: the dot stays white, a glow around it, black further off.
    EXPECT_EQ(gl->ReadPixel(32, 32), Rgba(255, 255, 255, 255));
    // Pixel 36 is half-size texel 18, where 255 x 0.1221 x 0.4026 gives about 12. The kernel ends
    // at texel 20, which is frame pixel 41, so 44 is out of its reach, and so is 20 on the other
    // side.
    EXPECT_GT(Channel(gl->ReadPixel(36, 32), 0), 10);
    EXPECT_GT(Channel(gl->ReadPixel(32, 28), 0), 10);
    EXPECT_EQ(gl->ReadPixel(44, 32), Rgba(0, 0, 0, 255));
    EXPECT_EQ(gl->ReadPixel(32, 20), Rgba(0, 0, 0, 255));
}

TEST_F(PostProcessTest, BlurSoftensOnlyTheEdgeAndBothModesDrawBoth)
{
    StartShaders();
    RenderState.iBloom = 1;
    // Blur 0 runs the bloom alone and 1 the blur alone, at four quads each; 2 runs both and costs
    // eight.
    struct Case {
        int iBlur;
        DWORD dwTriangles; // two per quad
    } cases[] = {{0, 8}, {1, 8}, {2, 16}};
    std::vector<uint32_t> blurred;
    for (const Case& c : cases) {
        RenderState.iBlur = c.iBlur;
        Fill(0, 0, 0);
        FillBox(0, 0, 32, kHeight);
        DWORD before = RenderState.dwTriangles;
        EndBloom();
        EXPECT_EQ(RenderState.dwTriangles - before, c.dwTriangles) << c.iBlur;
        if (c.iBlur == 0)
            continue;
        std::vector<uint32_t> frame = Frame();
        // The edge is at half-size texel 16. Column 20 lies in texel 10, whose taps reach 14 and
        // see only white; column 44 lies in texel 22, whose taps reach back to 18 and see only
        // black. Columns 30 and 33, on both sides of the edge, must come out mixed.
        for (int x : {2, 16, 20})
            EXPECT_EQ(frame[32 * kWidth + x], Rgba(255, 255, 255, 255)) << c.iBlur << " at " << x;
        for (int x : {44, 50, 62})
            EXPECT_EQ(frame[32 * kWidth + x], Rgba(0, 0, 0, 255)) << c.iBlur << " at " << x;
        for (int x : {30, 33}) {
            int v = Channel(frame[32 * kWidth + x], 0);
            EXPECT_GT(v, 20) << c.iBlur << " at " << x;
            EXPECT_LT(v, 235) << c.iBlur << " at " << x;
        }
        // The blur combine covers the bloom result.
        if (c.iBlur == 1)
            blurred = frame;
        else
            EXPECT_EQ(frame, blurred);
    }
}

TEST_F(PostProcessTest, ModeTwoTakesTheSceneFromTheBloomTargetAndMatchesModeOne)
{
    StartShaders();
    RenderState.iBloom = 1;
    DrawDot();
    EndBloom();
    std::vector<uint32_t> fromCopy = Frame();

    RenderState.iBloom = 2;
    Fill(0.5f, 0, 0); // the screen under the scene is covered
    DotThroughBloomTarget();
    // Zero means nothing is pushed: EndBloom has taken off the target that BeginBloom pushed.
    EXPECT_EQ(RTStack.iRTStackPtr, 0);
    EXPECT_EQ(bloom->GetTexture(0), GetBloomTarget());
    EXPECT_EQ(Frame(), fromCopy);

    // The game's own bracket inside the scene's: the inner end finds its
    // source still bound and leaves the work to the outer one.
    Fill(0.5f, 0, 0);
    BeginBloom();
    DotThroughBloomTarget();
    // One level remains after the inner pair, the outer bracket's own, and the bloom target is
    // still the current one.
    EXPECT_EQ(RTStack.iRTStackPtr, 1);
    EXPECT_EQ(GetCurrentRenderTarget(), GetBloomTarget());
    EndBloom();
    EXPECT_EQ(RTStack.iRTStackPtr, 0);
    EXPECT_EQ(Frame(), fromCopy);
}

TEST_F(PostProcessTest, APassThatFailedToBuildLeavesTheFrameOrShowsTheScene)
{
    for (const char* pass : {"_SFXPASS1", "_SFXPASS3"}) {
        SCOPED_TRACE(pass);
        // The break comes before the start because the sources are compiled there. The Basic
        // program must still build, so that only the one pass is lacking.
        BreakPass(pass);
        StartShaders();
        EXPECT_NE(LogText().find("broken on purpose"), std::string::npos);
        EXPECT_NE(BasicProgram.dwProgram, 0u);

        RenderState.iBloom = 1;
        DrawDot();
        std::vector<uint32_t> drawn = Frame();
        EndBloom();
        EXPECT_EQ(Frame(), drawn) << "left as drawn";

        // In mode 1 the scene is already on the screen, so doing nothing is enough. In mode 2 it
        // exists only in the bloom target, so it must still be copied out, or the dark red fill
        // would stay visible.
        RenderState.iBloom = 2;
        Fill(0.5f, 0, 0);
        DotThroughBloomTarget();
        EXPECT_EQ(Frame(), drawn) << "the scene without its glow";
        StopShaders();
        ResetRenderTargetStack();
    }

    // Blur alone needs neither the bright pass nor the bloom combine.
    BreakPass("_SFXPASS1");
    StartShaders();
    RenderState.iBloom = 1;
    RenderState.iBlur = 1;
    DrawDot();
    std::vector<uint32_t> drawn = Frame();
    EndBloom();
    EXPECT_NE(Frame(), drawn);
}

TEST_F(PostProcessTest, ThePassesLeaveTheStateAsTheyFoundIt)
{
    StartShaders();
    RenderState.iBloom = 1;
    // A target of its own is bound around the passes, so going back to the default framebuffer
    // instead of the previous one would show.
    tagITEXINFO* outer = CreateRenderTarget(GL_RGB, kWidth, kHeight, 0, "outer");
    ASSERT_NE(outer, nullptr);
    // A front face of 0 means culling is off, so both the disabled and the enabled state have to
    // come back.
    for (DWORD dwFrontFace : {0u, (DWORD)GL_CW}) {
        for (int iBlur : {0, 2}) {
            SCOPED_TRACE(testing::Message() << dwFrontFace << " blur " << iBlur);
            RenderState.iBlur = iBlur;
            ASSERT_TRUE(PushRenderTarget(outer));
            tagRENDERSTATE s;
            GetRenderState(&s);
            s.dwFrontFace = dwFrontFace;
            s.bDepthTest = 1;
            s.bDepthWrite = 1;
            s.dwBlendMode = BLEND_ALPHA;
            // Set through the engine, not through GL, so its record and the real state agree
            // before the passes start.
            SetRenderState(&s);
            int lights = LightingStack.iTop;
            DrawDot();
            EndBloom();

            // The one level left is the push of outer above.
            EXPECT_EQ(RTStack.iRTStackPtr, 1);
            EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING), (GLint)outer->dwFramebuffer);
            EXPECT_EQ(pCurrentProgram, &BasicProgram);
            EXPECT_EQ(Integer(GL_CURRENT_PROGRAM), (GLint)BasicProgram.dwProgram);
            GLint vp[4];
            glGetIntegerv(GL_VIEWPORT, vp);
            EXPECT_EQ(vp[2], kWidth);
            EXPECT_EQ(vp[3], kHeight);
            EXPECT_EQ(glIsEnabled(GL_CULL_FACE), dwFrontFace != 0);
            if (dwFrontFace) {
                EXPECT_EQ(Integer(GL_FRONT_FACE), GL_CW);
            }
            EXPECT_EQ(RenderState.dwFrontFace, dwFrontFace);
            EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
            GLboolean mask = GL_FALSE;
            glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
            EXPECT_EQ(mask, GL_TRUE);
            EXPECT_TRUE(glIsEnabled(GL_BLEND));
            EXPECT_EQ(RenderState.bForceBind, 0u);
            EXPECT_EQ(LightingStack.iTop, lights);
            EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
            // The bind cache tells the truth about every unit the passes used.
            for (int unit = 0; unit < 2; ++unit) {
                // GL reports the binding of the active unit only, so each unit is made active
                // before it is asked. A cache that named the wrong texture would let a later bind
                // be skipped by mistake.
                glActiveTexture(GL_TEXTURE0 + unit);
                const tagITEXINFO* cached = RenderState.BoundTextures[unit];
                ASSERT_NE(cached, nullptr) << unit;
                EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), (GLint)cached->dwGLName) << unit;
            }
            // The unit goes back to 0, as the next round checks the active unit again.
            glActiveTexture(GL_TEXTURE0);
            PopRenderTarget(outer);
        }
    }
    DestroyRenderTarget(outer);
}

TEST_F(PostProcessTest, TargetsAreHalvesMadeOnceAndAgainAfterRelease)
{
    StartShaders();
    RenderState.iBloom = 1;
    // Set before the first EndBloom because the targets are made there and then kept. Halving
    // rounds down: 1279 gives 639 and 65 gives 32.
    OSEnv.iRTXSize = 1279;
    OSEnv.iRTYSize = 65;
    DrawDot();
    EndBloom();
    tagITEXINFO* t1 = bloom->GetTexture(1);
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(t1->iWidth, 639);
    EXPECT_EQ(t1->iHeight, 32);
    int targets = RenderTargetList.nCount;
    EndBloom();
    EXPECT_EQ(bloom->GetTexture(1), t1) << "a second pass in the frame";
    EXPECT_EQ(RenderTargetList.nCount, targets);

    // Release destroys the two half-size targets and clears bLoaded. While that is 0, EndBloom
    // makes none; after Reload the next EndBloom makes both again.
    bloom->Release();
    EXPECT_EQ(bloom->GetTexture(1), nullptr);
    EXPECT_EQ(bloom->GetTexture(2), nullptr);
    EXPECT_EQ(RenderTargetList.nCount, targets - 2);
    EXPECT_EQ(bloom->bLoaded, 0u);
    EndBloom();
    EXPECT_EQ(bloom->GetTexture(1), nullptr) << "nothing while not loaded";

    EXPECT_EQ(bloom->Reload(0), 1);
    EndBloom();
    EXPECT_NE(bloom->GetTexture(1), nullptr);
    EXPECT_EQ(RenderTargetList.nCount, targets);
}

TEST_F(PostProcessTest, ShadowAndFrameBlurWithoutProgramsDrawNothing)
{
    StartShaders();
    CShader* shadow = pShaderMaster->CreateShader(SHADER_TYPE_SHADOW, SHADERF_PS, "Shadow", nullptr);
    CShader* blur = pShaderMaster->CreateShader(SHADER_TYPE_BLUR, SHADERF_PS, "Blur", nullptr);
    ASSERT_NE(shadow, nullptr);
    ASSERT_NE(blur, nullptr);
    DrawDot();
    GrabFrame(1);
    std::vector<uint32_t> drawn = Frame();
    // The counter catches a quad that was drawn but happened to leave the pixels as they were.
    DWORD triangles = RenderState.dwTriangles;
    for (CShader* s : {shadow, blur}) {
        s->Begin();
        s->BeginPass();
        s->EndPass();
        s->End();
    }
    EXPECT_EQ(Frame(), drawn);
    EXPECT_EQ(RenderState.dwTriangles, triangles);
    EXPECT_EQ(pCurrentProgram, &BasicProgram);
}

} // namespace
