#pragma once
// Bytes as lower-case hex digits, for comparing digests and keys with
// published vectors and tool output.
#include <cstddef>
#include <string>

#include "Types.h"

inline std::string HexText(const BYTE* p, size_t n)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += kDigits[p[i] >> 4];
        s += kDigits[p[i] & 15];
    }
    return s;
}
