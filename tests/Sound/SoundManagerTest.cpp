/*
 * Tests the sound manager's channel table, its gains and its sample loading, then the WAV reader
 * beneath it. Each manager test starts with a fresh manager and one loaded sample; Play puts a
 * sample into a slot, and the checks compare the slot's record with what OpenAL reports for the
 * slot's source. Whether a sample is over is decided by the fake game clock, so a test moves time
 * with AdvanceSeconds and then calls Update. The sources themselves still play in real time, and
 * the two clocks do not follow each other.
 */
#include <AL/al.h>

#include <cstring>

#include "SoundFixture.h"
#include "Wav.h"

namespace {

// Adds a running manager and a half-second sample to the sound fixture. The sample must be freed
// before the base TearDown deletes the manager.
class SoundManagerTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // The manager loads these three while it is constructed, so the files have to be in place
        // first.
        for (const char* name : {"Click", "OK", "Error"})
            CopyFixture("tone1k.wav", std::string("Data/Res/Sfx/") + name + ".wav");
        CopyFixture("tone1k.wav", "Data/Sfx/Tone.wav");
        CopyFixture("twosec.wav", "Data/Sfx/TwoSec.wav");
        pSoundManager = new CSoundManager;
        ASSERT_NE(pSoundManager, nullptr);
        ASSERT_EQ(pSoundManager->bEnabled, 1u) << LogText();
        sm = pSoundManager;
        tone = sm->LoadSample("Data/Sfx/Tone.wav");
        ASSERT_NE(tone, nullptr);
    }
    void TearDown() override
    {
        // sm is still null when SetUp stopped early, and then there is no sample to free.
        if (sm)
            sm->FreeSample(tone);
        SoundTest::TearDown();
    }
    // The OpenAL source behind a slot, for asking OpenAL directly instead of trusting the slot's
    // own record.
    DWORD Source(int ch) const { return sm->Channels[ch].dwSource; }

    CSoundManager* sm = nullptr;
    tagSAMPLE* tone = nullptr;
};

TEST_F(SoundManagerTest, StartsOnTheDeviceWithSixteenChannelsAndTheInterfaceSamples)
{
    std::string log = LogText();
    for (const char* line : {"OpenAL devices:", "\tOpenAL Soft", "Selected OpenAL Soft", "AL_VENDOR: ",
                             "AL_RENDERER: ", "AL_VERSION: ", "16 channels"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("No sound device"), std::string::npos);
    EXPECT_EQ(sm->iChannelCount, 16);
    // 7 sets the three lowest option bits, so sharing and channel volumes are both on at the
    // start.
    EXPECT_EQ(sm->dwOptions, 7u);
    EXPECT_NE(sm->pClick, nullptr);
    EXPECT_NE(sm->pOK, nullptr);
    EXPECT_NE(sm->pError, nullptr);
    ASSERT_NE(sm->pListener, nullptr);
    EXPECT_EQ(sm->pListener->vForward[2], 1.0f);
    EXPECT_FLOAT_EQ(tone->fDuration, 0.5f);
    EXPECT_EQ(tone->nSamplesPerSec, 22050u);
    EXPECT_EQ(tone->wBitsPerSample, 16);
}

TEST_F(SoundManagerTest, ChannelsAreTakenInOrderAndCountTheirSample)
{
    EXPECT_EQ(sm->Play(tone, 0), 0);
    EXPECT_EQ(sm->Play(tone, 0), 1);
    EXPECT_EQ(tone->iUseCount, 2);
    EXPECT_EQ(sm->iPlayingCount, 2);
    EXPECT_EQ(sm->Channels[0].dwFlags, CHANNEL_PLAYING | CHANNEL_ALLOCATED);

    sm->StopAll();
    EXPECT_EQ(tone->iUseCount, 0);
    EXPECT_EQ(sm->iPlayingCount, 0);

    // With sharing off, the second Play is refused although 15 slots are free, because the sample
    // already sits in slot 0.
    sm->dwOptions &= ~SOUNDOPT_SHARE;
    EXPECT_EQ(sm->Play(tone, 0), 0);
    EXPECT_EQ(sm->Play(tone, 0), -1) << "one channel per sample with option 1 off";
    sm->dwOptions |= SOUNDOPT_SHARE;

    // Slot 0 is still taken by the Play above, so the loop fills 1 to 15 and the next call finds
    // no room.
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(sm->Play(tone, 0), i);
    EXPECT_EQ(sm->Play(tone, 0), -1) << "every slot taken";
    EXPECT_EQ(sm->Play(nullptr, 0), -1);
}

TEST_F(SoundManagerTest, UpdateReapsAFinishedSampleButKeepsLoopsAndLockedSlots)
{
    tagSAMPLE* two = sm->LoadSample("Data/Sfx/TwoSec.wav");
    ASSERT_NE(two, nullptr);
    EXPECT_FLOAT_EQ(two->fDuration, 2.0f);
    int once = sm->Play(two, 0);
    int loop = sm->Play(two, PLAY_LOOP);
    int locked = sm->Play(two, 0);
    // The lock has to be set before the clock moves, or Update would empty this slot like the
    // first one.
    sm->LockChannel(locked);
    EXPECT_EQ(sm->Channels[loop].dwFlags & CHANNEL_LOOPING, (DWORD)CHANNEL_LOOPING);

    // The clock runs at 1000 ticks a second: 1900 ticks are short of the 2.0 seconds, and the next
    // 100 reach them exactly, which already counts as over.
    AdvanceSeconds(1.9);
    sm->Update();
    EXPECT_EQ(sm->IsChannelPlaying(once), 1) << "not over yet on the game's clock";

    AdvanceSeconds(0.1);
    sm->Update();
    EXPECT_EQ(sm->IsChannelPlaying(once), 0);
    EXPECT_EQ(sm->Channels[once].pSample, nullptr);
    EXPECT_EQ(sm->IsChannelPlaying(loop), 1);
    EXPECT_EQ(sm->IsChannelPlaying(locked), 0);
    EXPECT_EQ(sm->Channels[locked].pSample, two) << "a locked slot keeps its sample";
    // The loop and the locked slot still hold the sample. iPlayingCount counts held slots, so it
    // includes the locked one although that no longer plays.
    EXPECT_EQ(two->iUseCount, 2);
    EXPECT_EQ(sm->iPlayingCount, 2);

    AdvanceSeconds(60);
    sm->Update();
    EXPECT_EQ(sm->IsChannelPlaying(loop), 1) << "loops end only when stopped";

    sm->StopAll();
    EXPECT_EQ(sm->Channels[loop].pSample, nullptr);
    EXPECT_EQ(sm->Channels[locked].pSample, two) << "StopAll skips locked slots";
    // Once unlocked, the slot can be stopped, and the last use of the sample is given back.
    sm->UnlockChannel(locked);
    sm->StopChannel(locked);
    EXPECT_EQ(sm->iPlayingCount, 0);
    EXPECT_EQ(two->iUseCount, 0);
    sm->FreeSample(two);
}

TEST_F(SoundManagerTest, EffectGainIsChannelVolumeTimesMasterAndMuteNeverTouchesTheListener)
{
    // A loop keeps the slot occupied through all the steps below, however long they take.
    int ch = sm->Play(tone, PLAY_LOOP);
    ASSERT_EQ(ch, 0);
    // The steps build on each other, so their order matters: each expected gain includes the
    // volume, master and mute left by the steps before it. The lambdas capture nothing, which lets
    // them convert to plain function pointers.
    struct Step {
        const char* what;
        void (*apply)(CSoundManager*, int);
        float gain;
    } steps[] = {
        {"full", [](CSoundManager*, int) {}, 1.0f},
        {"volume 0.5", [](CSoundManager* m, int c) { m->SetChannelVolume(c, 0.5f); }, 0.5f},
        {"volume below 0.001", [](CSoundManager* m, int c) { m->SetChannelVolume(c, 0.0005f); }, 0.0f},
        {"volume 0.5 again", [](CSoundManager* m, int c) { m->SetChannelVolume(c, 0.5f); }, 0.5f},
        {"master 0.5", [](CSoundManager* m, int) { m->SetMasterVolume(0.5f); }, 0.25f},
        {"muted", [](CSoundManager* m, int) { m->Mute(1); }, 0.0f},
        {"unmuted", [](CSoundManager* m, int) { m->Mute(0); }, 0.25f},
        {"muted again", [](CSoundManager* m, int) { m->Mute(1); }, 0.0f},
        {"master while muted", [](CSoundManager* m, int) { m->SetMasterVolume(0.8f); }, 0.4f},
        {"unmuted after", [](CSoundManager* m, int) { m->Mute(0); }, 0.4f},
        {"volume option off", [](CSoundManager* m, int c) {
             // With the option on, the call below would raise the gain to 1.0 * 0.8 = 0.8; with it
             // off, the gain stays at 0.5 * 0.8 = 0.4.
             m->dwOptions &= ~SOUNDOPT_VOLUME;
             m->SetChannelVolume(c, 1.0f);
         }, 0.4f},
    };
    for (const Step& s : steps) {
        s.apply(sm, ch);
        EXPECT_NEAR(SourceGain(Source(ch)), s.gain, 1e-6f) << s.what;
        // The listener's gain scales every source, music included, so muting effects through it
        // would silence the music too.
        float listener = -1.0f;
        alGetListenerf(AL_GAIN, &listener);
        EXPECT_EQ(listener, 1.0f) << s.what;
    }
    // The slot's last gain was set under another master; a new play is at
    // full volume times the master now, channel volumes applied or not.
    sm->dwOptions = 7;
    // Leaves the slot silent before it is emptied, so a gain carried over to the next play would
    // show up as 0.
    sm->SetChannelVolume(ch, 0.0f);
    sm->StopAll();
    sm->SetMasterVolume(0.5f);
    for (DWORD options : {7u & ~SOUNDOPT_VOLUME, 7u}) {
        sm->dwOptions = options;
        EXPECT_EQ(sm->Play(tone, 0), 0);
        EXPECT_NEAR(SourceGain(Source(0)), 0.5f, 1e-6f) << options;
        EXPECT_EQ(sm->Channels[0].fVolume, 1.0f);
        sm->StopAll();
    }
    sm->dwOptions = 7;
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(SoundManagerTest, PlayStartsAtNormalPitchAtTheListenerWhateverTheSlotDidBefore)
{
    int ch = sm->Play(tone, 0);
    sm->SetChannelPitch(ch, 2.0f);
    float where[3] = {5, 6, 7};
    sm->SetChannelPosition(ch, where, 0);
    float pitch = 0, pos[3] = {};
    alGetSourcef(Source(ch), AL_PITCH, &pitch);
    alGetSourcefv(Source(ch), AL_POSITION, pos);
    EXPECT_EQ(pitch, 2.0f);
    EXPECT_EQ(pos[1], 6.0f);
    // With the last argument set, the given position is ignored: the source goes to zero and is
    // marked relative to the listener.
    sm->SetChannelPosition(ch, where, 1);
    ALint relative = 0;
    alGetSourcei(Source(ch), AL_SOURCE_RELATIVE, &relative);
    EXPECT_EQ(relative, AL_TRUE);
    alGetSourcefv(Source(ch), AL_POSITION, pos);
    EXPECT_EQ(pos[0], 0.0f) << "relative puts the sound on the listener";

    sm->StopAll();
    // The check means something only if the same slot is used again, since that is where the old
    // pitch and position could linger.
    ASSERT_EQ(sm->Play(tone, 0), ch);
    alGetSourcef(Source(ch), AL_PITCH, &pitch);
    alGetSourcefv(Source(ch), AL_POSITION, pos);
    alGetSourcei(Source(ch), AL_SOURCE_RELATIVE, &relative);
    EXPECT_EQ(pitch, 1.0f);
    EXPECT_EQ(pos[0], 0.0f);
    EXPECT_EQ(pos[2], 0.0f);
    EXPECT_EQ(relative, AL_FALSE);
    EXPECT_EQ(sm->Channels[ch].fPitch, 1.0f);
}

TEST_F(SoundManagerTest, FreeingAPlayingSampleEmptiesItsSlotsLockedOrNot)
{
    tagSAMPLE* s = sm->LoadSample("Data/Sfx/TwoSec.wav");
    ASSERT_NE(s, nullptr);
    int a = sm->Play(s, PLAY_LOOP);
    int b = sm->Play(s, 0);
    int other = sm->Play(tone, 0);
    sm->LockChannel(b);
    // OpenAL refuses to delete a buffer that is still attached to a source, so both slots have to
    // let go of it first, the locked one too.
    sm->FreeSample(s);
    EXPECT_EQ(alGetError(), AL_NO_ERROR) << "the buffer was detached before it was deleted";
    for (int ch : {a, b}) {
        EXPECT_EQ(sm->Channels[ch].pSample, nullptr);
        EXPECT_EQ(sm->Channels[ch].dwFlags, 0u);
    }
    EXPECT_EQ(sm->Channels[other].pSample, tone);
    EXPECT_EQ(sm->iPlayingCount, 1);
    // Five seconds are well past the half-second tone, so Update empties the one slot still in
    // use.
    AdvanceSeconds(5);
    sm->Update(); // must not touch the freed record
    EXPECT_EQ(sm->iPlayingCount, 0);
}

TEST_F(SoundManagerTest, ChannelsOutsideTheTableAreRefused)
{
    int ch = sm->Play(tone, 0);
    // Play returns -1 when it finds no slot, so callers may pass that straight on; 16 is the first
    // index past the table.
    for (int bad : {-1, -7, 16, 99}) {
        EXPECT_EQ(sm->LockChannel(bad), -1) << bad;
        EXPECT_EQ(sm->UnlockChannel(bad), -1) << bad;
        EXPECT_EQ(sm->IsChannelPlaying(bad), 0) << bad;
        float p[3] = {1, 2, 3};
        sm->SetChannelVolume(bad, 0.1f);
        sm->SetChannelPitch(bad, 3.0f);
        sm->SetChannelPosition(bad, p, 0);
        sm->StopChannel(bad);
        sm->InitChannel(bad);
    }
    EXPECT_EQ(sm->LockChannel(ch), ch);
    EXPECT_EQ(sm->UnlockChannel(ch), ch);
    EXPECT_EQ(sm->iPlayingCount, 1);
    // The refused calls must not have reached a neighbour: the one real slot still has its full
    // volume.
    EXPECT_EQ(sm->Channels[ch].fVolume, 1.0f);
    sm->InitChannel(ch);
    EXPECT_EQ(sm->Channels[ch].vPosition[0], 0.0f);
}

TEST_F(SoundManagerTest, BackslashPathsWithoutSlashesLoadFromTheSoundsFolder)
{
    CopyFixture("stereo8.wav", "Data/Sounds/Chime.wav");
    // No forward slash in the path, so only "Chime.wav" is kept and looked up in Data/Sounds. One
    // slash anywhere turns this off, as the mixed path below shows.
    tagSAMPLE* s = sm->LoadSample("C:\\Game\\sfx\\Chime.wav");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->nChannels, 2);
    EXPECT_EQ(s->wBitsPerSample, 8);
    EXPECT_EQ(sm->LoadSample("Data/Sfx\\Chime.wav"), nullptr) << "a path with a slash is used as it stands";
    EXPECT_EQ(sm->LoadSample("Data/Sfx/Missing.wav"), nullptr);
    sm->FreeSample(s);
}

struct WavCase {
    const char* file;
    bool loads;
};

// Runs the whole fixture anew for each file, so one rejected file cannot affect the next.
class WavFileTest : public SoundManagerTest, public testing::WithParamInterface<WavCase> {};

TEST_P(WavFileTest, LoadsOnlyWhatOpenAlCanPlay)
{
    const WavCase& c = GetParam();
    CopyFixture(c.file, std::string("Data/Test/") + c.file);
    tagSAMPLE* s = sm->LoadSample((std::string("Data/Test/") + c.file).c_str());
    EXPECT_EQ(s != nullptr, c.loads);
    // Checked before anything is played, so an error here can only come from loading. A refused
    // file must leave none behind either.
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    if (s) {
        // A file that loads must also play, and it is then freed while its slot still holds it.
        EXPECT_GE(sm->Play(s, 0), 0);
        sm->FreeSample(s);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, WavFileTest,
                         testing::Values(WavCase{"tone1k.wav", true}, WavCase{"stereo8.wav", true},
                                         WavCase{"oddchunk.wav", true}, WavCase{"partial.wav", true},
                                         WavCase{"tiny.wav", false}, WavCase{"cut.wav", false},
                                         WavCase{"nodata.wav", false}, WavCase{"nofmt.wav", false},
                                         WavCase{"badtag.wav", false}, WavCase{"rate0.wav", false},
                                         WavCase{"mulaw.wav", false}, WavCase{"three.wav", false},
                                         WavCase{"deep24.wav", false}, WavCase{"float32.wav", false}),
                         [](const testing::TestParamInfo<WavCase>& info) {
                             std::string n = info.param.file;
                             // GoogleTest allows no dot in a test name, so "tone1k.wav" becomes
                             // "tone1k". Two files that differ only in their extension would
                             // clash.
                             return n.substr(0, n.find('.'));
                         });

TEST_F(SoundManagerTest, DeepSamplesAreReportedAsTheyArePassed)
{
    CopyFixture("deep24.wav", "Data/Test/deep24.wav");
    EXPECT_EQ(sm->LoadSample("Data/Test/deep24.wav"), nullptr);
    EXPECT_NE(LogText().find("Data/Test/deep24.wav uses more than 16 bits per sample!"), std::string::npos);
}

TEST(WavReader, WalksChunksWithoutPadBytesAndZeroFillsShortFormats)
{
    std::string odd = SoundTest::Fixture("oddchunk.wav");
    tagWAVDATA* w = ParseWav((const BYTE*)odd.data(), (DWORD)odd.size());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->dwDataSize, 22050u);
    EXPECT_EQ(w->dwFormatSize, 18u);
    // The format block has the 18 bytes of WAVEFORMATEX; the last two, its count of extra bytes,
    // must read as zero.
    EXPECT_EQ(w->pFormat[16], 0);
    EXPECT_EQ(w->pFormat[17], 0);
    EXPECT_EQ(w->dwReserved, 0u);
    FreeWav(w);

    std::string partial = SoundTest::Fixture("partial.wav");
    w = ParseWav((const BYTE*)partial.data(), (DWORD)partial.size());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->dwDataSize, 21u);
    FreeWav(w);

    std::string tone = SoundTest::Fixture("tone1k.wav");
    const BYTE* t = (const BYTE*)tone.data();
    EXPECT_TRUE(IsChunkId(t, (DWORD)tone.size(), 12, "fmt "));
    // Chunks start after the 12-byte RIFF header. An 8-byte chunk header and 16 bytes of format
    // lead to 12 + 8 + 16 = 36.
    EXPECT_EQ(NextChunk(t, (DWORD)tone.size(), 12), 36u);
    // The size is given as 40, but a chunk header at 36 needs the bytes up to 44. 0 can mean "no
    // next" because no chunk starts there.
    EXPECT_EQ(NextChunk(t, 40, 36), 0u) << "a chunk past the end has no next";
    // The four letters at 12 to 15 still fit into 16 bytes, but the whole header would need 20.
    EXPECT_FALSE(IsChunkId(t, 16, 12, "fmt ")) << "a header past the end is no chunk";
    FreeWav(nullptr);
}

} // namespace
