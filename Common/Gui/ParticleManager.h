#pragma once
// The one owner of every live particle emitter.
#include "LinkList.h"
#include "Types.h"

class CEmitter;
class CSnow;
class CRain;
class CFog;
class CSingleEmitter;
struct tagITEXINFO;
struct tagVTXBUFFER;

class CParticleManager {
public:
    CParticleManager();
    ~CParticleManager();

    CSnow* AddSnow(tagITEXINFO* pTexture);
    CRain* AddRain(tagITEXINFO* pTexture);
    CFog* AddFog(tagITEXINFO* pTexture);
    CSingleEmitter* AddSingle(tagITEXINFO* pTexture);
    void Remove(CEmitter* pEmitter);
    int Contains(const CEmitter* pEmitter) const;
    void Clear();
    void Update();
    void RenderAll();
    void RenderOne(CEmitter* pEmitter);

    tagITEXINFO* pTextures[8];
    tagVTXBUFFER* pBuffer;
    CLL<CEmitter>* pEmitters;
    int iCursor;

    CParticleManager(const CParticleManager&) = delete;
    CParticleManager& operator=(const CParticleManager&) = delete;
};

extern CParticleManager* pParticleManager;
