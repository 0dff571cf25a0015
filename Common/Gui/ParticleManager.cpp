/*
 * Keeps the live emitters in one linked list and drives them. The Add functions create an emitter,
 * give it the shared vertex buffer and append it; Update advances the active ones, and RenderAll
 * or RenderOne draws them between saving and restoring the render state. Both updating and
 * rendering delete an auto-delete emitter as soon as its own call returns 0, so a pointer from an
 * Add function can go stale after either. Emitters drawn in turn share the buffer through iCursor,
 * which starts at 0 in each render call.
 */
#include "ParticleManager.h"

#include "BurstEmitters.h"
#include "Lighting.h"
#include "PointEmitter.h"
#include "RenderState.h"
#include "StringUtil.h"
#include "Texture.h"
#include "VertexBuffer.h"
#include "WeatherEmitters.h"

CParticleManager* pParticleManager = nullptr;

CParticleManager::CParticleManager() : pTextures{}, iCursor(0)
{
    pVB = CreateParticleBuffer(PARTICLE_QUADS);
    pEmitters = new CLL<CEmitter>();
    for (int i = 0; i < PARTICLE_TEXTURES; ++i) {
        char szName[32];
        StrFormat(szName, sizeof szName, "data/res/tex/particle%02d", i + 1);
        pTextures[i] = LoadTexture(szName, PARTICLE_TEXTURE_FLAGS);
    }
}

CParticleManager::~CParticleManager()
{
    // Emitters go first, since they were given the shared buffer when they were created.
    Clear();
    delete pEmitters;
    pEmitters = nullptr;
    for (int i = PARTICLE_TEXTURES - 1; i >= 0; --i)
        ReleaseAndClear(pTextures[i]);
    FreeVertexBuffer(pVB);
    pVB = nullptr;
}

// Takes ownership: the emitter ends up either in the list or deleted, so the Add functions never
// have to clean up after a null result.
template <typename T> T* CParticleManager::Adopt(T* pEmitter)
{
    if (!pEmitter)
        return nullptr;
    if (!pEmitters) {
        pEmitter->Release();
        delete pEmitter;
        return nullptr;
    }
    pEmitters->AddTail(pEmitter);
    return pEmitter;
}

template <typename T> T* CParticleManager::AddAmbient(tagITEXINFO* pTexture)
{
    auto* e = new T();
    if (e)
        e->CreateAmbient(pVB, pTexture);
    return Adopt(e);
}

template <typename T> T* CParticleManager::AddAt(tagITEXINFO* pTexture, const tagVECTOR4& vPosition)
{
    auto* e = new T();
    if (e)
        e->CreateAt(pVB, pTexture, vPosition);
    return Adopt(e);
}

CSnow* CParticleManager::AddSnow(tagITEXINFO* pTexture) { return AddAmbient<CSnow>(pTexture); }
CRain* CParticleManager::AddRain(tagITEXINFO* pTexture) { return AddAmbient<CRain>(pTexture); }
CFog* CParticleManager::AddFog(tagITEXINFO* pTexture) { return AddAmbient<CFog>(pTexture); }
CSingleEmitter* CParticleManager::AddSingle(tagITEXINFO* pTexture) { return AddAmbient<CSingleEmitter>(pTexture); }

CBonusEmitter* CParticleManager::AddBonus(tagITEXINFO* pTexture, const tagVECTOR4& vPosition)
{
    return AddAt<CBonusEmitter>(pTexture, vPosition);
}

CExpl1* CParticleManager::AddExpl1(tagITEXINFO* pTexture, const tagVECTOR4& vPosition)
{
    return AddAt<CExpl1>(pTexture, vPosition);
}

CExpl2* CParticleManager::AddExpl2(tagITEXINFO* pTexture, const tagVECTOR4& vPosition)
{
    return AddAt<CExpl2>(pTexture, vPosition);
}

CExpl3* CParticleManager::AddExpl3(tagITEXINFO* pTexture, const tagVECTOR4& vPosition)
{
    return AddAt<CExpl3>(pTexture, vPosition);
}

CExpl4* CParticleManager::AddExpl4(tagITEXINFO* pTexture, const tagVECTOR4& vPosition)
{
    return AddAt<CExpl4>(pTexture, vPosition);
}

CActorExpl* CParticleManager::AddActorExpl(tagITEXINFO* pTexture, CActor* pActor, int iFlag)
{
    auto* e = new CActorExpl();
    if (e)
        e->CreateForActor(pVB, pTexture, pActor, iFlag);
    return Adopt(e);
}

CStarRing* CParticleManager::AddStarRing(tagITEXINFO* pTexture, const tagVECTOR4& vPosition, float fRadius)
{
    auto* e = new CStarRing();
    if (e)
        e->CreateRing(pVB, pTexture, vPosition, fRadius);
    return Adopt(e);
}

// Needs a non-null emitter that is in the list. Release may run a second time from the destructor,
// as it does in CSingleEmitter, so an emitter's Release has to tolerate being called twice.
CEmitter* CParticleManager::Discard(CEmitter* pEmitter)
{
    pEmitter->Release();
    // Unlinking comes before the delete because it still needs the emitter's own links, and it
    // yields the successor with which the loops go on.
    CEmitter* next = pEmitters->Unlink(pEmitter);
    delete pEmitter;
    return next;
}

void CParticleManager::Remove(CEmitter* pEmitter)
{
    // Unlinking a pointer the list does not hold would corrupt it.
    if (pEmitter && Contains(pEmitter))
        Discard(pEmitter);
}

// Compares addresses without reading through the argument, so a pointer to a deleted emitter may
// be passed. A match proves only that some live emitter has that address now. The cost grows with
// the number of emitters.
int CParticleManager::Contains(const CEmitter* pEmitter) const
{
    if (!pEmitter || !pEmitters)
        return 0;
    for (const CEmitter* e = pEmitters->pFirst; e; e = e->pNext)
        if (e == pEmitter)
            return 1;
    return 0;
}

void CParticleManager::Clear()
{
    if (!pEmitters)
        return;
    for (CEmitter* e = pEmitters->pFirst; e;)
        e = Discard(e);
}

void CParticleManager::Update()
{
    if (!pEmitters)
        return;
    for (CEmitter* e = pEmitters->pFirst; e;) {
        CEmitter* next = e->pNext;
        // Inactive emitters are skipped and never deleted here, and one without auto-delete stays
        // listed even after returning 0. As next was read beforehand, an emitter's Update must not
        // remove its successor.
        if (e->bActive && !e->Update() && e->bAutoDelete)
            next = Discard(e);
        e = next;
    }
}

bool CParticleManager::ApplyPass(const tagRENDERSTATE& base, int iPass)
{
    if (iPass != PARTICLE_PASS_ALPHA && iPass != PARTICLE_PASS_ADDITIVE)
        return false;
    // Each pass starts from the caller's saved state, so nothing set for the alpha pass carries
    // over into the additive one.
    tagRENDERSTATE s = base;
    s.dwBlendMode = iPass == PARTICLE_PASS_ALPHA ? BLEND_ALPHA : BLEND_ADD;
    s.bDepthWrite = 0;
    SetRenderState(&s);
    return true;
}

void CParticleManager::RenderPass(int iPass)
{
    for (CEmitter* e = pEmitters->pFirst; e;) {
        CEmitter* next = e->pNext;
        // The tests run from left to right, so Render is called only for emitters of this pass. An
        // emitter whose iPass is neither of the two known values is not drawn by RenderAll.
        if (!e->bCustomRender && e->iPass == iPass && !e->Render(&iCursor) && e->bAutoDelete)
            next = Discard(e);
        e = next;
    }
}

void CParticleManager::RenderAll()
{
    if (!pEmitters)
        return;
    tagRENDERSTATE saved;
    GetRenderState(&saved);
    ResetWorldMatrix();
    // Reset once for both passes: the additive emitters continue at the cursor position the alpha
    // ones left.
    iCursor = 0;
    ApplyPass(saved, PARTICLE_PASS_ALPHA);
    RenderPass(PARTICLE_PASS_ALPHA);
    ApplyPass(saved, PARTICLE_PASS_ADDITIVE);
    RenderPass(PARTICLE_PASS_ADDITIVE);
    SetRenderState(&saved);
}

void CParticleManager::RenderOne(CEmitter* pEmitter)
{
    if (!pEmitter || !Contains(pEmitter))
        return;
    tagRENDERSTATE saved;
    GetRenderState(&saved);
    ResetWorldMatrix();
    iCursor = 0;
    // The state has to be in place before Render, and an unknown pass skips both drawing and
    // deletion. After an auto-delete the caller's pointer is dead.
    if (ApplyPass(saved, pEmitter->iPass) && !pEmitter->Render(&iCursor) && pEmitter->bAutoDelete)
        Discard(pEmitter);
    SetRenderState(&saved);
}
