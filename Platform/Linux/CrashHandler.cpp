// Placeholder until the crash handler itself is built: nothing is installed.
#include "CrashHandler.h"

void InstallCrashHandler()
{
}

void RemoveCrashHandler()
{
}
