/*
 * Draws complete frames outside the normal render path to show loading progress. A show call loads
 * the two pictures and draws at 0; the loader then sets fLoadingProgress and calls
 * DrawLoadingScreen, and hiding draws a full bar and releases the pictures.
 */
#include "LoadingScreen.h"

#include "Draw2D.h"
#include "Env.h"
#include "RenderState.h"
#include "Renderer.h"
#include "ShaderPrograms.h"
#include "Text.h"
#include "TextFormat.h"
#include "TextTable.h"
#include "Texture.h"

float fLoadingProgress;

static tagITEXINFO* pProgressTexture;
static tagITEXINFO* pLoadingPicture;

// The picture's side, and how far its corner lies in from the screen's.
static constexpr float kSide = 128.0f;

void DrawLoadingScreen()
{
    if (!pProgressTexture)
        return;
    BeginFrame(0);
    BeginScene();
    tagRENDERSTATE saved, state;
    GetRenderState(&saved);
    state = saved;
    state.bDepthTest = 0;
    SetRenderState(&state);
    SetFog(0);

    float w = (float)OSEnv.dwWidth, h = (float)OSEnv.dwHeight;
    // On a 1024 wide screen the picture spans 768 to 896, one side length in from the right and
    // from the top.
    float x = w - 2.0f * kSide, y = kSide;
    Begin2D(0.0f, w, 0.0f, h);
    DrawTexturedRect(pLoadingPicture, x, y, kSide, kSide, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFF);
    float barY = y + kSide + 4.0f;
    DrawTexturedRect(pProgressTexture, x, barY, kSide, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0x40FFFFFF);
    float done = fLoadingProgress < 0.0f ? 0.0f : fLoadingProgress > 1.0f ? 1.0f : fLoadingProgress;
    // Width and texture range both follow the progress, so the bar is uncovered, not stretched:
    // 0.5 draws 64 pixels with half the texture.
    DrawTexturedRect(pProgressTexture, x, barY, done * kSide, 1.0f, 0.0f, 0.0f, done, 1.0f, 0xFFFFFFFF);
    char text[1024];
    SetTextScale(0.7f);
    DrawTextAt(x / w, (barY + 4.0f) / h, 0.0f, 0xFFFFFFFF, "%s", LookupText("IDS_LOADING", 1, text, sizeof(text)));
    SetTextScale(1.0f);
    End2D();

    // Render state and fog go back to their earlier settings before the frame ends.
    SetRenderState(&saved);
    SetFog(bFog);
    EndScene();
    PresentFrame();
}

void ShowLoadingScreenFor(const char* szPicture)
{
    pProgressTexture = LoadTexture("data/res/tex/progress.tga", 0);
    pLoadingPicture = LoadTexture(szPicture, 0);
    fLoadingProgress = 0.0f;
    DrawLoadingScreen();
}

void ShowLoadingScreen(int bAlternate)
{
    ShowLoadingScreenFor(bAlternate ? "data/res/tex/loadn.tga" : "data/res/tex/loadm.tga");
}

void HideLoadingScreen()
{
    fLoadingProgress = 1.0f;
    DrawLoadingScreen();
    ReleaseTexture(pProgressTexture);
    ReleaseTexture(pLoadingPicture);
    // Null pointers turn later DrawLoadingScreen calls into no-ops.
    pProgressTexture = pLoadingPicture = nullptr;
}
