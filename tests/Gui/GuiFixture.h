#pragma once
// The GUI on Mesa: a 200 x 100 screen with the demo data's programs and
// default font, a white texture, and solid-colour textures made under the
// names the elements ask for. Everything made is given back after each test.
#include <GLES2/gl2.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Draw2D.h"
#include "GlContext.h"
#include "Lighting.h"
#include "RenderState.h"
#include "ShaderPrograms.h"
#include "TextFixture.h"
#include "Texture.h"
#include "VirtualScreen.h"

class GuiFixture : public TextFixture {
protected:
    static constexpr int W = 200, H = 100;

    void SetUp() override
    {
        TextFixture::SetUp();
        savedEnv = OSEnv;
        gl = std::make_unique<GlContext>(W, H);
        ASSERT_TRUE(gl->Ok()) << gl->Error();
        RenderState = tagRENDERSTATE();
        pCurrentProgram = nullptr;
        LightingStack.iTop = -1;
        VirtualScreen = tagVIRTUALSCREEN();
        OSEnv.dwWidth = W;
        OSEnv.dwHeight = H;
        OSEnv.fAspect = (float)W / H;
        InitRendererDefaults();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glFrontFace(GL_CW);
        glEnable(GL_CULL_FACE);
        LoadShaders();
        ASSERT_NE(BasicProgram.dwProgram, 0u) << LogText();
        ASSERT_NE(SpriteProgram.dwProgram, 0u) << LogText();
        pWhiteTexture = MakeTexture("White", 1, 1, 0xFFFFFFFF);
        tagFONTINFO* font = LoadFont(kMini, 16, 512, 512, 1, 0, 0, 0);
        ASSERT_NE(font, nullptr) << LogText();
        SelectFont(font);
        Clear();
    }

    void TearDown() override
    {
        if (gl && gl->Ok()) {
            FreeFonts();
            while (TextureList.pFirst) {
                TextureList.pFirst->nRefCount = 1;
                ReleaseTexture(TextureList.pFirst);
            }
            for (tagPROGRAM* p : {&BasicProgram, &SkinningProgram, &TerrainProgram, &SpriteProgram})
                if (p->dwProgram)
                    glDeleteProgram(p->dwProgram);
        }
        pWhiteTexture = nullptr;
        for (tagPROGRAM* p : {&BasicProgram, &SkinningProgram, &TerrainProgram, &SpriteProgram})
            std::memset(p, 0, sizeof *p);
        pCurrentProgram = nullptr;
        RenderState = tagRENDERSTATE();
        VirtualScreen = tagVIRTUALSCREEN();
        OSEnv = savedEnv;
        TextFixture::TearDown();
        gl.reset();
    }

    // A w x h texture of one colour under the name (usage 0, as the elements load theirs).
    tagITEXINFO* MakeTexture(const std::string& name, int w, int h, DWORD colour)
    {
        std::vector<DWORD> px((size_t)w * h, colour);
        tagITEXINFO* t = CreateFilledTexture(GL_RGBA, w, h, 0, name.c_str(), px.data());
        EXPECT_NE(t, nullptr) << name;
        return t;
    }

    void Clear()
    {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // One pixel, y from the top.
    DWORD At(int x, int y) const { return gl->ReadPixelTop(x, y); }

    // Columns [left, right] and rows [top, bottom] of pixels that pass, y from the top.
    template <typename Pred> void InkBox(Pred pred, int& left, int& top, int& right, int& bottom) const
    {
        std::vector<uint32_t> up = gl->ReadPixels(0, 0, W, H);
        left = W, top = H, right = -1, bottom = -1;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (pred(up[(size_t)(H - 1 - y) * W + x])) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
    }

    std::unique_ptr<GlContext> gl;
    tagOSENV savedEnv;
};
