#pragma once
// A headless GL context with the renderer's globals reset to their start-up
// defaults and GL holding what the state cache says, plus a minimal program
// with the engine's attribute locations and a white texture.
#include <gtest/gtest.h>

#include <memory>

#include "GlContext.h"
#include "Program.h"
#include "Texture.h"

// Links "vPosition", "vColor0", "vTexCoord0" at their fixed locations;
// gl_Position = mProjection x mWorldView x position, colour = texture x vertex colour.
// Fills every location the record names that the program has; 0 program on failure.
tagPROGRAM LinkTestProgram();
void DeleteTestProgram(tagPROGRAM& prog);

// A texture record over w x h tight pixels, nearest filtering, clamped edges;
// the caller deletes its dwGLName.
tagITEXINFO MakeTestTexture(DWORD dwFormat, int w, int h, const void* pPixels);

// GL state as the cache describes it (what the renderer's start does).
void PushCacheToGL();

class RenderTest : public testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 64;

    void SetUp() override;
    void TearDown() override;

    // Begin2D over the whole pbuffer with the test program current.
    void Begin2DScreen();

    std::unique_ptr<GlContext> gl;
    tagPROGRAM prog = {};
    tagITEXINFO white = {};
};
