/*
 * Drives the snow, rain and fog emitters one Update at a time and checks where particles are born,
 * how they move, when they leave and what is drawn. Each test takes its emitters from the
 * fixture's Manager() and either lets them spawn or plants particles with a chosen position and
 * birth tick. Ages are exact because the tests write timer->dwTick themselves. Randomness is
 * checked by ranges on the results and by how far the global dwRandomSeed has advanced. Tests that
 * change the view size or the frame limiter in OSEnv do so before adding emitters.
 */
#include "ParticleFixture.h"
#include "WeatherEmitters.h"

namespace {

class WeatherTest : public ParticleFixture {
protected:
    // RandomInt draws since the generator stood at dwSeed.
    static int DrawsSince(DWORD dwSeed)
    {
        // Replays the generator's step from the old seed until it meets the current one, so the
        // constants here must match the generator's. DWORD arithmetic wraps modulo 2^32 and this
        // recurrence passes through every 32-bit state before repeating, so the first match gives
        // the count. Equal seeds give 0; the search stops at 100000 steps.
        int n = 0;
        for (DWORD s = dwSeed; s != dwRandomSeed && n < 100000; ++n)
            s = s * 1103515245u + 12345u;
        return n;
    }

    // Plants a particle at the tail without going through the emitter's spawning, so no random
    // draw is spent and the test knows the pointer to look for.
    template <typename T> static T* Particle(CLL<T>* list, float x, float y, DWORD birth = 0)
    {
        T* p = new T();
        p->x = x;
        p->y = y;
        p->fSize = 1.0f;
        p->dwBirth = birth;
        return list->AddTail(p);
    }
};

} // namespace

TEST_F(WeatherTest, ScreenSnowIsBornInTheBandAboveAndFallsToItsEnd)
{
    CSnow* snow = Manager().AddSnow(nullptr);
    snow->bScreenSpace = 1;
    int born = 0;
    for (int frame = 0; frame < 300; ++frame) {
        int before = snow->pParticles->nCount;
        tagSNOWFLAKE* last = snow->pParticles->pLast;
        // The position is copied before Update because flakes move in place and the old values
        // would be lost.
        float lastX = last ? last->x : 0, lastY = last ? last->y : 0;
        snow->Update();
        // Once a new flake has taken the tail, last is the flake that was newest before this
        // Update and has made exactly one step.
        if (last && snow->pParticles->pLast != last) {
            // Every older flake fell 1.15 and stepped -0.5 .. +0.25 sideways.
            EXPECT_FLOAT_EQ(last->y, lastY + 1.15f);
            float dx = last->x - lastX;
            EXPECT_TRUE(dx == -0.5f || dx == -0.25f || dx == 0.0f || dx == 0.25f) << dx;
        }
        if (snow->pParticles->nCount > before) {
            ++born;
            tagSNOWFLAKE* f = snow->pParticles->pLast;
            EXPECT_GE(f->y, -(float)H);
            EXPECT_LT(f->y, -(float)H / 2);
            EXPECT_GE(f->x, -(float)W / 2);
            EXPECT_LT(f->x, (float)W / 2);
            EXPECT_GE(f->fSize, 0.5f);
            EXPECT_LE(f->fSize, 0.95f);
        }
    }
    EXPECT_GT(born, 50);

    snow->pParticles->RemoveAll();
    // With 1.15 per frame the flake goes from H - 2 to H - 0.85, still inside, and then to H +
    // 0.3, where it is removed.
    tagSNOWFLAKE* f = Particle(snow->pParticles, 0, (float)H - 2.0f);
    snow->Update();
    ASSERT_EQ(snow->pParticles->pFirst, f);
    snow->Update(); // y reaches H
    EXPECT_NE(snow->pParticles->pFirst, f);
}

TEST_F(WeatherTest, RainDropsGoAfterMoreThanOneSecondOfGameTime)
{
    CRain* rain = Manager().AddRain(nullptr);
    tagRAINDROP* d = Particle(rain->pParticles, 0, 1e6f, 0);
    // The limit is exclusive: a drop born at tick 0 is kept at age 120 and dropped at age 121.
    timer->dwTick = 120;
    rain->Update();
    EXPECT_EQ(rain->pParticles->pFirst, d);
    timer->dwTick = 121;
    rain->Update();
    EXPECT_NE(rain->pParticles->pFirst, d);
}

TEST_F(WeatherTest, SpawnTriesDoubleWithTheFrameLimiter)
{
    for (DWORD limiter : {0u, 1u}) {
        SCOPED_TRACE(limiter);
        OSEnv.bFrameLimit = limiter;
        CRain* rain = Manager().AddRain(nullptr);
        rain->Update();
        EXPECT_EQ(rain->pParticles->nCount, limiter ? 4 : 2);

        // Snow: one gate draw per try, three more for each flake born.
        CSnow* snow = Manager().AddSnow(nullptr);
        snow->bScreenSpace = 1;
        for (int i = 0; i < 20; ++i) {
            int before = snow->pParticles->nCount;
            DWORD seed = dwRandomSeed;
            snow->Update();
            // With the limiter on, 5 flakes present and 1 born, the seed moves 5 + 2 + 3 = 10
            // draws; taking off 5 steps and 3 birth draws leaves the 2 tries. A flake takes no
            // sideways step in the frame of its birth, so before is the right number to subtract.
            int draws = DrawsSince(seed) - before; // the sideways steps
            EXPECT_EQ(draws - 3 * (snow->pParticles->nCount - before), limiter ? 2 : 1);
        }
        Manager().Clear();
    }
}

TEST_F(WeatherTest, ListsStopAtTheirCap)
{
    OSEnv.bFrameLimit = 1;
    CRain* rain = Manager().AddRain(nullptr);
    CSnow* snow = Manager().AddSnow(nullptr);
    snow->bScreenSpace = 1;
    // In 300 frames these flakes fall only 345 units from -1e6, so none leaves and makes room for
    // a new one.
    for (int i = 0; i < MAX_WEATHER_PARTICLES; ++i)
        Particle(snow->pParticles, 0, -1e6f);
    for (int i = 0; i < 300; ++i) {
        rain->Update(); // the clock stands still: nothing ages out
        snow->Update();
    }
    // Rain starts empty and gains 4 drops per Update with the limiter on, at most 1200 in this
    // loop, so the cap must not exceed that for this to hold.
    EXPECT_EQ(rain->pParticles->nCount, MAX_WEATHER_PARTICLES);
    EXPECT_EQ(snow->pParticles->nCount, MAX_WEATHER_PARTICLES);
}

TEST_F(WeatherTest, FogReentersFromTheLeftAndPulses)
{
    CFog* fog = Manager().AddFog(nullptr);
    EXPECT_EQ(fog->iPass, PARTICLE_PASS_ALPHA);
    EXPECT_EQ(fog->bScreenSpace, 1);
    EXPECT_GE(fog->x, -2.0f * W);
    EXPECT_LT(fog->x, -1.0f * W);
    // Half a unit short of the right edge, so a single Update carries the fog over it.
    fog->x = W - 0.5f;
    fog->Update();
    EXPECT_GE(fog->x, -2.0f * W);
    EXPECT_LT(fog->x, -1.0f * W);
    EXPECT_GE(fog->y, -0.5f * H);
    EXPECT_LT(fog->y, 0.5f * H);

    // One quad, drawn from the cursor, which stays.
    Begin2DScreen();
    fog->fPhase = MATH_HALF_PI;
    int cursor = 3;
    DWORD triangles = RenderState.dwTriangles;
    fog->Render(&cursor);
    EXPECT_EQ(cursor, 3);
    EXPECT_EQ(RenderState.dwTriangles - triangles, 2u);
    // Each quad takes four vertices, so cursor 3 puts this one at vertex 12.
    const tagPARTICLEVERTEX* q = GetParticleVertices(fog->pVB) + 4 * 3;
    EXPECT_FLOAT_EQ(q[1].x - q[0].x, 2 * 420.0f); // 400 x 1.05
}

TEST_F(WeatherTest, ATinyOrEmptyViewDividesByNothing)
{
    for (DWORD side : {1u, 0u}) {
        SCOPED_TRACE(side);
        // A side of 1 already halves to 0 in integer arithmetic, so both passes can lead to empty
        // ranges.
        OSEnv.dwWidth = OSEnv.dwHeight = side;
        CSnow* snow = Manager().AddSnow(nullptr);
        snow->bScreenSpace = 1;
        CRain* rain = Manager().AddRain(nullptr);
        CFog* fog = Manager().AddFog(nullptr);
        for (int i = 0; i < 50; ++i)
            Manager().Update();
        EXPECT_GT(snow->pParticles->nCount + rain->pParticles->nCount, 0);
        EXPECT_LE(fog->x, (float)side + 1);
        Manager().Clear();
    }
}

TEST_F(WeatherTest, SnowIn3DFadesInAndOutOverOneSecond)
{
    CSnow* snow = Manager().AddSnow(nullptr);
    snow->dwColour = 0xFFFFFFFF;
    // Particles are drawn in list order, so quad i belongs to the i-th birth tick here and to
    // alpha[i] below.
    for (DWORD birth : {120u, 60u, 0u})
        Particle(snow->pParticles, 0, 0, birth);
    timer->dwTick = 120;
    int cursor = 0;
    snow->Render(&cursor);
    ASSERT_EQ(cursor, 3);
    const tagPARTICLEVERTEX* v = GetParticleVertices(snow->pVB);
    const DWORD alpha[3] = {0x00, 0xFF, 0x00}; // ages 0, 60 and 120 ticks
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(v[4 * i].dwColour >> 24, alpha[i]) << i;
        EXPECT_EQ(v[4 * i].dwColour & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_FLOAT_EQ(v[4 * i + 1].x - v[4 * i].x, 0.5f); // half size 0.25
    }
    // The fade goes into the vertex colours only; the emitter's own colour must survive for the
    // next frame.
    EXPECT_EQ(snow->dwColour, 0xFFFFFFFFu);
}
