#include "Actor.h"

#include "Memory.h"

CActor::CActor()
    : vPosition{0, 0, 0, 1}, vRotation{0, 0, 0, 1}, vScale{1, 1, 1}, fScale(1.0f), fTime(0), dwFlags(0),
      iModelType(MODEL_NONE), pModel(nullptr)
{
    SetIdentityMatrix(mWorld);
}

void FreeM3sModel(tagM3SMODEL* pModel)
{
    if (!pModel)
        return;
    FreeMemory(pModel->pFirstNode);
    FreeMemory(pModel);
}
