/*
 * Derives the clocks from one counter read, either the steady clock since program start or an
 * installed source. ReadCounter feeds GetTickMillis, from which microseconds, nanoseconds and
 * seconds are scaled. CTimer instead sums the counts handed to Advance. Timed events wait in
 * TimedEvents under a key built the same way at start and end, which is how EndTimedEvent finds
 * the start time.
 */
#include "Timer.h"

#include <chrono>
#include <cstdarg>

#include "Env.h"
#include "Log.h"
#include "StringUtil.h"

QWORD qwCounterFrequency = COUNTER_FREQUENCY;
float fCounterFrequency = (float)COUNTER_FREQUENCY;

namespace {
using Clock = std::chrono::steady_clock;

Clock::time_point ProgramStart()
{
    static const Clock::time_point start = Clock::now();
    return start;
}
// Pins the start to static initialisation rather than the first clock read.
const Clock::time_point kProgramStart = ProgramStart();

// Counting from the program's start keeps float seconds precise however long
// the machine has been up.
QWORD ReadRealCounter()
{
    using Counts = std::chrono::duration<int64_t, std::ratio<1, COUNTER_FREQUENCY>>;
    return (QWORD)std::chrono::duration_cast<Counts>(Clock::now() - ProgramStart()).count();
}

PFNCOUNTERSOURCE g_pfnSource = nullptr;
QWORD g_qwFrequency = COUNTER_FREQUENCY;

QWORD ReadCounter() { return g_pfnSource ? g_pfnSource() : ReadRealCounter(); }

QWORD GetTickMillis()
{
    QWORD counts = ReadCounter();
    // Whole seconds and the rest are scaled apart so that the full count is never multiplied by
    // 1000, which could overflow. At 10 MHz, 25,001,234 counts give 2 * 1000 + 500 = 2500.
    return counts / g_qwFrequency * 1000 + counts % g_qwFrequency * 1000 / g_qwFrequency;
}
} // namespace

PFNCOUNTERSOURCE SetCounterSource(PFNCOUNTERSOURCE pfnSource, QWORD qwFrequency)
{
    PFNCOUNTERSOURCE previous = g_pfnSource;
    g_pfnSource = pfnSource;
    // A null source or zero frequency falls back to the default, which keeps the divisor in
    // GetTickMillis above zero. qwCounterFrequency follows only when a CTimer is next constructed.
    g_qwFrequency = pfnSource && qwFrequency ? qwFrequency : COUNTER_FREQUENCY;
    return previous;
}

QWORD GetCounterFrequency() { return g_qwFrequency; }

void QueryCounter(QWORD* pqwCount)
{
    if (pqwCount)
        *pqwCount = ReadCounter();
}

// Moves in steps of 1000, since the value starts from whole milliseconds.
QWORD GetTickMicros() { return GetTickMillis() * 1000; }

QWORD GetTickNanos() { return GetTickMillis() * 1000000; }

float GetTimeSeconds() { return (float)((double)GetTickMicros() / 1000000.0); }

CTimer::CTimer() : dwTick(0), qwTotal(0), dwRate(120), bPaused(0)
{
    qwCounterFrequency = GetCounterFrequency();
    fCounterFrequency = (float)qwCounterFrequency;
}

void CTimer::Init(DWORD dwNewRate)
{
    dwTick = 0;
    qwTotal = 0;
    dwRate = dwNewRate;
}

void CTimer::Advance(QWORD qwElapsedCounts)
{
    if (bPaused)
        return;
    qwTotal += qwElapsedCounts / 1000;
    // Counts per tick / 1000; a slow counter or an odd rate must not make it 0.
    QWORD divisor = dwRate ? qwCounterFrequency / dwRate / 1000 : 0;
    if (divisor == 0)
        divisor = 1;
    // At 10 MHz and 120 ticks a second the divisor is 10,000,000 / 120 / 1000 = 83, so a first
    // frame of 166,667 counts adds 166 and gives tick 2.
    dwTick = (DWORD)(qwTotal / divisor);
}

CLL<tagTRKEVT> TimedEvents;

namespace {
void MakeEventKey(char (&szKey)[256], const char* szName)
{
    StrFormat(szKey, sizeof(szKey), "%s_%s", AppInfo.szAppCode, szName ? szName : "");
}

// An event's key and its parameters (an absent format means none).
struct EventText {
    char szKey[256];
    char szParams[1024];

    EventText(const char* szName, const char* szFormat, va_list args)
    {
        MakeEventKey(szKey, szName);
        szParams[0] = 0;
        if (szFormat)
            StrFormatV(szParams, sizeof(szParams), szFormat, args);
    }
};

void LogUntimedEvent(const EventText& text)
{
    if (pLog)
        pLog->Print(LOG_MESSAGE, ">>> %s %s", text.szKey, text.szParams);
}

tagTRKEVT* FindTimedEvent(const char* szKey)
{
    for (tagTRKEVT* e = TimedEvents.pFirst; e; e = e->pNext)
        if (StrICmp(e->szKey, szKey) == 0)
            return e;
    return nullptr;
}
} // namespace

void LogEvent(const char* szName, const char* szFormat, ...)
{
    va_list args;
    va_start(args, szFormat);
    EventText text(szName, szFormat, args);
    va_end(args);
    LogUntimedEvent(text);
}

void StartTimedEvent(const char* szName)
{
    char szKey[256];
    MakeEventKey(szKey, szName);
    // Starting a name that is already running reuses its entry and restarts its time.
    tagTRKEVT* e = FindTimedEvent(szKey);
    if (!e) {
        e = TimedEvents.NewTail();
        if (!e)
            return;
    }
    e->fStart = GetTimeSeconds();
    StrCopy(e->szKey, szKey);
}

void EndTimedEvent(const char* szName, const char* szFormat, ...)
{
    va_list args;
    va_start(args, szFormat);
    EventText text(szName, szFormat, args);
    va_end(args);
    tagTRKEVT* e = FindTimedEvent(text.szKey);
    if (!e) {
        LogUntimedEvent(text);
        return;
    }
    if (pLog)
        pLog->Print(LOG_MESSAGE, ">>> %s (%.2f s) %s", text.szKey, GetTimeSeconds() - e->fStart, text.szParams);
    // Removed last, as the log line still reads e->fStart.
    TimedEvents.Remove(e);
}
