/*
 * Checks the scalar helpers, colour packing, easing curves and rectangle tests, mostly through
 * tables of inputs and expected results. Random numbers are compared with a fixed sequence, so
 * each check there starts by seeding. The colour tests rely on the same truncating float-to-byte
 * rule that has its own test, and the easing tests share one tween that is copied for each call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MathLib.h"

TEST(MathScalar, RandomIntFollowsTheSeedSequence)
{
    SeedRandom(1);
    // Both the values and their order are pinned, so a change to the generator shows here even if
    // its output still looks random.
    const int expected[] = {16838, 5758, 10113, 17515};
    for (int e : expected)
        EXPECT_EQ(RandomInt(), e);

    SeedRandom(0xFFFFFFFFu); // the seed wraps at 32 bits
    for (int i = 0; i < 1000; ++i) {
        int r = RandomInt();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
    // Seeding again makes RandomFloat use the first number of the sequence, 16838. The divisor is
    // 32767, the largest integer allowed above, so a result of exactly 1 is possible.
    SeedRandom(1);
    EXPECT_FLOAT_EQ(RandomFloat(), 16838 / 32767.0f);
}

TEST(MathScalar, FloatToByteKeepsTheLowEightBits)
{
    // The value is scaled by 255, cut towards zero and reduced to its low eight bits, so it wraps
    // instead of saturating. 0.5 gives 127.5 and then 127; 1.01 gives 257 and then 1; -0.01 gives
    // -2 and then 254. NaN, infinities and values far outside the integer range give 0.
    struct Case {
        float x;
        int expected;
    } cases[] = {
        {1.0f, 255}, {0.5f, 127}, {0.0f, 0},     {1.01f, 1},      {-0.01f, 254},
        {2.0f, 254}, {-1.0f, 1},  {1e30f, 0},    {-1e30f, 0},     {NAN, 0},
        {INFINITY, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToByte(c.x), c.expected) << "x = " << c.x;
}

TEST(MathScalar, CurvesAndMixes)
{
    // Some rows worked out: remapping 0.5 from 0.25..1 to 10..40 is a third of the way, so 20. The
    // falloff at 4 around centre 3 with width 2 is at s = 0.5, where 1 - s * s * (3 - 2 * s) is
    // 0.5. The impulse is h * exp(1 - h) with h the product of its arguments, so it peaks at 1
    // when h is 1, and h = 5 gives 5 * exp(-4).
    struct Case {
        const char* name;
        // The calls run while the table is being built, so got already holds a result when the
        // loop starts.
        float got, expected;
    } cases[] = {
        {"remap inside", RemapClamped(0.5f, 0.25f, 1.0f, 10, 40), 20},
        {"remap below", RemapClamped(0.0f, 0.25f, 1.0f, 10, 40), 10},
        {"remap above", RemapClamped(2.0f, 0.25f, 1.0f, 10, 40), 40},
        {"remap falling", RemapClamped(0.875f, 0.75f, 1.0f, 1, 0), 0.5f},
        {"remap empty range", RemapClamped(3.0f, 3.0f, 3.0f, 10, 40), 10}, // 0/0 counts as 0
        {"lerp", Lerp(2, 6, 0.25f), 3},
        {"bilinear a", BilinearMix(1, 2, 3, 4, 0, 0), 1},
        {"bilinear b", BilinearMix(1, 2, 3, 4, 1, 0), 2},
        {"bilinear c", BilinearMix(1, 2, 3, 4, 0, 1), 3},
        {"bilinear d", BilinearMix(1, 2, 3, 4, 1, 1), 4},
        {"bilinear centre", BilinearMix(1, 2, 3, 4, 0.5f, 0.5f), 2.5f},
        {"identity above m", EaseToIdentity(5, 2, 1), 5},
        {"identity at 0", EaseToIdentity(0, 2, 0.5f), 0.5f},
        {"identity near m", EaseToIdentity(1.999f, 2, 0.5f), 1.999f},
        {"falloff centre", CubicFalloff(3, 3, 2), 1},
        {"falloff half", CubicFalloff(4, 3, 2), 0.5f},
        {"falloff edge", CubicFalloff(5, 3, 2), 0},
        {"falloff outside", CubicFalloff(-1, 3, 2), 0},
        {"falloff no width", CubicFalloff(3, 3, 0), 1},
        {"impulse peak", ImpulseCurve(0.5f, 2), 1},
        {"impulse start", ImpulseCurve(0, 2), 0},
        {"impulse late", ImpulseCurve(5, 1), 5 * std::exp(-4.0f)},
        {"exp falloff", ExpFalloff(2, 0.5f, 2), std::exp(-2.0f)},
        {"exp falloff 0", ExpFalloff(0, 3, 2), 1},
        {"abs", GetAbs(-2.5f), 2.5f},
        {"byte to float", ByteToFloat(51), 0.2f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.got, c.expected, 1e-4f) << c.name;
}

TEST(MathScalar, ColourPackingIsRedInTheLowByte)
{
    EXPECT_EQ(PackColor(0x11, 0x22, 0x33, 0x44), 0x44332211u);
    tagCOLOR c;
    // Read from the low byte up: red 0x00, green 0x40 (64), blue 0xFF, alpha 0x80 (128).
    BytesToColor(0x80FF4000u, c);
    EXPECT_FLOAT_EQ(c.r, 0.0f);
    EXPECT_FLOAT_EQ(c.g, 64 / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 1.0f);
    EXPECT_FLOAT_EQ(c.a, 128 / 255.0f);

    DWORD packed = 0;
    // Green 0.5 becomes 127, which is 0x7F, not 0x80.
    ColorToBytes({1.0f, 0.5f, 0.0f, 1.0f}, packed);
    EXPECT_EQ(packed, 0xFF007FFFu);
    // Red wraps to 0x01 and green to 0xFE, while blue is 63.75 cut to 63, or 0x3F.
    ColorToBytes({1.01f, -0.01f, 0.25f, 0.0f}, packed); // truncated, not clamped
    EXPECT_EQ(packed, 0x003FFE01u);
}

TEST(MathEase, CurvesByMode)
{
    const tagTWEEN tw = {10, 30, 0, 4}; // d = 20 over 4 time units
    // Works on a copy, so one case cannot change the time seen by the next.
    auto at = [&](float t, DWORD type) {
        tagTWEEN x = tw;
        x.fTime = t;
        return Ease(x, type);
    };
    // Quad at t = 1 is a quarter of the way: in gives 10 + 20 / 16 = 11.25, out gives 10 + 20 * (1
    // - 9 / 16) = 18.75. The exponential uses 2 to the power -10 where the others reach 0, so its
    // ease-in starts 20 / 1024 too high and its in-out ends 20 / 2048 short. An unknown curve or a
    // missing mode returns the bare change of 20, without the start value added.
    struct Case {
        const char* name;
        float t;
        DWORD type;
        float expected;
    } cases[] = {
        {"linear", 1, EASE_LINEAR, 15},
        {"linear ignores mode", 1, EASE_LINEAR | EASE_OUT, 15},
        {"quad in", 1, EASE_QUAD | EASE_IN, 11.25f},
        {"quad out", 1, EASE_QUAD | EASE_OUT, 18.75f},
        {"quad in-out first half", 1, EASE_QUAD | EASE_INOUT, 12.5f},
        {"quad in-out second half", 3, EASE_QUAD | EASE_INOUT, 27.5f},
        {"cubic in", 2, EASE_CUBIC | EASE_IN, 12.5f},
        {"cubic out", 2, EASE_CUBIC | EASE_OUT, 27.5f},
        {"cubic in-out first half", 1, EASE_CUBIC | EASE_INOUT, 11.25f},
        {"cubic in-out second half", 3, EASE_CUBIC | EASE_INOUT, 28.75f},
        {"sine in", 2, EASE_SINE | EASE_IN, 10 + 20 * (1 - std::cos(MATH_PI / 4))},
        {"sine out", 2, EASE_SINE | EASE_OUT, 10 + 20 * std::sin(MATH_PI / 4)},
        {"sine in-out", 1, EASE_SINE | EASE_INOUT, 10 + 10 * (1 - std::cos(MATH_PI / 4))},
        {"expo in start", 0, EASE_EXPO | EASE_IN, 10 + 20 / 1024.0f},
        {"expo in end", 4, EASE_EXPO | EASE_IN, 30},
        {"expo out start", 0, EASE_EXPO | EASE_OUT, 10},
        {"expo in-out half", 2, EASE_EXPO | EASE_INOUT, 20},
        {"expo in-out end falls short", 4, EASE_EXPO | EASE_INOUT, 30 - 20 / 2048.0f},
        {"game popup start", 0, 0x20002, 10},
        {"game popup end", 4, 0x20002, 30},
        {"no mode gives the change", 2, EASE_CUBIC, 20},
        {"unknown curve gives the change", 2, 3 | EASE_IN, 20},
        {"unknown curve bit gives the change", 2, 16 | EASE_OUT, 20},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(at(c.t, c.type), c.expected, 1e-4f) << c.name;

    // Every curve but the exponential starts at start and ends at end in every mode.
    for (DWORD curve : {EASE_QUAD, EASE_CUBIC, EASE_SINE})
        for (DWORD mode : {EASE_IN, EASE_OUT, EASE_INOUT}) {
            EXPECT_NEAR(at(0, curve | mode), 10, 1e-4f) << curve << " " << mode;
            EXPECT_NEAR(at(4, curve | mode), 30, 1e-4f) << curve << " " << mode;
        }
}

TEST(MathEase, ZeroDurationIsAlreadyOver)
{
    const tagTWEEN tw = {10, 30, 0, 0};
    for (DWORD type : {(DWORD)EASE_LINEAR, 0x20002u, EASE_EXPO | EASE_INOUT, EASE_SINE | EASE_INOUT}) {
        float v = Ease(tw, type);
        // Compared exactly, so a NaN from dividing 0 by 0 fails. The exponential in-out must also
        // give the full end value here, although it falls short at the end of a normal run.
        EXPECT_EQ(v, 30.0f) << type;
    }
}

TEST(MathRect, EdgesAndUnions)
{
    const tagRECT r = {10, 20, 30, 40};
    const tagRECTF rf = {10, 20, 30, 40};
    // Left and top edges belong to the rectangle, right and bottom edges do not: 29, 39 is inside,
    // while 30, 20 and 10, 40 are outside. All four functions describe the same area, so they
    // share one answer; the WH forms take width and height 20 instead of the far corner.
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {
        {10, 20, true},  {29, 39, true},  {20, 30, true},  {30, 20, false},
        {10, 40, false}, {9, 25, false},  {15, 19, false}, {30, 40, false},
    };
    for (const Case& c : cases) {
        const tagPOINT pt = {c.x, c.y};
        const tagVECTOR2 pf = {(float)c.x, (float)c.y};
        EXPECT_EQ(PointInRect(pt, r), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(PointInRectWH(pt, 10, 20, 20, 20), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(PointInRectF(pf, rf), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(PointInRectFWH(pf, 10, 20, 20, 20), c.inside) << c.x << "," << c.y;
    }
    // A rectangle reaching past the integer range still tests its far edge correctly.
    EXPECT_TRUE(PointInRectWH({INT32_MAX - 1, 0}, INT32_MAX - 10, 0, 100, 1));

    tagRECT a = {0, 5, 10, 8};
    // a is both the destination and a source, so the union has to work in place. Each edge takes
    // the outer value: left min(0, -3), top min(5, 6), right max(10, 4), bottom max(8, 20).
    EXPECT_EQ(UnionRect(a, a, {-3, 6, 4, 20}), 1);
    EXPECT_EQ(a.left, -3);
    EXPECT_EQ(a.top, 5);
    EXPECT_EQ(a.right, 10);
    EXPECT_EQ(a.bottom, 20);

    tagRECTF f;
    // The offset gives 11, 22, 13, 24; inflating then moves each side outwards, by 1 in x and by 2
    // in y.
    SetRectF(f, 1, 2, 3, 4);
    OffsetRectF(f, 10, 20);
    InflateRectF(f, 1, 2);
    EXPECT_FLOAT_EQ(f.left, 10);
    EXPECT_FLOAT_EQ(f.top, 20);
    EXPECT_FLOAT_EQ(f.right, 14);
    EXPECT_FLOAT_EQ(f.bottom, 26);
}
