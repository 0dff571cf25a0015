#include "MemoryHooks.h"

#include <cstdint>
#include <cstdlib>

#include "Env.h"
#include "Log.h"

DWORD dwMemoryQuiet;

void OnMemoryCorruption(void*)
{
    if (!dwMemoryQuiet && pLog)
        pLog->Print(LOG_ERROR, "Memory corruption detected!");
}

// The pool skips the bad call; like the engine always has, it reports nothing.
void OnMemoryUsageError(void*) {}

// No caller: the pools overflow to the engine heap and report failure as null.
void OnOutOfMemory(size_t) {}

namespace {
constexpr uintptr_t NO_CORE = ~(uintptr_t)0;
uintptr_t g_CoreBreak = NO_CORE;
} // namespace

void* MoreCore(ptrdiff_t increment)
{
    if (increment == 0)
        return (void*)g_CoreBreak;
    BYTE* block = increment > 0 ? (BYTE*)malloc((size_t)increment) : nullptr;
    if (!block)
        return (void*)NO_CORE;
    g_CoreBreak = (uintptr_t)(block + increment);
    return block;
}
