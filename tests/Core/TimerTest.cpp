/*
 * Drives the timer, the clock functions and the timed log events from a fake counter, so that
 * times are exact without waiting; one test uses the real clock. Time moves either by handing
 * counts to CTimer::Advance or by changing qwFakeCounts, which the clock functions read. The event
 * tests add a real log file and compare its last line with the expected text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Env.h"
#include "Log.h"
#include "StringUtil.h"
#include "TempDir.h"
#include "Timer.h"

namespace {
QWORD qwFakeCounts = 0;
QWORD FakeCounter() { return qwFakeCounts; }

// Every test runs on a scripted counter and gives the real one back.
class TimerTest : public ::testing::Test {
protected:
    void UseCounter(QWORD qwFrequency)
    {
        // The count is global, so without this a test would start at the time the one before had
        // reached.
        qwFakeCounts = 0;
        SetCounterSource(FakeCounter, qwFrequency);
    }
    void TearDown() override { SetCounterSource(nullptr); }
};
} // namespace

TEST_F(TimerTest, TicksFollowTheCounter)
{
    struct Case {
        QWORD qwFrequency;
        QWORD qwPerFrame;
        int nFrames;
        DWORD dwTicks;
    };
    // The ticks follow from whole-number division: the total is in thousands of counts and is
    // divided by frequency / 1000 / 120, rounded down. At 10 MHz that is 83, and 10000 / 83 gives
    // 120. At 1 GHz it is 8333, and two hours make 7200000000 / 8333 = 864034 rather than 864000.
    // At 1000 Hz it would be 0, so 1 is used and 5 steps give 5 ticks.
    const Case cases[] = {
        {10000000, 10000000, 1, 120},            // one second in one step
        {10000000, 166666, 60, 120},             // one second at 60 frames a second
        {10000000, 5000000, 3, 180},             // a second and a half
        {1000000000, 1000000000, 1, 120},        // a 1 GHz counter
        {1000000000, 1000000000, 7200, 864034},  // two hours at 1 GHz: the total passes 32 bits
        {1000, 1000, 5, 5},                      // a counter too slow for the divisor: no division by 0
    };
    for (const Case& c : cases) {
        UseCounter(c.qwFrequency);
        CTimer timer;
        EXPECT_EQ(qwCounterFrequency, c.qwFrequency);
        EXPECT_EQ(fCounterFrequency, (float)c.qwFrequency);
        EXPECT_EQ(timer.dwRate, 120u);
        for (int i = 0; i < c.nFrames; ++i)
            timer.Advance(c.qwPerFrame);
        EXPECT_EQ(timer.dwTick, c.dwTicks) << c.qwFrequency << " Hz, " << c.nFrames << " frames";
    }
}

TEST_F(TimerTest, PausedClockStandsStillAndResumes)
{
    UseCounter(COUNTER_FREQUENCY);
    CTimer timer;
    timer.Advance(COUNTER_FREQUENCY);
    ASSERT_EQ(timer.dwTick, 120u);

    timer.Pause();
    for (int i = 0; i < 10; ++i)
        timer.Advance(COUNTER_FREQUENCY);
    EXPECT_EQ(timer.dwTick, 120u);
    // One second in thousands of counts; the ten paused seconds leave no trace, so resuming has
    // nothing to catch up.
    EXPECT_EQ(timer.qwTotal, 10000u);

    timer.Resume();
    timer.Advance(COUNTER_FREQUENCY);
    EXPECT_EQ(timer.dwTick, 240u); // a tap window of 120 ticks is one second of active play
}

TEST_F(TimerTest, RateZeroCountsWithoutDividingByZero)
{
    UseCounter(COUNTER_FREQUENCY);
    CTimer timer;
    timer.Advance(COUNTER_FREQUENCY);
    timer.Init(0);
    EXPECT_EQ(timer.dwTick, 0u);
    EXPECT_EQ(timer.qwTotal, 0u);
    timer.Advance(20000);
    // With rate 0 the divisor is 1, so 20000 counts become a total of 20 and 20 ticks.
    EXPECT_EQ(timer.dwTick, 20u);
}

TEST_F(TimerTest, SystemTimeComesInWholeMilliseconds)
{
    struct Case {
        QWORD qwFrequency;
        QWORD qwCounts;
        QWORD qwMicros;
    };
    // Fractions of a millisecond are dropped before scaling up: 12345678 counts at 10 MHz are
    // 1234.5678 ms, cut to 1234 and returned as 1234000.
    const Case cases[] = {
        {10000000, 0, 0},
        {10000000, 9999, 0},                  // under a millisecond
        {10000000, 12345678, 1234000},        // 1.2345678 s
        {1000000000, 2500000000, 2500000},    // 2.5 s at 1 GHz
        {3000, 4, 1000},                      // 1.33 ms on a frequency that is no multiple of 1000
        {10000000, 8640000000000, 864000000000}, // ten days
    };
    for (const Case& c : cases) {
        UseCounter(c.qwFrequency);
        qwFakeCounts = c.qwCounts;
        // Starts at 1 so that the first case, which expects 0, proves the value was written.
        QWORD counts = 1;
        QueryCounter(&counts);
        EXPECT_EQ(counts, c.qwCounts);
        EXPECT_EQ(GetTickMicros(), c.qwMicros) << c.qwCounts << " at " << c.qwFrequency;
        EXPECT_EQ(GetTickNanos(), c.qwMicros * 1000);
        EXPECT_FLOAT_EQ(GetTimeSeconds(), (float)(c.qwMicros / 1e6));
    }
    QueryCounter(nullptr); // an absent out value is ignored
}

TEST_F(TimerTest, RealClockCountsFromProgramStart)
{
    EXPECT_EQ(GetCounterFrequency(), COUNTER_FREQUENCY);
    QWORD first = 0, second = 0;
    QueryCounter(&first);
    QueryCounter(&second);
    // Two reads this close may return the same count, so equality is allowed.
    EXPECT_LE(first, second);
    // Counted from boot, a long-running machine would give days here.
    EXPECT_LT(GetTimeSeconds(), 3600.0f);
}

namespace {
// Events over a real log file, at scripted times.
class TimedEventTest : public TimerTest {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(tmp.Path().empty());
        UseCounter(COUNTER_FREQUENCY);
        StrCopy(AppInfo.szAppCode, "TBKN");
        log = std::make_unique<CLog>(tmp.File("TBKN.log.txt").c_str(), LOG_BANNER);
        ASSERT_EQ(pLog, log.get());
    }
    void TearDown() override
    {
        log.reset();
        // The event list and AppInfo are global and would carry over into the next test's counts
        // and keys.
        TimedEvents.RemoveAll();
        AppInfo = AppInfoDefaults;
        TimerTest::TearDown();
    }
    void At(double seconds) { qwFakeCounts = (QWORD)(seconds * COUNTER_FREQUENCY); }
    std::string LastLine() const
    {
        std::string text = tmp.Read("TBKN.log.txt");
        if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0)
            return "(no line end)";
        text.resize(text.size() - 2);
        // With a single line rfind finds nothing, and npos + 1 wraps to 0, so the whole text is
        // returned.
        return text.substr(text.rfind('\n') + 1);
    }

    // Declared before the log so that it is destroyed after it: the folder must outlive the file
    // in it.
    TempDir tmp;
    std::unique_ptr<CLog> log;
};
} // namespace

TEST_F(TimedEventTest, RestartKeepsOneEventWithTheLaterStart)
{
    At(1.0);
    StartTimedEvent("Level");
    At(3.0);
    StartTimedEvent("Level");
    ASSERT_EQ(TimedEvents.nCount, 1);
    EXPECT_FLOAT_EQ(TimedEvents.pFirst->fStart, 3.0f);
    EXPECT_STREQ(TimedEvents.pFirst->szKey, "TBKN_Level");

    At(4.5);
    EndTimedEvent("Level", "level=%d", 5);
    // 4.5 - 3.0 gives 1.50; the first start would have given 3.50.
    EXPECT_EQ(LastLine(), ">>> TBKN_Level (1.50 s) level=5");
    EXPECT_EQ(TimedEvents.nCount, 0);
}

TEST_F(TimedEventTest, EndingWhatNeverStartedLogsWithoutDuration)
{
    At(2.0);
    EndTimedEvent("MainMenu", "%s", "quit");
    EXPECT_EQ(LastLine(), ">>> TBKN_MainMenu quit");
    EXPECT_EQ(TimedEvents.nCount, 0);
}

TEST_F(TimedEventTest, NamesMatchInAnyCase)
{
    At(10.0);
    StartTimedEvent("MainMenu");
    // This name begins with the other one, so matching by prefix would confuse the two.
    StartTimedEvent("MainMenu_HowTo");
    At(12.25);
    EndTimedEvent("mainmenu", nullptr);
    // The line uses the spelling given at the end, and the last space stays although there is no
    // detail text.
    EXPECT_EQ(LastLine(), ">>> TBKN_mainmenu (2.25 s) ");
    ASSERT_EQ(TimedEvents.nCount, 1); // only the first match ends
    EXPECT_STREQ(TimedEvents.pFirst->szKey, "TBKN_MainMenu_HowTo");

    // A restart in other letters keeps the one event and takes the new spelling.
    StartTimedEvent("MAINMENU_HOWTO");
    ASSERT_EQ(TimedEvents.nCount, 1);
    EXPECT_STREQ(TimedEvents.pFirst->szKey, "TBKN_MAINMENU_HOWTO");
}

TEST_F(TimedEventTest, UntimedEventsAndKeys)
{
    struct Case {
        const char* szAppCode;
        const char* szName;
        const char* szLine;
    };
    const Case cases[] = {
        {"TBKN", "MainMenu_Play", ">>> TBKN_MainMenu_Play "},
        {"KEVA", "PauseMenu_Book", ">>> KEVA_PauseMenu_Book "},
        {"TBKN", nullptr, ">>> TBKN_ "},
    };
    for (const Case& c : cases) {
        StrCopy(AppInfo.szAppCode, c.szAppCode);
        LogEvent(c.szName, nullptr);
        EXPECT_EQ(LastLine(), c.szLine);
    }
    LogEvent("MainMenu_Sound", "on=%d", 1);
    EXPECT_EQ(LastLine(), ">>> TBKN_MainMenu_Sound on=1");

    // Keys are cut to 255 characters.
    std::string longName(400, 'x');
    StartTimedEvent(longName.c_str());
    ASSERT_EQ(TimedEvents.nCount, 1);
    // "TBKN_" takes 5 of the 255 characters, which leaves 250 for the name.
    EXPECT_EQ(std::string(TimedEvents.pFirst->szKey), "TBKN_" + longName.substr(0, 250));
}

TEST_F(TimedEventTest, WithoutALogEventsStillStartAndEnd)
{
    log.reset();
    ASSERT_EQ(pLog, nullptr);
    LogEvent("MainMenu_Play", nullptr);
    StartTimedEvent("Bonus");
    EXPECT_EQ(TimedEvents.nCount, 1);
    EndTimedEvent("Bonus", nullptr);
    EXPECT_EQ(TimedEvents.nCount, 0);
    // Neither a log nor an event is left, and the call must still return quietly.
    EndTimedEvent("Bonus", nullptr);
}
