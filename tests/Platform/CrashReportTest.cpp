// Crash reports of real crashes: the probe program crashes in a child
// process, and the log, the minidump, the crash box text on stderr and the
// exit status are checked. Every run is bounded by a watchdog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "ChildProcess.h"
#include "TempDir.h"
#include "TextLines.h"

namespace {
constexpr int kWatchdogMs = 120000;

struct tagPROBERUN {
    int iStatus = -1;
    bool bTimedOut = false;
    std::string sErr;
};

long long NowMs()
{
    timespec ts = {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// Runs "crash_probe MODE DIR" and collects its stderr; killed when it outlives
// the watchdog. szEnv, when given, is set for the probe (to "1").
tagPROBERUN RunProbe(const std::string& mode, const std::string& dir, const char* szEnv = nullptr)
{
    tagPROBERUN run;
    int err[2];
    if (pipe2(err, O_CLOEXEC) != 0)
        return run;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(err[1], 2);
        if (szEnv)
            setenv(szEnv, "1", 1);
        execl(KEVA_CRASH_PROBE, KEVA_CRASH_PROBE, mode.c_str(), dir.c_str(), (char*)nullptr);
        _exit(127);
    }
    close(err[1]);
    if (pid < 0) {
        close(err[0]);
        return run;
    }
    long long deadline = NowMs() + kWatchdogMs;
    char buf[4096];
    for (;;) {
        long long left = deadline - NowMs();
        if (left <= 0) {
            run.bTimedOut = true;
            break;
        }
        pollfd pfd = {err[0], POLLIN, 0};
        int r = poll(&pfd, 1, (int)left);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            continue;
        ssize_t n = read(err[0], buf, sizeof(buf));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        run.sErr.append(buf, (size_t)n);
    }
    close(err[0]);
    if (run.bTimedOut)
        kill(pid, SIGKILL);
    while (waitpid(pid, &run.iStatus, 0) < 0 && errno == EINTR) {
    }
    return run;
}

std::string WithoutCr(std::string s)
{
    std::string out;
    for (char c : s)
        if (c != '\r')
            out += c;
    return out;
}

std::string ProbePath()
{
    return std::filesystem::canonical(KEVA_CRASH_PROBE).string();
}

// A minidump read by offsets of the file format, apart from the writer's own records.
class DumpReader {
public:
    explicit DumpReader(std::string bytes) : m_Bytes(std::move(bytes)) {}

    bool Has(uint64_t at, uint64_t n) const { return at + n >= at && at + n <= m_Bytes.size(); }
    uint64_t Get(uint64_t at, int n) const
    {
        uint64_t v = 0;
        if (!Has(at, (uint64_t)n))
            return 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | (unsigned char)m_Bytes[at + i];
        return v;
    }
    uint32_t U32(uint64_t at) const { return (uint32_t)Get(at, 4); }
    uint64_t U64(uint64_t at) const { return Get(at, 8); }

    // Location (rva, size) of the one stream of that type; false when it is missing or repeated.
    bool Stream(uint32_t type, uint32_t* pRva, uint32_t* pSize) const
    {
        int found = 0;
        uint32_t n = U32(8), dir = U32(12);
        for (uint32_t i = 0; i < n; ++i) {
            uint64_t e = dir + 12ull * i;
            if (U32(e) == type) {
                *pSize = U32(e + 4);
                *pRva = U32(e + 8);
                ++found;
            }
        }
        return found == 1;
    }
    // A length-prefixed UTF-16 string, as ASCII (other characters as '?').
    std::string String(uint32_t rva) const
    {
        uint32_t bytes = U32(rva);
        std::string s;
        if (!Has(rva + 4ull, bytes))
            return s;
        for (uint32_t i = 0; i < bytes; i += 2) {
            uint32_t c = (uint32_t)Get(rva + 4ull + i, 2);
            s += c < 128 ? (char)c : '?';
        }
        return s;
    }
    size_t Size() const { return m_Bytes.size(); }

private:
    std::string m_Bytes;
};

struct tagCRASHCASE {
    const char* szMode;
    int iSignal;
    const char* szName;     // after "Signal "
    const char* szFunction; // the faulting function, as the trace names it
    bool bFaultsInProbe;    // the faulting instruction is the probe's own
};

void PrintTo(const tagCRASHCASE& c, std::ostream* os)
{
    *os << c.szMode;
}

const tagCRASHCASE kCases[] = {
    {"null", SIGSEGV, "Access Violation", "CrashNullWrite()", true},
    {"divide", SIGFPE, "Integer Divide-by-Zero", "CrashDivide()", true},
    {"abort", SIGABRT, "Unknown", "CrashAbort()", false},
    {"throw", SIGABRT, "Unhandled Microsoft C++ Exception", "CrashThrow()", false},
    {"overflow", SIGSEGV, "Access Violation", "CrashRecurse(int)", true},
    {"thread", SIGSEGV, "Access Violation", "CrashNullWrite()", true},
    {"threadoverflow", SIGSEGV, "Access Violation", "CrashRecurse(int)", true},
};

class CrashReport : public ::testing::TestWithParam<tagCRASHCASE> {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(tmp.Path().empty());
        run = RunProbe(GetParam().szMode, tmp.Path());
        ASSERT_FALSE(run.bTimedOut) << run.sErr;
    }
    TempDir tmp;
    tagPROBERUN run;
};

TEST_P(CrashReport, EndsByTheSignalAndShowsTheCrashBoxText)
{
    const tagCRASHCASE& c = GetParam();
    ASSERT_TRUE(WIFSIGNALED(run.iStatus)) << "status " << run.iStatus << "\n" << run.sErr;
    EXPECT_EQ(WTERMSIG(run.iStatus), c.iSignal);
    std::string box = "Sorry! Application has stopped unexpectedly, please send files:\n" + tmp.Path() +
                      "CRSH.log.txt\n" + tmp.Path() + "CRSH.dmp\nto: support@example.com\nThank you.";
    EXPECT_NE(run.sErr.find(box), std::string::npos) << run.sErr;
}

TEST_P(CrashReport, LogEndsWithTheCrashTextAndItsTrace)
{
    const tagCRASHCASE& c = GetParam();
    std::string raw = tmp.Read("CRSH.log.txt");
    ASSERT_NE(raw.find("\r\n*** CRASH ***\r\n"), std::string::npos) << raw;
    std::vector<std::string> lines = TextLines(raw);
    size_t at = 0;
    while (at < lines.size() && lines[at] != "*** CRASH ***")
        ++at;
    ASSERT_LT(at + 3, lines.size());
    EXPECT_EQ(lines[at - 1], "");
    EXPECT_EQ(lines[at + 1], std::string("Signal ") + c.szName);
    EXPECT_EQ(lines[at + 2], "Trace:");
    // The frame lines, then the dump's line and nothing else: the process is gone.
    std::string dumpLine = "Mini-dump written to " + tmp.Path() + "CRSH.dmp";
    ASSERT_EQ(lines.back(), dumpLine);
    size_t first = at + 3, end = lines.size() - 1;
    // The crash text's own last line end leaves an empty line, unless the
    // text was cut at its 8191 characters.
    size_t textSize = 0;
    for (size_t i = at; i < end; ++i)
        textSize += lines[i].size() + 1;
    if (lines[end - 1].empty())
        --end;
    else
        EXPECT_EQ(textSize - 1, 8191u);
    EXPECT_LE(textSize - 1, 8191u);
    ASSERT_GT(end, first);
    std::string fn = std::string("crash_probe!(anonymous namespace)::") + c.szFunction + " + 0x";
    int named = -1;
    for (size_t i = first; i < end; ++i) {
        EXPECT_EQ(lines[i].rfind("0x", 0), 0u) << lines[i];
        if (named < 0 && lines[i].find(fn) != std::string::npos)
            named = (int)(i - first);
    }
    ASSERT_GE(named, 0) << WithoutCr(raw);
    EXPECT_NE(lines[first + named].find("CrashProbe.cpp:"), std::string::npos) << lines[first + named];
    if (c.bFaultsInProbe) {
        EXPECT_EQ(named, 0) << "the first frame is the faulting one";
    }
    EXPECT_LE(end - first, 64u);
}

TEST_P(CrashReport, DumpHoldsTheCrashingThreadItsStackAndTheModules)
{
    const tagCRASHCASE& c = GetParam();
    DumpReader d(tmp.Read("CRSH.dmp"));
    ASSERT_GE(d.Size(), 32u);
    EXPECT_EQ(d.U32(0), 0x504D444Du); // "MDMP"
    EXPECT_EQ(d.U32(4) & 0xFFFF, 0xA793u);
    uint32_t nStreams = d.U32(8), dir = d.U32(12);
    ASSERT_TRUE(d.Has(dir, 12ull * nStreams));
    for (uint32_t i = 0; i < nStreams; ++i)
        EXPECT_TRUE(d.Has(d.U32(dir + 12 * i + 8), d.U32(dir + 12 * i + 4))) << "stream " << i;

    uint32_t exRva, exSize;
    ASSERT_TRUE(d.Stream(6, &exRva, &exSize));
    ASSERT_EQ(exSize, 168u);
    uint32_t tid = d.U32(exRva);
    EXPECT_EQ(d.U32(exRva + 8), (uint32_t)c.iSignal);
    uint32_t ctxSize = d.U32(exRva + 160), ctx = d.U32(exRva + 164);
    ASSERT_EQ(ctxSize, 1232u);
    ASSERT_TRUE(d.Has(ctx, ctxSize));
    EXPECT_EQ(d.U32(ctx + 48) & 0x00100003u, 0x00100003u); // x86-64 control and integer registers
    uint64_t rsp = d.U64(ctx + 152), rip = d.U64(ctx + 248);
    EXPECT_NE(rsp, 0u);
    EXPECT_NE(rip, 0u);

    uint32_t thRva, thSize;
    ASSERT_TRUE(d.Stream(3, &thRva, &thSize));
    uint32_t nThreads = d.U32(thRva);
    ASSERT_EQ(thSize, 4 + 48 * nThreads);
    int crashing = -1;
    for (uint32_t i = 0; i < nThreads; ++i)
        if (d.U32(thRva + 4 + 48 * i) == tid)
            crashing = (int)i;
    ASSERT_GE(crashing, 0);
    uint64_t t = thRva + 4 + 48ull * crashing;
    uint64_t stackStart = d.U64(t + 24);
    uint32_t stackSize = d.U32(t + 32), stackRva = d.U32(t + 36);
    EXPECT_EQ(d.U32(t + 44), ctx);
    ASSERT_GT(stackSize, 0u);
    EXPECT_TRUE(d.Has(stackRva, stackSize));
    if (std::strstr(c.szMode, "overflow")) {
        // The stack pointer ran just past the stack's end.
        EXPECT_LE(stackStart, rsp + 4096);
    } else {
        EXPECT_LE(stackStart, rsp);
        EXPECT_LT(rsp, stackStart + stackSize);
    }
    // Debuggers read the stack through the memory list.
    uint32_t memRva, memSize;
    ASSERT_TRUE(d.Stream(5, &memRva, &memSize));
    uint32_t nRanges = d.U32(memRva);
    ASSERT_EQ(memSize, 4 + 16 * nRanges);
    bool listed = false;
    for (uint32_t i = 0; i < nRanges; ++i) {
        uint64_t r = memRva + 4 + 16ull * i;
        listed = listed || (d.U64(r) == stackStart && d.U32(r + 8) == stackSize && d.U32(r + 12) == stackRva);
    }
    EXPECT_TRUE(listed);

    uint32_t siRva, siSize;
    ASSERT_TRUE(d.Stream(7, &siRva, &siSize));
    EXPECT_EQ(siSize, 56u);
    EXPECT_EQ(d.Get(siRva, 2), 9u);            // AMD64
    EXPECT_EQ(d.U32(siRva + 20), 0x8201u);     // Linux
    EXPECT_NE(d.String(d.U32(siRva + 24)).find("Linux"), std::string::npos);

    uint32_t modRva, modSize;
    ASSERT_TRUE(d.Stream(4, &modRva, &modSize));
    uint32_t nModules = d.U32(modRva);
    ASSERT_EQ(modSize, 4 + 108 * nModules);
    bool probe = false, ripInModule = false, ripInProbe = false;
    for (uint32_t i = 0; i < nModules; ++i) {
        uint64_t m = modRva + 4 + 108ull * i;
        uint64_t base = d.U64(m);
        uint32_t size = d.U32(m + 8);
        std::string name = d.String(d.U32(m + 20));
        bool holdsRip = rip >= base && rip - base < size;
        ripInModule = ripInModule || holdsRip;
        if (name == ProbePath()) {
            probe = true;
            ripInProbe = ripInProbe || holdsRip;
            // Its build id, so that debuggers match the file.
            uint32_t cvSize = d.U32(m + 76), cv = d.U32(m + 80);
            EXPECT_GT(cvSize, 4u);
            EXPECT_EQ(d.U32(cv), 0x4C457042u); // "BpEL"
        }
    }
    EXPECT_TRUE(probe);
    EXPECT_TRUE(ripInModule);
    if (c.bFaultsInProbe) {
        EXPECT_TRUE(ripInProbe);
    }
}

INSTANTIATE_TEST_SUITE_P(Crashes, CrashReport, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<tagCRASHCASE>& info) {
                             return std::string(info.param.szMode);
                         });

bool HaveLldb()
{
    return access("/usr/bin/lldb", X_OK) == 0;
}

// lldb on the dump with these commands, bounded; returns what it printed.
std::string Lldb(const std::string& dump, const std::vector<std::string>& commands)
{
    ChildRun run;
    run.Args = {"lldb", "--batch", "--no-lldbinit", "--core", dump, ProbePath()};
    for (const std::string& c : commands) {
        run.Args.emplace_back("-o");
        run.Args.push_back(c);
    }
    run.iSeconds = 120;
    return RunChild(run).Output;
}

class CrashDumpInLldb : public CrashReport {};

TEST_P(CrashDumpInLldb, BacktraceOfTheCrashingThreadNamesTheFaultingFunction)
{
    if (!HaveLldb())
        GTEST_SKIP() << "lldb is not installed";
    const tagCRASHCASE& c = GetParam();
    std::string out = Lldb(tmp.File("CRSH.dmp"), {"thread backtrace"});
    std::string sig = c.iSignal == SIGSEGV ? "SIGSEGV" : c.iSignal == SIGFPE ? "SIGFPE" : "SIGABRT";
    EXPECT_NE(out.find("stop reason = signal " + sig), std::string::npos) << out;
    // lldb shows the arguments' values in place of their types.
    std::string fn = std::string("crash_probe`(anonymous namespace)::") + c.szFunction;
    fn.erase(fn.find('(', fn.find("::")) + 1);
    size_t at = out.find(fn);
    ASSERT_NE(at, std::string::npos) << out;
    if (c.bFaultsInProbe) {
        size_t line = out.rfind('\n', at);
        EXPECT_NE(out.substr(line, at - line).find("frame #0"), std::string::npos) << out;
    }
}

INSTANTIATE_TEST_SUITE_P(Crashes, CrashDumpInLldb, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<tagCRASHCASE>& info) {
                             return std::string(info.param.szMode);
                         });

// Every thread of the process is in the dump, with its registers and stack:
// lldb lists them all, unwinds the parked ones to where they wait, and the
// crashing one's backtrace keeps its function names and source lines.
// Where tracing is refused the dump holds the crashing thread alone.
class CrashDumpOfThreads : public ::testing::TestWithParam<bool> {};

TEST_P(CrashDumpOfThreads, EveryThreadIsInTheDumpWithItsRegistersAndStack)
{
    const bool bRefused = GetParam();
    TempDir tmp;
    tagPROBERUN run = RunProbe("threads", tmp.Path(), bRefused ? "KEVA_PROBE_NO_PTRACE" : nullptr);
    ASSERT_FALSE(run.bTimedOut) << run.sErr;
    ASSERT_TRUE(WIFSIGNALED(run.iStatus)) << "status " << run.iStatus << "\n" << run.sErr;
    EXPECT_EQ(WTERMSIG(run.iStatus), SIGSEGV);
    DumpReader d(tmp.Read("CRSH.dmp"));
    uint32_t thRva, thSize;
    ASSERT_TRUE(d.Stream(3, &thRva, &thSize));
    uint32_t nThreads = d.U32(thRva);
    ASSERT_EQ(thSize, 4 + 48 * nThreads);
    if (bRefused)
        EXPECT_EQ(nThreads, 1u) << "the crashing thread alone";
    else
        EXPECT_GE(nThreads, 4u) << "the main thread and the three parked ones";
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < nThreads; ++i) {
        uint64_t t = thRva + 4 + 48ull * i;
        ids.push_back(d.U32(t));
        uint64_t stackStart = d.U64(t + 24);
        uint32_t stackSize = d.U32(t + 32);
        uint32_t ctxSize = d.U32(t + 40), ctx = d.U32(t + 44);
        ASSERT_EQ(ctxSize, 1232u) << "thread " << i;
        ASSERT_TRUE(d.Has(ctx, ctxSize));
        uint64_t rsp = d.U64(ctx + 152);
        EXPECT_NE(d.U64(ctx + 248), 0u) << "rip of thread " << i;
        EXPECT_LE(stackStart, rsp) << "thread " << i;
        EXPECT_LT(rsp, stackStart + stackSize) << "thread " << i;
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "each thread once";

    if (!HaveLldb())
        GTEST_SKIP() << "lldb is not installed";
    std::string out = Lldb(tmp.File("CRSH.dmp"), {"thread list", "thread backtrace", "thread backtrace all"});
    for (uint32_t i = 1; i <= nThreads; ++i)
        EXPECT_NE(out.find("thread #" + std::to_string(i) + ":"), std::string::npos) << "listed: " << i << "\n" << out;
    EXPECT_NE(out.find("* thread #1"), std::string::npos) << out;
    EXPECT_NE(out.find("stop reason = signal SIGSEGV"), std::string::npos) << out;
    size_t at = out.find("frame #0: ");
    ASSERT_NE(at, std::string::npos) << out;
    std::string first = out.substr(at, out.find('\n', at) - at);
    EXPECT_NE(first.find("crash_probe`(anonymous namespace)::CrashNullWrite()"), std::string::npos) << out;
    EXPECT_NE(first.find("CrashProbe.cpp:"), std::string::npos) << out;
    size_t parked = 0;
    for (size_t p = out.find("ParkThread("); p != std::string::npos; p = out.find("ParkThread(", p + 1))
        ++parked;
    EXPECT_GE(parked, bRefused ? 0u : 3u) << out;
}

INSTANTIATE_TEST_SUITE_P(Crashes, CrashDumpOfThreads, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "TracingRefused" : "Traced");
                         });

// A fault inside the report itself (here: a broken log pointer) must end the
// process with a failure at once, from the signal path and from the
// uncaught-exception path alike, without a second report or a hang.
TEST(CrashReportNested, AFaultDuringTheReportEndsTheProcess)
{
    for (const char* mode : {"nested", "nestedthrow"}) {
        TempDir tmp;
        tagPROBERUN run = RunProbe(mode, tmp.Path());
        ASSERT_FALSE(run.bTimedOut) << mode;
        ASSERT_TRUE(WIFSIGNALED(run.iStatus)) << mode << " status " << run.iStatus;
        EXPECT_EQ(WTERMSIG(run.iStatus), SIGSEGV) << mode;
        EXPECT_EQ(run.sErr.find("Sorry!"), std::string::npos) << mode;
        EXPECT_EQ(run.sErr.find("*** CRASH ***"), run.sErr.rfind("*** CRASH ***")) << mode;
    }
}
// A local folder that was never made holds neither the log nor the dump: the
// box asks for no files.
TEST(CrashReportWithoutItsFiles, TheBoxNamesOnlyFilesThatExist)
{
    TempDir tmp;
    tagPROBERUN run = RunProbe("null", tmp.Path() + "never-made/");
    ASSERT_FALSE(run.bTimedOut);
    ASSERT_TRUE(WIFSIGNALED(run.iStatus)) << "status " << run.iStatus;
    EXPECT_NE(run.sErr.find("Sorry! Application has stopped unexpectedly, please report it\n"
                            "to: support@example.com\nThank you."),
              std::string::npos)
        << run.sErr;
    EXPECT_EQ(run.sErr.find("please send files"), std::string::npos) << run.sErr;
}

// A symbol helper that is gone, or a stderr that nobody reads, makes the
// report's writes fail; the report goes on (frames without names) and the
// process still ends by the crash's own signal, not by SIGPIPE.
TEST(CrashReportUnderStress, BrokenPipesDoNotEndTheReport)
{
    struct {
        const char* szEnv;
        bool bNames;
    } cases[] = {{"KEVA_PROBE_HELPER_DIES", false}, {"KEVA_PROBE_CLOSE_STDERR", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szEnv);
        TempDir tmp;
        tagPROBERUN run = RunProbe("null", tmp.Path(), c.szEnv);
        ASSERT_FALSE(run.bTimedOut);
        ASSERT_TRUE(WIFSIGNALED(run.iStatus)) << "status " << run.iStatus;
        EXPECT_EQ(WTERMSIG(run.iStatus), SIGSEGV);
        std::string log = tmp.Read("CRSH.log.txt");
        EXPECT_NE(log.find("*** CRASH ***"), std::string::npos) << log;
        EXPECT_NE(log.find("\r\n0x"), std::string::npos) << "the frames are there" << log;
        EXPECT_EQ(log.find("CrashNullWrite()") != std::string::npos, c.bNames) << log;
        EXPECT_NE(log.find("Mini-dump written to "), std::string::npos) << log;
        EXPECT_EQ(tmp.Read("CRSH.dmp").substr(0, 4), "MDMP");
    }
}
} // namespace
