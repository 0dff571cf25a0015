#include <unistd.h>

#include "MetaData.h"

bool GetProgramPath(char* szPath, size_t cap)
{
    if (!szPath || cap < 2)
        return false;
    ssize_t n = readlink("/proc/self/exe", szPath, cap - 1);
    // A path that filled the buffer may have been cut.
    if (n <= 0 || (size_t)n >= cap - 1)
        return false;
    szPath[n] = 0;
    return true;
}
