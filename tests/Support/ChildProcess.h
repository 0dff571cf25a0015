#pragma once
// Runs another program for a test or benchmark from an argument vector (no
// shell), so paths and names are passed as they are, and collects its output.
#include <string>
#include <vector>

struct ChildRun {
    std::vector<std::string> Args;      // Args[0] is looked up on the PATH
    std::vector<std::string> Env;       // "NAME=value" added to this process's environment
    std::string Dir;                    // the child's current folder; empty: ours
    bool bStderr = true;                // collect standard error
    bool bStdout = true;                // collect standard output (else discarded)
    int iSeconds = 0;                   // killed, with its process group, after this; 0: no limit
};

struct ChildResult {
    std::string Output;  // what the child wrote to the collected streams
    int iStatus = -1;    // as waitpid gives it; -1 when it could not start
    bool bTimedOut = false;
    bool Succeeded() const;  // exited with 0
};

ChildResult RunChild(const ChildRun& run);

// Whether a program of that name is found on the PATH.
bool OnPath(const std::string& name);
