#pragma once
// The scene map: every scene's marker on one large picture, with its own pan
// and zoom kept apart from the hidden-object scenes' camera.
#include "Level2D.h"
#include "SceneView.h"

class CMap2D : public CLevel2D {
public:
    CMap2D();

    // The map's own view into cv while it is shown, the game's kept aside.
    void EnterView();
    void LeaveView();

    void Start() override;
    void Update() override;
    void Render() override;

    DWORD bFirstStart;  // the camera has been centred on the next scene once
    DWORD bViewSwapped;
    tagVIEW View;       // the map's own
    tagVIEW SavedView;  // the game's, while the map's is in cv
};

// The scene number of a marker element ("map_" and a number, "completed" but
// not "not_completed"); 0 for any other element.
int MapMarkerNumber(const tagELEMENT& e);

extern CMap2D* pMap;
