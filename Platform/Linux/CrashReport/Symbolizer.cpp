// The helper run that names a crashed process's frames: function, file and
// line from each module's symbols and DWARF data (libdw).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <unistd.h>

#include "SignalSafe.h"
#include "StackWalker.h"

namespace {
constexpr int kMaxRequest = 256 * 1024;
constexpr int kMaxFrames = 256;
constexpr int kMaxModules = 64;

// szPath points into s_szRequest, so a parsed frame is valid as long as that buffer stays
// unchanged.
struct tagFRAMEREQ {
    QWORD qwAddress;
    QWORD qwBias;
    bool bExact;
    const char* szPath; // "-" outside every module
};

char s_szRequest[kMaxRequest];
char* s_pDebugPath = nullptr;

const Dwfl_Callbacks kCallbacks = {
    dwfl_build_id_find_elf,
    dwfl_standard_find_debuginfo,
    dwfl_offline_section_address,
    &s_pDebugPath,
};

// Cuts the text into lines in place. "1234 1000 1 /bin/app" gives address 0x1234, bias 0x1000, an
// exact address and the path.
int ParseRequest(char* text, tagFRAMEREQ* frames)
{
    int n = 0;
    for (char* line = text; *line && n < kMaxFrames;) {
        char* end = std::strchr(line, '\n');
        if (end)
            *end = 0;
        const char* p = line;
        tagFRAMEREQ f = {};
        f.qwAddress = ParseHex(p);
        if (*p == ' ')
            f.qwBias = ParseHex(++p);
        // The tests run left to right, so p[2] is not read when the text ends at p[1].
        if (*p == ' ' && p[1] && p[2] == ' ') {
            f.bExact = p[1] == '1';
            f.szPath = p + 3;
            frames[n++] = f;
        }
        if (!end)
            break;
        line = end + 1;
    }
    return n;
}

// Replaces characters that would break the answer's line format.
void PutField(std::FILE* out, const char* s)
{
    for (; s && *s; ++s)
        std::fputc(*s == '\t' || *s == '\n' || *s == '\r' ? ' ' : *s, out);
}
} // namespace

int RunSymbolizer(int fdIn, int fdOut)
{
    static tagFRAMEREQ frames[kMaxFrames];
    SafeReadAll(fdIn, s_szRequest, sizeof(s_szRequest));
    int n = ParseRequest(s_szRequest, frames);

    Dwfl* dwfl = dwfl_begin(&kCallbacks);
    if (dwfl) {
        dwfl_report_begin(dwfl);
        const char* reported[kMaxModules];
        int nReported = 0;
        for (int i = 0; i < n; ++i) {
            const char* path = frames[i].szPath;
            if (std::strcmp(path, "-") == 0)
                continue;
            bool seen = false;
            for (int k = 0; k < nReported && !seen; ++k)
                seen = std::strcmp(reported[k], path) == 0;
            // Each file is reported once, with the bias of the first frame in it; files past the
            // 64th distinct one are not reported.
            if (seen || nReported == kMaxModules)
                continue;
            reported[nReported++] = path;
            const char* slash = std::strrchr(path, '/');
            // The bias places the file's virtual addresses where the crashed process had them.
            dwfl_report_elf(dwfl, slash ? slash + 1 : path, path, -1, frames[i].qwBias, true);
        }
        // Completes the module list, which the address lookups below rely on.
        dwfl_report_end(dwfl, nullptr, nullptr);
    }

    // The fclose below closes this copy, and fdOut stays the caller's to close.
    std::FILE* out = fdopen(dup(fdOut), "w");
    if (!out) {
        if (dwfl)
            dwfl_end(dwfl);
        return 1;
    }
    // Each parsed frame gets an answer line, "\t0\t\t0" when nothing is found, since the reader
    // pairs lines with frames by position.
    for (int i = 0; i < n; ++i) {
        // A return address points past its call, maybe already into the next function.
        QWORD lookup = frames[i].bExact || !frames[i].qwAddress ? frames[i].qwAddress : frames[i].qwAddress - 1;
        Dwfl_Module* mod = dwfl ? dwfl_addrmodule(dwfl, lookup) : nullptr;
        const char* name = nullptr;
        GElf_Off off = 0;
        GElf_Sym sym;
        if (mod)
            name = dwfl_module_addrinfo(mod, lookup, &off, &sym, nullptr, nullptr, nullptr);
        const char* file = nullptr;
        int line = 0;
        if (Dwfl_Line* dl = mod ? dwfl_module_getsrc(mod, lookup) : nullptr)
            file = dwfl_lineinfo(dl, nullptr, &line, nullptr, nullptr, nullptr);
        char* demangled = nullptr;
        // C names such as main are passed through; __cxa_demangle returns null on failure, and
        // then the raw name is written.
        if (name && name[0] == '_' && name[1] == 'Z') {
            int status = 0;
            demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
        }
        PutField(out, demangled ? demangled : name);
        // Adds back the byte taken off for the lookup: return address 0x1005 in a function at
        // 0x1000 is looked up at 0x1004, giving 4, and 4 + 1 prints as 5.
        std::fprintf(out, "\t%llx\t", name ? (unsigned long long)(off + (frames[i].qwAddress - lookup)) : 0ull);
        PutField(out, file);
        std::fprintf(out, "\t%d\n", file ? line : 0);
        std::free(demangled);
    }
    // The answer may sit in the stream's buffer until here; closing flushes it to the descriptor.
    std::fclose(out);
    if (dwfl)
        dwfl_end(dwfl);
    return 0;
}
