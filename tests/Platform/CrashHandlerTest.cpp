// The crash handler's parts that work inside this process: the exception
// names, installing and removing, the crash text, the handler-safe writers,
// the frame walk and the helper run that names frames.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "CrashHandler.h"
#include "ProcessMaps.h"
#include "SignalSafe.h"
#include "TempDir.h"

namespace {
struct tagNAMECASE {
    int iSignal;
    int iCode;
    const char* szName;
};

// Each case goes through both steps, signal and code to exception code, then code to name.
// FPE_FLTRES and SIGABRT have no name of their own and must come out as "Unknown".
TEST(CrashNames, SignalsAndTheirCodesMapOntoTheExceptionNames)
{
    const tagNAMECASE cases[] = {
        {SIGSEGV, SEGV_MAPERR, "Access Violation"},
        {SIGSEGV, SEGV_ACCERR, "Access Violation"},
        {SIGBUS, BUS_ADRALN, "Data Type Misalignment"},
        {SIGFPE, FPE_INTDIV, "Integer Divide-by-Zero"},
        {SIGFPE, FPE_INTOVF, "Integer Overflow"},
        {SIGFPE, FPE_FLTDIV, "Floating Point Divide-by-Zero"},
        {SIGFPE, FPE_FLTINV, "Floating Point Invalid Operation"},
        {SIGFPE, FPE_FLTOVF, "Floating Point Overflow"},
        {SIGFPE, FPE_FLTUND, "Floating Point Underflow"},
        {SIGFPE, FPE_FLTRES, "Unknown"},
        {SIGILL, ILL_ILLOPC, "Illegal Instruction"},
        {SIGILL, ILL_PRVOPC, "Privileged Instruction"},
        {SIGTRAP, TRAP_BRKPT, "Breakpoint"},
        {SIGABRT, SI_TKILL, "Unknown"},
    };
    for (const tagNAMECASE& c : cases)
        EXPECT_STREQ(GetExceptionName(ExceptionCodeOfSignal(c.iSignal, c.iCode)), c.szName)
            << "signal " << c.iSignal << " code " << c.iCode;
}

// These codes go straight to GetExceptionName, since no case in the signal table expects their
// names.
TEST(CrashNames, CodesWithoutASignalHaveTheirNamesAndOthersAreUnknown)
{
    EXPECT_STREQ(GetExceptionName(0xC000008C), "Array Bounds Exceeded");
    EXPECT_STREQ(GetExceptionName(0xE06D7363), "Unhandled Microsoft C++ Exception");
    EXPECT_STREQ(GetExceptionName(0), "Unknown");
    EXPECT_STREQ(GetExceptionName(0xC0000092), "Unknown");
}

// Does nothing: only its address counts, as the mark that AllSignalsGoTo looks for.
void MarkerHandler(int)
{
}

// A terminate handler must not return, hence the abort; the tests only compare its address.
void MarkerTerminate()
{
    std::abort();
}

// Puts a recognisable handler, terminate function and alternate stack in place before each test,
// so that a correct restore can be told from a reset to the defaults. TearDown then gives the
// process back the state it had before the fixture.
class CrashInstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        struct sigaction sa = {};
        sa.sa_handler = MarkerHandler;
        for (int i = 0; i < 6; ++i)
            sigaction(kSignals[i], &sa, &saved[i]);
        savedTerminate = std::set_terminate(MarkerTerminate);
        stack_t ss = {};
        ss.ss_sp = ownStack.data();
        ss.ss_size = ownStack.size();
        sigaltstack(&ss, &savedStack);
    }
    void TearDown() override
    {
        // Must come before the restore below. If a test stopped with the crash handler still
        // installed, removing it later would put the marker handlers back over the restored ones.
        RemoveCrashHandler();
        for (int i = 0; i < 6; ++i)
            sigaction(kSignals[i], &saved[i], nullptr);
        std::set_terminate(savedTerminate);
        stack_t ss = savedStack;
        // With no alternate stack before the test, the saved state says so by SS_DISABLE, and a
        // plain disable request is built from it. Either way ownStack is unregistered here, before
        // the fixture frees its memory.
        if (ss.ss_flags & SS_DISABLE)
            ss = {nullptr, SS_DISABLE, 0};
        sigaltstack(&ss, nullptr);
    }

    static bool AllSignalsGoTo(void (*pfnHandler)(int))
    {
        for (int sig : kSignals) {
            struct sigaction cur = {};
            // A null new action only reads the current one.
            sigaction(sig, nullptr, &cur);
            if (cur.sa_handler != pfnHandler)
                return false;
        }
        return true;
    }
    static bool AllSignalsGoToCrashHandler()
    {
        for (int sig : kSignals) {
            struct sigaction cur = {};
            sigaction(sig, nullptr, &cur);
            // SA_SIGINFO tells that sa_sigaction is the member in use. SA_ONSTACK makes the
            // handler run on the alternate stack, without which a stack overflow would leave it no
            // room to run.
            if (!(cur.sa_flags & SA_SIGINFO) || !(cur.sa_flags & SA_ONSTACK) || cur.sa_sigaction != OnUnhandledException)
                return false;
        }
        return true;
    }
    static void* CurrentAltStack()
    {
        stack_t cur = {};
        sigaltstack(nullptr, &cur);
        return (cur.ss_flags & SS_DISABLE) ? nullptr : cur.ss_sp;
    }

    // saved[i] belongs to kSignals[i], and the loops in SetUp and TearDown count to 6: change the
    // sizes together.
    static constexpr int kSignals[6] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};
    struct sigaction saved[6];
    std::terminate_handler savedTerminate = nullptr;
    stack_t savedStack = {};
    std::vector<char> ownStack = std::vector<char>(64 * 1024);
};

TEST_F(CrashInstall, InstallTakesEverySignalOnItsOwnStackAndRemoveRestoresWhatWasThere)
{
    InstallCrashHandler();
    EXPECT_TRUE(AllSignalsGoToCrashHandler());
    EXPECT_NE(std::get_terminate(), MarkerTerminate);
    EXPECT_NE(CurrentAltStack(), nullptr);
    // The handler has to bring its own stack, not borrow the one it found.
    EXPECT_NE(CurrentAltStack(), ownStack.data());

    RemoveCrashHandler();
    EXPECT_TRUE(AllSignalsGoTo(MarkerHandler));
    EXPECT_EQ(std::get_terminate(), MarkerTerminate);
    EXPECT_EQ(CurrentAltStack(), ownStack.data());
}

TEST_F(CrashInstall, ASecondInstallKeepsTheFirstSavedStateAndRemoveTwiceIsHarmless)
{
    InstallCrashHandler();
    // Were the state saved again here, the crash handler would be recorded as its own predecessor,
    // and the removal would put it back instead of MarkerHandler.
    InstallCrashHandler();
    RemoveCrashHandler();
    EXPECT_TRUE(AllSignalsGoTo(MarkerHandler));
    EXPECT_EQ(std::get_terminate(), MarkerTerminate);
    EXPECT_EQ(CurrentAltStack(), ownStack.data());
    RemoveCrashHandler();
    EXPECT_TRUE(AllSignalsGoTo(MarkerHandler));
}

TEST(CrashText, OutputBeyondTheBufferIsDropped)
{
    // The crash text is shared by the whole process, so tests clear it before and after use.
    ClearCrashText();
    std::string chunk(1000, 'x');
    // Nine chunks make 9000 characters, more than fits. The chunk that crosses the end is kept in
    // part, so the length stops exactly one short of the buffer size, which leaves the terminator
    // its place.
    for (int i = 0; i < 9; ++i)
        AppendCrashText(chunk.c_str());
    EXPECT_EQ(std::strlen(GetCrashText()), (size_t)CRASH_TEXT_SIZE - 1);
    AppendCrashText("tail");
    EXPECT_EQ(std::string(GetCrashText()).find("tail"), std::string::npos);
    ClearCrashText();
    EXPECT_STREQ(GetCrashText(), "");
}

TEST(SafeText, NumbersAndBoundedAppends)
{
    char buf[64];
    CSafeText t(buf, sizeof(buf));
    // The second argument is the least number of digits: 0x1f with 4 gives "001f", while 0 without
    // it gives a single "0".
    t.AppendHex(0x1f, 4);
    t.AppendChar(' ');
    t.AppendHex(0);
    t.AppendChar(' ');
    t.AppendHex(0xFFFFFFFFFFFFFFFFull, 16);
    t.AppendChar(' ');
    t.AppendDec(-42);
    t.AppendChar(' ');
    t.AppendDec(0);
    t.AppendChar(' ');
    // The smallest long long is spelled as a subtraction because its digits alone do not fit the
    // type. Its negation does not fit either, so a writer that simply flips the sign fails here.
    t.AppendDec((long long)(-9223372036854775807ll - 1));
    EXPECT_STREQ(t.Text(), "001f 0 ffffffffffffffff -42 0 -9223372036854775808");

    // Six bytes hold five characters and the terminator: after "abc" two are left, so "defgh" adds
    // only "de". Length counts what was stored, not what was offered.
    char small[6];
    CSafeText s(small, sizeof(small));
    s.Append("abc");
    s.Append("defgh");
    EXPECT_STREQ(s.Text(), "abcde");
    EXPECT_EQ(s.Length(), 5u);
    s.Append("ij", 1);
    EXPECT_STREQ(s.Text(), "abcde");
}

// The pointer is moved past the digits it used, here "7fFe12" in mixed case, so a caller can go on
// parsing at the "-".
TEST(SafeText, ParseHexStopsAtTheFirstNonDigit)
{
    const char* p = "7fFe12-rest";
    EXPECT_EQ(ParseHex(p), 0x7ffe12u);
    EXPECT_STREQ(p, "-rest");
}

TEST(SafeAppendText, LineEndsReachTheFileAsCrLfAfterWhatWasThere)
{
    TempDir tmp;
    ASSERT_TRUE(tmp.Write("log.txt", "old\r\n"));
    std::string path = tmp.File("log.txt");
    // Each "\n" becomes "\r\n", but no line end is added after the text, so the next call
    // continues the "second" line. The "\r\n" already in the file is left alone.
    EXPECT_TRUE(SafeAppendText(path.c_str(), "\nfirst\nsecond"));
    EXPECT_TRUE(SafeAppendText(path.c_str(), " more\n"));
    EXPECT_EQ(tmp.Read("log.txt"), "old\r\n\r\nfirst\r\nsecond more\r\n");
    // A missing folder is reported as failure, not created.
    EXPECT_FALSE(SafeAppendText(tmp.File("missing/log.txt").c_str(), "x"));
}

// A walker that keeps what it is given, for looking at.
class RecordingWalker : public StackWalker {
public:
    explicit RecordingWalker(DWORD dwOptions) : StackWalker(dwOptions) {}
    std::vector<std::string> lines;
    std::vector<std::string> modules;

protected:
    void OnLoadModule(const char* szImage, const char*, QWORD, QWORD, const BYTE*, DWORD) override
    {
        modules.push_back(szImage);
    }
    void OnOutput(const char* szText) override { lines.push_back(szText); }
};

// Kept out of line so that it has a frame of its own, which the test expects as the first one.
__attribute__((noinline)) void WalkFromHere(RecordingWalker& walker)
{
    walker.ShowCallstack();
    asm volatile("" ::: "memory"); // keeps the call from becoming a jump
}

// Resolves the link to the real path, the form in which the module list names the program.
std::string ThisProgram()
{
    return std::filesystem::canonical("/proc/self/exe").string();
}

TEST(StackWalker, WalksFromTheCallerWithModulesAndOffsetsOnly)
{
    // Names need the helper run, which this test program does not answer.
    RecordingWalker walker(StackWalker::RetrieveModuleInfo);
    WalkFromHere(walker);
    ASSERT_GE(walker.lines.size(), 2u);
    std::string self = std::filesystem::path(ThisProgram()).filename().string();
    // The first frame is WalkFromHere, in this program, not the walker or the unwinder.
    EXPECT_EQ(walker.lines[0].find("0x"), 0u) << walker.lines[0];
    EXPECT_NE(walker.lines[0].find(" " + self + " + 0x"), std::string::npos) << walker.lines[0];
    for (const std::string& line : walker.lines) {
        EXPECT_EQ(line.back(), '\n');
        // A named frame has "!" between module and function, so its absence shows that no names
        // were looked up.
        EXPECT_EQ(line.find('!'), std::string::npos) << line;
    }
    bool found = false;
    for (const std::string& m : walker.modules)
        found = found || m == ThisProgram();
    EXPECT_TRUE(found);
}

TEST(StackWalker, TheCrashWalkerWritesOnlyFrameLinesIntoTheCrashText)
{
    MyStackWalker walker;
    walker.SetNamesFromHelper(false);
    ClearCrashText();
    walker.ShowCallstack();
    std::string text = GetCrashText();
    ASSERT_FALSE(text.empty());
    // Goes through the text line by line: each must end in a line end and start with an address,
    // so a module line or a cut last line would fail.
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(text.compare(at, 2, "0x"), 0) << text.substr(at, end - at);
        at = end + 1;
    }
    ClearCrashText();
}

// Out of line so that it has an address and a symbol to look up.
__attribute__((noinline)) int KnownFunction(int x)
{
    asm volatile("" ::: "memory");
    return x * 3 + 1;
}

TEST(Symbolizer, NamesFunctionFileAndLineOfEachRequestedFrame)
{
    volatile int keep = KnownFunction(1);
    (void)keep;
    CProcessMaps& maps = CrashProcessMaps();
    // Fills the map that FindModule searches, so it comes first.
    ASSERT_TRUE(maps.Read());
    QWORD fn = (QWORD)&KnownFunction;
    const tagMODULE* m = maps.FindModule(fn);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(std::string(m->szPath), ThisProgram());
    EXPECT_GT(m->nBuildId, 0u);

    // A request line holds the address, the module's load bias, 1 for an exact address or 0 for a
    // return address, and the module path.
    char req[1024];
    // Exact address, return address just past the start, and an address in no module.
    std::snprintf(req, sizeof(req), "%llx %llx 1 %s\n%llx %llx 0 %s\n10 0 0 -\n", (unsigned long long)fn,
                  (unsigned long long)m->qwBias, m->szPath, (unsigned long long)fn + 1,
                  (unsigned long long)m->qwBias, m->szPath);
    TempDir tmp;
    ASSERT_TRUE(tmp.Write("req.txt", req));
    int in = open(tmp.File("req.txt").c_str(), O_RDONLY);
    int out = open(tmp.File("answer.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    EXPECT_EQ(RunSymbolizer(in, out), 0);
    close(in);
    close(out);
    std::string answer = tmp.Read("answer.txt");

    std::vector<std::string> lines;
    // Only lines closed by a line end are collected, so an unfinished last answer fails the count
    // below.
    for (size_t at = 0, end; (end = answer.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(answer.substr(at, end - at));
    ASSERT_EQ(lines.size(), 3u) << answer;
    // Answer fields are separated by tabs: function, offset into it, source file, line. Only the
    // start is compared, because the path and line depend on the build.
    EXPECT_EQ(lines[0].rfind("(anonymous namespace)::KnownFunction(int)\t0\t", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("(anonymous namespace)::KnownFunction(int)\t1\t", 0), 0u) << lines[1];
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(lines[i].find("CrashHandlerTest.cpp\t"), std::string::npos) << lines[i];
    // An address without a module still gets its line, with empty names and zeros, so answers
    // match requests by position.
    EXPECT_EQ(lines[2], "\t0\t\t0");
}

TEST(ProcessMaps, ReadabilityFollowsTheMapAcrossNeighbouringMappings)
{
    CProcessMaps& maps = CrashProcessMaps();
    ASSERT_TRUE(maps.Read());
    int local = 0;
    EXPECT_TRUE(maps.IsReadable((QWORD)&local, sizeof(local)));
    EXPECT_FALSE(maps.IsReadable(0, 1));
    // The end of this range wraps past the top of the address space to 11; a plain start-plus-size
    // comparison could take it for a low, valid range.
    EXPECT_FALSE(maps.IsReadable(~0ull - 4, 16));
    const tagMODULE* m = maps.FindModule((QWORD)&KnownFunction);
    ASSERT_NE(m, nullptr);
    // The program's file mappings lie back to back: one range across all of them.
    const tagMAPPING* first = maps.FindMapping(m->qwBase);
    ASSERT_NE(first, nullptr);
    // Shows that the module spans more than its first mapping, so the next check passes only if
    // neighbouring mappings are joined.
    EXPECT_LT(first->qwEnd, m->qwBase + m->qwSize);
    EXPECT_TRUE(maps.IsReadable(m->qwBase, m->qwSize));
    // Reads the memory itself: the module base is where the ELF header is loaded.
    EXPECT_EQ(std::memcmp((const void*)m->qwBase, "\177ELF", 4), 0);
    EXPECT_GT(maps.TextSize(), 0u);
    EXPECT_NE(std::string(maps.Text()).find(m->szPath), std::string::npos);
}
} // namespace
