#pragma once
// Text and file helpers for code that runs inside a fatal-signal handler:
// no allocation, no locks, no stdio; only raw system calls on caller buffers.
#include <cstddef>
#include <sys/types.h>

#include "Types.h"

// Bounded text over a caller's buffer; output past the capacity is dropped
// and the text stays terminated.
class CSafeText {
public:
    CSafeText(char* pBuffer, size_t nCapacity);

    void Clear();
    void Append(const char* szText);
    void Append(const char* pText, size_t nLength);
    void AppendChar(char c);
    // Lower-case hex without prefix, padded with zeros to iMinDigits.
    void AppendHex(QWORD qwValue, int iMinDigits = 1);
    void AppendDec(long long llValue);

    const char* Text() const { return m_pBuffer; }
    size_t Length() const { return m_nLength; }
    bool EndsWithNewline() const { return m_nLength && m_pBuffer[m_nLength - 1] == '\n'; }

private:
    char* m_pBuffer;
    size_t m_nCapacity;
    size_t m_nLength;
};

// Writes all bytes, retrying after interruptions and short writes.
bool SafeWrite(int fd, const void* pData, size_t nSize);
bool SafeWriteAt(int fd, const void* pData, size_t nSize, off_t offset);
// SafeWriteAt for raw process memory (a stack with a sanitizer's poisoned
// gaps in it): the bytes go straight to the kernel, past any interceptor.
bool SafeWriteMemoryAt(int fd, const void* pData, size_t nSize, off_t offset);
// Appends text to a file as the log does: every "\n" reaches the disk as "\r\n".
bool SafeAppendText(const char* szPath, const char* szText);
// The whole file into the buffer (at most nCapacity - 1 bytes, terminated).
// Returns the number of bytes read, or -1 when it cannot be opened.
long SafeReadFile(const char* szPath, char* pBuffer, size_t nCapacity);
// Reads the descriptor to its end likewise; returns the number of bytes read.
size_t SafeReadAll(int fd, char* pBuffer, size_t nCapacity);

// Starts the program itself again (/proc/self/exe) with the arguments,
// argv[0] included, its standard input and output on the descriptors
// (-1 keeps them) and the signal mask and SIGPIPE reset. The pid, or -1.
pid_t SafeSpawnSelf(char* const* argv, int fdStdin, int fdStdout);
// The child's wait status, or -1. With a timeout (iTimeoutMs >= 0) a child
// still running then is killed.
int SafeWaitChild(pid_t pid, int iTimeoutMs);
// Milliseconds of the monotonic clock.
long long SafeClockMs();

// Parses hex digits at p (no prefix) and moves p past them.
QWORD ParseHex(const char*& p);
