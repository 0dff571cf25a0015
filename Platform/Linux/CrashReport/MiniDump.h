#pragma once
// The crash's minidump: a standard "MDMP" file with every thread's registers
// and stack (the crashing thread's alone where the others cannot be stopped),
// the loaded modules and the system, as Linux crash reporters write them,
// so that debuggers open it.
#include "Types.h"

// What a crash report knows about the crash.
struct tagCRASHINFO {
    DWORD dwException;     // the exception code of the name table
    int iSignal;           // the signal that ends the process
    int iSigCode;          // its si_code (0 without a signal)
    QWORD qwFaultAddress;  // si_addr, or the instruction without a signal
    const void* pContext;  // ucontext_t of the crashing thread
};

// Writes "%s%s.dmp" of the local folder and the app code; logs
// "Mini-dump written to %s" when the whole file was written.
void WriteMiniDump(const tagCRASHINFO* pInfo);

// The path of the last WriteMiniDump (kept for the crash box).
const char* GetMiniDumpPath();
