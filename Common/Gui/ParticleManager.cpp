// Stand-in until the particle effects land: a list of emitters, nothing drawn.
#include "ParticleManager.h"

#include "PointEmitter.h"
#include "WeatherEmitters.h"

CParticleManager* pParticleManager = nullptr;

CParticleManager::CParticleManager() : pTextures(), pBuffer(nullptr), pEmitters(new CLL<CEmitter>), iCursor(0) {}

CParticleManager::~CParticleManager()
{
    Clear();
    delete pEmitters;
}

template <typename T> static T* AddAmbient(CLL<CEmitter>* pList, tagVTXBUFFER* pBuffer, tagITEXINFO* pTexture)
{
    T* e = pList ? new T() : nullptr;
    if (!e)
        return nullptr;
    e->CreateAmbient(pBuffer, pTexture);
    pList->AddTail(e);
    return e;
}

CSnow* CParticleManager::AddSnow(tagITEXINFO* t) { return AddAmbient<CSnow>(pEmitters, pBuffer, t); }
CRain* CParticleManager::AddRain(tagITEXINFO* t) { return AddAmbient<CRain>(pEmitters, pBuffer, t); }
CFog* CParticleManager::AddFog(tagITEXINFO* t) { return AddAmbient<CFog>(pEmitters, pBuffer, t); }
CSingleEmitter* CParticleManager::AddSingle(tagITEXINFO* t) { return AddAmbient<CSingleEmitter>(pEmitters, pBuffer, t); }

void CParticleManager::Remove(CEmitter* e)
{
    if (!e || !Contains(e))
        return;
    e->Release();
    pEmitters->Remove(e);
}

int CParticleManager::Contains(const CEmitter* e) const
{
    for (CEmitter* p = pEmitters ? pEmitters->pFirst : nullptr; p; p = p->pNext)
        if (p == e)
            return 1;
    return 0;
}

void CParticleManager::Clear()
{
    while (pEmitters && pEmitters->pFirst)
        Remove(pEmitters->pFirst);
}

void CParticleManager::Update() {}
void CParticleManager::RenderAll() {}
void CParticleManager::RenderOne(CEmitter*) {}
