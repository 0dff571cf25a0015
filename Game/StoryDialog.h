#pragma once
// The story dialogs: conversations between characters over a scene.
#include "Level2D.h"

class CDialog : public CLevel2D {
public:
    // Opens the level's conversation after a win; whether one opened.
    int StartWon();
};

extern CDialog* pDialog;
