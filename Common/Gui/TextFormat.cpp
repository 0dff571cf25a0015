/*
 * Formats text into fixed stack buffers, converts positions to the pixel coordinates DrawText
 * takes, and draws the on-screen message. Longer text is limited by the buffer size passed to the
 * formatter.
 */
#include "TextFormat.h"

#include <cstdarg>

#include "Env.h"
#include "MessageBox.h"
#include "ScreenRect.h"
#include "StringUtil.h"
#include "Text.h"

namespace {
constexpr int FORMAT_BYTES = 2048;
}

void DrawTextAt(float fx, float fy, float z, DWORD dwColour, const char* szFormat, ...)
{
    char text[FORMAT_BYTES];
    va_list args;
    va_start(args, szFormat);
    StrFormatV(text, sizeof text, szFormat ? szFormat : "", args);
    va_end(args);
    DrawText(fx * (float)OSEnv.dwWidth, fy * (float)OSEnv.dwHeight, z, dwColour, text);
}

void DrawTextAtPoint(float x, float y, float z, int, const char* szFormat, ...)
{
    char text[FORMAT_BYTES];
    va_list args;
    va_start(args, szFormat);
    StrFormatV(text, sizeof text, szFormat ? szFormat : "", args);
    va_end(args);
    // Here y counts up from the bottom: 100 on a screen 720 high is drawn at 620.
    DrawText(x, (float)OSEnv.dwHeight - y, z, 0xFFFFFFFF, text);
}

int GetTextSizeOf(const char* szText, int* pSize)
{
    return GetTextSize(szText, pSize);
}

void WrapTextTo(char* szText, float fWidth)
{
    WrapText(szText, fWidth);
}

void DrawOnScreenText(const char* szText, DWORD dwColour)
{
    SelectFont(MessageBoxStyle.pFont);
    float size[2];
    MeasureText(szText, size, false);
    // Leaves a quarter of the text height below it: bottom 720 and height 20 give y 695.
    DrawText((ScreenRect.fRight - size[0]) / 2, ScreenRect.fBottom - 1.25f * size[1], 0.0f, dwColour, szText);
    SelectFont(nullptr);
}
