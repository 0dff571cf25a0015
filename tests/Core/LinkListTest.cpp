#include <gtest/gtest.h>

#include "LinkList.h"

namespace {
struct Item {
    int iSize = 0;
    int iTag = 0;
    Item* pPrev = nullptr;
    Item* pNext = nullptr;
};

struct SizeList : CLL<Item> {
    int nCompares = 0;
    int Compare(Item* a, Item* b) override
    {
        ++nCompares;
        return a->iSize - b->iSize;
    }
};

std::vector<int> Sizes(const CLL<Item>& list)
{
    std::vector<int> out;
    for (Item* e = list.pFirst; e; e = e->pNext)
        out.push_back(e->iSize);
    return out;
}
} // namespace

TEST(LinkList, SortIsLargestFirstAndStable)
{
    SizeList list;
    int sizes[] = {5, 9, 9, 1};
    for (int i = 0; i < 4; ++i) {
        Item* e = list.NewTail();
        ASSERT_NE(e, nullptr);
        e->iSize = sizes[i];
        e->iTag = i;
    }
    list.Sort();
    EXPECT_EQ(Sizes(list), (std::vector<int>{9, 9, 5, 1}));
    EXPECT_EQ(list.pFirst->iTag, 1); // the two 9s keep their order
    EXPECT_EQ(list.pFirst->pNext->iTag, 2);
    EXPECT_EQ(list.pLast->iSize, 1);
    EXPECT_EQ(list.nCount, 4);
}
