#pragma once
// The engine's one text log (pLog): a file recreated at every start, one line
// per message, each line also sent to the debugger output (stderr here).
#include <cstdarg>
#include <cstddef>

#include "Types.h"

// Message levels: a line is written when its level is at most the log's maximum.
enum : DWORD {
    LOG_ERROR = 0,   // also shown as the on-screen message
    LOG_DUMP = 2,
    LOG_MESSAGE = 3, // messages and warnings
    LOG_BANNER = 4,
};

// Longest message text; the line end follows it in the buffer.
constexpr size_t LOG_MAX_TEXT = 4094;

class CLog {
public:
    // Becomes pLog, deletes an existing file of that path and writes the start line.
    CLog(const char* szPath, DWORD dwMaxLevel);
    ~CLog();

    void Print(DWORD dwLevel, const char* szFormat, ...) __attribute__((format(printf, 3, 4)));
    // Print without the level test.
    void PrintError(const char* szFormat, ...) __attribute__((format(printf, 2, 3)));
    // The text as it stands: no level, no line end.
    void Write(const char* szText);
    // Date and time, then "name(line): " when the path has a folder part.
    void SetSource(const char* szPath, int iLine);

    DWORD bEnabled;
    DWORD dwMaxLevel;
    char szPath[260];
    char szSource[256];
    char szBuffer[4096];

    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

private:
    void Emit(DWORD dwLevel, const char* szFormat, va_list args);
    void PrintStamped(const char* szFormat);
};

// A line for the log that may come before the log exists (the manifest is
// read before the local folder, and so the log, is known): written at once
// when there is a log, else kept (a few lines) for the next log made.
void LogEarly(DWORD dwLevel, const char* szFormat, ...) __attribute__((format(printf, 2, 3)));
// Drops the kept lines (a second start, tests).
void ForgetEarlyLog();

// Writes the text unchanged at the message level when the log exists.
void LogText(const char* szText);

// The current local date and time as the C runtime's calendar text
// ("Wed Jun 30 21:49:08 1993"), without a line end.
void FormatCalendarTime(char* szOut, size_t cap);
