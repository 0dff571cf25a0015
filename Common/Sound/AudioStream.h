#pragma once
// Streamed audio: an OpenAL source kept fed with signed 16-bit PCM from a
// producer (the MP3 decoder for music, a video's sound track), a few short
// buffers at a time.
#include "Types.h"

// Where streamed PCM comes from.
class CPcmProducer {
public:
    virtual ~CPcmProducer() {}
    // Up to dwCapacity bytes; 0 when nothing is ready now.
    virtual DWORD ReadPcm(BYTE* pBuffer, DWORD dwCapacity) = 0;
    // Nothing more will come.
    virtual bool AtEnd() const = 0;
};

class CAudioStream {
public:
    static constexpr int BUFFER_COUNT = 4;

    CAudioStream();
    ~CAudioStream();

    // A source and its buffers (0.1 s each) for the rate and 1 or 2 channels.
    bool Open(int iRate, int iChannels);
    void Close();
    // Refills the played buffers and starts the source when it ran dry
    // (the start, or an underrun), unless paused.
    void Pump(CPcmProducer& producer);
    // The producer is done and every queued buffer has played.
    bool Finished(const CPcmProducer& producer);
    // Drops every queued buffer (after a seek); the next Pump starts afresh.
    void Flush();
    void Pause();
    void Resume();
    void SetGain(float fGain);
    DWORD GetSource() const { return m_dwSource; }
    bool IsOpen() const { return m_dwSource != 0; }

    CAudioStream(const CAudioStream&) = delete;
    CAudioStream& operator=(const CAudioStream&) = delete;

private:
    DWORD m_dwSource;
    DWORD m_dwBuffers[BUFFER_COUNT];
    DWORD m_dwFree[BUFFER_COUNT]; // buffers not queued
    int m_nFree;
    int m_iFormat;
    int m_iRate;
    BYTE* m_pChunk;
    DWORD m_dwChunkBytes;
    bool m_bPaused;
};

// An MP3 file decoded by libmpg123 into signed 16-bit PCM at its own rate
// and channel count.
class CMp3Decoder : public CPcmProducer {
public:
    CMp3Decoder();
    ~CMp3Decoder() override;

    bool Open(const char* szPath);
    void Close();
    // Back to the first sample.
    bool Rewind();
    int GetRate() const { return m_iRate; }
    int GetChannels() const { return m_iChannels; }

    DWORD ReadPcm(BYTE* pBuffer, DWORD dwCapacity) override;
    bool AtEnd() const override { return m_bEnd; }

    CMp3Decoder(const CMp3Decoder&) = delete;
    CMp3Decoder& operator=(const CMp3Decoder&) = delete;

private:
    void* m_pHandle;
    int m_iRate;
    int m_iChannels;
    bool m_bEnd;
};
