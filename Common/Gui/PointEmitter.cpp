// Stand-in until the particle effects land: keeps its settings, makes no particles.
#include "PointEmitter.h"

int CSingleEmitter::CreateAmbient(tagVTXBUFFER* pVB, tagITEXINFO* pTex)
{
    pBuffer = pVB;
    pTexture = pTex;
    iPass = 2;
    return 1;
}

void CSingleEmitter::Release() {}

int CSingleEmitter::Update() { return 0; }

int CSingleEmitter::Render(int*) { return 1; }
