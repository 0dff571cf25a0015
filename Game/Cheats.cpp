// Stub until the cheats are built: the debug menu gets no game entries.
#include "Cheats.h"

#include "GameConfig.h"

void AddCheats()
{
}

void PlaySelectSound(int)
{
    PlaySfx(pSfxSelect);
}
