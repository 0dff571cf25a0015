/*
 * Holds the one manager record and can put its limits, statistics and region lists back to their
 * start values; the tracking calls are stubs that keep nothing and answer zero.
 */
#include "MemoryManager.h"

#include "RegionList.h"

constinit CMemoryManager MemoryManager;

static_assert(std::is_trivially_destructible_v<CMemoryManager>);

void CMemoryManager::Init()
{
    dwLimitA = dwLimitB = 0x20000000;
    for (DWORD& w : dwStats)
        w = 0;
    RegionList.Reset();
}

const CMemoryManager* GetMemoryStats()
{
    return &MemoryManager;
}

int iTrackedMemory = 0;
int iTrackingMark = -1;

void ResetMemoryTracking(int, DWORD) {}

void DumpMemoryTracking() {}

void GetMemoryTracking(int* pTotal, int* pMark)
{
    if (pTotal)
        *pTotal = 0;
    if (pMark)
        *pMark = 0;
}

const DWORD* GetMemoryTrackingInfo()
{
    static const DWORD dwZero = 0;
    // Static storage keeps the returned pointer valid after the call.
    return &dwZero;
}
