#pragma once
// The configurable point emitter: particles born at a position with a
// velocity, gravity, spread, colour range and fade curve.
#include "Emitter.h"

struct tagSPARTICLE {
    tagVECTOR4 vPos;
    tagVECTOR4 vVelocity;
    tagCOLOR Color;
    float fSize;
    float fAge;
    tagSPARTICLE* pPrev;
    tagSPARTICLE* pNext;
};

class CSingleEmitter : public CEmitter {
public:
    int CreateAmbient(tagVTXBUFFER* pBuffer, tagITEXINFO* pTexture) override;
    void Release() override;
    int Update() override;
    int Render(int* pCursor) override;

    tagVECTOR4 vPos = {0, 0, 0, 1};
    tagVECTOR4 vVelocity = {0, 0, 0, 1};
    tagVECTOR4 vGravity = {0, 0, 0, 1};
    tagVECTOR4 vSpread = {0, 0, 0, 1};
    tagCOLOR cBeg = {};
    tagCOLOR cEnd = {};
    float fSize = 1.0f;
    float fDecay = 0.1f;
    float fDecayCurve = 2.0f;
    float fRate = 1.0f;
    float fAccum = 0.0f;
    int bEmitting = 1;
    int bFrozen = 0;
    tagVTXBUFFER* pBuffer = nullptr;
    tagITEXINFO* pTexture = nullptr;
};
