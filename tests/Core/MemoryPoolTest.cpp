/*
 * Exercises the memory pool from creation to destruction: alignment, merging of freed blocks,
 * resizing, overflow to the engine heap, statistics and the reaction to damage. The fixture owns
 * one buffer with one pool inside it, and a block's address tells whether it came from the pool or
 * overflowed. Several tests reset the global iAllocCount just before the calls they measure.
 * Damage is tested in child processes, because the pool aborts the program.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Env.h"
#include "Log.h"
#include "Memory.h"
#include "MemoryPool.h"

namespace {
// The alignment must be a power of two, as a - 1 is used as a bit mask: 16 gives 15, the low four
// bits.
bool Aligned(const void* p, size_t a)
{
    return ((uintptr_t)p & (a - 1)) == 0;
}

// Holds the pool under test and the buffer it lives in. A test calls Make first; the teardown then
// destroys the pool before its buffer is freed, because the pool's blocks and bookkeeping lie in
// that buffer.
class PoolTest : public ::testing::Test {
protected:
    // A pool over a fresh engine block; a nonzero skip starts it off the alignment.
    tagMEMPOOL* Make(size_t size, size_t skip = 0)
    {
        buffer = (BYTE*)AllocMemory(size + skip);
        if (!buffer)
            return nullptr;
        begin = buffer + skip;
        end = begin + size;
        pool = CreateMemoryPool(begin, size);
        return pool;
    }
    void TearDown() override
    {
        // The pool is null when creation failed or when the test has destroyed it itself.
        if (pool)
            DestroyMemoryPool(pool);
        FreeMemory(buffer);
    }
    // The end is exclusive. A block outside this range came from the engine heap.
    bool Inside(const void* p) const { return (const BYTE*)p >= begin && (const BYTE*)p < end; }
    // Each byte depends on its position, so Holds notices shifted or partly copied data as well as
    // overwritten data.
    void Fill(void* p, size_t n, BYTE seed)
    {
        for (size_t i = 0; i < n; ++i)
            ((BYTE*)p)[i] = (BYTE)(seed + i);
    }
    bool Holds(const void* p, size_t n, BYTE seed)
    {
        for (size_t i = 0; i < n; ++i)
            if (((const BYTE*)p)[i] != (BYTE)(seed + i))
                return false;
        return true;
    }

    // The address to free; begin may lie a few bytes further on.
    BYTE* buffer = nullptr;
    BYTE* begin = nullptr;
    BYTE* end = nullptr;
    tagMEMPOOL* pool = nullptr;
};
} // namespace

TEST_F(PoolTest, BlockTooSmallForThePoolGivesNull)
{
    static BYTE space[64];
    EXPECT_EQ(CreateMemoryPool(nullptr, 4096), nullptr);
    EXPECT_EQ(CreateMemoryPool(space, 0), nullptr);
    EXPECT_EQ(CreateMemoryPool(space, 32), nullptr);
    // If space lies on a 16-byte boundary, moving space + 1 up to the next one uses all 15 bytes.
    // The size left must count as nothing and not wrap below zero.
    EXPECT_EQ(CreateMemoryPool(space + 1, 15), nullptr);
    // Shows that a block of a sensible size works, so the nulls above are not simply what creation
    // returns every time.
    ASSERT_NE(Make(4096), nullptr);
}

TEST_F(PoolTest, EveryPoolEntryPointGivesAlignedBlocks)
{
    ASSERT_NE(Make(64 * 1024, 3), nullptr) << "the buffer itself is not aligned";
    std::vector<void*> blocks;
    // Size 0 is included on purpose: it must still give a real, aligned block that can be freed.
    for (size_t size : {0, 1, 7, 16, 17, 100, 1000}) {
        blocks.push_back(PoolAlloc(pool, size));
        // Only the result is kept, because the 5-byte block belongs to the realloc once it
        // succeeds.
        blocks.push_back(PoolRealloc(pool, PoolAlloc(pool, 5), size + 40));
        blocks.push_back(PoolRealloc(pool, nullptr, size));
        blocks.push_back(PoolAllocAligned(pool, 16, size));
    }
    for (void* p : blocks) {
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(Inside(p));
        EXPECT_TRUE(Aligned(p, 16)) << p;
    }
    for (size_t alignment : {32, 64, 256, 1024}) {
        void* p = PoolAllocAligned(pool, alignment, 48);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(Inside(p)) << alignment;
        EXPECT_TRUE(Aligned(p, alignment)) << alignment;
        Fill(p, 48, 1);
        blocks.push_back(p);
    }
    // Overflow blocks, plain and with a wide alignment.
    void* big = PoolAlloc(pool, 200 * 1024);
    // 100 KB cannot fit in a 64 KB pool, so the 4096-byte alignment has to be met by an overflow
    // block.
    void* wide = PoolAllocAligned(pool, 4096, 100 * 1024);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(wide, nullptr);
    EXPECT_FALSE(Inside(big));
    EXPECT_TRUE(Aligned(big, 16));
    EXPECT_TRUE(Aligned(wide, 4096));
    Fill(wide, 100 * 1024, 3);

    for (void* p : blocks)
        PoolFree(pool, p);
    // Overflow blocks are freed through the same call, and the used figure must drop to 0 with
    // them included.
    PoolFree(pool, big);
    PoolFree(pool, wide);
    EXPECT_EQ(GetPoolStats(pool).dwUsed, 0u);
}

TEST_F(PoolTest, FiguresFollowAllocationsAndFreedBlocksMergeBack)
{
    ASSERT_NE(Make(32 * 1024), nullptr);
    tagPOOLSTATS empty = GetPoolStats(pool);
    EXPECT_EQ(empty.dwUsed, 0u);
    EXPECT_EQ(empty.dwFree, empty.dwArena);
    EXPECT_LE(empty.dwArena, 32u * 1024);
    // The pool may spend less than 1 KB of the 32 KB on itself.
    EXPECT_GT(empty.dwArena, 31u * 1024);

    std::vector<void*> blocks;
    size_t asked = 0;
    // 40 blocks and the stride of 17 used for freeing share no factor, so step * 17 % 40 visits 0,
    // 17, 34, 11 and so on, each index once. With a count divisible by 17 some blocks would be
    // freed twice and others never.
    for (int i = 0; i < 40; ++i) {
        // Sizes stay between 20 and 319, so 40 blocks need well under 16 KB and none overflows.
        size_t size = 20 + (i * 37) % 300;
        void* p = PoolAlloc(pool, size);
        ASSERT_TRUE(Inside(p)) << i;
        blocks.push_back(p);
        asked += size;
    }
    tagPOOLSTATS full = GetPoolStats(pool);
    // Used space includes headers and rounding, so it may exceed what was asked for.
    EXPECT_GE(full.dwUsed, asked);
    EXPECT_EQ(full.dwUsed + full.dwFree, full.dwArena);
    EXPECT_EQ(full.dwArena, empty.dwArena);
    EXPECT_EQ(full.dwUsedNow, full.dwUsed);
    EXPECT_EQ(full.dwUnused, 0u);

    // Free in a scattered order; the arena must become one block again.
    for (size_t step = 0; step < blocks.size(); ++step)
        PoolFree(pool, blocks[(step * 17) % blocks.size()]);
    tagPOOLSTATS after = GetPoolStats(pool);
    EXPECT_EQ(after.dwUsed, 0u);
    EXPECT_EQ(after.dwFree, empty.dwFree);
    // The 16 bytes left out are the block's own header, so this one request takes the whole arena
    // and leaves nothing free. It can only fit if all the freed blocks have merged.
    void* whole = PoolAlloc(pool, empty.dwArena - 16);
    EXPECT_TRUE(Inside(whole)) << "one block spans the arena";
    EXPECT_EQ(GetPoolStats(pool).dwFree, 0u);
}

TEST_F(PoolTest, FirstFitReusesTheFreedPlaceAndNeighboursMerge)
{
    ASSERT_NE(Make(16 * 1024), nullptr);
    void* a = PoolAlloc(pool, 200);
    void* b = PoolAlloc(pool, 200);
    // Keeps the gaps left by a and b apart from the free space at the end of the pool.
    void* c = PoolAlloc(pool, 200);
    ASSERT_TRUE(Inside(a) && Inside(b) && Inside(c));

    PoolFree(pool, b);
    EXPECT_EQ(PoolAlloc(pool, 150), b) << "the gap left by b is the first fit";
    PoolFree(pool, b);
    PoolFree(pool, a);
    // 400 bytes fit in neither gap alone, so getting a's address back proves the merge.
    void* ab = PoolAlloc(pool, 400);
    EXPECT_EQ(ab, a) << "a and b merged into one free block";
    PoolFree(pool, ab);
    PoolFree(pool, c);
}

TEST_F(PoolTest, ReallocKeepsTheBytesInPlaceOrWhenMoving)
{
    ASSERT_NE(Make(16 * 1024), nullptr);
    void* a = PoolAlloc(pool, 100);
    void* b = PoolAlloc(pool, 100);
    Fill(a, 100, 7);
    Fill(b, 100, 9);

    EXPECT_EQ(PoolRealloc(pool, a, 40), a) << "shrinking stays in place";
    EXPECT_TRUE(Holds(a, 40, 7));
    EXPECT_EQ(PoolRealloc(pool, b, 2000), b) << "b grows into the free space after it";
    EXPECT_TRUE(Holds(b, 100, 9));

    void* moved = PoolRealloc(pool, a, 1000);
    EXPECT_NE(moved, a) << "a's neighbour is in use";
    EXPECT_TRUE(Inside(moved));
    // Only 40 bytes are compared because a was shrunk to 40 before it moved.
    EXPECT_TRUE(Holds(moved, 40, 7));

    // No heap can supply this size. On failure the caller still owns the old block, which is why
    // moved is freed below.
    void* huge = PoolRealloc(pool, moved, SIZE_MAX / 2);
    EXPECT_EQ(huge, nullptr);
    EXPECT_TRUE(Holds(moved, 40, 7)) << "a failed realloc keeps the block";
    PoolFree(pool, moved);
    PoolFree(pool, b);
}

TEST_F(PoolTest, FullPoolOverflowsToTheEngineHeap)
{
    ASSERT_NE(Make(4096), nullptr);
    const tagPOOLSTATS empty = GetPoolStats(pool);

    std::vector<void*> inPool;
    // Each pool block takes at least 64 bytes, so this capacity is enough and push_back does not
    // allocate while calls are being counted.
    inPool.reserve(4096 / 64);
    iAllocCount = 0;
    void* over = nullptr;
    while (!over) {
        void* p = PoolAlloc(pool, 64);
        ASSERT_NE(p, nullptr);
        if (Inside(p))
            inPool.push_back(p);
        else
            over = p;
    }
    EXPECT_EQ(iAllocCount, 1) << "pool blocks cost no allocator call; the overflow block one";
    EXPECT_GT(inPool.size(), 30u);
    Fill(over, 64, 4);

    tagPOOLSTATS full = GetPoolStats(pool);
    // 64 bytes plus a 16-byte header is 80; with that much free in one piece, the last request
    // would have fitted.
    EXPECT_LT(full.dwFree, 80u);
    EXPECT_GE(full.dwArena, empty.dwArena + 64) << "the overflow counts as arena";
    EXPECT_EQ(full.dwUsed + full.dwFree, full.dwArena);

    // A pool block that grows past the pool moves out, and back in when it shrinks.
    void* first = inPool[0];
    Fill(first, 64, 5);
    // 10000 bytes exceed the whole 4096-byte pool, so the block has to move to the engine heap.
    void* grown = PoolRealloc(pool, first, 10000);
    ASSERT_NE(grown, nullptr);
    EXPECT_FALSE(Inside(grown));
    EXPECT_TRUE(Holds(grown, 64, 5));
    void* back = PoolRealloc(pool, grown, 32);
    EXPECT_TRUE(Inside(back)) << "the block freed by the move has room again";
    EXPECT_TRUE(Holds(back, 32, 5));
    // The first address went stale with the move, so the list must hold the new one before the
    // loop frees it.
    inPool[0] = back;

    // The counter goes up for frees as well as allocations, so one returned block shows as 1.
    iAllocCount = 0;
    PoolFree(pool, over);
    EXPECT_EQ(iAllocCount, 1) << "the overflow block goes back to the engine heap";
    for (void* p : inPool)
        PoolFree(pool, p);
    tagPOOLSTATS after = GetPoolStats(pool);
    EXPECT_EQ(after.dwUsed, 0u);
    EXPECT_EQ(after.dwArena, empty.dwArena);
    EXPECT_EQ(after.dwFree, empty.dwFree);
}

TEST_F(PoolTest, DestroyGivesBackWhatOverflowed)
{
    ASSERT_NE(Make(1024), nullptr);
    int nOutside = 0;
    for (int i = 0; i < 6; ++i) {
        void* p = PoolAlloc(pool, 300);
        ASSERT_NE(p, nullptr);
        nOutside += !Inside(p);
    }
    // Four blocks of 300 bytes need 1200, more than the 1024 available, so at most three of the
    // six fit.
    ASSERT_GE(nOutside, 3);
    iAllocCount = 0;
    DestroyMemoryPool(pool);
    EXPECT_EQ(iAllocCount, nOutside) << "each overflow block freed";
    iAllocCount = 0;
    // The buffer is freed only in the teardown, so the record can still be read here and show that
    // the pool is gone.
    EXPECT_EQ(PoolAlloc(pool, 10), nullptr) << "a destroyed pool serves nothing";
    EXPECT_EQ(iAllocCount, 0);
    // Stops the teardown from destroying the pool a second time.
    pool = nullptr;
}

TEST_F(PoolTest, PeakIsKeptAcrossCallsAndPools)
{
    ASSERT_NE(Make(64 * 1024), nullptr);
    void* p = PoolAlloc(pool, 20000);
    tagPOOLSTATS high = GetPoolStats(pool);
    // Only a lower bound, since an earlier test in the same process may have set a higher peak.
    EXPECT_GE(high.dwPeak, high.dwUsed);
    EXPECT_EQ(high.dwPeakNow, high.dwPeak);
    PoolFree(pool, p);
    tagPOOLSTATS low = GetPoolStats(pool);
    EXPECT_EQ(low.dwUsed, 0u);
    EXPECT_EQ(low.dwPeak, high.dwPeak);

    alignas(16) static BYTE other[2048];
    tagMEMPOOL* second = CreateMemoryPool(other, sizeof(other));
    ASSERT_NE(second, nullptr);
    // The second pool has only 2048 bytes, so a peak this high can only be carried over from the
    // first: the figure is shared between pools.
    EXPECT_EQ(GetPoolStats(second).dwPeak, high.dwPeak);
    DestroyMemoryPool(second);
}

TEST_F(PoolTest, BlocksThePoolDoesNotOwnAreIgnored)
{
    ASSERT_NE(Make(8192), nullptr);
    void* a = PoolAlloc(pool, 100);
    void* b = PoolAlloc(pool, 100);
    PoolFree(pool, a);
    const tagPOOLSTATS before = GetPoolStats(pool);

    // The pointer passed below leaves 32 zeroed bytes before it inside the array, so a look at a
    // supposed header reads valid memory.
    alignas(16) BYTE stranger[64] = {};
    PoolFree(pool, a);                      // freed twice
    PoolFree(pool, (BYTE*)b + 8);           // inside a block, off the alignment
    PoolFree(pool, stranger + 32);          // never from this pool
    EXPECT_EQ(PoolRealloc(pool, stranger + 32, 10), nullptr);
    tagPOOLSTATS after = GetPoolStats(pool);
    EXPECT_EQ(after.dwUsed, before.dwUsed);
    EXPECT_EQ(after.dwFree, before.dwFree);
    EXPECT_TRUE(Inside(PoolAlloc(pool, 100))) << "the pool still works";
    // Without a pool the call does nothing, so b stays in use until the pool is destroyed.
    PoolFree(nullptr, b);
    EXPECT_EQ(PoolAlloc(nullptr, 10), nullptr);
}

TEST(PoolDeathTest, DamagedBookkeepingIsLoggedAndAborts)
{
    // In this style the child process runs the test binary afresh instead of continuing from a
    // plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* szWhat;
        // Lambdas without captures convert to a plain function pointer, so each case carries its
        // own damage.
        void (*pfnDamage)(tagMEMPOOL* pool, BYTE* a, BYTE* b);
    } cases[] = {
        {"a write just before a block, then its free",
         [](tagMEMPOOL* pool, BYTE* a, BYTE*) {
             // These are the last four bytes of the 16-byte header in front of a.
             memset(a - 4, 0, 4);
             PoolFree(pool, a);
         }},
        {"a block's size word, then its free",
         [](tagMEMPOOL* pool, BYTE* a, BYTE*) {
             a[-16] ^= 0x40;
             PoolFree(pool, a);
         }},
        {"an overrun into the next block, then the first block's free",
         [](tagMEMPOOL* pool, BYTE* a, BYTE*) {
             // a was given 96 - 16 = 80 bytes, which with its header needs no padding, so the next
             // header starts at a + 80.
             memset(a, 0xEE, 80 + 8); // a's 80 bytes and the next header's sizes
             PoolFree(pool, a);
         }},
        {"a write into a freed block, then an allocation",
         [](tagMEMPOOL* pool, BYTE*, BYTE* b) {
             PoolFree(pool, b);
             // The write itself goes unnoticed; the next allocation has to find it when it looks
             // at the free block.
             memset(b, 0x11, 16);
             PoolAlloc(pool, 16);
         }},
        {"the pool record itself",
         [](tagMEMPOOL* pool, BYTE*, BYTE*) {
             // A damaged record must abort, unlike a destroyed pool, for which PoolAlloc returns
             // null.
             memset(pool, 0x22, 4);
             PoolAlloc(pool, 16);
         }},
    };
    for (const Case& c : cases) {
        // The whole statement runs in the child, so the damage never reaches the next case. The
        // log is created there too, because the expected message is matched against the child's
        // error output.
        EXPECT_DEATH(
            {
                CLog log("", 4);
                alignas(16) static BYTE space[4096];
                tagMEMPOOL* pool = CreateMemoryPool(space, sizeof(space));
                BYTE* a = (BYTE*)PoolAlloc(pool, 96 - 16);
                BYTE* b = (BYTE*)PoolAlloc(pool, 200);
                PoolAlloc(pool, 16); // keeps b from merging with the rest
                c.pfnDamage(pool, a, b);
            },
            "Memory corruption detected!")
            << c.szWhat;
    }
}
