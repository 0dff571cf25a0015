#pragma once
// The game's cheat entries of the debug menu.
void AddCheats();
// A message box's result callback: the confirmation sound.
void PlaySelectSound(int iResult);
