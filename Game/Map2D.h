#pragma once
// The scene map (stand-in: the base scene until the map lands).
#include "Level2D.h"
#include "SceneView.h"

class CMap2D : public CLevel2D {
public:
    CMap2D() : bFirstStart(0), bViewSwapped(0), View(), SavedView() {}
    // The map's own pan and zoom in cv while it is shown, the game's kept.
    void EnterView();
    void LeaveView();

    DWORD bFirstStart;
    DWORD bViewSwapped;
    tagVIEW View;
    tagVIEW SavedView;
};

extern CMap2D* pMap;
