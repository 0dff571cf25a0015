#pragma once
// The game's cheat entries of the debug menu.
void AddCheats();
