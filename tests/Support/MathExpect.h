/*
 * Compares vectors and matrices element by element with EXPECT_NEAR, so one wrong element does not
 * hide the next.
 */
#pragma once
// Tolerant comparisons of math records for tests.
#include <gtest/gtest.h>

#include "MathLib.h"

// An absolute tolerance: floats near 1000 are already about 6e-5 apart, so large values need a
// bigger tol.
inline constexpr float kMathTol = 1e-5f;

inline void ExpectVec3Near(const tagVECTOR3& a, const tagVECTOR3& b, float tol = kMathTol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

inline void ExpectVec4Near(const tagVECTOR4& a, const tagVECTOR4& b, float tol = kMathTol)
{
    ExpectVec3Near(a, b, tol);
    EXPECT_NEAR(a.w, b.w, tol);
}

inline void ExpectMatrixNear(const tagMATRIX& a, const tagMATRIX& b, float tol = kMathTol)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}
