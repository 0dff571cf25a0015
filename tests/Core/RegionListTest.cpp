/*
 * Checks CRegionList, which hands out parts of added regions while keeping two parallel addresses,
 * A and B, in step. The tests add ranges of the fixture's buffer, allocate and free in them, and
 * compare the free list as plain offsets through Nodes. They cover splitting for alignment,
 * merging of neighbours, resizing and the log line for an unknown address.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Env.h"
#include "Log.h"
#include "RegionList.h"

namespace {
// One region of real memory (address A) mirrored at a second address B.
class RegionTest : public ::testing::Test {
protected:
    // B addresses are only calculated with; no memory is mapped there for the tests, so the list
    // must never read or write through them.
    static constexpr uintptr_t B_BASE = 0x40000000;

    void TearDown() override { list.Shutdown(); }

    void* B(size_t offset) const { return (void*)(B_BASE + offset); }
    BYTE* A(size_t offset) { return space + offset; }

    // Offsets count from the start of space, so the expected values do not depend on where the
    // fixture lies in memory.
    struct Node {
        int iKind;
        size_t offset;
        size_t size;
        bool operator==(const Node&) const = default;
    };
    // Follows pNext in list order, so a comparison also checks that the nodes are sorted as
    // expected.
    std::vector<Node> Nodes(const tagREGION* n) const
    {
        std::vector<Node> out;
        for (; n; n = n->pNext)
            out.push_back({n->iKind, (size_t)(n->uA - (uintptr_t)space), n->nSize});
        return out;
    }

    // Aligned beyond the strictest request in these tests, so an offset is aligned exactly when
    // its address is.
    alignas(256) BYTE space[4096];
    CRegionList list;
};
} // namespace

TEST_F(RegionTest, AllocationSplitsOffGapAndTailOnlyWhenNeeded)
{
    // Each region ends at offset 1024. For start 16, size 256 and alignment 64, the block moves up
    // to 64: the gap is 16 to 63, or 48 bytes, and the tail starts at 64 + 256 = 320 with 704
    // bytes left.
    struct Case {
        size_t start, size, alignment;
        std::vector<Node> freeAfter;
    } cases[] = {
        {0, 256, 64, {{1, 256, 768}}},                 // aligned already: no gap node
        {16, 1008, 16, {}},                            // exact fit: no tail node
        {16, 256, 64, {{1, 16, 48}, {1, 320, 704}}},   // gap before, tail after
        {16, 960, 64, {{1, 16, 48}}},                  // gap, then exact to the end
    };
    for (const Case& c : cases) {
        // Packs both numbers into one for the trace: start 16 and size 256 show as 160256.
        SCOPED_TRACE(c.start * 10000 + c.size);
        ASSERT_TRUE(list.AddRegion(1, A(c.start), 1024 - c.start, B(c.start)));
        void* b = nullptr;
        void* a = list.Alloc(1, c.size, c.alignment, &b);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ((uintptr_t)a % c.alignment, 0u);
        EXPECT_EQ((uintptr_t)b - B_BASE, (size_t)((BYTE*)a - space)) << "B moves with A";
        EXPECT_EQ(Nodes(list.pFree), c.freeAfter);
        EXPECT_EQ(Nodes(list.pUsed).size(), 1u);
        size_t used = 0, free = 0;
        list.GetStats(&used, &free);
        EXPECT_EQ(used, c.size);
        // The alignment gap must be counted as free; otherwise the two sums would fall short of
        // the region.
        EXPECT_EQ(used + free, 1024 - c.start);
        list.Reset();
    }
}

TEST_F(RegionTest, FreedNeighboursOfOneKindMergeAndOtherKindsStayApart)
{
    ASSERT_TRUE(list.AddRegion(1, A(0), 300, B(0)));
    ASSERT_TRUE(list.AddRegion(2, A(300), 300, B(300)));
    // The regions touch in both A and B, so only the different kinds keep them apart.
    ASSERT_EQ(Nodes(list.pFree), (std::vector<Node>{{1, 0, 300}, {2, 300, 300}}));

    void* x = list.Alloc(1, 100, 4, nullptr);
    void* y = list.Alloc(1, 100, 4, nullptr);
    void* z = list.Alloc(2, 100, 4, nullptr);
    ASSERT_EQ(x, A(0));
    ASSERT_EQ(y, A(100));
    ASSERT_EQ(z, A(300));
    list.Free(x);
    list.Free(y);
    // Freeing y joins 0-99, 100-199 and the remainder 200-299 into one node, while kind 2 still
    // starts at 400 behind z.
    EXPECT_EQ(Nodes(list.pFree), (std::vector<Node>{{1, 0, 300}, {2, 400, 200}}));
    list.Free(z);
    EXPECT_EQ(Nodes(list.pFree), (std::vector<Node>{{1, 0, 300}, {2, 300, 300}}));

    list.Free(A(7)); // never handed out
    EXPECT_EQ(list.pUsed, nullptr);
    EXPECT_EQ(list.Alloc(3, 10, 4, nullptr), nullptr) << "no region of that kind";
    EXPECT_EQ(list.Alloc(1, 301, 4, nullptr), nullptr) << "too large";
}

TEST_F(RegionTest, RegionsMergeOnlyWhenBothRangesAreContiguous)
{
    ASSERT_TRUE(list.AddRegion(1, A(0), 100, B(0)));
    ASSERT_TRUE(list.AddRegion(1, A(100), 100, B(5000))); // A follows on, B does not
    ASSERT_TRUE(list.AddRegion(1, A(200), 100, B(5100)));
    // The second region's B should be 100 to follow the first but is 5000, so they stay apart. The
    // third has B 5100 = 5000 + 100 and joins the second: offset 100, size 200.
    EXPECT_EQ(Nodes(list.pFree), (std::vector<Node>{{1, 0, 100}, {1, 100, 200}}));
}

TEST_F(RegionTest, ReallocCopiesAndUnknownAddressesAreLogged)
{
    ASSERT_TRUE(list.AddRegion(1, A(0), 1024, B(0)));
    BYTE* a = (BYTE*)list.Alloc(1, 64, 16, nullptr);
    ASSERT_NE(a, nullptr);
    memset(a, 0x3C, 64);
    void* b = nullptr;
    BYTE* grown = (BYTE*)list.Realloc(1, a, 128, 16, &b);
    ASSERT_NE(grown, nullptr);
    // The data moves to a new region even though the space right behind the old one is free.
    EXPECT_NE(grown, a);
    EXPECT_EQ(grown[63], 0x3C);
    EXPECT_EQ(list.Find(list.pUsed, a), nullptr) << "the old region is freed";
    EXPECT_NE(list.Find(list.pUsed, grown), nullptr);

    CLog log("", 4);
    testing::internal::CaptureStderr();
    // Offset 900 lies in free space and was never handed out, so there is nothing to copy, yet the
    // caller still gets a region.
    BYTE* fresh = (BYTE*)list.Realloc(1, A(900), 32, 16, nullptr);
    std::string text = testing::internal::GetCapturedStderr();
    EXPECT_NE(fresh, nullptr) << "still a fresh region";
    char expected[64];
    // The address as Windows prints a pointer: all its hex digits, upper case.
    snprintf(expected, sizeof(expected), "Memory error at 0x%016" PRIXPTR "!\n", (uintptr_t)A(900));
    EXPECT_EQ(text, expected);

    EXPECT_EQ(list.Realloc(1, grown, 0, 16, nullptr), nullptr) << "size 0 frees";
    EXPECT_EQ(list.Find(list.pUsed, grown), nullptr);
    EXPECT_NE(list.Realloc(1, nullptr, 16, 16, nullptr), nullptr) << "null allocates";
}
