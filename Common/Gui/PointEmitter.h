#pragma once
// CSingleEmitter: particles born at a point with a velocity, a gravity, a
// positional spread, a colour range and a fade curve. The game's item takes
// leave a trail of them; the owner writes the parameters between frames.
#include "Emitter.h"
#include "LinkList.h"

struct tagSPARTICLE {
    tagVECTOR4 vPosition;
    tagVECTOR4 vVelocity;
    tagCOLOR Colour;
    float fSize;
    float fAge;
    tagSPARTICLE* pPrev;
    tagSPARTICLE* pNext;
};

// Particles one Update emits at most: what one draw can show.
constexpr int MAX_EMITTED_PER_UPDATE = PARTICLE_QUADS;

class CSingleEmitter : public CEmitter {
public:
    CSingleEmitter() = default;
    ~CSingleEmitter() override;

    // The defaults below, additive, world space.
    int CreateAmbient(tagVTXBUFFER* pBuffer, tagITEXINFO* pTexture) override;
    void Release() override;
    // Moves and fades (unless frozen), then emits (while emitting); 0 once
    // no particle is left.
    int Update() override;
    int Render(int* piCursor) override;
    // Screen space: pixels from the top-left, y down.
    tagPARTICLEVERTEX* BuildQuad(tagPARTICLEVERTEX* pOut, const tagVECTOR3& c, const tagVECTOR3& r,
                                 const tagVECTOR3& u, DWORD dwColour) override;

    tagVECTOR4 vPosition = {0, 0, 0, 1}; // where particles are born
    tagVECTOR4 vVelocity = {0, 0, 0, 1}; // per frame unit
    tagVECTOR4 vGravity = {0, 0, 0, 1};  // added to the velocity per frame unit
    tagVECTOR4 vSpread = {0, 0, 0, 1};   // full width of the random offset per axis
    tagCOLOR cBeg = {0, 0, 0, 0};
    tagCOLOR cEnd = {0, 0, 0, 0};
    float fSize = 0;       // quad edge
    float fDecay = 0;      // age per frame unit
    float fDecayCurve = 0; // the alpha peaks at age 1 / curve
    float fRate = 0;       // particles per frame unit
    float fAccum = 0;      // emission carried over
    int bEmitting = 0;
    int bFrozen = 0; // existing particles stay as they are
    tagVTXBUFFER* pVB = nullptr;
    tagITEXINFO* pTexture = nullptr;
    CLL<tagSPARTICLE>* pParticles = nullptr;

private:
    void Emit();
};
