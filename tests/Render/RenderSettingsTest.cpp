/*
 * Loads and saves the engine settings through an ini table held in memory. The fixture points
 * pSceneIni at its own table, the tests fill that with text, and LoadEngineSettings carries the
 * values into RenderState, the fog globals and the GL clear colour. SaveEngineSettings goes the
 * other way, and Value reads back what it wrote.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstring>
#include <string>

#include "Env.h"
#include "IniFile.h"
#include "RenderFixture.h"
#include "RenderState.h"
#include "ScreenRect.h"
#include "ShaderPrograms.h"

namespace {

class RenderSettingsTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        pSceneIni = &ini;
    }
    // The global pointer is dropped before the fixture, and the table inside it, is destroyed.
    void TearDown() override
    {
        pSceneIni = nullptr;
        RenderTest::TearDown();
    }
    void Parse(const std::string& text) { ini.Parse(text.c_str(), (DWORD)text.size()); }
    // The default text cannot be mistaken for a saved value, so an absent key is told from an
    // empty one.
    std::string Value(const char* szKey)
    {
        char buf[256];
        ini.GetString("Engine", szKey, "<missing>", buf, sizeof buf);
        return buf;
    }
    static void ClearColour(float (&c)[4]) { glGetFloatv(GL_COLOR_CLEAR_VALUE, c); }

    CIniFile ini;
};

TEST_F(RenderSettingsTest, LoadTakesSwitchesAndFog)
{
    const struct {
        const char* szFog;
        DWORD bFogOn;
        float fClearRed; // the clear colour follows the fog only while it is on
    } cases[] = {
        {"0 0.5 0.9 2.0 255 128 0 255", 0, 0.0f},
        {"1 0.5 0.9 2.0 255 128 0 255", 1, 1.0f},
    };
    for (const auto& c : cases) {
        // Without this the keys of the first case would still be in the table for the second.
        ini.Clear();
        Parse(std::string("[Engine]\nWireframe=1\nTexture=0\nFog=") + c.szFog + "\n");
        RenderState.dwStateChanges = 0;
        LoadEngineSettings();
        EXPECT_EQ(RenderState.bWireframe, 1u);
        EXPECT_EQ(RenderState.bTexture, 0u);
        EXPECT_EQ(RenderState.dwStateChanges, 1u); // texturing; wireframe is never applied
        EXPECT_EQ(bFog, c.bFogOn);
        EXPECT_FLOAT_EQ(fFogStart, 0.5f);
        EXPECT_FLOAT_EQ(fFogEnd, 0.9f);
        EXPECT_FLOAT_EQ(fFogDensity, 2.0f);
        // The last four numbers are red, green, blue and alpha from the lowest byte up: 255, 128,
        // 0, 255 give 0xFF0080FF.
        EXPECT_EQ(dwFogColor, 0xFF0080FFu);
        float clear[4];
        ClearColour(clear);
        EXPECT_FLOAT_EQ(clear[0], c.fClearRed);
        EXPECT_FLOAT_EQ(clear[3], 1.0f);
        EXPECT_FLOAT_EQ(ScreenRect.fCenterX, kWidth / 2.0f);
        EXPECT_FLOAT_EQ(ScreenRect.fBottom, (float)kHeight);
        // Texturing is put back on so that the next case again has exactly one change to count.
        RenderState.bTexture = 1;
    }
}

TEST_F(RenderSettingsTest, MissingKeysGiveDefaultsAndKeepTheFog)
{
    Parse("[Other]\nWireframe=1\n");
    // Starts from the opposite of the default, to show that a missing key writes 1 and does not
    // merely keep the old value.
    RenderState.bTexture = 0;
    LoadEngineSettings();
    EXPECT_EQ(RenderState.bWireframe, 0u);
    EXPECT_EQ(RenderState.bTexture, 1u);
    EXPECT_EQ(bFog, 1u);
    EXPECT_FLOAT_EQ(fFogStart, 0.75f);
    EXPECT_EQ(dwFogColor, 0xFF000000u);

    Parse("[Engine]\nFog=1 0.5\n"); // too short: left as it was
    LoadEngineSettings();
    EXPECT_FLOAT_EQ(fFogStart, 0.75f);
}

TEST_F(RenderSettingsTest, SaveWritesTheCachedSwitchesAndFogAndLoadsBack)
{
    // Any nonzero switch is saved as 1, so the 7 does not survive the round trip.
    RenderState.bWireframe = 7;
    RenderState.bTexture = 0;
    // From the lowest byte up this is 16, 32, 255, 128, the order in which the fog line lists
    // them.
    dwFogColor = 0x80FF2010;
    SaveEngineSettings();
    EXPECT_EQ(Value("Wireframe"), "1");
    EXPECT_EQ(Value("Texture"), "0");
    EXPECT_EQ(Value("Fog"), "1 0.7500 1.0000 1.0000 16 32 255 128");

    // What was saved loads back as it stood.
    InitRendererDefaults();
    LoadEngineSettings();
    EXPECT_EQ(RenderState.bWireframe, 1u);
    EXPECT_EQ(RenderState.bTexture, 0u);
    EXPECT_EQ(dwFogColor, 0x80FF2010u);
}

TEST_F(RenderSettingsTest, NoTableNoChange)
{
    pSceneIni = nullptr;
    RenderState.bTexture = 0;
    LoadEngineSettings();
    SaveEngineSettings();
    EXPECT_EQ(RenderState.bTexture, 0u);
    // Value asks the fixture's table directly, so it still works with pSceneIni null and shows
    // that nothing was saved.
    EXPECT_EQ(Value("Texture"), "<missing>");
}

} // namespace
