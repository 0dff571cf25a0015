// The crash box, shown by a separate run of the program: the crashed
// process itself can no longer talk to the display.
#include <SDL.h>
#include <cstdio>

#include "CrashHandler.h"

int RunCrashBox(const char* szTitle, const char* szText)
{
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, szTitle, szText, nullptr) != 0)
        std::fprintf(stderr, "%s\n", szText);
    return 0;
}
