#pragma once
// One-shot effects around a point or an actor, in world units: a turning ring
// of rising sparks, sprite bursts drawn through a billboard batch, sparks
// that leave trails, and one spark per node of an actor's model. Only the
// two sprite bursts draw; the others simulate and stay invisible.
#include "Emitter.h"
#include "LinkList.h"
#include "PointEmitter.h"

class CBillboardBatch;
struct tagBBOARDINFO;
struct tagM3SMODEL;

// A trail point of the spark bursts.
struct tagEXPL2 {
    tagVECTOR4 vPosition;
    float r, g, b;
    float fAlpha;
    tagEXPL2* pPrev;
    tagEXPL2* pNext;
};

// A sprite of CExpl1 and CStarRing.
struct tagBURSTSPRITE {
    tagVECTOR4 vPosition;
    tagVECTOR4 vDirection;
    tagCOLOR Colour;
    DWORD dwBirth;
};

// A spark with its trail (tagEXPL2 for the bursts, tagSPARTICLE for the
// actor sparks).
template <typename P> struct tagBURSTSPARK {
    tagVECTOR4 vPosition;
    tagVECTOR4 vDirection;
    tagVECTOR3 vGravity;
    DWORD dwSpare;
    CLL<P>* pTrail;
};

class CBonusEmitter : public CEmitter {
public:
    CBonusEmitter() = default;
    ~CBonusEmitter() override;

    int CreateAt(tagVTXBUFFER* pBuffer, tagITEXINFO* pTexture, const tagVECTOR4& vAt) override;
    void Release() override;
    // Emits for one second of game time; 0 once every spark has faded.
    int Update() override;
    int Render(int* piCursor) override;

    tagVECTOR4 vPosition = {0, 0, 0, 1};
    tagVECTOR4 vVelocity = {0, 0, 0, 1};
    tagVECTOR4 vGravity = {0, 0, 0, 1};
    tagCOLOR Colour = {0, 0, 0, 0};
    float fSize = 0;
    float fFade = 0; // alpha lost per frame unit
    int nSparksPerUpdate = 0;
    int bEmitting = 0;
    float fRingAngle = 0;
    float fRingRadius = 0;
    DWORD dwStart = 0;
    tagVTXBUFFER* pVB = nullptr;
    tagITEXINFO* pTexture = nullptr;
    CLL<tagSPARTICLE>* pParticles = nullptr;
};

// The sprite bursts: sprites that fly out and fade, one batch item each.
class CSpriteBurst : public CEmitter {
public:
    ~CSpriteBurst() override;

    void Release() override;
    int Update() override; // 1: everything happens in Render
    // Moves, fades and draws the sprites; 0 once none is left to draw.
    int Render(int* piCursor) override;

    float fSize = 0;
    tagVTXBUFFER* pVB = nullptr;
    tagITEXINFO* pTexture = nullptr;
    tagBURSTSPRITE* pSprites = nullptr;
    int nSprites = 0;
    CBillboardBatch* pBatch = nullptr;
    tagBBOARDINFO** ppItems = nullptr;

protected:
    explicit CSpriteBurst(float fStepPerFrame) : fStep(fStepPerFrame) {}
    // n sprites with a batch item each over the texture; false (and no
    // sprites) when the batch or any item cannot be had.
    bool MakeSprites(tagVTXBUFFER* pBuffer, tagITEXINFO* pTex, int n);

private:
    float fStep; // distance per frame unit along the direction
};

class CExpl1 : public CSpriteBurst {
public:
    CExpl1() : CSpriteBurst(5.0f) {}
    // 64 sprites flying out from the point in random directions.
    int CreateAt(tagVTXBUFFER* pBuffer, tagITEXINFO* pTexture, const tagVECTOR4& vAt) override;
};

class CStarRing : public CSpriteBurst {
public:
    CStarRing() : CSpriteBurst(7.5f) {}
    // 8 stars on a circle of the radius facing the view, moving outwards.
    virtual int CreateRing(tagVTXBUFFER* pBuffer, tagITEXINFO* pTexture, const tagVECTOR4& vAt, float fRadius);
};

// The spark bursts: sparks that fall under gravity and leave fading trails
// for one second of game time.
class CSparkBurst : public CEmitter {
public:
    ~CSparkBurst() override;

    void Release() override;
    // 0 once no trail point is left.
    int Update() override;
    int Render(int* piCursor) override;

    float fSize = 0;
    tagVTXBUFFER* pVB = nullptr;
    tagITEXINFO* pTexture = nullptr;
    tagBURSTSPARK<tagEXPL2>* pSparks = nullptr;
    int nSparks = 0;
    int nTrailPoints = 0; // over all sparks
    DWORD dwStart = 0;

protected:
    CSparkBurst(float fSparkSize, int iTrailLimit) : fSize(fSparkSize), iMaxTrailPoints(iTrailLimit) {}
    // n sparks at the point with that gravity, empty trails; false when
    // memory runs out.
    bool MakeSparks(tagVTXBUFFER* pBuffer, tagITEXINFO* pTex, const tagVECTOR4& vAt, int n, float fGravityY);

private:
    int iMaxTrailPoints;
};

class CExpl2 : public CSparkBurst {
public:
    CExpl2() : CSparkBurst(0.06f, 1024) {}
    // 16 sparks upwards.
    int CreateAt(tagVTXBUFFER* pBuffer, tagITEXINFO* pTexture, const tagVECTOR4& vAt) override;
};

class CExpl3 : public CSparkBurst {
public:
    CExpl3() : CSparkBurst(0.06f, 1024) {}
    // 16 sparks in every direction.
    int CreateAt(tagVTXBUFFER* pBuffer, tagITEXINFO* pTexture, const tagVECTOR4& vAt) override;
};

class CExpl4 : public CSparkBurst {
public:
    CExpl4() : CSparkBurst(0.015f, 8) {}
    // One spark towards the active camera's eye.
    int CreateAt(tagVTXBUFFER* pBuffer, tagITEXINFO* pTexture, const tagVECTOR4& vAt) override;
};

class CActorExpl : public CEmitter {
public:
    CActorExpl() = default;
    ~CActorExpl() override;

    // One spark per node of an ".m3s" actor's model at its current frame
    // (iFlag 0: upwards only), holding a reference on the model; nothing for
    // other actors.
    int CreateForActor(tagVTXBUFFER* pBuffer, tagITEXINFO* pTexture, CActor* pActor, int iFlag) override;
    void Release() override;
    int Update() override; // 1: lasts until removed
    int Render(int* piCursor) override;

    tagVECTOR4 vPosition = {0, 0, 0, 1};
    tagVECTOR4 vVelocity = {0, 0, 0, 1};
    tagVECTOR4 vGravity = {0, 0, 0, 1};
    tagCOLOR Colour = {0, 0, 0, 0};
    float fSize = 0;
    tagVTXBUFFER* pVB = nullptr;
    tagITEXINFO* pTexture = nullptr;
    int iFlag = 0;
    tagM3SMODEL* pModel = nullptr;
    tagMATRIX mWorld = {};
    int iFrame = 0;
    tagBURSTSPARK<tagSPARTICLE>* pSparks = nullptr;
    int nSparks = 0;
    int nTrailPoints = 0;
    DWORD dwStart = 0;
};
