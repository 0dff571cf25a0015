/*
 * Checks the quaternion routines by running each result through a second path that must agree. A
 * turn goes from axis and angle to a quaternion, then to a matrix and back, and the matrix is also
 * compared with one built straight from the axis and angle. Edge inputs such as a zero quaternion,
 * opposite vectors or a w just past 1 are pinned by hand-worked values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MathExpect.h"
#include "MathLib.h"

namespace {
// Compares component by component, so q and -q fail here although they are the same turn; a caller
// that accepts both has to flip the sign first.
void ExpectQuatNear(const tagQUATERNION& a, const tagQUATERNION& b, float tol = kMathTol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
    EXPECT_NEAR(a.w, b.w, tol);
}

tagVECTOR3 Unit(tagVECTOR3 v)
{
    NormalizeVec3(v);
    return v;
}

constexpr float kDeg = MATH_PI / 180.0f;
} // namespace

TEST(MathQuat, MatrixRoundTripKeepsTheTurn)
{
    // 170 degrees makes the diagonal sum negative, so the other branch runs.
    const tagVECTOR3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, Unit({1, 2, 3}), Unit({-3, 1, 0.5f})};
    const float angles[] = {60 * kDeg, 170 * kDeg};
    for (const tagVECTOR3& axis : axes)
        for (float a : angles) {
            SCOPED_TRACE(testing::Message() << axis.x << "," << axis.y << "," << axis.z << " @ "
                                            << a / kDeg);
            tagQUATERNION q, back;
            MakeQuatFromAxisAngle(q, axis, a);
            tagMATRIX m, turn;
            MakeMatrixFromQuat(m, q);
            MakeAxisAngleRotation(turn, axis, a);
            ExpectMatrixNear(m, turn);
            MakeQuatFromMatrix(back, m);
            if (DotQuat(back, q) < 0) // -q is the same turn
                back = {-back.x, -back.y, -back.z, -back.w};
            ExpectQuatNear(back, q);

            tagVECTOR4 aa;
            // back now has the sign of q, whose w is positive for angles below 180 degrees.
            // Without the flip above, the result could be the negated axis with 360 degrees minus
            // the angle.
            GetQuatAxisAngle(aa, back);
            EXPECT_NEAR(aa.w, a, 1e-4f);
            ExpectVec3Near(aa, axis, 1e-4f);
        }
}

TEST(MathQuat, AxisAngleEdges)
{
    tagQUATERNION q;
    // Half of 180 degrees has sine 1 and cosine 0, so the axis comes through unscaled as 0, 0, 2
    // with w near 0.
    MakeQuatFromAxisAngle(q, {0, 0, 2}, MATH_PI); // the axis is not normalised
    ExpectQuatNear(q, {0, 0, 2, 0});

    tagVECTOR4 aa;
    GetQuatAxisAngle(aa, {0, 0, 0, 1}); // no turn: zero axis
    ExpectVec4Near(aa, {0, 0, 0, 0});
    GetQuatAxisAngle(aa, {1e-7f, 0, 0, 1.0000001f}); // rounding past 1 stays a number
    EXPECT_EQ(aa.w, 0.0f);
    ExpectVec3Near(aa, {0, 0, 0});
    // Twice the arc cosine of -1 is a full turn, so w below -1 has to be clamped as well.
    GetQuatAxisAngle(aa, {0, 0, 0, -1.0000001f});
    EXPECT_NEAR(aa.w, 2 * MATH_PI, 1e-5f);
}

TEST(MathQuat, FromMatrixOfADegenerateMatrixStaysFinite)
{
    tagQUATERNION q;
    MakeQuatFromMatrix(q, mZero);
    // Only finiteness is asked for; the result need not be a unit quaternion.
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
}

TEST(MathQuat, FromVectorsTakesBOntoA)
{
    struct Case {
        tagVECTOR3 a, b;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}},
        {Unit({1, 1, 0}), Unit({0, -1, 2})},
        {{0, 0, 1}, {0, 0, 1}},
        {{1, 0, 0}, {-1, 0, 0}}, // opposite: a half turn
        {Unit({1, 2, 3}), Unit({-1, -2, -3})},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.b.x << "," << k.b.y << "," << k.b.z);
        tagQUATERNION q;
        MakeQuatFromVectors(q, k.a, k.b);
        EXPECT_NEAR(DotQuat(q, q), 1.0f, 1e-5f);
        tagMATRIX m;
        MakeMatrixFromQuat(m, q);
        // The quaternion is judged by its effect, since opposite vectors allow many half turns and
        // no single set of components is the right one.
        tagVECTOR3 v = k.b;
        TransformVector(v, m);
        ExpectVec3Near(v, k.a, 1e-5f);
    }
}

TEST(MathQuat, NormalizeAndDot)
{
    // The length is 5, which gives 3/5 and 4/5.
    tagQUATERNION q = {0, 3, 0, 4};
    NormalizeQuat(q);
    ExpectQuatNear(q, {0, 0.6f, 0, 0.8f});
    // A zero length must not be divided by; the quaternion stays zero.
    tagQUATERNION zero = {0, 0, 0, 0};
    NormalizeQuat(zero);
    ExpectQuatNear(zero, {0, 0, 0, 0});
    EXPECT_FLOAT_EQ(DotQuat({1, 2, 3, 4}, {5, 6, 7, 8}), 70.0f);
}

TEST(MathQuat, SlerpTakesTheShorterArc)
{
    tagQUATERNION q, qz90, mid;
    MakeQuatFromAxisAngle(q, Unit({1, 2, 3}), 1.0f);
    const tagQUATERNION minus = {-q.x, -q.y, -q.z, -q.w};
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
        SCOPED_TRACE(t);
        tagQUATERNION out;
        SlerpQuat(out, q, q, t);
        ExpectQuatNear(out, q);
        SlerpQuat(out, q, minus, t); // -q is the same turn: q all the way
        ExpectQuatNear(out, q);
    }

    const tagQUATERNION id = {0, 0, 0, 1};
    MakeQuatFromAxisAngle(qz90, {0, 0, 1}, MATH_HALF_PI);
    tagQUATERNION expected;
    // Halfway through a 90 degree turn is a 45 degree turn about the same axis.
    MakeQuatFromAxisAngle(expected, {0, 0, 1}, MATH_HALF_PI / 2);
    SlerpQuat(mid, id, qz90, 0.5f);
    ExpectQuatNear(mid, expected);
    SlerpQuat(mid, id, qz90, 1.0f);
    ExpectQuatNear(mid, qz90);
    // The far way round (b negated) still comes out as the near way.
    SlerpQuat(mid, id, {-qz90.x, -qz90.y, -qz90.z, -qz90.w}, 0.5f);
    ExpectQuatNear(mid, expected);
}
