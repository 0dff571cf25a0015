/*
 * Pins the hash of a DWORD key to known numbers, then checks clearing a table and unlinking nodes
 * from a bucket chain. The second test builds its three nodes by hand, so it depends on the field
 * order of tagHASHNODE and on AllocMemory as the source of nodes that RemoveHashNode may free.
 */
#include <gtest/gtest.h>

#include "HashTable.h"
#include "Memory.h"

TEST(HashTable, KeysHashByteWiseFromTheLowestByte)
{
    // Each byte step multiplies by 33, so the lowest byte ends with weight 33^3 = 35937 and the
    // highest with weight 1. The bucket is the low 12 bits of the hash: key 0x40000000 adds 64 to
    // both, taking bucket 3973 to 4037.
    struct Case {
        DWORD dwKey, dwHash, dwBucket;
    } cases[] = {
        {0x00000000, 2086473605u, 3973},
        {0x40000000, 2086473669u, 4037}, // only the last byte added differs
        {0x00000001, 2086473605u + 35937u, (2086473605u + 35937u) & 0xFFF},
        {0xFFFFFFFF, 2086473605u + 255u * (35937u + 1089u + 33u + 1u), (2086473605u + 255u * 37060u) & 0xFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HashKey(c.dwKey), c.dwHash) << std::hex << c.dwKey;
        EXPECT_EQ(HashBucket(HashKey(c.dwKey)), c.dwBucket) << std::hex << c.dwKey;
    }
}

TEST(HashTable, RemovingANodeRelinksItsBucket)
{
    // Static storage starts zeroed, so junk pointers go in first; otherwise ClearHashTable could
    // do nothing and still pass.
    static tagHASHTABLE table;
    for (tagHASHNODE*& head : table.pBuckets)
        head = (tagHASHNODE*)&table; // not yet cleared
    table.pCursor = (tagHASHNODE*)&table;
    ClearHashTable(&table);
    for (tagHASHNODE* head : table.pBuckets)
        ASSERT_EQ(head, nullptr);
    EXPECT_EQ(table.pCursor, nullptr);

    // One bucket holding n[0] -> n[1] -> n[2].
    const DWORD bucket = HashBucket(HashKey(7));
    tagHASHNODE* n[3];
    for (int i = 2; i >= 0; --i) {
        n[i] = (tagHASHNODE*)AllocMemory(sizeof(tagHASHNODE));
        ASSERT_NE(n[i], nullptr);
        *n[i] = tagHASHNODE{HashKey(7), bucket, 7, nullptr, {}, nullptr, table.pBuckets[bucket]};
        if (table.pBuckets[bucket])
            table.pBuckets[bucket]->pPrev = n[i];
        table.pBuckets[bucket] = n[i];
    }
    table.pCursor = n[1];

    EXPECT_EQ(RemoveHashNode(&table, n[1]), n[2]) << "middle";
    EXPECT_EQ(n[0]->pNext, n[2]);
    EXPECT_EQ(n[2]->pPrev, n[0]);
    EXPECT_EQ(table.pCursor, nullptr) << "the cursor does not keep a freed node";
    EXPECT_EQ(RemoveHashNode(&table, n[0]), n[2]) << "head";
    EXPECT_EQ(table.pBuckets[bucket], n[2]);
    EXPECT_EQ(n[2]->pPrev, nullptr);
    EXPECT_EQ(RemoveHashNode(&table, n[2]), nullptr) << "last";
    EXPECT_EQ(table.pBuckets[bucket], nullptr);
    EXPECT_EQ(RemoveHashNode(&table, nullptr), nullptr);
}
