/*
 * Moves the wireframe, texture and fog settings between the scene's ini file and the renderer's
 * state. Loading also applies the fog and sets a screen rectangle from OSEnv, whose size must be
 * known by then. Both directions do nothing without pSceneIni and must agree on the field order of
 * the fog line.
 */
#include <cstdio>

#include "Env.h"
#include "IniFile.h"
#include "RenderState.h"
#include "ScreenRect.h"
#include "ShaderPrograms.h"
#include "StringUtil.h"

static const char* const kSection = "Engine";

void LoadEngineSettings()
{
    if (!pSceneIni)
        return;
    // Starting from the current state lets the fields not read here pass through unchanged.
    tagRENDERSTATE copy;
    GetRenderState(&copy);
    copy.bWireframe = (DWORD)pSceneIni->GetInt(kSection, "Wireframe", 0);
    copy.bTexture = (DWORD)pSceneIni->GetInt(kSection, "Texture", 1);
    SetRenderState(&copy);
    // The copy does not carry the wireframe switch into the cache; without
    // this the next save would write back 0 whatever was read.
    RenderState.bWireframe = copy.bWireframe;

    char text[256];
    pSceneIni->GetString(kSection, "Fog", "", text, sizeof text);
    int on = 0, r = 0, g = 0, b = 0, a = 0;
    float start = 0, end = 0, density = 0;
    // All eight values or none: a missing or short line keeps the present fog.
    if (std::sscanf(text, "%d %f %f %f %d %d %d %d", &on, &start, &end, &density, &r, &g, &b, &a) == 8) {
        bFog = on ? 1 : 0;
        fFogStart = start;
        fFogEnd = end;
        fFogDensity = density;
        // Red goes in the lowest byte: 128 64 32 255 becomes 0xFF204080.
        dwFogColor = (DWORD)(r & 0xFF) | ((DWORD)(g & 0xFF) << 8) | ((DWORD)(b & 0xFF) << 16) |
                     ((DWORD)(a & 0xFF) << 24);
    }
    SetFog(bFog);
    float w = (float)OSEnv.dwWidth, h = (float)OSEnv.dwHeight;
    SetScreenRect(w / 2, h / 2, w, h, OSEnv.fAspect);
}

void SaveEngineSettings()
{
    if (!pSceneIni)
        return;
    pSceneIni->SetString(kSection, "Wireframe", RenderState.bWireframe ? "1" : "0");
    pSceneIni->SetString(kSection, "Texture", RenderState.bTexture ? "1" : "0");
    char text[256];
    // Four decimals are kept, so a density of 0.00004 is saved as 0.0000.
    StrFormat(text, sizeof text, "%d %.4f %.4f %.4f %d %d %d %d", bFog ? 1 : 0, fFogStart, fFogEnd, fFogDensity,
              (int)(dwFogColor & 0xFF), (int)((dwFogColor >> 8) & 0xFF), (int)((dwFogColor >> 16) & 0xFF),
              (int)(dwFogColor >> 24));
    pSceneIni->SetString(kSection, "Fog", text);
}
