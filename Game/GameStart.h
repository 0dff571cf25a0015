#pragma once
// The game's start-up and shut-down.
int InitGame();
void ShutdownGame();
