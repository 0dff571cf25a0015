// A program that installs the crash handler and then crashes the way its
// first argument says, for the crash-report tests:
//   crash_probe MODE LOCALDIR
// MODE: null, divide, abort, throw, overflow, thread, and nested or
// nestedthrow (the report itself faults).
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "CrashHandler.h"
#include "Env.h"
#include "Log.h"
#include "StringUtil.h"

namespace {
volatile int s_iSink;
// Opaque to the optimiser, which would otherwise drop the faulting paths as undefined.
int* volatile s_pNull = nullptr;
volatile int s_iZero = 0;
volatile int s_iOne = 1;

__attribute__((noinline, no_sanitize("undefined", "address"))) void CrashNullWrite()
{
    *s_pNull = 1;
}

__attribute__((noinline, no_sanitize("undefined"))) void CrashDivide()
{
    s_iSink = s_iOne / s_iZero;
}

__attribute__((noinline)) void CrashAbort()
{
    std::abort();
}

__attribute__((noinline)) void CrashThrow()
{
    throw std::runtime_error("nobody catches this");
}

int CrashRecurse(int iDepth);
// Called through a pointer so the recursion stays a real one at every optimisation level.
int (*volatile s_pfnRecurse)(int) = CrashRecurse;

__attribute__((noinline)) int CrashRecurse(int iDepth)
{
    volatile char pad[512];
    pad[iDepth % 512] = (char)iDepth;
    return s_pfnRecurse(iDepth + 1) + pad[iDepth % 512];
}

__attribute__((noinline)) void CrashOnThread()
{
    std::thread worker(CrashNullWrite);
    worker.join();
}
} // namespace

int main(int argc, char** argv)
{
    if (int rc = RunCrashMode(argc, argv); rc >= 0)
        return rc;
    if (argc < 3)
        return 2;
    // Bounded in every way: no core file, a finite stack, and a hung report ends by the alarm.
    struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    struct rlimit stack;
    if (getrlimit(RLIMIT_STACK, &stack) == 0 && (stack.rlim_cur == RLIM_INFINITY || stack.rlim_cur > (8u << 20))) {
        stack.rlim_cur = 8u << 20;
        setrlimit(RLIMIT_STACK, &stack);
    }
    alarm(60);
    // The crash box must not wait for a click.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");

    StrCopy(AppInfo.szAppCode, "CRSH");
    StrCopy(AppInfo.szSupport, "support@example.com");
    StrFormat(OSEnv.szLocalDir, sizeof(OSEnv.szLocalDir), "%s", argv[2]);
    StrFormat(OSEnv.szLogPath, sizeof(OSEnv.szLogPath), "%s%s.log.txt", OSEnv.szLocalDir, AppInfo.szAppCode);
    CLog* log = new CLog(OSEnv.szLogPath, LOG_BANNER);
    if (!log)
        return 3;
    InstallCrashHandler();

    const char* mode = argv[1];
    if (!strcmp(mode, "null"))
        CrashNullWrite();
    else if (!strcmp(mode, "divide"))
        CrashDivide();
    else if (!strcmp(mode, "abort"))
        CrashAbort();
    else if (!strcmp(mode, "throw"))
        CrashThrow();
    else if (!strcmp(mode, "overflow"))
        s_iSink = CrashRecurse(0);
    else if (!strcmp(mode, "thread"))
        CrashOnThread();
    else if (!strcmp(mode, "nested") || !strcmp(mode, "nestedthrow")) {
        // The report itself faults when it reaches the log.
        pLog = (CLog*)16;
        if (!strcmp(mode, "nested"))
            CrashNullWrite();
        else
            CrashThrow();
    }
    RemoveCrashHandler();
    delete log;
    return 0;
}
