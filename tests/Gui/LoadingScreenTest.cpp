/*
 * Takes the loading screen through a draw without pictures, then show, redraw and hide, counting
 * presented frames and texture references at each step.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "Env.h"
#include "GlContext.h"
#include "HostFakes.h"
#include "LoadingScreen.h"
#include "RenderState.h"
#include "Texture.h"
#include "VirtualScreen.h"

namespace {

TEST(LoadingScreen, DrawsOnlyWithItsPicturesAndReleasesThemWhenHidden)
{
    GlContext gl(64, 64);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    RenderState = tagRENDERSTATE();
    InitRendererDefaults();
    VirtualScreen = tagVIRTUALSCREEN();
    OSEnv.dwWidth = OSEnv.dwHeight = 64;
    Host.nPresents = 0;

    DrawLoadingScreen();
    EXPECT_EQ(Host.nPresents, 0) << "no progress picture, no frame";

    // The pictures already in the texture cache under the names the screen asks for.
    tagITEXINFO* progress = CreateTexture(GL_RGBA, 1, 1, 0, "data/res/tex/progress.tga");
    tagITEXINFO* picture = CreateTexture(GL_RGBA, 1, 1, 0, "data/res/tex/loadm.tga");
    ASSERT_NE(progress, nullptr);
    ASSERT_NE(picture, nullptr);
    ShowLoadingScreen(0);
    EXPECT_EQ(Host.nPresents, 1);
    EXPECT_EQ(fLoadingProgress, 0.0f);
    // One reference is the test's own from CreateTexture, the other the screen's.
    EXPECT_EQ(progress->nRefCount, 2);
    EXPECT_EQ(picture->nRefCount, 2);
    fLoadingProgress = 0.5f;
    DrawLoadingScreen();
    EXPECT_EQ(Host.nPresents, 2);
    // Hiding presents a last frame at full progress, which still needs the pictures, and gives up
    // the screen's references.
    HideLoadingScreen();
    EXPECT_EQ(Host.nPresents, 3);
    EXPECT_EQ(fLoadingProgress, 1.0f);
    EXPECT_EQ(progress->nRefCount, 1);
    EXPECT_EQ(picture->nRefCount, 1);
    DrawLoadingScreen();
    EXPECT_EQ(Host.nPresents, 3);

    // The textures go while the local GL context still exists; the globals are then reset so that
    // later tests do not inherit them.
    ReleaseTexture(progress);
    ReleaseTexture(picture);
    RenderState = tagRENDERSTATE();
    OSEnv = tagOSENV();
}

} // namespace
