#pragma once
// The debug menu.
void UpdateDebugMenu();
