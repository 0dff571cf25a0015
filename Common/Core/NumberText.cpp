/*
 * Parses in 64 bits with strtoll and strtoull, then clamps to the 32-bit result; an end pointer
 * that has not moved means no number.
 */
#include "NumberText.h"

#include <climits>
#include <cstdlib>

bool ParseDecimal(const char* szText, int* piValue)
{
    if (!szText)
        return false;
    char* szEnd = nullptr;
    long long v = strtoll(szText, &szEnd, 10);
    if (szEnd == szText)
        return false;
    // 3000000000 still fits in v and becomes 2147483647 here.
    if (v > INT_MAX)
        v = INT_MAX;
    if (v < INT_MIN)
        v = INT_MIN;
    *piValue = (int)v;
    return true;
}

bool ParseHex(const char* szText, DWORD* pdwValue)
{
    if (!szText)
        return false;
    char* szEnd = nullptr;
    unsigned long long v = strtoull(szText, &szEnd, 16);
    if (szEnd == szText)
        return false;
    *pdwValue = v > 0xFFFFFFFFull ? 0xFFFFFFFFu : (DWORD)v;
    return true;
}
