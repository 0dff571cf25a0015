/*
 * Drives a music player through load, play, stop, pause, mute and looping, and reads the result
 * back from its fields and from the OpenAL source it owns. PlayMusic hands the load to a worker,
 * so a test calls WaitOpen before it looks at the source. WaitOpen also handles the posted media
 * events on the test's own thread, and track ends are seen only while something pumps them. The
 * tests run in real time, because OpenAL mixes at its own pace.
 */
#include <cmath>
#include <limits>

#include "SoundFixture.h"

namespace {

class MusicTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // Menu and Game hold the same audio, so only szName and szPath can tell the two apart.
        AddTrack("Tone440.mp3", "Menu.mp3");
        AddTrack("Tone440.mp3", "Game.mp3");
        AddTrack("Short.mp3", "Short.mp3");
        // The device must be up before a player is tested: with sound off, GetAudioSource stays 0
        // and WaitOpen would only time out.
        pSoundManager = new CSoundManager;
        ASSERT_EQ(pSoundManager->bEnabled, 1u) << LogText();
        // TearDown deletes the players through this table, and a media event finds its player by
        // the index here.
        pMusicPlayer[0] = player = new CWMFile(0);
    }

    // A second pointer to pMusicPlayer[0], which owns the object; do not delete it here without
    // clearing both.
    CWMFile* player = nullptr;
};

TEST_F(MusicTest, TheSameNameInAnyCaseKeepsTheTrackPlaying)
{
    EXPECT_EQ(player->PlayMusic("Menu", 1), 1);
    ASSERT_TRUE(WaitOpen(player));
    DWORD source = player->GetAudioSource();
    ASSERT_NE(source, 0u);
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);

    // The kept source and the first spelling in szName show that the second call changed nothing.
    EXPECT_EQ(player->PlayMusic("menu", 1), 1);
    EXPECT_EQ(player->bLoading.load(), 0) << "no new worker";
    EXPECT_EQ(player->GetAudioSource(), source);
    EXPECT_STREQ(player->szName, "Menu");
}

TEST_F(MusicTest, AnotherNameStopsTheTrackAndLoadsTheNewOne)
{
    player->PlayMusic("Menu", 1);
    ASSERT_TRUE(WaitOpen(player));
    player->PlayMusic("Game", 1);
    ASSERT_TRUE(WaitOpen(player));
    EXPECT_STREQ(player->szName, "Game");
    EXPECT_NE(std::string(player->szPath).find("Game.mp3"), std::string::npos);
}

TEST_F(MusicTest, ARequestDuringALoadWaitsForItAndEndsWithTheLastTrack)
{
    player->PlayMusic("Menu", 1);
    // Nothing is pumped between the three calls, so the later ones can arrive while the worker is
    // still busy.
    player->PlayMusic("Game", 1);
    player->PlayMusic("Short", 1);
    ASSERT_TRUE(WaitOpen(player));
    EXPECT_STREQ(player->szName, "Short");
    EXPECT_NE(std::string(player->szPath).find("Short.mp3"), std::string::npos);
}

TEST_F(MusicTest, FilesAreFoundByTheNameAfterTheLastSeparatorInAnyLetterCase)
{
    AddTrack("Short.mp3", "story.MP3");
    // Both kinds of separator count: "Music\Sub/STORY" is cut to "STORY", which then matches
    // story.MP3.
    player->PlayMusic("Music\\Sub/STORY", 0);
    ASSERT_TRUE(WaitOpen(player));
    EXPECT_NE(std::string(player->szPath).find("story.MP3"), std::string::npos);
}

TEST_F(MusicTest, AMissingFileLeavesThePlayerSilentAndALaterRequestTriesAgain)
{
    // The failed worker's notice is handled before the log is read.
    auto failed = [&] {
        // Reading the count after PlayMusic loses nothing, since it rises only inside PumpUntil on
        // this thread.
        const int before = nMediaEvents;
        return PumpUntil([&] { return !player->bLoading.load() && nMediaEvents > before; });
    };
    EXPECT_EQ(player->PlayMusic("Later", 1), 1);
    ASSERT_TRUE(failed());
    EXPECT_EQ(player->bOpen.load(), 0);
    EXPECT_EQ(player->GetAudioSource(), 0u);
    // This check has to come before the broken file below, which puts "damaged" into the same log.
    EXPECT_EQ(LogText().find("damaged"), std::string::npos) << "a missing track is not damaged:\n" << LogText();

    AddTrack("Short.mp3", "Later.mp3");
    // The name is the same as before, so a failed load must not pass for a track that is already
    // playing.
    EXPECT_EQ(player->PlayMusic("Later", 1), 1);
    EXPECT_TRUE(WaitOpen(player));

    tmp.Write(std::string(AppInfo.szAssetDir) + "Broken.mp3", std::string(4096, 'x'));
    player->PlayMusic("Broken", 1);
    ASSERT_TRUE(failed());
    EXPECT_EQ(player->bOpen.load(), 0) << "a file that does not decode plays nothing";
    EXPECT_NE(LogText().find("Broken.mp3 is damaged"), std::string::npos) << LogText();
}

TEST_F(MusicTest, ATrackPlayedOnceEndsThroughTheMediaEvent)
{
    player->PlayMusic("Short", 0);
    ASSERT_TRUE(WaitOpen(player));
    ASSERT_TRUE(PumpUntil([&] { return !player->bOpen.load(); }, 5.0));
    EXPECT_EQ(player->bEnded, 1);
    EXPECT_EQ(player->GetAudioSource(), 0u);
}

TEST_F(MusicTest, ALoopingTrackStartsAgainAtEveryEnd)
{
    player->PlayMusic("Short", 1);
    ASSERT_TRUE(WaitOpen(player));
    // The count starts at 0 in the fixture's SetUp and this is the only player, so both events
    // belong to this track.
    EXPECT_TRUE(PumpUntil([] { return nMediaEvents >= 2; }, 6.0));
    EXPECT_EQ(player->bOpen.load(), 1);
    EXPECT_EQ(player->bEnded, 0);
    ALint state = 0;
    // The source may be between two rounds at this moment, so its state is polled and not read
    // once.
    EXPECT_TRUE(PumpUntil([&] {
        alGetSourcei(player->GetAudioSource(), AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }));
}

TEST_F(MusicTest, StopEmptiesTheEventsAndOnlyMusicPlayersTakeThem)
{
    player->PlayMusic("Short", 0);
    ASSERT_TRUE(WaitOpen(player));
    // Wait for the end without handling it.
    auto posted = [] { return Posted.Count(); };
    // PumpUntil would take the event and handle it, so this loop only looks at the queue, for at
    // most 500 times 10 ms.
    for (int i = 0; i < 500 && !posted(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(posted(), 0u);
    player->Stop();
    EXPECT_EQ(player->pGraph->nEvents, 0);
    // Valid indices are 0 to 2. The value 1 << 40 would become 0, a real player, if it were cut to
    // 32 bits.
    for (int64_t bad : {-1ll, 3ll, 7ll, 1ll << 40})
        HandleGraphNotify(0, bad);
    // The real end event arrives after Stop; its index is valid, but the player's own queue is
    // already empty.
    for (const auto& m : Posted.Take())
        HandleGraphNotify(m.wParam, m.lParam);
    EXPECT_EQ(player->bEnded, 0) << "the stopped player took no stale event";
}

TEST(MusicVolume, HundredthsOfADecibelAndTheirGain)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct {
        float v;
        int cb;
    } table[] = {{1.0f, 0},        {0.5f, -602}, {0.1f, -2000}, {0.0f, -10000}, {-1.0f, -10000},
                 {nan, -10000},    {2.0f, 0},    {1e-9f, -10000}, {0.001f, -6000}};
    // The values follow 2000 * log10(v), held between -10000 and 0: 0.5 gives -602, while 1e-9
    // would give -18000 and becomes -10000. NaN counts as silence.
    for (const auto& row : table)
        EXPECT_EQ(CWMFile::VolumeToCentibels(row.v), row.cb) << row.v;
    // The formula alone would give 0.00001 here; the lowest step must be exact silence.
    EXPECT_EQ(CWMFile::CentibelsToGain(-10000), 0.0f);
    EXPECT_EQ(CWMFile::CentibelsToGain(0), 1.0f);
    EXPECT_NEAR(CWMFile::CentibelsToGain(-602), 0.5f, 0.001f);
}

TEST_F(MusicTest, VolumeAndMuteReachTheSource)
{
    player->SetVolume(0.5f);
    player->PlayMusic("Menu", 1);
    ASSERT_TRUE(WaitOpen(player));
    DWORD s = player->GetAudioSource();
    EXPECT_NEAR(SourceGain(s), 0.5f, 0.001f) << "a volume set before the load is applied at the start";
    player->Mute(1);
    EXPECT_EQ(SourceGain(s), 0.0f);
    player->Mute(0);
    EXPECT_NEAR(SourceGain(s), 0.5f, 0.001f);
    player->Mute(1);
    player->SetVolume(0.1f);
    EXPECT_NEAR(SourceGain(s), 0.1f, 0.001f) << "a volume set while muted is heard at once";
    player->Mute(0);
    EXPECT_NEAR(SourceGain(s), 0.1f, 0.001f);
    // NaN becomes -10000 hundredths of a decibel, hence a gain of exactly 0.
    player->SetVolume(nan(""));
    EXPECT_EQ(SourceGain(s), 0.0f);
    pSoundManager->SetMasterVolume(0.0f);
    player->SetVolume(1.0f);
    EXPECT_EQ(SourceGain(s), 1.0f) << "the effects' master leaves music alone";
}

TEST_F(MusicTest, ATrackMutedWhileLoadingStartsSilent)
{
    player->PlayMusic("Menu", 1);
    // The source may not exist yet, so the player has to remember the mute until the track starts.
    player->Mute(1);
    ASSERT_TRUE(WaitOpen(player));
    EXPECT_EQ(SourceGain(player->GetAudioSource()), 0.0f);
    player->Mute(0);
    EXPECT_EQ(SourceGain(player->GetAudioSource()), 1.0f);
}

TEST_F(MusicTest, PauseHoldsTheSourceAndResumeGoesOn)
{
    player->PlayMusic("Menu", 1);
    ASSERT_TRUE(WaitOpen(player));
    player->Pause();
    DWORD s = player->GetAudioSource();
    ALint state = 0;
    alGetSourcei(s, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PAUSED);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    alGetSourcei(s, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PAUSED) << "the worker does not restart a paused source";
    player->Resume();
    alGetSourcei(s, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    player->Rewind();
    EXPECT_TRUE(PumpUntil([&] {
        alGetSourcei(s, AL_SOURCE_STATE, &state);
        // The worker shares bSeekRequest. The lock is released after every poll, so the worker can
        // get in and clear the request.
        std::lock_guard<std::mutex> lock(player->pGraph->Lock);
        return state == AL_PLAYING && !player->pGraph->bSeekRequest;
    }));
}

TEST_F(MusicTest, DeletingAPlayerWhileItLoadsJoinsItsWorker)
{
    for (int i = 0; i < 5; ++i) {
        CWMFile* p = new CWMFile(1);
        // Even rounds ask for a file that does not exist, odd rounds for a real one, so both kinds
        // of load are cut short.
        p->PlayMusic(i % 2 ? "Menu" : "Missing", 1);
        delete p;
    }
    player->PlayMusic("Menu", 1);
    delete player;
    // Both pointers are cleared, or TearDown would delete the player a second time.
    pMusicPlayer[0] = player = nullptr;
    SUCCEED();
}

TEST_F(MusicTest, TracksByNumberLoop)
{
    AddTrack("Short.mp3", "Track07.mp3");
    // The number is written with two digits, so 7 asks for "Track07"; looping is on without being
    // requested.
    EXPECT_EQ(player->PlayTrack(7), 1);
    ASSERT_TRUE(WaitOpen(player));
    EXPECT_STREQ(player->szName, "Track07");
    EXPECT_EQ(player->bLoop, 1);
}

} // namespace
