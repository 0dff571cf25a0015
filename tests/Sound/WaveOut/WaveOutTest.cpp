// OpenAL Soft's wave-file back-end: what the engine plays is written to a
// file, read back here after the device closes. The configuration is read at
// the first device open, so it is written before main.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "../SoundFixture.h"

namespace {

// The folder is made on the first call and its name kept in a static, so the configuration, the
// recording and the clean-up at exit all use the same one. The path is a writable array because
// mkdtemp fills in the X characters in place.
std::string WaveDir()
{
    static std::string dir = [] {
        char path[] = "/tmp/keva-wave-XXXXXX";
        return std::string(mkdtemp(path) ? path : "/tmp");
    }();
    return dir;
}

std::string WaveFile()
{
    return WaveDir() + "/out.wav";
}

// ALSOFT_DRIVERS is cleared because it would take precedence over the drivers line of the file.
// The stream is closed first so that the whole text is on disk before the library can look for it.
// WaveDir's static string is complete before atexit is called, so the handler runs before that
// string is destroyed.
int WriteConfig()
{
    std::string conf = WaveDir() + "/alsoft.conf";
    std::ofstream f(conf);
    f << "[general]\ndrivers=wave\nsample-type=int16\nfrequency=44100\nchannels=stereo\n"
      << "[wave]\nfile=" << WaveFile() << "\n";
    f.close();
    unsetenv("ALSOFT_DRIVERS");
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    atexit([] { std::filesystem::remove_all(WaveDir()); });
    return 0;
}

const int kConfig = WriteConfig();

// Little-endian. The uint8_t casts stop a negative char from spreading its sign over the other
// bytes, and the top byte is widened to uint32_t before its shift by 24. The caller makes sure
// that at + 3 lies inside the string.
uint32_t U32(const std::string& s, size_t at)
{
    return (uint8_t)s[at] | (uint8_t)s[at + 1] << 8 | (uint8_t)s[at + 2] << 16 | (uint32_t)(uint8_t)s[at + 3] << 24;
}

// The left channel of the 16-bit stereo file the back-end wrote.
std::vector<int16_t> ReadLeft(const std::string& bytes)
{
    std::vector<int16_t> left;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") || bytes.compare(8, 4, "WAVE"))
        return left;
    // Chunks follow the 12-byte RIFF header, each with a 4-byte tag, a 4-byte size and a body.
    // Unknown tags are skipped by their size.
    size_t at = 12;
    int channels = 0, bits = 0;
    while (at + 8 <= bytes.size()) {
        uint32_t size = U32(bytes, at + 4);
        size_t body = at + 8;
        if (!bytes.compare(at, 4, "fmt ") && size >= 16 && body + 16 <= bytes.size()) {
            channels = (uint8_t)bytes[body + 2];
            bits = (uint8_t)bytes[body + 14];
        } else if (!bytes.compare(at, 4, "data")) {
            // The size in the header is cut to the bytes that exist, so a data chunk with an
            // oversized length still gives its samples.
            size_t end = std::min(bytes.size(), body + (size_t)size);
            // The format chunk has to come before the data; otherwise channels and bits are still
            // 0 and the result is empty.
            if (channels != 2 || bits != 16)
                return left;
            // A frame is 4 bytes, left sample first. A body of 10 bytes gives two samples and the
            // last 2 bytes are dropped.
            for (size_t p = body; p + 4 <= end; p += 4)
                left.push_back((int16_t)((uint8_t)bytes[p] | (uint8_t)bytes[p + 1] << 8));
            return left;
        }
        at = body + size;
    }
    return left;
}

// Loudness in 16-bit sample units and pitch in cycles per second; both stay 0 for silence.
struct Heard {
    double rms = 0;
    double hz = 0;
};

Heard Listen(const std::vector<int16_t>& s)
{
    Heard h;
    size_t first = s.size(), last = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // Samples within 200 of zero count as silence, which trims the quiet lead-in and tail that
        // would lower both results.
        if (std::abs(s[i]) > 200) {
            first = std::min(first, i);
            last = i;
        }
    }
    // With no loud sample first is the size and last is 0; a single one makes them equal. Both
    // cases, and an empty recording, report silence.
    if (first >= last)
        return h;
    double sum = 0;
    int crossings = 0;
    for (size_t i = first; i <= last; ++i) {
        sum += (double)s[i] * s[i];
        if (i > first && (s[i - 1] < 0) != (s[i] < 0))
            ++crossings;
    }
    h.rms = std::sqrt(sum / (double)(last - first + 1));
    // A wave crosses zero twice in a cycle. For example, 1000 crossings in 22050 samples are 500
    // cycles in 0.5 s, so 1000 Hz.
    h.hz = crossings / 2.0 / ((double)(last - first + 1) / 44100.0);
    return h;
}

class WaveOutTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // Each test records to the same path, so the old file goes before the new device opens and
        // cannot be mistaken for this test's sound.
        std::filesystem::remove(WaveFile());
        CopyFixture("tone1k.wav", "Data/Sfx/Tone.wav");
        AddTrack("Tone440.mp3", "Menu.mp3");
        pSoundManager = new CSoundManager;
        ASSERT_EQ(pSoundManager->bEnabled, 1u) << LogText();
    }
    // Lets the back-end write for a while, closes the device and listens.
    Heard Record(double seconds)
    {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        // Players and the sample are released while the manager still exists, and the file is read
        // only once the manager is gone.
        for (CWMFile*& p : pMusicPlayer) {
            delete p;
            p = nullptr;
        }
        pSoundManager->FreeSample(tone); // the game frees its own samples
        tone = nullptr;
        delete pSoundManager;
        pSoundManager = nullptr;
        std::vector<int16_t> left = ReadLeft(ReadWholeFile(WaveFile()));
        // Half the expected samples is enough, which leaves room for a slow start: 0.8 s needs
        // more than 17640.
        EXPECT_GT(left.size(), 44100u * seconds / 2) << "the back-end wrote the file";
        return Listen(left);
    }

    tagSAMPLE* tone = nullptr;
};

TEST_F(WaveOutTest, AnEffectIsHeardAtItsPitch)
{
    tone = pSoundManager->LoadSample("Data/Sfx/Tone.wav");
    ASSERT_NE(tone, nullptr);
    ASSERT_EQ(pSoundManager->Play(tone, 0), 0);
    Heard h = Record(0.8);
    EXPECT_GT(h.rms, 1000.0);
    EXPECT_NEAR(h.hz, 1000.0, 50.0);
}

TEST_F(WaveOutTest, MasterVolumeZeroSilencesEffects)
{
    tone = pSoundManager->LoadSample("Data/Sfx/Tone.wav");
    pSoundManager->SetMasterVolume(0.0f);
    ASSERT_EQ(pSoundManager->Play(tone, 0), 0);
    // An exact 0.0 is possible because Listen returns its defaults when nothing rises above the
    // threshold.
    EXPECT_EQ(Record(0.8).rms, 0.0);
}

TEST_F(WaveOutTest, MusicIsHeardWhileTheEffectsAreAtZero)
{
    pSoundManager->SetMasterVolume(0.0f);
    pMusicPlayer[0] = new CWMFile(0);
    pMusicPlayer[0]->PlayMusic("Menu", 1);
    ASSERT_TRUE(WaitOpen(pMusicPlayer[0]));
    Heard h = Record(1.0);
    EXPECT_GT(h.rms, 1000.0);
    EXPECT_NEAR(h.hz, 440.0, 25.0);
}

TEST_F(WaveOutTest, AMutedPlayerAndATrackMutedWhileLoadingAreSilent)
{
    pMusicPlayer[0] = new CWMFile(0);
    pMusicPlayer[0]->Mute(1);
    pMusicPlayer[0]->PlayMusic("Menu", 1);
    pMusicPlayer[1] = new CWMFile(1);
    pMusicPlayer[1]->PlayMusic("Menu", 1);
    pMusicPlayer[1]->Mute(1);
    // Both tracks have to be open before recording, or the silence would only show that nothing
    // had loaded yet.
    ASSERT_TRUE(WaitOpen(pMusicPlayer[0]));
    ASSERT_TRUE(WaitOpen(pMusicPlayer[1]));
    EXPECT_EQ(Record(0.8).rms, 0.0);
}

} // namespace
