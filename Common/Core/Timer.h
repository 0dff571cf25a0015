#pragma once
// Time: the game clock CTimer (ticks of 1/120 s, frozen while the program is
// deactivated), the performance counter, the system time in micro- and
// nanoseconds and seconds, and the analytics events written to the log.
#include "LinkList.h"
#include "Types.h"

// The performance counter runs at 10 MHz (counts of 100 ns) on this host.
constexpr QWORD COUNTER_FREQUENCY = 10000000;

// Counter frequency and its float copy, set by CTimer::CTimer for the frame timing.
extern QWORD qwCounterFrequency;
extern float fCounterFrequency;

// A counter source returns counts since the program's start. Tests install
// their own to control every clock below; null restores the real one.
// Returns the previous source (null when it was the real one).
typedef QWORD (*PFNCOUNTERSOURCE)();
PFNCOUNTERSOURCE SetCounterSource(PFNCOUNTERSOURCE pfnSource, QWORD qwFrequency = COUNTER_FREQUENCY);
// The frequency of the current source (counts per second, never 0).
QWORD GetCounterFrequency();

void QueryCounter(QWORD* pqwCount);
// Milliseconds since the program's start times 1000 (and times 1000000).
QWORD GetTickMicros();
QWORD GetTickNanos();
float GetTimeSeconds();

class CTimer {
public:
    CTimer();
    ~CTimer() {}

    void Init(DWORD dwNewRate);
    void Pause() { bPaused = 1; }
    void Resume() { bPaused = 0; }
    // Called by the frame timer once per presented frame with the counts
    // elapsed since the previous frame; does nothing while paused.
    void Advance(QWORD qwElapsedCounts);

    DWORD dwTick;  // ticks of 1/rate second since start, without paused time
    QWORD qwTotal; // counts / 1000 (64-bit: a 32-bit total wraps within hours at high frequencies)
    DWORD dwRate;  // ticks per second
    DWORD bPaused;
};

// Analytics events: log lines keyed "<app code>_<name>".
struct tagTRKEVT {
    float fStart; // GetTimeSeconds at the (last) start
    char szKey[256];
    tagTRKEVT* pPrev;
    tagTRKEVT* pNext;
};

// The running timed events; what is still here at program end goes without a line.
extern CLL<tagTRKEVT> TimedEvents;

void LogEvent(const char* szName, const char* szFormat, ...) __attribute__((format(printf, 2, 3)));
void StartTimedEvent(const char* szName);
void EndTimedEvent(const char* szName, const char* szFormat, ...) __attribute__((format(printf, 2, 3)));
