#pragma once
// Bounded string helpers: every fixed-size text member is written through these.
#include <cstdarg>
#include <cstddef>

// Copies at most cap - 1 bytes and always terminates (cap 0 writes nothing).
// Returns the length of the copy.
size_t StrCopy(char* dst, size_t cap, const char* src);
// StrCopy for UTF-8 text: a cut falls before a whole character, never inside one.
size_t StrCopyUtf8(char* dst, size_t cap, const char* src);
// Copies src with its first token replaced by value (src unchanged without
// one), bounded as StrCopy: a translated text is filled in, never used as a format.
size_t StrReplaceFirst(char* dst, size_t cap, const char* src, const char* token, const char* value);
// The part of a path after its last '/' or '\' (data paths use either).
const char* PathFileName(const char* szPath);
// Appends within cap, always terminated. Returns the new length.
size_t StrAppend(char* dst, size_t cap, const char* src);
// snprintf that reports whether the whole text fitted.
bool StrFormat(char* dst, size_t cap, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
bool StrFormatV(char* dst, size_t cap, const char* fmt, va_list args);

template <size_t N> inline size_t StrCopy(char (&dst)[N], const char* src) { return StrCopy(dst, N, src); }
template <size_t N> inline size_t StrAppend(char (&dst)[N], const char* src) { return StrAppend(dst, N, src); }

// ASCII comparisons without regard to case, independent of the locale.
char AsciiLower(char c);
int StrICmp(const char* a, const char* b);
int StrNICmp(const char* a, const char* b, size_t n);
// True when text starts with prefix, ignoring ASCII case.
bool StrIStartsWith(const char* text, const char* prefix);
