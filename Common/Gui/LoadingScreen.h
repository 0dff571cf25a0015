#pragma once
// A loading screen drawn as whole frames of its own: a picture, a progress
// bar and the loading text near the top-right corner (this game shows none).

// Draws one frame when the progress picture is loaded.
void DrawLoadingScreen();
// Loads the progress and loading pictures ("loadn" with bAlternate, else
// "loadm"), starts at progress 0 and draws.
void ShowLoadingScreen(int bAlternate);
// The same with the loading picture given by name.
void ShowLoadingScreenFor(const char* szPicture);
// Draws at progress 1 a last time and releases both pictures.
void HideLoadingScreen();

// 0 to 1.
extern float fLoadingProgress;
