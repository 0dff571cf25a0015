/*
 * Renders with the engine's own GL programs and checks both uniforms and pixels. LoadShaders links
 * Basic, Skinning, Terrain and Sprite, and the state calls such as SetFog and UpdateAlphaReference
 * then feed the current program. The drawing tests fill the screen through DrawScreen and read
 * single pixels back. Fog distances come from pCamera and the fog globals, so a test changes those
 * first and then calls SetFog to apply them.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cfloat>
#include <cmath>
#include <memory>

#include "CameraSet.h"
#include "Draw2D.h"
#include "Lighting.h"
#include "RenderMatrices.h"
#include "RenderState.h"
#include "ShaderFixture.h"
#include "ShaderMaster.h"
#include "ShaderPrograms.h"

namespace {
// Adds a camera set to the GL fixture. It is created after the base set-up and destroyed before
// the base tear-down.
class ShaderProgramsTest : public ShaderTest {
protected:
    void SetUp() override
    {
        ShaderTest::SetUp();
        cameras = std::make_unique<CCameraSet>();
    }
    void TearDown() override
    {
        cameras.reset();
        ShaderTest::TearDown();
    }

    // Channels of a packed pixel, red first.
    static int Channel(uint32_t px, int i) { return (int)((px >> (8 * i)) & 0xFF); }
    static void ExpectPixel(uint32_t px, int r, int g, int b, int a)
    {
        // A tolerance of 2 absorbs the rounding between float colours in the shader and 8-bit
        // channels.
        EXPECT_NEAR(Channel(px, 0), r, 2) << std::hex << px;
        EXPECT_NEAR(Channel(px, 1), g, 2) << std::hex << px;
        EXPECT_NEAR(Channel(px, 2), b, 2) << std::hex << px;
        EXPECT_NEAR(Channel(px, 3), a, 2) << std::hex << px;
    }
    // A full-screen rectangle through the current program.
    void DrawScreen(tagITEXINFO* pTexture, DWORD dwColor)
    {
        Begin2D(0.0f, (float)kWidth, 0.0f, (float)kHeight);
        DrawTexturedRect(pTexture, 0, 0, (float)kWidth, (float)kHeight, 0, 0, 1, 1, dwColor);
        End2D();
    }

    std::unique_ptr<CCameraSet> cameras;
};
} // namespace

TEST_F(ShaderProgramsTest, LoadShadersLinksTheFourProgramsAndStartsBasic)
{
    // Set before the programs exist: LoadShaders has to bring the alpha reference and the fog term
    // into the new program by itself.
    RenderState.dwAlphaRef = 51;
    UpdateAlphaReference();
    SetFog(1);
    LoadShaders();
    for (const tagPROGRAM* p : {&BasicProgram, &SkinningProgram, &TerrainProgram, &SpriteProgram}) {
        ASSERT_NE(p->dwProgram, 0u) << LogText();
        EXPECT_EQ(AttachedSource(p->dwProgram, GL_VERTEX_SHADER).rfind("#define _VSL\n", 0), 0u);
    }
    EXPECT_EQ(pCurrentProgram, &BasicProgram);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ((DWORD)current, BasicProgram.dwProgram);

    float v[4];
    ReadUniform(BasicProgram, BasicProgram.iLightCtrl, v);
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    EXPECT_FLOAT_EQ(v[1], 1.0f);
    // The reference is scaled to the range 0 to 1: 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(v[2], 0.2f);
    EXPECT_NEAR(v[3], -0.811516f, 1e-5f);
    ReadUniform(BasicProgram, BasicProgram.iFogData, v);
    // Fog was switched on before the load, yet the freshly loaded Basic program starts with it
    // off. A caller that wants fog has to call SetFog again afterwards.
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    EXPECT_FLOAT_EQ(v[3], 1.0f);
    ReadUniform(BasicProgram, BasicProgram.iFogColor, v);
    EXPECT_FLOAT_EQ(v[3], 1.0f);
    GLint unit = -1;
    glGetUniformiv(BasicProgram.dwProgram, BasicProgram.iDiffuseMap, &unit);
    EXPECT_EQ(unit, 0);
    EXPECT_EQ(pBloomShader, nullptr) << "without a manager there is no bloom shader";

    // Per-pixel lighting changes the prefix of every program.
    RenderState.bPixelLighting = 1;
    LoadShaders();
    for (const tagPROGRAM* p : {&BasicProgram, &SkinningProgram, &TerrainProgram, &SpriteProgram})
        EXPECT_EQ(AttachedSource(p->dwProgram, GL_FRAGMENT_SHADER).rfind("#define _PSL\n", 0), 0u);
}

TEST_F(ShaderProgramsTest, FogDistancesFollowTheActiveCamerasFarPlane)
{
    LoadShaders();
    // vData holds the switch, the start and end distances, and one over their difference. With far
    // 1000, start 0.5 and end 1.0 that is 500, 1000 and 1 / 500 = 0.002. The term equals -(density
    // x start)^2 / ln 2, so 0.75 at density 1 gives -0.5625 x 1.442695 = -0.811516 whatever the
    // far plane.
    struct Case {
        float fFar, fStart, fEnd, fDensity;
        DWORD bOn;
        float vData[4];
        float fTerm;
    } cases[] = {
        {300, 0.75f, 1.0f, 1.0f, 1, {1, 225, 300, 1.0f / 75}, -0.811516f}, // the camera as constructed
        {1000, 0.75f, 1.0f, 1.0f, 1, {1, 750, 1000, 0.004f}, -0.811516f},
        {1000, 0.5f, 1.0f, 2.0f, 0, {0, 500, 1000, 0.002f}, -1.442695f},
        // Empty ranges: a hard edge, never a division by zero.
        {1000, 0.8f, 0.8f, 1.0f, 1, {1, 800, 800, FLT_MAX}, -0.923325f},
        {0, 0.75f, 1.0f, 1.0f, 1, {1, 0, 0, FLT_MAX}, -0.811516f},
    };
    for (const Case& c : cases) {
        pCamera->fFar = c.fFar;
        fFogStart = c.fStart;
        fFogEnd = c.fEnd;
        fFogDensity = c.fDensity;
        SetFog(c.bOn);
        float v[4];
        ReadUniform(BasicProgram, BasicProgram.iFogData, v);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(v[i], c.vData[i]) << c.fFar << " " << i;
            // The same numbers must stay in ShaderValues, the engine's own copy beside the
            // uniform.
            EXPECT_FLOAT_EQ(ShaderValues.vFogData[i], c.vData[i]) << c.fFar << " " << i;
        }
        EXPECT_NEAR(ShaderValues.fFogTerm, c.fTerm, 1e-5f) << c.fFar;
    }
}

TEST_F(ShaderProgramsTest, FogOffClearsToOpaqueBlackWhateverTheFogColour)
{
    LoadShaders();
    // Red is in the low byte: 0x40 red, 0x80 green, 0xFF blue, with 0x80 as alpha.
    dwFogColor = 0x80FF8040;
    float c[4];
    SetFog(1);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, c);
    EXPECT_NEAR(c[0], 0x40 / 255.0f, 1e-6f);
    EXPECT_NEAR(c[2], 1.0f, 1e-6f);
    float v[4];
    ReadUniform(BasicProgram, BasicProgram.iFogColor, v);
    EXPECT_NEAR(v[3], 0x80 / 255.0f, 1e-6f);
    SetFog(0);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, c);
    EXPECT_FLOAT_EQ(c[0], 0.0f);
    EXPECT_FLOAT_EQ(c[2], 0.0f);
    EXPECT_FLOAT_EQ(c[3], 1.0f);
    ReadUniform(BasicProgram, BasicProgram.iFogColor, v);
    EXPECT_FLOAT_EQ(v[2], 0.0f);
    // Switching fog off changes only what is sent to GL. The chosen colour has to survive, so that
    // the next SetFog(1) can use it.
    EXPECT_EQ(dwFogColor, 0x80FF8040u);
}

TEST_F(ShaderProgramsTest, SkinningSwitchesProgramAndBlendArrays)
{
    LoadShaders();
    RenderState.dwAlphaRef = 255;
    UpdateAlphaReference();
    SetFog(1);
    // The order matters, because the second case checks the way back from skinning. Basic then has
    // an alpha reference and fog term of 0, while the fog distances are still in place.
    struct Case {
        DWORD bOn;
        const tagPROGRAM* pProgram;
        GLint bArrays;
        float fAlpha, fTerm;
    } cases[] = {
        {1, &SkinningProgram, GL_TRUE, 1.0f, -0.811516f},
        {0, &BasicProgram, GL_FALSE, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        UseSkinningProgram(c.bOn);
        EXPECT_EQ(pCurrentProgram, c.pProgram);
        // Attributes 5 and 6 carry the blend data, and their arrays have to be enabled only while
        // the skinning program is in use.
        for (GLuint loc : {5u, 6u}) {
            GLint enabled = -1;
            glGetVertexAttribiv(loc, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
            EXPECT_EQ(enabled, c.bArrays) << loc;
        }
        float v[4];
        ReadUniform(*c.pProgram, c.pProgram->iLightCtrl, v);
        EXPECT_FLOAT_EQ(v[0], 1.0f);
        EXPECT_FLOAT_EQ(v[2], c.fAlpha);
        EXPECT_NEAR(v[3], c.fTerm, 1e-5f);
        ReadUniform(*c.pProgram, c.pProgram->iFogData, v);
        EXPECT_FLOAT_EQ(v[1], 225.0f);
    }
    // 0x60 is bits 5 and 6, so code that goes by this mask cannot tell that the two arrays are on.
    EXPECT_EQ(RenderState.dwEnabledAttribs & 0x60, 0u) << "the mask does not track them";
}

TEST_F(ShaderProgramsTest, BasicDrawsVertexColourTimesTextureLitAndFogged)
{
    LoadShaders();
    SetDefaultLight(0);
    // Unlit, as in every 2D bracket.
    DrawScreen(&white, PackColor(200, 100, 50, 255));
    ExpectPixel(gl->ReadPixel(10, 10), 200, 100, 50, 255);

    // Lit by the global light through a normal facing the viewer: ambient 0.5
    // plus the diffuse share.
    struct Case {
        // Brightness is 0.5 ambient plus the diffuse share, applied to a vertex green of 100.
        // Light along +z meets the normal (0, 0, -1) head on and gives (0.5 + 1) x 100 = 150. From
        // behind or from the side the share is 0, which leaves 50.
        tagVECTOR3 vLightDirection;
        int iGreen;
    } cases[] = {{{0, 0, 1}, 150}, {{0, 0, -1}, 50}, {{1, 0, 0}, 50}};
    for (const Case& c : cases) {
        GlobalLight.vDirection = c.vLightDirection;
        // The rectangle brings no normals, so the constant value of attribute 1 serves for every
        // vertex.
        glVertexAttrib4f(1, 0, 0, -1, 0);
        Begin2D(0.0f, (float)kWidth, 0.0f, (float)kHeight);
        UploadLights(nullptr);
        // The 2D bracket turns lighting off, so it has to be pushed after Begin2D and popped again
        // before End2D.
        PushLighting(1);
        DrawTexturedRect(&white, 0, 0, (float)kWidth, (float)kHeight, 0, 0, 1, 1, PackColor(0, 100, 0, 255));
        PopLighting();
        End2D();
        ExpectPixel(gl->ReadPixel(20, 20), 0, c.iGreen, 0, 255);
    }

    // Fog that has ended before the screen plane leaves only the fog colour.
    pCamera->fFar = 1;
    fFogStart = -2;
    fFogEnd = -1;
    dwFogColor = PackColor(0, 255, 0, 255);
    SetFog(1);
    DrawScreen(&white, PackColor(255, 0, 0, 255));
    ExpectPixel(gl->ReadPixel(5, 5), 0, 255, 0, 255);
    SetFog(0);
    DrawScreen(&white, PackColor(255, 0, 0, 255));
    ExpectPixel(gl->ReadPixel(5, 5), 255, 0, 0, 255);
}

TEST_F(ShaderProgramsTest, SpriteTakesColourFromTheVertexAndAlphaFromAnAlphaTexture)
{
    LoadShaders();
    const unsigned char a = 128;
    tagITEXINFO alpha = MakeTestTexture(GL_ALPHA, 1, 1, &a);
    GLuint tex = alpha.dwGLName;
    // With blending on, the pixel read back would be a mix with what was there before.
    glDisable(GL_BLEND); // the written pixel itself

    struct Case {
        tagPROGRAM* pProgram;
        tagITEXINFO* pTexture;
        int r, g, b, a;
    } cases[] = {
        {&SpriteProgram, &alpha, 255, 64, 0, 128},
        {&SpriteProgram, &white, 255, 64, 0, 255},
        // Basic multiplies the colour too, and an alpha texture's colour is 0.
        {&BasicProgram, &alpha, 0, 0, 0, 128},
    };
    for (const Case& c : cases) {
        SetCurrentProgram(c.pProgram);
        DrawScreen(c.pTexture, PackColor(255, 64, 0, 255));
        ExpectPixel(gl->ReadPixel(30, 30), c.r, c.g, c.b, c.a);
    }
    glEnable(GL_BLEND);
    glDeleteTextures(1, &tex);
}
