/*
 * Builds a GL program from two shader sources, compiling each stage and then linking them. A
 * failed compile is reported but its shader is still attached, so the link fails as well and the
 * caller gets 0.
 */
#include "GlProgram.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

namespace {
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

unsigned LinkGlProgram(const char* szVertexShader, const char* szFragmentShader)
{
    GLuint vs = Compile(GL_VERTEX_SHADER, szVertexShader);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, szFragmentShader);
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    // Attribute locations take effect at the next link, so they are bound before it.
    glBindAttribLocation(prog, 0, "vPosition");
    glBindAttribLocation(prog, 2, "vColor0");
    glBindAttribLocation(prog, 3, "vTexCoord0");
    glLinkProgram(prog);
    // An attached shader is only marked here and goes away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        ADD_FAILURE() << "program did not link";
        glDeleteProgram(prog);
        return 0;
    }
    return prog;
}
