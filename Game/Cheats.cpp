// Stub until the cheats are built: the debug menu gets no game entries.
#include "Cheats.h"

void AddCheats()
{
}
