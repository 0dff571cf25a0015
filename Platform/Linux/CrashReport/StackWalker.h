#pragma once
// Call-stack writer for crash reports. The frames come from the unwinder in
// the process itself; names, files and lines come from a helper run of the
// program ("--crash-symbols") that reads the modules' symbols and debug
// information, since a crashed process can load nothing.
// Everything here is safe inside a fatal-signal handler.
#include "Types.h"

// One frame as the formatter sees it.
struct tagCALLSTACKENTRY {
    QWORD qwAddress;    // instruction address of the frame
    QWORD qwOffset;     // from the function's start; from the module's base without a function
    QWORD qwModuleBase; // 0 outside every module
    DWORD dwLine;       // 0 when the debug information has none
    char szModule[256]; // module file name, empty outside every module
    char szFunction[512];
    char szFile[512];
};

class StackWalker {
public:
    enum StackWalkOptions : DWORD {
        RetrieveNone = 0,
        RetrieveSymbol = 1,      // function names
        RetrieveLine = 2,        // files and lines
        RetrieveModuleInfo = 4,  // OnLoadModule for every module
        RetrieveFileVersion = 8, // nothing more here: ELF files carry no version resource
        RetrieveVerbose = 0xF,
        SymBuildPath = 0x10,     // nothing more here: debug files are found by build id
        SymUseSymSrv = 0x20,     // nothing more here: no symbol server
        SymAll = 0x30,
        OptionsAll = 0x3F,
    };
    enum CallstackEntryType { firstEntry, nextEntry, lastEntry };
    enum { MAX_FRAMES = 64 };

    explicit StackWalker(DWORD dwOptions = OptionsAll);
    virtual ~StackWalker() = default;

    // Writes the call stack starting at the context (a ucontext_t from a signal
    // handler) or, without one, at the caller of ShowCallstack.
    bool ShowCallstack(const void* pContext = nullptr);

    // Without the helper run, frames carry their module and offset only
    // (for programs that do not answer "--crash-symbols").
    void SetNamesFromHelper(bool bUse) { m_bHelper = bUse; }

    // Prepares the unwinder so that its first use loads nothing; run it once
    // outside any signal handler.
    static void WarmUp();

    StackWalker(const StackWalker&) = delete;
    StackWalker& operator=(const StackWalker&) = delete;

protected:
    virtual void OnSymInit(const char* szSearchPath, DWORD dwSymOptions, const char* szUserName);
    virtual void OnLoadModule(const char* szImage, const char* szModule, QWORD qwBase, QWORD qwSize,
                              const BYTE* pBuildId, DWORD nBuildId);
    // Formats the entry as one line and passes it to OnOutput.
    virtual void OnCallstackEntry(CallstackEntryType eType, tagCALLSTACKENTRY& entry);
    virtual void OnDbgHelpErr(const char* szFuncName, DWORD dwError, QWORD qwAddress);
    virtual void OnOutput(const char* szText);

    DWORD m_dwOptions;
    bool m_bHelper = true;
};

// Helper-run side: reads "address bias exact path" lines from fdIn until its
// end and answers each with "function\toffset\tfile\tline" on fdOut.
// Returns the process exit code.
int RunSymbolizer(int fdIn, int fdOut);
