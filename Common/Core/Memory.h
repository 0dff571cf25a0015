#pragma once
// The engine allocator: one process-wide lock around a 16-byte aligned heap,
// with a per-frame count of allocator calls for the statistics overlay.
#include <atomic>
#include <cstddef>

#include "Types.h"

// Allocator calls since TickFrame last reset it (atomic: the music worker allocates too).
extern std::atomic<int> iAllocCount;

void* AllocMemory(size_t size, DWORD dwUnused = 0);
void* AllocAlignedMemory(size_t alignment, size_t size);
void* ReallocMemory(void* block, size_t size);
void FreeMemory(void* block);
void* AllocZeroedMemory(size_t size);
char* DuplicateString(const char* text);
