#include <gtest/gtest.h>

#include <cmath>

#include "MathLib.h"

TEST(MathScalar, RandomIntFollowsTheSeedSequence)
{
    SeedRandom(1);
    const int expected[] = {16838, 5758, 10113, 17515};
    for (int e : expected)
        EXPECT_EQ(RandomInt(), e);

    SeedRandom(0xFFFFFFFFu); // the seed wraps at 32 bits
    for (int i = 0; i < 1000; ++i) {
        int r = RandomInt();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
    SeedRandom(1);
    EXPECT_FLOAT_EQ(RandomFloat(), 16838 / 32767.0f);
}

TEST(MathScalar, FloatToByteKeepsTheLowEightBits)
{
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
