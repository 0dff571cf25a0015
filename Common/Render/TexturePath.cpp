/*
 * Finds the extension in one forward pass, with each separator discarding the dot found so far.
 */
#include "TexturePath.h"

const char* FindExtension(const char* szPath)
{
    if (!szPath)
        return nullptr;
    const char* dot = nullptr;
    for (const char* p = szPath; *p; ++p) {
        if (*p == '/' || *p == '\\')
            dot = nullptr;
        else if (*p == '.')
            dot = p;
    }
    return dot;
}
