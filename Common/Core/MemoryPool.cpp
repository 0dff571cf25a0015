#include "MemoryPool.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Memory.h"
#include "MemoryHooks.h"

// Layout: the pool record at the 16-byte aligned start of the caller's
// buffer, then the arena, cut into blocks that each start with a 16-byte
// header. A free block keeps its free-list links in its payload. Blocks that
// overflow to the engine heap carry a 48-byte header and sit on a list of
// their own. Both headers end with the same two words (check, tag), so the
// word before a payload tells where the block came from.

namespace {
constexpr size_t ALIGN = 16;
constexpr size_t MIN_BLOCK = 32;          // header and the two free-list links
constexpr size_t MAX_ARENA = 0xFFFFFFF0u; // block sizes are 32-bit

constexpr DWORD POOL_LIVE = MakeTag('K', 'P', 'O', 'L');
constexpr DWORD POOL_DEAD = MakeTag('K', 'P', 'X', 'X');
constexpr DWORD TAG_USED = MakeTag('P', 'U', 'S', 'E');
constexpr DWORD TAG_FREE = MakeTag('P', 'F', 'R', 'E');
constexpr DWORD TAG_HEAP = MakeTag('H', 'E', 'A', 'P');

struct tagPOOLBLOCK {
    DWORD dwSize;     // the whole block, header included; a multiple of 16
    DWORD dwPrevSize; // the block just below, 0 for the first block
    DWORD dwCheck;
    DWORD dwTag;
};

struct tagFREELINKS {
    tagPOOLBLOCK* pNext;
    tagPOOLBLOCK* pPrev;
};

struct tagHEAPBLOCK {
    tagHEAPBLOCK* pPrev;
    tagHEAPBLOCK* pNext;
    size_t nSize;   // bytes asked for
    size_t nBytes;  // bytes taken from the engine heap
    DWORD dwOffset; // from the start of the heap block to the payload
    DWORD dwPad;
    DWORD dwCheck;
    DWORD dwTag;
};

static_assert(sizeof(tagPOOLBLOCK) == 16 && sizeof(tagFREELINKS) <= MIN_BLOCK - sizeof(tagPOOLBLOCK));
static_assert(sizeof(tagHEAPBLOCK) % ALIGN == 0);
static_assert(offsetof(tagHEAPBLOCK, dwTag) + 4 == sizeof(tagHEAPBLOCK) && offsetof(tagPOOLBLOCK, dwTag) == 12);

constexpr size_t HDR = sizeof(tagPOOLBLOCK);
constexpr size_t HEAP_HDR = sizeof(tagHEAPBLOCK);

size_t RoundUp(size_t n, size_t a)
{
    return (n + a - 1) & ~(a - 1);
}

DWORD g_dwPoolPeak; // across calls and pools
} // namespace

struct tagMEMPOOL {
    DWORD dwMagic;
    DWORD dwSeed;
    BYTE* pArena;
    BYTE* pArenaEnd;
    tagPOOLBLOCK* pFree;
    size_t nUsed; // arena bytes in used blocks
    tagHEAPBLOCK* pHeap;
    size_t nHeap; // heap bytes of overflow blocks
};

namespace {
constexpr size_t POOL_HDR = (sizeof(tagMEMPOOL) + ALIGN - 1) & ~(ALIGN - 1);

[[noreturn]] void Corrupt(tagMEMPOOL* p)
{
    OnMemoryCorruption(p);
    abort();
}

DWORD BlockCheck(const tagMEMPOOL* p, DWORD size, DWORD prev, DWORD tag)
{
    return (size * 0x9E3779B1u) ^ (prev * 0x85EBCA77u) ^ tag ^ p->dwSeed;
}

DWORD HeapCheck(const tagMEMPOOL* p, const tagHEAPBLOCK* h)
{
    return ((DWORD)h->nSize * 0x9E3779B1u) ^ ((DWORD)(h->nSize >> 32) * 0x85EBCA77u) ^
           ((DWORD)h->nBytes * 0xC2B2AE35u) ^ h->dwOffset ^ TAG_HEAP ^ ~p->dwSeed;
}

void SetBlock(const tagMEMPOOL* p, tagPOOLBLOCK* b, size_t size, size_t prev, DWORD tag)
{
    b->dwSize = (DWORD)size;
    b->dwPrevSize = (DWORD)prev;
    b->dwTag = tag;
    b->dwCheck = BlockCheck(p, b->dwSize, b->dwPrevSize, tag);
}

// A sound header where a block may start (its neighbours are not looked at).
bool BlockOk(const tagMEMPOOL* p, const tagPOOLBLOCK* b)
{
    const BYTE* q = (const BYTE*)b;
    if (q < p->pArena || q + MIN_BLOCK > p->pArenaEnd || (size_t)(q - p->pArena) % ALIGN)
        return false;
    if (b->dwCheck != BlockCheck(p, b->dwSize, b->dwPrevSize, b->dwTag))
        return false;
    if (b->dwTag != TAG_USED && b->dwTag != TAG_FREE)
        return false;
    if (b->dwSize < MIN_BLOCK || b->dwSize % ALIGN || b->dwSize > (size_t)(p->pArenaEnd - q))
        return false;
    if (b->dwPrevSize % ALIGN || b->dwPrevSize > (size_t)(q - p->pArena) || (b->dwPrevSize == 0) != (q == p->pArena))
        return false;
    return true;
}

tagFREELINKS* Links(tagPOOLBLOCK* b)
{
    return (tagFREELINKS*)(b + 1);
}

tagPOOLBLOCK* NextBlock(const tagMEMPOOL* p, tagPOOLBLOCK* b)
{
    BYTE* n = (BYTE*)b + b->dwSize;
    return n < p->pArenaEnd ? (tagPOOLBLOCK*)n : nullptr;
}

tagPOOLBLOCK* PrevBlock(tagPOOLBLOCK* b)
{
    return b->dwPrevSize ? (tagPOOLBLOCK*)((BYTE*)b - b->dwPrevSize) : nullptr;
}

tagPOOLBLOCK* CheckedFree(tagMEMPOOL* p, tagPOOLBLOCK* b)
{
    if (b && (!BlockOk(p, b) || b->dwTag != TAG_FREE))
        Corrupt(p);
    return b;
}

void PushFree(tagMEMPOOL* p, tagPOOLBLOCK* b)
{
    Links(b)->pPrev = nullptr;
    Links(b)->pNext = p->pFree;
    if (p->pFree)
        Links(p->pFree)->pPrev = b;
    p->pFree = b;
}

void UnlinkFree(tagMEMPOOL* p, tagPOOLBLOCK* b)
{
    tagPOOLBLOCK* next = CheckedFree(p, Links(b)->pNext);
    tagPOOLBLOCK* prev = CheckedFree(p, Links(b)->pPrev);
    if (prev ? Links(prev)->pNext != b : p->pFree != b)
        Corrupt(p);
    if (prev)
        Links(prev)->pNext = next;
    else
        p->pFree = next;
    if (next)
        Links(next)->pPrev = prev;
}

// The block after b learns b's new size.
void FixNext(tagMEMPOOL* p, tagPOOLBLOCK* b)
{
    if (tagPOOLBLOCK* n = NextBlock(p, b)) {
        if (!BlockOk(p, n))
            Corrupt(p);
        SetBlock(p, n, n->dwSize, b->dwSize, n->dwTag);
    }
}

// Makes [b, b + size) one free block, merged with free neighbours.
void Release(tagMEMPOOL* p, tagPOOLBLOCK* b, size_t size, size_t prevSize)
{
    BYTE* end = (BYTE*)b + size;
    if (end < p->pArenaEnd) {
        tagPOOLBLOCK* n = (tagPOOLBLOCK*)end;
        if (!BlockOk(p, n))
            Corrupt(p);
        if (n->dwTag == TAG_FREE) {
            UnlinkFree(p, n);
            size += n->dwSize;
        }
    }
    if (prevSize) {
        tagPOOLBLOCK* pb = (tagPOOLBLOCK*)((BYTE*)b - prevSize);
        if (!BlockOk(p, pb) || pb->dwSize != prevSize)
            Corrupt(p);
        if (pb->dwTag == TAG_FREE) {
            UnlinkFree(p, pb);
            size += pb->dwSize;
            prevSize = pb->dwPrevSize;
            b = pb;
        }
    }
    SetBlock(p, b, size, prevSize, TAG_FREE);
    FixNext(p, b);
    PushFree(p, b);
}

// Cuts a used block down to need bytes when the rest makes a block of its own.
void Trim(tagMEMPOOL* p, tagPOOLBLOCK* b, size_t need)
{
    size_t rest = b->dwSize - need;
    if (rest < MIN_BLOCK)
        return;
    p->nUsed -= rest;
    SetBlock(p, b, need, b->dwPrevSize, TAG_USED);
    Release(p, (tagPOOLBLOCK*)((BYTE*)b + need), rest, need);
}

// Block size for a request, or 0 when no arena block could be that large.
size_t BlockNeed(size_t size)
{
    if (size > MAX_ARENA - HDR)
        return 0;
    size_t need = RoundUp(size + HDR, ALIGN);
    return need < MIN_BLOCK ? MIN_BLOCK : need;
}

tagPOOLBLOCK* ArenaAlloc(tagMEMPOOL* p, size_t need)
{
    size_t steps = (size_t)(p->pArenaEnd - p->pArena) / MIN_BLOCK;
    for (tagPOOLBLOCK* b = p->pFree; b; b = Links(b)->pNext) {
        if (!steps--)
            Corrupt(p); // the free list runs in a circle
        CheckedFree(p, b);
        if (b->dwSize < need)
            continue;
        UnlinkFree(p, b);
        SetBlock(p, b, b->dwSize, b->dwPrevSize, TAG_USED);
        p->nUsed += b->dwSize;
        Trim(p, b, need);
        return b;
    }
    return nullptr;
}

void* HeapAlloc(tagMEMPOOL* p, size_t size, size_t alignment)
{
    size_t offset = alignment <= ALIGN ? HEAP_HDR : RoundUp(HEAP_HDR, alignment);
    if (size > SIZE_MAX - offset || offset > 0xFFFFFFFFu)
        return nullptr;
    BYTE* base = (BYTE*)(alignment <= ALIGN ? AllocMemory(offset + size) : AllocAlignedMemory(alignment, offset + size));
    if (!base)
        return nullptr;
    tagHEAPBLOCK* h = (tagHEAPBLOCK*)(base + offset - HEAP_HDR);
    h->pPrev = nullptr;
    h->pNext = p->pHeap;
    h->nSize = size;
    h->nBytes = offset + size;
    h->dwOffset = (DWORD)offset;
    h->dwPad = 0;
    h->dwTag = TAG_HEAP;
    h->dwCheck = HeapCheck(p, h);
    if (p->pHeap)
        p->pHeap->pPrev = h;
    p->pHeap = h;
    p->nHeap += h->nBytes;
    return base + offset;
}

tagHEAPBLOCK* CheckedHeap(tagMEMPOOL* p, tagHEAPBLOCK* h)
{
    if (h && (h->dwTag != TAG_HEAP || h->dwCheck != HeapCheck(p, h)))
        Corrupt(p);
    return h;
}

void HeapRelease(tagMEMPOOL* p, tagHEAPBLOCK* h)
{
    tagHEAPBLOCK* prev = CheckedHeap(p, h->pPrev);
    tagHEAPBLOCK* next = CheckedHeap(p, h->pNext);
    if (prev ? prev->pNext != h : p->pHeap != h)
        Corrupt(p);
    if (prev)
        prev->pNext = next;
    else
        p->pHeap = next;
    if (next)
        next->pPrev = prev;
    p->nHeap -= h->nBytes;
    h->dwTag = 0;
    FreeMemory((BYTE*)(h + 1) - h->dwOffset);
}

// A live pool, or null for a pool that is gone (a usage error); a damaged
// pool record aborts.
tagMEMPOOL* LivePool(tagMEMPOOL* p)
{
    if (!p || p->dwMagic == POOL_DEAD) {
        OnMemoryUsageError(p);
        return nullptr;
    }
    if (p->dwMagic != POOL_LIVE)
        Corrupt(p);
    return p;
}

// Where a payload came from, with its header checked; null pointers out for a
// block the pool does not own (reported as a usage error).
struct tagORIGIN {
    tagPOOLBLOCK* pBlock;
    tagHEAPBLOCK* pHeap;
};

tagORIGIN FindOrigin(tagMEMPOOL* p, void* block)
{
    BYTE* q = (BYTE*)block;
    if (q >= p->pArena && q < p->pArenaEnd) {
        if (q < p->pArena + HDR || (size_t)(q - p->pArena) % ALIGN) {
            OnMemoryUsageError(p);
            return {};
        }
        tagPOOLBLOCK* b = (tagPOOLBLOCK*)(q - HDR);
        if (b->dwTag == TAG_FREE && BlockOk(p, b)) { // freed before
            OnMemoryUsageError(p);
            return {};
        }
        if (!BlockOk(p, b) || b->dwTag != TAG_USED)
            Corrupt(p);
        tagPOOLBLOCK* n = NextBlock(p, b);
        if (n && (!BlockOk(p, n) || n->dwPrevSize != b->dwSize))
            Corrupt(p);
        tagPOOLBLOCK* pb = PrevBlock(b);
        if (pb && (!BlockOk(p, pb) || pb->dwSize != b->dwPrevSize))
            Corrupt(p);
        return {b, nullptr};
    }
    DWORD tag;
    memcpy(&tag, q - sizeof(tag), sizeof(tag));
    if (tag != TAG_HEAP) {
        OnMemoryUsageError(p);
        return {};
    }
    return {nullptr, CheckedHeap(p, (tagHEAPBLOCK*)(q - HEAP_HDR))};
}

DWORD Clamp32(size_t n)
{
    return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : (DWORD)n;
}
} // namespace

tagMEMPOOL* CreateMemoryPool(void* pBuffer, size_t size)
{
    if (!pBuffer)
        return nullptr;
    uintptr_t start = RoundUp((uintptr_t)pBuffer, ALIGN);
    size_t skip = start - (uintptr_t)pBuffer;
    if (size < skip)
        return nullptr;
    size_t avail = (size - skip) & ~(ALIGN - 1);
    if (avail < POOL_HDR + MIN_BLOCK)
        return nullptr;
    size_t arena = avail - POOL_HDR;
    if (arena > MAX_ARENA)
        arena = MAX_ARENA;

    tagMEMPOOL* p = new ((void*)start) tagMEMPOOL{};
    p->dwMagic = POOL_LIVE;
    p->dwSeed = (DWORD)(start >> 4) * 0x27D4EB2Fu ^ 0x165667B1u;
    p->pArena = (BYTE*)start + POOL_HDR;
    p->pArenaEnd = p->pArena + arena;
    tagPOOLBLOCK* b = (tagPOOLBLOCK*)p->pArena;
    SetBlock(p, b, arena, 0, TAG_FREE);
    PushFree(p, b);
    return p;
}

void* PoolAlloc(tagMEMPOOL* pool, size_t size)
{
    tagMEMPOOL* p = LivePool(pool);
    if (!p)
        return nullptr;
    if (size_t need = BlockNeed(size))
        if (tagPOOLBLOCK* b = ArenaAlloc(p, need))
            return b + 1;
    return HeapAlloc(p, size, ALIGN);
}

void* PoolAllocAligned(tagMEMPOOL* pool, size_t alignment, size_t size)
{
    if (alignment <= ALIGN)
        return PoolAlloc(pool, size);
    tagMEMPOOL* p = LivePool(pool);
    if (!p || alignment > MAX_ARENA)
        return nullptr;
    alignment = std::bit_ceil(alignment);

    size_t need = BlockNeed(size);
    if (need && need <= MAX_ARENA - alignment - MIN_BLOCK) {
        if (tagPOOLBLOCK* b = ArenaAlloc(p, need + alignment + MIN_BLOCK)) {
            BYTE* q = (BYTE*)(b + 1);
            BYTE* aligned = (BYTE*)RoundUp((uintptr_t)q, alignment);
            if (aligned != q) {
                while ((size_t)(aligned - q) < MIN_BLOCK)
                    aligned += alignment;
                // The bytes before the aligned payload become a free block.
                size_t lead = (size_t)(aligned - q);
                tagPOOLBLOCK* nb = (tagPOOLBLOCK*)(aligned - HDR);
                SetBlock(p, nb, b->dwSize - lead, lead, TAG_USED);
                FixNext(p, nb);
                p->nUsed -= lead;
                Release(p, b, lead, b->dwPrevSize);
                b = nb;
            }
            Trim(p, b, need);
            return b + 1;
        }
    }
    return HeapAlloc(p, size, alignment);
}

void* PoolRealloc(tagMEMPOOL* pool, void* block, size_t size)
{
    if (!block)
        return PoolAlloc(pool, size);
    tagMEMPOOL* p = LivePool(pool);
    if (!p)
        return nullptr;
    tagORIGIN origin = FindOrigin(p, block);
    size_t have;
    if (tagPOOLBLOCK* b = origin.pBlock) {
        size_t need = BlockNeed(size);
        if (need && need <= b->dwSize) {
            Trim(p, b, need);
            return block;
        }
        tagPOOLBLOCK* n = NextBlock(p, b);
        if (need && n && n->dwTag == TAG_FREE && b->dwSize + n->dwSize >= need) {
            UnlinkFree(p, n);
            p->nUsed += n->dwSize;
            SetBlock(p, b, b->dwSize + n->dwSize, b->dwPrevSize, TAG_USED);
            FixNext(p, b);
            Trim(p, b, need);
            return block;
        }
        have = b->dwSize - HDR;
    } else if (origin.pHeap) {
        have = origin.pHeap->nSize;
    } else {
        return nullptr;
    }
    // Moves, preferring the pool block again, so overflow shrinks back in.
    void* fresh = PoolAlloc(p, size);
    if (!fresh)
        return nullptr;
    memcpy(fresh, block, have < size ? have : size);
    PoolFree(p, block);
    return fresh;
}

void PoolFree(tagMEMPOOL* pool, void* block)
{
    if (!block)
        return;
    tagMEMPOOL* p = LivePool(pool);
    if (!p)
        return;
    tagORIGIN origin = FindOrigin(p, block);
    if (tagPOOLBLOCK* b = origin.pBlock) {
        p->nUsed -= b->dwSize;
        Release(p, b, b->dwSize, b->dwPrevSize);
    } else if (origin.pHeap) {
        HeapRelease(p, origin.pHeap);
    }
}

tagPOOLSTATS GetPoolStats(tagMEMPOOL* pool)
{
    tagPOOLSTATS s{};
    tagMEMPOOL* p = LivePool(pool);
    if (!p)
        return s;
    size_t arena = (size_t)(p->pArenaEnd - p->pArena);
    s.dwArena = Clamp32(arena + p->nHeap);
    s.dwFree = Clamp32(arena - p->nUsed);
    s.dwUsed = s.dwUsedNow = Clamp32(p->nUsed + p->nHeap);
    if (s.dwUsed > g_dwPoolPeak)
        g_dwPoolPeak = s.dwUsed;
    s.dwPeak = s.dwPeakNow = g_dwPoolPeak;
    return s;
}

void DestroyMemoryPool(tagMEMPOOL* pool)
{
    tagMEMPOOL* p = LivePool(pool);
    if (!p)
        return;
    while (p->pHeap)
        HeapRelease(p, CheckedHeap(p, p->pHeap));
    p->dwMagic = POOL_DEAD;
}
