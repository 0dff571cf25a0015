#include <gtest/gtest.h>

#include <cmath>

#include "Env.h"
#include "FrameFactor.h"
#include "Timer.h"

namespace {
QWORD qwCounts;
QWORD qwStepPerQuery; // how far each read of the counter moves it

QWORD FakeCounter()
{
    QWORD now = qwCounts;
    qwCounts += qwStepPerQuery;
    return now;
}

class FrameFactorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qwCounts = 0;
        qwStepPerQuery = 0;
        SetCounterSource(FakeCounter, COUNTER_FREQUENCY);
        OSEnv = tagOSENV();
        fFrameRate = 60.0f;
        ResetFrameTimer();
    }
    void TearDown() override
    {
        SetCounterSource(nullptr);
        delete pTimer;
        pTimer = nullptr;
        OSEnv = tagOSENV();
        fFrameRate = 30.0f;
        ResetFrameTimer();
    }
    // One frame that took 1/fps of a second.
    static void Frame(double fps)
    {
        qwCounts += (QWORD)((double)COUNTER_FREQUENCY / fps);
        FrameTimerTick();
    }
};
} // namespace

TEST_F(FrameFactorTest, AveragesTheLastFifteenFramesAfterAReset)
{
    struct Case {
        const char* name;
        float nominal;
        double fps;
        float expect[17]; // fFI after ticks 1 to 17
    } cases[] = {
        // The first tick counts as a nominal frame; then factor 2 comes in.
        {"half speed", 60.0f, 30.0,
         {1.0f, 1.5f, 5.0f / 3.0f, 1.75f, 1.8f, 11.0f / 6.0f, 13.0f / 7.0f, 1.875f, 17.0f / 9.0f, 1.9f, 21.0f / 11.0f,
          23.0f / 12.0f, 25.0f / 13.0f, 27.0f / 14.0f, 29.0f / 15.0f, 2.0f, 2.0f}},
        {"nominal speed", 60.0f, 60.0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"30 nominal at 30", 30.0f, 30.0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fFrameRate = c.nominal;
        ResetFrameTimer();
        EXPECT_EQ(fFI, 1.0f);
        for (int i = 0; i < 17; ++i) {
            Frame(c.fps);
            EXPECT_NEAR(fFI, c.expect[i], 1e-4f) << "tick " << i + 1;
            EXPECT_NEAR(fFps, c.nominal / c.expect[i], 1e-2f) << "tick " << i + 1;
        }
    }
}

TEST_F(FrameFactorTest, ASlowFrameIsSmoothedAndAResetForgetsIt)
{
    for (int i = 0; i < 15; ++i)
        Frame(60.0);
    Frame(6.0); // one frame of ten nominal frames
    EXPECT_NEAR(fFI, (14.0f + 10.0f) / 15.0f, 1e-3f);
    ResetFrameTimer();
    EXPECT_EQ(fFI, 1.0f);
    qwCounts += COUNTER_FREQUENCY; // a long stall before the next tick
    FrameTimerTick();
    EXPECT_EQ(fFI, 1.0f);
}

TEST_F(FrameFactorTest, TwoTicksWithinOneCountStillMakeAFrame)
{
    Frame(60.0);
    FrameTimerTick(); // no counts elapsed
    EXPECT_GT(fFI, 0.0f);
    EXPECT_TRUE(std::isfinite(fFI));
    EXPECT_TRUE(std::isfinite(fFps));
}

TEST_F(FrameFactorTest, TheLimiterWaitsForAThirtiethOfASecond)
{
    OSEnv.bFrameLimit = 1;
    qwStepPerQuery = 1000;
    FrameTimerTick();
    // The wait ends on the first read at least 1/30 s after the previous tick.
    EXPECT_GE(qwCounts, COUNTER_FREQUENCY / 30);
    EXPECT_LT(qwCounts, COUNTER_FREQUENCY / 30 + 3000);
}

TEST_F(FrameFactorTest, AdvancesTheGameClockUnlessPaused)
{
    pTimer = new CTimer;
    ASSERT_NE(pTimer, nullptr);
    for (int i = 0; i < 30; ++i)
        Frame(30.0); // one second
    // 120 ticks a second, counted in whole counts / 1000 per frame.
    EXPECT_NEAR((double)pTimer->dwTick, 120.0, 1.0);
    DWORD before = pTimer->dwTick;
    pTimer->Pause();
    for (int i = 0; i < 30; ++i)
        Frame(30.0);
    EXPECT_EQ(pTimer->dwTick, before);
}
