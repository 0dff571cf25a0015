/*
 * Drives the render target code on a live GL context and compares the engine's own records,
 * meaning the target stack, the target list and the texture count, with the framebuffer GL really
 * has bound. The fixture sets the shared globals before a test and afterwards unwinds the stack
 * and destroys leftover targets, so a test may end with targets still alive. Solid clears and
 * pixel reads show where a draw landed. The tests of whole frames run BeginFrame, the drawing and
 * PresentFrame in that order.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Env.h"
#include "FileLayer.h"
#include "RawImage.h"
#include "StringUtil.h"
#include "TempDir.h"
#include "HostFakes.h"
#include "RenderFixture.h"
#include "RenderState.h"
#include "RenderTarget.h"
#include "Renderer.h"
#include "ShaderPrograms.h"
#include "Texture.h"
#include "VirtualScreen.h"

namespace {

GLint BoundFramebuffer()
{
    // Starts at -1, which no framebuffer uses as its name, so a query that writes nothing cannot
    // pass for framebuffer 0.
    GLint fb = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
    return fb;
}

class RenderTargetTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        RenderState.dwCaps = RCAPS_FBO | RCAPS_NONPOW2;
        // The window is whatever framebuffer is bound once the base fixture is up, not a fixed 0.
        // It has to be read before a target is bound, since the tests compare against it after
        // their pops.
        RenderState.dwDefaultFramebuffer = (DWORD)BoundFramebuffer();
        VirtualScreen = tagVIRTUALSCREEN();
        RendererHooks = tagRENDERERHOOKS();
        ResetRenderTargetStack();
        OSEnv.dwRTFormat = GL_RGB;
        OSEnv.dwColorBits = 32;
        OSEnv.fAspect = 1.0f;
        // Both sides take kWidth, so the client area is square and kWidth / 2 is its middle on
        // either axis.
        Host.dwClientWidth = Host.dwClientHeight = kWidth;
        Host.nPresents = 0;
        SetFog(0);
        SetCurrentProgram(&prog);
    }
    void TearDown() override
    {
        // The stack is emptied before anything is destroyed, so no target is still current when it
        // goes.
        ResetRenderTargetStack();
        DestroyEngineTargets();
        // Takes the head of the list again on each pass, because its node goes away with the
        // target. The loop ends only as long as DestroyRenderTarget unlinks what it destroys.
        while (RenderTargetList.pFirst)
            DestroyRenderTarget((tagITEXINFO*)RenderTargetList.pFirst->pData);
        VirtualScreen = tagVIRTUALSCREEN();
        OSEnv.dwDipSwitch = 0;
        RenderTest::TearDown();
    }
    static void Fill(float r, float g, float b)
    {
        // glClear is clipped by the scissor box, so the scissor test goes off to reach the whole
        // framebuffer.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Clears one box of the bound framebuffer, with y counted from the bottom as GL does. The
    // scissor test is off again afterwards, so later draws are not clipped.
    static void FillBox(int x, int y, int w, int h, float r, float g, float b)
    {
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    // Reads from whichever framebuffer is bound, target or window, so the caller has to bind the
    // right one first.
    static DWORD PixelOfBound(int x, int y)
    {
        BYTE px[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return Rgba(px[0], px[1], px[2], px[3]);
    }
};

TEST_F(RenderTargetTest, ATargetIsACompleteFramebufferOnItsTexture)
{
    tagITEXINFO* t = CreateRenderTarget(GL_RGB, 32, 16, 0, "target");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(IsRenderTarget(t));
    EXPECT_EQ(t->dwResolveFB, t->dwFramebuffer);
    EXPECT_EQ(t->dwWrapS, (DWORD)GL_CLAMP_TO_EDGE);
    // GL_RGB counts three bytes a pixel without row padding: 32 * 16 * 3 = 1536.
    EXPECT_EQ(t->iByteSize, 32 * 16 * 3);
    EXPECT_EQ(RenderTargetList.nCount, 1);
    EXPECT_EQ(BoundFramebuffer(), (GLint)RenderState.dwDefaultFramebuffer) << "the window stays bound";

    // The window turns blue before the push and the target red after it. If the push did not
    // rebind, the red would land in the window and the last pixel check would fail.
    Fill(0, 0, 1);
    ASSERT_TRUE(PushRenderTarget(t));
    EXPECT_EQ(GetCurrentRenderTarget(), t);
    Fill(1, 0, 0);
    // (31, 15) is the far corner of a 32x16 target, so the clear reached its full size.
    EXPECT_EQ(PixelOfBound(31, 15), Rgba(255, 0, 0, 255));
    PopRenderTarget(t);
    EXPECT_EQ(GetCurrentRenderTarget(), nullptr);
    EXPECT_EQ(gl->ReadPixel(1, 1), Rgba(0, 0, 255, 255)) << "the window kept its pixels";

    // Counted while the target is alive, because destroying it must free exactly one texture.
    int textures = GetTextureCount();
    EXPECT_EQ(DestroyRenderTarget(t), 1);
    EXPECT_EQ(RenderTargetList.nCount, 0);
    EXPECT_EQ(GetTextureCount(), textures - 1);
    EXPECT_EQ(DestroyRenderTarget(nullptr), 0);
}

TEST_F(RenderTargetTest, AFormatGLCannotDrawIntoGivesNoTarget)
{
    int textures = GetTextureCount();
    // GLES2 does not accept an alpha-only texture as a colour attachment, and a width of 0 leaves
    // nothing to draw into. Both must give back whatever was made on the way, so the texture count
    // and the list end as they began.
    EXPECT_EQ(CreateRenderTarget(GL_ALPHA, 16, 16, 0, "alpha"), nullptr);
    EXPECT_EQ(CreateRenderTarget(GL_RGB, 0, 16, 0, "empty"), nullptr);
    EXPECT_EQ(GetTextureCount(), textures);
    EXPECT_EQ(RenderTargetList.nCount, 0);
}

TEST_F(RenderTargetTest, SevenTargetsStackAndAnEighthIsRefused)
{
    std::vector<tagITEXINFO*> targets;
    for (int i = 0; i < 8; ++i) {
        targets.push_back(CreateRenderTarget(GL_RGB, 8, 8, 0, nullptr));
        ASSERT_NE(targets.back(), nullptr);
    }
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(PushRenderTarget(targets[i]));
        EXPECT_EQ(BoundFramebuffer(), (GLint)targets[i]->dwFramebuffer);
    }
    // A refused push returns false and must not touch the binding, or drawing would go to a target
    // the stack does not know.
    EXPECT_FALSE(PushRenderTarget(targets[7]));
    EXPECT_EQ(BoundFramebuffer(), (GLint)targets[6]->dwFramebuffer) << "the 7th stays bound";
    EXPECT_FALSE(PushRenderTarget(nullptr));

    // The pop that goes with the refused push leaves the 7th alone.
    PopRenderTarget(targets[7]);
    EXPECT_EQ(GetCurrentRenderTarget(), targets[6]);
    for (int i = 6; i >= 0; --i) {
        PopRenderTarget(targets[i]);
        // A pop binds the entry beneath: popping 6 returns to targets[5], and popping 0 has
        // nothing beneath it and returns to the window.
        GLint below = i > 0 ? (GLint)targets[i - 1]->dwFramebuffer : (GLint)RenderState.dwDefaultFramebuffer;
        EXPECT_EQ(BoundFramebuffer(), below) << i;
    }
    EXPECT_EQ(RTStack.iRTStackPtr, 0);

    // An empty stack stays empty and the window bound.
    PopRenderTarget(targets[0]);
    EXPECT_EQ(RTStack.iRTStackPtr, 0);
    EXPECT_EQ(BoundFramebuffer(), (GLint)RenderState.dwDefaultFramebuffer);
}

TEST_F(RenderTargetTest, ADestroyedTargetLeavesTheStack)
{
    tagITEXINFO* a = CreateRenderTarget(GL_RGB, 8, 8, 0, "a");
    tagITEXINFO* b = CreateRenderTarget(GL_RGB, 8, 8, 0, "b");
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(PushRenderTarget(a));
    ASSERT_TRUE(PushRenderTarget(b));
    // GL falls back to framebuffer 0 when the bound one is deleted. Finding a's framebuffer bound
    // afterwards therefore shows that the stack dropped b and bound the entry below it.
    DestroyRenderTarget(b);
    EXPECT_EQ(RTStack.iRTStackPtr, 1);
    EXPECT_EQ(GetCurrentRenderTarget(), a);
    EXPECT_EQ(BoundFramebuffer(), (GLint)a->dwFramebuffer);
    PopRenderTarget(a);
    EXPECT_EQ(RTStack.iRTStackPtr, 0);
    EXPECT_EQ(GetCurrentRenderTarget(), nullptr);
    EXPECT_EQ(BoundFramebuffer(), (GLint)RenderState.dwDefaultFramebuffer);
}

TEST_F(RenderTargetTest, APopOnAnEmptyStackFallsBackToTheWindow)
{
    tagITEXINFO* t = CreateRenderTarget(GL_RGB, 8, 8, 0, "t");
    ASSERT_NE(t, nullptr);
    // Bound behind the stack's back: the pop still ends on the window.
    glBindFramebuffer(GL_FRAMEBUFFER, t->dwFramebuffer);
    PopRenderTarget(t);
    EXPECT_EQ(RTStack.iRTStackPtr, 0);
    EXPECT_EQ(GetCurrentRenderTarget(), nullptr);
    EXPECT_EQ(BoundFramebuffer(), (GLint)RenderState.dwDefaultFramebuffer);
}

TEST_F(RenderTargetTest, AResizeInsideAFrameKeepsTheMainTargetOnTheStack)
{
    OSEnv.dwPlatform = 0x1;
    ResizeOutput(32, 32);
    // More resizes than the stack has slots: none may be lost.
    for (int i = 0; i < 9; ++i) {
        // The sides run 16, 32, 16 and so on from a start of 32, so each pass is a real change of
        // size.
        DWORD side = (i % 2) ? 32 : 16;
        BeginFrame(FRAME_NO_CLEAR);
        // Comes after BeginFrame on purpose: the main target is already on the stack and has to be
        // replaced there, not merely remade for the next frame.
        ResizeOutput(side, side);
        tagITEXINFO* main = GetCurrentRenderTarget();
        ASSERT_NE(main, nullptr) << i;
        EXPECT_EQ(main->iWidth, (int)side) << i;
        EXPECT_EQ(BoundFramebuffer(), (GLint)main->dwFramebuffer) << i;
        Fill(0, 1, 0);
        PresentFrame();
        // A slot leaked by each resize would show here at once, and would fill the seven slots
        // before the ninth pass.
        EXPECT_EQ(RTStack.iRTStackPtr, 0) << i;
        EXPECT_EQ(gl->ReadPixelTop(kWidth / 2, kWidth / 2), Rgba(0, 255, 0, 255)) << "the window got the frame " << i;
    }
}

TEST_F(RenderTargetTest, TheBloomTargetFollowsTheMultisampleCount)
{
    OSEnv.iRTXSize = 32;
    OSEnv.iRTYSize = 16;
    tagITEXINFO* first = GetBloomTarget();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->iWidth, 32);
    EXPECT_STREQ(first->szName, "htexRTMain");
    EXPECT_EQ(GetBloomTarget(), first);
    AddTextureRef(first); // keeps the old record alive to tell them apart
    // The size stays the same, so the sample count alone has to force a new target.
    RenderState.dwMultisample = 4;
    tagITEXINFO* second = GetBloomTarget();
    EXPECT_NE(second, first);
    EXPECT_EQ(GetBloomTarget(), second) << "made once per change";
    EXPECT_EQ(second->dwUsage & TEXUSAGE_MULTISAMPLE, 0u) << "no multisampled targets on this device";
    // Gives back the extra reference taken above. The second target is left to TearDown.
    ReleaseTexture(first);
    RenderState.dwMultisample = 0;
}

TEST_F(RenderTargetTest, TheMainTargetIsStretchedOverTheWindow)
{
    // A 32x32 output in the 64x64 window.
    OSEnv.dwPlatform = 0x1;
    ResizeOutput(32, 32);
    ASSERT_NE(OSEnv.dwDipSwitch & DIPSW_VIRTUAL_SCREEN, 0u);
    // Green must vanish completely under the stretched frame.
    Fill(0, 1, 0);
    BeginFrame(FRAME_NO_CLEAR);
    tagITEXINFO* main = GetCurrentRenderTarget();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->iWidth, 32);
    // Red above, blue below (GL rows from the bottom).
    FillBox(0, 16, 32, 16, 1, 0, 0);
    FillBox(0, 0, 32, 16, 0, 0, 1);
    PresentFrame();
    EXPECT_EQ(Host.nPresents, 1);
    EXPECT_EQ(GetCurrentRenderTarget(), nullptr);
    // ReadPixelTop counts rows from the top. Stretching 32 rows to 64 puts the seam at row 32, so
    // rows 2 and 29 are red and rows 35 and 61 blue. The probes keep clear of the seam, where
    // filtering may mix the colours.
    EXPECT_EQ(gl->ReadPixelTop(2, 2), Rgba(255, 0, 0, 255));
    EXPECT_EQ(gl->ReadPixelTop(61, 29), Rgba(255, 0, 0, 255));
    EXPECT_EQ(gl->ReadPixelTop(2, 35), Rgba(0, 0, 255, 255));
    EXPECT_EQ(gl->ReadPixelTop(61, 61), Rgba(0, 0, 255, 255));

    // A screenshot is the frame at the output size, not a corner of the window.
    TempDir shots;
    StrCopy(OSEnv.szLocalDir, shots.Path().c_str());
    BeginFrame(FRAME_NO_CLEAR);
    FillBox(0, 16, 32, 16, 1, 0, 0);
    FillBox(0, 0, 32, 16, 0, 0, 1);
    RenderState.bScreenshot = 1;
    PresentFrame();
    // The folder is new and gets a single shot, so the last name found is the right one.
    std::string shot;
    for (const auto& e : std::filesystem::directory_iterator(shots.Path()))
        shot = e.path().string();
    CRawImage png;
    // The constructor stores the object in the global pFile, which is why the result is dropped
    // here and pFile is deleted below.
    new CXFile("", "");
    ASSERT_TRUE(png.LoadPng(shot.c_str()));
    delete pFile;
    pFile = nullptr;
    EXPECT_EQ(png.dwWidth, 32u);
    EXPECT_EQ(png.dwHeight, 32u);
    // Any 32x32 corner of the stretched window would be all red or all blue. Finding both colours
    // proves that the whole output was saved.
    EXPECT_EQ(png.GetPixel(0, 0), Rgba(255, 0, 0, 255));
    EXPECT_EQ(png.GetPixel(31, 31), Rgba(0, 0, 255, 255));

    // A new output size makes the target again.
    ResizeOutput(16, 48);
    BeginFrame(0);
    EXPECT_EQ(GetCurrentRenderTarget()->iWidth, 16);
    EXPECT_EQ(GetCurrentRenderTarget()->iHeight, 48);
    PresentFrame();
}

TEST_F(RenderTargetTest, TheBloomBracketDrawsTheSceneIntoTheBloomTarget)
{
    OSEnv.iRTXSize = 32;
    OSEnv.iRTYSize = 32;
    RenderState.bNoBloom = 0;
    // Stays at 2 through both halves of the test, so bNoBloom alone is what sends the second scene
    // to the window.
    RenderState.iBloom = 2;
    BeginFrame(0);
    BeginScene();
    tagITEXINFO* bloom = GetCurrentRenderTarget();
    ASSERT_NE(bloom, nullptr);
    EXPECT_EQ(bloom->iWidth, 32);
    GLint vp[4] = {};
    glGetIntegerv(GL_VIEWPORT, vp);
    // The viewport comes back as x, y, width, height. Its width stays 64 although the target is
    // only 32 wide.
    EXPECT_EQ(vp[2], 64) << "the scene rectangle, not the target's size";
    EndScene();
    EXPECT_EQ(GetCurrentRenderTarget(), nullptr);
    EXPECT_EQ(RTStack.iRTStackPtr, 0);

    RenderState.bNoBloom = 1;
    BeginScene();
    EXPECT_EQ(GetCurrentRenderTarget(), nullptr);
    EndScene();
    RenderState.iBloom = 0;
}

TEST_F(RenderTargetTest, TheGrabbedFrameIsDrawnBackTinted)
{
    // The window is red when it is grabbed and blue when the copy is drawn, so a red pixel can
    // only come from the copy.
    Fill(1, 0, 0);
    tagITEXINFO* copy = GrabFrame(1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->iWidth, kWidth);
    EXPECT_EQ(copy->fUVScaleX, 1.0f);
    EXPECT_EQ(GrabFrame(0), copy) << "made once";
    EXPECT_EQ(GrabDepth(1), nullptr);
    Fill(0, 0, 1);
    DrawGrabbedFrame(0.1f, 0xFFFFFFFF);
    EXPECT_EQ(gl->ReadPixel(5, 5), Rgba(255, 0, 0, 255));
    DrawGrabbedFrame(0.1f, 0xFF808080);
    // The tint multiplies the copy: 255 * 0x80 / 255 = 128 in the low byte, which holds red. The
    // margin of 2 allows for rounding.
    EXPECT_NEAR((int)(gl->ReadPixel(5, 5) & 0xFF), 128, 2);
}

} // namespace
