/*
 * Drives the allocation functions, operators new and delete, the manager record and MoreCore from
 * outside, checking call counts, alignment, failure results and reset. The counting tests share
 * iAllocCount: they zero it, run the calls and copy it into a local before a gtest macro can
 * allocate. Blocks pass through Keep wherever new or delete is under test, so that the call really
 * happens.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <new>
#include <thread>

#include "Memory.h"
#include "MemoryHooks.h"
#include "MemoryManager.h"
#include "RegionList.h"

namespace {
// Keeps the compiler from pairing up and dropping a new with its delete.
template <typename T> T* Keep(T* p)
{
    // The empty asm takes the pointer as input and clobbers memory, so the compiler must assume
    // the object is used here and cannot remove the allocation.
    asm volatile("" : : "g"(p) : "memory");
    return p;
}

bool Aligned16(const void* p)
{
    return ((uintptr_t)p & 15) == 0;
}

// A request no heap can meet, but small enough for one object type.
constexpr size_t HUGE_SIZE = (size_t)1 << 47;
// The initializer gives new Huge a store to make in the object, so a null block must also skip
// construction.
struct Huge {
    int iFirst = 7;
    char pad[HUGE_SIZE];
};

// Carries a block from one step to the next; the lambdas must convert to plain function pointers
// and so cannot capture a local.
void* g_pBlock;
} // namespace

TEST(Memory, EveryEntryPointCountsOneCallPerUse)
{
    // The steps depend on their order: one that frees takes the block left in g_pBlock by the step
    // before it.
    struct Step {
        const char* szWhat;
        void (*pfnRun)();
    } steps[] = {
        {"AllocMemory", [] { g_pBlock = AllocMemory(24); }},
        {"ReallocMemory", [] { g_pBlock = ReallocMemory(g_pBlock, 4000); }},
        {"FreeMemory", [] { FreeMemory(g_pBlock); }},
        {"FreeMemory(null)", [] { FreeMemory(nullptr); }},
        {"ReallocMemory(null)", [] { g_pBlock = ReallocMemory(nullptr, 8); }},
        {"FreeMemory", [] { FreeMemory(g_pBlock); }},
        {"AllocAlignedMemory", [] { g_pBlock = AllocAlignedMemory(16, 100); }},
        {"FreeMemory", [] { FreeMemory(g_pBlock); }},
        {"AllocZeroedMemory", [] { g_pBlock = AllocZeroedMemory(100); }},
        {"FreeMemory", [] { FreeMemory(g_pBlock); }},
        {"DuplicateString", [] { g_pBlock = DuplicateString("text"); }},
        {"FreeMemory", [] { FreeMemory(g_pBlock); }},
        {"DuplicateString(null)", [] { g_pBlock = DuplicateString(nullptr); }},
        {"new", [] { g_pBlock = Keep(new int(5)); }},
        {"delete", [] { delete Keep((int*)g_pBlock); }},
        {"new[]", [] { g_pBlock = Keep(new int[9]); }},
        {"delete[]", [] { delete[] Keep((int*)g_pBlock); }},
        {"operator delete(null)", [] { ::operator delete(nullptr); }},
        {"new(nothrow)", [] { g_pBlock = Keep(new (std::nothrow) double(1.5)); }},
        {"delete", [] { delete Keep((double*)g_pBlock); }},
        {"CMutex::Lock", [] {
             MemoryManager.Mutex.Lock();
             MemoryManager.Mutex.Unlock();
         }},
    };
    // The single 0, at index 12, belongs to DuplicateString(nullptr). Freeing null still counts as
    // one call, and the Lock and Unlock pair counts one in total.
    const int expected[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1};
    static_assert(std::size(steps) == std::size(expected));

    for (size_t i = 0; i < std::size(steps); ++i) {
        iAllocCount = 0;
        steps[i].pfnRun();
        int n = iAllocCount;
        EXPECT_EQ(n, expected[i]) << "step " << i << ": " << steps[i].szWhat;
    }
}

TEST(Memory, CountFromTwoThreadsLosesNoCall)
{
    constexpr int N = 20000;
    // The threads' own start and end (which allocate) stay outside the window.
    std::latch start(1), done(2), finish(1);
    auto work = [&] {
        start.wait();
        for (int i = 0; i < N; ++i)
            FreeMemory(AllocMemory(16 + i % 64));
        done.count_down();
        // Holds the thread alive until the main thread has read the counter, so its exit cannot
        // add to it.
        finish.wait();
    };
    std::thread a(work), b(work);
    iAllocCount = 0;
    start.count_down();
    done.wait();
    int n = iAllocCount;
    finish.count_down();
    a.join();
    b.join();
    // Two threads each make N allocations and N frees: 2 * 2 * 20000 = 80000 calls.
    EXPECT_EQ(n, 4 * N);
}

TEST(Memory, EveryEntryPointGivesSixteenByteAlignedBlocks)
{
    const size_t sizes[] = {1, 3, 8, 15, 17, 40, 255, 4097};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        void* a = AllocMemory(size);
        void* b = AllocAlignedMemory(16, size);
        void* c = AllocZeroedMemory(size);
        // Starting from a one-byte block sends this through the resizing path, while the next line
        // covers the null one.
        void* d = ReallocMemory(AllocMemory(1), size);
        void* e = ReallocMemory(nullptr, size);
        std::string text(size, 'q');
        char* f = DuplicateString(text.c_str());
        char* g = Keep(new char);
        char* h = Keep(new char[size]);
        char* i = Keep(new (std::nothrow) char[size]);
        for (const void* p : {a, b, c, d, e, (void*)f, (void*)g, (void*)h, (void*)i}) {
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(Aligned16(p)) << p;
        }
        EXPECT_EQ(std::string(f), text);
        // Looks at the last byte, so zeroing that stops short of the requested size shows.
        EXPECT_EQ(((const char*)c)[size - 1], 0);
        for (void* p : {a, b, c, d, e, (void*)f})
            FreeMemory(p);
        delete g;
        delete[] h;
        delete[] i;
    }

    // The alignment is larger than the 16 bytes checked above, and the size is not a multiple of
    // it.
    void* wide = AllocAlignedMemory(256, 10);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ((uintptr_t)wide % 256, 0u);
    FreeMemory(wide);
}

TEST(Memory, HugeRequestsGiveNullFromEveryEntryPoint)
{
    const size_t huge = SIZE_MAX / 2;
    EXPECT_EQ(AllocMemory(huge), nullptr);
    EXPECT_EQ(AllocAlignedMemory(16, huge), nullptr);
    EXPECT_EQ(AllocAlignedMemory(64, huge), nullptr);
    EXPECT_EQ(AllocZeroedMemory(huge), nullptr);

    void* block = AllocMemory(32);
    ASSERT_NE(block, nullptr);
    // The pattern lets byte 31 prove that the failed resize neither freed nor changed the block.
    memset(block, 0x5A, 32);
    EXPECT_EQ(ReallocMemory(block, huge), nullptr);
    EXPECT_EQ(((BYTE*)block)[31], 0x5A) << "the old block stays valid";
    FreeMemory(block);

    // Plain new is expected to give null here as well, not to throw std::bad_alloc.
    Huge* p = Keep(new Huge);
    EXPECT_EQ(p, nullptr);
    Huge* q = Keep(new (std::nothrow) Huge);
    EXPECT_EQ(q, nullptr);
    // Volatile hides the count from the compiler, so the oversized request is made at run time.
    volatile size_t count = huge;
    char* r = Keep(new char[count]);
    EXPECT_EQ(r, nullptr);
}

TEST(Memory, ManagerRecordAndReset)
{
    const CMemoryManager* m = GetMemoryStats();
    // The pointer must be the live record itself, since the later checks read through m what is
    // changed through MemoryManager.
    ASSERT_EQ(m, &MemoryManager);
    EXPECT_EQ(m->dwLimitA, 0x20000000u);
    EXPECT_EQ(m->dwLimitB, 0x20000000u);
    for (DWORD w : m->dwStats)
        EXPECT_EQ(w, 0u);

    // Static, because the global RegionList keeps this address and a failed assertion could leave
    // the test before Init empties the list.
    static BYTE region[64];
    ASSERT_TRUE(RegionList.AddRegion(1, region, sizeof(region), nullptr));
    MemoryManager.dwLimitA = 5;
    MemoryManager.dwStats[0] = 9;
    // Init has to restore the limit and the statistic just altered, and also drop the region from
    // RegionList.
    MemoryManager.Init();
    EXPECT_EQ(m->dwLimitA, 0x20000000u);
    EXPECT_EQ(m->dwStats[0], 0u);
    EXPECT_EQ(RegionList.pFree, nullptr);
    EXPECT_EQ(RegionList.pUsed, nullptr);
}

TEST(Memory, MoreCoreHandsOutPlainHeapBlocksAndTracksTheBreak)
{
    // All bits set is the failure value, as with sbrk, so null is not the sign of failure here.
    void* const none = (void*)~(uintptr_t)0;
    EXPECT_EQ(MoreCore(0), none) << "no core before the first growth";
    EXPECT_EQ(MoreCore(-16), none);

    iAllocCount = 0;
    BYTE* block = (BYTE*)MoreCore(4096);
    ASSERT_NE(block, none);
    EXPECT_EQ(iAllocCount, 0) << "not the engine allocator";
    // A request for 0 bytes only asks for the break, which is the end of the last block: block +
    // 4096.
    EXPECT_EQ(MoreCore(0), block + 4096);
    EXPECT_EQ(MoreCore((ptrdiff_t)(SIZE_MAX / 2)), none);
    EXPECT_EQ(MoreCore(0), block + 4096) << "a failed growth keeps the break";
    // Goes to the C library's free, matching the plain heap block that the counter did not see.
    free(block);
}
