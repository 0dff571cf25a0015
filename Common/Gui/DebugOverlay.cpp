/*
 * Turns the renderer, timing, input and memory counters into text and draws it, together with a
 * view of one chosen texture. DrawDebugOverlay reads the two switches in OSEnv independently, so
 * text and texture can appear alone or together. The formatters only read global state; the
 * drawing code changes the font, fog and render state and puts them back before it returns.
 */
#include "DebugOverlay.h"

#include "App.h"
#include "Draw2D.h"
#include "Env.h"
#include "FrameFactor.h"
#include "Input.h"
#include "MemoryManager.h"
#include "RenderState.h"
#include "ShaderPrograms.h"
#include "StringUtil.h"
#include "Text.h"
#include "Texture.h"
#include "Timer.h"

namespace {

// Red is the lowest byte and alpha the highest: red and green are full here, blue is 0.
constexpr DWORD OVERLAY_YELLOW = 0xFF00FFFF;
constexpr float THUMBNAIL_SIDE = 256.0f;
constexpr float THUMBNAIL_MARGIN = 8.0f;

void FormatShort(char* szOut, size_t cap)
{
    const tagRENDERSTATE& r = RenderState;
    // Without an input object the defaults of this one are printed, which spares a null test for
    // every field below.
    static const CInput kNoInput;
    const CInput& in = pInput ? *pInput : kNoInput;
    const tagPADSTATE& pad = in.Pad;
    double seconds = pTimer && pTimer->dwRate ? (double)pTimer->dwTick / pTimer->dwRate : 0.0;
    StrFormat(szOut, cap,
              "fps: %.2f, fFI: %.4f, tris: %d, tps: %d\nKeys: %08x\nPnt: %d%d%d%d%d (%d, %d) (%d %d) (%d %d) (%d %d)\n"
              "Delta: (%.2f %.2f) (%.2f %.2f)\nScale: %.2f\nPad: (%.2f, %.2f) (%.2f, %.2f, %.2f, %.2f)\n"
              "Acc: (%.2f, %.2f %.2f)\nTime: %.2f",
              fFps, fFI, (int)r.dwTriangles, (int)((float)r.dwTriangles * fFps), pad.dwButtons, (int)in.bDown,
              (int)in.bPressed, (int)in.bReleased, (int)in.B.bDown, (int)in.bDoubleTap, in.ptPos.x, in.ptPos.y,
              in.ptPress.x, in.ptPress.y, in.ptDelta.x, in.ptDelta.y, in.B.ptPos.x, in.B.ptPos.y, in.vInertia.x,
              in.vInertia.y, in.B.vInertia.x, in.B.vInertia.y, in.fZoom, pad.fStickX, pad.fStickY, pad.vPad.x,
              pad.vPad.y, pad.vPad.z, pad.fPadLength, pad.vAccel.x, pad.vAccel.y, pad.vAccel.z, seconds);
}

// A share of the frame interval; 0 while the rate is unknown.
double PercentOfFrame(long long llMicros)
{
    // A frame lasts 1e6 / fFps microseconds, so the share in percent is llMicros * fFps / 1e4:
    // 8000 microseconds at 60 fps give 48.
    return fFps > 0.0f ? (double)llMicros * (double)fFps / 1e4 : 0.0;
}

void FormatLong(char* szOut, size_t cap)
{
    const tagRENDERSTATE& r = RenderState;
    const tagFRAMESTATS& f = LastFrameStats;
    const CMemoryManager* mem = GetMemoryStats();
    const double mb = 1048576.0;
    long long main = (long long)f.llMain, flip = (long long)f.llFlip;
    // The arguments must follow the format in order and type: the casts match the counters to %d
    // and the times to %lld, and dividing by the double mb makes the byte counts fit %.3f.
    StrFormat(szOut, cap,
              "fps: %.2f, fFI: %.4f\nallocs: %d\ntris: %d\ntris per second: %d\nmatrices: %d %d %d\nt changes: %d\n"
              "m changes: %d\ns changes: %d\nl changes: %d\nt data: %d\ngen: %.3f/%.3f\nmain: %lld (%.1f%%)\n"
              "flip: %lld (%.1f%%)\nmisc: %d %d %d %lld %lld",
              fFps, fFI, f.iAllocs, (int)r.dwTriangles, (int)((float)r.dwTriangles * fFps), (int)r.dwWorldChanges,
              (int)r.dwViewChanges, (int)r.dwProjChanges, (int)r.dwTextureChanges, (int)r.dwMaterialChanges,
              (int)r.dwStateChanges, (int)r.dwLightingChanges, (int)r.dwTextureBytes, mem->dwStats[0] / mb,
              mem->dwLimitA / mb, main, PercentOfFrame(main), flip, PercentOfFrame(flip), f.iMisc[0], f.iMisc[1],
              f.iMisc[2], (long long)f.llMisc[0], (long long)f.llMisc[1]);
}

void DrawTextureViewer(int n)
{
    // n counts from 1. An index without a texture draws nothing and leaves the state alone.
    tagITEXINFO* t = GetTextureByIndex(n - 1);
    if (!t)
        return;
    SetFog(0);
    BindTexture(0, t);
    // These textures are shown with v running from sv to 0 instead of 0 to sv, which turns the
    // picture over. Blending is switched off for them, so their alpha does not fade the picture.
    const bool flipped = IsRenderTarget(t) || (t->dwUsage & TEXUSAGE_GENERATED);
    tagRENDERSTATE saved = RenderState, state = RenderState;
    if (flipped) {
        state.dwBlendMode = BLEND_OFF;
        SetRenderState(&state);
    }
    const float su = t->fUVScaleX, sv = t->fUVScaleY;
    const float v0 = flipped ? sv : 0.0f, v1 = flipped ? 0.0f : sv;
    const float sw = (float)OSEnv.dwWidth, sh = (float)OSEnv.dwHeight;
    if (OSEnv.iShowInfo == 3) {
        DrawRectDepth(0.0f, 0.0f, 0.1f, sw, sh, 0.0f, v0, su, v1, 0xFFFFFFFF, RECTDEPTH_NO_TEST);
    } else {
        float usedW = (float)t->iWidth * su, usedH = (float)t->iHeight * sv;
        // The shape follows the part of the texture in use, not its full size: 512x256 with scales
        // of 0.5 and 1 uses 256x256, so the aspect is 1 and the thumbnail 256x256. A used height
        // of 0 falls back to 1 instead of dividing by it.
        float aspect = usedH > 0.0f ? usedW / usedH : 1.0f;
        float w = THUMBNAIL_SIDE * aspect, h = THUMBNAIL_SIDE;
        DrawRectDepth(sw - THUMBNAIL_MARGIN - w, sh - THUMBNAIL_MARGIN - h, 0.1f, w, h, 0.0f, v0, su, v1, 0xFFFFFFFF,
                      RECTDEPTH_NO_TEST);
    }
    if (flipped)
        SetRenderState(&saved);
    SetFog(bFog);
}

} // namespace

void FormatDebugOverlay(int iMode, char* szOut, size_t cap)
{
    if (iMode == 1)
        FormatShort(szOut, cap);
    else
        FormatLong(szOut, cap);
}

void DrawDebugOverlay()
{
    if (OSEnv.iShowInfo > 0) {
        char text[1024];
        FormatDebugOverlay(OSEnv.iShowInfo, text, sizeof text);
        tagFONTINFO* font = pCurFont;
        SelectFont(nullptr);
        DrawText(0.0f, 0.0f, 0.0f, OVERLAY_YELLOW, text);
        SelectFont(font);
    }
    if (OSEnv.iShowTexture > 0)
        DrawTextureViewer(OSEnv.iShowTexture);
}
