/*
 * Builds the crash minidump from inside the signal handler. WriteMiniDump opens the file, stops
 * the other threads, reads the process maps, writes the streams one by one and lets the threads
 * run again. Room for the header and the stream directory is reserved first and filled last, when
 * the stream offsets are known. CDumpFile hands out the file offsets by which records point at
 * each other. Registers pass through tagCPUREGS and PutContext into the one shared s_Context, so
 * each context has to be appended before the next thread's is built.
 */
#include "MiniDump.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>
#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include "CrashHandler.h"
#include "Env.h"
#include "ProcessMaps.h"
#include "SignalSafe.h"
#include "ThreadSnapshot.h"

namespace {
// The file format's records, little-endian and packed as the format has them.
#pragma pack(push, 4)
struct tagMDLOCATION {
    // Size in bytes and offset from the start of the file. The size comes first, which matters in
    // the brace initialisers below.
    DWORD dwDataSize;
    DWORD dwRva;
};
struct tagMDHEADER {
    DWORD dwSignature;
    DWORD dwVersion;
    DWORD nStreams;
    DWORD dwStreamDirectoryRva;
    DWORD dwCheckSum;
    DWORD dwTimeDateStamp;
    QWORD qwFlags;
};
struct tagMDDIRECTORY {
    DWORD dwStreamType;
    tagMDLOCATION Location;
};
struct tagMDMEMORY {
    QWORD qwStartOfMemoryRange;
    tagMDLOCATION Memory;
};
// The Stack bytes are stored once in the file; the same location is also entered in the memory
// list, so a reader can find them by address as well.
struct tagMDTHREAD {
    DWORD dwThreadId;
    DWORD dwSuspendCount;
    DWORD dwPriorityClass;
    DWORD dwPriority;
    QWORD qwTeb;
    tagMDMEMORY Stack;
    tagMDLOCATION ThreadContext;
};
// ThreadContext points at the crashing thread's registers, the same copy its thread record uses.
// nParameters stays 0, so the information array is written as zeros.
struct tagMDEXCEPTIONSTREAM {
    DWORD dwThreadId;
    DWORD dwAlignment;
    DWORD dwExceptionCode;
    DWORD dwExceptionFlags;
    QWORD qwExceptionRecord;
    QWORD qwExceptionAddress;
    DWORD nParameters;
    DWORD dwUnusedAlignment;
    QWORD qwExceptionInformation[15];
    tagMDLOCATION ThreadContext;
};
struct tagMDSYSTEMINFO {
    WORD wProcessorArchitecture;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
    BYTE nProcessors;
    BYTE bProductType;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    // File offset of a string as AppendString writes it, so the string has to be in the file
    // before this record is.
    DWORD dwCSDVersionRva;
    WORD wSuiteMask;
    WORD wReserved2;
    DWORD VendorId[3];
    DWORD dwVersionInformation;
    DWORD dwFeatureInformation;
    DWORD dwAMDExtendedCpuFeatures;
};
struct tagMDMODULE {
    QWORD qwBaseOfImage;
    DWORD dwSizeOfImage;
    DWORD dwCheckSum;
    DWORD dwTimeDateStamp;
    DWORD dwModuleNameRva;
    DWORD VersionInfo[13];
    tagMDLOCATION CvRecord;
    tagMDLOCATION MiscRecord;
    QWORD qwReserved0;
    QWORD qwReserved1;
};
// dwFlags1 tells a reader which fields count. With only the process id flag set, the three times
// stay zero and are to be ignored.
struct tagMDMISCINFO {
    DWORD dwSizeOfInfo;
    DWORD dwFlags1;
    DWORD dwProcessId;
    DWORD dwProcessCreateTime;
    DWORD dwProcessUserTime;
    DWORD dwProcessKernelTime;
};
#pragma pack(pop)
// Readers step through arrays by these sizes, so a changed field must stop the build. The packing
// matters: tagMDMODULE is 108 bytes with 4-byte packing, but natural 8-byte alignment would pad it
// to 112 and shift every module after the first.
static_assert(sizeof(tagMDHEADER) == 32);
static_assert(sizeof(tagMDDIRECTORY) == 12);
static_assert(sizeof(tagMDMEMORY) == 16);
static_assert(sizeof(tagMDTHREAD) == 48);
static_assert(sizeof(tagMDEXCEPTIONSTREAM) == 168);
static_assert(sizeof(tagMDSYSTEMINFO) == 56);
static_assert(sizeof(tagMDMODULE) == 108);
static_assert(sizeof(tagMDMISCINFO) == 24);

constexpr DWORD MD_SIGNATURE = 0x504D444D; // "MDMP"
constexpr DWORD MD_VERSION = 0xA793;
enum : DWORD {
    MD_THREAD_LIST = 3,
    MD_MODULE_LIST = 4,
    MD_MEMORY_LIST = 5,
    MD_EXCEPTION = 6,
    MD_SYSTEM_INFO = 7,
    MD_MISC_INFO = 15,
    MD_LINUX_MAPS = 0x47670009,
};
// Has to match the number of addStream calls in WriteMiniDump: the directory array has this many
// entries and addStream does not check the bound.
constexpr int kStreams = 7;
constexpr DWORD MD_OS_LINUX = 0x8201;
constexpr DWORD MD_CV_ELF = 0x4C457042; // "BpEL": the CodeView record holds an ELF build id
constexpr DWORD MD_MISC_PROCESS_ID = 1;

// The x86-64 register context of the format (1232 bytes).
constexpr size_t CONTEXT_AMD64_SIZE = 1232;
constexpr DWORD CONTEXT_AMD64_FULL = 0x0010000F; // control, integer, segments, floating point

// Stack bytes kept for the crashing thread: enough for a debugger's unwind.
constexpr QWORD kMaxStack = 256 * 1024;
// The x86-64 System V ABI lets a function use 128 bytes below the stack pointer without moving it,
// so live data may lie there.
constexpr QWORD kRedZone = 128;
// Code bytes kept on each side of the faulting instruction.
constexpr QWORD kCodeAround = 128;

// The working buffers are static so that building the dump needs no heap, which the crash may have
// left broken, and little of the signal stack. They are shared, so only one dump can be built at a
// time.
char s_szDumpPath[260];
BYTE s_Context[CONTEXT_AMD64_SIZE];
// Every thread's stack, and the code around the fault.
tagMDMEMORY s_Memory[MAX_DUMP_THREADS + 1];
tagMDTHREAD s_Threads[MAX_DUMP_THREADS];
char16_t s_wszName[1024];
char s_szLine[512];
tagMDMODULE s_Module;

void Put16(BYTE* p, size_t at, QWORD v)
{
    p[at] = (BYTE)v;
    p[at + 1] = (BYTE)(v >> 8);
}
// Stores the low four bytes, lowest first, at any alignment. MD_CV_ELF thus lands in the file as
// 42 70 45 4C, which reads "BpEL".
void Put32(BYTE* p, size_t at, QWORD v)
{
    for (int i = 0; i < 4; ++i)
        p[at + i] = (BYTE)(v >> (8 * i));
}
void Put64(BYTE* p, size_t at, QWORD v)
{
    for (int i = 0; i < 8; ++i)
        p[at + i] = (BYTE)(v >> (8 * i));
}

// The format's x86-64 context in s_Context from the integer registers in
// the format's order (rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi, r8-r15), the
// instruction pointer, flags, segments and the FXSAVE image (or null).
struct tagCPUREGS {
    QWORD Gpr[16];
    QWORD qwRip, qwFlags;
    QWORD cs, ds, es, fs, gs, ss;
    const void* pFxsave;
};

// The numbers are the byte offsets of the format's context. Sixteen registers of 8 bytes from 120
// end at 248, where the instruction pointer goes, and the floating-point area takes 256 to 767.
// What is not set here stays zero from the memset, including the whole floating-point area when
// pFxsave is null.
void PutContext(const tagCPUREGS& r)
{
    std::memset(s_Context, 0, sizeof(s_Context));
    BYTE* c = s_Context;
    Put32(c, 48, CONTEXT_AMD64_FULL);
    Put16(c, 56, r.cs);
    Put16(c, 58, r.ds);
    Put16(c, 60, r.es);
    Put16(c, 62, r.fs);
    Put16(c, 64, r.gs);
    Put16(c, 66, r.ss);
    Put32(c, 68, r.qwFlags);
    for (int i = 0; i < 16; ++i)
        Put64(c, 120 + 8 * (size_t)i, r.Gpr[i]);
    Put64(c, 248, r.qwRip);
    if (r.pFxsave) {
        // The FXSAVE image is the format's floating-point save area as it stands.
        std::memcpy(c + 256, r.pFxsave, 512);
        // The format holds mxcsr a second time ahead of the segments; in the FXSAVE image it sits
        // at byte 24.
        std::memcpy(c + 52, (const BYTE*)r.pFxsave + 24, 4); // mxcsr
    }
}

// Fills s_Context from the signal's context. Returns the stack and instruction pointers.
void BuildContext(const void* pContext, QWORD* pSp, QWORD* pPc)
{
    // Cleared before the early return, so a null context, or another processor, still gives a
    // context of the right size, all zeros, with both pointers 0.
    std::memset(s_Context, 0, sizeof(s_Context));
    *pSp = *pPc = 0;
#if defined(__x86_64__)
    const ucontext_t* uc = (const ucontext_t*)pContext;
    if (!uc)
        return;
    const greg_t* g = uc->uc_mcontext.gregs;
    tagCPUREGS r = {};
    // The signal context numbers its registers differently from the dump, so each slot is looked
    // up by name. Changing this order would swap registers in the debugger.
    static const int order[] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP, REG_RSI, REG_RDI,
                                REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15};
    for (int i = 0; i < 16; ++i)
        r.Gpr[i] = (QWORD)g[order[i]];
    r.qwRip = (QWORD)g[REG_RIP];
    r.qwFlags = (QWORD)g[REG_EFL];
    // Four 16-bit selectors share one 64-bit slot. For 0x002B000000000033, cs is 0x33, gs and fs
    // are 0 and ss is 0x2B. The slot has no ds or es, so those stay zero.
    QWORD segs = (QWORD)g[REG_CSGSFS];
    r.cs = segs & 0xFFFF;
    r.gs = (segs >> 16) & 0xFFFF;
    r.fs = (segs >> 32) & 0xFFFF;
    r.ss = (segs >> 48) & 0xFFFF; // where the kernel stores it
    r.pFxsave = uc->uc_mcontext.fpregs;
    PutContext(r);
    *pSp = (QWORD)g[REG_RSP];
    *pPc = (QWORD)g[REG_RIP];
#else
    (void)pContext;
#endif
}

// Fills s_Context from a stopped thread's registers. Returns its stack pointer.
QWORD BuildThreadContext(const tagTHREADREGS& t)
{
#if defined(__x86_64__)
    const user_regs_struct& g = t.Regs;
    // The first sixteen values follow the dump's register order, not the order of
    // user_regs_struct. The initialiser is positional, so it also depends on the field order of
    // tagCPUREGS.
    tagCPUREGS r = {{g.rax, g.rcx, g.rdx, g.rbx, g.rsp, g.rbp, g.rsi, g.rdi, g.r8, g.r9, g.r10, g.r11, g.r12,
                     g.r13, g.r14, g.r15},
                    g.rip,
                    g.eflags,
                    g.cs,
                    g.ds,
                    g.es,
                    g.fs,
                    g.gs,
                    g.ss,
                    &t.FpRegs};
    PutContext(r);
    return g.rsp;
#else
    std::memset(s_Context, 0, sizeof(s_Context));
    return 0;
#endif
}

// The file being written: streams are appended at the cursor, fixed records written in place.
class CDumpFile {
public:
    explicit CDumpFile(int fd) : m_fd(fd), m_dwCursor(0), m_bOk(true) {}

    // Hands out the offset and moves the cursor on to the next multiple of 8, so each block starts
    // aligned. The 32-byte header puts the directory at 32; its 84 bytes are rounded to 88, so the
    // first stream data starts at 120. Nothing is written here.
    DWORD Reserve(DWORD dwSize)
    {
        DWORD rva = m_dwCursor;
        m_dwCursor += (dwSize + 7) & ~7u;
        return rva;
    }
    DWORD Append(const void* pData, DWORD dwSize)
    {
        DWORD rva = Reserve(dwSize);
        WriteAt(rva, pData, dwSize);
        return rva;
    }
    // Leaves the cursor alone, so it can fill space that was reserved earlier, in any order.
    void WriteAt(DWORD dwRva, const void* pData, DWORD dwSize)
    {
        if (m_bOk && dwSize)
            m_bOk = SafeWriteAt(m_fd, pData, dwSize, (off_t)dwRva);
    }
    // A copy of the process's own memory (stack, code).
    DWORD AppendMemory(QWORD qwAddress, DWORD dwSize)
    {
        // The callers take the range from FindStack or test it with IsReadable first, so that the
        // copy does not start from an unmapped address.
        DWORD rva = Reserve(dwSize);
        if (m_bOk && dwSize)
            m_bOk = SafeWriteMemoryAt(m_fd, (const void*)qwAddress, dwSize, (off_t)rva);
        return rva;
    }
    // A length-prefixed UTF-16 string from UTF-8 text.
    DWORD AppendString(const char* szText)
    {
        size_t n = 0;
        const BYTE* s = (const BYTE*)szText;
        // Two units are held back: a surrogate pair begun at the last allowed index, 1021, fills
        // 1021 and 1022 and still leaves 1023 for the terminator. Longer text is cut.
        const size_t cap = sizeof(s_wszName) / sizeof(s_wszName[0]) - 2;
        while (*s && n < cap) {
            DWORD cp = *s++;
            int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
            cp &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
            // Stops at the first byte that is not a continuation byte. A sequence cut off by the
            // end of the text therefore never reads past the terminating zero.
            for (; extra && (*s & 0xC0) == 0x80; --extra)
                cp = (cp << 6) | (*s++ & 0x3F);
            // Code points above 0xFFFF need two units. U+1F600 less 0x10000 is 0xF600, which gives
            // 0xD83D and 0xDE00.
            if (cp >= 0x10000) {
                cp -= 0x10000;
                s_wszName[n++] = (char16_t)(0xD800 + (cp >> 10));
                s_wszName[n++] = (char16_t)(0xDC00 + (cp & 0x3FF));
            } else {
                s_wszName[n++] = (char16_t)cp;
            }
        }
        s_wszName[n] = 0;
        // The length prefix counts bytes without the terminator, though the terminator is written:
        // "abc" has a prefix of 6 and takes 4 + 6 + 2 = 12 bytes.
        DWORD bytes = (DWORD)(n * 2);
        DWORD rva = Reserve(4 + bytes + 2);
        WriteAt(rva, &bytes, 4);
        WriteAt(rva + 4, s_wszName, bytes + 2);
        return rva;
    }
    bool Ok() const { return m_bOk; }

private:
    // Borrowed: WriteMiniDump opens and closes it.
    int m_fd;
    DWORD m_dwCursor;
    // Once a write fails this stays false and later writes are skipped, while offsets are still
    // handed out. Callers can go on without checks and ask Ok() once at the end.
    bool m_bOk;
};

void FillSystemInfo(tagMDSYSTEMINFO& si)
{
    std::memset(&si, 0, sizeof(si));
#if defined(__x86_64__)
    si.wProcessorArchitecture = 9; // AMD64
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0, &a, &b, &c, &d)) {
        // CPUID returns the vendor text in the order ebx, edx, ecx.
        si.VendorId[0] = b;
        si.VendorId[1] = d;
        si.VendorId[2] = c;
    }
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        si.dwVersionInformation = a;
        si.dwFeatureInformation = d;
        // Family and model are split over base and extended fields. For 0x000906EA the family is
        // 6, the model 0xE with 9 above it, so 0x9E, and the stepping 0xA; the revision becomes
        // 0x9E0A.
        DWORD family = (a >> 8) & 0xF, model = (a >> 4) & 0xF;
        if (family == 0xF)
            family += (a >> 20) & 0xFF;
        if (family == 0x6 || family >= 0xF)
            model |= ((a >> 16) & 0xF) << 4;
        si.wProcessorLevel = (WORD)family;
        si.wProcessorRevision = (WORD)((model << 8) | (a & 0xF));
    }
    if (__get_cpuid(0x80000001, &a, &b, &c, &d))
        si.dwAMDExtendedCpuFeatures = d;
#else
    si.wProcessorArchitecture = 0xFFFF;
#endif
    long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    // The field is one byte, so larger counts are held at 255. A failed sysconf gives -1, which
    // becomes 1.
    si.nProcessors = (BYTE)(cpus > 255 ? 255 : cpus < 1 ? 1 : cpus);
    si.dwPlatformId = MD_OS_LINUX;
}

// "major.minor.patch..." of the kernel release.
void ParseRelease(const char* p, tagMDSYSTEMINFO& si)
{
    // Run after FillSystemInfo, whose memset would wipe these numbers and which leaves zeros for
    // missing parts. "6.8.0-45-generic" gives 6, 8 and 0; "5.15" gives 5 and 15 and leaves the
    // build at 0.
    DWORD* parts[3] = {&si.dwMajorVersion, &si.dwMinorVersion, &si.dwBuildNumber};
    for (int i = 0; i < 3; ++i) {
        DWORD v = 0;
        while (*p >= '0' && *p <= '9')
            v = v * 10 + (DWORD)(*p++ - '0');
        *parts[i] = v;
        if (*p != '.')
            break;
        ++p;
    }
}

// One thread record's stack: from below the stack pointer (the red zone)
// up into its mapping, clipped to readable memory.
void FindStack(const CProcessMaps& maps, QWORD sp, QWORD* pStart, QWORD* pSize)
{
    *pStart = *pSize = 0;
    // When the pointer is in a guard page or in no mapping, the nearest mapping starting at most
    // 64 KB above it is taken instead. The lower end is then raised to that mapping's start. If
    // nothing readable is found, the size stays 0.
    const tagMAPPING* m = maps.FindMapping(sp);
    // A thread's stack has a guard page below it: an overflow stops there.
    if (m && !(m->dwPerms & MAP_READ))
        m = nullptr;
    if (!m) {
        // An overflow leaves the stack pointer just below its mapping.
        for (int i = 0; i < maps.MappingCount(); ++i) {
            const tagMAPPING& c = maps.Mapping(i);
            if (c.qwStart > sp && c.qwStart - sp <= 64 * 1024 && (!m || c.qwStart < m->qwStart))
                m = &c;
        }
    }
    if (!m || !(m->dwPerms & MAP_READ))
        return;
    QWORD lo = sp > kRedZone ? sp - kRedZone : 0;
    if (lo < m->qwStart)
        lo = m->qwStart;
    // Stacks grow downward, so the bytes nearest the stack pointer belong to the innermost calls.
    // A long stack is cut at the far end, losing the outermost callers.
    QWORD hi = m->qwEnd;
    if (hi - lo > kMaxStack)
        hi = lo + kMaxStack;
    *pStart = lo;
    *pSize = hi - lo;
}
} // namespace

const char* GetMiniDumpPath()
{
    return s_szDumpPath;
}

// A null pInfo still sets the path but writes no file. Both early returns come before
// StopOtherThreads; a return added after it would have to call ResumeOtherThreads, or the other
// threads would stay stopped.
void WriteMiniDump(const tagCRASHINFO* pInfo)
{
    CSafeText path(s_szDumpPath, sizeof(s_szDumpPath));
    path.Append(OSEnv.szLocalDir);
    path.Append(AppInfo.szAppCode);
    path.Append(".dmp");
    if (!pInfo)
        return;
    int fd = open(s_szDumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;

    // The other threads stand still while their stacks are copied.
    int nOthers = StopOtherThreads();
    CProcessMaps& maps = CrashProcessMaps();
    maps.Read();
    CDumpFile file(fd);
    file.Reserve(sizeof(tagMDHEADER)); // at offset 0
    DWORD dirRva = file.Reserve(kStreams * sizeof(tagMDDIRECTORY));
    tagMDDIRECTORY dir[kStreams] = {};
    int nDir = 0;
    // Takes the offset before the size, while tagMDLOCATION stores the size first. Streams may be
    // added in any order, as a reader finds them by type.
    auto addStream = [&](DWORD type, DWORD rva, DWORD size) {
        dir[nDir].dwStreamType = type;
        dir[nDir].Location = {size, rva};
        ++nDir;
    };
    const DWORD tid = (DWORD)gettid();
    int nMem = 0;
    // A thread's stack into the file and the memory list; its location, or
    // an empty one when the stack pointer is in no readable mapping.
    auto addStack = [&](QWORD sp) {
        QWORD start, size;
        FindStack(maps, sp, &start, &size);
        if (!size)
            return tagMDMEMORY{};
        // Each thread adds one entry at most and the code block one more, which is exactly what
        // s_Memory has room for.
        tagMDMEMORY& m = s_Memory[nMem++];
        m.qwStartOfMemoryRange = start;
        m.Memory = {(DWORD)size, file.AppendMemory(start, (DWORD)size)};
        return m;
    };

    // The crashing thread first: registers, stack, and the code around the fault.
    int nThreads = 0;
    QWORD sp = 0, pc = 0;
    BuildContext(pInfo->pContext, &sp, &pc);
    // Written now, because s_Context is filled again for the other threads. The offset is kept for
    // the thread record and the exception stream.
    DWORD ctxRva = file.Append(s_Context, sizeof(s_Context));
    tagMDTHREAD& crashing = s_Threads[nThreads++];
    crashing = tagMDTHREAD{};
    crashing.dwThreadId = tid;
    crashing.Stack = addStack(sp);
    crashing.ThreadContext = {(DWORD)sizeof(s_Context), ctxRva};
    // A pc of 0x401000 gives the 256 bytes from 0x400F80 up to 0x401080. The block is left out
    // unless all of it is readable, as after a jump to a bad address.
    QWORD codeStart = pc > kCodeAround ? pc - kCodeAround : 0;
    if (pc && maps.IsReadable(codeStart, 2 * kCodeAround)) {
        s_Memory[nMem].qwStartOfMemoryRange = codeStart;
        s_Memory[nMem].Memory = {(DWORD)(2 * kCodeAround), file.AppendMemory(codeStart, (DWORD)(2 * kCodeAround))};
        ++nMem;
    }
    // The crashing thread already holds the first slot, so at most MAX_DUMP_THREADS - 1 others
    // fit.
    for (int i = 0; i < nOthers && nThreads < MAX_DUMP_THREADS; ++i) {
        const tagTHREADREGS& t = StoppedThread(i);
        QWORD threadSp = BuildThreadContext(t);
        tagMDTHREAD& th = s_Threads[nThreads++];
        th = tagMDTHREAD{};
        th.dwThreadId = t.dwThreadId;
        th.ThreadContext = {(DWORD)sizeof(s_Context), file.Append(s_Context, sizeof(s_Context))};
        th.Stack = addStack(threadSp);
    }
    DWORD threadCount = (DWORD)nThreads;
    DWORD threadBytes = 4 + threadCount * (DWORD)sizeof(tagMDTHREAD);
    DWORD threadRva = file.Reserve(threadBytes);
    file.WriteAt(threadRva, &threadCount, 4);
    file.WriteAt(threadRva + 4, s_Threads, threadCount * (DWORD)sizeof(tagMDTHREAD));
    addStream(MD_THREAD_LIST, threadRva, threadBytes);

    DWORD nMemBytes = 4 + nMem * (DWORD)sizeof(tagMDMEMORY);
    DWORD memRva = file.Reserve(nMemBytes);
    DWORD count = (DWORD)nMem;
    file.WriteAt(memRva, &count, 4);
    file.WriteAt(memRva + 4, s_Memory, nMem * (DWORD)sizeof(tagMDMEMORY));
    addStream(MD_MEMORY_LIST, memRva, nMemBytes);

    // Linux readers take the signal as the exception code and si_code as its flags.
    tagMDEXCEPTIONSTREAM ex = {};
    ex.dwThreadId = tid;
    ex.dwExceptionCode = (DWORD)pInfo->iSignal;
    ex.dwExceptionFlags = (DWORD)pInfo->iSigCode;
    ex.qwExceptionAddress = pInfo->qwFaultAddress;
    ex.ThreadContext = {(DWORD)sizeof(s_Context), ctxRva};
    addStream(MD_EXCEPTION, file.Append(&ex, sizeof(ex)), sizeof(ex));

    tagMDSYSTEMINFO si;
    FillSystemInfo(si);
    struct utsname un;
    if (uname(&un) == 0) {
        ParseRelease(un.release, si);
        CSafeText csd(s_szLine, sizeof(s_szLine));
        csd.Append(un.sysname);
        csd.AppendChar(' ');
        csd.Append(un.release);
        csd.AppendChar(' ');
        csd.Append(un.version);
        csd.AppendChar(' ');
        csd.Append(un.machine);
        si.dwCSDVersionRva = file.AppendString(csd.Text());
    } else {
        si.dwCSDVersionRva = file.AppendString("");
    }
    addStream(MD_SYSTEM_INFO, file.Append(&si, sizeof(si)), sizeof(si));

    DWORD nModules = (DWORD)maps.ModuleCount();
    DWORD modBytes = 4 + nModules * (DWORD)sizeof(tagMDMODULE);
    // The whole array is reserved before the loop, since the names and build ids appended inside
    // it must not land between the records. Record 2 goes to modRva + 4 + 216.
    DWORD modRva = file.Reserve(modBytes);
    file.WriteAt(modRva, &nModules, 4);
    for (DWORD i = 0; i < nModules; ++i) {
        const tagMODULE& m = maps.Module((int)i);
        tagMDMODULE& md = s_Module;
        std::memset(&md, 0, sizeof(md));
        md.qwBaseOfImage = m.qwBase;
        md.dwSizeOfImage = (DWORD)m.qwSize;
        md.dwModuleNameRva = file.AppendString(m.szPath);
        if (m.nBuildId) {
            BYTE cv[4 + sizeof(m.BuildId)];
            Put32(cv, 0, MD_CV_ELF);
            std::memcpy(cv + 4, m.BuildId, m.nBuildId);
            md.CvRecord = {4 + m.nBuildId, file.Append(cv, 4 + m.nBuildId)};
        }
        file.WriteAt(modRva + 4 + i * (DWORD)sizeof(tagMDMODULE), &md, sizeof(md));
    }
    addStream(MD_MODULE_LIST, modRva, modBytes);

    tagMDMISCINFO misc = {};
    misc.dwSizeOfInfo = sizeof(misc);
    misc.dwFlags1 = MD_MISC_PROCESS_ID;
    misc.dwProcessId = (DWORD)getpid();
    addStream(MD_MISC_INFO, file.Append(&misc, sizeof(misc)), sizeof(misc));

    addStream(MD_LINUX_MAPS, file.Append(maps.Text(), (DWORD)maps.TextSize()), (DWORD)maps.TextSize());

    // The header is written after everything else. If an earlier write failed, this one is skipped
    // too, so the file has no valid signature.
    tagMDHEADER header = {};
    header.dwSignature = MD_SIGNATURE;
    header.dwVersion = MD_VERSION;
    header.nStreams = (DWORD)nDir;
    header.dwStreamDirectoryRva = dirRva;
    header.dwTimeDateStamp = (DWORD)time(nullptr);
    file.WriteAt(dirRva, dir, nDir * (DWORD)sizeof(tagMDDIRECTORY));
    file.WriteAt(0, &header, sizeof(header));
    bool ok = file.Ok();
    close(fd);
    ResumeOtherThreads();
    if (ok)
        CrashLogMessage("Mini-dump written to ", s_szDumpPath);
}
