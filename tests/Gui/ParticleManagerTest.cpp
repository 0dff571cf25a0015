/*
 * Exercises the particle manager as keeper of a list of emitters: what it loads, how it updates,
 * removes and clears, and in what order and GL state it draws. Tests fill the list, run Update,
 * RenderAll or RenderOne, and then look at list counts, pixels or the growth of
 * RenderState.dwTriangles, where one particle quad adds two. Drawing order is seen through an
 * emitter that logs its name in place of drawing. Pixel and triangle tests open the 2D bracket
 * first, because their emitters work in screen space.
 */
#include <string>
#include <vector>

#include "BurstEmitters.h"
#include "ParticleFixture.h"
#include "PointEmitter.h"
#include "WeatherEmitters.h"

namespace {

// Records the order in which the manager draws it.
class CRecordingEmitter : public CEmitter {
public:
    CRecordingEmitter(std::vector<std::string>& log, std::string name, int pass)
        : m_Log(log), m_Name(std::move(name))
    {
        iPass = pass;
    }
    void Release() override {}
    int Update() override { return 1; }
    // The cursor is left alone, since no quads are written.
    int Render(int*) override
    {
        m_Log.push_back(m_Name);
        return 1;
    }

private:
    // Only Render touches the log, so the emitter may outlive it as long as it is not drawn again.
    std::vector<std::string>& m_Log;
    std::string m_Name;
};

class ParticleManagerTest : public ParticleFixture {
protected:
    // A point emitter in screen space holding one particle at (x, y), not
    // emitting and not fading.
    CSingleEmitter* OneParticle(float x, float y, float size = 4.0f)
    {
        CSingleEmitter* e = Manager().AddSingle(nullptr);
        e->bScreenSpace = 1;
        e->vPosition = {x, y, 0, 1};
        e->vSpread = {0, 0, 0, 1};
        e->vVelocity = {0, 0, 0, 1};
        // Equal begin and end colours leave nothing to the random draw between them.
        e->cBeg = e->cEnd = {1, 1, 1, 1};
        e->fSize = size;
        // The accumulator rises from 0 to 0.5; being above zero it yields one particle, which
        // costs 1 and leaves -0.5.
        e->fRate = 0.5f;
        // Without decay the age stays 0, so the particle lasts as long as a test needs it.
        e->fDecay = 0.0f;
        e->Update(); // emits one
        e->bEmitting = 0;
        // Set by hand, so that drawing does not depend on the fade curve.
        e->pParticles->pFirst->Colour.a = 1.0f;
        return e;
    }
};

} // namespace

TEST_F(ParticleManagerTest, LoadsTheEightDemoTextures)
{
    CParticleManager& m = Manager();
    ASSERT_NE(m.pVB, nullptr);
    EXPECT_EQ(m.pVB->nVertices, 4 * PARTICLE_QUADS);
    for (int i = 0; i < PARTICLE_TEXTURES; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(m.pTextures[i], nullptr);
        // The last texture is the one of double size.
        int side = i == 7 ? 128 : 64;
        EXPECT_EQ(m.pTextures[i]->iWidth, side);
        EXPECT_EQ(m.pTextures[i]->iHeight, side);
    }
}

TEST_F(ParticleManagerTest, UpdateDeletesFinishedEmittersOnlyUnderAutoDelete)
{
    for (int autoDelete : {1, 0}) {
        SCOPED_TRACE(autoDelete);
        CParticleManager& m = Manager();
        CSnow* before = m.AddSnow(nullptr);
        // The emitter to be deleted stands between two others, so the list has to be relinked on
        // both sides in the middle of the walk.
        CSingleEmitter* empty = m.AddSingle(nullptr);
        CSnow* after = m.AddSnow(nullptr);
        // Not emitting and without particles, it counts as finished at its first update.
        empty->bEmitting = 0;
        empty->bAutoDelete = autoDelete;
        before->bScreenSpace = after->bScreenSpace = 1;
        for (int i = 0; i < 30; ++i)
            m.Update();
        // Under auto-delete the pointer is stale by now, so it serves only as an address to look
        // for and is not followed here.
        EXPECT_EQ(m.Contains(empty), !autoDelete);
        EXPECT_EQ(m.pEmitters->nCount, autoDelete ? 2 : 3);
        // The walk went on past the deleted one.
        EXPECT_GT(before->pParticles->nCount, 0);
        EXPECT_GT(after->pParticles->nCount, 0);
        m.Clear();
        EXPECT_EQ(m.pEmitters->nCount, 0);
        EXPECT_EQ(m.Contains(before), 0);
    }
}

TEST_F(ParticleManagerTest, InactiveIsDrawnButNotUpdated)
{
    Begin2DScreen();
    CSingleEmitter* e = OneParticle(20, 20);
    e->vVelocity = {1, 0, 0, 1};
    // The particle took a zero velocity at birth, so it needs its own. An update would carry it
    // from x 20 to 21.
    e->pParticles->pFirst->vVelocity = {1, 0, 0, 1};
    e->bActive = 0;
    Manager().Update();
    EXPECT_EQ(e->pParticles->pFirst->vPosition.x, 20.0f);
    DWORD triangles = RenderState.dwTriangles;
    Manager().RenderAll();
    EXPECT_EQ(RenderState.dwTriangles - triangles, 2u);
}

TEST_F(ParticleManagerTest, CustomRenderIsDrawnOnlyByRenderOne)
{
    Begin2DScreen();
    CSingleEmitter* e = OneParticle(20, 20);
    e->bCustomRender = 1;
    DWORD triangles = RenderState.dwTriangles;
    Manager().RenderAll();
    EXPECT_EQ(RenderState.dwTriangles, triangles);
    // RenderAll added nothing, so the same starting count still serves here.
    Manager().RenderOne(e);
    EXPECT_EQ(RenderState.dwTriangles - triangles, 2u);
}

TEST_F(ParticleManagerTest, RemoveAndRenderOneIgnoreWhatTheListDoesNotHold)
{
    CParticleManager& m = Manager();
    CSnow* kept = m.AddSnow(nullptr);
    // This emitter lives on the stack and only shares the manager's buffer. If Remove deleted it,
    // that would be a delete of memory that never came from new.
    CSnow stranger;
    stranger.CreateAmbient(m.pVB, nullptr);
    m.Remove(nullptr);
    m.Remove(&stranger);
    m.RenderOne(nullptr);
    m.RenderOne(&stranger);
    EXPECT_EQ(m.pEmitters->nCount, 1);
    EXPECT_EQ(m.pEmitters->pFirst, kept);
    EXPECT_EQ(m.pEmitters->pLast, kept);
    EXPECT_NE(stranger.pParticles, nullptr); // not released
    m.Remove(kept);
    EXPECT_EQ(m.pEmitters->nCount, 0);
    EXPECT_EQ(m.Contains(kept), 0);
}

TEST_F(ParticleManagerTest, AlphaPassBeforeAdditiveEachInCreationOrder)
{
    std::vector<std::string> order;
    CParticleManager& m = Manager();
    // Passes are mixed on purpose, so creation order alone would give the wrong log. Only the
    // first entry spells out std::pair; the others convert to its type.
    for (auto [name, pass] : {std::pair{"add1", 2}, {"alpha1", 1}, {"other", 3}, {"add2", 2}, {"alpha2", 1}})
        m.pEmitters->AddTail(new CRecordingEmitter(order, name, pass));
    m.RenderAll();
    EXPECT_EQ(order, (std::vector<std::string>{"alpha1", "alpha2", "add1", "add2"}));
    order.clear();
    m.RenderOne(m.pEmitters->GetAt(2)); // a pass the manager does not know
    EXPECT_TRUE(order.empty());
}

TEST_F(ParticleManagerTest, SpriteBurstEndsInRenderAllAfterItsFade)
{
    CParticleManager& m = Manager();
    CExpl1* burst = m.AddExpl1(m.pTextures[1], {0, 0, 0, 1});
    ASSERT_NE(burst, nullptr);
    ASSERT_EQ(burst->nSprites, 64);
    // 1 / (5 x 0.35 x 0.02) = 28.6 frame units.
    for (int frame = 1; frame <= 28; ++frame) {
        // Update is not called at all: the burst's fade advances, and ends, within drawing.
        m.RenderAll();
        ASSERT_TRUE(m.Contains(burst)) << frame;
    }
    // Frame 29 is the first beyond 28.6, so this call removes the burst.
    m.RenderAll();
    EXPECT_FALSE(m.Contains(burst));
}

TEST_F(ParticleManagerTest, ScreenSpaceParticlesLandWhereTheirPixelsSay)
{
    // A point particle at (10, 10) from the top-left; a weather flake at
    // (0, 0) from the middle of the screen.
    Begin2DScreen();
    OneParticle(10, 10);
    Manager().RenderAll();
    Box dot = LitBox();
    ASSERT_FALSE(dot.Empty());
    // Size 4 around 10 spans 8 to 12, and the last pixel inside that is 11.
    EXPECT_EQ(dot.left, 8);
    EXPECT_EQ(dot.top, 8);
    EXPECT_EQ(dot.right, 11);
    EXPECT_EQ(dot.bottom, 11);

    Manager().Clear();
    Clear();
    CSnow* snow = Manager().AddSnow(nullptr);
    snow->bScreenSpace = 1;
    snow->dwColour = 0xFFFFFFFF;
    // Added by hand and drawn without an update, so the flake is exactly at the origin.
    snow->pParticles->AddTail(new tagSNOWFLAKE{{0, 0, 0, 1.0f, 0, nullptr, nullptr}});
    Manager().RenderOne(snow); // a 10-pixel quad
    Box flake = LitBox();
    ASSERT_FALSE(flake.Empty());
    // The middle is (64, 48), so ten pixels run from 59 to 68 across and from 43 to 52 down.
    EXPECT_EQ(flake.left, W / 2 - 5);
    EXPECT_EQ(flake.right, W / 2 + 4);
    EXPECT_EQ(flake.top, H / 2 - 5);
    EXPECT_EQ(flake.bottom, H / 2 + 4);
}

TEST_F(ParticleManagerTest, AdditiveAlphaScalesTheParticleColour)
{
    Begin2DScreen();
    CSingleEmitter* e = OneParticle(20, 20, 8);
    // Added to black, each channel is colour times alpha: 1.0 x 0.5 gives about 128, 0.5 x 0.5
    // about 64, and blue stays 0.
    e->pParticles->pFirst->Colour = {1.0f, 0.5f, 0.0f, 0.5f};
    Manager().RenderAll();
    uint32_t c = gl->ReadPixelTop(20, 20);
    EXPECT_NEAR((int)(c & 0xFF), 128, 2);
    EXPECT_NEAR((int)((c >> 8) & 0xFF), 64, 2);
    EXPECT_EQ((int)((c >> 16) & 0xFF), 0);
}

TEST_F(ParticleManagerTest, GLStateEqualsTheCacheAfterEveryDrawPath)
{
    for (bool in2D : {true, false}) {
        SCOPED_TRACE(in2D);
        if (in2D)
            Begin2DScreen();
        else
            End2D();
        const DWORD frontFace = RenderState.dwFrontFace;
        CParticleManager& m = Manager();
        OneParticle(20, 20);
        CFog* fog = m.AddFog(m.pTextures[7]);
        // Keeps the fog out of RenderAll, so that RenderOne is checked as a path of its own.
        fog->bCustomRender = 1;
        m.AddStarRing(m.pTextures[1], {0, 0, 0, 1}, 10);
        m.AddExpl1(m.pTextures[1], {0, 0, 0, 1});
        m.RenderAll();
        ExpectGLMatchesCache();
        m.RenderOne(fog);
        ExpectGLMatchesCache();
        // GL and cache could agree on a changed winding, so the value from before the drawing is
        // compared as well.
        EXPECT_EQ(RenderState.dwFrontFace, frontFace);
        m.Clear();
    }
}

TEST_F(ParticleManagerTest, ADrawSequenceWritesNoMoreThanTheBufferHolds)
{
    Begin2DScreen();
    CSingleEmitter* many = OneParticle(20, 20, 1);
    // The -0.5 left by the first particle makes 999.5, which still yields 1000 an update: 5 x 1000
    // + 1 = 5001.
    many->fRate = 1000;
    many->bEmitting = 1;
    // Frozen particles neither move nor age while the others are being emitted.
    many->bFrozen = 1;
    for (int i = 0; i < 5; ++i)
        many->Update();
    many->bEmitting = 0;
    ASSERT_EQ(many->pParticles->nCount, 5001);
    CSingleEmitter* later = OneParticle(40, 40, 1);
    DWORD triangles = RenderState.dwTriangles;
    Manager().RenderAll();
    // 8192 triangles are 4096 quads, fewer than the 5001 waiting, so nothing is left for the later
    // emitter.
    EXPECT_EQ(RenderState.dwTriangles - triangles, 8192u);
    // The rest live on, undrawn this frame; so does the later emitter.
    EXPECT_EQ(many->pParticles->nCount, 5001);
    EXPECT_TRUE(Manager().Contains(later));
}
