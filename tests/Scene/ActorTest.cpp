// Actors: model sharing and release, animation, hit tests, settings.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Actor.h"
#include "Env.h"
#include "FileLayer.h"
#include "FrameFactor.h"
#include "IniFile.h"
#include "M3sModel.h"
#include "MeshWriter.h"
#include "SceneFixture.h"
#include "StringUtil.h"

using namespace meshwriter;

// Follows dwRefCount while actors gain and lose a model by loading, deletion, copying and sharing.
// The count must equal the number of actors that hold the model.
TEST_F(SceneTest, SharedModelIsLoadedOnceAndFreedWithTheLastActor)
{
    std::string path = WriteMesh("ship.m3s", WriteM3s(Cube()));
    CActor marker;
    StrCopy(marker.szName, path.c_str()); // an empty marker of that name
    // Allocated on the heap so that it can be deleted in mid-test while the second actor still
    // holds the model.
    auto* a = new CActor(path.c_str());
    ASSERT_NE(a->pModel, nullptr) << "the marker holds no model and is passed over";
    CActor b;
    EXPECT_EQ(b.LoadModel(path.c_str()), 1);
    EXPECT_EQ(b.pModel, a->pModel);
    EXPECT_EQ(a->pModel->dwRefCount, 2u);
    delete a;
    EXPECT_EQ(b.pModel->dwRefCount, 1u) << "the model stays for the second";
    // Calls through the second actor after the first is gone, which needs the model data and not
    // just the count to have survived.
    EXPECT_NE(b.pfnTestVisibility(b.pModel, b.mWorld), -2);

    // A longer name that only begins with the path does not share.
    std::string longer = WriteMesh("ship.m3s.m3s", WriteM3s(Cube()));
    CActor c(longer.c_str());
    EXPECT_NE(c.pModel, b.pModel);
    CActor missing;
    // A failed load returns 0 and leaves the actor without a model, with visibility -1.
    EXPECT_EQ(missing.LoadModel(tmp.File("data/m/none.m3s").c_str()), 0);
    EXPECT_EQ(missing.pModel, nullptr);
    EXPECT_EQ(missing.iVisibility, -1);

    // Copy and share take a reference and let go of the held one.
    CActor copy(b);
    EXPECT_EQ(b.pModel->dwRefCount, 2u);
    // Copying an actor onto itself must leave the count at 2. The held reference and the new one
    // are for the same model, so taking and releasing have to cancel out.
    copy.CopyFrom(copy);
    EXPECT_EQ(b.pModel->dwRefCount, 2u);
    // The reference moves from one model to the other: the first drops from 2 to 1, the second
    // rises from 1 to 2.
    copy.ShareModel(c);
    EXPECT_EQ(b.pModel->dwRefCount, 1u);
    EXPECT_EQ(c.pModel->dwRefCount, 2u);
    EXPECT_EQ(copy.pfnDraw, c.pfnDraw);
}

TEST_F(SceneTest, ShareAndMatchAcrossFormats)
{
    M3s big = Cube();
    big.H.fScale = 4;
    std::string m3s = WriteMesh("ship.m3s", WriteM3s(Cube()));
    std::string m2s = WriteMesh("rock.m2s", WriteM2s(big));
    CActor ship(m3s.c_str()), rock(m2s.c_str());
    ASSERT_NE(ship.pModel, nullptr);
    ASSERT_NE(rock.pModel, nullptr);
    // The two formats must have different draw callbacks, or the comparisons after ShareModel
    // would hold without anything being taken over.
    ASSERT_NE(ship.pfnDraw, rock.pfnDraw);

    // Matching: scale = other's model scale / own x other's uniform scale.
    rock.fScale = 0.5f;
    rock.vPosition = {1, 2, 3, 1};
    // With model scales 4 and 1 and the other actor at 0.5, the result is 4 / 1 * 0.5 = 2. The
    // position is taken over as well.
    ship.MatchTransform(rock);
    EXPECT_FLOAT_EQ(ship.fScale, 4 * 0.5f);
    EXPECT_FLOAT_EQ(ship.vPosition.z, 3);
    CActor empty;
    empty.fScale = 3;
    empty.MatchTransform(rock);
    EXPECT_FLOAT_EQ(empty.fScale, 3) << "no model of its own: the scale stays";
    // The own model scale is the divisor, so 0 has to be skipped. It is set back to 1 below
    // because the model is used again.
    ship.pModel->Header.fScale = 0;
    ship.fScale = 1;
    ship.MatchTransform(rock);
    EXPECT_FLOAT_EQ(ship.fScale, 1) << "an own model scale of 0 changes nothing";
    ship.pModel->Header.fScale = 1;

    // Sharing another format's model takes that format's callbacks too.
    CActor copy(ship);
    copy.ShareModel(rock);
    EXPECT_EQ(copy.pModel, rock.pModel);
    EXPECT_EQ(copy.iModelType, ACTOR_M2S);
    EXPECT_EQ(copy.pfnDraw, rock.pfnDraw);
    EXPECT_EQ(copy.pfnTestVisibility, rock.pfnTestVisibility);
    EXPECT_EQ(rock.pModel->dwRefCount, 2u);
    EXPECT_EQ(ship.pModel->dwRefCount, 1u);
}

TEST_F(SceneTest, ExtensionsSelectTheTypeInAnyCase)
{
    // The type comes from what follows the dot, whatever its case. A bare "m3s" has no dot and
    // selects nothing.
    struct {
        const char* path;
        int type;
    } const cases[] = {{"a/b.MSH", ACTOR_MSH}, {"a/b.m3S", ACTOR_M3S}, {"a/b.M5s", ACTOR_M5S},
                       {"a/b.m2s", ACTOR_M2S}, {"a/b.mss", ACTOR_MSS}, {"a/b.msx", ACTOR_MSX},
                       {"a/b.png", ACTOR_NONE}, {"m3s", ACTOR_NONE}};
    for (const auto& c : cases)
        EXPECT_EQ(GetActorModelType(c.path), c.type) << c.path;
    CActor a;
    char szExpected[64];
    // An actor made without a path is named after its own address, padded to 16 hex digits.
    std::snprintf(szExpected, sizeof(szExpected), "Actor 0x%016llx", (unsigned long long)(uintptr_t)&a);
    EXPECT_STREQ(a.szName, szExpected);
}

TEST_F(SceneTest, AnimateTable)
{
    std::string path = WriteMesh("ship.m3s", WriteM3s(Cube())); // end 2, frame time 1
    // The step is 0.75. Forward from 1.5 gives 2.25, and the 0.25 past the end is added to the
    // loop start: 0.25 for a loop from 0, 1.25 for one from 1. Backward from 0.5 gives -0.25,
    // which lands exactly on the end, with nothing carried over. Clamping stops at the end that
    // was crossed.
    struct {
        const char* what;
        float start, end, time;
        DWORD flags, actorFlags;
        float expected;
    } const cases[] = {
        {"forward", 0, 2, 0.5f, ACTOR_PLAY_FORWARD, 0, 1.25f},
        {"forward wraps", 0, 2, 1.5f, ACTOR_PLAY_FORWARD, 0, 0.25f},
        {"forward wraps into the loop", 1, 2, 1.5f, ACTOR_PLAY_FORWARD, 0, 1.25f},
        {"forward clamps", 0, 2, 1.5f, ACTOR_PLAY_FORWARD | ACTOR_CLAMP, 0, 2},
        {"backward", 0, 2, 1.5f, ACTOR_PLAY_BACKWARD, 0, 0.75f},
        {"backward wraps to the end", 0, 2, 0.5f, ACTOR_PLAY_BACKWARD, 0, 2},
        {"backward clamps", 0, 2, 0.5f, ACTOR_PLAY_BACKWARD | ACTOR_CLAMP, 0, 0},
        {"frozen", 0, 2, 0.5f, ACTOR_PLAY_FORWARD, ACTORF_FROZEN, 0.5f},
        {"zero-length loop", 1, 1, 1, ACTOR_PLAY_FORWARD, 0, 1},
    };
    CActor actor(path.c_str());
    EXPECT_FLOAT_EQ(actor.fLoopEnd, 2) << "the model's animation end";
    // fFI is a global that scales the animation step, so it is put back to 1 after the loop for
    // the tests that follow.
    fFI = 0.75f;
    for (const auto& c : cases) {
        actor.fLoopStart = c.start;
        actor.fLoopEnd = c.end;
        actor.fTime = c.time;
        actor.dwFlags = c.actorFlags;
        actor.Animate(c.flags);
        EXPECT_FLOAT_EQ(actor.fTime, c.expected) << c.what;
    }
    fFI = 1.0f;
}

TEST_F(SceneTest, ZeroScaleAndHitTest)
{
    std::string path = WriteMesh("ship.m3s", WriteM3s(Cube()));
    CActor actor(path.c_str());
    actor.vPosition = {0.25f, 0, 0, 1};
    actor.fScale = 0.5f;
    actor.Update(0);
    // The box is scaled but not moved: half-size 0.5 times scale 0.5 is 0.25, although the actor
    // stands at x = 0.25. The squared radius is the box corner's, 3 * 0.25 * 0.25.
    EXPECT_NEAR(actor.vBoxMax.x, 0.25f, 1e-6f);
    EXPECT_NEAR(actor.fRadiusSquared, 3 * 0.0625f, 1e-6f);
    // The world box runs from 0 to 0.5 in x and from -0.25 to 0.25 in y and z. A point right on
    // the corner still counts as a hit.
    struct {
        tagVECTOR3 p;
        int hit;
    } const cases[] = {{{0.25f, 0, 0}, 1}, {{0.5f, 0.25f, 0.25f}, 1}, {{0.55f, 0, 0}, 0}, {{0, 0.3f, 0}, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(actor.HitTest(c.p), c.hit) << c.p.x << " " << c.p.y;
    actor.dwFlags = ACTORF_NO_HIT;
    EXPECT_EQ(actor.HitTest({0.25f, 0, 0}), 0);

    // Another model under the same transform: the next update is a full one.
    actor.dwFlags = 0;
    M3s big = Cube();
    for (float& f : big.H.vMax)
        f = 2;
    std::string bigPath = WriteMesh("big.m3s", WriteM3s(big));
    // Position and scale are unchanged, so an update that looked only at the transform would keep
    // the old box of 0.25 instead of 2 * 0.5 = 1.
    ASSERT_EQ(actor.LoadModel(bigPath.c_str()), 1);
    actor.Update(0);
    EXPECT_NEAR(actor.vBoxMax.x, 1.0f, 1e-6f) << "the new model's box";
    EXPECT_EQ(actor.HitTest({1.0f, 0.5f, 0.5f}), 1);

    actor.fScale = 0;
    actor.Update(0);
    EXPECT_EQ(actor.iVisibility, -1);
    // Rendering at scale 0 must neither change the visibility nor draw: the centre pixel keeps the
    // opaque black background.
    actor.Render(0xFFFFFFFF, ACTOR_UNLIT);
    EXPECT_EQ(actor.iVisibility, -1);
    EXPECT_EQ(Centre(), 0xFF000000u);
}

TEST_F(SceneTest, SettingsRoundTripAndLongPaths)
{
    CIniFile ini;
    // The global points at a local object, so it is cleared before the test returns.
    pSceneIni = &ini;
    CActor a;
    StrCopy(a.szName, "data/m/ship.m3s");
    a.vPosition = {1, 2, 3, 1};
    a.vRotation = {0.5f, 0.25f, 0.125f, 1};
    a.fScale = 2;
    a.vScale = {1, 3, 4};
    a.dwFlags = 0x204;
    EXPECT_EQ(a.WriteConfig(7), 1);
    char szValue[256];
    ini.GetString("Actor0007", "Actor", "", szValue, sizeof(szValue));
    // Position, rotation, uniform scale and axis scales are written with four decimals, then the
    // flags in decimal: 0x204 is 516.
    EXPECT_STREQ(szValue, "data/m/ship.m3s 1.0000 2.0000 3.0000 0.5000 0.2500 0.1250 2.0000 1.0000 3.0000 4.0000 516");
    CActor b;
    EXPECT_EQ(b.ReadConfig(7), 1);
    EXPECT_STREQ(b.szName, "data/m/ship.m3s");
    EXPECT_EQ(b.pModel, nullptr) << "the path is not loaded";
    EXPECT_FLOAT_EQ(b.vRotation.z, 0.125f);
    EXPECT_FLOAT_EQ(b.vScale.z, 4);
    EXPECT_EQ(b.dwFlags, 0x204u);
    EXPECT_EQ(b.ReadConfig(8), 0);

    // A path read from the settings loads from the name it was read into.
    std::string path = WriteMesh("ship.m3s", WriteM3s(Cube()));
    ini.SetString("Ship", "Actor", (path + " 0 0 0 0 0 0 1 1 1 1 0").c_str());
    CActor ship;
    ASSERT_EQ(ship.ReadConfigSection("Ship"), 1);
    // The argument is the actor's own name buffer, so loading must cope with source and
    // destination being the same memory.
    EXPECT_EQ(ship.LoadModel(ship.szName), 1);
    EXPECT_STREQ(ship.szName, path.c_str());
    EXPECT_NE(ship.pModel, nullptr);

    std::string longPath(1000, 'p');
    ini.SetString("Long", "Actor", (longPath + " 5 6 7 0 0 0 1 1 1 1 3").c_str());
    CActor c;
    EXPECT_EQ(c.ReadConfigSection("Long"), 1);
    // The name is cut to 259 characters, yet reading has to skip the whole 1000-character word to
    // find the numbers behind it.
    EXPECT_EQ(std::string(c.szName), std::string(259, 'p'));
    EXPECT_FLOAT_EQ(c.vPosition.x, 5) << "the numbers after a cut path still read";
    EXPECT_EQ(c.dwFlags, 3u);
    pSceneIni = nullptr;
}
