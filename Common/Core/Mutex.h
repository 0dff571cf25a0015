#pragma once
// The allocator's lock. Constant-initialised and trivially destructible, so it
// already works for static constructors of other files and still works for
// their destructors at exit.
#include <mutex>
#include <type_traits>

class CMutex {
public:
    constexpr CMutex() = default;

    // Waits without time-out, then counts one allocator call.
    void Lock();
    void Unlock();

    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

private:
    std::mutex hMutex;
};

static_assert(std::is_trivially_destructible_v<CMutex>);
