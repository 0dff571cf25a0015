#pragma once
// CActor: one placed instance of a 3D model. Only the transform that the
// camera's follow modes read and the model fields that the actor sparks read
// are here so far; loading, animation and drawing come with the actor code.
#include "MathLib.h"
#include "Types.h"

// CActor::iModelType: the format the model was loaded from.
enum : int {
    MODEL_NONE = 0,
    MODEL_M3S = 5,
};

// One part of a ".m3s" model: a matrix per animation frame.
struct tagM3SNODE {
    tagMATRIX* pMatrices;
    tagM3SNODE* pNext; // null for the last
};

// A loaded ".m3s" model, shared between actors by reference count.
struct tagM3SMODEL {
    float fFrameTime; // time units per frame
    DWORD dwFrameCount;
    tagM3SNODE* pFirstNode; // the nodes in one block
    DWORD dwRefCount;
};

// Frees the model's node block and the record.
void FreeM3sModel(tagM3SMODEL* pModel);

class CActor {
public:
    CActor();

    tagVECTOR4 vPosition; // w = 1
    tagVECTOR4 vRotation; // Euler angles x, y, z; w = 1
    tagVECTOR3 vScale;    // per axis
    float fScale;         // multiplies all three axes
    float fTime;
    DWORD dwFlags;
    int iModelType; // MODEL_*
    void* pModel;   // the shared record of that format
    // Position, rotation and scale composed; the actor's update builds it.
    tagMATRIX mWorld;

    CActor(const CActor&) = delete;
    CActor& operator=(const CActor&) = delete;
};
