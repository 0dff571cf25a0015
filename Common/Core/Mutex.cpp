/*
 * Wraps a non-recursive std::mutex: a thread holding it must not Lock again.
 */
#include "Mutex.h"

#include "Memory.h"

void CMutex::Lock()
{
    hMutex.lock();
    ++iAllocCount;
}

void CMutex::Unlock()
{
    hMutex.unlock();
}
