#pragma once
// The 4096-bucket hash table keyed by a 32-bit word (the shader manager's map
// of shaders by feature flags): djb2 over the key's four bytes.
#include "Types.h"

enum : DWORD {
    HASH_BUCKETS = 4096,
    HASH_BUCKET_MASK = HASH_BUCKETS - 1,
};

struct tagHASHNODE {
    DWORD dwHash;
    DWORD dwBucket; // dwHash & HASH_BUCKET_MASK
    DWORD dwKey;
    void* pValue;
    DWORD dwReserved[3];
    tagHASHNODE* pPrev; // within the bucket
    tagHASHNODE* pNext;
};

struct tagHASHTABLE {
    tagHASHNODE* pBuckets[HASH_BUCKETS];
    tagHASHNODE* pCursor; // where the last look-up stopped
};

// h = 5381, then h = h * 33 + byte for each byte of the key, lowest first.
DWORD HashKey(DWORD dwKey);
inline DWORD HashBucket(DWORD dwHash) { return dwHash & HASH_BUCKET_MASK; }

// Every head and the cursor set to null; the nodes themselves are not touched.
void ClearHashTable(tagHASHTABLE* table);
// Unlinks the node from its bucket and frees it (FreeMemory); returns its successor.
tagHASHNODE* RemoveHashNode(tagHASHTABLE* table, tagHASHNODE* node);
