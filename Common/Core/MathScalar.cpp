// Scalars, colours, the random generator, easing curves and rectangles.
#include <cmath>
#include <cstdint>

#include "MathLib.h"

// The generator's entire state: setting the same seed replays the same sequence.
DWORD dwRandomSeed = 1;

float GetAbs(float x) { return std::fabs(x); }

// With equal input bounds the quotient is infinite or NaN, and the clamp turns it into one of the
// output ends. Remapping 15 from 10..20 to 0..100 has f = 0.5 and gives 50.
float RemapClamped(float x, float fInLo, float fInHi, float fOutLo, float fOutHi)
{
    float f = (x - fInLo) / (fInHi - fInLo);
    if (!(f > 0.0f)) // NaN counts as 0 too
        f = 0.0f;
    else if (f > 1.0f)
        f = 1.0f;
    return fOutLo + (fOutHi - fOutLo) * f;
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

float BilinearMix(float a, float b, float c, float d, float u, float v)
{
    return a * (1.0f - u) * (1.0f - v) + b * u * (1.0f - v) + c * (1.0f - u) * v + d * u * v;
}

// Below m a cubic starts flat at n and meets the line y = x at m with equal value and slope, so
// there is no kink. For m = 4, n = 1, x = 2, r is 0.5 and the result is 1 + 1.25 - 0.25 = 2.
float EaseToIdentity(float x, float m, float n)
{
    if (x >= m)
        return x;
    float r = x / m;
    return n + r * r * (2.0f * m - 3.0f * n) + r * r * r * (2.0f * n - m);
}

// Smooth bump of height 1 at c that reaches 0 at distance w. With w = 2 and a distance of 1, d
// becomes 0.5 and the result is 0.5.
float CubicFalloff(float x, float c, float w)
{
    float d = std::fabs(x - c);
    if (d > w)
        return 0.0f;
    if (d == 0.0f) // also keeps a zero width from dividing 0 by 0
        return 1.0f;
    d /= w;
    return 1.0f - (3.0f - 2.0f * d) * d * d;
}

// Is 0 at a * b = 0, peaks at 1 when the product is 1, then decays.
float ImpulseCurve(float a, float b)
{
    float h = a * b;
    return h * std::exp(1.0f - h);
}

float ExpFalloff(float x, float k, float n) { return std::exp(-k * std::pow(x, n)); }

BYTE FloatToByte(float x)
{
    // The fraction is cut off, and values outside 0..1 wrap instead of clamping: 0.5 gives 127,
    // while 2.0 gives 510, whose low byte is 254.
    float f = x * 255.0f;
    // Out of the 32-bit range (and NaN) gives the x86 "indefinite" integer,
    // whose low byte is 0, instead of an undefined conversion.
    if (!(f > -2147483648.0f && f < 2147483648.0f))
        return 0;
    return (BYTE)(uint32_t)(int32_t)f;
}

float ByteToFloat(BYTE b) { return b / 255.0f; }

// Red sits in the lowest byte and alpha in the highest: 0xFF000080 has r = 128 / 255 and a = 1.
void BytesToColor(DWORD dwColor, tagCOLOR& out)
{
    out.r = ByteToFloat((BYTE)dwColor);
    out.g = ByteToFloat((BYTE)(dwColor >> 8));
    out.b = ByteToFloat((BYTE)(dwColor >> 16));
    out.a = ByteToFloat((BYTE)(dwColor >> 24));
}

void ColorToBytes(const tagCOLOR& c, DWORD& out)
{
    out = PackColor(FloatToByte(c.r), FloatToByte(c.g), FloatToByte(c.b), FloatToByte(c.a));
}

// ---- random numbers ---------------------------------------------------------

void SeedRandom(DWORD dwSeed) { dwRandomSeed = dwSeed; }

// A linear congruential step that relies on unsigned wraparound. The result comes from bits 16 to
// 30 because the low bits of such a generator repeat after short periods. Seed 1 yields 16838
// first.
int RandomInt()
{
    dwRandomSeed = dwRandomSeed * 1103515245u + 12345u;
    return (int)((dwRandomSeed >> 16) & 0x7FFF);
}

// Both 0 and 1 can occur, since the divisor is the largest value RandomInt returns.
float RandomFloat() { return (float)(RandomInt() / 32767.0); }

// ---- easing -----------------------------------------------------------------

float Ease(const tagTWEEN& tween, DWORD dwType)
{
    const float s = tween.fStart;
    const float d = tween.fEnd - tween.fStart;
    const DWORD dwCurve = dwType & 0xFFFF;
    // If several mode flags are set, in wins over out, and out over in-out. Linear needs no mode.
    const bool bIn = (dwType & EASE_IN) != 0;
    const bool bOut = !bIn && (dwType & EASE_OUT) != 0;
    const bool bInOut = !bIn && !bOut && (dwType & EASE_INOUT) != 0;
    const bool bKnown = dwCurve == EASE_QUAD || dwCurve == EASE_CUBIC || dwCurve == EASE_SINE ||
                        dwCurve == EASE_EXPO;
    if (dwCurve != EASE_LINEAR && !(bKnown && (bIn || bOut || bInOut)))
        return d; // unknown curve or mode: the change itself, as callers have always seen
    if (tween.fDuration == 0.0f)
        return tween.fEnd; // a tween without length is already over
    // Time is not clamped, so a time beyond the duration runs past the end value on the linear
    // curve.
    const float f = tween.fTime / tween.fDuration;
    // Runs from 0 to 2; in-out curves switch halves at 1, where both halves give s + d / 2.
    const float g = tween.fTime / (tween.fDuration / 2.0f);

    switch (dwCurve) {
    case EASE_LINEAR:
        return s + d * f;
    case EASE_QUAD:
        if (bIn)
            return s + d * f * f;
        if (bOut)
            return s - d * f * (f - 2.0f);
        if (g < 1.0f)
            return s + d / 2.0f * g * g;
        {
            float h = g - 1.0f;
            return s - d / 2.0f * (h * (h - 2.0f) - 1.0f);
        }
    case EASE_CUBIC:
        if (bIn)
            return s + d * f * f * f;
        if (bOut) {
            float h = f - 1.0f;
            return s + d * (h * h * h + 1.0f);
        }
        if (g < 1.0f)
            return s + d / 2.0f * g * g * g;
        {
            float h = g - 2.0f;
            return s + d / 2.0f * (h * h * h + 2.0f);
        }
    case EASE_SINE:
        if (bIn)
            return s + d * (1.0f - std::cos(f * MATH_HALF_PI));
        if (bOut)
            return s + d * std::sin(f * MATH_HALF_PI);
        return s + d / 2.0f * (1.0f - std::cos(MATH_PI * tween.fTime / tween.fDuration));
    // The exponential never quite meets its ends: easing in from 0 to 100 starts at 100 / 1024,
    // about 0.1.
    default: // EASE_EXPO
        if (bIn)
            return s + d * std::exp2(10.0f * (f - 1.0f));
        if (bOut)
            return s + d * (1.0f - std::exp2(-10.0f * f));
        if (g < 1.0f)
            return s + d / 2.0f * std::exp2(10.0f * (g - 1.0f));
        return s + d / 2.0f * (2.0f - std::exp2(-10.0f * (g - 1.0f)));
    }
}

// ---- rectangles -------------------------------------------------------------

void SetRectF(tagRECTF& r, float left, float top, float right, float bottom)
{
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
}

void OffsetRectF(tagRECTF& r, float dx, float dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

// Each side moves, so the width grows by 2 * dx. Negative amounts shrink the rectangle, and once
// its sides cross, PointInRectF finds no point in it.
void InflateRectF(tagRECTF& r, float dx, float dy)
{
    r.left -= dx;
    r.right += dx;
    r.top -= dy;
    r.bottom += dy;
}

// Empty rectangles get no special treatment: joining {10, 10, 20, 20} with {0, 0, 0, 0} gives {0,
// 0, 20, 20}. The local copy lets out be a or b.
int UnionRect(tagRECT& out, const tagRECT& a, const tagRECT& b)
{
    tagRECT u;
    u.left = a.left < b.left ? a.left : b.left;
    u.top = a.top < b.top ? a.top : b.top;
    u.right = a.right > b.right ? a.right : b.right;
    u.bottom = a.bottom > b.bottom ? a.bottom : b.bottom;
    out = u;
    return 1;
}

// Left and top edges are inside, right and bottom are not, so a point on the seam of two adjoining
// rectangles belongs to just one.
bool PointInRect(const tagPOINT& pt, const tagRECT& r)
{
    return r.left <= pt.x && pt.x < r.right && r.top <= pt.y && pt.y < r.bottom;
}

bool PointInRectWH(const tagPOINT& pt, int x, int y, int w, int h)
{
    // 64-bit edges: x + w must not overflow.
    return x <= pt.x && pt.x < (int64_t)x + w && y <= pt.y && pt.y < (int64_t)y + h;
}

bool PointInRectF(const tagVECTOR2& pt, const tagRECTF& r)
{
    return r.left <= pt.x && pt.x < r.right && r.top <= pt.y && pt.y < r.bottom;
}

bool PointInRectFWH(const tagVECTOR2& pt, float x, float y, float w, float h)
{
    tagRECTF r = {x, y, x + w, y + h};
    return PointInRectF(pt, r);
}
