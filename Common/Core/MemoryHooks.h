#pragma once
// Hooks the text pools call when they find a damaged or misused pool, and the
// core-growth hook of the pool kit.
#include <cstddef>

#include "Types.h"

// Non-zero silences the three reporting hooks. Nothing sets it.
extern DWORD dwMemoryQuiet;

// A pool's bookkeeping is damaged: logged at the error level; the pool then aborts.
void OnMemoryCorruption(void* pPool);
// A pool was handed a block it does not own (or one already freed); the call is ignored.
void OnMemoryUsageError(void* pPool);
void OnOutOfMemory(size_t needed);

// Increment 0 gives the current break (all ones until the first growth);
// otherwise a block of that many bytes from the plain heap, which becomes the
// new break's base, or all ones on failure. Such blocks are never given back.
void* MoreCore(ptrdiff_t increment);
