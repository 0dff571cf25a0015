/*
 * Draws with plain GL calls into an off-screen context and reads the pixels back to check row
 * order, colours and surface size. Both tests stop early if the context did not come up, since the
 * GL calls after that need a current one.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "GlContext.h"

// The shared headless context itself: every rendering test stands on it.
TEST(GlContext, ClearsAndReadsBackWithTheOriginAtTheBottom)
{
    GlContext gl(16, 8);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 16, 2); // the two bottom rows
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    EXPECT_EQ(gl.ReadPixel(3, 0), Rgba(255, 0, 0, 255));
    // Counted from the top, row 7 of 8 is GL row 0: the same red pixel as the line before.
    EXPECT_EQ(gl.ReadPixelTop(3, 7), Rgba(255, 0, 0, 255));
    EXPECT_EQ(gl.ReadPixelTop(3, 0), Rgba(0, 0, 255, 255));
    std::vector<uint32_t> px = gl.ReadPixels(0, 0, 16, 8);
    ASSERT_EQ(px.size(), 16u * 8u);
    EXPECT_EQ(px[0], Rgba(255, 0, 0, 255));
    EXPECT_EQ(px[16 * 7 + 15], Rgba(0, 0, 255, 255));
}

TEST(GlContext, GivesAnEs2ContextOfTheAskedSize)
{
    GlContext gl(40, 30);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    GLint vp[4] = {};
    // A context's viewport starts at the size of the surface it is first bound to, so this reads
    // the real size.
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], 40);
    EXPECT_EQ(vp[3], 30);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::string(version).rfind("OpenGL ES ", 0), 0u) << version;
}
