// A program that installs the crash handler and then crashes the way its
// first argument says, for the crash-report tests:
//   crash_probe MODE LOCALDIR
// MODE: null, divide, abort, throw, overflow, thread, threadoverflow (on a
// thread of StartThread), threads (on the main thread, three more parked),
// and nested or nestedthrow (the report itself faults). With KEVA_PROBE_HELPER_DIES set the symbol helper exits at once;
// with KEVA_PROBE_CLOSE_STDERR stderr becomes a pipe nobody reads just before
// the crash; with KEVA_PROBE_NO_PTRACE every ptrace call of the probe and its
// children fails, as where tracing is not allowed.
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "CrashHandler.h"
#include "Env.h"
#include "Window.h"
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

// A seccomp filter: ptrace fails with EPERM, every other call goes through.
bool RefusePtrace()
{
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ptrace, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog prog = {(unsigned short)(sizeof(filter) / sizeof(filter[0])), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
}

std::atomic<int> s_nParked{0};

// Where the extra threads of "threads" wait while the main thread crashes.
__attribute__((noinline)) void ParkThread(int iIndex)
{
    char name[16] = "parked-0";
    name[7] = (char)('0' + iIndex);
    pthread_setname_np(pthread_self(), name);
    ++s_nParked;
    for (;;)
        pause();
}

__attribute__((noinline)) void CrashAmongThreads()
{
    for (int i = 0; i < 3; ++i)
        std::thread(ParkThread, i).detach();
    while (s_nParked < 3)
        usleep(1000);
    CrashNullWrite();
}

__attribute__((noinline)) void OverflowOnEngineThread()
{
    StartThread([](void*) -> DWORD { return (DWORD)CrashRecurse(0); }, nullptr);
    for (;;)
        pause();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && !strcmp(argv[1], "--crash-symbols") && getenv("KEVA_PROBE_HELPER_DIES"))
        _exit(0);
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

    if (getenv("KEVA_PROBE_NO_PTRACE") && !RefusePtrace())
        return 5;
    if (getenv("KEVA_PROBE_CLOSE_STDERR")) {
        int fds[2];
        if (pipe(fds) != 0)
            return 4;
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
    }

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
    else if (!strcmp(mode, "threads"))
        CrashAmongThreads();
    else if (!strcmp(mode, "threadoverflow"))
        OverflowOnEngineThread();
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
