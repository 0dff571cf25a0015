#pragma once
// The memory manager record (two limits, a statistics block and the
// allocator's lock) and the memory-tracking stubs the debug menu resets.
#include "Mutex.h"
#include "Types.h"

class CMemoryManager {
public:
    // Constant-initialised and never destroyed: its lock serves every
    // allocation, including those of other files' static constructors and
    // destructors. The region allocator starts empty the same way.
    constexpr CMemoryManager() = default;

    // Both limits back to 512 MiB, statistics zeroed, region allocator reset.
    void Init();

    DWORD dwLimitA = 0x20000000;
    DWORD dwLimitB = 0x20000000;
    DWORD dwStats[6] = {}; // nothing in the engine changes them
    CMutex Mutex;

    CMemoryManager(const CMemoryManager&) = delete;
    CMemoryManager& operator=(const CMemoryManager&) = delete;
};

extern constinit CMemoryManager MemoryManager;

// The manager record, read by the statistics overlay.
const CMemoryManager* GetMemoryStats();

// Memory tracking: nothing reads these words; the debug menu sets them back to
// 0 and -1 and calls ResetMemoryTracking(1, 0).
extern int iTrackedMemory;
extern int iTrackingMark;
void ResetMemoryTracking(int iOn, DWORD dwFlags);
void DumpMemoryTracking();
void GetMemoryTracking(int* pTotal, int* pMark);
const DWORD* GetMemoryTrackingInfo();
