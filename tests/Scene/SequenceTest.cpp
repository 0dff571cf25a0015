// The cut-scene player over files from the sequence writer: camera and object
// keys, sounds on OpenAL Soft's null back-end, the end of playback, damaged
// files and authoring.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "Actor.h"
#include "CameraSet.h"
#include "Env.h"
#include "FrameFactor.h"
#include "MshModel.h"
#include "SceneFixture.h"
#include "Sequence.h"
#include "SequenceWriter.h"
#include "SoundManager.h"

// OpenAL Soft reads its configuration once per process; nothing else here plays.
static const int kNullDriver = setenv("ALSOFT_DRIVERS", "null", 1);

using meshwriter::Seq;
using meshwriter::SeqCamera;
using meshwriter::SeqObjectKey;
using meshwriter::SeqTrack;

namespace {

// Only the eye's x and the lens vary; everything else keeps the writer's defaults, so a test can
// tell which key is in force from vEye.x alone.
SeqCamera CameraAt(float x, float fNear = 1, float fFar = 1000, float fFov = 1)
{
    SeqCamera c;
    c.vEye[0] = x;
    c.fNear = fNear;
    c.fFar = fFar;
    c.fFov = fFov;
    return c;
}

// Type 0 marks a camera track; object and sound tracks both use type 1 and differ by the record's
// flags.
SeqTrack CameraTrack(std::vector<std::pair<float, SeqCamera>> keys)
{
    SeqTrack t;
    t.iType = 0;
    t.CameraKeys = std::move(keys);
    return t;
}

SeqObjectKey ObjectKeyAt(float t, float x, float anim = 0, uint32_t flags = 0)
{
    SeqObjectKey k;
    k.fTime = t;
    k.vPosition[0] = x;
    k.fAnimTime = anim;
    k.dwFlags = flags;
    return k;
}

} // namespace

// Runs each test inside a temporary "root" folder with a camera set, a sound manager and a frame
// factor of 1, so that one Update moves a sequence on by exactly one time unit.
class SequenceTest : public SceneTest {
protected:
    void SetUp() override
    {
        // setenv returns 0 on success. Without the null back-end the sound tests would depend on
        // the machine's audio device.
        ASSERT_EQ(kNullDriver, 0);
        SceneTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(tmp.MakeDir("root/Data/Sfx"));
        const char* src = std::getenv("KEVA_SOURCE_DIR");
        std::filesystem::copy_file(std::string(src ? src : ".") + "/tests/Sound/Data/twosec.wav",
                                   tmp.File("root/Data/Sfx/Wind.wav"));
        // The sequences name their files by relative path, so the current folder must be root
        // before anything is loaded.
        cwd = std::make_unique<ScopedCurrentDir>(tmp.File("root"));
        cameras = std::make_unique<CCameraSet>();
        pCameraSet = cameras.get();
        // The engine reaches the camera through these globals. They must point into the set before
        // ApplyCamera and before any sequence plays.
        pCamera = &cameras->Cameras[0];
        *pCamera = tagCAMERA{};
        // An eye at x = 7 matches no key in the playback tests, so a 7 read back later means that
        // the player left the position alone.
        pCamera->vEye = {7, 8, 9, 1};
        pCamera->vTarget = {7, 8, 10, 1};
        pCamera->vUp = {0, 1, 0, 1};
        pCamera->fNear = 1;
        pCamera->fFar = 500;
        pCamera->fFov = 1;
        cameras->ApplyCamera();
        pSoundManager = new CSoundManager;
        fi = fFI;
        fFI = 1;
    }
    void TearDown() override
    {
        // The sequence goes first, while the sound manager and cameras it works with still exist.
        // Its actors go with it, which the base TearDown relies on when it checks that the actor
        // list is empty.
        seq.reset();
        delete pSoundManager;
        pSoundManager = nullptr;
        pCamera = nullptr;
        pCameraSet = nullptr;
        cameras.reset();
        cwd.reset();
        fFI = fi;
        SceneTest::TearDown();
    }
    // Writes the sequence to root/cut.seq and loads it by its relative name. The result replaces
    // the player held in seq, so references and track pointers from an earlier call are dead
    // afterwards.
    CSequence& Load(const Seq& d, int expected = 1)
    {
        EXPECT_TRUE(tmp.Write("root/cut.seq", [&] {
            auto b = meshwriter::WriteSequence(d);
            return std::string(b.begin(), b.end());
        }()));
        seq = std::make_unique<CSequence>();
        EXPECT_EQ(seq->Load("cut.seq"), expected);
        return *seq;
    }
    // Walks the list in file order without a bounds check: i must be below the track count, and
    // seq must be loaded.
    tagSEQTRACK* TrackAt(int i) const
    {
        tagLLNODE* n = seq->pTracks->pFirst;
        while (i-- > 0)
            n = n->pNext;
        return static_cast<tagSEQTRACK*>(n->pData);
    }
    int ChannelsPlaying(const tagSAMPLE* s) const
    {
        int n = 0;
        // The test on s makes a null sample count as 0 instead of matching channels that hold no
        // sample.
        for (int i = 0; i < pSoundManager->iChannelCount; ++i)
            n += s && pSoundManager->Channels[i].pSample == s;
        return n;
    }
    std::unique_ptr<ScopedCurrentDir> cwd;
    std::unique_ptr<CCameraSet> cameras;
    std::unique_ptr<CSequence> seq;
    float fi = 1;
};

TEST_F(SequenceTest, CameraKeysCloseTogetherSwitchHalfWay)
{
    Seq d;
    d.fEnd = 10;
    d.Tracks = {CameraTrack({{0, CameraAt(1)}, {0.8f, CameraAt(2)}, {5, CameraAt(3)}})};
    CSequence& s = Load(d);
    // The keys at 0 and 0.8 are too close to blend. The first still holds at 0.49 and the second
    // takes over at 0.5, so vEye.x is 1 or 2 and nothing between.
    struct {
        float t, eye;
    } const cases[] = {{0, 1}, {0.3f, 1}, {0.49f, 1}, {0.5f, 2}, {0.8f, 2}};
    for (const auto& c : cases) {
        s.Play(c.t);
        EXPECT_EQ(pCamera->vEye.x, c.eye) << c.t;
    }
}

TEST_F(SequenceTest, KeysFarApartMoveOnlyTheLens)
{
    Seq d;
    d.fEnd = 10;
    d.Tracks = {CameraTrack({{0, CameraAt(1, 1, 100, 1)}, {10, CameraAt(50, 3, 300, 2)}})};
    CSequence& s = Load(d);
    s.Play(5);
    // Time 5 is half way from 0 to 10: near 1 + (3 - 1) / 2 = 2, far 100 + 200 / 2 = 200, angle 1
    // + 1 / 2 = 1.5. The eye takes neither 1 nor 50 from the keys.
    EXPECT_FLOAT_EQ(pCamera->fNear, 2);
    EXPECT_FLOAT_EQ(pCamera->fFar, 200);
    EXPECT_FLOAT_EQ(pCamera->fFov, 1.5f);
    EXPECT_EQ(pCamera->vEye.x, 7) << "the camera holds its place";
    s.Stop();
    EXPECT_EQ(pCamera->vEye.x, 7);
    // A new value, 4, shows that the next calls really leave the camera untouched and do not bring
    // back the 7 from before.
    pCamera->vEye.x = 4;
    s.Play(-1);
    EXPECT_EQ(pCamera->vEye.x, 4) << "before the first key nothing changes";
    s.Play(NAN);
    EXPECT_EQ(pCamera->vEye.x, 4) << "nor at a time that is not a number";
}

TEST_F(SequenceTest, ObjectsInterpolateButKeepAnEarlierLargerAnimationTime)
{
    Seq d;
    d.fEnd = 20;
    SeqTrack t;
    t.iType = 1;
    t.szPath = "marker";
    t.Record.dwFlags = SEQ_EMPTY_OBJECT;
    // Animation time falls from 5 to 2 across the first pair. A plain blend would give 3.5 at time
    // 5, but the larger earlier value is held until the key at 10 is reached. The last pair is
    // only 0.6 apart, so it switches at 10.5 without blending, and after the last key its values
    // stay.
    t.ObjectKeys = {ObjectKeyAt(0, 0, 5, SEQ_EMPTY_OBJECT), ObjectKeyAt(10, 10, 2, SEQ_EMPTY_OBJECT),
                    ObjectKeyAt(10.6f, 20, 3, SEQ_EMPTY_OBJECT)};
    d.Tracks = {t};
    CSequence& s = Load(d);
    CActor* a = TrackAt(0)->pActor;
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->szName, "marker");
    struct {
        float t, x, anim;
    } const cases[] = {{0, 0, 5}, {5, 5, 5}, {9.9f, 9.9f, 5}, {10, 10, 2}, {10.4f, 10, 2}, {10.5f, 20, 3}, {15, 20, 3}};
    for (const auto& c : cases) {
        s.Play(c.t);
        EXPECT_NEAR(a->vPosition.x, c.x, 1e-4f) << c.t;
        EXPECT_NEAR(a->fTime, c.anim, 1e-4f) << c.t;
    }
}

TEST_F(SequenceTest, TheEndStopsPlaybackAndGivesTheCameraAndSoundBack)
{
    Seq d;
    d.fEnd = 3;
    d.Tracks = {CameraTrack({{0, CameraAt(1)}, {3, CameraAt(2)}})};
    SeqTrack sound;
    sound.iType = 1;
    sound.szPath = "Data\\Sfx\\Wind.wav";
    sound.Record.dwFlags = SEQ_SOUND_OBJECT;
    // The second key's time, 1, is when the sound starts.
    sound.ObjectKeys = {ObjectKeyAt(0, 0, 0, SEQ_SOUND_OBJECT), ObjectKeyAt(1, 0, 0, SEQ_SOUND_OBJECT)};
    d.Tracks.push_back(sound);
    CSequence& s = Load(d);
    // The whole struct is copied and later compared byte by byte, so a change to any field that
    // playback fails to undo shows up.
    const tagCAMERA before = *pCamera;
    s.Play(0);
    EXPECT_EQ(pCamera->vEye.x, 1);
    tagSEQTRACK* st = TrackAt(1);
    ASSERT_NE(st->pSample, nullptr) << "the path's '\\' read as '/'";
    // Three updates of 1 bring the time to fEnd exactly. Reaching the end does not stop playback;
    // the next update does.
    for (int i = 0; i < 3; ++i)
        s.Update();
    EXPECT_EQ(s.fTime, 3);
    EXPECT_TRUE(s.bPlaying);
    EXPECT_EQ(ChannelsPlaying(st->pSample), 1);
    // Cleared by hand, so that the 1 found later can only have been set by the end of playback.
    cameras->bFirstFollow = 0;
    s.Update();
    EXPECT_FALSE(s.bPlaying);
    EXPECT_EQ(std::memcmp(&before, pCamera, sizeof(before)), 0) << "the camera exactly as before Play";
    EXPECT_EQ(cameras->bFirstFollow, 1);
    EXPECT_EQ(ChannelsPlaying(st->pSample), 0) << "all sounds stopped";
    // An update after the end must not move the time past 3.
    s.Update();
    EXPECT_EQ(s.fTime, 3);
}

TEST_F(SequenceTest, ASoundStartsOnceWhenTimeReachesItsSecondKey)
{
    Seq d;
    d.fEnd = 10;
    SeqTrack sound;
    sound.iType = 1;
    sound.szPath = "Data/Sfx/Wind.wav";
    sound.Record.dwFlags = SEQ_SOUND_OBJECT;
    sound.ObjectKeys = {ObjectKeyAt(0, 0, 0, SEQ_SOUND_OBJECT), ObjectKeyAt(2.5f, 0, 0, SEQ_SOUND_OBJECT),
                        ObjectKeyAt(6, 0, 0, SEQ_SOUND_OBJECT)};
    d.Tracks = {sound};
    CSequence& s = Load(d);
    tagSEQTRACK* t = TrackAt(0);
    s.Play(0);
    // The track has no channel until its sound starts; -1 stands for none.
    EXPECT_EQ(t->iChannel, -1);
    s.Update();
    s.Update();
    EXPECT_EQ(ChannelsPlaying(t->pSample), 0) << "t = 2";
    s.Update();
    EXPECT_EQ(ChannelsPlaying(t->pSample), 1) << "t = 3";
    const int channel = t->iChannel;
    ASSERT_GE(channel, 0);
    // Five more updates take the time from 3 to 8, past the third key at 6, which must not start
    // the sound again.
    for (int i = 0; i < 5; ++i)
        s.Update();
    EXPECT_EQ(ChannelsPlaying(t->pSample), 1) << "started once";
    EXPECT_EQ(t->iChannel, channel);
    EXPECT_EQ(pSoundManager->Channels[channel].bRelative, 1u);
    s.Play(0);
    EXPECT_EQ(t->iChannel, -1) << "time 0 clears the channel";
}

TEST_F(SequenceTest, DamagedFilesLeaveThePlayerUnloaded)
{
    Seq good;
    good.fEnd = 5;
    SeqTrack obj;
    obj.iType = 1;
    obj.szPath = "marker";
    obj.Record.dwFlags = SEQ_EMPTY_OBJECT;
    obj.ObjectKeys = {ObjectKeyAt(0, 1, 0, SEQ_EMPTY_OBJECT)};
    good.Tracks = {CameraTrack({{0, CameraAt(1)}}), obj};
    const auto bytes = meshwriter::WriteSequence(good);
    // Header 16, track head 8, camera block 128, camera key 132, track head 8, object record 316
    // and object key 60 make 668 bytes. The cuts and patched offsets below are built from these
    // sizes, so a change of format must be carried into them.
    ASSERT_EQ(bytes.size(), 16 + 8 + 128 + 132 + 8 + 316 + 60u);
    Load(good);
    EXPECT_EQ(seq->pTracks->nCount, 2);

    struct {
        const char* name;
        meshwriter::Bytes b;
    } cases[] = {
        {"inside the header", meshwriter::Cut(bytes, 10)},
        {"inside a camera block", meshwriter::Cut(bytes, 16 + 8 + 100)},
        {"inside a camera key", meshwriter::Cut(bytes, 16 + 8 + 128 + 50)},
        {"inside an object record", meshwriter::Cut(bytes, 16 + 8 + 128 + 132 + 8 + 200)},
        {"inside an object key", meshwriter::Cut(bytes, bytes.size() - 1)},
        {"more tracks than the file", bytes},
        {"negative track count", bytes},
        {"key count past the file", bytes},
        {"negative key count", bytes},
        {"a track of another type", bytes},
    };
    // These indices follow the order of the table above. Offset 4 holds the track count, offset 20
    // the first track's key count, and offset 284 the second track's type.
    meshwriter::PutU32(cases[5].b, 4, 3);
    meshwriter::PutU32(cases[6].b, 4, 0xFFFFFFFF);
    // 0x40000000 keys of 132 bytes wrap to 0 in 32 bits, so a size check done in 32-bit arithmetic
    // would accept this count.
    meshwriter::PutU32(cases[7].b, 16 + 4, 0x40000000);
    meshwriter::PutU32(cases[8].b, 16 + 4, 0xFFFFFFFF);
    meshwriter::PutU32(cases[9].b, 16 + 8 + 128 + 132, 2);
    for (const auto& c : cases) {
        ASSERT_TRUE(tmp.Write("root/bad.seq", std::string(c.b.begin(), c.b.end())));
        CSequence s;
        EXPECT_EQ(s.Load("bad.seq"), 0) << c.name;
        EXPECT_EQ(s.bLoaded, 0) << c.name;
        EXPECT_EQ(s.pTracks, nullptr) << c.name;
    }
    CSequence s;
    EXPECT_EQ(s.Load("missing.seq"), 0);
    // Several damaged files break off after the camera track or inside the object track, so a
    // failed load must also release whatever it had already made.
    EXPECT_EQ(ActorList.nCount, 1) << "only the good file's marker is alive";
}

TEST_F(SequenceTest, AuthoredKeysStayInTimeOrder)
{
    seq = std::make_unique<CSequence>();
    CSequence& s = *seq;
    ASSERT_EQ(s.AddCameraTrack(), 1);
    tagSEQTRACK* t = TrackAt(0);
    // A new camera track already has one key at time 0, taken from the current camera; it is the
    // {0, 7} in the list below.
    ASSERT_EQ(t->pKeys->nCount, 1);
    pCamera->vEye.x = 5;
    ASSERT_EQ(s.SetCameraKey(t, 5), 1);
    pCamera->vEye.x = 2;
    // Time 2 is added after time 5, so the key has to be inserted between the two existing ones,
    // not appended.
    ASSERT_EQ(s.SetCameraKey(t, 2), 1);
    pCamera->vEye.x = 6;
    ASSERT_EQ(s.SetCameraKey(t, 5), 1) << "the same time overwrites";
    EXPECT_EQ(t->pKeys->nCount, 3);
    EXPECT_EQ(s.fEnd, 5);
    std::vector<std::pair<float, float>> keys;
    for (tagLLNODE* n = t->pKeys->pFirst; n; n = n->pNext) {
        auto* k = static_cast<tagCAMERAKEY*>(n->pData);
        keys.push_back({k->fTime, k->Camera.vEye.x});
    }
    EXPECT_EQ(keys, (std::vector<std::pair<float, float>>{{0, 7}, {2, 2}, {5, 6}}));
    // RemoveCameraKey takes no time of its own, so the sequence's time is first put on the key at
    // 2.
    s.fTime = 2;
    s.RemoveCameraKey(t);
    EXPECT_EQ(t->pKeys->nCount, 2);

    std::string mesh = WriteMesh("scene.msh", meshwriter::WriteMsh(meshwriter::Scene(24)));
    ASSERT_EQ(s.AddObjectTrack(mesh.c_str()), 1);
    tagSEQTRACK* o = TrackAt(1);
    ASSERT_NE(o->pActor->pModel, nullptr);
    o->pActor->vPosition.x = 3;
    ASSERT_EQ(s.SetObjectKey(o, 8), 1);
    // A key beyond the end moves the end from 5 to 8.
    EXPECT_EQ(s.fEnd, 8);
    s.Play(8);
    EXPECT_EQ(o->pActor->vPosition.x, 3);
    // These four calls have no expectations; they only have to run with a real model loaded.
    s.UpdateActors(0);
    s.UpdateActorVisibility(0);
    s.RenderActorsPass(0);
    s.DrawActorsSecondary(0);
    // Unload must destroy the track's actor as well, or the list would still hold it.
    s.Unload();
    EXPECT_EQ(s.bLoaded, 0);
    EXPECT_EQ(ActorList.nCount, 0);
}
