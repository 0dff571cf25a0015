#pragma once
// The leak checker ignores what this thread allocates inside the scope: for
// tests that run SDL and the GL driver in-process, whose libraries keep
// blocks until the process ends (some even past their unloading).
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
class LibraryLeakScope {
public:
    LibraryLeakScope() { __lsan_disable(); }
    ~LibraryLeakScope() { __lsan_enable(); }
    LibraryLeakScope(const LibraryLeakScope&) = delete;
    LibraryLeakScope& operator=(const LibraryLeakScope&) = delete;
};
#else
class LibraryLeakScope {};
#endif
