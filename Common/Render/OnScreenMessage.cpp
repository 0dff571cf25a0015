/*
 * Holds one formatted message and draws it through the renderer's text hook until its time runs
 * out. Showing a message overwrites the text and start time; drawing checks the age first, then
 * borrows the render state and puts it back.
 */
#include "OnScreenMessage.h"

#include <cstdarg>

#include "Env.h"
#include "MathLib.h"
#include "RenderState.h"
#include "Renderer.h"
#include "StringUtil.h"
#include "Timer.h"

tagONSCREENMESSAGE OnScreenMessage;

void ShowOnScreenMessage(const char* szFormat, ...)
{
    va_list args;
    va_start(args, szFormat);
    StrFormatV(OnScreenMessage.szText, sizeof(OnScreenMessage.szText), szFormat ? szFormat : "", args);
    va_end(args);
    OnScreenMessage.bActive = 1;
    OnScreenMessage.fStart = GetTimeSeconds();
}

void DrawOnScreenMessage()
{
    if (!OnScreenMessage.bActive)
        return;
    float t = GetTimeSeconds() - OnScreenMessage.fStart;
    // During text entry the message stays (fading towards nothing) so that
    // a hint about the entry is not lost while the player types.
    if (t > ONSCREEN_MESSAGE_SECONDS && !OSEnv.bTextInput) {
        OnScreenMessage.bActive = 0;
        return;
    }
    // The saved copy is restored at the end, so the changes below last only for this text.
    tagRENDERSTATE saved, state;
    GetRenderState(&saved);
    state = saved;
    state.dwBlendMode = BLEND_ADD;
    state.bDepthTest = 0;
    state.bDepthWrite = 0;
    state.bWireframe = 0;
    state.bTexture = 1;
    SetRenderState(&state);
    // White, with the curve's value in the top byte as alpha: a byte of 0x80 gives 0x80FFFFFF.
    DWORD colour = 0x00FFFFFFu | (DWORD)FloatToByte(ImpulseCurve(t, 2.0f)) << 24;
    if (RendererHooks.pfnDrawOnScreenText)
        RendererHooks.pfnDrawOnScreenText(OnScreenMessage.szText, colour);
    SetRenderState(&saved);
}
