#pragma once
// Builds GL ES 2 programs for rendering tests on the headless context.

// Compiles and links the two stages with "vPosition", "vColor0" and
// "vTexCoord0" at the engine's fixed attribute locations 0, 2 and 3. Returns
// the program, or 0 after reporting a test failure with the GL log.
unsigned LinkGlProgram(const char* szVertexShader, const char* szFragmentShader);
