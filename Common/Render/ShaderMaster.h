#pragma once
// CShaderMaster (pShaderMaster): turns GLSL ES source files into shaders and
// linked programs and keeps the shader objects, found by their feature flags.
#include "ShaderFlags.h"
#include "Types.h"

class CShaderMaster {
public:
    // "#define " lines of the flags, table walked from the last entry, then
    // "\r\n\r\n"; one static buffer that the next call overwrites.
    static char* GetDefines(DWORD dwFlags);
    // "SHADERF_..." names joined by " | " for messages; a second static buffer.
    static char* GetFlagNames(DWORD dwFlags);
};
