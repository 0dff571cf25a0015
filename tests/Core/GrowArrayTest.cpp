/*
 * Checks the growable array of raw records and the text heap that supplies its memory. The fixture
 * gives each of its tests a fresh array of Rec elements; Push fills it, and Keys reads it back as
 * a vector so that the order can be compared in one step. The cases of the insert and erase test
 * share one array and build on each other, so they cannot be reordered. The last test switches the
 * heap by setting the global pTextHeap, which has to be cleared again before the engine allocator
 * serves.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "GrowArray.h"
#include "Memory.h"
#include "MemoryPool.h"
#include "TextHeap.h"

namespace {
// Glyph-like records: big enough that a write past a too-small block is seen.
struct Rec {
    int iKey;
    float fValue;
    int iPad[4];
};

// Every field follows from the key, so R(3) is 3, 1.5 and four times 3, and a record that was
// moved only in part can be told by its padding.
Rec R(int key)
{
    return Rec{key, key * 0.5f, {key, key, key, key}};
}

std::vector<int> Keys(const CGrowArray* a)
{
    std::vector<int> out;
    for (DWORD i = 0; i < GrowArraySize(a); ++i)
        out.push_back(((const Rec*)GrowArrayGet(a, i))->iKey);
    return out;
}

int CompareKeys(const void* a, const void* b)
{
    return ((const Rec*)a)->iKey - ((const Rec*)b)->iKey;
}

class GrowArrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        a = CreateGrowArray(sizeof(Rec));
        ASSERT_NE(a, nullptr);
    }
    void TearDown() override { DestroyGrowArray(a); }
    void Push(std::initializer_list<int> keys)
    {
        for (int k : keys) {
            // The record is gone after each round, so the array has to keep its own copy of the
            // bytes.
            Rec r = R(k);
            ASSERT_TRUE(GrowArrayPushBack(a, &r));
        }
    }
    CGrowArray* a = nullptr;
};
} // namespace

TEST_F(GrowArrayTest, StartsWithRoomForOneAndDoublesWhenFull)
{
    EXPECT_EQ(GrowArrayCapacity(a), 1u);
    EXPECT_TRUE(GrowArrayEmpty(a));
    EXPECT_EQ(GrowArrayBack(a), nullptr);
    // Capacity doubles only when a push finds the array full: the fifth element meets 4 of 4 in
    // use and takes it to 8, the ninth takes it to 16.
    const DWORD capacities[] = {1, 2, 4, 4, 8, 8, 8, 8, 16, 16};
    for (int i = 0; i < 10; ++i) {
        Rec r = R(i);
        ASSERT_TRUE(GrowArrayPushBack(a, &r));
        EXPECT_EQ(GrowArrayCapacity(a), capacities[i]) << "after " << i + 1;
    }
    EXPECT_EQ(Keys(a), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(((Rec*)GrowArrayBack(a))->iPad[3], 9);
    EXPECT_EQ(GrowArrayFront(a), GrowArrayGet(a, 0));
}

TEST_F(GrowArrayTest, InsertAndEraseMoveTheRightElements)
{
    Push({1, 2, 3});
    // Each expected list is the state after this case and all those before it. The end of a range
    // is exclusive: erasing 1 to 3 removes the elements at 1 and 2.
    struct Case {
        const char* szWhat;
        void (*pfnDo)(CGrowArray* a);
        std::vector<int> expected;
    } cases[] = {
        {"insert at 0", [](CGrowArray* a) { Rec r = R(0); EXPECT_TRUE(GrowArrayInsert(a, 0, &r)); }, {0, 1, 2, 3}},
        {"insert in the middle", [](CGrowArray* a) { Rec r = R(9); EXPECT_TRUE(GrowArrayInsert(a, 2, &r)); }, {0, 1, 9, 2, 3}},
        {"insert at the size", [](CGrowArray* a) { Rec r = R(4); EXPECT_TRUE(GrowArrayInsert(a, 5, &r)); }, {0, 1, 9, 2, 3, 4}},
        {"insert past the size", [](CGrowArray* a) { Rec r = R(7); EXPECT_FALSE(GrowArrayInsert(a, 7, &r)); }, {0, 1, 9, 2, 3, 4}},
        {"insert data", [](CGrowArray* a) {
             Rec rs[] = {R(5), R(6)};
             EXPECT_TRUE(GrowArrayInsertData(a, 1, rs, 2));
         }, {0, 5, 6, 1, 9, 2, 3, 4}},
        {"push back data", [](CGrowArray* a) {
             Rec rs[] = {R(8), R(8), R(8)};
             EXPECT_TRUE(GrowArrayPushBackData(a, rs, 3));
         }, {0, 5, 6, 1, 9, 2, 3, 4, 8, 8, 8}},
        {"erase", [](CGrowArray* a) { GrowArrayErase(a, 4); }, {0, 5, 6, 1, 2, 3, 4, 8, 8, 8}},
        {"erase range", [](CGrowArray* a) { GrowArrayEraseRange(a, 1, 3); }, {0, 1, 2, 3, 4, 8, 8, 8}},
        {"erase range to the end", [](CGrowArray* a) { GrowArrayEraseRange(a, 5, 8); }, {0, 1, 2, 3, 4}},
        {"erase outside", [](CGrowArray* a) {
             // The array has 5 elements, so index 5, a range ending at 9 and a range that ends
             // before it starts are all ignored.
             GrowArrayErase(a, 5);
             GrowArrayEraseRange(a, 3, 9);
             GrowArrayEraseRange(a, 3, 2);
         }, {0, 1, 2, 3, 4}},
        {"set", [](CGrowArray* a) {
             Rec r = R(7);
             EXPECT_TRUE(GrowArraySet(a, 4, &r));
             // Setting at the size is refused; it does not append.
             EXPECT_FALSE(GrowArraySet(a, 5, &r));
         }, {0, 1, 2, 3, 7}},
        {"pop back", [](CGrowArray* a) { GrowArrayPopBack(a); }, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        c.pfnDo(a);
        EXPECT_EQ(Keys(a), c.expected) << c.szWhat;
    }
    EXPECT_EQ(((Rec*)GrowArrayGet(a, 3))->iPad[0], 3) << "whole records moved";
}

TEST_F(GrowArrayTest, InsertAfterShrinkingToNothingGrowsAgain)
{
    Push({1, 2, 3});
    GrowArrayClear(a);
    EXPECT_EQ(GrowArrayCapacity(a), 4u) << "clear keeps the memory";
    GrowArrayShrink(a);
    EXPECT_EQ(GrowArrayCapacity(a), 0u);
    // Popping an empty array must leave the size at 0, as an unsigned size would otherwise wrap to
    // a huge number.
    GrowArrayPopBack(a);
    EXPECT_EQ(GrowArraySize(a), 0u) << "pop back of nothing";

    // Doubling a capacity of 0 would stay at 0, so growth has to begin again from 1.
    Push({5});
    EXPECT_EQ(GrowArrayCapacity(a), 1u);
    Push({6, 7});
    EXPECT_EQ(Keys(a), (std::vector<int>{5, 6, 7}));

    GrowArrayShrink(a);
    EXPECT_EQ(GrowArrayCapacity(a), 3u);
    // Resizing past the capacity moves the block, and the three old elements must survive.
    ASSERT_TRUE(GrowArrayResize(a, 10));
    EXPECT_EQ(GrowArraySize(a), 10u);
    EXPECT_EQ(((Rec*)GrowArrayGet(a, 2))->iKey, 7);
}

TEST_F(GrowArrayTest, GrowthThatCannotBeMetFailsAndKeepsTheArray)
{
    Push({1, 2});
    CGrowArray* wide = CreateGrowArray(1 << 16);
    ASSERT_NE(wide, nullptr);
    EXPECT_FALSE(GrowArrayResize(wide, 0xFFFFFFF0u)) << "2^48 bytes";
    EXPECT_FALSE(GrowArrayReserve(wide, 0xFFFFFFF0u));
    EXPECT_EQ(GrowArraySize(wide), 0u);
    EXPECT_EQ(GrowArrayCapacity(wide), 1u);
    DestroyGrowArray(wide);

    Rec r = R(3);
    // In 32 bits 2 + 0xFFFFFFFF wraps to 1, which would seem to fit the present capacity, so the
    // sum has to be checked before it is used.
    EXPECT_FALSE(GrowArrayPushBackData(a, &r, 0xFFFFFFFFu)) << "size + count overflows";
    EXPECT_EQ(Keys(a), (std::vector<int>{1, 2}));
}

TEST_F(GrowArrayTest, ContainsAndSortUseTheCallersCompare)
{
    Push({4, 1, 3, 1, 2});
    Rec three = R(3), nine = R(9);
    EXPECT_EQ(GrowArrayContains(a, &three, CompareKeys), 1);
    EXPECT_EQ(GrowArrayContains(a, &nine, CompareKeys), 0);
    GrowArraySort(a, CompareKeys);
    EXPECT_EQ(Keys(a), (std::vector<int>{1, 1, 2, 3, 4}));
}

TEST(TextHeap, AllocationsFollowThePoolWhileItExists)
{
    const size_t size = 64 * 1024;
    BYTE* block = (BYTE*)AllocMemory(size);
    ASSERT_NE(block, nullptr);
    // From here on the text allocations come from this block, until pTextHeap is cleared.
    pTextHeap = CreateMemoryPool(block, size);
    ASSERT_NE(pTextHeap, nullptr);

    CGrowArray* a = CreateGrowArray(sizeof(int));
    ASSERT_NE(a, nullptr);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(GrowArrayPushBack(a, &i));
    auto inside = [&](const void* p) { return (const BYTE*)p >= block && (const BYTE*)p < block + size; };
    EXPECT_TRUE(inside(a) && inside(a->pData)) << "header and data from the pool";
    EXPECT_GE(GetPoolStats(pTextHeap).dwUsed, 100 * sizeof(int));

    // Larger than the whole 64 KiB pool, so it has to come from elsewhere. TextRealloc and
    // TextFree must then recognise a block that is not the pool's.
    void* big = TextAlloc(200 * 1024);
    ASSERT_NE(big, nullptr);
    big = TextRealloc(big, 300 * 1024);
    ASSERT_NE(big, nullptr);
    TextFree(big);
    DestroyGrowArray(a);
    // Freeing the array returned both its header and its data to the pool.
    EXPECT_EQ(GetPoolStats(pTextHeap).dwUsed, 0u);

    DestroyMemoryPool(pTextHeap);
    // Cleared before the block is freed, or later allocations would still go to the destroyed
    // pool.
    pTextHeap = nullptr;
    FreeMemory(block);

    // Reset so that only the three calls below are counted.
    iAllocCount = 0;
    void* p = TextAlloc(10);
    p = TextRealloc(p, 20);
    TextFree(p);
    EXPECT_EQ(iAllocCount, 3) << "without a pool the engine allocator serves";
}
