#include "Actor.h"

CActor::CActor()
    : vPosition{0, 0, 0, 1}, vRotation{0, 0, 0, 1}, vScale{1, 1, 1}, fScale(1.0f), fTime(0), dwFlags(0)
{
    SetIdentityMatrix(mWorld);
}
