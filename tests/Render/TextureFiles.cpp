/*
 * Builds small texture files byte by byte in strings, makes pixel patterns to fill them, and reads
 * textures back out of GL by drawing them. The three container writers share PutLE32, so every
 * header field lands in call order and reordering two calls changes the format. The read-back
 * functions follow one path: Link builds a program, DrawQuad draws into the default framebuffer
 * with the texture's sampling state changed for the moment, and GlContext fetches the pixels. A GL
 * context must be current for them, and they leave unit 0 active with the texture bound there.
 */
#include "TextureFiles.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <squish.h>

#include <cstdlib>

#include "GlContext.h"
#include "TempDir.h"

// Without KEVA_SOURCE_DIR the path is relative to the working directory.
std::string TextureFixtureDir()
{
    const char* src = getenv("KEVA_SOURCE_DIR");
    return std::string(src ? src : ".") + "/tests/Render/Data/texture/";
}

std::string TextureFixture(const std::string& name)
{
    return ReadWholeFile(TextureFixtureDir() + name);
}

// The lowest byte goes first whatever the host's byte order: 0x1007 becomes 07 10 00 00.
void PutLE32(std::string& s, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        s += (char)((v >> (8 * i)) & 0xFF);
}

// Overwrites in place and never grows the string, so offset + 3 must already lie inside it.
void SetLE32(std::string& s, size_t offset, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        s[offset + i] = (char)((v >> (8 * i)) & 0xFF);
}

// Red ramps from 0 to 255 across the width and green down the height; a side of 1 divides by 1
// instead of 0. Blue wraps at 256 through the BYTE cast.
std::vector<BYTE> TestPicture(int w, int h, int seed, bool bAlpha)
{
    std::vector<BYTE> px((size_t)w * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            BYTE* p = &px[((size_t)y * w + x) * 4];
            p[0] = (BYTE)(x * 255 / (w > 1 ? w - 1 : 1));
            p[1] = (BYTE)(y * 255 / (h > 1 ? h - 1 : 1));
            p[2] = (BYTE)(seed * 40 + (x ^ y) * 16);
            // The mask applies after the multiplication: with x + y + seed = 7, 259 & 0xFF is 3
            // and alpha is 252.
            p[3] = bAlpha ? (BYTE)(255 - ((x + y + seed) * 37 & 0xFF)) : 255;
        }
    }
    return px;
}

// squish works in 4x4 blocks, so 8x8 in DXT1 takes 4 blocks of 8 bytes, 32 in all.
std::string CompressDxt(const std::vector<BYTE>& rgba, int w, int h, int flags)
{
    std::string blocks((size_t)squish::GetStorageRequirements(w, h, flags), '\0');
    squish::CompressImage(rgba.data(), w, h, blocks.data(), flags);
    return blocks;
}

std::vector<BYTE> DecompressDxt(const std::string& blocks, int w, int h, int flags)
{
    std::vector<BYTE> rgba((size_t)w * h * 4);
    squish::DecompressImage(rgba.data(), w, h, blocks.data(), flags);
    return rgba;
}

// The magic, 28 bytes of fields, 44 zero bytes, a 32-byte pixel format and 20 closing bytes add up
// to 128.
std::string MakeDds(const DdsSpec& spec, const std::string& data)
{
    std::string s = "DDS ";
    PutLE32(s, 124);
    PutLE32(s, 0x1007);
    PutLE32(s, (DWORD)spec.h);
    PutLE32(s, (DWORD)spec.w);
    PutLE32(s, 0);
    PutLE32(s, 0);
    PutLE32(s, spec.mipCount);
    s.append(44, '\0');
    PutLE32(s, 32);
    PutLE32(s, spec.pfFlags);
    std::string code = spec.fourCC;
    // Pads or cuts the code to exactly four bytes, so the masks after it keep their offsets even
    // when fourCC is empty.
    code.resize(4, '\0');
    s += code;
    PutLE32(s, spec.bits);
    PutLE32(s, spec.redMask);
    PutLE32(s, 0xFF00);
    // Blue takes the end that red leaves free: red 0xFF gives blue 0xFF0000, any other red mask
    // gives blue 0xFF.
    PutLE32(s, spec.redMask == 0xFF ? 0xFF0000 : 0xFF);
    PutLE32(s, spec.pfFlags == 0x41 ? 0xFF000000 : 0);
    PutLE32(s, 0x1000);
    PutLE32(s, spec.caps2);
    s.append(12, '\0');
    return s + data;
}

// Eleven words, the "PVR!" tag at byte 44 and the surface count make 52 bytes.
std::string MakePvr(const PvrSpec& spec, const std::string& data)
{
    std::string s;
    PutLE32(s, spec.headerSize);
    PutLE32(s, (DWORD)spec.h);
    PutLE32(s, (DWORD)spec.w);
    PutLE32(s, spec.mipCount);
    PutLE32(s, spec.type | (spec.alpha ? 0x8000 : 0));
    PutLE32(s, (DWORD)data.size());
    PutLE32(s, spec.bpp);
    PutLE32(s, spec.usedW);
    PutLE32(s, spec.usedH);
    PutLE32(s, 0);
    PutLE32(s, 0);
    s += "PVR!";
    PutLE32(s, spec.surfaces);
    // The test keeps the unsigned subtraction from wrapping when a spec asks for a size below 52.
    if (spec.headerSize > 52)
        s.append(spec.headerSize - 52, '\0');
    return s + data;
}

std::string MakeKtx(const KtxSpec& spec, const std::vector<std::string>& images)
{
    // The identifier is 12 bytes; with the 13 words below, the header comes to 64.
    std::string s = "\xABKTX 11\xBB\r\n\x1A\n";
    for (DWORD v : {0x04030201u, 0u, 1u, 0u, spec.internalFormat, (DWORD)GL_RGB, (DWORD)spec.w, (DWORD)spec.h,
                    spec.depth, spec.arrays, spec.faces, spec.mipCount, 0u})
        PutLE32(s, v);
    // No padding follows an image, so the size words stay 4-byte aligned only while image sizes
    // are multiples of 4.
    for (const std::string& image : images) {
        PutLE32(s, (DWORD)image.size());
        s += image;
    }
    return s;
}

namespace {
// GL ES 3 (Mesa's contexts): sample one chosen level.
constexpr GLenum kBaseLevel = 0x813C;
constexpr GLenum kMaxLevel = 0x813D;

// Position -1 maps to uv 0, so the framebuffer's bottom row samples the first uploaded row.
const char* const kVertex = R"(
attribute vec2 vPosition;
varying vec2 uv;
void main()
{
    uv = vPosition * 0.5 + 0.5;
    gl_Position = vec4(vPosition, 0.0, 1.0);
}
)";
const char* const kFragment2D = R"(
precision highp float;
uniform sampler2D sTexture;
varying vec2 uv;
void main() { gl_FragColor = texture2D(sTexture, uv); }
)";
const char* const kFragmentCube = R"(
precision highp float;
uniform samplerCube sTexture;
uniform vec3 vDirection;
varying vec2 uv;
void main() { gl_FragColor = textureCube(sTexture, vDirection); }
)";

// A shader that fails to compile shows up as a failed link. The caller owns the returned program.
GLuint Link(const char* fs)
{
    GLuint prog = glCreateProgram();
    for (auto [type, src] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, kVertex}, {GL_FRAGMENT_SHADER, fs}}) {
        GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        glAttachShader(prog, s);
        // The shader lives on while it is attached and goes away with the program.
        glDeleteShader(s);
    }
    // Takes effect only at the next link, so it must come before glLinkProgram; DrawQuad relies on
    // index 0.
    glBindAttribLocation(prog, 0, "vPosition");
    glLinkProgram(prog);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    EXPECT_TRUE(ok) << "read-back program";
    return prog;
}

// A quad over the viewport with the program, the texture on unit 0.
void DrawQuad(GLuint prog, GLenum target, GLuint texture, int iLevel, int w, int h, bool bOwnFilters)
{
    static const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    GLint savedViewport[4];
    glGetIntegerv(GL_VIEWPORT, savedViewport);
    glViewport(0, 0, w, h);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(prog);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(target, texture);
    GLint savedMin = 0, savedMag = 0, savedBase = 0, savedMax = 1000;
    if (!bOwnFilters) {
        glGetTexParameteriv(target, GL_TEXTURE_MIN_FILTER, &savedMin);
        glGetTexParameteriv(target, GL_TEXTURE_MAG_FILTER, &savedMag);
        glGetTexParameteriv(target, kBaseLevel, &savedBase);
        glGetTexParameteriv(target, kMaxLevel, &savedMax);
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // With base and maximum both at iLevel, only that level has to exist for the texture to be
        // complete.
        glTexParameteri(target, kBaseLevel, iLevel);
        glTexParameteri(target, kMaxLevel, iLevel);
    }
    glUniform1i(glGetUniformLocation(prog, "sTexture"), 0);
    // With no buffer bound, the pointer below is read as client memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);
    if (!bOwnFilters) {
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, savedMin);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, savedMag);
        glTexParameteri(target, kBaseLevel, savedBase);
        glTexParameteri(target, kMaxLevel, savedMax);
    }
    glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
}
} // namespace

std::vector<DWORD> ReadTextureLevel(GlContext& gl, unsigned int dwTexture, int iLevel, int w, int h,
                                    bool bOwnFilters)
{
    GLuint prog = Link(kFragment2D);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    DrawQuad(prog, GL_TEXTURE_2D, dwTexture, iLevel, w, h, bOwnFilters);
    // The program is still current, so GL only marks it and deletes it once another one is in use.
    glDeleteProgram(prog);
    std::vector<uint32_t> px = gl.ReadPixels(0, 0, w, h);
    return std::vector<DWORD>(px.begin(), px.end());
}

DWORD SampleCubeMap(GlContext& gl, unsigned int dwTexture, float x, float y, float z)
{
    GLuint prog = Link(kFragmentCube);
    glUseProgram(prog);
    // Uniforms go to the current program and stay with it, so the value survives the second
    // glUseProgram in DrawQuad.
    glUniform3f(glGetUniformLocation(prog, "vDirection"), x, y, z);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    DrawQuad(prog, GL_TEXTURE_CUBE_MAP, dwTexture, 0, 1, 1, false);
    glDeleteProgram(prog);
    return gl.ReadPixel(0, 0);
}

// The first byte ends up lowest: bytes 1, 2, 3 give 0xFF030201.
std::vector<DWORD> PackTexels(const BYTE* p, size_t nPixels, int nComponents)
{
    std::vector<DWORD> out(nPixels);
    for (size_t i = 0; i < nPixels; ++i, p += nComponents)
        out[i] = p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)(nComponents == 4 ? p[3] : 255) << 24);
    return out;
}
