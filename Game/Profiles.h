#pragma once
// The three player profiles and their dialog (stand-in until the game start
// lands: the dialog never opens).

// Opens and runs the dialog until it has closed; false without its file.
bool RunProfileDialog();
void DestroyProfileDialog();
