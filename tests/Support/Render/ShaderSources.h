#pragma once
// The demo data's shader sources and every define head the engine can put in
// front of them, for the tests that compile them.
#include <string>
#include <vector>

struct ShaderProgramFiles {
    const char* szVertex;   // under Data/Shaders/
    const char* szFragment;
    bool bBloom;            // linked once per pass with the bloom shader's prefix
};

// The four standard programs and the bloom passes.
const std::vector<ShaderProgramFiles>& ShaderPrograms();

// <source tree>/TBKN/Droid/assets/ (the base folder of the demo data).
std::string DemoAssetsDir();

// The render-state switches that add defines to every compiled shader.
struct ShaderSwitches {
    bool bInstancing, bNoLight, bNoSpecular, bFresnel, bFog, bAlphaKill;
};
// All 64 combinations.
std::vector<ShaderSwitches> AllShaderSwitches();

// The prefixes the engine passes: "#define _VSL" and "#define _PSL" for the
// standard programs, the bloom shader's define text and its pass defines for
// passes 1 to 4.
std::vector<std::string> ShaderPrefixes(bool bBloom);
