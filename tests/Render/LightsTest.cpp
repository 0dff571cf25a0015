/*
 * Sets lights, materials and the lighting switch, then reads the uniforms and the constant vertex
 * colour back from GL to compare what was stored with what was uploaded. The calls under test
 * share global state: GlobalLight, LightList, CurrentMaterial and LightingStack on the engine's
 * side, ShaderValues and BasicProgram on the shader's. The programs must be loaded first, since
 * the uniform locations come from BasicProgram. Point lights gather in LightList until it is full,
 * and whether they are sorted or searched depends on the switch on top of the lighting stack.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "Lighting.h"
#include "MathExpect.h"
#include "RenderMatrices.h"
#include "RenderState.h"
#include "ShaderFixture.h"
#include "ShaderPrograms.h"

namespace {
class LightsTest : public ShaderTest {
protected:
    void SetUp() override
    {
        ShaderTest::SetUp();
        LoadShaders(); // Basic current
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with locations
        // of a program that was not built.
        ASSERT_NE(BasicProgram.dwProgram, 0u);
    }
    // Reads the value GL keeps for attribute 2 while no array feeds it. The query writes four
    // floats from c.r onwards, so r, g, b and a must lie next to each other. The start value of -1
    // cannot pass for a real colour if the query writes nothing.
    static tagCOLOR ConstantColour()
    {
        tagCOLOR c = {-1, -1, -1, -1};
        glGetVertexAttribfv(2, GL_CURRENT_VERTEX_ATTRIB, &c.r);
        return c;
    }
    static void ExpectColour(const float* v, const tagCOLOR& c)
    {
        EXPECT_NEAR(v[0], c.r, 1e-5f);
        EXPECT_NEAR(v[1], c.g, 1e-5f);
        EXPECT_NEAR(v[2], c.b, 1e-5f);
        EXPECT_NEAR(v[3], c.a, 1e-5f);
    }
};
} // namespace

TEST_F(LightsTest, DefaultLightMaterialAndStack)
{
    struct Case {
        int iSide;
        tagVECTOR3 vDirection;
    } cases[] = {{0, {0.57735f, -0.57735f, 0.57735f}}, {1, {-0.57735f, -0.57735f, -0.57735f}}};
    for (const Case& c : cases) {
        // A stale count is planted so that the zero read after the loop shows that SetDefaultLight
        // empties the list.
        LightList.nCount = 5;
        SetDefaultLight(c.iSide);
        EXPECT_EQ(GlobalLight.dwType, (DWORD)LIGHT_DIRECTIONAL);
        ExpectVec3Near(GlobalLight.vDirection, c.vDirection);
        EXPECT_FLOAT_EQ(GlobalLight.Ambient.r, 0.5f);
        // Uploaded through the (identity) view: the way towards the light.
        float v[4];
        ReadUniform(BasicProgram, BasicProgram.Lights[0].iDirection, v);
        ExpectVec3Near({v[0], v[1], v[2]}, {-c.vDirection.x, -c.vDirection.y, -c.vDirection.z});
        EXPECT_FLOAT_EQ(v[3], 0.0f);
        ReadUniform(BasicProgram, BasicProgram.Lights[0].iDiffuse, v);
        ExpectColour(v, {1, 1, 1, 1});
    }
    EXPECT_FLOAT_EQ(CurrentMaterial.Ambient.g, 0.25f);
    EXPECT_FLOAT_EQ(CurrentMaterial.Specular.b, 0.25f);
    EXPECT_FLOAT_EQ(CurrentMaterial.fShininess, 10.0f);
    ExpectColour(ShaderValues.vDiffuse, {1, 1, 1, 1});
    ExpectColour(ShaderValues.vAmbient, {0.25f, 0.25f, 0.25f, 1});
    EXPECT_EQ(dwMaterialColor, 0xFFFFFFFFu);
    EXPECT_EQ(LightList.nCount, 0);
    EXPECT_EQ(LightingStack.iTop, 0);
    EXPECT_EQ(LightingStack.Entries[0], 1u) << "the render state's lighting switch";

    // The view turns the uploaded direction.
    tagMATRIX turn;
    MakeRotationY(turn, MATH_PI);
    SetViewMatrix(turn);
    // Half a turn about Y takes (0, 0, 1) to (0, 0, -1), and the upload negates it, so the uniform
    // reads (0, 0, 1) again.
    GlobalLight.vDirection = {0, 0, 1};
    UploadLights(nullptr);
    float v[4];
    ReadUniform(BasicProgram, BasicProgram.Lights[0].iPosition, v);
    ExpectVec3Near({v[0], v[1], v[2]}, {0, 0, 1});
    tagVECTOR4 w;
    GetLightVector(w);
    ExpectVec4Near(w, {0, 0, -1, 0});
    GetLightDirection(w);
    ExpectVec4Near(w, {0, 0, 1, 0});
}

TEST_F(LightsTest, AnEmptyStackPopsNothingAndUploadsNothing)
{
    // iTop is the index of the top entry: 0 means one entry, so -1 is the empty stack.
    LightingStack.iTop = -1;
    // Sevens and halves go straight to GL, past the engine, so an upload by either pop would
    // overwrite them. glUniform4f acts on the current program, which must therefore still be the
    // Basic one.
    glUniform4f(BasicProgram.iLightCtrl, 7, 7, 7, 7);
    glVertexAttrib4f(2, 0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(PopLighting(), 0);
    EXPECT_EQ(PopLightingStack(), 0);
    float v[4];
    ReadUniform(BasicProgram, BasicProgram.iLightCtrl, v);
    EXPECT_FLOAT_EQ(v[0], 7.0f);
    EXPECT_FLOAT_EQ(ConstantColour().r, 0.5f);

    // A reset leaves exactly the one switch.
    for (int i = 0; i < 5; ++i)
        PushLighting(1);
    ResetLightingStack(0);
    EXPECT_EQ(LightingStack.iTop, 0);
    EXPECT_EQ(LightingStack.Entries[0], 0u);
    ReadUniform(BasicProgram, BasicProgram.iLightCtrl, v);
    EXPECT_FLOAT_EQ(v[0], 0.0f);
}

TEST_F(LightsTest, MaterialColourChangesOnlyWhenItDiffers)
{
    SetDefaultLight(0);
    // Counted from here because setting the default light also sets a material.
    DWORD changes = RenderState.dwMaterialChanges;
    // Red is the lowest byte and alpha the highest: 0x80FF0000 is blue 255 with alpha 128, or
    // 0.502.
    SetMaterialColor(0x80FF0000);
    ExpectColour(ShaderValues.vDiffuse, {0, 0, 1, 128 / 255.0f});
    ExpectColour(ShaderValues.vAmbient, {0.25f, 0.25f, 0.25f, 1}); // the default material's
    tagCOLOR c = ConstantColour();
    EXPECT_FLOAT_EQ(c.b, 1.0f);
    EXPECT_NEAR(c.a, 0.502f, 1e-3f);
    EXPECT_EQ(RenderState.dwMaterialChanges, changes + 1);
    EXPECT_EQ(dwMaterialColor, 0x80FF0000u);

    // The attribute is changed behind the engine's back. The same colour given again is skipped,
    // so 0.25 survives and the counter stands still.
    glVertexAttrib4f(2, 0.25f, 0.25f, 0.25f, 0.25f);
    SetMaterialColor(0x80FF0000);
    EXPECT_EQ(RenderState.dwMaterialChanges, changes + 1);
    EXPECT_FLOAT_EQ(ConstantColour().b, 0.25f) << "nothing uploaded";

    // Null takes the default material; a record is used but not kept.
    tagMATERIAL red = CurrentMaterial;
    red.Diffuse = {1, 0, 0, 1};
    SetMaterial(&red);
    EXPECT_EQ(dwMaterialColor, 0xFF0000FFu);
    EXPECT_FLOAT_EQ(CurrentMaterial.Diffuse.g, 1.0f);
    SetMaterial(nullptr);
    EXPECT_EQ(dwMaterialColor, 0xFFFFFFFFu);
    SetMaterialRGBA(0, 1, 0, 1);
    ExpectColour(ShaderValues.vDiffuse, {0, 1, 0, 1});
    // Four changes: the half-transparent blue, the red record, the default white and the green.
    // The repeated blue does not count.
    EXPECT_EQ(RenderState.dwMaterialChanges, changes + 4);
}

TEST_F(LightsTest, PointLightsAreAddedUpToTheListsEnd)
{
    AddLight(1, 2, 3, 5, 0xFFFFFFFF);
    const tagLIGHT& l = LightList.Lights[0];
    EXPECT_EQ(l.dwType, (DWORD)LIGHT_POINT);
    ExpectColour(&l.Diffuse.r, {1, 1, 1, 1});
    ExpectColour(&l.Ambient.r, {0.5f, 0.5f, 0.5f, 0.5f});
    ExpectColour(&l.Specular.r, {0.25f, 0.25f, 0.25f, 1});
    ExpectVec3Near(l.vPosition, {1, 2, 3});
    EXPECT_FLOAT_EQ(l.fRadius, 5);
    EXPECT_FLOAT_EQ(l.vAttenuation[1], 0.01f);
    EXPECT_FLOAT_EQ(l.vAttenuation[2], 0.001f);

    // Half-transparent red: the colour is weighted by its alpha.
    AddLightAt({0, 0, 0}, 1, PackColor(255, 0, 0, 128));
    EXPECT_NEAR(LightList.Lights[1].Diffuse.r, 128 / 255.0f, 1e-6f);
    // Ambient is half the weighted diffuse: 255 x 128 / 255 = 128, and half of that is 64.
    EXPECT_NEAR(LightList.Lights[1].Ambient.r, 64 / 255.0f, 1e-6f);

    // Two lights are in already, so this asks for 70 in all. Each x equals its index, so the last
    // slot shows that lights past the end are dropped and do not replace the last one.
    for (int i = 2; i < 70; ++i)
        AddLight((float)i, 0, 0, 1, 0xFFFFFFFF);
    EXPECT_EQ(LightList.nCount, MAX_LIGHTS);
    EXPECT_FLOAT_EQ(LightList.Lights[MAX_LIGHTS - 1].vPosition.x, (float)(MAX_LIGHTS - 1));
    ClearLights();
    EXPECT_EQ(LightList.nCount, 0);
}

TEST_F(LightsTest, LightsSortByTheirDistanceWhileLightingIsOn)
{
    // Distances 3.6, 0.5, 3.2, 0.2: closer than a unit apart in pairs.
    const float xs[] = {3.6f, 0.5f, 3.2f, 0.2f};
    auto Fill = [&] {
        ClearLights();
        for (float x : xs)
            AddLight(x, 0, 0, 1, 0xFFFFFFFF);
    };
    Fill();
    // With a 0 on top of the stack the sort leaves the list alone and the search returns null,
    // although the list holds four lights.
    ResetLightingStack(0);
    SortLightsByDistance({0, 0, 0});
    EXPECT_FLOAT_EQ(LightList.Lights[0].vPosition.x, 3.6f) << "lighting off: untouched";
    EXPECT_EQ(FindNearestLight({0, 0, 0}), nullptr);

    ResetLightingStack(1);
    SortLightsByDistance({0, 0, 0});
    // The gap between 0.2 and 0.5 is below one, so a comparison that cut differences to whole
    // numbers would take the two as equal.
    const float sorted[] = {0.2f, 0.5f, 3.2f, 3.6f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(LightList.Lights[i].vPosition.x, sorted[i]) << i;
    ExpectVec4Near(vLightSortPoint, {0, 0, 0, 0});

    // The sort works in place, so the list is filled afresh. From x = 4 the distances are 0.4,
    // 3.5, 0.8 and 3.8.
    Fill();
    SortLightsByDistance({4, 0, 0});
    EXPECT_FLOAT_EQ(LightList.Lights[0].vPosition.x, 3.6f);
    EXPECT_FLOAT_EQ(LightList.Lights[3].vPosition.x, 0.2f);

    // The nearest of equal ones is the first.
    ClearLights();
    AddLight(-1, 0, 0, 1, 0xFFFFFFFF);
    AddLight(1, 0, 0, 1, 0xFFFFFFFF);
    AddLight(5, 0, 0, 1, 0xFFFFFFFF);
    // The lights at -1 and 1 both have the squared distance 1; only a strictly nearer light may
    // replace the one found. From x = 4 the squares are 25, 9 and 1, so the third wins.
    EXPECT_EQ(FindNearestLight({0, 0, 0}), &LightList.Lights[0]);
    EXPECT_EQ(FindNearestLight({4, 0, 0}), &LightList.Lights[2]);
    EXPECT_FLOAT_EQ(DistanceSquared({1, 2, 3}, {4, 6, 3}), 25.0f);
}
