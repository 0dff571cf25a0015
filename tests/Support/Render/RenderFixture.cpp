/*
 * Gives rendering tests a fresh GL context, a small textured shader program and a white texture,
 * with the engine's global render state reset to match. The set-up clears the globals, lets the
 * engine fill in its defaults and copies the cached state to GL before it makes the program and
 * texture. The tear-down unhooks the globals from the fixture's members and then deletes the GL
 * objects. Drawing in 2D starts by making the test program the engine's current one.
 */
#include "RenderFixture.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "Draw2D.h"
#include "Env.h"
#include "Lighting.h"
#include "RenderMatrices.h"
#include "RenderState.h"
#include "ShaderPrograms.h"
#include "VertexBuffer.h"

namespace {

const char* const kVertexShader = R"(
attribute vec3 vPosition;
attribute vec4 vColor0;
attribute vec2 vTexCoord0;
uniform mat4 mWorldView;
uniform mat4 mProjection;
uniform mat4 mMain;
varying vec4 colour;
varying vec2 uv;
varying vec4 probe;
void main()
{
    colour = vColor0;
    uv = vTexCoord0;
    probe = mMain[0] + mMain[1] + mMain[2] + mMain[3];
    gl_Position = mProjection * mWorldView * vec4(vPosition, 1.0);
}
)";

const char* const kFragmentShader = R"(
precision mediump float;
uniform sampler2D sDiffuse;
uniform vec4 LightCtrl;
uniform float fZero; // 0 unless set: keeps mMain and LightCtrl in the program
varying vec4 colour;
varying vec2 uv;
varying vec4 probe;
void main()
{
    gl_FragColor = texture2D(sDiffuse, uv) * colour + fZero * (probe + LightCtrl);
}
)";

GLuint Compile(GLenum type, const char* src)
{
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        ADD_FAILURE() << "shader: " << log;
    }
    return s;
}

} // namespace

// On a failed link the result keeps program 0, which DeleteTestProgram skips. On success the new
// program is left current in GL.
tagPROGRAM LinkTestProgram()
{
    tagPROGRAM p;
    // GL silently ignores uniform writes to location -1, so engine code may set uniforms this
    // program lacks.
    std::memset(&p, 0xFF, sizeof p); // every location -1
    p.dwProgram = 0;
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glBindAttribLocation(prog, VTX_LOC_POSITION, "vPosition");
    glBindAttribLocation(prog, VTX_LOC_COLOR0, "vColor0");
    glBindAttribLocation(prog, VTX_LOC_TEXCOORD0, "vTexCoord0");
    glLinkProgram(prog);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        ADD_FAILURE() << "program did not link";
        glDeleteProgram(prog);
        return p;
    }
    p.dwProgram = prog;
    p.iWorldView = glGetUniformLocation(prog, "mWorldView");
    p.iProjection = glGetUniformLocation(prog, "mProjection");
    p.iMain = glGetUniformLocation(prog, "mMain");
    p.iLightCtrl = glGetUniformLocation(prog, "LightCtrl");
    p.iDiffuseMap = glGetUniformLocation(prog, "sDiffuse");
    // glUniform1i writes to the program in use, so the program is selected before its sampler is
    // set to texture unit 0.
    glUseProgram(prog);
    glUniform1i(p.iDiffuseMap, 0);
    return p;
}

void DeleteTestProgram(tagPROGRAM& prog)
{
    if (prog.dwProgram)
        glDeleteProgram(prog.dwProgram);
    prog.dwProgram = 0;
}

// Sets GL from the cached values, because clearing and refilling RenderState in memory does not by
// itself change the driver's state.
void PushCacheToGL()
{
    const tagRENDERSTATE& r = RenderState;
    glDepthFunc(r.dwDepthFunc);
    glDepthMask(r.bDepthWrite ? GL_TRUE : GL_FALSE);
    if (r.bDepthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glCullFace(GL_BACK);
    // A front face of 0 means no culling; any other value is the winding passed to GL.
    if (r.dwFrontFace) {
        glFrontFace(r.dwFrontFace);
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
    // Blending does not come from the cache: it is set to ordinary alpha blending each time.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// ES 2 wants the internal format and the pixel format to be equal, so dwFormat is passed for both.
tagITEXINFO MakeTestTexture(DWORD dwFormat, int w, int h, const void* pPixels)
{
    tagITEXINFO t = {};
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows are tightly packed. Three RGB pixels take 9 bytes, and the default alignment of 4 would
    // step 12 bytes to the next row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, dwFormat, w, h, 0, dwFormat, GL_UNSIGNED_BYTE, pPixels);
    // The default minifying filter needs mipmaps, and without them the texture would sample as
    // black. Nearest filtering also keeps texel colours exact, and clamping allows sizes that are
    // not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    t.dwGLName = name;
    t.dwFormat = dwFormat;
    t.nComponents = FormatComponents(dwFormat);
    t.iWidth = w;
    t.iHeight = h;
    t.iByteSize = w * h * t.nComponents;
    return t;
}

void RenderTest::SetUp()
{
    // The context comes first, as the GL calls below need one that is current.
    gl = std::make_unique<GlContext>(kWidth, kHeight);
    ASSERT_TRUE(gl->Ok()) << gl->Error();
    std::memset(&RenderState, 0, sizeof RenderState);
    std::memset(&BasicProgram, 0, sizeof BasicProgram);
    std::memset(&SkinningProgram, 0, sizeof SkinningProgram);
    pCurrentProgram = nullptr;
    LightingStack.iTop = -1;
    OSEnv.dwWidth = kWidth;
    OSEnv.dwHeight = kHeight;
    InitRendererDefaults();
    PushCacheToGL();
    glClearColor(0, 0, 0, 1);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    prog = LinkTestProgram();
    // A white texel multiplied by the vertex colour leaves that colour unchanged, so untextured
    // drawing can use the same shader.
    const unsigned char px[4] = {255, 255, 255, 255};
    white = MakeTestTexture(GL_RGBA, 1, 1, px);
    pWhiteTexture = &white;
}

void RenderTest::TearDown()
{
    // When the context failed, SetUp stopped before it made any GL object, so there is nothing to
    // delete.
    if (!gl || !gl->Ok())
        return;
    pWhiteTexture = nullptr;
    pCurrentProgram = nullptr;
    // GL may hand out a deleted texture name again, so the cache must not go on listing the old
    // one as bound.
    std::memset(RenderState.BoundTextures, 0, sizeof RenderState.BoundTextures);
    GLuint tex = white.dwGLName;
    glDeleteTextures(1, &tex);
    DeleteTestProgram(prog);
}

void RenderTest::Begin2DScreen()
{
    SetCurrentProgram(&prog);
    // The 2D area matches the size of the pbuffer, so one unit corresponds to one pixel.
    Begin2D(0.0f, (float)kWidth, 0.0f, (float)kHeight);
}
