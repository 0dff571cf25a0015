/*
 * Follows the point emitter's particles through birth, movement, fading and removal, one update at
 * a time, and checks the quads written for them. A particle is neither moved nor aged by the
 * update that emits it, so several tests update once to emit, switch bEmitting off, and update
 * again to see the change. The expected numbers rest on two rules: a particle is emitted while the
 * accumulator is above zero and costs 1, and alpha follows a curve over age that peaks at 1 /
 * fDecayCurve.
 */
#include <cmath>
#include <limits>

#include "ParticleFixture.h"
#include "PointEmitter.h"

namespace {

class PointEmitterTest : public ParticleFixture {
protected:
    CSingleEmitter* Emitter()
    {
        // The manager holds the emitter, so loops over cases can drop it with Clear() and start
        // afresh.
        CSingleEmitter* e = Manager().AddSingle(nullptr);
        e->vSpread = {0, 0, 0, 1};
        return e;
    }
};

} // namespace

TEST_F(PointEmitterTest, CreateDefaults)
{
    CSingleEmitter* e = Emitter();
    EXPECT_EQ(e->iPass, PARTICLE_PASS_ADDITIVE);
    EXPECT_EQ(e->bScreenSpace, 0);
    EXPECT_EQ(e->bEmitting, 1);
    EXPECT_FLOAT_EQ(e->vVelocity.y, 1.0f);
    EXPECT_FLOAT_EQ(e->fDecay, 0.1f);
    EXPECT_FLOAT_EQ(e->fDecayCurve, 2.0f);
    EXPECT_FLOAT_EQ(e->fRate, 1.0f);
    EXPECT_FLOAT_EQ(e->cBeg.a, 0.0f);
    EXPECT_FLOAT_EQ(e->cEnd.a, 1.0f);
}

TEST_F(PointEmitterTest, AlphaRisesToTheEndAlphaAtTheCurvesPeakAndFallsBack)
{
    // Curve 2, begin 0, end 1: alpha = h e^(1 - h) with h = 2 x age.
    struct {
        // At age 0.25, h is 0.5 and alpha 0.5 x e^0.5 = 0.82; at age 0.5, h is 1 and alpha reaches
        // the end value.
        float age, alpha;
    } const cases[] = {{0.1f, 0.2f * std::exp(0.8f)}, {0.25f, 0.5f * std::exp(0.5f)}, {0.5f, 1.0f},
                       {1.0f, 2.0f * std::exp(-1.0f)}, {2.0f, 4.0f * std::exp(-3.0f)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        CSingleEmitter* e = Emitter();
        e->fDecay = c.age; // one update of one frame unit reaches the age
        e->Update();
        e->bEmitting = 0;
        e->Update();
        // Even the oldest case keeps an alpha of about 0.2, above the 1/32 at which a particle
        // past its peak is removed.
        ASSERT_EQ(e->pParticles->nCount, 1);
        EXPECT_NEAR(e->pParticles->pFirst->Colour.a, c.alpha, 1e-5f);
        Manager().Clear();
    }
}

TEST_F(PointEmitterTest, FaintParticlesLiveUntilThePeakHasPassed)
{
    // Begin and end alpha 0: always below 1/32, removed only past age 0.5.
    for (auto [age, kept] : {std::pair{0.5f, true}, {0.51f, false}}) {
        SCOPED_TRACE(age);
        CSingleEmitter* e = Emitter();
        e->cEnd.a = 0;
        // The peak for curve 2 is at age 1/2. An age of exactly 0.5 has not passed it, while 0.51
        // has.
        e->fDecay = age;
        e->Update();
        e->bEmitting = 0;
        e->bAutoDelete = 0;
        // The result is 0 once the emitter has stopped emitting and its last particle is gone.
        EXPECT_EQ(e->Update(), kept ? 1 : 0);
        EXPECT_EQ(e->pParticles->nCount, kept ? 1 : 0);
        Manager().Clear();
    }
}

TEST_F(PointEmitterTest, ADecayOfZeroKeepsParticlesForEver)
{
    CSingleEmitter* e = Emitter();
    // Alpha stays at 0, below the limit for removal, but the age never passes the peak, so the
    // particle is kept.
    e->fDecay = 0;
    e->Update();
    e->bEmitting = 0;
    for (int i = 0; i < 1000; ++i)
        e->Update();
    EXPECT_EQ(e->pParticles->nCount, 1);
}

TEST_F(PointEmitterTest, TheAccumulatorCarriesWhatIsLeft)
{
    CSingleEmitter* e = Emitter();
    e->fRate = 0.3f;
    e->Update();
    EXPECT_EQ(e->pParticles->nCount, 1);
    EXPECT_NEAR(e->fAccum, -0.7f, 1e-6f);
    e->Update(); // -0.4: nothing
    e->Update(); // -0.1: nothing
    EXPECT_EQ(e->pParticles->nCount, 1);
    e->Update(); // 0.2: one
    EXPECT_EQ(e->pParticles->nCount, 2);
}

TEST_F(PointEmitterTest, FrozenEmitsWithoutMovingTheOthers)
{
    CSingleEmitter* e = Emitter();
    e->vVelocity = {3, 0, 0, 1};
    e->Update();
    tagSPARTICLE* first = e->pParticles->pFirst;
    EXPECT_FLOAT_EQ(first->vPosition.x, 0.0f);
    e->bFrozen = 1;
    // Moving the emitter must affect only particles born from now on.
    e->vPosition = {10, 0, 0, 1};
    e->Update();
    EXPECT_FLOAT_EQ(first->vPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(first->fAge, 0.0f);
    ASSERT_EQ(e->pParticles->nCount, 2);
    EXPECT_FLOAT_EQ(e->pParticles->pLast->vPosition.x, 10.0f);
    e->bFrozen = 0;
    e->bEmitting = 0;
    e->Update();
    EXPECT_FLOAT_EQ(first->vPosition.x, 3.0f);
}

TEST_F(PointEmitterTest, ParticlesAreBornInTheSpreadWithColoursInTheRange)
{
    CSingleEmitter* e = Emitter();
    e->vPosition = {100, 50, 0, 1};
    e->vSpread = {10, 20, 0, 1};
    // The spread is a full width centred on the position: 10 allows 5 to either side and 20 allows
    // 10.
    e->cBeg = {0.0f, 0.5f, 1.0f, 0.0f};
    e->cEnd = {1.0f, 0.5f, 0.0f, 1.0f};
    e->fRate = 200;
    e->bFrozen = 1;
    e->Update();
    ASSERT_EQ(e->pParticles->nCount, 200);
    for (tagSPARTICLE* p = e->pParticles->pFirst; p; p = p->pNext) {
        EXPECT_LE(std::fabs(p->vPosition.x - 100), 5.0f);
        EXPECT_LE(std::fabs(p->vPosition.y - 50), 10.0f);
        EXPECT_FLOAT_EQ(p->vPosition.w, 1.0f);
        // Red runs from 0 to 1 and blue from 1 to 0, so a shared draw t gives t + (1 - t) = 1.
        // Separate draws would break the sum.
        EXPECT_NEAR(p->Colour.r + p->Colour.b, 1.0f, 1e-5f); // one draw for all channels
        EXPECT_FLOAT_EQ(p->Colour.g, 0.5f);
        EXPECT_FLOAT_EQ(p->Colour.a, 0.0f);
    }
}

TEST_F(PointEmitterTest, EmissionEndsWhateverTheRate)
{
    struct {
        float rate;
        int emitting;
        int count;
        int result;
    } const cases[] = {
        {0.0f, 1, 0, 0},                                       // rate 0 never emits
        {1.0f, 0, 0, 0},                                       // not emitting, nothing left
        {std::numeric_limits<float>::infinity(), 1, 0, 0},     // the game's density 0
        {std::numeric_limits<float>::quiet_NaN(), 1, 0, 0},
        {1e30f, 1, MAX_EMITTED_PER_UPDATE, 1},                 // what one draw can show
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        CSingleEmitter* e = Emitter();
        e->bAutoDelete = 0;
        e->fRate = c.rate;
        e->bEmitting = c.emitting;
        e->bFrozen = 1;
        EXPECT_EQ(e->Update(), c.result);
        EXPECT_EQ(e->pParticles->nCount, c.count);
        // An infinity or NaN here would spoil every later update. At 1e30, subtracting 1 changes
        // nothing in a float, so what exceeds the cap has to be dropped and not carried over.
        EXPECT_TRUE(std::isfinite(e->fAccum));
        EXPECT_LE(e->fAccum, 0.0f);
        Manager().Clear();
    }
}

TEST_F(PointEmitterTest, QuadsTakeTheParticlesColourAndSize)
{
    CSingleEmitter* e = Emitter();
    e->fSize = 6;
    e->Update();
    e->pParticles->pFirst->Colour = {1.0f, 0.5f, 0.0f, 0.25f};
    // The cursor counts quads in the shared buffer. Starting at 7, the particle fills vertices 28
    // to 31 and leaves 8 for the next emitter.
    int cursor = 7;
    e->Render(&cursor);
    EXPECT_EQ(cursor, 8);
    const tagPARTICLEVERTEX* q = GetParticleVertices(e->pVB) + 4 * 7;
    // Channels are cut off, not rounded: 0.5 x 255 = 127.5 becomes 127 and 0.25 x 255 = 63.75
    // becomes 63.
    EXPECT_EQ(q[0].dwColour, PackColor(255, 127, 0, 63));
    EXPECT_FLOAT_EQ(q[1].x - q[0].x, 6.0f);
    // Vertex 3 lies below vertex 0, so y falls by the size between them; vertex 2 is the corner
    // opposite vertex 0.
    EXPECT_FLOAT_EQ(q[0].y - q[3].y, 6.0f);
    EXPECT_EQ(q[2].u, 1.0f);
    EXPECT_EQ(q[2].v, 1.0f);
}
