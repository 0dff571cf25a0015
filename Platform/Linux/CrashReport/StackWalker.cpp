/*
 * Captures a call stack, has a helper process name its frames and reports each frame through
 * virtual methods. ShowCallstack refreshes the module list, unwinds, picks the first frame to
 * show, sends one request line per frame through AskSymbolizer and matches the answer lines to the
 * frames by position. The default On... methods format into one shared line buffer and hand it to
 * OnOutput, so overriding OnOutput alone redirects the text. When the helper fails, frames still
 * come out with module and offset. The static buffers allow one walk at a time.
 */
#include "StackWalker.h"

#include <cerrno>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <ucontext.h>
#include <unistd.h>

#include "ProcessMaps.h"
#include "SignalSafe.h"

namespace {
// Static storage: the walker runs inside a signal handler, maybe on a small
// alternate stack, and must not allocate.
void* s_Frames[StackWalker::MAX_FRAMES + 32];
char s_Request[64 * 1024];
char s_Answer[64 * 1024];
// Shared by the default On... formatters and overwritten by the next one, so an OnOutput override
// that keeps the text has to copy it.
char s_Line[2048];
tagCALLSTACKENTRY s_Entry;

// Time allowed for the helper run that names the frames.
constexpr int kSymbolizerTimeoutMs = 30000;

QWORD ContextPc(const void* pContext)
{
    const ucontext_t* uc = (const ucontext_t*)pContext;
#if defined(__x86_64__)
    return (QWORD)uc->uc_mcontext.gregs[REG_RIP];
#elif defined(__aarch64__)
    return (QWORD)uc->uc_mcontext.pc;
#else
    (void)uc;
    return 0;
#endif
}

void CopyField(char* dst, size_t cap, const char* src, const char* end)
{
    size_t n = (size_t)(end - src);
    if (n >= cap)
        n = cap - 1;
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

// Sends the request to a helper run and collects its answer (terminated).
// False when the helper cannot be started or gives no answer.
bool AskSymbolizer(const char* szRequest, size_t nRequest, char* pAnswer, size_t nCapacity, int* pError)
{
    pAnswer[0] = 0;
    int toChild[2], fromChild[2];
    // O_CLOEXEC closes the helper's inherited copy of the request's write end at the exec; left
    // open, it would keep the helper waiting for an end of input that never comes.
    if (pipe2(toChild, O_CLOEXEC) != 0) {
        *pError = errno;
        return false;
    }
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        *pError = errno;
        close(toChild[0]);
        close(toChild[1]);
        return false;
    }
    char arg0[] = "crash-symbols";
    char arg1[] = "--crash-symbols";
    char* argv[] = {arg0, arg1, nullptr};
    pid_t pid = SafeSpawnSelf(argv, toChild[0], fromChild[1]);
    *pError = pid < 0 ? errno : 0;
    // The parent drops the helper's ends: with fromChild[1] still open here, read would not see
    // the end of the answer.
    close(toChild[0]);
    close(fromChild[1]);
    // The helper reads the whole request before it answers, so writing all first cannot block for ever.
    bool ok = pid > 0 && SafeWrite(toChild[1], szRequest, nRequest);
    // Closing the write end is what tells the helper that the request is complete.
    close(toChild[1]);
    size_t total = 0;
    // One deadline covers both the answer and the wait below: if reading took 29 s, SafeWaitChild
    // gets about 1 s.
    long long deadline = SafeClockMs() + kSymbolizerTimeoutMs;
    while (ok && total + 1 < nCapacity) {
        long long left = deadline - SafeClockMs();
        if (left <= 0)
            break;
        pollfd pfd = {fromChild[0], POLLIN, 0};
        int r = poll(&pfd, 1, (int)left);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        ssize_t n = read(fromChild[0], pAnswer + total, nCapacity - 1 - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += (size_t)n;
    }
    pAnswer[total] = 0;
    // Closed before the wait, so a helper with more to write than the buffer took gets SIGPIPE
    // instead of blocking on a full pipe.
    close(fromChild[0]);
    if (pid > 0)
        SafeWaitChild(pid, (int)(deadline > SafeClockMs() ? deadline - SafeClockMs() : 0));
    if (ok && !total)
        *pError = EIO;
    return ok && total;
}
} // namespace

StackWalker::StackWalker(DWORD dwOptions) : m_dwOptions(dwOptions)
{
}

void StackWalker::WarmUp()
{
    // glibc loads the unwinder library on the first call.
    void* frames[4];
    backtrace(frames, 4);
}

// Kept out of line because __builtin_return_address(0) below has to give the address in
// ShowCallstack's own caller.
__attribute__((noinline)) bool StackWalker::ShowCallstack(const void* pContext)
{
    CProcessMaps& maps = CrashProcessMaps();
    maps.Read();
    if (m_dwOptions & RetrieveModuleInfo) {
        for (int i = 0; i < maps.ModuleCount(); ++i) {
            const tagMODULE& m = maps.Module(i);
            OnLoadModule(m.szPath, PathBaseName(m.szPath), m.qwBase, m.qwSize, m.BuildId, m.nBuildId);
        }
    }

    // There are 96 places: 64 for the frames to show and 32 for the walker's and handler's frames
    // that are skipped in front.
    int n = backtrace(s_Frames, (int)(sizeof(s_Frames) / sizeof(s_Frames[0])));
    int first = 0;
    if (!pContext) {
        // From the caller on; the frames before it are the walker's own (and a
        // sanitizer's wrapper of the unwinder).
        QWORD caller = (QWORD)__builtin_return_address(0);
        while (first < n && (QWORD)s_Frames[first] != caller)
            ++first;
        if (first == n)
            first = n > 1 ? 1 : 0;
    } else {
        // The unwinder passes through the handler and the signal frame; the
        // faulting frame is the one at the context's instruction.
        QWORD pc = ContextPc(pContext);
        first = -1;
        for (int i = 0; i < n; ++i) {
            if ((QWORD)s_Frames[i] == pc) {
                first = i;
                break;
            }
        }
        if (first < 0) {
            // The unwinder could not cross the signal frame: the faulting instruction alone.
            s_Frames[0] = (void*)pc;
            n = 1;
            first = 0;
        }
    }
    // With first = 5 and n = 90, n becomes 69 and frames 5 to 68 are shown.
    if (n - first > MAX_FRAMES)
        n = first + MAX_FRAMES;

    // Frames after the first are return addresses; their call lies one byte before.
    bool bExactFirst = pContext != nullptr;
    bool bNames = m_bHelper && (m_dwOptions & (RetrieveSymbol | RetrieveLine)) != 0;
    const char* answer = "";
    if (bNames && n > first) {
        CSafeText req(s_Request, sizeof(s_Request));
        for (int i = first; i < n; ++i) {
            QWORD addr = (QWORD)s_Frames[i];
            const tagMODULE* m = maps.FindModule(addr);
            // A frame at 7f0000001234 in a module with bias 7f0000000000 becomes "7f0000001234
            // 7f0000000000 0 /lib/a.so". The path goes last because it may hold spaces;
            // ParseRequest takes the rest of the line.
            req.AppendHex(addr);
            req.AppendChar(' ');
            req.AppendHex(m ? m->qwBias : 0);
            req.Append(i == first && bExactFirst ? " 1 " : " 0 ");
            req.Append(m ? m->szPath : "-");
            req.AppendChar('\n');
        }
        OnSymInit("/proc/self/exe --crash-symbols", m_dwOptions, "");
        int error = 0;
        if (AskSymbolizer(req.Text(), req.Length(), s_Answer, sizeof(s_Answer), &error))
            answer = s_Answer;
        else
            OnDbgHelpErr("crash-symbols", (DWORD)error, (QWORD)s_Frames[first]);
    }

    for (int i = first; i < n; ++i) {
        tagCALLSTACKENTRY& e = s_Entry;
        std::memset(&e, 0, sizeof(e));
        e.qwAddress = (QWORD)s_Frames[i];
        const tagMODULE* m = maps.FindModule(e.qwAddress);
        if (m) {
            e.qwModuleBase = m->qwBase;
            // Counted from the module's base for now; a function name found below replaces it by
            // the offset in the function.
            e.qwOffset = e.qwAddress - m->qwBase;
            CSafeText(e.szModule, sizeof(e.szModule)).Append(PathBaseName(m->szPath));
        }
        // This frame's answer line: "function\toffset\tfile\tline".
        const char* end = std::strchr(answer, '\n');
        // The helper answers in request order, even for frames it cannot name, so lines and frames
        // advance together. A last line cut short has no newline and is ignored.
        if (end) {
            const char* f[4] = {answer, nullptr, nullptr, nullptr};
            for (int k = 1; k < 4; ++k) {
                // For "main\t1c\ta.cpp\t12" f points at "main", "1c", "a.cpp" and "12". A missing
                // tab leaves the later fields null, and the test of f[3] then rejects the line.
                const char* tab = f[k - 1] ? (const char*)std::memchr(f[k - 1], '\t', (size_t)(end - f[k - 1])) : nullptr;
                f[k] = tab ? tab + 1 : nullptr;
            }
            if (f[3]) {
                // f[1] - 1 is the tab after the name, so an empty name fails the test and the
                // module offset stays.
                if ((m_dwOptions & RetrieveSymbol) && f[1] - 1 > f[0]) {
                    CopyField(e.szFunction, sizeof(e.szFunction), f[0], f[1] - 1);
                    const char* p = f[1];
                    e.qwOffset = ParseHex(p);
                }
                if ((m_dwOptions & RetrieveLine) && f[3] - 1 > f[2]) {
                    CopyField(e.szFile, sizeof(e.szFile), f[2], f[3] - 1);
                    DWORD line = 0;
                    for (const char* p = f[3]; p < end && *p >= '0' && *p <= '9'; ++p)
                        line = line * 10 + (DWORD)(*p - '0');
                    e.dwLine = line;
                }
            }
            answer = end + 1;
        }
        OnCallstackEntry(i == first ? firstEntry : nextEntry, e);
    }
    // The closing call carries an empty entry, so that an override can finish its output; the
    // default prints nothing for it.
    std::memset(&s_Entry, 0, sizeof(s_Entry));
    OnCallstackEntry(lastEntry, s_Entry);
    return n > first;
}

void StackWalker::OnSymInit(const char* szSearchPath, DWORD dwSymOptions, const char* szUserName)
{
    CSafeText t(s_Line, sizeof(s_Line));
    t.Append("SymInit: Symbol-SearchPath: '");
    t.Append(szSearchPath);
    t.Append("', symOptions: ");
    t.AppendDec(dwSymOptions);
    t.Append(", UserName: '");
    t.Append(szUserName);
    t.Append("'\n");
    OnOutput(t.Text());
}

void StackWalker::OnLoadModule(const char* szImage, const char* szModule, QWORD qwBase, QWORD qwSize,
                               const BYTE* pBuildId, DWORD nBuildId)
{
    CSafeText t(s_Line, sizeof(s_Line));
    t.Append(szImage);
    t.AppendChar(':');
    t.Append(szModule);
    t.Append(" (0x");
    t.AppendHex(qwBase, 16);
    t.Append("), size: ");
    t.AppendDec((long long)qwSize);
    t.Append(", build id: ");
    for (DWORD i = 0; i < nBuildId; ++i)
        t.AppendHex(pBuildId[i], 2);
    t.AppendChar('\n');
    OnOutput(t.Text());
}

void StackWalker::OnCallstackEntry(CallstackEntryType eType, tagCALLSTACKENTRY& entry)
{
    if (eType == lastEntry || !entry.qwAddress)
        return;
    CSafeText t(s_Line, sizeof(s_Line));
    t.Append("0x");
    t.AppendHex(entry.qwAddress, 16);
    t.AppendChar(' ');
    t.Append(entry.szModule[0] ? entry.szModule : "?");
    if (entry.szFunction[0]) {
        t.AppendChar('!');
        t.Append(entry.szFunction);
    }
    // Without a function the offset counts from the module's base; outside every module there is
    // nothing to count from and it is left out.
    if (entry.szFunction[0] || entry.qwModuleBase) {
        t.Append(" + 0x");
        t.AppendHex(entry.qwOffset);
    }
    if (entry.szFile[0]) {
        t.Append(" (");
        t.Append(entry.szFile);
        t.AppendChar(':');
        t.AppendDec(entry.dwLine);
        t.AppendChar(')');
    }
    t.AppendChar('\n');
    OnOutput(t.Text());
}

void StackWalker::OnDbgHelpErr(const char* szFuncName, DWORD dwError, QWORD qwAddress)
{
    CSafeText t(s_Line, sizeof(s_Line));
    t.Append("ERROR: ");
    t.Append(szFuncName);
    t.Append(", error: ");
    t.AppendDec(dwError);
    t.Append(" (Address: 0x");
    t.AppendHex(qwAddress, 16);
    t.Append(")\n");
    OnOutput(t.Text());
}

void StackWalker::OnOutput(const char* szText)
{
    // Goes straight to standard error, since stdio might wait for a lock that the crashed thread
    // holds.
    SafeWrite(2, szText, std::strlen(szText));
}
