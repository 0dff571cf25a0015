#include "CrashHandler.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <sys/mman.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include "Env.h"
#include "Log.h"
#include "SignalSafe.h"

namespace {
const int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

struct tagEXCEPTIONNAME {
    DWORD dwCode;
    const char* szName;
};
const tagEXCEPTIONNAME kExceptionNames[] = {
    {EXCEPTION_DATATYPE_MISALIGNMENT, "Data Type Misalignment"},
    {EXCEPTION_BREAKPOINT, "Breakpoint"},
    {EXCEPTION_ACCESS_VIOLATION, "Access Violation"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "Illegal Instruction"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "Array Bounds Exceeded"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, "Floating Point Divide-by-Zero"},
    {EXCEPTION_FLT_INVALID_OPERATION, "Floating Point Invalid Operation"},
    {EXCEPTION_FLT_OVERFLOW, "Floating Point Overflow"},
    {EXCEPTION_FLT_UNDERFLOW, "Floating Point Underflow"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "Integer Divide-by-Zero"},
    {EXCEPTION_INT_OVERFLOW, "Integer Overflow"},
    {EXCEPTION_PRIV_INSTRUCTION, "Privileged Instruction"},
    {EXCEPTION_CPP, "Unhandled Microsoft C++ Exception"},
};

char s_szCrashText[CRASH_TEXT_SIZE];
CSafeText s_CrashText(s_szCrashText, sizeof(s_szCrashText));

// The thread that reports; 0 while none does.
std::atomic<pid_t> s_ReportingThread{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);

bool s_bInstalled = false;
// Set when main has passed through RunCrashMode: only then does a run of
// the program itself answer as a helper (a test program would run its tests).
bool s_bHelperRuns = false;
struct sigaction s_OldActions[kSignalCount];
stack_t s_OldStack;
std::terminate_handler s_pfnOldTerminate = nullptr;
// Big enough for the unwinder, the walker and the dump writer after a stack overflow.
constexpr size_t kAltStackSize = 256 * 1024;
alignas(16) char s_AltStack[kAltStackSize];

[[noreturn]] void EndProcess(int iSignal)
{
    // A crash must not look like success: end by the signal's default action.
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(iSignal, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, iSignal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(iSignal);
    _exit(128 + iSignal);
}

void ShowCrashBox(const char* szTitle, const char* szText)
{
    char arg0[] = "crash-box";
    char arg1[] = "--crash-box";
    char* argv[] = {arg0, arg1, const_cast<char*>(szTitle), const_cast<char*>(szText), nullptr};
    pid_t pid = s_bHelperRuns ? SafeSpawnSelf(argv, -1, -1) : -1;
    int status = SafeWaitChild(pid, -1);
    // Without the box (no helper run), the text still reaches whoever watches stderr.
    if (pid < 0 || status < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 127)) {
        SafeWrite(2, szText, std::strlen(szText));
        SafeWrite(2, "\n", 1);
    }
}

[[noreturn]] void ReportCrash(const tagCRASHINFO& info, const void* pWalkContext)
{
    pid_t self = gettid();
    pid_t owner = 0;
    if (!s_ReportingThread.compare_exchange_strong(owner, self)) {
        // A crash inside the report ends at once; another thread's crash waits
        // for the report under way, which ends the process.
        if (owner == self)
            EndProcess(info.iSignal);
        for (;;)
            pause();
    }

    // A dead symbol helper or a closed stderr must not end the report by
    // SIGPIPE: writes then fail with EPIPE (frames stay unnamed) and the
    // process still ends by its own signal.
    sigset_t pipeSet;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipeSet, nullptr);

    MyStackWalker walker;
    if (!s_bHelperRuns)
        walker.SetNamesFromHelper(false);
    ClearCrashText();
    AppendCrashText("*** CRASH ***\n");
    AppendCrashText("Signal ");
    AppendCrashText(GetExceptionName(info.dwException));
    AppendCrashText("\n");
    AppendCrashText("Trace:\n");
    walker.ShowCallstack(pWalkContext);
    if (pLog)
        CrashLogMessage("\n", GetCrashText());

    WriteMiniDump(&info);

    // Only files that were written are asked for: an unwritable local folder
    // leaves neither the log nor the dump.
    bool bLog = OSEnv.szLogPath[0] && access(OSEnv.szLogPath, F_OK) == 0;
    bool bDump = GetMiniDumpPath()[0] && access(GetMiniDumpPath(), F_OK) == 0;
    ClearCrashText();
    if (bLog || bDump) {
        AppendCrashText("Sorry! Application has stopped unexpectedly, please send files:\n");
        if (bLog) {
            AppendCrashText(OSEnv.szLogPath);
            AppendCrashText("\n");
        }
        if (bDump) {
            AppendCrashText(GetMiniDumpPath());
            AppendCrashText("\n");
        }
    } else {
        AppendCrashText("Sorry! Application has stopped unexpectedly, please report it\n");
    }
    AppendCrashText("to: ");
    AppendCrashText(AppInfo.szSupport);
    AppendCrashText("\nThank you.");

    OSEnv.bFullscreenActive = 0;
    OSEnv.iBoxResult = -1;
    OSEnv.pfnBoxResult = nullptr;
    ShowCrashBox(AppInfo.szAppCode, GetCrashText());
    OSEnv.iBoxResult = 0;
    OSEnv.bFullscreenActive = OSEnv.bFullscreen;

    EndProcess(info.iSignal);
}

[[noreturn]] void OnTerminate()
{
    // The registers for the dump come from here; the walk starts at the caller
    // chain that holds the throw.
    ucontext_t uc;
    getcontext(&uc);
    tagCRASHINFO info = {};
    info.dwException = EXCEPTION_CPP;
    info.iSignal = SIGABRT;
    info.iSigCode = 0;
#if defined(__x86_64__)
    info.qwFaultAddress = (QWORD)uc.uc_mcontext.gregs[REG_RIP];
#endif
    info.pContext = &uc;
    ReportCrash(info, nullptr);
}
} // namespace

const char* GetExceptionName(DWORD dwCode)
{
    for (const tagEXCEPTIONNAME& e : kExceptionNames) {
        if (e.dwCode == dwCode)
            return e.szName;
    }
    return "Unknown";
}

DWORD ExceptionCodeOfSignal(int iSignal, int iSigCode)
{
    switch (iSignal) {
    case SIGSEGV:
        return EXCEPTION_ACCESS_VIOLATION;
    case SIGBUS:
        return EXCEPTION_DATATYPE_MISALIGNMENT;
    case SIGTRAP:
        return EXCEPTION_BREAKPOINT;
    case SIGILL:
        return iSigCode == ILL_PRVOPC ? EXCEPTION_PRIV_INSTRUCTION : EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGFPE:
        switch (iSigCode) {
        case FPE_INTDIV:
            return EXCEPTION_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF:
            return EXCEPTION_INT_OVERFLOW;
        case FPE_FLTDIV:
            return EXCEPTION_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTINV:
            return EXCEPTION_FLT_INVALID_OPERATION;
        case FPE_FLTOVF:
            return EXCEPTION_FLT_OVERFLOW;
        case FPE_FLTUND:
            return EXCEPTION_FLT_UNDERFLOW;
        }
        return 0;
    }
    return 0;
}

const char* GetCrashText()
{
    return s_CrashText.Text();
}

void ClearCrashText()
{
    s_CrashText.Clear();
}

void AppendCrashText(const char* szText)
{
    s_CrashText.Append(szText);
}

void CrashLogMessage(const char* szFirst, const char* szSecond)
{
    if (!pLog || pLog->dwMaxLevel < LOG_MESSAGE)
        return;
    // The same line goes to the debugger output (stderr) and to the file.
    SafeWrite(2, szFirst, std::strlen(szFirst));
    SafeWrite(2, szSecond, std::strlen(szSecond));
    SafeWrite(2, "\n", 1);
    SafeAppendText(pLog->szPath, szFirst);
    SafeAppendText(pLog->szPath, szSecond);
    SafeAppendText(pLog->szPath, "\n");
}

void OnUnhandledException(int iSignal, siginfo_t* pInfo, void* pContext)
{
    tagCRASHINFO info = {};
    info.iSignal = iSignal;
    info.iSigCode = pInfo ? pInfo->si_code : 0;
    info.dwException = ExceptionCodeOfSignal(iSignal, info.iSigCode);
    info.qwFaultAddress = pInfo ? (QWORD)pInfo->si_addr : 0;
    info.pContext = pContext;
    ReportCrash(info, pContext);
}

void InstallCrashHandler()
{
    if (s_bInstalled)
        return;
    StackWalker::WarmUp();

    // A stack overflow leaves no room on the thread's own stack for the handler.
    stack_t ss = {};
    ss.ss_sp = s_AltStack;
    ss.ss_size = sizeof(s_AltStack);
    sigaltstack(&ss, &s_OldStack);

    struct sigaction sa = {};
    sa.sa_sigaction = OnUnhandledException;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // While one is handled the others wait; a fault inside the handler ends the process.
    sigemptyset(&sa.sa_mask);
    for (int sig : kSignals)
        sigaddset(&sa.sa_mask, sig);
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &sa, &s_OldActions[i]);
    s_pfnOldTerminate = std::set_terminate(OnTerminate);
    s_bInstalled = true;
}

void* NewThreadCrashStack()
{
    void* p = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    stack_t ss = {};
    ss.ss_sp = p;
    ss.ss_size = kAltStackSize;
    if (sigaltstack(&ss, nullptr) != 0) {
        munmap(p, kAltStackSize);
        return nullptr;
    }
    return p;
}

void DeleteThreadCrashStack(void* pStack)
{
    if (!pStack)
        return;
    stack_t cur = {};
    if (sigaltstack(nullptr, &cur) == 0 && cur.ss_sp == pStack) {
        stack_t off = {};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
    }
    munmap(pStack, kAltStackSize);
}

void RemoveCrashHandler()
{
    if (!s_bInstalled)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &s_OldActions[i], nullptr);
    std::set_terminate(s_pfnOldTerminate);
    stack_t cur = {};
    if (sigaltstack(nullptr, &cur) == 0 && cur.ss_sp == s_AltStack) {
        stack_t old = s_OldStack;
        if (old.ss_flags & SS_DISABLE) {
            old.ss_sp = nullptr;
            old.ss_size = 0;
        }
        sigaltstack(&old, nullptr);
    }
    s_bInstalled = false;
}

int RunCrashMode(int argc, char** argv)
{
    s_bHelperRuns = true;
    if (argc >= 2 && std::strcmp(argv[1], "--crash-symbols") == 0)
        return RunSymbolizer(0, 1);
    if (argc >= 4 && std::strcmp(argv[1], "--crash-box") == 0)
        return RunCrashBox(argv[2], argv[3]);
    return -1;
}
