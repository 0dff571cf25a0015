/*
 * Takes a snapshot of the registers of the process's other threads by way of a forked helper that
 * traces its parent. StopOtherThreads forks the helper, permits it to trace, and collects
 * fixed-size records into s_Threads until the pipe ends. Three pipes set the order: one byte on go
 * starts the tracing, out carries the records, and release keeps the threads stopped until
 * ResumeOtherThreads writes to it or closes it. Callers read the records through StoppedThread
 * between those two calls.
 */
#include "ThreadSnapshot.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "SignalSafe.h"

namespace {
tagTHREADREGS s_Threads[MAX_DUMP_THREADS];
int s_nThreads;
pid_t s_Helper = -1;
int s_fdRelease = -1;

// The helper's waits are bounded: a crash report must end.
constexpr int kStartMs = 2000;
constexpr int kStopMs = 1000;
constexpr int kReadMs = 5000;
constexpr int kHoldMs = 60000;

// The deadline is fixed on entry, so a poll cut short by a signal goes on with the time left and
// not with a fresh timeout.
bool WaitReadable(int fd, int iTimeoutMs)
{
    long long deadline = SafeClockMs() + iTimeoutMs;
    for (;;) {
        long long left = deadline - SafeClockMs();
        if (left <= 0)
            return false;
        pollfd p = {fd, POLLIN, 0};
        int r = poll(&p, 1, (int)left);
        if (r > 0)
            return true;
        if (r < 0 && errno != EINTR)
            return false;
    }
}

// Reads exactly n bytes; false at the end, on an error or after the timeout.
bool ReadExactly(int fd, void* pData, size_t n, int iTimeoutMs)
{
    BYTE* p = (BYTE*)pData;
    size_t done = 0;
    while (done < n) {
        if (!WaitReadable(fd, iTimeoutMs))
            return false;
        ssize_t got = read(fd, p + done, n - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += (size_t)got;
    }
    return true;
}

// The thread's stop after PTRACE_INTERRUPT, bounded.
bool WaitStopped(pid_t tid)
{
    long long deadline = SafeClockMs() + kStopMs;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(tid, &status, __WALL | WNOHANG);
        if (r == tid)
            return WIFSTOPPED(status);
        if (r < 0 && errno != EINTR)
            return false;
        if (SafeClockMs() >= deadline)
            return false;
        timespec pause = {0, 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

// Returns 0 for a name with any non-digit, which drops "." and ".."; "472" builds up as 4, 47,
// 472.
pid_t ParseTid(const char* szName)
{
    pid_t tid = 0;
    for (const char* p = szName; *p; ++p) {
        if (*p < '0' || *p > '9')
            return 0;
        tid = tid * 10 + (*p - '0');
    }
    return tid;
}

// The record layout SYS_getdents64 fills in. d_name is only the start of the name; d_reclen gives
// the distance to the next record.
struct tagDIRENT64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

// The helper: stops and reads every thread of the crashed process but the
// one that reports, sends the records, then holds the threads until the
// dump is written (or the process is gone).
[[noreturn]] void RunTracer(pid_t pid, pid_t skip, int fdGo, int fdOut, int fdRelease)
{
    // A fault here must end the helper, not start a second report.
    static const int kFatal[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
    for (int sig : kFatal)
        signal(sig, SIG_DFL);
    char go;
    // Waits until the parent has named this process as its tracer; seizing earlier could be
    // refused.
    if (!ReadExactly(fdGo, &go, 1, kStartMs))
        _exit(1);
    char path[64];
    CSafeText text(path, sizeof(path));
    text.Append("/proc/");
    text.AppendDec(pid);
    text.Append("/task");
    int dir = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    static pid_t stopped[MAX_DUMP_THREADS];
    int nStopped = 0;
    alignas(8) static char entries[4096];
    for (;;) {
        long got = dir >= 0 ? syscall(SYS_getdents64, dir, entries, sizeof(entries)) : 0;
        if (got <= 0)
            break;
        for (long at = 0; at < got;) {
            const tagDIRENT64* d = (const tagDIRENT64*)(entries + at);
            at += d->d_reclen;
            pid_t tid = ParseTid(d->d_name);
            if (tid <= 0 || tid == skip || nStopped >= MAX_DUMP_THREADS)
                continue;
            // PTRACE_SEIZE attaches without stopping the thread, so PTRACE_INTERRUPT has to
            // follow. A thread that has ended since the listing fails here and is left out.
            if (ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) != 0)
                continue;
            static tagTHREADREGS r;
            std::memset(&r, 0, sizeof(r));
            r.dwThreadId = (DWORD)tid;
            if (ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) != 0 || !WaitStopped(tid) ||
                ptrace(PTRACE_GETREGS, tid, nullptr, &r.Regs) != 0) {
                ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
                continue;
            }
            ptrace(PTRACE_GETFPREGS, tid, nullptr, &r.FpRegs);
            stopped[nStopped++] = tid;
            if (!SafeWrite(fdOut, &r, sizeof(r)))
                break;
        }
    }
    if (dir >= 0)
        close(dir);
    close(fdOut); // the end of the records
    char release;
    // Returns on the release byte, at the pipe's end if the parent dies, or after kHoldMs; the
    // threads are let go in each case.
    ReadExactly(fdRelease, &release, 1, kHoldMs);
    for (int i = 0; i < nStopped; ++i)
        ptrace(PTRACE_DETACH, stopped[i], nullptr, nullptr);
    _exit(0);
}

// Skips entries that are -1, so it also works when only some of the pipes were made.
void ClosePipe(int fds[2])
{
    for (int i = 0; i < 2; ++i)
        if (fds[i] >= 0)
            close(fds[i]);
    fds[0] = fds[1] = -1;
}
} // namespace

int StopOtherThreads()
{
    s_nThreads = 0;
#if defined(__x86_64__)
    int go[2] = {-1, -1}, out[2] = {-1, -1}, release[2] = {-1, -1};
    if (pipe2(go, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0) {
        ClosePipe(go);
        ClosePipe(out);
        ClosePipe(release);
        return 0;
    }
    pid_t pid = getpid();
    pid_t self = gettid();
    // _Fork runs no fork handlers: the crashed process may hold any lock.
    pid_t helper = _Fork();
    if (helper == 0) {
        close(go[1]);
        close(out[0]);
        // If the helper kept its own copy of this write end, the parent's death would never show
        // as the end of the pipe.
        close(release[1]);
        RunTracer(pid, self, go[0], out[1], release[0]);
    }
    close(go[0]);
    // The parent's copy must go too, or the read loop below would not see the end when the helper
    // closes its own.
    close(out[1]);
    close(release[0]);
    if (helper < 0) {
        close(go[1]);
        close(out[0]);
        close(release[1]);
        return 0;
    }
    // Under Yama only a process named here may trace its parent; without
    // Yama this fails and changes nothing.
    prctl(PR_SET_PTRACER, helper, 0, 0, 0);
    SafeWrite(go[1], "g", 1);
    close(go[1]);
    // A record cut short is not counted, so the slots below s_nThreads are complete.
    while (s_nThreads < MAX_DUMP_THREADS &&
           ReadExactly(out[0], &s_Threads[s_nThreads], sizeof(s_Threads[0]), kReadMs))
        ++s_nThreads;
    close(out[0]);
    s_Helper = helper;
    s_fdRelease = release[1];
#endif
    return s_nThreads;
}

// The index is not checked: it must be below the count StopOtherThreads returned. The next
// snapshot overwrites the record.
const tagTHREADREGS& StoppedThread(int i)
{
    return s_Threads[i];
}

// The release comes before the wait, since the helper exits only after it has detached the
// threads. Both statics return to -1, so a repeated call writes and waits for nothing.
void ResumeOtherThreads()
{
    if (s_fdRelease >= 0) {
        SafeWrite(s_fdRelease, "r", 1);
        close(s_fdRelease);
        s_fdRelease = -1;
    }
    if (s_Helper > 0)
        SafeWaitChild(s_Helper, 2000);
    s_Helper = -1;
    prctl(PR_SET_PTRACER, 0, 0, 0, 0);
}
