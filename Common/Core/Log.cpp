/*
 * Formats messages into the log's buffer and sends them to stderr, to the log file and, for
 * errors, to the on-screen hook. Print tests the level and PrintError does not; both end in Emit,
 * while Write bypasses the formatting. Lines logged before a CLog exists wait in a small static
 * array, which the next constructor replays and empties.
 */
#include "Log.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "Env.h"
#include "StringUtil.h"

void FormatCalendarTime(char* szOut, size_t cap)
{
    if (!szOut || !cap)
        return;
    // The text takes 24 characters plus the terminator; with a smaller buffer strftime returns 0
    // and leaves the contents undefined, hence the reset to an empty string.
    std::time_t now = std::time(nullptr);
    const std::tm* tm = std::localtime(&now);
    // The C locale is never changed, so these are the runtime's English names.
    if (!tm || !std::strftime(szOut, cap, "%a %b %e %H:%M:%S %Y", tm))
        szOut[0] = 0;
}

namespace {
// Appends text to the file as the Windows runtime's text mode does: every
// "\n" reaches the disk as "\r\n". A file that cannot be opened loses the text.
void AppendText(const char* szPath, const char* szText)
{
    // Binary mode keeps the runtime from translating the line ends written below. The file is
    // opened and closed on each call, so no text stays in a stdio buffer between messages.
    FILE* f = std::fopen(szPath, "ab");
    if (!f)
        return;
    // "a\nb" is written as "a", "\r\n", "b"; text after the last line end goes out without one
    // added.
    for (const char* p = szText; *p;) {
        const char* nl = std::strchr(p, '\n');
        size_t n = nl ? (size_t)(nl - p) : std::strlen(p);
        std::fwrite(p, 1, n, f);
        if (!nl)
            break;
        std::fwrite("\r\n", 1, 2, f);
        p = nl + 1;
    }
    std::fclose(f);
}

void DebugOutput(const char* szText)
{
    std::fputs(szText, stderr);
}

struct tagEARLYLINE {
    DWORD dwLevel;
    char szText[512];
};
// Holds eight lines; further ones are dropped until a log takes them or ForgetEarlyLog runs.
tagEARLYLINE EarlyLines[8];
int nEarlyLines;
} // namespace

void LogEarly(DWORD dwLevel, const char* szFormat, ...)
{
    char szText[sizeof(EarlyLines[0].szText)];
    va_list args;
    va_start(args, szFormat);
    StrFormatV(szText, sizeof(szText), szFormat ? szFormat : "", args);
    va_end(args);
    // The text is already formatted, so it passes through "%s" and a '%' in it is not read as a
    // format again.
    if (pLog) {
        pLog->Print(dwLevel, "%s", szText);
    } else if (nEarlyLines < (int)(sizeof(EarlyLines) / sizeof(EarlyLines[0]))) {
        EarlyLines[nEarlyLines].dwLevel = dwLevel;
        StrCopy(EarlyLines[nEarlyLines].szText, szText);
        ++nEarlyLines;
    }
}

void ForgetEarlyLog()
{
    nEarlyLines = 0;
}

CLog::CLog(const char* szPath, DWORD dwMaxLevel)
    : bEnabled(1), dwMaxLevel(dwMaxLevel), szPath{}, szSource{}, szBuffer{}
{
    pLog = this;
    // The parameter hides the member of the same name, hence this->. An empty path leaves a log
    // without a file, which still writes to stderr.
    StrCopy(this->szPath, szPath ? szPath : "");
    if (this->szPath[0])
        std::remove(this->szPath);
    PrintStamped("--- Log started on %s ---");
    // The kept lines follow the start line in their original order and pass the level test now, so
    // those above dwMaxLevel are lost.
    for (int i = 0; i < nEarlyLines; ++i)
        Print(EarlyLines[i].dwLevel, "%s", EarlyLines[i].szText);
    nEarlyLines = 0;
}

CLog::~CLog()
{
    PrintStamped("--- Log stopped on %s ---");
    // A newer log may have taken over pLog; only the current one clears it.
    if (pLog == this)
        pLog = nullptr;
}

void CLog::PrintStamped(const char* szFormat)
{
    char szTime[64];
    FormatCalendarTime(szTime, sizeof(szTime));
    // The log's own maximum used as the level always passes Print's test.
    Print(dwMaxLevel, szFormat, szTime);
}

void CLog::Emit(DWORD dwLevel, const char* szFormat, va_list args)
{
    // The text is cut to LOG_MAX_TEXT characters, leaving room for the line end.
    StrFormatV(szBuffer, LOG_MAX_TEXT + 1, szFormat ? szFormat : "", args);
    size_t len = std::strlen(szBuffer);
    // At the full 4094 characters the line end lands at index 4094 and the terminator at 4095, the
    // last byte of szBuffer.
    szBuffer[len] = '\n';
    szBuffer[len + 1] = 0;
    DebugOutput(szBuffer);
    if (szPath[0])
        AppendText(szPath, szBuffer);
    if (dwLevel == LOG_ERROR && OSEnv.pfnOnScreenMessage) {
        // The hook takes a format; the text itself may hold '%' (file names, translations).
        szBuffer[len] = 0;
        OSEnv.pfnOnScreenMessage("%s", szBuffer);
    }
}

void CLog::Print(DWORD dwLevel, const char* szFormat, ...)
{
    // Lower numbers are more urgent: a maximum of 3 lets levels 0 to 3 through and drops 4.
    if (dwLevel > dwMaxLevel)
        return;
    va_list args;
    va_start(args, szFormat);
    Emit(dwLevel, szFormat, args);
    va_end(args);
}

void CLog::PrintError(const char* szFormat, ...)
{
    va_list args;
    va_start(args, szFormat);
    Emit(LOG_ERROR, szFormat, args);
    va_end(args);
}

void CLog::Write(const char* szText)
{
    if (!szText)
        return;
    DebugOutput(szText);
    if (szPath[0])
        AppendText(szPath, szText);
}

void CLog::SetSource(const char* szPath, int iLine)
{
    FormatCalendarTime(szSource, sizeof(szSource));
    if (!szPath)
        return;
    const char* name = PathFileName(szPath);
    if (name == szPath)
        return;
    size_t len = std::strlen(szSource);
    StrFormat(szSource + len, sizeof(szSource) - len, " %s(%d): ", name, iLine);
}

void LogText(const char* szText)
{
    if (pLog)
        pLog->Print(LOG_MESSAGE, "%s", szText ? szText : "");
}
