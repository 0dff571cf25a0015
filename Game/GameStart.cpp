// Stubs until the game's start-up is built.
#include "GameStart.h"

int InitGame()
{
    return 1;
}

void ShutdownGame()
{
}
