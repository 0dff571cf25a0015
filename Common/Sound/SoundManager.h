#pragma once
// Sound effects through OpenAL: one device and context, up to 16 sources as
// channel slots, WAV samples in OpenAL buffers, finished slots reaped per frame.
#include "Types.h"

// tagCHANNEL flags.
enum : DWORD {
    CHANNEL_PLAYING = 0x1,
    CHANNEL_ALLOCATED = 0x10000,
    CHANNEL_LOOPING = 0x20000,
    CHANNEL_LOCKED = 0x40000000, // the slot keeps its sample after playback ends
};

// CSoundManager option bits.
enum : DWORD {
    SOUNDOPT_SHARE = 1,  // a sample may play on several channels at once
    SOUNDOPT_VOLUME = 2, // channel volumes are applied
    SOUNDOPT_PITCH = 4,  // channel pitches are applied
};

// CSoundManager::Play flags.
enum : DWORD {
    PLAY_LOOP = 2,
};

constexpr int SOUND_MAX_CHANNELS = 16;

struct tagSAMPLE {
    // The first 18 bytes of the format chunk, in file order.
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
    int iUseCount;   // channels playing it
    DWORD dwBuffer;  // OpenAL buffer
    float fDuration; // seconds
};

struct tagCHANNEL {
    DWORD dwFlags;
    tagSAMPLE* pSample; // null when the slot is free
    float fVolume;
    float fPitch;
    DWORD bRelative;
    DWORD dwSource; // OpenAL source
    float fStart;   // GetTimeSeconds when it started
    float vPosition[3];
};

struct tagLISTENER {
    float vPosition[3];
    float fUnused0[3];
    float vForward[3];
    float fUnused1[6];
};
static_assert(sizeof(tagLISTENER) == 15 * sizeof(float), "15 floats");

class CSoundManager {
public:
    CSoundManager();
    ~CSoundManager();

    tagSAMPLE* LoadSample(const char* szPath);
    void FreeSample(tagSAMPLE* pSample);

    // The channel index, or -1 when nothing can play.
    int Play(tagSAMPLE* pSample, DWORD dwFlags, int iUnused = 0);
    void StopAll();
    void StopChannel(int iChannel);
    // The slot, -1 for a bad channel, 0 when disabled.
    int LockChannel(int iChannel);
    int UnlockChannel(int iChannel);
    int IsChannelPlaying(int iChannel);

    void SetChannelVolume(int iChannel, float fVolume);
    void SetChannelPitch(int iChannel, float fPitch);
    void SetChannelPosition(int iChannel, const float* pvPosition, int bRelative);
    void SetMasterVolume(float fGain);
    void Mute(int iOn);
    // A slot back to its start position and full volume.
    void InitChannel(int iChannel);

    void Update();

    DWORD bEnabled;
    DWORD dwOptions;
    tagLISTENER* pListener;
    int iChannelCount;
    int iPlayingCount;
    tagCHANNEL Channels[SOUND_MAX_CHANNELS];
    tagSAMPLE* pClick;
    tagSAMPLE* pOK;
    tagSAMPLE* pError;
    float fMasterGain;

    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

private:
    bool ValidChannel(int iChannel) const { return iChannel >= 0 && iChannel < iChannelCount; }
    void ApplyGain(const tagCHANNEL& c) const;
    void ReleaseChannel(tagCHANNEL& c);
    void OpenDevice();

    void* m_pDevice;
    void* m_pContext;
    float m_fListenerGain; // the master gain as heard: 0 while muted
};
