// Stand-in until the credits land.
#include "Credits.h"

#include "Timer.h"

CCredits* pCredits;

static constexpr float kRollSeconds = 20.0f;

void CCredits::Start()
{
    fStartTime = GetTimeSeconds();
}

bool CCredits::Update()
{
    return GetTimeSeconds() - fStartTime < kRollSeconds;
}
