#pragma once
// CParticleManager: owns every live emitter, the eight particle textures and
// the one shared buffer the emitters write their quads into. The game makes
// one (pParticleManager) at its start and deletes it at shut-down.
#include "Emitter.h"
#include "LinkList.h"
#include "MathLib.h"
#include "Types.h"

class CActor;
class CSnow;
class CRain;
class CFog;
class CSingleEmitter;
class CBonusEmitter;
class CExpl1;
class CExpl2;
class CExpl3;
class CExpl4;
class CActorExpl;
class CStarRing;
struct tagITEXINFO;
struct tagVTXBUFFER;

constexpr int PARTICLE_TEXTURES = 8;
// Load flags of the particle textures.
constexpr DWORD PARTICLE_TEXTURE_FLAGS = 0x200001;

class CParticleManager {
public:
    // The shared buffer, the empty list, then "data/res/tex/particle01" ..
    // "particle08" (a texture that does not load stays null: it binds white).
    CParticleManager();
    ~CParticleManager();

    // Each makes the emitter, runs its Create operation with the shared
    // buffer and the texture (the result is not checked) and appends it;
    // null when memory runs out.
    CSnow* AddSnow(tagITEXINFO* pTexture);
    CRain* AddRain(tagITEXINFO* pTexture);
    CFog* AddFog(tagITEXINFO* pTexture);
    CSingleEmitter* AddSingle(tagITEXINFO* pTexture);
    CBonusEmitter* AddBonus(tagITEXINFO* pTexture, const tagVECTOR4& vPosition);
    CExpl1* AddExpl1(tagITEXINFO* pTexture, const tagVECTOR4& vPosition);
    CExpl2* AddExpl2(tagITEXINFO* pTexture, const tagVECTOR4& vPosition);
    CExpl3* AddExpl3(tagITEXINFO* pTexture, const tagVECTOR4& vPosition);
    CExpl4* AddExpl4(tagITEXINFO* pTexture, const tagVECTOR4& vPosition);
    CActorExpl* AddActorExpl(tagITEXINFO* pTexture, CActor* pActor, int iFlag);
    CStarRing* AddStarRing(tagITEXINFO* pTexture, const tagVECTOR4& vPosition, float fRadius);

    // Releases, unlinks and deletes an emitter of the list; null or any
    // other pointer is ignored.
    void Remove(CEmitter* pEmitter);
    // 1 when the pointer is one of the live emitters. Emitters with
    // auto-delete go on their own, so owners test before use.
    int Contains(const CEmitter* pEmitter) const;
    // Every emitter released and deleted.
    void Clear();

    // Once per frame: every active emitter's Update.
    void Update();
    // Every emitter without custom-render: the alpha pass, then the additive.
    void RenderAll();
    // One emitter of the list, whatever its custom-render flag.
    void RenderOne(CEmitter* pEmitter);

    tagITEXINFO* pTextures[PARTICLE_TEXTURES];
    tagVTXBUFFER* pVB;
    CLL<CEmitter>* pEmitters;
    int iCursor; // quads written in the current draw sequence

    CParticleManager(const CParticleManager&) = delete;
    CParticleManager& operator=(const CParticleManager&) = delete;

private:
    template <typename T> T* Adopt(T* pEmitter);
    template <typename T> T* AddAmbient(tagITEXINFO* pTexture);
    template <typename T> T* AddAt(tagITEXINFO* pTexture, const tagVECTOR4& vPosition);
    // Release, unlink, delete; returns the successor.
    CEmitter* Discard(CEmitter* pEmitter);
    // Blend mode of the pass, depth writes off; false for another pass.
    static bool ApplyPass(const struct tagRENDERSTATE& base, int iPass);
    void RenderPass(int iPass);
};

extern CParticleManager* pParticleManager;
