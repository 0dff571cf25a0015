/*
 * Runs a program with fork and exec and gathers its output through one pipe until the pipe ends or
 * the time limit passes, then reaps it. The parent builds the argument and environment arrays
 * beforehand, and the child only redirects its streams, changes folder and executes. The wait
 * status ends up in the result, where a check for a normal exit with code 0 reads it.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

bool ChildResult::Succeeded() const
{
    return iStatus >= 0 && WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
}

ChildResult RunChild(const ChildRun& run)
{
    ChildResult result;
    if (run.Args.empty())
        return result;
    // Everything the child needs is made before the fork: it only calls
    // async-signal-safe functions until exec.
    std::vector<char*> argv;
    for (const std::string& a : run.Args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        bool bReplaced = false;
        // The comparison includes the equals sign, so "PATH=/x" replaces PATH but leaves PATHEXT
        // alone.
        for (const std::string& add : run.Env)
            bReplaced |= strncmp(*e, add.c_str(), add.find('=') + 1) == 0;
        if (!bReplaced)
            env.emplace_back(*e);
    }
    env.insert(env.end(), run.Env.begin(), run.Env.end());
    std::vector<char*> envp;
    // Pointers are taken only once env is complete, as a growing vector may move its strings.
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return result;
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = fork();
    if (pid == 0) {
        // The child leads its own process group, so the kill on timeout also reaches programs it
        // started.
        setpgid(0, 0);
        dup2(run.bStdout ? fds[1] : devNull, STDOUT_FILENO);
        dup2(run.bStderr ? fds[1] : devNull, STDERR_FILENO);
        if (!run.Dir.empty() && chdir(run.Dir.c_str()) != 0)
            _exit(126);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // While the parent held a write end, read would never report the end of the output.
    close(fds[1]);
    if (devNull >= 0)
        close(devNull);
    if (pid < 0) {
        close(fds[0]);
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run.iSeconds);
    char buf[4096];
    for (;;) {
        int iWait = -1;
        if (run.iSeconds > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // Less than a millisecond left rounds down to 0 and counts as timed out.
            if (left.count() <= 0) {
                kill(-pid, SIGKILL);
                result.bTimedOut = true;
                break;
            }
            iWait = (int)left.count();
        }
        pollfd p = {fds[0], POLLIN, 0};
        const int r = poll(&p, 1, iWait);
        if (r < 0 && errno == EINTR)
            continue;
        // A poll that ran out goes back to the deadline check above, which ends the loop.
        if (r == 0)
            continue;
        const ssize_t n = read(fds[0], buf, sizeof(buf));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        result.Output.append(buf, (size_t)n);
    }
    close(fds[0]);
    while (waitpid(pid, &result.iStatus, 0) < 0 && errno == EINTR) {
    }
    return result;
}

bool OnPath(const std::string& name)
{
    const char* path = getenv("PATH");
    std::istringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
            return true;
    return false;
}
