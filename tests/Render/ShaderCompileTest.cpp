/*
 * Compiles and links shaders through CShaderMaster on a live GL context and checks the source text
 * GL received, the locations found and the text written to the log. A compile puts the caller's
 * prefix line first, then one define for each switch that calls for it, then the file. Those
 * switches are globals, so a test sets them before it compiles. A link compiles the vertex stage
 * before the fragment stage and fills a tagPROGRAM, which the test has to delete.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>

#include "RenderState.h"
#include "ShaderFixture.h"
#include "ShaderMaster.h"
#include "ShaderPrograms.h"
#include "ShaderSources.h"

namespace {
// Begins with the word attribute, which the check of the default defines looks for, and ends in a
// line break, the byte that loading drops.
const char kVertex[] = "attribute vec4 vPosition;\n"
                       "uniform vec4 vFogData;\n"
                       "varying vec4 vColor;\n"
                       "void main() { vColor = vFogData; gl_Position = vPosition; }\n";
// Reads vColor, so it links only with a vertex stage that declares that varying.
const char kFragment[] = "precision mediump float;\n"
                         "varying vec4 vColor;\n"
                         "void main() { gl_FragColor = vColor; }\n";

class ShaderCompileTest : public ShaderTest {};
} // namespace

TEST_F(ShaderCompileTest, ACompileErrorIsLoggedAsTextAndGivesNoShader)
{
    // Format directives in the name, the prefix and the driver's text must
    // reach the log as they stand.
    std::string path = WriteFile("bad%s%n.gl", "void main() { undeclared = 1.0; }\n");
    DWORD shader = CShaderMaster::CompileShader(GL_VERTEX_SHADER, path.c_str(), "#define X %d%s");
    EXPECT_EQ(shader, 0u);
    std::string text = LogText();
    // The entry has a fixed order: heading, path, prefix, then the driver's text. The %d and %s
    // have to come out unchanged, which holds only if none of these strings is used as a format.
    EXPECT_NE(text.find("\nShader error!\n" + path + "\n#define X %d%s\n"), std::string::npos) << text;
    EXPECT_NE(text.find("undeclared"), std::string::npos) << "the driver's log follows: " << text;

    // A file that cannot be loaded gets the same heading and path, then a fixed message in place
    // of the driver's text. The prefix may be null.
    DWORD missing = CShaderMaster::CompileShader(GL_VERTEX_SHADER, "Data/Shaders/NoSuch%sVS.gl", nullptr);
    EXPECT_EQ(missing, 0u);
    EXPECT_NE(LogText().find("\nShader error!\nData/Shaders/NoSuch%sVS.gl\nCould NOT load file!"), std::string::npos);
}

TEST_F(ShaderCompileTest, TheFileLosesItsLastByteAndFollowsPrefixAndStateDefines)
{
    struct Case {
        const char* szEnd; // what follows the last brace
        bool bCompiles;
    } cases[] = {{"\n", true}, {"", false}}; // without the line break the brace goes
    for (const Case& c : cases) {
        // sizeof counts the closing zero, so taking 2 off removes that and the last line break,
        // and the text ends on the brace. With a line break added, loading drops the line break
        // and the shader compiles. With nothing added, loading drops the brace and the compile
        // fails.
        std::string path = WriteFile("end.gl", std::string(kVertex, sizeof(kVertex) - 2) + c.szEnd);
        DWORD shader = CShaderMaster::CompileShader(GL_VERTEX_SHADER, path.c_str(), nullptr);
        EXPECT_EQ(shader != 0, c.bCompiles) << LogText();
        if (shader)
            glDeleteShader(shader);
    }

    // Every switch on: the defines in their fixed order after the prefix line.
    RenderState.bInstancing = 1;
    // Lighting and specular work the other way round: 0 is what adds _NOLIGHT and _NOSPECULAR.
    RenderState.bLighting = 0;
    RenderState.bSpecular = 0;
    RenderState.bFresnel = 1;
    // The fog switch is a global of its own and not a field of RenderState.
    bFog = 1;
    RenderState.bAlphaTest = 1;
    std::string path = WriteFile("plain.gl", kVertex);
    DWORD shader = CShaderMaster::CompileShader(GL_VERTEX_SHADER, path.c_str(), "#define _PSL");
    ASSERT_NE(shader, 0u) << LogText();
    char source[2048] = {};
    glGetShaderSource(shader, sizeof(source), nullptr, source);
    EXPECT_EQ(std::string(source), std::string("#define _PSL\n#define _INSTANCING\n#define _NOLIGHT\n"
                                               "#define _NOSPECULAR\n#define _FRESNEL\n#define _FOG\n"
                                               "#define _ALPHAKILL\n") +
                                       std::string(kVertex, sizeof(kVertex) - 2));
    glDeleteShader(shader);

    // The defaults: lighting and fog on, the rest off.
    InitRendererDefaults();
    shader = CShaderMaster::CompileShader(GL_VERTEX_SHADER, path.c_str(), nullptr);
    // Emptied so that the text of the shader before cannot stand in if the query writes nothing.
    source[0] = 0;
    glGetShaderSource(shader, sizeof(source), nullptr, source);
    // rfind with position 0 tests only the start of the string. With a null prefix no line comes
    // ahead of the defines.
    EXPECT_EQ(std::string(source).rfind("#define _NOSPECULAR\n#define _FOG\nattribute", 0), 0u) << source;
    glDeleteShader(shader);
}

TEST_F(ShaderCompileTest, LinkBindsTheFixedAttributesAndLooksUpEveryUniform)
{
    // Has to start zeroed, because LinkProgram deletes the program it finds in dwProgram when it
    // replaces it.
    tagPROGRAM prog = {};
    ASSERT_TRUE(CShaderMaster::LinkProgram(&prog, "Data/Shaders/BasicVS.gl", "Data/Shaders/BasicPS.gl",
                                           "#define _VSL"))
        << LogText();
    struct Attribute {
        const char* szName;
        int iLocation;
    } attributes[] = {{"vPosition", 0}, {"vNormal", 1}, {"vColor0", 2}, {"vTexCoord0", 3}};
    // With the same locations in each program, vertex arrays can be set up without asking the
    // program first.
    for (const Attribute& a : attributes)
        EXPECT_EQ(glGetAttribLocation(prog.dwProgram, a.szName), a.iLocation) << a.szName;
    EXPECT_NE(prog.iWorldView, -1);
    EXPECT_NE(prog.iProjection, -1);
    EXPECT_NE(prog.iLightCtrl, -1);
    EXPECT_NE(prog.iFogData, -1);
    EXPECT_NE(prog.iFogColor, -1);
    EXPECT_NE(prog.Lights[0].iDirection, -1);
    EXPECT_NE(prog.Lights[0].iDiffuse, -1);
    EXPECT_NE(prog.iDiffuseMap, -1);
    // GL answers -1 for a uniform the program lacks and ignores writes to location -1, so a caller
    // may set such a uniform without a check.
    EXPECT_EQ(prog.iBloomThreshold, -1) << "names the program lacks";
    EXPECT_EQ(prog.Lights[1].iDiffuse, -1);
    EXPECT_EQ(prog.iRoughColor, -1);
    EXPECT_EQ(prog.iFeatures, -1);
    EXPECT_EQ(glGetUniformLocation(prog.dwProgram, "LightInfo[0].Diffuse"), prog.Lights[0].iDiffuse);
    // Both shaders stay attached and go with the program.
    GLsizei n = 0;
    GLuint shaders[2];
    glGetAttachedShaders(prog.dwProgram, 2, &n, shaders);
    EXPECT_EQ(n, 2);

    tagPROGRAM skin = {};
    ASSERT_TRUE(CShaderMaster::LinkProgram(&skin, "Data/Shaders/SkinningVS.gl", "Data/Shaders/BasicPS.gl",
                                           "#define _VSL"));
    EXPECT_EQ(glGetAttribLocation(skin.dwProgram, "vBlendWeight"), 5);
    EXPECT_EQ(glGetAttribLocation(skin.dwProgram, "vBlendIndices"), 6);
    EXPECT_NE(skin.iBones, -1);
    // Element 0 of the array shares the location of the array's own name. Element 15 shows that at
    // least sixteen bones are looked up one by one.
    EXPECT_EQ(skin.iBoneArray[0], skin.iBones);
    EXPECT_NE(skin.iBoneArray[15], -1);

    // Relinking replaces the program and deletes the old one.
    DWORD old = prog.dwProgram;
    // GL only marks a program for deletion while it is in use. Unbinding it first lets glIsProgram
    // report the deletion straight away.
    glUseProgram(0);
    ASSERT_TRUE(CShaderMaster::LinkProgram(&prog, "Data/Shaders/BasicVS.gl", "Data/Shaders/BasicPS.gl",
                                           "#define _PSL"));
    EXPECT_FALSE(glIsProgram(old));
    DeleteProgram(prog);
    DeleteProgram(skin);
    // DeleteProgram also clears the field, so the struct no longer names a deleted program.
    EXPECT_EQ(prog.dwProgram, 0u);
}

TEST_F(ShaderCompileTest, ALinkErrorIsLoggedAndLeavesProgramZero)
{
    // The fragment stage reads a varying the vertex stage never writes.
    std::string vs = WriteFile("v%s.gl", "attribute vec4 vPosition;\nvoid main() { gl_Position = vPosition; }\n");
    std::string fs = WriteFile("f.gl", kFragment);
    tagPROGRAM prog = {};
    // The 7 is only a marker: a failed link must return before any uniform is looked up, or this
    // value would be overwritten.
    prog.iLightCtrl = 7; // locations stay as they were
    EXPECT_FALSE(CShaderMaster::LinkProgram(&prog, vs.c_str(), fs.c_str(), "#define _VSL"));
    EXPECT_EQ(prog.dwProgram, 0u);
    EXPECT_EQ(prog.iLightCtrl, 7);
    // The entry names both files and the prefix, since either stage may be to blame for a failed
    // link. The %s in the vertex file's name must survive here too.
    EXPECT_NE(LogText().find("\nProgram error!\n" + vs + "\n" + fs + "\n#define _VSL\n"), std::string::npos)
        << LogText();

    // A vertex stage that does not compile leaves the fragment file unread.
    std::string broken = WriteFile("broken.gl", "void main() {\n");
    EXPECT_FALSE(CShaderMaster::LinkProgram(&prog, broken.c_str(), "Data/Shaders/Missing.gl", nullptr));
    // That fragment file does not exist, so an attempt to load it would have put its name into the
    // log.
    EXPECT_EQ(LogText().find("Missing.gl"), std::string::npos);
}

// Every program of the demo data under every head the engine can give it.
TEST_F(ShaderCompileTest, EveryProgramLinksUnderEveryDefineSet)
{
    int nLinked = 0;
    for (const ShaderProgramFiles& p : ShaderPrograms()) {
        std::string vs = std::string("Data/Shaders/") + p.szVertex, fs = std::string("Data/Shaders/") + p.szFragment;
        for (const std::string& prefix : ShaderPrefixes(p.bBloom)) {
            for (const ShaderSwitches& s : AllShaderSwitches()) {
                RenderState.bInstancing = s.bInstancing;
                // The switch sets name what is turned off, while RenderState names what is on,
                // hence the negation here and for specular.
                RenderState.bLighting = !s.bNoLight;
                RenderState.bSpecular = !s.bNoSpecular;
                RenderState.bFresnel = s.bFresnel;
                bFog = s.bFog;
                RenderState.bAlphaTest = s.bAlphaKill;
                tagPROGRAM prog = {};
                bool ok = CShaderMaster::LinkProgram(&prog, vs.c_str(), fs.c_str(), prefix.c_str());
                ASSERT_TRUE(ok) << p.szVertex << " " << prefix << " " << s.bInstancing << s.bNoLight
                                << s.bNoSpecular << s.bFresnel << s.bFog << s.bAlphaKill << "\n"
                                << LogText();
                // Deleted on each pass so that hundreds of programs do not pile up in the driver.
                DeleteProgram(prog);
                ++nLinked;
            }
        }
    }
    // Six on/off switches give 2^6 = 64 sets, and the pairs of program and prefix come to 4 * 2 +
    // 4 = 12, so 12 * 64 = 768 links are expected. A new program, prefix or switch changes this
    // figure, and a list that came back empty cannot pass unnoticed.
    EXPECT_EQ(nLinked, (4 * 2 + 4) * 64);
}
