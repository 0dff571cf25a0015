/*
 * Gives each particle test the same starting point in the globals that emitters draw with: GL
 * context, state cache, program, clock and random sequence. SetUp makes the context before any GL
 * call and then brings GL into line with the cached render state; TearDown frees GL objects while
 * the context still exists and puts the saved globals back. Tests reach the manager through
 * Manager(), draw, and then read pixels with LitBox or compare GL with the cache through
 * ExpectGLMatchesCache.
 */
#pragma once
// Particles on a real GL context: the demo data's textures and Basic
// program, a 2D bracket over the whole pbuffer, a game clock whose tick the
// test sets, fFI 1 and SeedRandom(1).
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstring>
#include <memory>
#include <vector>

#include "CameraSet.h"
#include "Draw2D.h"
#include "FontFixture.h"
#include "FrameFactor.h"
#include "GlContext.h"
#include "Lighting.h"
#include "MathLib.h"
#include "ParticleManager.h"
#include "RenderState.h"
#include "ShaderMaster.h"
#include "ShaderPrograms.h"
#include "Texture.h"
#include "Timer.h"

class ParticleFixture : public FontFixture {
protected:
    static constexpr int W = 128, H = 96;

    void SetUp() override
    {
        FontFixture::SetUp();
        gl = std::make_unique<GlContext>(W, H);
        ASSERT_TRUE(gl->Ok()) << gl->Error();
        // The cache and the program are globals that outlive a context, so names from an earlier
        // test's context must be wiped before they are taken for live ones.
        std::memset(&RenderState, 0, sizeof RenderState);
        std::memset(&BasicProgram, 0, sizeof BasicProgram);
        pCurrentProgram = nullptr;
        LightingStack.iTop = -1;
        // The values must follow the field order of the struct at the end of the class.
        saved = {OSEnv.dwWidth, OSEnv.dwHeight, OSEnv.bFrameLimit, fFI};
        OSEnv.dwWidth = W;
        OSEnv.dwHeight = H;
        OSEnv.bFrameLimit = 0;
        // One update is one frame unit, so a velocity of 3 moves a particle by 3 and its age grows
        // by exactly fDecay.
        fFI = 1.0f;
        InitRendererDefaults();
        InitMathGlobals();
        SeedRandom(1);
        pCamera = nullptr;
        timer = std::make_unique<CTimer>();
        timer->dwTick = 0;
        pTimer = timer.get();
        // GL as the state cache describes it, as the renderer's start leaves it.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Clockwise is the opposite of GL's own default, so without this line culling would drop
        // the faces meant to be seen.
        glFrontFace(GL_CW);
        glEnable(GL_CULL_FACE);
        ASSERT_TRUE(CShaderMaster::LinkProgram(&BasicProgram, kBasicVS, kBasicPS, "#define _VSL")) << LogText();
        SetCurrentProgram(&BasicProgram);
        const BYTE white[4] = {255, 255, 255, 255};
        // Multiplying by a single opaque white texel leaves a colour unchanged.
        pWhiteTexture = CreateFilledTexture(GL_RGBA, 1, 1, TEXUSAGE_GENERATED, "White", white);
        Clear();
    }

    void TearDown() override
    {
        // The manager holds textures and a vertex buffer, so it goes first, while the context is
        // alive.
        delete manager;
        manager = nullptr;
        // gtest runs TearDown even when an assertion ended SetUp early, so GL is touched only if
        // the context came up.
        if (gl && gl->Ok()) {
            ReleaseAndClear(pWhiteTexture);
            if (BasicProgram.dwProgram)
                glDeleteProgram(BasicProgram.dwProgram);
        }
        std::memset(&BasicProgram, 0, sizeof BasicProgram);
        // A later context may hand out the same texture names, and a stale entry could then pass
        // for a current binding.
        std::memset(RenderState.BoundTextures, 0, sizeof RenderState.BoundTextures);
        pCurrentProgram = nullptr;
        pTimer = nullptr;
        OSEnv.dwWidth = saved.dwWidth;
        OSEnv.dwHeight = saved.dwHeight;
        OSEnv.bFrameLimit = saved.bFrameLimit;
        fFI = saved.fFI;
        FontFixture::TearDown();
        gl.reset();
    }

    // Created on the first call, which must come after SetUp has made the context. The reference
    // holds until TearDown.
    CParticleManager& Manager()
    {
        if (!manager)
            manager = new CParticleManager();
        return *manager;
    }

    void Clear()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // The 2D bracket over the pbuffer, as the game's HUD drawing has it.
    void Begin2DScreen() { Begin2D(0.0f, (float)W, 0.0f, (float)H); }

    // The rectangle of pixels brighter than the threshold, y from the top;
    // right < left when there are none.
    struct Box {
        int left = W, top = H, right = -1, bottom = -1;
        bool Empty() const { return right < left; }
    };
    Box LitBox(int iThreshold = 0) const
    {
        Box b;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                uint32_t c = gl->ReadPixelTop(x, y);
                // The sum of three channels runs from 0 to 765 and alpha is left out. The
                // comparison is strict, so threshold 0 accepts a pixel with any colour at all.
                if ((int)(c & 0xFF) + (int)((c >> 8) & 0xFF) + (int)((c >> 16) & 0xFF) > iThreshold) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                }
            }
        return b;
    }

    // GL's blending, blend function, culling and depth mask agree with the cache.
    void ExpectGLMatchesCache() const
    {
        GLboolean blend = glIsEnabled(GL_BLEND), cull = glIsEnabled(GL_CULL_FACE), mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        const tagRENDERSTATE& r = RenderState;
        EXPECT_EQ(blend != GL_FALSE, r.dwBlendMode != BLEND_OFF);
        // dwFrontFace has two roles: zero means culling is off, and any other value is the GL
        // winding itself.
        EXPECT_EQ(cull != GL_FALSE, r.dwFrontFace != 0);
        // Only the low byte of bDepthWrite decides.
        EXPECT_EQ(mask != GL_FALSE, (r.bDepthWrite & 0xFF) != 0);
        // With blending off the function has no effect, so it is compared only for these two
        // modes.
        if (r.dwBlendMode == BLEND_ALPHA || r.dwBlendMode == BLEND_ADD) {
            GLint src = 0, dst = 0;
            glGetIntegerv(GL_BLEND_SRC_RGB, &src);
            glGetIntegerv(GL_BLEND_DST_RGB, &dst);
            EXPECT_EQ(src, GL_SRC_ALPHA);
            EXPECT_EQ(dst, r.dwBlendMode == BLEND_ALPHA ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
        }
        if (r.dwFrontFace) {
            GLint face = 0;
            glGetIntegerv(GL_FRONT_FACE, &face);
            EXPECT_EQ((DWORD)face, r.dwFrontFace);
        }
    }

    std::unique_ptr<GlContext> gl;
    std::unique_ptr<CTimer> timer;
    CParticleManager* manager = nullptr;
    struct {
        DWORD dwWidth, dwHeight, bFrameLimit;
        float fFI;
    } saved = {};
};
