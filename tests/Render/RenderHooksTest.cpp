// The texture bind cache, the lighting stack, the fog colour and the
// on-screen message, as far as the drawing code relies on them.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>

#include "Env.h"
#include "Lighting.h"
#include "Log.h"
#include "OnScreenMessage.h"
#include "RenderFixture.h"
#include "RenderState.h"
#include "ShaderPrograms.h"
#include "Texture.h"
#include "Timer.h"

namespace {

// Checks BindTexture against both GL and the cache in RenderState, since either could be right
// while the other is stale.
class BindCacheTest : public RenderTest {
protected:
    // Makes the unit active in GL without telling RenderState. The test asks only about the unit
    // it has just bound, so GL and dwActiveUnit do not drift apart.
    GLint BoundOnUnit(int unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        return name;
    }
    // Describes a texture without uploading any image: the bind cache needs just the name, the
    // format and the byte size used for the statistics.
    tagITEXINFO Named(DWORD dwName, DWORD dwFormat, int iBytes)
    {
        tagITEXINFO t = {};
        t.dwGLName = dwName;
        t.dwFormat = dwFormat;
        t.iByteSize = iBytes;
        return t;
    }
};

TEST_F(BindCacheTest, BindsOnlyWhatTheUnitDoesNotHold)
{
    GLuint names[3];
    glGenTextures(3, names);
    tagITEXINFO a = Named(names[0], GL_RGBA, 100);
    tagITEXINFO red = Named(names[1], GL_RGBA, 4);
    tagITEXINFO dxt = Named(names[2], 0x83F3, 50);
    // Points a global at a local, so it has to be cleared again before the test returns.
    pRedTexture = &red;

    BindTexture(1, &a);
    EXPECT_EQ(BoundOnUnit(1), (GLint)names[0]);
    EXPECT_EQ(RenderState.dwActiveUnit, 1u);
    EXPECT_EQ(RenderState.BoundTextures[1], &a);
    BindTexture(1, &a); // cached
    EXPECT_EQ(RenderState.dwTextureChanges, 1u);
    EXPECT_EQ(RenderState.dwTextureBytes, 100u);

    // Forces the call even for a texture the unit already holds, and counts it.
    RenderState.bForceBind = 1;
    BindTexture(1, &a);
    EXPECT_EQ(RenderState.dwTextureChanges, 2u);
    RenderState.bForceBind = 0;

    BindTexture(1, nullptr); // null binds White, and the cache says so
    EXPECT_EQ(BoundOnUnit(1), (GLint)white.dwGLName);
    EXPECT_EQ(RenderState.BoundTextures[1], &white);

    // Texturing off: every bind is White and nothing is cached.
    RenderState.bTexture = 0;
    BindTexture(2, &a);
    BindTexture(2, &a);
    EXPECT_EQ(BoundOnUnit(2), (GLint)white.dwGLName);
    EXPECT_EQ(RenderState.BoundTextures[2], nullptr);
    // One bind of a, one forced, one for null and two with texturing off; the second of those
    // counts too because the unit was left uncached.
    EXPECT_EQ(RenderState.dwTextureChanges, 5u);
    RenderState.bTexture = 1;

    // Compressed only: uncompressed textures show as Red.
    RenderState.bCompressedOnly = 1;
    // The cache entry is the texture really bound, Red, and not the one asked for. Otherwise a
    // later request for a could be taken as already satisfied.
    BindTexture(3, &a);
    EXPECT_EQ(BoundOnUnit(3), (GLint)names[1]);
    EXPECT_EQ(RenderState.BoundTextures[3], &red);
    BindTexture(3, &dxt);
    EXPECT_EQ(BoundOnUnit(3), (GLint)names[2]);
    RenderState.bCompressedOnly = 0;

    BindTexture(MAX_TEXTURE_UNITS, &a); // no such unit
    pRedTexture = nullptr;
    glDeleteTextures(3, names);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

class LightingTest : public RenderTest {
protected:
    // Reads the value back from the program itself. The -1 start values match neither switch, so a
    // query that wrote nothing cannot look like a result.
    float LightCtrlX()
    {
        float v[4] = {-1, -1, -1, -1};
        glGetUniformfv(prog.dwProgram, prog.iLightCtrl, v);
        return v[0];
    }
};

// A change is counted when the switch in force differs from the one before, on a push or a pop.
// The first two pushes of 1 count nothing, the 0 counts one and the pop back to 1 makes two.
TEST_F(LightingTest, StackCountsChangesAndUploadsTheSwitchInForce)
{
    SetCurrentProgram(&prog);
    ASSERT_NE(prog.iLightCtrl, -1);
    PushLighting(1);
    EXPECT_FLOAT_EQ(LightCtrlX(), 1.0f);
    PushLighting(1);
    EXPECT_EQ(RenderState.dwLightingChanges, 0u); // the same switch again
    PushLighting(0);
    EXPECT_EQ(RenderState.dwLightingChanges, 1u);
    EXPECT_FLOAT_EQ(LightCtrlX(), 0.0f);
    EXPECT_EQ(PopLighting(), 1);
    EXPECT_EQ(RenderState.dwLightingChanges, 2u);
    EXPECT_FLOAT_EQ(LightCtrlX(), 1.0f);
    // Lighting off in the state darkens even a pushed 1.
    RenderState.bLighting = 0;
    PushLighting(1);
    EXPECT_FLOAT_EQ(LightCtrlX(), 0.0f);
    RenderState.bLighting = 1;

    // PopLighting returns the switch now in force. The entries left are all 1, so the first 0
    // means that the stack is empty.
    while (PopLighting()) {
    }
    EXPECT_EQ(LightingStack.iTop, -1);
    EXPECT_EQ(PopLighting(), 0);
    // Eight pushes of 1 fill the stack; the ninth, a 0, is dropped instead of overwriting the top.
    for (int i = 0; i < 9; ++i)
        PushLighting(i == 8 ? 0 : 1);
    EXPECT_EQ(LightingStack.iTop, LIGHTING_STACK_SIZE - 1);
    EXPECT_EQ(LightingStack.Entries[LIGHTING_STACK_SIZE - 1], 1u); // the ninth changed nothing
}

TEST_F(LightingTest, FogColourIsTheClearColourOnlyWhileFogIsOn)
{
    // Red sits in the lowest byte, so this is opaque red and the first clear component becomes 1.
    dwFogColor = 0xFF0000FF;
    float c[4];
    SetFog(1);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, c);
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_FLOAT_EQ(ShaderValues.vFogColor[0], 1.0f);
    SetFog(0);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, c);
    EXPECT_FLOAT_EQ(c[0], 0.0f);
    EXPECT_FLOAT_EQ(c[3], 1.0f);
    EXPECT_EQ(bFog, 1u); // read, never changed
    EXPECT_NEAR(ShaderValues.fFogTerm, -0.811516f, 1e-5f);
}

// Time for FakeCounter, moved by hand so that the message tests need not wait.
QWORD g_qwNow = 0;
QWORD FakeCounter()
{
    return g_qwNow;
}

class OnScreenMessageTest : public testing::Test {
protected:
    void SetUp() override
    {
        // 1000 ticks make a second, so the steps in the tests read as milliseconds.
        SetCounterSource(FakeCounter, 1000);
        g_qwNow = 10000;
        OnScreenMessage = {};
        // Installs the two message hooks in OSEnv, which the tests call through and TearDown
        // removes again.
        InitRendererDefaults();
    }
    void TearDown() override
    {
        SetCounterSource(nullptr);
        OSEnv.pfnOnScreenMessage = nullptr;
        OSEnv.pfnDrawOnScreenMessage = nullptr;
        OSEnv.bTextInput = 0;
    }
};

TEST_F(OnScreenMessageTest, ShownThroughTheHookForFiveSeconds)
{
    OSEnv.pfnOnScreenMessage("Could %s load level %d!", "NOT", 3);
    EXPECT_STREQ(OnScreenMessage.szText, "Could NOT load level 3!");
    EXPECT_TRUE(OnScreenMessage.bActive);
    g_qwNow += 5000; // exactly five seconds: still shown
    OSEnv.pfnDrawOnScreenMessage();
    EXPECT_TRUE(OnScreenMessage.bActive);
    OSEnv.bTextInput = 1; // never removed during text entry
    g_qwNow += 1000;
    OSEnv.pfnDrawOnScreenMessage();
    EXPECT_TRUE(OnScreenMessage.bActive);
    OSEnv.bTextInput = 0;
    // Six seconds have passed by now, so the message goes at the first draw after text entry ends.
    OSEnv.pfnDrawOnScreenMessage();
    EXPECT_FALSE(OnScreenMessage.bActive);

    // A new message restarts the time.
    OSEnv.pfnOnScreenMessage("one");
    g_qwNow += 4000;
    OSEnv.pfnOnScreenMessage("two");
    // 8000 ticks after "one" but only 4000 after "two", so the text would be gone if the time had
    // not restarted.
    g_qwNow += 4000;
    OSEnv.pfnDrawOnScreenMessage();
    EXPECT_TRUE(OnScreenMessage.bActive);
    EXPECT_STREQ(OnScreenMessage.szText, "two");
}

TEST_F(OnScreenMessageTest, LongTextIsCutAndLogErrorsArrive)
{
    std::string longText(2000, 'x');
    ShowOnScreenMessage("%s", longText.c_str());
    EXPECT_EQ(std::string(OnScreenMessage.szText), longText.substr(0, ONSCREEN_MESSAGE_SIZE - 1));

    CLog log("", LOG_BANNER);
    // The text must be formatted just once. Passed on as a format string, the finished "100%
    // broken" would have its percent sign read again.
    log.Print(LOG_ERROR, "100%% broken");
    EXPECT_STREQ(OnScreenMessage.szText, "100% broken");
    // Only the error reached the screen; an ordinary message leaves the old text standing.
    log.Print(LOG_MESSAGE, "quiet");
    EXPECT_STREQ(OnScreenMessage.szText, "100% broken");
}

} // namespace
