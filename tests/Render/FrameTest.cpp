/*
 * Runs whole frames and the renderer's start and stop against a real GL surface, with hooks and a
 * fake host standing in for the rest of the program. The frame tests fill the surface with a known
 * colour, call BeginFrame, BeginScene or EndScene, and read pixels back to see clears, fades and
 * clipping. EndScene draws the fade at its present level before moving it on, which is why the
 * timelines need one call more than there are steps. The start-up tests go through InitRenderer
 * with a text hook whose result they control. Hooks, fog, frame factor and virtual screen are
 * globals, so what one test sets must be put back before the next.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>

#include "Env.h"
#include "FileLayer.h"
#include "ImageFixtures.h"
#include "Log.h"
#include "MathLib.h"
#include "HostFakes.h"
#include "RenderFixture.h"
#include "RenderState.h"
#include "RenderTarget.h"
#include "Renderer.h"
#include "ShaderPrograms.h"
#include "Texture.h"
#include "VirtualScreen.h"

namespace {

// A global, because the hooks are lambdas without captures and have no object to write to.
std::string hookCalls;

void RecordHook(const char* szName)
{
    hookCalls += szName;
    // Adds the screen width at the moment of the call, as in "box@48 ", so one string shows both
    // the order and the size each hook saw.
    hookCalls += "@" + std::to_string(OSEnv.dwWidth) + " ";
}

// Gives each test empty hooks, no virtual screen, no fog and a current program.
class FrameTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        VirtualScreen = tagVIRTUALSCREEN();
        RendererHooks = tagRENDERERHOOKS();
        hookCalls.clear();
        Host.nPresents = 0;
        OSEnv.fAspect = 1.0f;
        SetFog(0);
        SetCurrentProgram(&prog);
    }
    void TearDown() override
    {
        // Cleared again before the base teardown, so no hook of this test can be called from a
        // later one.
        RendererHooks = tagRENDERERHOOKS();
        VirtualScreen = tagVIRTUALSCREEN();
        OSEnv.pfnDrawOnScreenMessage = nullptr;
        RenderTest::TearDown();
    }

    static void Fill(float r, float g, float b)
    {
        // The virtual screen may have left a scissor rectangle on; without this the clear would
        // fill only that part.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The red channel in the middle of the surface.
    int Grey() const { return (int)(gl->ReadPixel(kWidth / 2, kHeight / 2) & 0xFF); }
};

TEST_F(FrameTest, BeginFrameClearsUnlessAskedNotToAndResetsTheCounters)
{
    Fill(1, 0, 0);
    // Set to non-zero values so the reset is visible; it must happen even when the clear is
    // skipped.
    RenderState.dwTriangles = 5;
    RenderState.dwTextureChanges = 7;
    BeginFrame(FRAME_NO_CLEAR);
    EXPECT_EQ(gl->ReadPixel(1, 1), Rgba(255, 0, 0, 255));
    EXPECT_EQ(RenderState.dwTriangles, 0u);
    EXPECT_EQ(RenderState.dwTextureChanges, 0u);
    BeginFrame(0);
    EXPECT_EQ(gl->ReadPixel(1, 1), Rgba(0, 0, 0, 255));
    EXPECT_EQ(gl->ReadPixel(kWidth - 1, kHeight - 1), Rgba(0, 0, 0, 255));
}

TEST_F(FrameTest, AFadeHalfWayHalvesAWhiteFrame)
{
    Fill(1, 1, 1);
    RenderState.dwFadeState = FADE_OUT;
    // The black overlay has alpha 1 - 0.5, which takes white from 255 to about 128.
    RenderState.fFade = 0.5f;
    EndScene();
    EXPECT_NEAR(Grey(), 128, 2);
    EXPECT_EQ(gl->ReadPixel(0, 0), gl->ReadPixel(kWidth - 1, kHeight - 1)) << "the whole output";
}

TEST_F(FrameTest, FadeOutTimeline)
{
    RenderState.dwFadeState = FADE_OUT;
    RenderState.fFade = 1.0f;
    // Frame k draws black at alpha (k - 1) / 16; the 17th finds the fade at 0.
    for (int k = 1; k <= 18; ++k) {
        SCOPED_TRACE(k);
        Fill(1, 1, 1);
        EndScene();
        // At k = 5 the level is 0.75 and alpha 4 / 16, about 64 as a byte, leaving about 191.
        // Frame 18 is still fully black: a finished fade-out goes on covering the screen.
        int alpha = k <= 16 ? FloatToByte((float)(k - 1) / 16.0f) : 255;
        EXPECT_NEAR(Grey(), 255 - alpha, 2);
        EXPECT_EQ(RenderState.dwFadeState, k < 17 ? (DWORD)FADE_OUT : (DWORD)FADE_DONE_OUT);
    }
    EXPECT_EQ(RenderState.fFade, 0.0f);
}

TEST_F(FrameTest, FadeInTimelineAndASettledStart)
{
    struct Case {
        const char* name;
        float start;
        // From 0 the level needs 16 steps of 1 / 16 to reach 1, and the 17th call finds it there
        // and changes the state.
        int framesToDone; // EndScene calls until the state is 3
    } cases[] = {
        {"from black", 0.0f, 17},
        {"above 1 settles at once", 1.2f, 1},
        {"exactly 1 settles at once", 1.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderState.dwFadeState = FADE_IN;
        RenderState.fFade = c.start;
        int frames = 0;
        // The limit of 100 keeps a fade that does not settle from hanging the test.
        while (RenderState.dwFadeState == FADE_IN && frames < 100) {
            Fill(1, 1, 1);
            EndScene();
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToDone);
        EXPECT_EQ(RenderState.dwFadeState, (DWORD)FADE_DONE_IN);
        // Also holds for the start at 1.2: the level is brought back to exactly 1.
        EXPECT_EQ(RenderState.fFade, 1.0f);
        EXPECT_EQ(Grey(), 255) << "a settled fade-in draws nothing visible";
    }
}

TEST_F(FrameTest, TheFadeStepFollowsTheFrameFactor)
{
    RenderState.dwFadeState = FADE_OUT;
    RenderState.fFade = 1.0f;
    // The step of 0.0625 is multiplied by the frame factor, so one call at 2.0 moves the level
    // from 1 to 0.875. The factor is a global and goes back to 1 below.
    fFI = 2.0f;
    EndScene();
    EXPECT_FLOAT_EQ(RenderState.fFade, 1.0f - 2.0f * 0.0625f);
    fFI = 1.0f;
}

TEST_F(FrameTest, WithoutAFadeNothingIsDrawn)
{
    // These levels fall on whole bytes, 0.2 * 255 = 51 for instance, so the pixel can be compared
    // exactly.
    Fill(0.2f, 0.4f, 0.6f);
    RenderState.fFade = 0.0f; // state 0 ignores the level
    EndScene();
    EXPECT_EQ(gl->ReadPixel(1, 1), Rgba(51, 102, 153, 255));
}

TEST_F(FrameTest, SceneEndOrderAndTheScreenSizeEachStepSees)
{
    RendererHooks.pfnBeginTextFrame = [] { RecordHook("text-begin"); };
    RendererHooks.pfnUpdateMessageBox = [] { RecordHook("box"); };
    RendererHooks.pfnDrawDebugMenu = [] { RecordHook("menu"); };
    RendererHooks.pfnEndTextFrame = [] { RecordHook("text-end"); };
    OSEnv.pfnDrawOnScreenMessage = [] { RecordHook("message"); };

    // A 48x32 scene in the 64x64 output.
    SetVirtualScreen(1, 48, 32, nullptr, 0, 0, 1, 1, 0xffffffff);
    BeginVirtualScreen();
    BeginFrame(0);
    BeginScene();
    EndScene();
    // The first two hooks run while the scene is 48 wide. EndScene then closes the virtual screen
    // itself, so the later three draw at the full output width of 64.
    EXPECT_EQ(hookCalls, "text-begin@48 box@48 message@64 menu@64 text-end@64 ");
    EXPECT_FALSE(VirtualScreen.bActive);
}

TEST_F(FrameTest, WithTheVirtualScreenTheSceneIsClippedToItsRectangle)
{
    // The scene is centred: (64 - 48) / 2 = 8 columns and (64 - 32) / 2 = 16 rows are left on each
    // side.
    SetVirtualScreen(1, 48, 32, nullptr, 0, 0, 1, 1, 0xffffffff);
    BeginVirtualScreen();
    // Fill turns the scissor test off, so BeginFrame has to bring the clipping back for the clear
    // that follows.
    Fill(1, 1, 1);
    BeginFrame(FRAME_NO_CLEAR);
    // The game's clear lands in the scene rectangle only: (8, 16) to (56, 48).
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(gl->ReadPixel(8, 16), Rgba(255, 0, 0, 255));
    EXPECT_EQ(gl->ReadPixel(55, 47), Rgba(255, 0, 0, 255));
    EXPECT_EQ(gl->ReadPixel(7, 16), Rgba(255, 255, 255, 255));
    EXPECT_EQ(gl->ReadPixel(8, 48), Rgba(255, 255, 255, 255));
    EndScene();
}

TEST_F(FrameTest, PresentCountsTheFrameAndRestartsNothing)
{
    ResetFrameTimer();
    OSEnv.dwFrameCount = 0;
    PresentFrame();
    PresentFrame();
    EXPECT_EQ(Host.nPresents, 2);
    EXPECT_EQ(OSEnv.dwFrameCount, 2u);
    // The factor comes from real elapsed time, so only its sign can be checked.
    EXPECT_GT(fFI, 0.0f);
}

} // namespace

namespace {

// Adds a text hook that counts its calls and returns bTextOk, which decides whether InitRenderer
// succeeds.
class InitRendererTest : public FrameTest {
protected:
    // Static, since the hook lambda captures nothing; SetUp therefore has to reset both for each
    // test.
    static inline int nInitText;
    static inline bool bTextOk;
    void SetUp() override
    {
        FrameTest::SetUp();
        nInitText = 0;
        bTextOk = true;
        RendererHooks.pfnInitText = [](const char* szFont) {
            ++nInitText;
            EXPECT_STREQ(szFont, "Data/Res/Fnt/Mini");
            return bTextOk;
        };
        OSEnv.iRTXSize = 0;
        // Larger than the 64-pixel surface, so keeping it shows that the size is not limited to
        // the screen.
        OSEnv.iRTYSize = 100;
    }
};

TEST_F(InitRendererTest, StartsWithTheTextSystemAndAScreenSizedOutput)
{
    // Both start from values that InitRenderer has to replace.
    OSEnv.dwFrameCount = 9;
    fFI = 3.0f;
    ASSERT_EQ(InitRenderer(), 1);
    EXPECT_EQ(nInitText, 1);
    EXPECT_NE(RenderState.dwCaps & RCAPS_FBO, 0u) << "GL ES 2 or later";
    EXPECT_EQ(OSEnv.iRTXSize, kWidth) << "0 takes the screen size";
    EXPECT_EQ(OSEnv.iRTYSize, 100) << "kept: the device takes any size";
    EXPECT_EQ(OSEnv.dwRTFormat, (DWORD)GL_RGB);
    EXPECT_EQ(OSEnv.dwFrameCount, 0u);
    EXPECT_EQ(fFI, 1.0f);
    EXPECT_EQ(RenderState.dwVirtualScreen, 0u);
    EXPECT_EQ(VirtualScreen.dwOutputWidth, (DWORD)kWidth);
    EXPECT_EQ(VirtualScreen.dwWidth, (DWORD)kWidth);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    // No data here: the default textures are made in memory, one pixel each.
    for (tagITEXINFO* t : {pDummyTexture, pWhiteTexture, pRedTexture}) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->iWidth, 1);
        EXPECT_NE(t->dwGLName, 0u);
    }
    EXPECT_STREQ(pRedTexture->szName, "Data/Res/Tex/Red");
    EXPECT_EQ(RTStack.iRTStackPtr, 0);
    ShutdownRenderer();
    EXPECT_EQ(RenderState.dwCaps, 0u) << "the record is zeroed";
    EXPECT_EQ(pWhiteTexture, nullptr);
    EXPECT_EQ(GetTextureCount(), 0) << "every texture goes";
}

TEST_F(InitRendererTest, ADamagedDefaultTextureIsLoggedAsUnreadableNotMissing)
{
    ImageFiles files;
    pFile->SetBaseFolder(files.tmp.Path().c_str());
    // A PNG signature and header start, then nothing a decoder can use.
    ASSERT_TRUE(files.Write("Data/Res/Tex/Dummy.png", MakePng({}).substr(0, 20)));
    ASSERT_TRUE(files.Write("Data/Res/Tex/Red.jpg", "not a JPEG at all"));
    CLog* saved = pLog;
    // The pointer is not kept: the test relies on the constructor to set pLog, which is then used
    // for the delete below.
    new CLog(files.Path("init.log.txt").c_str(), 4);
    ASSERT_EQ(InitRenderer(), 1);
    // The log object goes before its file is read, and the earlier log is put back in its place.
    delete pLog;
    pLog = saved;
    std::string text = ReadWholeFile(files.Path("init.log.txt"));
    EXPECT_NE(text.find("Data/Res/Tex/Dummy could not be read: made in memory"), std::string::npos) << text;
    EXPECT_NE(text.find("Data/Res/Tex/Red could not be read: made in memory"), std::string::npos) << text;
    EXPECT_NE(text.find("Data/Res/Tex/White is missing: made in memory"), std::string::npos) << text;
    EXPECT_EQ(pDummyTexture->iWidth, 1) << "made in memory all the same";
    ShutdownRenderer();
}

TEST_F(InitRendererTest, FailsWithoutTheDefaultFont)
{
    bTextOk = false;
    EXPECT_EQ(InitRenderer(), 0);
    // A missing hook fails like one that returns false; the count stays at 1 because there was
    // nothing to call the second time.
    RendererHooks.pfnInitText = nullptr;
    EXPECT_EQ(InitRenderer(), 0);
    EXPECT_EQ(nInitText, 1);
}

} // namespace

namespace {

TEST_F(FrameTest, BlankFramesArePresentedWithTheFogOff)
{
    // Set directly rather than through SetFog, so the fog is on when the blank frames begin.
    bFog = 1;
    dwFogColor = 0xFF0000FF; // red fog would colour the clear
    PresentBlankFrames(0);
    EXPECT_EQ(Host.nPresents, 2);
    EXPECT_EQ(gl->ReadPixel(1, 1), Rgba(0, 0, 0, 255));
    // The red byte 0xFF of dwFogColor becomes 1.0 in the shader value, which shows that the fog
    // was set again after the black frames.
    EXPECT_EQ(ShaderValues.vFogColor[0], 1.0f) << "the fog is back";
    SetFog(0);
}

} // namespace
