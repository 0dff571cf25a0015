/*
 * Runs short-lived particle effects: CreateAt, CreateRing or CreateForActor sets one up, then
 * Update and Render advance it. Sprite bursts do their work in Render, where each sprite is copied
 * into a batch item it keeps for the whole burst; the ring and the spark bursts do theirs in
 * Update and emit until BURST_TICKS have passed since dwStart. Movement and fading scale with the
 * frame factor fFI, while the emission time follows Now(). Release frees what an effect owns, and
 * the create methods still return 1 when an allocation fails, leaving an effect without sprites or
 * sparks.
 */
#include "BurstEmitters.h"

#include <cmath>

#include "Actor.h"
#include "BillboardBatch.h"
#include "CameraSet.h"
#include "FrameFactor.h"
#include "M3sModel.h"
#include "Memory.h"

namespace {

// Game clock ticks the bursts go on emitting (one second).
constexpr DWORD BURST_TICKS = 120;

// 0 .. 1 in steps of 0.01.
float R() { return (float)(RandomInt() % 101) / 100.0f; }

tagVECTOR4 Normalised(float x, float y, float z)
{
    tagVECTOR4 v = {x, y, z, 1};
    NormalizeVec3(v);
    return v;
}

// v += d x s on x, y, z.
void AddScaled(tagVECTOR4& v, const tagVECTOR3& d, float s)
{
    AddVec3(v, {d.x * s, d.y * s, d.z * s});
}

// Arrays of records that need no constructor, from the engine allocator.
template <typename T> T* NewArray(int n)
{
    // A count of 0 gives null too, so callers treat an empty array like a failed allocation. The
    // memory is zeroed, which leaves pointers in the records null until they are set.
    return n > 0 ? static_cast<T*>(AllocZeroedMemory(sizeof(T) * (size_t)n)) : nullptr;
}

// Takes the pointer and count by reference so that both are reset in the owner and a second call
// does nothing more. Entries whose trail was not made yet hold null, which delete accepts.
template <typename P> void FreeSparks(tagBURSTSPARK<P>*& pSparks, int& nSparks)
{
    for (int i = 0; i < nSparks && pSparks; ++i)
        delete pSparks[i].pTrail;
    FreeMemory(pSparks);
    pSparks = nullptr;
    nSparks = 0;
}

} // namespace

// ---- ring of rising sparks --------------------------------------------------

CBonusEmitter::~CBonusEmitter() { Release(); }

// Restarts the clock and the settings but keeps an existing particle list, so sparks from an
// earlier run go on fading beside the new ones.
int CBonusEmitter::CreateAt(tagVTXBUFFER* pBuffer, tagITEXINFO* pTex, const tagVECTOR4& vAt)
{
    pVB = pBuffer;
    pTexture = pTex;
    vPosition = vAt;
    vVelocity = {0, 0.01f, 0, 1};
    vGravity = {0, 0.001f, 0, 1};
    Colour = {1, 1, 1, 1};
    fSize = 0.03f;
    fFade = 0.025f;
    nSparksPerUpdate = 2;
    bEmitting = 1;
    fRingAngle = 0.0f;
    fRingRadius = 0.25f;
    dwStart = Now();
    if (!pParticles)
        pParticles = new CLL<tagSPARTICLE>();
    iPass = PARTICLE_PASS_ADDITIVE;
    return 1;
}

void CBonusEmitter::Release()
{
    delete pParticles;
    pParticles = nullptr;
}

// Moves and fades the existing sparks first and emits afterwards, so a new spark is left for one
// update at its place on the ring.
int CBonusEmitter::Update()
{
    if (!pParticles)
        return 0;
    const float dt = fFI;
    for (tagSPARTICLE* p = pParticles->pFirst; p;) {
        // Read before Remove can take p and its links away.
        tagSPARTICLE* next = p->pNext;
        // Gravity is subtracted from the velocity here: a fresh spark rises by 0.01 - 0.001 =
        // 0.009 per frame unit.
        AddVec3(p->vPosition, {(p->vVelocity.x - vGravity.x) * dt, (p->vVelocity.y - vGravity.y) * dt,
                               (p->vVelocity.z - vGravity.z) * dt});
        p->Colour.a -= fFade * dt;
        // At a fade of 0.025 per frame unit this starts after about 10 units. From then on the
        // spark gains 16 x 0.001 = 0.016 upward speed per unit, until its alpha drops below 0
        // after about 40.
        if (p->Colour.a < 0.75f)
            AddScaled(p->vVelocity, vGravity, 16.0f * dt);
        if (p->Colour.a < 0.0f)
            pParticles->Remove(p);
        p = next;
    }
    if (Now() - dwStart > BURST_TICKS)
        bEmitting = 0;
    for (int i = 0; bEmitting && i < nSparksPerUpdate; ++i) {
        tagSPARTICLE* p = new tagSPARTICLE();
        if (p) {
            tagMATRIX turn;
            // Turns the offset (0.25, 0, 0) about the vertical axis to the current place on the
            // ring.
            MakeAxisAngleRotation(turn, {0, 1, 0}, fRingAngle);
            tagVECTOR3 offset = {fRingRadius, 0, 0};
            TransformVector(offset, turn);
            p->vPosition = vPosition;
            AddVec3(p->vPosition, offset);
            p->vVelocity = vVelocity;
            p->Colour = Colour;
            p->fSize = fSize;
            pParticles->AddTail(p);
        }
        // Advances per spark, not per update: 30 degrees at a frame factor of 1, so the two sparks
        // of one update sit 30 degrees apart and the next pair follows on.
        fRingAngle += dt * MATH_PI / 6.0f;
    }
    return pParticles->nCount > 0;
}

int CBonusEmitter::Render(int*) { return 1; }

// ---- sprite bursts ----------------------------------------------------------

CSpriteBurst::~CSpriteBurst() { Release(); }

// Callers set iPass and fSize themselves. Release comes first so that a burst created again does
// not leak its old arrays and batch; it leaves pVB and pTexture alone.
bool CSpriteBurst::MakeSprites(tagVTXBUFFER* pBuffer, tagITEXINFO* pTex, int n)
{
    pVB = pBuffer;
    pTexture = pTex;
    Release();
    pSprites = NewArray<tagBURSTSPRITE>(n);
    ppItems = NewArray<tagBBOARDINFO*>(n);
    // A 1 by 1 atlas makes frame 0 the whole texture. The batch adds its own texture reference, so
    // pTexture is just a plain pointer here.
    pBatch = new CBillboardBatch(sizeof(tagBBOARDINFO), pTex, 1, 1);
    bool ok = pSprites && ppItems && pBatch && pBatch->bValid;
    // One item per sprite is taken for the life of the burst, so n can be at most
    // BBOARD_POOL_SIZE.
    for (int i = 0; ok && i < n; ++i)
        ok = (ppItems[i] = pBatch->NewItem()) != nullptr;
    if (!ok) {
        // Nothing to draw: the first Render ends the burst.
        Release();
        return false;
    }
    // Set last: while it is 0, Render neither enters its loop nor touches pBatch.
    nSprites = n;
    return true;
}

// The items themselves live in the batch's pool; only the array of pointers to them is freed here.
void CSpriteBurst::Release()
{
    FreeMemory(ppItems);
    ppItems = nullptr;
    delete pBatch;
    pBatch = nullptr;
    FreeMemory(pSprites);
    pSprites = nullptr;
    nSprites = 0;
}

int CSpriteBurst::Update() { return 1; }

// Relies on one call per frame, since each call moves and fades the sprites.
int CSpriteBurst::Render(int*)
{
    const float step = fStep * fFI;
    int nQueued = 0;
    for (int i = 0; i < nSprites; ++i) {
        tagBURSTSPRITE& s = pSprites[i];
        AddScaled(s.vPosition, s.vDirection, step);
        // The fade is tied to the distance: 0.007 alpha per unit of step. CExpl1 steps 5 per frame
        // unit and loses 0.035, so it lasts about 29 frame units; CStarRing steps 7.5, loses
        // 0.0525 and lasts about 20.
        s.Colour.a -= step * 0.35f * 0.02f;
        // Written as a negation so that a NaN alpha also counts as faded. The sprite keeps its
        // batch item but is not queued.
        if (!(s.Colour.a > 0.0f)) {
            s.Colour.a = 0.0f;
            continue;
        }
        tagBBOARDINFO* item = ppItems[i];
        item->x = s.vPosition.x;
        item->y = s.vPosition.y;
        item->z = s.vPosition.z;
        item->fWidth = item->fHeight = fSize;
        ColorToBytes(s.Colour, item->dwColour);
        item->dwFrame = 0;
        // The pass doubles as the batch's item type, so the PARTICLE_PASS values in use have to
        // match BBOARD_NORMAL and BBOARD_ADDITIVE; BuildQuads skips other types.
        item->iType = iPass;
        pBatch->Queue(item);
        ++nQueued;
    }
    if (nQueued)
        pBatch->Flush();
    return nQueued > 0;
}

int CExpl1::CreateAt(tagVTXBUFFER* pBuffer, tagITEXINFO* pTex, const tagVECTOR4& vAt)
{
    iPass = PARTICLE_PASS_ADDITIVE;
    fSize = 45.0f;
    if (!MakeSprites(pBuffer, pTex, 64))
        return 1;
    const DWORD now = Now();
    for (int i = 0; i < nSprites; ++i) {
        tagBURSTSPRITE& s = pSprites[i];
        s.vPosition = vAt;
        // Each component lies between -0.5 and 0.5, and normalising gives the sprites the same
        // speed.
        float x = R() - 0.5f, y = R() - 0.5f, z = R() - 0.5f;
        s.vDirection = Normalised(x, y, z);
        s.Colour = {1, 1, 1, 1};
        s.dwBirth = now;
    }
    return 1;
}

int CStarRing::CreateRing(tagVTXBUFFER* pBuffer, tagITEXINFO* pTex, const tagVECTOR4& vAt, float fRadius)
{
    iPass = PARTICLE_PASS_ALPHA;
    fSize = 200.0f;
    if (!MakeSprites(pBuffer, pTex, 8))
        return 1;
    tagVECTOR3 axis;
    CrossVec3(vViewUp, vViewRight, axis); // right x up: the view's axis
    ScaleVec3(axis, 100.0f);
    const DWORD now = Now();
    for (int k = 0; k < nSprites; ++k) {
        tagMATRIX turn;
        // Steps of 45 degrees, so 8 stars close the circle.
        MakeAxisAngleRotation(turn, axis, (float)k * MATH_PI / 4.0f);
        tagVECTOR3 d = {0, fRadius, 0};
        TransformVector(d, turn);
        tagBURSTSPRITE& s = pSprites[k];
        s.vPosition = vAt;
        AddVec3(s.vPosition, d);
        // Shifts the whole ring by the same vector along the view's axis; the direction below is
        // taken from d alone, so the stars move within the plane of the ring.
        AddVec3(s.vPosition, axis);
        s.vDirection = Normalised(d.x, d.y, d.z);
        // Halves the speed: the ring's radius grows by 7.5 x 0.5 = 3.75 per frame unit.
        ScaleVec3(s.vDirection, 0.5f);
        s.Colour = {1, 1, 1, 1};
        s.dwBirth = now;
    }
    return 1;
}

// ---- spark bursts -----------------------------------------------------------

CSparkBurst::~CSparkBurst() { Release(); }

// Leaves vDirection at zero; the caller sets it for each spark when this returns true.
bool CSparkBurst::MakeSparks(tagVTXBUFFER* pBuffer, tagITEXINFO* pTex, const tagVECTOR4& vAt, int n,
                             float fGravityY)
{
    pVB = pBuffer;
    pTexture = pTex;
    iPass = PARTICLE_PASS_ADDITIVE;
    dwStart = Now();
    Release();
    pSparks = NewArray<tagBURSTSPARK<tagEXPL2>>(n);
    if (!pSparks)
        return false;
    // Set before the trails are made, so that a Release halfway through the loop reaches the
    // trails that exist.
    nSparks = n;
    for (int i = 0; i < n; ++i) {
        pSparks[i].vPosition = vAt;
        pSparks[i].vGravity = {0, fGravityY, 0};
        pSparks[i].pTrail = new CLL<tagEXPL2>();
        if (!pSparks[i].pTrail) {
            Release();
            return false;
        }
    }
    return true;
}

// The trail points go with their lists, so the shared count has to return to 0 or the limit in
// Update would be reached too early.
void CSparkBurst::Release()
{
    FreeSparks(pSparks, nSparks);
    nTrailPoints = 0;
}

// Moves the sparks, ages their trails, then adds new points. nTrailPoints must follow each add and
// remove, as both the limit and the return value depend on it.
int CSparkBurst::Update()
{
    const float step = 0.35f * fFI;
    for (int i = 0; i < nSparks; ++i) {
        tagBURSTSPARK<tagEXPL2>& s = pSparks[i];
        AddScaled(s.vPosition, s.vDirection, step);
        AddScaled(s.vDirection, s.vGravity, step);
        for (tagEXPL2* p = s.pTrail->pFirst; p;) {
            tagEXPL2* next = p->pNext;
            // Trail points drift against the spark's current direction at half its speed, so a
            // trail bends along when gravity turns the spark.
            AddScaled(p->vPosition, s.vDirection, -step * 0.5f);
            // 0.35 x 0.25 = 0.0875 alpha per frame unit, so a point lasts about 12 units.
            p->fAlpha -= step * 0.25f;
            if (p->fAlpha < 0.0f) {
                s.pTrail->Remove(p);
                --nTrailPoints;
            }
            p = next;
        }
    }
    if (Now() - dwStart < BURST_TICKS) {
        // The limit is shared by the sparks. With CExpl4's limit of 8 and a frame factor of 1,
        // updates 1 to 8 add a point each, 9 to 12 add none, and 13 adds one again after the first
        // has faded.
        for (int i = 0; i < nSparks && nTrailPoints < iMaxTrailPoints; ++i) {
            tagEXPL2* p = new tagEXPL2();
            if (!p)
                continue;
            p->vPosition = pSparks[i].vPosition;
            // Shifts the point by 0 or 0.125 on each axis so that the trail is not a clean line.
            p->vPosition.x += (float)(RandomInt() % 2) * 0.125f;
            p->vPosition.y += (float)(RandomInt() % 2) * 0.125f;
            p->vPosition.z += (float)(RandomInt() % 2) * 0.125f;
            p->r = p->g = p->b = 1.0f;
            p->fAlpha = 1.0f;
            pSparks[i].pTrail->AddTail(p);
            ++nTrailPoints;
        }
    }
    return nTrailPoints > 0;
}

int CSparkBurst::Render(int*) { return 1; }

int CExpl2::CreateAt(tagVTXBUFFER* pBuffer, tagITEXINFO* pTex, const tagVECTOR4& vAt)
{
    if (MakeSparks(pBuffer, pTex, vAt, 16, -0.1f)) {
        for (int i = 0; i < nSparks; ++i) {
            // y runs from 0 to 1 instead of -0.5 to 0.5, so no spark starts downwards. Gravity
            // then takes 0.035 off y per frame unit, which turns a spark going straight up after
            // about 29.
            float x = R() - 0.5f, y = R(), z = R() - 0.5f;
            pSparks[i].vDirection = Normalised(x, y, z);
        }
    }
    return 1;
}

int CExpl3::CreateAt(tagVTXBUFFER* pBuffer, tagITEXINFO* pTex, const tagVECTOR4& vAt)
{
    if (MakeSparks(pBuffer, pTex, vAt, 16, -0.1f)) {
        for (int i = 0; i < nSparks; ++i) {
            float x = R() - 0.5f, y = R() - 0.5f, z = R() - 0.5f;
            pSparks[i].vDirection = Normalised(x, y, z);
        }
    }
    return 1;
}

int CExpl4::CreateAt(tagVTXBUFFER* pBuffer, tagITEXINFO* pTex, const tagVECTOR4& vAt)
{
    if (MakeSparks(pBuffer, pTex, vAt, 1, -0.001f)) {
        // Without a camera the world origin stands in for the eye.
        const tagVECTOR4 eye = pCamera ? pCamera->vEye : tagVECTOR4{0, 0, 0, 1};
        // The random part, -0.75 to 0.25, is added before normalising, so it weighs less the
        // farther away the eye is.
        float x = R() - 0.75f + (eye.x - vAt.x);
        float y = R() - 0.75f + (eye.y - vAt.y);
        float z = R() - 0.75f + (eye.z - vAt.z);
        pSparks[0].vDirection = Normalised(x, y, z);
    }
    return 1;
}

// ---- actor sparks -----------------------------------------------------------

namespace {

// The animation frame of time t: a frame time not above 0 or no frames give
// frame 0, and a negative time wraps into the frames as well.
int FrameAt(float t, const tagM3SMODEL& m)
{
    if (!(m.Header.fFrameTime > 0.0f) || m.nFrames == 0)
        return 0;
    // With a frame time of 0.5 and 10 frames, t = -1.25 gives -2.5, cut to -2, and the wrap below
    // makes it frame 8.
    double f = std::trunc((double)t / (double)m.Header.fFrameTime);
    // An infinite or NaN quotient would still be NaN after fmod, and converting that to int is
    // undefined.
    if (!std::isfinite(f))
        return 0;
    double frame = std::fmod(f, (double)m.nFrames);
    if (frame < 0)
        frame += (double)m.nFrames;
    return (int)frame;
}

} // namespace

CActorExpl::~CActorExpl() { Release(); }

int CActorExpl::CreateForActor(tagVTXBUFFER* pBuffer, tagITEXINFO* pTex, CActor* pActor, int iFlagIn)
{
    pVB = pBuffer;
    pTexture = pTex;
    iFlag = iFlagIn;
    Colour = {1, 1, 1, 1};
    fSize = 0.06f;
    dwStart = Now();
    iPass = PARTICLE_PASS_ADDITIVE;
    if (!pActor || pActor->iModelType != ACTOR_M3S || !pActor->pModel)
        return 1;
    // Drops the reference on a model held from an earlier call and clears the old sparks; it also
    // nulls pModel, so it has to come before the assignment.
    Release();
    pModel = static_cast<tagM3SMODEL*>(pActor->pModel);
    // The reference keeps the model's nodes and matrices alive should the actor drop its own. It
    // is held even when no sparks can be made, and Release gives it back.
    ++pModel->dwRefCount;
    mWorld = pActor->mWorld;
    iFrame = FrameAt(pActor->fTime, *pModel);

    // Counted first because the spark array is allocated in one piece; the second walk fills it in
    // the same order.
    int n = 0;
    for (const tagM3SNODE* node = pModel->pNodes; node; node = node->pNext)
        ++n;
    pSparks = NewArray<tagBURSTSPARK<tagSPARTICLE>>(n);
    if (!pSparks)
        return 1;
    for (const tagM3SNODE* node = pModel->pNodes; node; node = node->pNext) {
        tagBURSTSPARK<tagSPARTICLE>& s = pSparks[nSparks];
        s.pTrail = new CLL<tagSPARTICLE>();
        if (!s.pTrail)
            break;
        // Counted only once the trail exists, so after a break nSparks covers just the finished
        // sparks.
        ++nSparks;
        const tagMATRIX* m = node->pMatrices ? &node->pMatrices[iFrame] : nullptr;
        // Elements 12 to 14 hold the translation of the node's matrix. The actor's world matrix is
        // not applied here but kept in mWorld.
        s.vPosition = m ? tagVECTOR4{m->m[12], m->m[13], m->m[14], 1} : tagVECTOR4{0, 0, 0, 1};
        // A nonzero iFlag lets y go below 0 as well, spreading the sparks in every direction.
        float x = R() - 0.5f, y = iFlag ? R() - 0.5f : R(), z = R() - 0.5f;
        s.vDirection = Normalised(x, y, z);
        s.vGravity = {0, -0.1f, 0};
    }
    return 1;
}

void CActorExpl::Release()
{
    FreeSparks(pSparks, nSparks);
    nTrailPoints = 0;
    // Frees the model only when this was the last reference; pModel is cleared either way, so a
    // repeated Release cannot count down twice.
    if (pModel && pModel->dwRefCount > 0 && --pModel->dwRefCount == 0)
        FreeM3sModel(pModel);
    pModel = nullptr;
}

int CActorExpl::Update() { return 1; }

int CActorExpl::Render(int*) { return 1; }
