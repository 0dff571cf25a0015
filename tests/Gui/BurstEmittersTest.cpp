#include <cmath>

#include "Actor.h"
#include "BillboardBatch.h"
#include "BurstEmitters.h"
#include "M3sModel.h"
#include "Memory.h"
#include "ParticleFixture.h"

namespace {

class BurstTest : public ParticleFixture {
protected:
    // A hand-built ".m3s" model: nodes whose frame-f matrix is translated to
    // (10 node + f, 0, 0); the loader's record holds the count as stored and
    // the actor adds its reference.
    tagM3SMODEL* Model(int nNodes, DWORD dwFrames, float fFrameTime)
    {
        auto* m = static_cast<tagM3SMODEL*>(AllocZeroedMemory(sizeof(tagM3SMODEL)));
        m->pNodes = static_cast<tagM3SNODE*>(AllocZeroedMemory(sizeof(tagM3SNODE) * nNodes));
        if (dwFrames)
            m->pFrames = static_cast<tagMATRIX*>(AllocZeroedMemory(sizeof(tagMATRIX) * nNodes * dwFrames));
        for (int n = 0; n < nNodes; ++n) {
            tagM3SNODE& node = m->pNodes[n];
            node.pMatrices = dwFrames ? &m->pFrames[(size_t)n * dwFrames] : nullptr;
            node.pNext = n + 1 < nNodes ? &m->pNodes[n + 1] : nullptr;
            for (DWORD f = 0; f < dwFrames; ++f) {
                SetIdentityMatrix(node.pMatrices[f]);
                node.pMatrices[f].m[12] = 10.0f * (float)n + (float)f;
            }
        }
        m->Header.fFrameTime = fFrameTime;
        m->nFrames = dwFrames;
        m->nNodes = (DWORD)nNodes;
        m->dwRefCount = 1;
        return m;
    }

    template <typename T> static int TrailPoints(const T* e)
    {
        int n = 0;
        for (int i = 0; i < e->nSparks; ++i)
            n += e->pSparks[i].pTrail->nCount;
        return n;
    }
};

} // namespace

TEST_F(BurstTest, SparkTrailsStopAtTheirLimits)
{
    CParticleManager& m = Manager();
    CSparkBurst* bursts[] = {m.AddExpl2(nullptr, {0, 0, 0, 1}), m.AddExpl3(nullptr, {0, 0, 0, 1}),
                             m.AddExpl4(nullptr, {0, 0, 0, 1})};
    const int limits[] = {1024, 1024, 8};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(bursts[i]->nSparks, i == 2 ? 1 : 16);
        EXPECT_EQ(bursts[i]->iPass, PARTICLE_PASS_ADDITIVE);
    }
    // Slow frames: the trails fade too slowly to stay below the limits.
    fFI = 0.01f;
    int most[3] = {};
    for (int frame = 0; frame < 200; ++frame) {
        timer->dwTick = frame * 119 / 200;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(bursts[i]->Update(), 1);
            most[i] = std::max(most[i], bursts[i]->nTrailPoints);
            ASSERT_EQ(bursts[i]->nTrailPoints, TrailPoints(bursts[i]));
        }
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(most[i], limits[i]) << i;
    // After one second nothing is added and the trails fade out.
    fFI = 1.0f;
    timer->dwTick = 500;
    for (int frame = 0; frame < 20; ++frame)
        m.Update();
    EXPECT_EQ(m.pEmitters->nCount, 0);
}

TEST_F(BurstTest, Expl2SparksStartUpwards)
{
    CExpl2* e = Manager().AddExpl2(nullptr, {1, 2, 3, 1});
    for (int i = 0; i < e->nSparks; ++i) {
        EXPECT_GE(e->pSparks[i].vDirection.y, 0.0f);
        EXPECT_NEAR(GetVec3Length(e->pSparks[i].vDirection), 1.0f, 1e-5f);
        EXPECT_EQ(e->pSparks[i].vPosition.x, 1.0f);
        EXPECT_EQ(e->pSparks[i].vGravity.y, -0.1f);
    }
}

TEST_F(BurstTest, BonusRingEmitsForOneSecondThenFades)
{
    CBonusEmitter* e = Manager().AddBonus(nullptr, {0, 0, 0, 1});
    for (timer->dwTick = 0; timer->dwTick <= 120; ++timer->dwTick)
        e->Update();
    const int emitted = e->pParticles->nCount;
    EXPECT_GT(emitted, 60);
    EXPECT_LE(emitted, 2 * 121);
    // Born on the ring of radius 0.25.
    tagSPARTICLE* p = e->pParticles->pLast;
    EXPECT_NEAR(std::hypot(p->vPosition.x, p->vPosition.z), 0.25f, 1e-4f);
    timer->dwTick = 121;
    int frames = 0;
    while (Manager().Contains(e) && frames < 100) {
        Manager().Update();
        ++frames;
    }
    EXPECT_FALSE(Manager().Contains(e));
    EXPECT_LE(frames, 41); // alpha 1 at 0.025 per frame unit
}

TEST_F(BurstTest, StarRingSitsOnACircleFacingTheView)
{
    CStarRing* ring = Manager().AddStarRing(Manager().pTextures[1], {5, 0, 0, 1}, 10);
    ASSERT_EQ(ring->nSprites, 8);
    EXPECT_EQ(ring->iPass, PARTICLE_PASS_ALPHA);
    EXPECT_EQ(ring->fSize, 200.0f);
    // The default view: right x up = +z, 100 units out.
    const tagBURSTSPRITE* s = ring->pSprites;
    EXPECT_NEAR(s[0].vPosition.x, 5.0f, 1e-4f);
    EXPECT_NEAR(s[0].vPosition.y, 10.0f, 1e-4f);
    EXPECT_NEAR(s[0].vPosition.z, 100.0f, 1e-4f);
    EXPECT_NEAR(s[2].vPosition.x, 5.0f - 10.0f, 1e-4f);
    EXPECT_NEAR(s[2].vPosition.y, 0.0f, 1e-4f);
    EXPECT_NEAR(GetVec3Length(s[4].vDirection), 0.5f, 1e-5f);
}

TEST_F(BurstTest, ASpriteBurstWithoutABatchEndsAtItsFirstRender)
{
    // Half-float positions give no particle-layout mesh: the batch is invalid.
    RenderState.dwHalfFloatAttribs = VTX_ATTR_POSITION;
    CExpl1* burst = Manager().AddExpl1(nullptr, {0, 0, 0, 1});
    CStarRing* ring = Manager().AddStarRing(nullptr, {0, 0, 0, 1}, 1);
    RenderState.dwHalfFloatAttribs = 0;
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->nSprites, 0);
    EXPECT_EQ(ring->nSprites, 0);
    Manager().RenderAll();
    EXPECT_EQ(Manager().pEmitters->nCount, 0);
}

TEST_F(BurstTest, ActorSparksFollowTheModelsNodesAtTheActorsFrame)
{
    CActor actor;
    tagM3SMODEL* model = Model(3, 4, 0.5f);
    actor.iModelType = ACTOR_M3S;
    actor.pModel = model;
    actor.fTime = 5.3f; // frame 10 mod 4 = 2
    actor.mWorld.m[12] = 7;
    CActorExpl* e = Manager().AddActorExpl(nullptr, &actor, 0);
    EXPECT_EQ(model->dwRefCount, 2u);
    EXPECT_EQ(e->iFrame, 2);
    EXPECT_EQ(e->mWorld.m[12], 7.0f);
    ASSERT_EQ(e->nSparks, 3);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(e->pSparks[n].vPosition.x, 10.0f * n + 2);
        EXPECT_GE(e->pSparks[n].vDirection.y, 0.0f); // flag 0: upwards only
    }
    EXPECT_EQ(e->Update(), 1);
    Manager().Remove(e);
    EXPECT_EQ(model->dwRefCount, 1u);

    // The last reference frees the model (the sanitizer build sees a leak or
    // a double free otherwise).
    CActorExpl* last = Manager().AddActorExpl(nullptr, &actor, 1);
    model->dwRefCount = 1;
    Manager().Remove(last);
    actor.pModel = nullptr;
}

TEST_F(BurstTest, ActorSparksNeedAnM3sModelWithFrames)
{
    CActor none;
    tagM3SMODEL* model = Model(2, 0, 0.5f);
    CActor other;
    other.iModelType = ACTOR_MSH;
    other.pModel = model;
    for (CActor* actor : {(CActor*)nullptr, &none, &other}) {
        CActorExpl* e = Manager().AddActorExpl(nullptr, actor, 0);
        EXPECT_EQ(e->nSparks, 0);
        EXPECT_EQ(e->pModel, nullptr);
    }
    EXPECT_EQ(model->dwRefCount, 1u);

    // No frames, or a frame time not above 0: frame 0 instead of a division by 0.
    CActor m3s;
    m3s.iModelType = ACTOR_M3S;
    m3s.pModel = model;
    m3s.fTime = 3.0f;
    for (float frameTime : {0.5f, 0.0f, -1.0f}) {
        model->Header.fFrameTime = frameTime;
        CActorExpl* e = Manager().AddActorExpl(nullptr, &m3s, 0);
        EXPECT_EQ(e->iFrame, 0);
        EXPECT_EQ(e->nSparks, 2);
    }
    Manager().Clear();
    EXPECT_EQ(model->dwRefCount, 1u);
    // The actors would release the model they hold as they go.
    other.pModel = m3s.pModel = nullptr;
    FreeM3sModel(model);
}
