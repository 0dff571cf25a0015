#pragma once
// The crash handler: installed by InitEngine, removed by ShutdownEngine.
// A fatal signal (or an uncaught C++ exception) appends the crash text with
// the call stack to the log, writes the minidump, shows the crash box and
// ends the process with a failure status.
#include <csignal>

#include "MiniDump.h"
#include "StackWalker.h"
#include "Types.h"

void InstallCrashHandler();
void RemoveCrashHandler();

// Every thread needs its own alternate signal stack, or a stack overflow on it
// runs the handler on the overflowed stack. A thread the engine starts calls
// the first on entry and the second, with its result, on the way out.
void* NewThreadCrashStack();
void DeleteThreadCrashStack(void* pStack);

// The fatal-signal handler; it does not return.
void OnUnhandledException(int iSignal, siginfo_t* pInfo, void* pContext);

// Exception codes of the name table.
enum : DWORD {
    EXCEPTION_DATATYPE_MISALIGNMENT = 0x80000002,
    EXCEPTION_BREAKPOINT = 0x80000003,
    EXCEPTION_ACCESS_VIOLATION = 0xC0000005,
    EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001D,
    EXCEPTION_ARRAY_BOUNDS_EXCEEDED = 0xC000008C,
    EXCEPTION_FLT_DIVIDE_BY_ZERO = 0xC000008E,
    EXCEPTION_FLT_INVALID_OPERATION = 0xC0000090,
    EXCEPTION_FLT_OVERFLOW = 0xC0000091,
    EXCEPTION_FLT_UNDERFLOW = 0xC0000093,
    EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094,
    EXCEPTION_INT_OVERFLOW = 0xC0000095,
    EXCEPTION_PRIV_INSTRUCTION = 0xC0000096,
    EXCEPTION_CPP = 0xE06D7363,
};

// The name of an exception code; "Unknown" for any other code.
const char* GetExceptionName(DWORD dwCode);
// The exception code a signal and its si_code stand for; 0 when none does.
DWORD ExceptionCodeOfSignal(int iSignal, int iSigCode);

// The crash text (at most 8191 characters; further output is dropped).
enum { CRASH_TEXT_SIZE = 8192 };
const char* GetCrashText();
void ClearCrashText();
void AppendCrashText(const char* szText);

// The call-stack writer of crash reports: the frame lines go into the crash
// text and nothing else does.
class MyStackWalker : public StackWalker {
public:
    MyStackWalker() : StackWalker(OptionsAll) {}

protected:
    void OnSymInit(const char*, DWORD, const char*) override {}
    void OnLoadModule(const char*, const char*, QWORD, QWORD, const BYTE*, DWORD) override {}
    void OnDbgHelpErr(const char*, DWORD, QWORD) override {}
    void OnOutput(const char* szText) override { AppendCrashText(szText); }
};

// Writes szFirst then szSecond as one log line at the message level, from
// inside the crash handler: raw writes, since stdio allocates and the crash
// may have happened inside the allocator. The text is not cut.
void CrashLogMessage(const char* szFirst, const char* szSecond);

// The program's helper modes, run first thing in main: "--crash-symbols"
// (names a crashed run's frames) and "--crash-box TITLE TEXT" (shows the
// crash text). Returns the exit code, or -1 when argv asks for neither.
int RunCrashMode(int argc, char** argv);

// Shows the crash text in a message box; without a display it goes to stderr.
int RunCrashBox(const char* szTitle, const char* szText);
