/*
 * Plays short WAV effects through a fixed table of channels, each owning one OpenAL source for the
 * manager's whole life. LoadSample turns a file into an OpenAL buffer, Play ties it to the first
 * free channel, and Update, called regularly, frees the channels whose sound has ended. A channel
 * is occupied while its pSample is set; iUseCount and iPlayingCount follow that and change only in
 * Play and ReleaseChannel. Without a device bEnabled stays 0 and the playing and loading calls do
 * nothing, so callers need no check of their own.
 */
#include "SoundManager.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <cstring>

#include "Env.h"
#include "FileLayer.h"
#include "Log.h"
#include "Memory.h"
#include "StringUtil.h"
#include "Timer.h"
#include "Wav.h"

static const char kPreferredDevice[] = "Generic Hardware";

// Builds the value byte by byte, so neither alignment nor the machine's byte order matters: 0x44,
// 0xAC gives 0xAC44, 44100.
static WORD ReadU16(const BYTE* p)
{
    return (WORD)(p[0] | p[1] << 8);
}

static DWORD ReadU32(const BYTE* p)
{
    // The casts come before the shifts so that a top byte of 0x80 or more does not shift into the
    // sign bit of an int.
    return (DWORD)p[0] | (DWORD)p[1] << 8 | (DWORD)p[2] << 16 | (DWORD)p[3] << 24;
}

CSoundManager::CSoundManager()
    : bEnabled(0), dwOptions(0), pListener(nullptr), iChannelCount(0), iPlayingCount(0), pClick(nullptr),
      pOK(nullptr), pError(nullptr), fMasterGain(1.0f), m_pDevice(nullptr), m_pContext(nullptr),
      m_fListenerGain(1.0f)
{
    memset(Channels, 0, sizeof(Channels));
    // Must come before the LoadSample calls below, which return null while bEnabled is 0.
    OpenDevice();

    pListener = (tagLISTENER*)AllocZeroedMemory(sizeof(tagLISTENER));
    if (pListener) {
        pListener->vForward[2] = 1.0f;
        float tail[6] = {0, 1, 0, 1, 1, 0};
        memcpy(pListener->fUnused1, tail, sizeof(tail));
    }
    dwOptions = SOUNDOPT_SHARE | SOUNDOPT_VOLUME | SOUNDOPT_PITCH;
    pClick = LoadSample("Data/Res/Sfx/Click.wav");
    pOK = LoadSample("Data/Res/Sfx/OK.wav");
    pError = LoadSample("Data/Res/Sfx/Error.wav");
}

// Sets bEnabled only at its very end, so an early return leaves the manager switched off with no
// device or context stored.
void CSoundManager::OpenDevice()
{
    // The list: names separated by zero bytes, ending with an empty name.
    const char* list = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
    const char* chosen = nullptr;
    if (pLog)
        pLog->Print(LOG_MESSAGE, "OpenAL devices:");
    // The walk goes on after a match so that the log shows every device. For "A", "BC" the steps
    // are 2 and 3 bytes, each name plus its zero.
    for (const char* name = list; name && *name; name += strlen(name) + 1) {
        if (pLog)
            pLog->Print(LOG_MESSAGE, "\t%s", name);
        if (!chosen && strcmp(name, kPreferredDevice) == 0)
            chosen = name;
    }
    if (!chosen)
        chosen = alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
    if (!chosen)
        chosen = "";
    if (pLog)
        pLog->Print(LOG_MESSAGE, "Selected %s", chosen);

    // An empty name is passed as null, which lets OpenAL pick its default device.
    ALCdevice* device = alcOpenDevice(*chosen ? chosen : nullptr);
    ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
    if (!context || !alcMakeContextCurrent(context)) {
        if (context)
            alcDestroyContext(context);
        if (device)
            alcCloseDevice(device);
        // A silent game's log must say why.
        if (pLog)
            pLog->Print(LOG_MESSAGE, "No sound device: sound effects and music are off");
        return;
    }
    m_pDevice = device;
    m_pContext = context;
    if (pLog) {
        const struct {
            ALenum e;
            const char* fmt;
        } strings[] = {{AL_VENDOR, "AL_VENDOR: %s"}, {AL_RENDERER, "AL_RENDERER: %s"}, {AL_VERSION, "AL_VERSION: %s"}};
        for (const auto& s : strings)
            if (const char* text = alGetString(s.e))
                pLog->Print(LOG_MESSAGE, s.fmt, text);
    }

    // Clears any older error, so that the check in the loop speaks for alGenSources alone.
    alGetError();
    for (int i = 0; i < SOUND_MAX_CHANNELS; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        // Devices differ in how many sources they give. The first refusal ends the loop, and slots
        // from 0 to iChannelCount - 1 are then the ones with a source.
        if (alGetError() != AL_NO_ERROR || !source)
            break;
        Channels[i].dwSource = source;
        Channels[i].fVolume = 1.0f;
        Channels[i].fPitch = 1.0f;
        ++iChannelCount;
    }
    if (pLog)
        pLog->Print(LOG_MESSAGE, "%d channels", iChannelCount);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // Effects and music share the context: the master gain goes on each
    // effect source, so the listener stays at full gain.
    alListenerf(AL_GAIN, 1.0f);
    bEnabled = 1;
}

CSoundManager::~CSoundManager()
{
    if (bEnabled) {
        StopAll();
        // Only the three samples loaded by the constructor are freed here. Others belong to
        // whoever loaded them and have to go through FreeSample while the manager still exists.
        for (tagSAMPLE** s : {&pClick, &pOK, &pError}) {
            FreeSample(*s);
            *s = nullptr;
        }
        // StopAll passes over locked channels, so each source is stopped and detached again before
        // it is deleted.
        for (int i = 0; i < iChannelCount; ++i) {
            ALuint source = Channels[i].dwSource;
            alSourceStop(source);
            alSourcei(source, AL_BUFFER, 0);
            alDeleteSources(1, &source);
        }
        // A context must not be current when it is destroyed, and the device can close only after
        // its context is gone.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext((ALCcontext*)m_pContext);
        alcCloseDevice((ALCdevice*)m_pDevice);
        bEnabled = 0;
    }
    FreeMemory(pListener);
    pListener = nullptr;
}

tagSAMPLE* CSoundManager::LoadSample(const char* szPath)
{
    if (!bEnabled || !szPath)
        return nullptr;
    char path[260];
    const char* back = strrchr(szPath, '\\');
    // A path with backslashes only is cut to its file name and looked up in one folder:
    // "C:\Snd\Hit.wav" becomes "Data/Sounds/Hit.wav". A path with any forward slash is used as it
    // stands.
    if (back && !strchr(szPath, '/')) {
        if (!StrFormat(path, sizeof(path), "Data/Sounds/%s", back + 1))
            return nullptr;
    } else if (StrCopy(path, szPath) >= sizeof(path)) {
        return nullptr;
    }

    tagWAVDATA* wav = LoadWav(path);
    if (!wav) {
        // Missing samples are normal (a game may leave some out); a file there is damaged.
        if (FileExists(path) && pLog)
            pLog->Print(LOG_MESSAGE, "%s is damaged: no WAV sound read from it", path);
        return nullptr;
    }
    // The fields are read at fixed offsets up to byte 17, so the format block must hold at least
    // 18 bytes.
    const BYTE* f = wav->pFormat;
    WORD tag = ReadU16(f), channels = ReadU16(f + 2), bits = ReadU16(f + 14);
    DWORD rate = ReadU32(f + 4), byteRate = ReadU32(f + 8);
    if (bits > 16 && pLog)
        pLog->Print(LOG_MESSAGE, "%s uses more than 16 bits per sample!", szPath);
    // OpenAL takes 8- and 16-bit PCM, mono or stereo, and nothing else.
    bool playable = (tag == 1 || tag == 0xFFFE) && (channels == 1 || channels == 2) && (bits == 8 || bits == 16) &&
                    rate && byteRate;
    if (!playable && pLog)
        pLog->Print(LOG_MESSAGE, "%s is not 8- or 16-bit PCM, mono or stereo: not played", path);
    tagSAMPLE* sample = playable ? (tagSAMPLE*)AllocZeroedMemory(sizeof(tagSAMPLE)) : nullptr;
    if (!sample) {
        FreeWav(wav);
        return nullptr;
    }
    sample->wFormatTag = tag;
    sample->nChannels = channels;
    sample->nSamplesPerSec = rate;
    sample->nAvgBytesPerSec = byteRate;
    sample->nBlockAlign = ReadU16(f + 12);
    sample->wBitsPerSample = bits;
    sample->cbSize = ReadU16(f + 16);
    // Update uses this length to decide when the sound is over: 88200 bytes at 176400 bytes a
    // second last 0.5 s. The playable test has already ruled out a byte rate of 0.
    sample->fDuration = (float)wav->dwDataSize / (float)byteRate;

    // OpenAL refuses data that is not a whole number of frames.
    DWORD frame = channels * (bits / 8);
    // With 16-bit stereo a frame is 4 bytes, so 1002 bytes of data are cut to 1000.
    DWORD size = wav->dwDataSize - wav->dwDataSize % frame;
    // Computes the OpenAL format constant: 16-bit stereo gives 0x1100 + 2 + 1 = 0x1103,
    // AL_FORMAT_STEREO16, and 8-bit mono stays at 0x1100, AL_FORMAT_MONO8.
    ALenum format = 0x1100 + (channels != 1 ? 2 : 0) + (bits == 16 ? 1 : 0);
    ALuint buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() == AL_NO_ERROR)
        alBufferData(buffer, format, wav->pData, (ALsizei)size, (ALsizei)rate);
    // alBufferData copies the samples, so the file data can go at once.
    FreeWav(wav);
    if (alGetError() != AL_NO_ERROR) {
        if (buffer)
            alDeleteBuffers(1, &buffer);
        FreeMemory(sample);
        return nullptr;
    }
    sample->dwBuffer = buffer;
    return sample;
}

// Empties an occupied slot and puts both counters back. Callers must make sure the slot is
// occupied, because iPlayingCount drops by one in any case. The lock flag goes with the other
// flags, so the lock test is the caller's job too.
void CSoundManager::ReleaseChannel(tagCHANNEL& c)
{
    alSourcei(c.dwSource, AL_LOOPING, AL_FALSE);
    alSourceStop(c.dwSource);
    alSourcei(c.dwSource, AL_BUFFER, 0);
    if (c.pSample)
        --c.pSample->iUseCount;
    c.pSample = nullptr;
    c.dwFlags = 0;
    --iPlayingCount;
}

// Takes the sample off its channels even when they are locked or looping. The pointer is invalid
// afterwards.
void CSoundManager::FreeSample(tagSAMPLE* pSample)
{
    if (!bEnabled || !pSample)
        return;
    // OpenAL keeps an attached buffer alive, and a slot must not keep a freed record.
    for (int i = 0; i < iChannelCount; ++i)
        if (Channels[i].pSample == pSample)
            ReleaseChannel(Channels[i]);
    ALuint buffer = pSample->dwBuffer;
    alDeleteBuffers(1, &buffer);
    FreeMemory(pSample);
}

// Returns the channel number, or -1 when nothing was started. A sounding channel is never taken
// over: with all slots occupied the new sound is dropped.
int CSoundManager::Play(tagSAMPLE* pSample, DWORD dwFlags, int)
{
    if (!bEnabled || !pSample || !iChannelCount)
        return -1;
    // Without the share option a sample can sound on one channel at a time.
    if (!(dwOptions & SOUNDOPT_SHARE) && pSample->iUseCount != 0)
        return -1;
    int slot = -1;
    for (int i = 0; i < iChannelCount && slot < 0; ++i)
        if (!Channels[i].pSample)
            slot = i;
    if (slot < 0)
        return -1;

    tagCHANNEL& c = Channels[slot];
    // Assigning the flags afresh also drops a lock that was put on the slot while it was empty, so
    // a channel has to be locked after Play.
    c.dwFlags = dwFlags | CHANNEL_PLAYING | CHANNEL_ALLOCATED;
    if (dwFlags & PLAY_LOOP)
        c.dwFlags |= CHANNEL_LOOPING;
    c.pSample = pSample;
    ++pSample->iUseCount;
    c.fStart = GetTimeSeconds();
    // A new sample starts at the listener, at normal pitch, whatever the
    // slot played before.
    c.fPitch = 1.0f;
    c.bRelative = 0;
    memset(c.vPosition, 0, sizeof(c.vPosition));
    alSourcef(c.dwSource, AL_PITCH, 1.0f);
    alSource3f(c.dwSource, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcei(c.dwSource, AL_SOURCE_RELATIVE, AL_FALSE);
    // Full volume times the master gain, even with channel volumes off: the
    // source may still carry a gain from before the master last changed.
    c.fVolume = 1.0f;
    ApplyGain(c);
    SetChannelPitch(slot, 1.0f);
    // OpenAL allows a new buffer only on a source that is not playing. A free slot meets this, as
    // ReleaseChannel stopped its source.
    alSourcei(c.dwSource, AL_BUFFER, (ALint)pSample->dwBuffer);
    alSourcei(c.dwSource, AL_LOOPING, (dwFlags & PLAY_LOOP) ? AL_TRUE : AL_FALSE);
    alSourcePlay(c.dwSource);
    ++iPlayingCount;
    return slot;
}

void CSoundManager::StopAll()
{
    if (!bEnabled)
        return;
    for (int i = 0; i < iChannelCount; ++i) {
        tagCHANNEL& c = Channels[i];
        if ((c.dwFlags & CHANNEL_ALLOCATED) && !(c.dwFlags & CHANNEL_LOCKED))
            ReleaseChannel(c);
    }
}

void CSoundManager::StopChannel(int iChannel)
{
    if (!bEnabled || !ValidChannel(iChannel))
        return;
    tagCHANNEL& c = Channels[iChannel];
    if ((c.dwFlags & CHANNEL_ALLOCATED) && !(c.dwFlags & CHANNEL_LOCKED))
        ReleaseChannel(c);
}

// A locked channel is passed over by StopAll and StopChannel, and Update does not free its slot
// when the sound ends. Gives 0 when sound is off, -1 for a bad number, otherwise the channel.
int CSoundManager::LockChannel(int iChannel)
{
    if (!bEnabled)
        return 0;
    if (!ValidChannel(iChannel))
        return -1;
    Channels[iChannel].dwFlags |= CHANNEL_LOCKED;
    return iChannel;
}

// Only lifts the lock. A sound that ended while locked no longer counts as playing, so Update
// passes it by and its slot stays taken until StopChannel, StopAll or FreeSample releases it.
int CSoundManager::UnlockChannel(int iChannel)
{
    if (!bEnabled)
        return 0;
    if (!ValidChannel(iChannel))
        return -1;
    Channels[iChannel].dwFlags &= ~CHANNEL_LOCKED;
    return iChannel;
}

int CSoundManager::IsChannelPlaying(int iChannel)
{
    if (!bEnabled || !ValidChannel(iChannel))
        return 0;
    // Reads the flag and not the source, so a sound that has just ended still counts as playing
    // until the next Update.
    return (Channels[iChannel].dwFlags & CHANNEL_PLAYING) ? 1 : 0;
}

void CSoundManager::ApplyGain(const tagCHANNEL& c) const
{
    // Volumes under 0.001, negative ones included, become silence. Otherwise the two factors
    // multiply: volume 0.5 under a master of 0.8 gives a gain of 0.4.
    float v = c.fVolume < 0.001f ? 0.0f : c.fVolume;
    alSourcef(c.dwSource, AL_GAIN, v * m_fListenerGain);
}

// Call it after Play, which sets the channel back to full volume.
void CSoundManager::SetChannelVolume(int iChannel, float fVolume)
{
    if (!bEnabled || !ValidChannel(iChannel) || !(dwOptions & SOUNDOPT_VOLUME))
        return;
    tagCHANNEL& c = Channels[iChannel];
    c.fVolume = fVolume;
    if (c.pSample)
        ApplyGain(c);
}

void CSoundManager::SetChannelPitch(int iChannel, float fPitch)
{
    if (!bEnabled || !ValidChannel(iChannel) || !(dwOptions & SOUNDOPT_PITCH))
        return;
    tagCHANNEL& c = Channels[iChannel];
    if (fPitch == c.fPitch)
        return;
    c.fPitch = fPitch;
    if (c.pSample)
        alSourcef(c.dwSource, AL_PITCH, fPitch);
}

void CSoundManager::SetChannelPosition(int iChannel, const float* pvPosition, int bRelative)
{
    if (!bEnabled || !ValidChannel(iChannel))
        return;
    tagCHANNEL& c = Channels[iChannel];
    if (!c.pSample)
        return;
    // A relative sound sits exactly on the listener and the given position is ignored. A null
    // position without bRelative means the world's origin.
    if (bRelative || !pvPosition)
        memset(c.vPosition, 0, sizeof(c.vPosition));
    else
        memcpy(c.vPosition, pvPosition, sizeof(c.vPosition));
    c.bRelative = bRelative ? 1 : 0;
    alSourcei(c.dwSource, AL_SOURCE_RELATIVE, c.bRelative ? AL_TRUE : AL_FALSE);
    alSource3f(c.dwSource, AL_POSITION, c.vPosition[0], c.vPosition[1], c.vPosition[2]);
}

void CSoundManager::SetMasterVolume(float fGain)
{
    if (!bEnabled)
        return;
    fMasterGain = fGain;
    // Setting the master volume also ends a mute, since both gains are overwritten.
    m_fListenerGain = fGain;
    // Empty slots can be skipped because Play applies the current gain to its source itself.
    for (int i = 0; i < iChannelCount; ++i)
        if (Channels[i].pSample)
            ApplyGain(Channels[i]);
}

void CSoundManager::Mute(int iOn)
{
    if (!bEnabled)
        return;
    // fMasterGain is left alone while muted, so switching the mute off brings the old volume back.
    // Sources outside this table, such as a CAudioStream's, are not affected.
    m_fListenerGain = iOn ? 0.0f : fMasterGain;
    for (int i = 0; i < iChannelCount; ++i)
        if (Channels[i].pSample)
            ApplyGain(Channels[i]);
}

// Changes the record only. The source keeps its gain and position until the next Play or setter
// call.
void CSoundManager::InitChannel(int iChannel)
{
    if (!ValidChannel(iChannel))
        return;
    memset(Channels[iChannel].vPosition, 0, sizeof(Channels[iChannel].vPosition));
    Channels[iChannel].fVolume = 1.0f;
}

void CSoundManager::Update()
{
    if (!bEnabled)
        return;
    // The listener is updated before the early return below, so it keeps moving even when no
    // effect is playing.
    if (pListener) {
        const float* p = pListener->vPosition;
        const float* f = pListener->vForward;
        alListener3f(AL_POSITION, p[0], p[1], p[2]);
        // The first three values are the view direction with x and z negated, the last three the
        // up vector. The starting forward of (0, 0, 1) becomes (0, 0, -1), the direction OpenAL
        // faces by default.
        float orientation[6] = {-f[0], f[1], -f[2], 0.0f, 1.0f, 0.0f};
        alListenerfv(AL_ORIENTATION, orientation);
    }
    if (!iPlayingCount)
        return;
    float now = GetTimeSeconds();
    for (int i = 0; i < iChannelCount; ++i) {
        tagCHANNEL& c = Channels[i];
        // Looping sounds have no end to wait for and run until they are stopped or their sample is
        // freed.
        if (!(c.dwFlags & CHANNEL_PLAYING) || (c.dwFlags & CHANNEL_LOOPING))
            continue;
        ALint state = AL_PLAYING;
        alGetSourcei(c.dwSource, AL_SOURCE_STATE, &state);
        // The clock is a second test beside the source's state: a 0.5 s sample started at 10.0 is
        // over at 10.5, even if its source never reports AL_STOPPED.
        bool over = state == AL_STOPPED || (c.pSample && c.pSample->fDuration <= now - c.fStart);
        if (!over)
            continue;
        // A locked channel falls silent but keeps its sample and its place in iPlayingCount, so
        // Play cannot give the slot away while the owner holds the number.
        if (c.dwFlags & CHANNEL_LOCKED) {
            c.dwFlags &= ~CHANNEL_PLAYING;
            alSourcei(c.dwSource, AL_LOOPING, AL_FALSE);
            alSourceStop(c.dwSource);
            alSourcei(c.dwSource, AL_BUFFER, 0);
        } else {
            ReleaseChannel(c);
        }
    }
}
