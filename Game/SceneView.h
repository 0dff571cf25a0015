#pragma once
// The camera and scene view of the 2D scenes, and the table of layout
// resolutions the scene size is chosen from.
#include "MathLib.h"
#include "Types.h"

struct tagVIEW {
    DWORD dwWidth, dwHeight;         // scene size: the chosen resolution entry (layout canvas)
    DWORD dwMenuWidth, dwMenuHeight; // canvas of the menu layouts
    DWORD bPan;                      // dragging pans the camera
    DWORD bZoom;                     // the input zoom drives fScale
    float fScrollSpeed;              // pixels per frame unit of an automatic scroll
    float fZoomMin, fZoomMax;
    float fScale;                    // zoom, saved per profile
    tagVECTOR2 vCenter;              // camera centre as fractions of the scene
    tagVECTOR2 vOrigin;              // top-left of the visible part: centre - 0.5 / scale
    tagVECTOR2 vScroll;              // target of an automatic scroll; (0, 0) = none
    float fCenterMinX, fCenterMaxX, fCenterMinY, fCenterMaxY;
    tagRECT rcSafe;                  // the centred 4:3 part of the scene, in scene pixels
    char szResolution[8];            // folder of the chosen entry, e.g. "0640"
    float fReserved[6];
};
static_assert(sizeof(tagVIEW) == 128);

// The game's view.
extern tagVIEW cv;

struct tagRESOLUTION {
    DWORD bEnabled;
    DWORD dwWidth, dwHeight;
    char szName[8]; // layout folder
};
static_assert(sizeof(tagRESOLUTION) == 20);

enum { NUM_RESOLUTIONS = 7 };

// From "0480" to "1536"; only "0640" is enabled at start.
extern tagRESOLUTION Resolutions[NUM_RESOLUTIONS];

// Puts the table back as it is at start (tests, a second start).
void ResetResolutions();
