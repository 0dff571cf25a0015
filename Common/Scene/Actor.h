#pragma once
// CActor: one placed instance of a 3D model. Only the transform that the
// camera's follow modes read is here so far; models, animation and drawing
// come with the actor code itself.
#include "MathLib.h"
#include "Types.h"

class CActor {
public:
    CActor();

    tagVECTOR4 vPosition; // w = 1
    tagVECTOR4 vRotation; // Euler angles x, y, z; w = 1
    tagVECTOR3 vScale;    // per axis
    float fScale;         // multiplies all three axes
    float fTime;
    DWORD dwFlags;
    // Position, rotation and scale composed; the actor's update builds it.
    tagMATRIX mWorld;

    CActor(const CActor&) = delete;
    CActor& operator=(const CActor&) = delete;
};
