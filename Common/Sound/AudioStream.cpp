/*
 * Plays PCM through one OpenAL source by moving a small fixed set of buffers between a free list
 * and the source's queue. Pump has to be called regularly: it takes back played buffers, refills
 * them from the producer and restarts a source that ran dry. The MP3 decoder is one such producer,
 * drained through ReadPcm until AtEnd. Its rate and channel count are known only after its own
 * Open, so that comes before the stream's Open. Finished turns true once the producer has ended
 * and the queue has played out.
 */
#include "AudioStream.h"

#include <AL/al.h>
#include <mpg123.h>
#include <mutex>

#include "Memory.h"

CAudioStream::CAudioStream()
    : m_dwSource(0), m_dwBuffers(), m_dwFree(), m_nFree(0), m_iFormat(0), m_iRate(0), m_pChunk(nullptr),
      m_dwChunkBytes(0), m_bPaused(false)
{
}

CAudioStream::~CAudioStream()
{
    Close();
}

// An open stream is closed first, and each failure leaves the object closed, so Open can simply be
// tried again.
bool CAudioStream::Open(int iRate, int iChannels)
{
    Close();
    if (iRate <= 0 || (iChannels != 1 && iChannels != 2))
        return false;
    DWORD frame = 2 * (DWORD)iChannels;
    // A tenth of a second in whole frames: 44100 Hz stereo gives 4410 frames of 4 bytes, 17640
    // bytes. Dividing before multiplying keeps the result a multiple of the frame size.
    m_dwChunkBytes = (DWORD)iRate / 10 * frame;
    m_pChunk = (BYTE*)AllocMemory(m_dwChunkBytes);
    if (!m_pChunk)
        return false;
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR || !source) {
        Close();
        return false;
    }
    m_dwSource = source;
    ALuint buffers[BUFFER_COUNT] = {};
    alGenBuffers(BUFFER_COUNT, buffers);
    if (alGetError() != AL_NO_ERROR) {
        Close();
        return false;
    }
    for (int i = 0; i < BUFFER_COUNT; ++i) {
        m_dwBuffers[i] = buffers[i];
        m_dwFree[i] = buffers[i];
    }
    m_nFree = BUFFER_COUNT;
    m_iFormat = iChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    m_iRate = iRate;
    m_bPaused = false;
    // Music plays at the listener whatever the effects do with positions.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcei(source, AL_LOOPING, AL_FALSE);
    return true;
}

void CAudioStream::Close()
{
    if (m_dwSource) {
        ALuint source = m_dwSource;
        alSourceStop(source);
        // OpenAL will not delete a buffer that is still attached to a source, so the queue is
        // detached and the source deleted before the buffers go.
        alSourcei(source, AL_BUFFER, 0);
        alDeleteSources(1, &source);
        m_dwSource = 0;
    }
    for (DWORD& b : m_dwBuffers) {
        if (b) {
            ALuint buffer = b;
            alDeleteBuffers(1, &buffer);
            b = 0;
        }
    }
    m_nFree = 0;
    FreeMemory(m_pChunk);
    m_pChunk = nullptr;
}

void CAudioStream::Pump(CPcmProducer& producer)
{
    if (!m_dwSource)
        return;
    ALint processed = 0;
    alGetSourcei(m_dwSource, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && m_nFree < BUFFER_COUNT) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_dwSource, 1, &buffer);
        m_dwFree[m_nFree++] = buffer;
    }
    while (m_nFree > 0) {
        DWORD got = 0;
        // A producer may hand out less than asked, so reads repeat until the chunk is full or one
        // gives 0. What came by then is queued as a shorter buffer.
        while (got < m_dwChunkBytes) {
            DWORD n = producer.ReadPcm(m_pChunk + got, m_dwChunkBytes - got);
            if (!n)
                break;
            got += n;
        }
        got -= got % 2;
        if (!got)
            break;
        // A buffer leaves the free list only once there is data for it, so a producer with nothing
        // ready costs no buffer.
        ALuint buffer = m_dwFree[--m_nFree];
        alBufferData(buffer, m_iFormat, m_pChunk, (ALsizei)got, m_iRate);
        alSourceQueueBuffers(m_dwSource, 1, &buffer);
    }
    if (m_bPaused)
        return;
    ALint state = AL_STOPPED, queued = 0;
    alGetSourcei(m_dwSource, AL_SOURCE_STATE, &state);
    alGetSourcei(m_dwSource, AL_BUFFERS_QUEUED, &queued);
    // Playing a stopped source starts at the head of its queue, which is why the played buffers
    // are taken off first.
    if (state != AL_PLAYING && queued > 0)
        alSourcePlay(m_dwSource);
}

bool CAudioStream::Finished(const CPcmProducer& producer)
{
    if (!m_dwSource)
        return true;
    if (!producer.AtEnd())
        return false;
    ALint state = AL_STOPPED, queued = 0, processed = 0;
    alGetSourcei(m_dwSource, AL_SOURCE_STATE, &state);
    alGetSourcei(m_dwSource, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(m_dwSource, AL_BUFFERS_PROCESSED, &processed);
    // The count check matters for a source that was filled but never started: it is neither
    // playing nor paused, yet has 0 of its queued buffers processed.
    return state != AL_PLAYING && state != AL_PAUSED && processed >= queued;
}

void CAudioStream::Flush()
{
    if (!m_dwSource)
        return;
    alSourceStop(m_dwSource);
    // Detaching empties the whole queue, played or not, so every buffer can go back on the free
    // list. The pause flag is kept, and a paused stream refills without starting.
    alSourcei(m_dwSource, AL_BUFFER, 0);
    for (int i = 0; i < BUFFER_COUNT; ++i)
        m_dwFree[i] = m_dwBuffers[i];
    m_nFree = BUFFER_COUNT;
}

void CAudioStream::Pause()
{
    m_bPaused = true;
    if (m_dwSource)
        alSourcePause(m_dwSource);
}

void CAudioStream::Resume()
{
    m_bPaused = false;
    ALint queued = 0;
    if (m_dwSource)
        alGetSourcei(m_dwSource, AL_BUFFERS_QUEUED, &queued);
    // With nothing queued the start is left to the next Pump.
    if (queued > 0)
        alSourcePlay(m_dwSource);
}

// The gain is held by the OpenAL source alone: a call before Open does nothing, and a newly opened
// stream is back at full gain.
void CAudioStream::SetGain(float fGain)
{
    if (m_dwSource)
        alSourcef(m_dwSource, AL_GAIN, fGain);
}

static std::once_flag Mpg123Init;

CMp3Decoder::CMp3Decoder() : m_pHandle(nullptr), m_iRate(0), m_iChannels(0), m_bEnd(false)
{
}

CMp3Decoder::~CMp3Decoder()
{
    Close();
}

bool CMp3Decoder::Open(const char* szPath)
{
    Close();
    std::call_once(Mpg123Init, [] { mpg123_init(); });
    int err = 0;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (!h)
        return false;
    m_pHandle = h;
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_open(h, szPath) != MPG123_OK || mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK ||
        rate <= 0 || (channels != 1 && channels != 2)) {
        Close();
        return false;
    }
    // Signed 16-bit at the file's own rate and channels: what OpenAL takes.
    mpg123_format_none(h);
    if (mpg123_format(h, rate, channels, MPG123_ENC_SIGNED_16) != MPG123_OK) {
        Close();
        return false;
    }
    m_iRate = (int)rate;
    m_iChannels = channels;
    m_bEnd = false;
    return true;
}

void CMp3Decoder::Close()
{
    if (m_pHandle) {
        mpg123_handle* h = (mpg123_handle*)m_pHandle;
        mpg123_close(h);
        mpg123_delete(h);
        m_pHandle = nullptr;
    }
    m_bEnd = true;
}

bool CMp3Decoder::Rewind()
{
    if (!m_pHandle)
        return false;
    // A failed seek counts as the end, so ReadPcm gives nothing more. Sound already queued in a
    // CAudioStream still plays unless that is flushed too.
    m_bEnd = mpg123_seek((mpg123_handle*)m_pHandle, 0, SEEK_SET) < 0;
    return !m_bEnd;
}

DWORD CMp3Decoder::ReadPcm(BYTE* pBuffer, DWORD dwCapacity)
{
    if (!m_pHandle || m_bEnd)
        return 0;
    size_t done = 0;
    int r = mpg123_read((mpg123_handle*)m_pHandle, pBuffer, dwCapacity, &done);
    // The output format is fixed, so a format notice (the first read after
    // opening gives one) carries nothing to act on: read on at once.
    if (r == MPG123_NEW_FORMAT && done == 0)
        r = mpg123_read((mpg123_handle*)m_pHandle, pBuffer, dwCapacity, &done);
    // The end, or an error, is noted only by a read that yields no bytes. A last read that reports
    // the end along with some data still delivers it, and the following one sets the flag.
    if (r != MPG123_OK && r != MPG123_NEW_FORMAT && done == 0)
        m_bEnd = true;
    return (DWORD)done;
}
