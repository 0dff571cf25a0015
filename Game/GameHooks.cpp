// Stubs until the game's hooks are built: no command file, no resolution
// choice, texts are their keys.
#include "GameHooks.h"

const char* ReadCmdFile()
{
    return nullptr;
}

void ReadLanguages()
{
}

void ChooseResolution(DWORD, DWORD, float)
{
}

void ResizeScenes(DWORD, DWORD, float)
{
}

void ToggleFullscreen()
{
}

const char* GetText(const char* szKey, int)
{
    return szKey;
}

int ConfigureApp()
{
    return 1;
}
