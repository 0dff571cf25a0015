#pragma once
// The renderer started for real on a headless GL context over the demo data
// (shaders, default textures, the default font), with an input state for the
// pointer; shut down after each test.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstring>
#include <memory>
#include <vector>

#include "FontFixture.h"
#include "GlContext.h"
#include "Input.h"
#include "Lighting.h"
#include "RenderState.h"
#include "Renderer.h"
#include "StringUtil.h"
#include "RendererHooks.h"
#include "ShaderPrograms.h"
#include "Text.h"
#include "Texture.h"

class RendererFixture : public FontFixture {
protected:
    // The screen size; a subclass may change it before SetUp.
    int iWidth = 640, iHeight = 400;

    void SetUp() override
    {
        FontFixture::SetUp();
        gl = std::make_unique<GlContext>(iWidth, iHeight);
        ASSERT_TRUE(gl->Ok()) << gl->Error();
        savedEnv = OSEnv;
        savedDefaults = FontDefaults;
        std::memset(&RenderState, 0, sizeof RenderState);
        pCurrentProgram = nullptr;
        LightingStack.iTop = -1;
        OSEnv.dwWidth = (DWORD)iWidth;
        OSEnv.dwHeight = (DWORD)iHeight;
        OSEnv.fAspect = (float)iWidth / (float)iHeight;
        StrCopy(OSEnv.szLangCode, "en");
        InstallRendererHooks();
        InitRendererDefaults();
        ASSERT_EQ(InitRenderer(), 1) << LogText();
        bStarted = true;
        pInput = new CInput;
    }

    void TearDown() override
    {
        delete pInput;
        pInput = nullptr;
        if (bStarted)
            ShutdownRenderer();
        FontList.RemoveAll();
        FontDefaults = savedDefaults;
        SetTextScale(1);
        SetTextFlags(0);
        for (tagPROGRAM* p : {&BasicProgram, &SpriteProgram, &SkinningProgram})
            std::memset(p, 0, sizeof *p);
        pCurrentProgram = nullptr;
        OSEnv = savedEnv;
        gl.reset();
        FontFixture::TearDown();
    }

    void Clear(float r = 0, float g = 0, float b = 0)
    {
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // Packed 0xAABBGGRR, y counted from the top row.
    uint32_t At(int x, int y) const { return gl->ReadPixelTop(x, y); }

    std::unique_ptr<GlContext> gl;
    tagOSENV savedEnv;
    tagFONTDEFAULTS savedDefaults;
    bool bStarted = false;
};

// Channels of a packed colour.
inline int R(uint32_t c) { return c & 0xFF; }
inline int G(uint32_t c) { return (c >> 8) & 0xFF; }
inline int B(uint32_t c) { return (c >> 16) & 0xFF; }
// Within a few steps per channel (16-bit targets and blending round).
inline ::testing::AssertionResult NearColour(uint32_t got, uint32_t want, int tolerance = 6)
{
    for (int shift : {0, 8, 16}) {
        int a = (int)((got >> shift) & 0xFF), b = (int)((want >> shift) & 0xFF);
        if (a - b > tolerance || b - a > tolerance)
            return ::testing::AssertionFailure() << std::hex << "0x" << got << " is not near 0x" << want;
    }
    return ::testing::AssertionSuccess();
}
