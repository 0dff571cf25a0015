/*
 * Checks the matrix and vector routines against results worked out by hand or rebuilt from simpler
 * routines tested earlier. A matrix keeps its translation in elements 12 to 14, and in a product
 * the right factor acts first; the composing tests rest on both. Small helpers return their
 * results by value so that turns can be nested in one expression. Look-at axes, clip masks and the
 * screen projection are globals: the look-at test resets its axes, tests that change the
 * projection put it back, and the masks must be read before the next clip call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "MathExpect.h"
#include "MathLib.h"

namespace {
// Takes the point by value, so the caller's copy stays as it was. Unlike Turn, it includes the
// translation.
tagVECTOR3 Apply(const tagMATRIX& M, tagVECTOR3 p)
{
    TransformPointInPlace(p, M);
    return p;
}

tagVECTOR3 Turn(const tagMATRIX& M, tagVECTOR3 v)
{
    TransformVector(v, M);
    return v;
}

// Product(a, b) applied to a vector does b first and then a.
tagMATRIX Product(const tagMATRIX& a, const tagMATRIX& b)
{
    tagMATRIX r;
    MultiplyMatrix(a, b, r);
    return r;
}

tagMATRIX RotX(float a) { tagMATRIX m; MakeRotationX(m, a); return m; }
tagMATRIX RotY(float a) { tagMATRIX m; MakeRotationY(m, a); return m; }
tagMATRIX RotZ(float a) { tagMATRIX m; MakeRotationZ(m, a); return m; }

tagMATRIX Translation(float x, float y, float z)
{
    tagMATRIX m;
    SetIdentityMatrix(m);
    m.m[12] = x, m.m[13] = y, m.m[14] = z;
    return m;
}
} // namespace

TEST(MathMatrix, RotationBuildersTurnTheTransposedWay)
{
    // A positive angle turns against the right-hand rule (x up towards -z etc.).
    const float a = 0.3f, c = std::cos(a), s = std::sin(a);
    // At a quarter turn, with c = 0 and s = 1, X takes y to -z, Y takes z to -x and Z takes x to
    // -y. Two input axes per builder settle both the sign and the place of the sines.
    struct Case {
        const char* name;
        tagMATRIX m;
        tagVECTOR3 in, out;
    } cases[] = {
        {"X", RotX(a), {0, 1, 0}, {0, c, -s}},
        {"X", RotX(a), {0, 0, 1}, {0, s, c}},
        {"Y", RotY(a), {0, 0, 1}, {-s, 0, c}},
        {"Y", RotY(a), {1, 0, 0}, {c, 0, s}},
        {"Z", RotZ(a), {1, 0, 0}, {c, -s, 0}},
        {"Z", RotZ(a), {0, 1, 0}, {s, c, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ExpectVec3Near(Turn(k.m, k.in), k.out);
        EXPECT_EQ(k.m.m[15], 1.0f);
        EXPECT_EQ(k.m.m[12] + k.m.m[13] + k.m.m[14], 0.0f);
    }

    // The axis-angle builder turns the right-hand way: the same as the builders at -a.
    const tagVECTOR3 axes[] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 1}};
    // The second axis has length 2 and must still give RotY(-a), so the axis is brought to unit
    // length before use.
    const tagMATRIX opposite[] = {RotX(-a), RotY(-a), RotZ(-a)};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        tagMATRIX m;
        MakeAxisAngleRotation(m, axes[i], a);
        ExpectMatrixNear(m, opposite[i]);
    }
    tagMATRIX m;
    MakeAxisAngleRotation(m, {0, 0, 0}, a); // a zero axis leaves only cos a on the diagonal
    EXPECT_FLOAT_EQ(m.m[0], c);
    EXPECT_FLOAT_EQ(m.m[1], 0.0f);
    EXPECT_FLOAT_EQ(m.m[15], 1.0f);
}

TEST(MathMatrix, MultiplyComposesRightToLeftEvenInPlace)
{
    const tagMATRIX T = Translation(1, 2, 3), R = RotZ(0.7f);
    // T R turns first, then moves.
    const tagVECTOR3 p = {1, 0, 0};
    // R takes (1, 0, 0) to about (0.765, -0.644, 0), and T then adds (1, 2, 3), which gives
    // (1.765, 1.356, 3). In the other order the translation would be turned as well.
    ExpectVec3Near(Apply(Product(T, R), p), {std::cos(0.7f) + 1, -std::sin(0.7f) + 2, 3});

    const tagMATRIX fresh = Product(T, R);
    // The output is in turn the left factor, the right one and both. Writing elements while the
    // inputs are still being read would mix old and new values; a tolerance of 0 demands the same
    // result as with separate storage.
    tagMATRIX a = T, b = R;
    MultiplyMatrix(a, b, a);
    ExpectMatrixNear(a, fresh, 0);
    a = T;
    MultiplyMatrix(a, b, b);
    ExpectMatrixNear(b, fresh, 0);
    a = R;
    MultiplyMatrix(a, a, a); // squaring in place
    ExpectMatrixNear(a, RotZ(1.4f));
}

TEST(MathMatrix, TransposeAndZero)
{
    tagMATRIX m = RotX(0.4f);
    // Marks one element outside the turning part: transposing moves it from 12 to 3. It is then
    // cleared, because the rest must equal the opposite turn, a rotation's transpose being its
    // inverse.
    m.m[12] = 5;
    TransposeMatrix(m);
    EXPECT_FLOAT_EQ(m.m[3], 5.0f);
    EXPECT_FLOAT_EQ(m.m[12], 0.0f);
    m.m[3] = 0;
    ExpectMatrixNear(m, RotX(-0.4f));
    SetZeroMatrix(m);
    for (float e : m.m)
        EXPECT_EQ(e, 0.0f);
}

TEST(MathMatrix, ComposeBuildsScaleThenEulerTurnThenMove)
{
    const tagVECTOR4 pos = {4, -2, 7, 1}, ang = {0.3f, -1.1f, 0.6f, 1};
    const float sx = 2, sy = 3, sz = 0.5f;
    const tagVECTOR3 v = {0.4f, -1.5f, 2.0f};
    const tagVECTOR3 scaled = {v.x * sx, v.y * sy, v.z * sz};
    // The right factor acts first, so the Euler turn goes about X, then Z, then Y.
    const tagMATRIX R = Product(Product(RotY(ang.y), RotZ(ang.z)), RotX(ang.x));
    const tagVECTOR3 p3 = pos;
    auto moved = [&](tagVECTOR3 r) { return tagVECTOR3{r.x + p3.x, r.y + p3.y, r.z + p3.z}; };

    tagMATRIX m;
    ComposeMatrix(m, pos, ang, sx, sy, sz);
    // Scaling comes before the turn and is not applied to the position: v becomes (0.8, -4.5, 1)
    // before it is turned.
    ExpectVec3Near(Apply(m, v), moved(Turn(R, scaled)));
    EXPECT_EQ(m.m[15], 1.0f);

    ComposeMatrixTurned(m, pos, ang, sx, sy, sz);
    // The extra quarter turn about Y sits between the scaling and the Euler turn, so the scale
    // factors still belong to the model's own axes.
    ExpectVec3Near(Apply(m, v), moved(Turn(R, Turn(RotY(MATH_HALF_PI), scaled))));

    ComposeMatrixUpright(m, pos, ang, sx, sy, sz);
    // Here the extra turns come before the scaling. They take (x, y, z) to (-y, z, -x), so v
    // becomes (1.5, 2, -0.4) and, scaled, (3, 6, -0.2): sx acts on the model's y, sy on its z and
    // sz on its x.
    tagVECTOR3 upright = Turn(RotY(-MATH_HALF_PI), Turn(RotX(MATH_HALF_PI), v));
    upright = {upright.x * sx, upright.y * sy, upright.z * sz};
    ExpectVec3Near(Apply(m, v), moved(Turn(R, upright)));

    // About one axis alone the inverse Euler turn undoes the composed one.
    const tagVECTOR3 single[] = {{0.8f, 0, 0}, {0, 0.8f, 0}, {0, 0, 0.8f}};
    for (const tagVECTOR3& a : single) {
        tagMATRIX inv;
        ComposeMatrix(m, {0, 0, 0}, a, 1, 1, 1);
        MakeInverseEulerRotation(inv, a);
        ExpectMatrixNear(Product(inv, m), mIdentity);
    }
    tagMATRIX inv;
    MakeInverseEulerRotation(inv, ang);
    // The angles are negated but the order Y, Z, X stays. Undoing a turn about several axes takes
    // the reverse order, so the identity above is expected for single axes and not for ang.
    ExpectMatrixNear(inv, Product(Product(RotY(-ang.y), RotZ(-ang.z)), RotX(-ang.x)));
}

TEST(MathMatrix, LookAtIsLeftHandedAndPublishesItsAxes)
{
    // Gives vOrigin and vAxisY their start-up values before they are used as target and up
    // direction.
    InitMathGlobals();
    tagMATRIX m;
    // The eye at z = -10 looks along +z, so the view matrix has nothing to turn and just moves the
    // world by +10.
    MakeLookAt(m, tagVECTOR4{0, 0, -10, 1}, vOrigin, vAxisY, 0);
    tagMATRIX expected = Translation(0, 0, 10);
    ExpectMatrixNear(m, expected);
    ExpectVec4Near(vViewRight, {1, 0, 0, 1});
    ExpectVec4Near(vViewUp, {0, 1, 0, 1});
    ExpectVec4Near(vViewForward, {0, 0, 1, 1});

    // From anywhere, the target lies straight ahead on +z and the axes are orthonormal.
    struct Case {
        tagVECTOR3 eye, target;
    } cases[] = {{{5, 0, 0}, {0, 0, 0}}, {{1, 2, 3}, {-4, 0.5f, 8}}, {{0, 10, -100}, {0, 0, 0}}};
    for (const Case& k : cases) {
        MakeLookAt(m, k.eye, k.target, {0, 1, 0}, 0);
        tagVECTOR3 d = {k.target.x - k.eye.x, k.target.y - k.eye.y, k.target.z - k.eye.z};
        // The target's view depth is its distance from the eye: seen from (5, 0, 0), the origin
        // lands on (0, 0, 5). The tolerance is wider because float error grows with coordinates
        // such as -100.
        ExpectVec3Near(Apply(m, k.target), {0, 0, GetVec3Length(d)}, 1e-4f);
        ExpectVec3Near(Apply(m, k.eye), {0, 0, 0}, 1e-4f);
        EXPECT_NEAR(DotVec3(vViewRight, vViewUp), 0.0f, kMathTol);
        EXPECT_NEAR(DotVec3(vViewRight, vViewForward), 0.0f, kMathTol);
        EXPECT_GT(vViewUp.y, 0.0f); // up stays up
        tagVECTOR3 fwd;
        // CrossVec3(a, b) yields b x a in the usual notation, so up is passed first to get right x
        // up.
        CrossVec3(vViewUp, vViewRight, fwd); // right x up = forward: left-handed
        ExpectVec3Near(fwd, vViewForward);
    }

    // Roll turns the view about its forward axis; the published axes are the unrolled ones.
    MakeLookAt(m, tagVECTOR3{0, 0, -10}, tagVECTOR3{0, 0, 0}, tagVECTOR3{0, 1, 0}, MATH_HALF_PI);
    // Without roll the point would land on (1, 0, 10). The quarter roll carries view x onto view y
    // and leaves the depth alone.
    ExpectVec3Near(Apply(m, {1, 0, 0}), {0, 1, 10});
    ExpectVec4Near(vViewRight, {1, 0, 0, 1});

    InitMathGlobals(); // back to the start-up axes; forward is kept
    ExpectVec4Near(vViewRight, {1, 0, 0, 1});
    ExpectVec4Near(vViewUp, {0, 1, 0, 1});
    ExpectVec4Near(vViewForward, {0, 0, 1, 1});
}

TEST(MathMatrix, PerspectiveMapsDepthZeroToOne)
{
    tagMATRIX m;
    // Near is 1, far is 101 and the view is 90 degrees wide, so element 0 is 1 / tan(45 degrees) =
    // 1 and element 5 is that times 1.5. Element 10 is 101 / (101 - 1) = 1.01, element 14 is -1 *
    // 1.01, and element 11 copies z into w.
    MakePerspective(m, 1.0f, 101.0f, MATH_HALF_PI, 1.5f);
    struct Element {
        int i;
        float v;
    } elements[] = {{0, 1.0f},  {5, 1.5f},        {10, 1.01f}, {14, -1.01f},
                    {11, 1.0f}, {15, 0.0f}, {1, 0.0f}, {12, 0.0f}};
    for (const Element& e : elements)
        EXPECT_NEAR(m.m[e.i], e.v, kMathTol) << "element " << e.i;

    auto depth = [&](float z) {
        tagVECTOR4 c;
        TransformPoint(tagVECTOR3{0, 0, z}, c, m);
        // Depth needs the division by w, which equals z here: at z = 101 it is (101 * 1.01 - 1.01)
        // / 101 = 1, and at z = 1 the numerator is 0.
        return c.z / c.w;
    };
    EXPECT_NEAR(depth(1.0f), 0.0f, kMathTol);
    EXPECT_NEAR(depth(101.0f), 1.0f, kMathTol);

    // The field of view spans the width: the edge of a 90-degree view lands on x = w.
    tagVECTOR4 c;
    TransformPoint(tagVECTOR3{5, 0, 5}, c, m);
    EXPECT_NEAR(c.x / c.w, 1.0f, kMathTol);

    MakePerspective(m, 1.0f, 100.0f, 0.0f, 1.0f); // degenerate: no division by zero
    for (float e : m.m)
        EXPECT_TRUE(std::isfinite(e));
}

TEST(MathMatrix, OrthoIsGlStyle)
{
    tagMATRIX m;
    // The bottom is 600 and the top 0, so y runs downwards in the input: y = 600 maps to -1 and y
    // = 0 to +1.
    MakeOrtho(m, 0, 800, 600, 0, -1000, 1000);
    struct Case {
        tagVECTOR3 in, out;
    } cases[] = {
        {{0, 600, 0}, {-1, -1, 0}},
        {{800, 0, 0}, {1, 1, 0}},
        {{400, 300, 1000}, {0, 0, -1}},  // z = -near lies at depth -1
        {{400, 300, -1000}, {0, 0, 1}},
    };
    for (const Case& k : cases)
        ExpectVec3Near(Apply(m, k.in), k.out);
    EXPECT_EQ(m.m[15], 1.0f);
    // With element 11 at 0 and element 15 at 1, w stays 1 and depth does not change the size.
    EXPECT_EQ(m.m[11], 0.0f);
}

TEST(MathMatrix, ProjectPointsWritesScreenPositionsWithStrides)
{
    const tagSCREENPROJ saved = ScreenProj;
    // Centre 400, 300 and scales 400, -300; the negative one makes y run down the screen.
    ScreenProj = {400, 300, 400, -300};
    tagMATRIX m;
    SetIdentityMatrix(m);
    m.m[15] = 2; // W = 2 for every point

    // Input rows are 8 floats wide and output rows 12, so the call must step by the whole row on
    // either side. The 99s would show in the results if the input step were wrong.
    float in[2][8] = {{1, 1, 0.5f, 99, 99, 99, 99, 99}, {-1, 0, 0, 99, 99, 99, 99, 99}};
    float out[2][12];
    for (auto& row : out)
        for (float& f : row)
            f = -7;
    // The first point is divided by W = 2 to (0.5, 0.5, 0.25). That gives 400 + 0.5 * 400 = 600
    // and 300 - 0.5 * 300 = 150, while the depth is not mapped further.
    ProjectPoints(m, in, out, 2);
    EXPECT_FLOAT_EQ(out[0][0], 600);
    EXPECT_FLOAT_EQ(out[0][1], 150); // y runs down the screen
    EXPECT_FLOAT_EQ(out[0][2], 0.25f);
    EXPECT_FLOAT_EQ(out[1][0], 200);
    EXPECT_FLOAT_EQ(out[1][1], 300);
    for (auto& row : out)
        for (int i = 3; i < 12; ++i)
            EXPECT_EQ(row[i], -7); // the rest of each vertex is left alone
    ScreenProj = saved;
}

TEST(MathMatrix, ClipCodesMarkEveryPlane)
{
    tagMATRIX m;
    SetIdentityMatrix(m);
    // A point on a plane counts as inside: z = 1 at w = 1 has code 0. The last case carries w = 7
    // but is still outside right, top and far at 2, so the input's w is not used as the limit.
    struct Case {
        tagVECTOR4 p;
        DWORD code;
    } cases[] = {
        {{0, 0, 0, 1}, 0},           {{0.5f, -0.5f, 1, 1}, 0},  {{2, 0, 0, 1}, CLIP_RIGHT},
        {{0, 2, 0, 1}, CLIP_TOP},    {{0, 0, 2, 1}, CLIP_FAR},  {{-2, 0, 0, 1}, CLIP_LEFT},
        {{0, -2, 0, 1}, CLIP_BOTTOM}, {{0, 0, -2, 1}, CLIP_NEAR}, {{2, 2, 2, 7}, 8 | 16 | 32},
    };
    for (const Case& k : cases) {
        ClipCodePoints(m, &k.p, 1);
        EXPECT_EQ(dwClipOr, k.code) << k.p.x << "," << k.p.y << "," << k.p.z;
        // dwClipOr gathers the planes that at least one point is outside of, dwClipAnd those that
        // every point is outside of. For a single point they are the same.
        EXPECT_EQ(dwClipAnd, k.code);
    }

    // A box across the right plane: something outside, no plane holds all.
    const tagVECTOR4 across[] = {{0, 0, 0, 1}, {3, 0, 0, 1}};
    ClipCodePoints(m, across, 2);
    EXPECT_EQ(dwClipOr, (DWORD)CLIP_RIGHT);
    EXPECT_EQ(dwClipAnd, 0u);
    const tagVECTOR4 beyond[] = {{3, 0, 0, 1}, {4, 5, 0, 1}};
    ClipCodePoints(m, beyond, 2);
    // The second point is above the top as well, but the first is not, so just the right plane is
    // shared. A shared plane means that nothing of the group can be visible.
    EXPECT_EQ(dwClipAnd, (DWORD)CLIP_RIGHT);
    // With no points both masks keep their starting values. A caller testing dwClipAnd alone would
    // take an empty group for one wholly outside.
    ClipCodePoints(m, beyond, 0);
    EXPECT_EQ(dwClipOr, 0u);
    EXPECT_EQ(dwClipAnd, 0xFFFFFFFFu);

    const tagSCREENPROJ saved = ScreenProj;
    ScreenProj = {400, 300, 400, -300};
    // Each outside case leaves one range and expects one bit. Depth 0.5 is inside, 2 is beyond the
    // far limit and -0.5 is in front of the near one.
    struct ScreenCase {
        tagVECTOR4 p;
        DWORD code;
    } screen[] = {
        {{0, 0, 0.5f, 1}, 0}, {{6, 0, 0.5f, 1}, 8}, {{-7, 0, 0.5f, 1}, 4},
        {{0, -8, 0.5f, 1}, 1}, {{0, 8, 0.5f, 1}, 16}, {{0, 0, 2, 1}, 32}, {{0, 0, -0.5f, 1}, 2},
    };
    for (const ScreenCase& k : screen) {
        ScreenClipCodePoints(m, &k.p, 1);
        EXPECT_EQ(dwClipOr, k.code) << k.p.x << "," << k.p.y << "," << k.p.z;
    }
    ScreenProj = saved;
}

TEST(MathVector, BasicOperations)
{
    tagVECTOR3 c;
    // The operands act in reverse of the textbook order: x and y give -z, not +z.
    CrossVec3({1, 0, 0}, {0, 1, 0}, c);
    ExpectVec3Near(c, {0, 0, -1});
    tagVECTOR3 a = {1, 2, 3};
    CrossVec3(a, {4, 5, 6}, a); // out may be an input
    ExpectVec3Near(a, {3, -6, 3});
    tagVECTOR4 c4 = {9, 9, 9, 5};
    // The result's w stays 5, because just x, y and z are written.
    CrossVec3(vAxisY, vAxisZ, c4);
    ExpectVec4Near(c4, {-1, 0, 0, 5});

    tagVECTOR3 z = {0, 0, 0};
    // A zero vector has no direction. It must stay zero and not become a division by zero.
    NormalizeVec3(z);
    ExpectVec3Near(z, {0, 0, 0});
    tagVECTOR4 v = {3, 0, 4, 9};
    // The length comes from x, y and z alone, sqrt(9 + 16) = 5, and w = 9 is neither counted nor
    // scaled.
    NormalizeVector(v);
    ExpectVec4Near(v, {0.6f, 0, 0.8f, 9});
    EXPECT_FLOAT_EQ(GetVec3Length(tagVECTOR4{3, 0, 4, 100}), 5.0f);

    tagVECTOR3 r;
    // The part along the normal is turned round: the dot product is -1, so (1, -1, 0) - 2 * (-1) *
    // (0, 1, 0) = (1, 1, 0).
    ReflectVec3({1, -1, 0}, {0, 1, 0}, r);
    ExpectVec3Near(r, {1, 1, 0});

    tagVECTOR4 d;
    // w is taken over from the first operand and not subtracted, so it is 3 and not -5.
    SubtractVec4({5, 6, 7, 3}, {1, 1, 1, 8}, d);
    ExpectVec4Near(d, {4, 5, 6, 3});
    ScaleVec4({1, 2, 3, 3}, 2, d);
    ExpectVec4Near(d, {2, 4, 6, 3});
    AddVec3(d, tagVECTOR3{1, 1, 1});
    ScaleVec3(d, 0.5f);
    ExpectVec4Near(d, {1.5f, 2.5f, 3.5f, 3});

    // Points take the translation, directions do not.
    const tagMATRIX T = Translation(10, 20, 30);
    tagVECTOR4 dir = {1, 2, 3, 1};
    TransformVector(dir, T);
    // TransformVector sets w to 0 and TransformPointInPlace sets it to 1, whatever the input held.
    ExpectVec4Near(dir, {1, 2, 3, 0});
    tagVECTOR4 pt = {1, 2, 3, 0};
    TransformPointInPlace(pt, T);
    ExpectVec4Near(pt, {11, 22, 33, 1});
    const tagVECTOR4 pts[] = {{1, 1, 1, 0}, {0, 0, 0, 5}};
    tagVECTOR3 outs[2];
    // The input w values 0 and 5 play no part: both points receive the full translation. Inputs
    // are four floats apart and outputs three.
    TransformPoints(T, pts, outs, 2);
    ExpectVec3Near(outs[0], {11, 21, 31});
    ExpectVec3Near(outs[1], {10, 20, 30});
}

TEST(MathVector, EulerFromDirectionTurnsXOntoTheDirection)
{
    const tagVECTOR3 dirs[] = {{1, 0, 0},  {0, 0, -1}, {1, 1, 0},        {-2, 0.5f, 3},
                               {0.3f, -4, 1}, {-1, 0, -1}, {0.2f, 0.1f, -0.9f}};
    for (const tagVECTOR3& d : dirs) {
        tagVECTOR4 e = {0, 0, 0, 1};
        // Two angles are enough to aim an axis, so x comes back as 0, and w is left as it was.
        GetEulerFromDirection(e, d);
        EXPECT_EQ(e.x, 0.0f);
        EXPECT_EQ(e.w, 1.0f);
        tagMATRIX m;
        ComposeMatrix(m, {0, 0, 0}, e, 1, 1, 1);
        tagVECTOR3 n = d;
        NormalizeVec3(n);
        SCOPED_TRACE(testing::Message() << d.x << "," << d.y << "," << d.z);
        // The x axis must land on the direction at unit length. For (1, 1, 0) a z angle of -45
        // degrees does it, since RotZ takes x to (c, -s, 0).
        ExpectVec3Near(Turn(m, {1, 0, 0}), n);
    }
}

TEST(MathVector, FollowStepPullsTowardsTheRestDistance)
{
    const tagVECTOR3 T = {1, 0, 0};
    // "too far" has distance 2 and rest 1, so the excess of 1 times stiffness 0.5 moves P by 0.5
    // towards T, to 2.5. "too close" lacks 2 and is pushed out by 1, from z = 2 to 3. Strength
    // scales the step and counts as at most 1: 0.5 gives 2.75, while 4 gives the same 2.5 as 1.
    struct Case {
        const char* name;
        tagVECTOR4 P;
        tagVECTOR3 O;
        float strength, stiffness, rest, damping;
        tagVECTOR4 expected;
    } cases[] = {
        {"at rest", {3, 0, 0, 7}, T, 1, 0.5f, 2, 0, {3, 0, 0, 7}},
        {"too far", {3, 0, 0, 7}, T, 1, 0.5f, 1, 0, {2.5f, 0, 0, 7}},
        {"too close", {1, 0, 2, 7}, T, 1, 0.5f, 4, 0, {1, 0, 3, 7}},
        {"strength", {3, 0, 0, 7}, T, 0.5f, 0.5f, 1, 0, {2.75f, 0, 0, 7}},
        {"strength capped", {3, 0, 0, 7}, T, 4, 0.5f, 1, 0, {2.5f, 0, 0, 7}},
        {"damped", {3, 0, 0, 7}, {2, 0, 0}, 1, 0, 2, 0.5f, {3.5f, 0, 0, 7}},
        {"on the target", {1, 0, 0, 7}, {5, 5, 5}, 1, 1, 1, 1, {1, 0, 0, 7}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tagVECTOR4 out = {};
        FollowStep(out, k.P, T, k.O, k.strength, k.stiffness, k.rest, k.damping);
        ExpectVec4Near(out, k.expected);
        tagVECTOR4 p = k.P; // in place
        // Output and input are the same object here, so the step must not read P again after it
        // has begun to write.
        FollowStep(p, p, T, k.O, k.strength, k.stiffness, k.rest, k.damping);
        ExpectVec4Near(p, k.expected);
    }
}

TEST(MathGlobals, StartUpValues)
{
    InitMathGlobals();
    tagMATRIX id;
    SetIdentityMatrix(id);
    // Compares bytes, not values, so even a negative zero would count as a difference.
    EXPECT_EQ(std::memcmp(&mIdentity, &id, sizeof(id)), 0);
    for (float e : mZero.m)
        EXPECT_EQ(e, 0.0f);
    // The origin and the axes carry w = 1, and as points they would take a matrix's translation.
    ExpectVec4Near(vOrigin, {0, 0, 0, 1});
    ExpectVec4Near(vAxisX, {1, 0, 0, 1});
    ExpectVec4Near(vAxisY, {0, 1, 0, 1});
    ExpectVec4Near(vAxisZ, {0, 0, 1, 1});
}
