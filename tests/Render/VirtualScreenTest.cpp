/*
 * Checks a scene of fixed size shown centred in an output at least as large. SetVirtualScreen
 * records sizes and offsets; between BeginVirtualScreen and EndVirtualScreen the globals OSEnv and
 * pInput describe the scene instead of the output, and then go back. The first fixture needs no GL
 * and works on those globals alone, while the second uses a real context to read back the viewport
 * and scissor rectangles.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <memory>

#include "Env.h"
#include "Input.h"
#include "RenderFixture.h"
#include "RenderState.h"
#include "ScreenRect.h"
#include "VirtualScreen.h"

namespace {

// The virtual screen without GL: sizes, offsets and pointer mapping.
class VirtualScreenState : public ::testing::Test {
protected:
    void SetUp() override
    {
        OSEnv = tagOSENV();
        RenderState = tagRENDERSTATE();
        VirtualScreen = tagVIRTUALSCREEN();
        // BeginVirtualScreen rewrites the pointer positions through the global pInput, so it needs
        // a live object here. The fixture owns it, and TearDown clears the global before the
        // object is destroyed.
        input = std::make_unique<CInput>();
        pInput = input.get();
    }
    void TearDown() override
    {
        pInput = nullptr;
        OSEnv = tagOSENV();
        RenderState = tagRENDERSTATE();
        VirtualScreen = tagVIRTUALSCREEN();
    }
    static void Screen(DWORD w, DWORD h)
    {
        OSEnv.dwWidth = w;
        OSEnv.dwHeight = h;
        OSEnv.fAspect = (float)w / (float)h;
    }
    std::unique_ptr<CInput> input;
};

TEST_F(VirtualScreenState, TheSceneIsCentredInTheOutput)
{
    // Each offset is half the difference in size: (1366 - 1280) / 2 = 43 and (768 - 720) / 2 = 24.
    struct Case {
        DWORD outW, outH, sceneW, sceneH;
        int offX, offY;
    } cases[] = {
        {1280, 800, 1280, 720, 0, 40},
        {1366, 768, 1280, 720, 43, 24},
        {1144, 640, 1136, 640, 4, 0},
        {1280, 720, 1280, 720, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outW);
        // The output size is taken just once, so without this reset the later rows would keep the
        // 1280 x 800 of the first.
        VirtualScreen = tagVIRTUALSCREEN();
        Screen(c.outW, c.outH);
        SetVirtualScreen(1, c.sceneW, c.sceneH, nullptr, 0, 0, 1, 1, 0xffffffff);
        EXPECT_EQ(VirtualScreen.iOffsetX, c.offX);
        EXPECT_EQ(VirtualScreen.iOffsetY, c.offY);
        int x = -1, y = -1;
        GetVirtualScreenOffset(x, y);
        EXPECT_EQ(x, 0) << "only while entered";
        BeginVirtualScreen();
        GetVirtualScreenOffset(x, y);
        EXPECT_EQ(x, c.offX);
        EXPECT_EQ(y, c.offY);
        EXPECT_EQ(OSEnv.dwWidth, c.sceneW);
        EXPECT_EQ(OSEnv.dwHeight, c.sceneH);
        EXPECT_FLOAT_EQ(OSEnv.fAspect, (float)c.sceneW / (float)c.sceneH);
        DWORD w, h;
        // Gives the real output even while OSEnv holds the scene size.
        GetOutputSize(w, h);
        EXPECT_EQ(w, c.outW);
        EndVirtualScreen();
        EXPECT_EQ(OSEnv.dwWidth, c.outW);
        EXPECT_EQ(OSEnv.dwHeight, c.outH);
        EXPECT_FLOAT_EQ(ScreenRect.fWidth, (float)c.outW);
        EXPECT_FLOAT_EQ(ScreenRect.fCenterY, (float)c.outH / 2);
    }
}

TEST_F(VirtualScreenState, PointersAreInScenePixelsWhileEntered)
{
    Screen(1280, 800);
    SetVirtualScreen(1, 1280, 720, nullptr, 0, 0, 1, 1, 0xffffffff);
    // The bars above and below are (800 - 720) / 2 = 40 pixels high, so 40 comes off each y and
    // nothing off x.
    pInput->ptPos = {640, 100};
    pInput->ptPress = {600, 90};
    pInput->vPress = {0.25f, 0.5f};
    pInput->B.ptPos = {10, 790};
    pInput->B.ptPress = {20, 40};
    BeginVirtualScreen();
    EXPECT_EQ(pInput->ptPos.y, 60);
    EXPECT_EQ(pInput->ptPos.x, 640);
    EXPECT_EQ(pInput->ptPress.y, 50);
    EXPECT_FLOAT_EQ(pInput->vPos.x, 0.5f);
    EXPECT_FLOAT_EQ(pInput->vPos.y, 60.0f / 720.0f);
    EXPECT_FLOAT_EQ(pInput->vPress.x, 0.25f) << "the normalised press stays";
    EXPECT_EQ(pInput->B.ptPos.y, 750);
    EXPECT_EQ(pInput->B.ptPress.y, 0);
    // A pointer over a bar isn't clamped: 790 - 40 = 750 lies past the 720-pixel scene and gives a
    // value above 1.
    EXPECT_FLOAT_EQ(pInput->B.vPos.y, 750.0f / 720.0f);

    // Entering again (a modal loop's nested frame) does not shift twice.
    BeginVirtualScreen();
    EXPECT_EQ(pInput->ptPos.y, 60);

    // One call undoes both entries, as entries aren't counted.
    EndVirtualScreen();
    EXPECT_EQ(pInput->ptPos.y, 100);
    EXPECT_EQ(pInput->ptPress.y, 90);
    EXPECT_EQ(pInput->B.ptPos.y, 790);
    // Leaving twice restores nothing stale.
    pInput->ptPos.y = 123;
    EndVirtualScreen();
    EXPECT_EQ(pInput->ptPos.y, 123);
}

TEST_F(VirtualScreenState, ModeZeroChangesNothing)
{
    Screen(1280, 800);
    SetVirtualScreen(0, 1280, 720, nullptr, 0, 0, 1, 1, 0xffffffff);
    pInput->ptPos = {5, 100};
    BeginVirtualScreen();
    EXPECT_EQ(OSEnv.dwHeight, 800u);
    EXPECT_EQ(pInput->ptPos.y, 100);
    int x = -1, y = -1;
    GetVirtualScreenOffset(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EndVirtualScreen();
    EXPECT_EQ(OSEnv.dwHeight, 800u);
}

TEST_F(VirtualScreenState, TheOutputIsTakenOnceThenOnlyResized)
{
    Screen(1280, 720);
    SetVirtualScreen(0, 1280, 720, nullptr, 0, 0, 1, 1, 0xffffffff);
    Screen(640, 480);
    // Mode 0 above already took 1280 x 720 as the output, so the 640 x 480 now in OSEnv is not
    // picked up.
    SetVirtualScreen(1, 1136, 640, nullptr, 0, 0, 1, 1, 0xffffffff);
    EXPECT_EQ(VirtualScreen.dwOutputWidth, 1280u);

    struct Case {
        DWORD platform, dip;
        bool resized;
    } cases[] = {
        {0x10000000, 0, false},                   // no scaling off a PC
        {0x10000000, DIPSW_VIRTUAL_SCREEN, true}, // unless the DIP switch asks
        {0x1, 0, true},                           // a PC switches it on
    };
    for (const Case& c : cases) {
        // Set back by hand, as a resized row would otherwise leave 1144 for the next one.
        VirtualScreen.dwOutputWidth = 1280;
        VirtualScreen.dwOutputHeight = 720;
        OSEnv.dwPlatform = c.platform;
        OSEnv.dwDipSwitch = c.dip;
        ResizeOutput(1144, 640);
        EXPECT_EQ(VirtualScreen.dwOutputWidth, c.resized ? 1144u : 1280u) << c.platform;
        if (c.resized) {
            EXPECT_EQ(VirtualScreen.iOffsetX, 4);
            EXPECT_EQ(VirtualScreen.iOffsetY, 0);
            EXPECT_FLOAT_EQ(VirtualScreen.fOutputAspect, 1144.0f / 640.0f);
            // The last row starts with the switch clear, so ResizeOutput itself must have set it.
            EXPECT_NE(OSEnv.dwDipSwitch & DIPSW_VIRTUAL_SCREEN, 0u);
        }
    }
}

// Viewport and scissor on real GL.
class VirtualScreenGL : public RenderTest {
protected:
    void SetUp() override
    {
        // The base comes first because SetVirtualScreen takes the output size in force at that
        // point. With 64 x 64, the 48 x 32 scene sits at (64 - 48) / 2 = 8 and (64 - 32) / 2 = 16.
        RenderTest::SetUp();
        VirtualScreen = tagVIRTUALSCREEN();
        SetVirtualScreen(1, 48, 32, nullptr, 0, 0, 1, 1, 0xffffffff);
    }
    void TearDown() override
    {
        // Needed when a test ends while still entered; after LeaveVirtualScreen there is nothing
        // left to undo.
        EndVirtualScreen();
        VirtualScreen = tagVIRTUALSCREEN();
        RenderTest::TearDown();
    }
    static void ExpectBox(GLenum what, int x, int y, int w, int h)
    {
        GLint box[4] = {};
        glGetIntegerv(what, box);
        EXPECT_EQ(box[0], x);
        EXPECT_EQ(box[1], y);
        EXPECT_EQ(box[2], w);
        EXPECT_EQ(box[3], h);
    }
};

TEST_F(VirtualScreenGL, ReenterAndLeaveSetTheRectangles)
{
    ReenterVirtualScreen();
    EXPECT_TRUE(VirtualScreen.bActive);
    ExpectBox(GL_VIEWPORT, 8, 16, 48, 32);
    ExpectBox(GL_SCISSOR_BOX, 8, 16, 48, 32);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    LeaveVirtualScreen();
    EXPECT_FALSE(VirtualScreen.bActive);
    ExpectBox(GL_VIEWPORT, 0, 0, 64, 64);
    ExpectBox(GL_SCISSOR_BOX, 0, 0, 64, 64);
}

TEST_F(VirtualScreenGL, ScissorsAreInScenePixels)
{
    ReenterVirtualScreen();
    // The scene's offset is added to the position, 8 + 2 = 10 and 16 + 3 = 19, and the size is
    // kept.
    SetScissor(1, 2, 3, 10, 12);
    ExpectBox(GL_SCISSOR_BOX, 10, 19, 10, 12);
    // Switching the scissor off goes back to the scene rectangle, not the full output, so drawing
    // still can't spill into the bars.
    SetScissor(0, 0, 0, 0, 0);
    ExpectBox(GL_SCISSOR_BOX, 8, 16, 48, 32);
    ExpectBox(GL_VIEWPORT, 8, 16, 48, 32);
}

} // namespace
