#pragma once
// The match-3 bonus board (stand-in: the base scene until the board lands;
// it loads no block kinds, so it is never offered).
#include "Level2D.h"

class CMatch3 : public CLevel2D {
public:
    CMatch3() : nBlockKinds(0) {}
    DWORD nBlockKinds;
};

extern CMatch3* pMatch3;
