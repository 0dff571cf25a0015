/*
 * Gives each shader test a known start: set-up clears the shader globals, opens a log in the
 * temporary folder and bases the file layer on the demo assets, and tear-down unwinds this while
 * the GL context still exists. The static helpers query GL directly, so they need that context
 * current.
 */
#include "ShaderFixture.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "CameraSet.h"
#include "Lighting.h"
#include "ShaderMaster.h"
#include "ShaderPrograms.h"
#include "ShaderSources.h"

namespace {
void ResetShaderGlobals()
{
    for (tagPROGRAM* p : {&BasicProgram, &SkinningProgram, &TerrainProgram, &SpriteProgram})
        std::memset(p, 0, sizeof(*p));
    pCurrentProgram = nullptr;
    pShaderMaster = nullptr;
    pBloomShader = nullptr;
    pCamera = nullptr;
    ShaderValues = tagSHADERVALUES{};
    dwMaterialColor = 0;
    LightList.nCount = 0;
}
} // namespace

void ShaderTest::SetUp()
{
    RenderTest::SetUp();
    ResetShaderGlobals();
    ASSERT_FALSE(tmp.Path().empty());
    log = new CLog(tmp.File("shader.log.txt").c_str(), LOG_BANNER);
    file = std::make_unique<CXFile>("", "");
    file->SetBaseFolder(DemoAssetsDir().c_str());
}

void ShaderTest::TearDown()
{
    // GL keeps a program that is still current alive after its deletion, so none may be bound
    // here.
    glUseProgram(0);
    for (tagPROGRAM* p : {&BasicProgram, &SkinningProgram, &TerrainProgram, &SpriteProgram})
        DeleteProgram(*p);
    // Comes after the deletions because it only zeroes the records; run earlier, it would lose the
    // GL names.
    ResetShaderGlobals();
    file.reset();
    delete log;
    log = nullptr;
    RenderTest::TearDown();
}

std::string ShaderTest::LogText() const
{
    std::string text = tmp.Read("shader.log.txt");
    std::erase(text, '\r');
    return text;
}

std::string ShaderTest::WriteFile(const std::string& name, const std::string& text) const
{
    EXPECT_TRUE(tmp.Write(name, text));
    return tmp.File(name);
}

void ShaderTest::ReadUniform(const tagPROGRAM& prog, int iLocation, float out[4])
{
    // GL writes only as many floats as the uniform has: a vec2 leaves out as {x, y, -1, -1}.
    std::fill(out, out + 4, -1.0f);
    ASSERT_NE(iLocation, -1);
    glGetUniformfv(prog.dwProgram, iLocation, out);
}

std::string ShaderTest::AttachedSource(DWORD dwProgram, DWORD dwType)
{
    GLuint shaders[2] = {};
    GLsizei n = 0;
    glGetAttachedShaders(dwProgram, 2, &n, shaders);
    for (GLsizei i = 0; i < n; ++i) {
        GLint type = 0, length = 0;
        glGetShaderiv(shaders[i], GL_SHADER_TYPE, &type);
        if ((DWORD)type != dwType)
            continue;
        glGetShaderiv(shaders[i], GL_SHADER_SOURCE_LENGTH, &length);
        // GL's length counts the terminator but is 0 without source; the extra zeroed byte then
        // yields an empty string.
        std::vector<char> text((size_t)length + 1);
        glGetShaderSource(shaders[i], length + 1, nullptr, text.data());
        return text.data();
    }
    return "";
}
