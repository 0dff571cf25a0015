/*
 * Exercises two doubly linked lists: CLL, whose elements carry their own links, and CLinkList,
 * which wraps plain data pointers in nodes. Both take their sort order from an overridden Compare.
 * The tests build a short list, change it, and turn it into a vector for comparison; the Tags and
 * Values helpers also walk backwards and check the count, so a broken link shows up after the
 * operation that caused it. Ownership is the main rule: Remove deletes what it takes out, Unlink
 * hands it to the caller, and the data behind a CLinkList node is left alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "LinkList.h"

namespace {
// CLL links elements through their own pPrev and pNext, so an element type must have both. iSize
// is the sort key; iTag records the starting position, which tells equal sizes apart.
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
        // A positive result means that a belongs before b, so larger sizes come first.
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
    // After an exchange the pass goes on behind the exchanged pair. 5 9 9 1 becomes 9 5 9 1 in the
    // first pass and 9 9 5 1 in the second; the third finds nothing to exchange and ends the sort.
    list.Sort();
    EXPECT_EQ(Sizes(list), (std::vector<int>{9, 9, 5, 1}));
    EXPECT_EQ(list.pFirst->iTag, 1); // the two 9s keep their order
    EXPECT_EQ(list.pFirst->pNext->iTag, 2);
    EXPECT_EQ(list.pLast->iSize, 1);
    EXPECT_EQ(list.nCount, 4);
    // Three passes: (5,9) (9,1); (9,5) (5,9); (9,9) (9,5) (5,1).
    EXPECT_EQ(list.nCompares, 7);
}

namespace {
struct ZeroList : CLL<Item> {
    int nCompares = 0;
    int Compare(Item*, Item*) override
    {
        ++nCompares;
        // Zero must not cause an exchange. If it did, every pass would change the list and the
        // sort would find no end.
        return 0;
    }
};

// Contains expectations of its own, so a call checks the back links and nCount besides returning
// the tags.
std::vector<int> Tags(const CLL<Item>& list)
{
    std::vector<int> out;
    for (Item* e = list.pFirst; e; e = e->pNext)
        out.push_back(e->iTag);
    // Walking back must give the same elements.
    std::vector<int> back;
    for (Item* e = list.pLast; e; e = e->pPrev)
        back.insert(back.begin(), e->iTag);
    EXPECT_EQ(out, back) << "next and previous links disagree";
    EXPECT_EQ((int)out.size(), list.nCount);
    return out;
}

// Tags run from 0 to n - 1 and so equal the starting index. ASSERT_NE needs a void function and
// leaves just this one: after a failure the calling test goes on with a shorter list.
template <typename L> void Fill(L& list, int n)
{
    for (int i = 0; i < n; ++i) {
        Item* e = list.NewTail();
        ASSERT_NE(e, nullptr);
        e->iTag = i;
    }
}
} // namespace

TEST(LinkList, SortWithNoPreferenceMakesOnePassAndMovesNothing)
{
    ZeroList list;
    Fill(list, 5);
    list.Sort();
    EXPECT_EQ(list.nCompares, 4);
    EXPECT_EQ(Tags(list), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(LinkList, RemovalAtTheEndsKeepsFirstLastAndCount)
{
    // The cases take out the sole, first, middle and last element, since each needs different ends
    // or neighbours mended.
    struct Case {
        int nItems;
        int iRemove;
        std::vector<int> expected;
    } cases[] = {
        {1, 0, {}},
        {3, 0, {1, 2}},
        {3, 1, {0, 2}},
        {3, 2, {0, 1}},
    };
    for (const Case& c : cases) {
        CLL<Item> list;
        Fill(list, c.nItems);
        Item* victim = list.GetAt(c.iRemove);
        // Must be read before Remove, which deletes the victim.
        Item* next = victim->pNext;
        EXPECT_EQ(list.Remove(victim), next);
        EXPECT_EQ(Tags(list), c.expected) << c.nItems << " remove " << c.iRemove;
        if (c.expected.empty()) {
            EXPECT_EQ(list.pFirst, nullptr);
            EXPECT_EQ(list.pLast, nullptr);
        }
    }
    CLL<Item> list;
    EXPECT_EQ(list.Remove(nullptr), nullptr);
    EXPECT_EQ(list.Unlink(nullptr), nullptr);
    EXPECT_EQ(list.AddTail(nullptr), nullptr);
}

TEST(LinkList, GetAtOutsideTheListIsNull)
{
    CLL<Item> list;
    Fill(list, 3);
    const int indices[] = {-1, 0, 2, 3, 100};
    for (int i : indices) {
        Item* e = list.GetAt(i);
        // A null element is turned into -1, which equals no valid index, so the check fails
        // without touching the pointer.
        if (i >= 0 && i < 3)
            EXPECT_EQ(e ? e->iTag : -1, i);
        else
            EXPECT_EQ(e, nullptr) << i;
    }
}

TEST(LinkList, MoveAfterAndInsertBefore)
{
    struct Case {
        int iMove, iTarget; // -1: null
        std::vector<int> expected;
    } cases[] = {
        {2, 1, {0, 1, 2, 3}}, // after its own predecessor: unchanged
        {2, 2, {0, 1, 2, 3}}, // after itself: unchanged
        {0, 3, {1, 2, 3, 0}}, // to the end
        {3, 0, {0, 3, 1, 2}},
        {1, -1, {0, 1, 2, 3}},
        {-1, 1, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        CLL<Item> list;
        Fill(list, 4);
        // A negative index stands for a null argument, and a null on either side must leave the
        // list as it was.
        Item* e = c.iMove < 0 ? nullptr : list.GetAt(c.iMove);
        Item* t = c.iTarget < 0 ? nullptr : list.GetAt(c.iTarget);
        list.MoveAfter(e, t);
        EXPECT_EQ(Tags(list), c.expected) << c.iMove << " after " << c.iTarget;
    }

    CLL<Item> list;
    Fill(list, 2);
    Item* e = new Item;
    ASSERT_NE(e, nullptr);
    e->iTag = 9;
    // From here the list owns the element and will delete it. With a null target, as for f below,
    // the element goes to the end.
    EXPECT_EQ(list.InsertBefore(e, list.pFirst), e);
    Item* f = new Item;
    ASSERT_NE(f, nullptr);
    f->iTag = 8;
    EXPECT_EQ(list.InsertBefore(f, nullptr), f);
    EXPECT_EQ(Tags(list), (std::vector<int>{9, 0, 1, 8}));
    Item* g = list.GetAt(2);
    // In 9 0 1 8 the element at index 2 is tag 1, and Unlink returns its follower, f. The element
    // is still alive, so the test deletes it itself.
    EXPECT_EQ(list.Unlink(g), f);
    delete g;
    EXPECT_EQ(Tags(list), (std::vector<int>{9, 0, 8}));
}

namespace {
int g_nDestroyed;

struct Base {
    // The list deletes through Base pointers. Without a virtual destructor here, Derived's would
    // not be reached and the delete would be undefined.
    virtual ~Base() = default;
    Base* pPrev = nullptr;
    Base* pNext = nullptr;
};

struct Derived : Base {
    ~Derived() override { ++g_nDestroyed; }
};
} // namespace

TEST(LinkList, ElementsAreDeletedThroughTheirVirtualDestructor)
{
    g_nDestroyed = 0;
    {
        // The inner scope ends the list's life before the final count: one element goes by Remove,
        // the other two by the destructor.
        CLL<Base> list;
        for (int i = 0; i < 3; ++i) {
            Derived* d = new Derived;
            ASSERT_NE(d, nullptr);
            list.AddTail(d);
        }
        list.Remove(list.pFirst);
        EXPECT_EQ(g_nDestroyed, 1);
    }
    EXPECT_EQ(g_nDestroyed, 3) << "the list's destructor deletes the rest";

    CLL<_CLLE<char*>> names;
    _CLLE<char*>* e = names.NewTail();
    ASSERT_NE(e, nullptr);
    // A new element starts with a null value, not with leftover memory.
    EXPECT_EQ(e->Value, nullptr);
    EXPECT_EQ(names.pLast, e);
}

namespace {
// Data pointers at ints; the larger int sorts first.
struct IntList : CLinkList {
    // The cast holds because the data pointers put into this list point at ints.
    int Compare(tagLLNODE* a, tagLLNODE* b) override { return *(int*)a->pData - *(int*)b->pData; }
};

std::vector<int> Values(const CLinkList& list)
{
    std::vector<int> out;
    for (tagLLNODE* n = list.pFirst; n; n = n->pNext)
        out.push_back(*(int*)n->pData);
    std::vector<int> back;
    for (tagLLNODE* n = list.pLast; n; n = n->pPrev)
        back.insert(back.begin(), *(int*)n->pData);
    EXPECT_EQ(out, back) << "next and previous links disagree";
    EXPECT_EQ((int)out.size(), list.nCount);
    return out;
}
} // namespace

TEST(LinkList, UntypedListOwnsItsNodesButNotTheData)
{
    // Declared before the list, so the data outlives the nodes pointing at it. v[5] is not added
    // and serves the failed search.
    int v[6] = {0, 1, 2, 3, 4, 5};
    IntList list;
    // The steps give 1, then 1 3, then 0 1 3, then 0 1 3 4, then 0 1 2 3 4. A null node means the
    // end for InsertAfter and InsertBefore alike.
    tagLLNODE* n1 = list.AddTail(&v[1]);
    list.InsertAfter(nullptr, &v[3]);            // appends
    tagLLNODE* n0 = list.InsertBefore(n1, &v[0]);
    list.InsertBefore(nullptr, &v[4]);            // appends
    list.InsertAfter(n1, &v[2]);
    ASSERT_NE(n0, nullptr);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(list.Find(&v[2]), n1->pNext);
    EXPECT_EQ(list.Find(&v[5]), nullptr);

    EXPECT_EQ(list.Remove(n0), n1) << "first";
    EXPECT_EQ(list.Remove(list.pLast), nullptr) << "last";
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(v[0], 0) << "the data is left alone";

    // Turns 1 2 3 into 2 3 1. The two calls after it, onto itself and with a null node, change
    // nothing.
    list.MoveAfter(n1, list.pLast);
    list.MoveAfter(n1, n1);
    list.MoveAfter(nullptr, n1);
    EXPECT_EQ(Values(list), (std::vector<int>{2, 3, 1}));
    list.Sort();
    EXPECT_EQ(Values(list), (std::vector<int>{3, 2, 1}));

    tagLLNODE* mid = list.pFirst->pNext;
    // As with CLL, an unlinked node belongs to the caller, who must delete it.
    EXPECT_EQ(list.Unlink(mid), list.pLast);
    delete mid;
    EXPECT_EQ(list.Remove(nullptr), nullptr);
    list.RemoveAll();
    EXPECT_EQ(list.pFirst, nullptr);
    EXPECT_EQ(list.pLast, nullptr);
    EXPECT_EQ(list.nCount, 0);
}
