#pragma once
// CEmitter: the base of every particle emitter. The particle manager owns the
// emitters, updates them once per frame and has them write their quads into
// its shared buffer at a cursor just before they draw them.
#include "MathLib.h"
#include "ParticleVertex.h"
#include "Types.h"

class CActor;
struct tagITEXINFO;
struct tagVTXBUFFER;

// Quads the shared buffer holds per draw sequence.
constexpr int PARTICLE_QUADS = 4096;

// Emitter passes.
enum : int {
    PARTICLE_PASS_ALPHA = 1,    // source alpha, one minus source alpha
    PARTICLE_PASS_ADDITIVE = 2, // source alpha, one
};

class CEmitter {
public:
    CEmitter() = default;
    virtual ~CEmitter() = default;

    // The Create operations keep the buffer and texture they are handed but
    // never free them. Each returns 1 unless a class says otherwise.
    virtual int CreateForActor(tagVTXBUFFER* pBuffer, tagITEXINFO* pTexture, CActor* pActor, int iFlag);
    virtual int CreateCustom(void* p0, void* p1, void* p2, void* p3);
    virtual int CreateAt(tagVTXBUFFER* pBuffer, tagITEXINFO* pTexture, const tagVECTOR4& vPosition);
    virtual int CreateAmbient(tagVTXBUFFER* pBuffer, tagITEXINFO* pTexture);
    // Frees what the Create operation allocated.
    virtual void Release() = 0;
    // One frame; 0 when finished.
    virtual int Update() = 0;
    // Writes its quads at *piCursor, draws them and advances the cursor; 0
    // when finished.
    virtual int Render(int* piCursor) = 0;
    // One camera-facing quad around c spanned by the half extents r and u:
    // top-left, top-right, bottom-right, bottom-left. Returns pOut.
    virtual tagPARTICLEVERTEX* BuildQuad(tagPARTICLEVERTEX* pOut, const tagVECTOR3& c, const tagVECTOR3& r,
                                         const tagVECTOR3& u, DWORD dwColour);

    int bActive = 1;     // 0: the manager's Update skips it
    int bAutoDelete = 1; // an Update or Render returning 0 deletes it
    int bScreenSpace = 0;
    int bCustomRender = 0; // drawn only by CParticleManager::RenderOne
    int iPass = 0;         // PARTICLE_PASS_*, set by the Create operation
    CEmitter* pPrev = nullptr;
    CEmitter* pNext = nullptr;

    CEmitter(const CEmitter&) = delete;
    CEmitter& operator=(const CEmitter&) = delete;

protected:
    // Moves a built quad into the 2D view: x' = x0 + x, y' = y0 - y (the
    // emitter's pixels run down, the view's y runs up).
    static void PlaceInView(tagPARTICLEVERTEX* pQuad, float x0, float y0);
    // The vertices at the cursor and how many quads fit from there on; null
    // when none do (or there is no buffer): a draw sequence never writes
    // past the buffer.
    static tagPARTICLEVERTEX* QuadsAt(tagVTXBUFFER* pBuffer, const int* piCursor, int* pnRoom);
    // The draw step every emitter shares: the n quads written at the cursor
    // drawn with the texture, unlit, culling off; the cursor is advanced
    // when bAdvance is set.
    static void DrawQuads(tagVTXBUFFER* pBuffer, tagITEXINFO* pTexture, int* piCursor, int n, bool bAdvance = true);
    // The game clock's tick (0 without a clock).
    static DWORD Now();
    // The view's right and up vectors scaled by half extents.
    static void ViewExtents(float fHalfRight, float fHalfUp, tagVECTOR3& r, tagVECTOR3& u);
};
