/*
 * Puts every scene test on the same footing: programs linked, three solid textures on disk,
 * identity view and projection, default lighting, and a black target. SetUp runs the shader
 * fixture first, because the later steps need its GL context and temporary folder. Meshes go into
 * data/m and textures into data/m/Tex below that folder. TearDown checks the global actor list
 * before the base fixture goes, so a test must release its actors first.
 */
#include "SceneFixture.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "Actor.h"
#include "Lighting.h"
#include "Memory.h"
#include "MshModel.h"
#include "RawImage.h"
#include "RenderMatrices.h"
#include "RenderState.h"
#include "ShaderPrograms.h"
#include "Texture.h"

void SceneTest::SetUp()
{
    ShaderTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so it has to be tested
    // here.
    if (HasFatalFailure())
        return;
    LoadShaders();
    ASSERT_NE(BasicProgram.dwProgram, 0u) << LogText();
    ASSERT_NE(SkinningProgram.dwProgram, 0u) << LogText();
    ASSERT_TRUE(tmp.MakeDir("data/m/Tex"));
    WriteTexture("wall.png", kWall);
    WriteTexture("gold.png", kGold);
    WriteTexture("water.png", kWater);
    tagMATRIX I;
    SetIdentityMatrix(I);
    SetViewMatrix(I);
    SetProjectionMatrix(I);
    // No camera, so no far plane: fog would turn view depth 0 black.
    bFog = 0;
    SetFog(0);
    // The engine's start: the default light and a white default material.
    SetDefaultLight(0);
    ResetLightingStack(0);
    glDisable(GL_DEPTH_TEST);
    // The engine's record is set beside the GL call so that the two agree.
    RenderState.bDepthTest = 0;
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    RenderState.dwFrontFace = GL_CCW;
    iRenderPass = 0;
    bShowHiddenActors = 0;
    bSkipUnchangedActors = 1;
    iWaterTexture = 0;
    dwWaterTick = 0;
    Clear();
}

void SceneTest::TearDown()
{
    ASSERT_EQ(ActorList.nCount, 0) << "an actor outlived its test";
    ShaderTest::TearDown();
}

std::string SceneTest::WriteMesh(const std::string& name, const meshwriter::Bytes& bytes) const
{
    std::string path = tmp.File("data/m/" + name);
    EXPECT_TRUE(meshwriter::WriteFile(path, bytes));
    return path;
}

void SceneTest::WriteTexture(const std::string& name, uint32_t dwColor) const
{
    CRawImage image;
    image.dwWidth = image.dwHeight = 2;
    image.dwBitsPerPixel = 32;
    image.dwSize = 16;
    image.pPixels = static_cast<BYTE*>(AllocMemory(16));
    for (int i = 0; i < 4; ++i)
        std::memcpy(image.pPixels + i * 4, &dwColor, 4);
    EXPECT_TRUE(image.SavePng(tmp.File("data/m/Tex/" + name).c_str()));
}

void SceneTest::Clear() const
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
