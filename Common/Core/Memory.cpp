/*
 * Routes the program's heap use, including global new and delete, through malloc and its relatives
 * while holding the memory manager's lock. The entry points share one heap, so a block from any of
 * them can be released by FreeMemory or by any form of delete. Failure is reported as a null
 * pointer.
 */
#include "Memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "MemoryManager.h"

std::atomic<int> iAllocCount{0};

// glibc's heap already aligns every block to 16 bytes on this host, which keeps
// malloc, realloc and free interchangeable across the entry points.
static_assert(alignof(std::max_align_t) >= 16);

namespace {
// One allocator call: taken under the manager's lock, which counts it.
struct AllocGuard {
    // Tying the lock to scope releases it on each return path, after the allocator call has
    // finished.
    AllocGuard() { MemoryManager.Mutex.Lock(); }
    ~AllocGuard() { MemoryManager.Mutex.Unlock(); }
};
} // namespace

void* AllocMemory(size_t size, DWORD)
{
    AllocGuard guard;
    // Asking for at least one byte gives zero-size requests a real block; malloc(0) may return
    // null, which would look like failure.
    return malloc(size ? size : 1);
}

void* AllocAlignedMemory(size_t alignment, size_t size)
{
    AllocGuard guard;
    // malloc already meets alignments up to 16. Above that, posix_memalign needs a power of two,
    // and its blocks can still go to free.
    if (alignment <= 16)
        return malloc(size ? size : 1);
    void* block = nullptr;
    if (posix_memalign(&block, alignment, size ? size : 1) != 0)
        return nullptr;
    return block;
}

// A null block acts as a new allocation, and size 0 keeps a one-byte block. On failure the old
// block stays valid, so keep its pointer until the result is checked. A moved block keeps only
// malloc's alignment.
void* ReallocMemory(void* block, size_t size)
{
    AllocGuard guard;
    return realloc(block, size ? size : 1);
}

void FreeMemory(void* block)
{
    AllocGuard guard;
    free(block);
}

void* AllocZeroedMemory(size_t size)
{
    AllocGuard guard;
    void* block = malloc(size ? size : 1);
    if (block)
        memset(block, 0, size);
    return block;
}

char* DuplicateString(const char* text)
{
    if (!text)
        return nullptr;
    // Calls malloc directly because AllocMemory would take the lock a second time. The caller owns
    // the copy.
    AllocGuard guard;
    size_t len = strlen(text) + 1;
    char* copy = (char*)malloc(len);
    if (copy)
        memcpy(copy, text, len);
    return copy;
}

// The engine's new and delete are the allocator itself: null on failure, never a throw.
void* operator new(size_t size) { return AllocMemory(size); }
void* operator new[](size_t size) { return AllocMemory(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return AllocMemory(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return AllocMemory(size); }
void* operator new(size_t size, std::align_val_t al) { return AllocAlignedMemory((size_t)al, size); }
void* operator new[](size_t size, std::align_val_t al) { return AllocAlignedMemory((size_t)al, size); }
void* operator new(size_t size, std::align_val_t al, const std::nothrow_t&) noexcept
{
    return AllocAlignedMemory((size_t)al, size);
}
void* operator new[](size_t size, std::align_val_t al, const std::nothrow_t&) noexcept
{
    return AllocAlignedMemory((size_t)al, size);
}
void operator delete(void* block) noexcept { FreeMemory(block); }
void operator delete[](void* block) noexcept { FreeMemory(block); }
// The size is ignored, as free finds the block's extent itself.
void operator delete(void* block, size_t) noexcept { FreeMemory(block); }
void operator delete[](void* block, size_t) noexcept { FreeMemory(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { FreeMemory(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { FreeMemory(block); }
// The alignment is not needed either: free takes blocks from malloc and posix_memalign alike.
void operator delete(void* block, std::align_val_t) noexcept { FreeMemory(block); }
void operator delete[](void* block, std::align_val_t) noexcept { FreeMemory(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { FreeMemory(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { FreeMemory(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { FreeMemory(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { FreeMemory(block); }
