#pragma once
// A video file decoded by FFmpeg's libraries on a worker thread: frames to
// RGBA into a short ring, sound to 16-bit stereo through an audio stream.
// The main thread draws the due frame (GL lives there).
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "AudioStream.h"
#include "Types.h"

struct tagITEXINFO;

class CVideoStream : public CPcmProducer {
public:
    static constexpr int RING_FRAMES = 3;

    CVideoStream();
    ~CVideoStream() override;

    // 0 when the file has a video stream and decoding has started, else
    // the libav error (AVERROR_STREAM_NOT_FOUND for a file without video).
    int Open(const char* szPath);
    void Close();

    // Draws the frame that is due in a frame of its own over the rectangle
    // (pixels from the top-left corner); 0 once input, frames and sound are done.
    int Poll(int x, int y, int iWidth, int iHeight);
    void Pause();
    void Resume();
    void Rewind();
    void SetGain(float fGain);
    DWORD GetAudioSource() const { return m_Audio.GetSource(); }
    int GetWidth() const { return m_iWidth; }
    int GetHeight() const { return m_iHeight; }

    DWORD ReadPcm(BYTE* pBuffer, DWORD dwCapacity) override;
    bool AtEnd() const override;

    CVideoStream(const CVideoStream&) = delete;
    CVideoStream& operator=(const CVideoStream&) = delete;

private:
    struct tagFRAME {
        std::vector<BYTE> Pixels;
        double fTime; // seconds from the video's start
    };

    void Run();
    bool DecodePacket(void* pCodec, const void* pPacket, bool bVideo);
    bool StoreVideoFrame(const void* pFrame);
    void StoreAudioFrame(const void* pFrame);
    void SeekToStart();
    double Clock() const;
    void Draw(int x, int y, int iWidth, int iHeight);

    void* m_pFormat;
    void* m_pVideoCodec;
    void* m_pAudioCodec;
    void* m_pScaler;
    void* m_pResampler;
    int m_iVideoStream;
    int m_iAudioStream;
    int m_iWidth, m_iHeight;
    int m_iAudioRate;
    double m_fVideoBase;
    double m_fFirstTime;

    std::thread m_Worker;
    mutable std::mutex m_Lock;
    std::condition_variable m_Wake;
    bool m_bStop;
    bool m_bSeek;
    bool m_bDecodeDone;      // input read and decoders drained
    std::atomic<bool> m_bAudioDone;
    tagFRAME m_Ring[RING_FRAMES];
    int m_iHead, m_nFrames;
    std::vector<BYTE> m_Pcm; // decoded sound not yet queued
    size_t m_nPcmRead;

    CAudioStream m_Audio;
    tagITEXINFO* m_pTexture;
    bool m_bClockStarted;
    double m_fClockStart;
    double m_fPauseStart;
    bool m_bPaused;
};
