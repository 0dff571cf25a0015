#pragma once
// A full-screen video before the game starts (this game plays none).

// Plays "<asset folder><name>.mp4" until it ends, the program quits, a pointer
// press or a shell key arrives or Escape, Enter or Space is down; the game
// clock stands meanwhile. 1 when the video opened.
int PlayIntroVideo(const char* szName);
