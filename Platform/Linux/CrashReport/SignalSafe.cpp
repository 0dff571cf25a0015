/*
 * Builds text in caller buffers, moves bytes through descriptors and runs a child process, without
 * the heap. CSafeText sends its appends through one bounded loop, and the write helpers share one
 * retry loop and differ in the call they hand to it. SafeSpawnSelf and SafeWaitChild go together:
 * the pid from the first has to reach the second, or the ended child stays a zombie.
 */
#include "SignalSafe.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

CSafeText::CSafeText(char* pBuffer, size_t nCapacity) : m_pBuffer(pBuffer), m_nCapacity(nCapacity), m_nLength(0)
{
    if (m_pBuffer && m_nCapacity)
        m_pBuffer[0] = 0;
}

void CSafeText::Clear()
{
    m_nLength = 0;
    if (m_pBuffer && m_nCapacity)
        m_pBuffer[0] = 0;
}

void CSafeText::Append(const char* pText, size_t nLength)
{
    if (!m_pBuffer || !m_nCapacity || !pText)
        return;
    // One place is kept for the terminator: with a capacity of 4, "abcdef" is stored as "abc". The
    // length is tested before *pText, so the single character that AppendChar passes without a
    // terminator is not read past.
    while (nLength-- && *pText && m_nLength + 1 < m_nCapacity)
        m_pBuffer[m_nLength++] = *pText++;
    m_pBuffer[m_nLength] = 0;
}

void CSafeText::Append(const char* szText)
{
    Append(szText, (size_t)-1);
}

void CSafeText::AppendChar(char c)
{
    Append(&c, 1);
}

void CSafeText::AppendHex(QWORD qwValue, int iMinDigits)
{
    char digits[16];
    int n = 0;
    // Digits come out lowest first and are written backwards; the do-while makes zero print as
    // "0". For 0x1a with iMinDigits 4 the loop stores 'a' and '1', the padding adds two zeros, and
    // the result is "001a".
    do {
        digits[n++] = "0123456789abcdef"[qwValue & 15];
        qwValue >>= 4;
    } while (qwValue && n < 16);
    for (int i = n; i < iMinDigits && i < 16; ++i)
        AppendChar('0');
    while (n)
        AppendChar(digits[--n]);
}

void CSafeText::AppendDec(long long llValue)
{
    char digits[20];
    int n = 0;
    // Through unsigned so that the most negative value needs no special case.
    unsigned long long v = llValue < 0 ? 0ull - (unsigned long long)llValue : (unsigned long long)llValue;
    do {
        digits[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v);
    if (llValue < 0)
        AppendChar('-');
    while (n)
        AppendChar(digits[--n]);
}

namespace {
// Writes in a loop until all bytes are out; pfnWrite(p, n, done) writes from
// p, done bytes into the whole.
template <class F> bool WriteAll(const void* pData, size_t nSize, F pfnWrite)
{
    const char* p = (const char*)pData;
    size_t done = 0;
    while (done < nSize) {
        // After a short write the next call starts where it stopped: 4 of 10 bytes written gives p
        // + 4, 6 left and done = 4, which the positioned writers add to their offset.
        ssize_t n = pfnWrite(p + done, nSize - done, done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (size_t)n;
    }
    return true;
}
} // namespace

bool SafeWrite(int fd, const void* pData, size_t nSize)
{
    return WriteAll(pData, nSize, [fd](const char* p, size_t n, size_t) { return write(fd, p, n); });
}

bool SafeWriteAt(int fd, const void* pData, size_t nSize, off_t offset)
{
    return WriteAll(pData, nSize,
                    [fd, offset](const char* p, size_t n, size_t done) { return pwrite(fd, p, n, offset + (off_t)done); });
}

bool SafeWriteMemoryAt(int fd, const void* pData, size_t nSize, off_t offset)
{
    return WriteAll(pData, nSize, [fd, offset](const char* p, size_t n, size_t done) {
        return (ssize_t)syscall(SYS_pwrite64, fd, p, n, offset + (off_t)done);
    });
}

bool SafeAppendText(const char* szPath, const char* szText)
{
    if (!szPath || !szPath[0] || !szText)
        return false;
    int fd = open(szPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    for (const char* p = szText; *p && ok;) {
        const char* end = p;
        while (*end && *end != '\n')
            ++end;
        ok = SafeWrite(fd, p, (size_t)(end - p));
        if (!*end)
            break;
        ok = ok && SafeWrite(fd, "\r\n", 2);
        p = end + 1;
    }
    close(fd);
    return ok;
}

long SafeReadFile(const char* szPath, char* pBuffer, size_t nCapacity)
{
    if (!pBuffer || !nCapacity)
        return -1;
    pBuffer[0] = 0;
    int fd = open(szPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    size_t total = SafeReadAll(fd, pBuffer, nCapacity);
    close(fd);
    return (long)total;
}

size_t SafeReadAll(int fd, char* pBuffer, size_t nCapacity)
{
    if (!pBuffer || !nCapacity)
        return 0;
    size_t total = 0;
    // One byte stays free for the terminator, so a capacity of 1 reads nothing. An error ends the
    // loop just as the end of the file does, and the bytes read so far are kept.
    while (total + 1 < nCapacity) {
        ssize_t n = read(fd, pBuffer + total, nCapacity - 1 - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += (size_t)n;
    }
    pBuffer[total] = 0;
    return total;
}

pid_t SafeSpawnSelf(char* const* argv, int fdStdin, int fdStdout)
{
    // _Fork runs no fork handlers: the crashed process may hold any lock.
    pid_t pid = _Fork();
    if (pid != 0)
        return pid;
    // dup2 leaves the copy open across the exec even if the original is marked close-on-exec.
    if (fdStdin >= 0 && fdStdin != 0)
        dup2(fdStdin, 0);
    if (fdStdout >= 0 && fdStdout != 1)
        dup2(fdStdout, 1);
    // A handler's blocked signals and an ignored SIGPIPE would survive the exec.
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve("/proc/self/exe", argv, environ);
    _exit(127);
}

long long SafeClockMs()
{
    timespec ts = {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

int SafeWaitChild(pid_t pid, int iTimeoutMs)
{
    // waitpid and kill take 0 and negative values as process groups or any process, so a failed
    // spawn's -1 has to stop here.
    if (pid <= 0)
        return -1;
    int status = 0;
    if (iTimeoutMs < 0) {
        for (;;) {
            pid_t r = waitpid(pid, &status, 0);
            if (r == pid)
                return status;
            if (r < 0 && errno != EINTR)
                return -1;
        }
    }
    // Polling every 10 ms keeps the deadline without a SIGCHLD handler. The child is checked
    // before the clock, so a timeout of 0 still collects one that has already ended.
    long long deadline = SafeClockMs() + iTimeoutMs;
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return status;
        if (r < 0 && errno != EINTR)
            return -1;
        if (SafeClockMs() >= deadline)
            break;
        timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return -1;
}

QWORD ParseHex(const char*& p)
{
    // With no digit at p the result is 0 and p stays put; "1f 2" gives 0x1f and leaves p at the
    // space. Beyond 16 digits the highest ones are shifted out.
    QWORD v = 0;
    for (;; ++p) {
        char c = *p;
        if (c >= '0' && c <= '9')
            v = (v << 4) | (QWORD)(c - '0');
        else if (c >= 'a' && c <= 'f')
            v = (v << 4) | (QWORD)(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            v = (v << 4) | (QWORD)(c - 'A' + 10);
        else
            return v;
    }
}
