#pragma once
// The registers of the process's other threads, for the minidump. A helper
// process, forked by the crash handler and allowed to trace this one
// (PR_SET_PTRACER), stops each thread with ptrace and sends its registers
// back; the threads stay stopped, their stacks unchanged, until the dump is
// written. Where tracing is refused nothing comes back, and the dump holds
// the crashing thread alone.
#include <sys/user.h>

#include "Types.h"

struct tagTHREADREGS {
    DWORD dwThreadId;
    user_regs_struct Regs;
    user_fpregs_struct FpRegs; // the FXSAVE image
};

// Threads beyond this many are left out of the dump.
constexpr int MAX_DUMP_THREADS = 256;

// Stops every thread but the calling one; returns how many were read (0 when
// the helper could not start or was refused).
int StopOtherThreads();
const tagTHREADREGS& StoppedThread(int i);
// Lets them run on and reaps the helper.
void ResumeOtherThreads();
