/*
 * Builds and compares terminated byte strings inside fixed buffers. StrCopy does the bounded copy
 * that the UTF-8 cut, the append and the token replacement rest on, so a null source counts as
 * empty text in them. The comparisons share StrNICmp, which folds ASCII letters only.
 */
#include "StringUtil.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

size_t StrCopy(char* dst, size_t cap, const char* src)
{
    if (!dst || cap == 0)
        return 0;
    size_t n = 0;
    if (src) {
        while (n + 1 < cap && src[n]) {
            dst[n] = src[n];
            ++n;
        }
    }
    dst[n] = 0;
    return n;
}

size_t StrCopyUtf8(char* dst, size_t cap, const char* src)
{
    size_t n = StrCopy(dst, cap, src);
    // A byte left at src[n] means the copy was cut. With "aé" (61 C3 A9) and cap 3, n is 2 and
    // src[2] is a continuation byte, so n steps back to the lead byte at 1 and "a" remains.
    if (!src || !src[n])
        return n;
    // Cut: drop a trailing character whose continuation bytes did not fit.
    while (n > 0 && ((unsigned char)src[n] & 0xC0) == 0x80)
        --n;
    dst[n] = 0;
    return n;
}

size_t StrReplaceFirst(char* dst, size_t cap, const char* src, const char* token, const char* value)
{
    const char* p = src && token && *token ? strstr(src, token) : nullptr;
    if (!p || !dst || cap == 0)
        return StrCopy(dst, cap, src);
    const size_t head = std::min((size_t)(p - src), cap - 1);
    memcpy(dst, src, head);
    dst[head] = 0;
    StrAppend(dst, cap, value);
    return StrAppend(dst, cap, p + strlen(token));
}

const char* PathFileName(const char* szPath)
{
    const char* name = szPath;
    for (const char* p = szPath; p && *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    return name;
}

size_t StrAppend(char* dst, size_t cap, const char* src)
{
    if (!dst || cap == 0)
        return 0;
    size_t len = strnlen(dst, cap);
    if (len >= cap) { // unterminated: terminate at the end
        dst[cap - 1] = 0;
        return cap - 1;
    }
    // len is below cap here, so StrCopy has at least one byte and terminates.
    return len + StrCopy(dst + len, cap - len, src);
}

bool StrFormatV(char* dst, size_t cap, const char* fmt, va_list args)
{
    if (!dst || cap == 0)
        return false;
    int n = vsnprintf(dst, cap, fmt, args);
    if (n < 0) {
        dst[0] = 0;
        return false;
    }
    // n is the length the whole text needs: 8 characters in a cap of 8 lose the last to the
    // terminator and give false.
    return (size_t)n < cap;
}

bool StrFormat(char* dst, size_t cap, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    bool ok = StrFormatV(dst, cap, fmt, args);
    va_end(args);
    return ok;
}

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

int StrNICmp(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = (unsigned char)AsciiLower(a[i]);
        unsigned char cb = (unsigned char)AsciiLower(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (!ca)
            return 0;
    }
    return 0;
}

int StrICmp(const char* a, const char* b)
{
    return StrNICmp(a, b, (size_t)-1);
}

bool StrIStartsWith(const char* text, const char* prefix)
{
    // A text shorter than the prefix differs at its terminator, so the comparison never reads past
    // it.
    return StrNICmp(text, prefix, strlen(prefix)) == 0;
}
