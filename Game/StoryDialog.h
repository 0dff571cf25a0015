#pragma once
// The story dialogs: conversations between characters over a scene.
#include "Level2D.h"

class CDialog : public CLevel2D {
public:
    CDialog() : dwShowState(0) {}
    // Opens the level's conversation before play; whether one opened.
    int StartIntro();
    // Opens the level's conversation after a win; whether one opened.
    int StartWon();

    DWORD dwShowState; // not 0 while a conversation is shown
};

extern CDialog* pDialog;
