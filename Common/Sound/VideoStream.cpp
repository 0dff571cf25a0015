/*
 * Plays a video file on two threads: a worker demuxes and decodes with FFmpeg into a ring of three
 * RGBA frames and a PCM buffer, and the thread that calls Poll draws from the ring. m_Lock guards
 * what both sides share, and m_Wake tells the worker that a stop, a seek or free ring space is
 * waiting. Open builds the whole chain before it starts the worker, and Close joins the worker
 * before it frees anything. Rewind only asks for a seek; the worker carries it out, because it
 * reads the demuxer without the lock.
 */
#include "VideoStream.h"

#include <chrono>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "Draw2D.h"
#include "Env.h"
#include "RenderState.h"
#include "Renderer.h"
#include "SoundManager.h"
#include "Texture.h"
#include "Window.h"

// Sound decoded ahead of the player: enough to ride over a slow frame.
static constexpr size_t kMaxPcmBytes = 48000 * 4;
// The longest sleep of the worker. Nothing signals m_Wake when queued sound runs low, so the
// worker has to look for itself.
static constexpr auto kWorkerWait = std::chrono::milliseconds(5);
static constexpr DWORD kGlRgba = 0x1908;
// At this side one RGBA frame takes 4096 * 4096 * 4 bytes, 64 MiB, and the ring three times that.
static constexpr int kMaxVideoSide = 4096;

// A steady clock, so a change of the system time can't make the video jump. Only differences
// between two calls mean anything.
static double SteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A stream index of -1 means no such stream, and a first time of -1 means no frame has been stored
// yet. Close goes back to the same marks.
CVideoStream::CVideoStream()
    : m_pFormat(nullptr), m_pVideoCodec(nullptr), m_pAudioCodec(nullptr), m_pScaler(nullptr), m_pResampler(nullptr),
      m_iVideoStream(-1), m_iAudioStream(-1), m_iWidth(0), m_iHeight(0), m_iAudioRate(0), m_fVideoBase(0),
      m_fFirstTime(-1), m_bStop(false), m_bSeek(false), m_bDecodeDone(false), m_bAudioDone(true), m_iHead(0),
      m_nFrames(0), m_nPcmRead(0), m_pTexture(nullptr), m_bClockStarted(false), m_fClockStart(0), m_fPauseStart(0),
      m_bPaused(false)
{
}

CVideoStream::~CVideoStream()
{
    Close();
}

// Gives an opened decoder that the caller must free, or null with *pErr set. On success *pErr is
// left as it was.
static AVCodecContext* OpenDecoder(AVFormatContext* fmt, int iStream, const AVCodec* codec, int* pErr)
{
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (!ctx) {
        *pErr = AVERROR(ENOMEM);
        return nullptr;
    }
    int err = avcodec_parameters_to_context(ctx, fmt->streams[iStream]->codecpar);
    if (err >= 0)
        err = avcodec_open2(ctx, codec, nullptr);
    // Frees the context whether its parameters or the opening failed.
    if (err < 0) {
        avcodec_free_context(&ctx);
        *pErr = err;
        return nullptr;
    }
    return ctx;
}

// Each object goes into its member as soon as it exists, so a failure at a later step only has to
// call Close. Trouble with the sound is no error here; trouble with the picture is.
int CVideoStream::Open(const char* szPath)
{
    Close();
    AVFormatContext* fmt = nullptr;
    // On failure FFmpeg frees the context itself, so there is nothing to close yet.
    int err = avformat_open_input(&fmt, szPath, nullptr, nullptr);
    if (err < 0)
        return err;
    m_pFormat = fmt;
    err = avformat_find_stream_info(fmt, nullptr);
    const AVCodec* vcodec = nullptr;
    if (err >= 0)
        err = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &vcodec, 0);
    // From here err is either a negative error or, from av_find_best_stream, the index of the
    // video stream.
    if (err < 0) {
        Close();
        return err;
    }
    m_iVideoStream = err;
    AVCodecContext* vctx = OpenDecoder(fmt, m_iVideoStream, vcodec, &err);
    if (!vctx) {
        Close();
        return err;
    }
    m_pVideoCodec = vctx;
    m_iWidth = vctx->width;
    m_iHeight = vctx->height;
    // Seconds per timestamp unit: with a time base of 1/90000 a timestamp of 180000 is 2.0
    // seconds.
    m_fVideoBase = av_q2d(fmt->streams[m_iVideoStream]->time_base);
    // The ring holds three frames and one texture shows them: a size that
    // no texture takes is refused before anything that big is allocated.
    int limit = RenderState.iMaxTextureSize > 0 && RenderState.iMaxTextureSize < kMaxVideoSide
                    ? RenderState.iMaxTextureSize
                    : kMaxVideoSide;
    bool fits = m_iWidth > 0 && m_iHeight > 0 && m_iWidth <= limit && m_iHeight <= limit;
    // Source and target sizes are equal, so this converts the pixel format only.
    SwsContext* sws = fits
                          ? sws_getContext(m_iWidth, m_iHeight, vctx->pix_fmt, m_iWidth, m_iHeight, AV_PIX_FMT_RGBA,
                                           SWS_BILINEAR, nullptr, nullptr, nullptr)
                          : nullptr;
    if (!sws) {
        Close();
        return AVERROR_INVALIDDATA;
    }
    m_pScaler = sws;
    for (tagFRAME& f : m_Ring)
        f.Pixels.resize((size_t)m_iWidth * m_iHeight * 4);

    // Sound is optional: a silent video, or no sound device, plays without it.
    const AVCodec* acodec = nullptr;
    // Passing the video stream as the related one prefers sound from the same programme.
    int ai = pSoundManager && pSoundManager->bEnabled
                 ? av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, m_iVideoStream, &acodec, 0)
                 : -1;
    int aerr = 0;
    AVCodecContext* actx = ai >= 0 ? OpenDecoder(fmt, ai, acodec, &aerr) : nullptr;
    if (actx) {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        SwrContext* swr = nullptr;
        // The rate is the same on both sides; only the sample format and the channel layout
        // change.
        if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, actx->sample_rate, &actx->ch_layout,
                                actx->sample_fmt, actx->sample_rate, 0, nullptr) >= 0 &&
            swr_init(swr) >= 0 && m_Audio.Open(actx->sample_rate, 2)) {
            // Set only when resampler and audio stream both work. Otherwise m_iAudioStream stays
            // -1, and Run drops the sound packets.
            m_pAudioCodec = actx;
            m_pResampler = swr;
            m_iAudioStream = ai;
            m_iAudioRate = actx->sample_rate;
        } else {
            swr_free(&swr);
            avcodec_free_context(&actx);
        }
    }
    // Without sound this must count as done, or Poll would never report the end.
    m_bAudioDone = m_iAudioStream < 0;
    m_bStop = false;
    try {
        m_Worker = std::thread(&CVideoStream::Run, this);
    } catch (const std::system_error&) {
        Close();
        return AVERROR(EAGAIN);
    }
    return 0;
}

// Also clears up after a failed Open: the FFmpeg free calls accept null, and the members are reset
// so nothing is freed twice.
void CVideoStream::Close()
{
    if (m_Worker.joinable()) {
        {
            // Set under the lock, so the worker can't test the flag just before and then sleep
            // through the wake-up.
            std::lock_guard<std::mutex> lock(m_Lock);
            m_bStop = true;
        }
        m_Wake.notify_all();
        m_Worker.join();
    }
    m_Audio.Close();
    ReleaseAndClear(m_pTexture);
    // The members are void pointers, while most of these calls want the address of a typed
    // pointer, hence the local copies.
    SwsContext* sws = (SwsContext*)m_pScaler;
    sws_freeContext(sws);
    SwrContext* swr = (SwrContext*)m_pResampler;
    swr_free(&swr);
    AVCodecContext* vctx = (AVCodecContext*)m_pVideoCodec;
    AVCodecContext* actx = (AVCodecContext*)m_pAudioCodec;
    avcodec_free_context(&vctx);
    avcodec_free_context(&actx);
    AVFormatContext* fmt = (AVFormatContext*)m_pFormat;
    avformat_close_input(&fmt);
    m_pScaler = m_pResampler = m_pVideoCodec = m_pAudioCodec = m_pFormat = nullptr;
    m_iVideoStream = m_iAudioStream = -1;
    m_nFrames = m_iHead = 0;
    m_Pcm.clear();
    m_nPcmRead = 0;
    m_bDecodeDone = false;
    m_bClockStarted = false;
    m_fFirstTime = -1;
}

// Worker: reads packets and decodes them until told to stop; after the end
// of the input it keeps feeding the sound until that has played out.
void CVideoStream::Run()
{
    // The lock is held throughout the loop except while waiting and while reading a packet.
    // Without a packet the loop is never entered.
    AVPacket* pkt = av_packet_alloc();
    std::unique_lock<std::mutex> lock(m_Lock);
    while (!m_bStop && pkt) {
        if (m_bSeek) {
            m_bSeek = false;
            SeekToStart();
        }
        if (m_iAudioStream >= 0) {
            m_Audio.Pump(*this);
            if (m_Audio.Finished(*this))
                m_bAudioDone = true;
        }
        // The sound limit is 192000 unread bytes, one second of 16-bit stereo at 48 kHz. Either
        // limit alone stops the reading.
        bool full = m_nFrames == RING_FRAMES || m_Pcm.size() - m_nPcmRead > kMaxPcmBytes;
        // After the end of the input the loop goes on, since queued sound still needs pumping and
        // a Rewind may restart the decoding.
        if (m_bDecodeDone || full) {
            m_Wake.wait_for(lock, kWorkerWait);
            continue;
        }
        // The demuxer and decoders are the worker's own: no lock needed.
        lock.unlock();
        AVFormatContext* fmt = (AVFormatContext*)m_pFormat;
        int r = av_read_frame(fmt, pkt);
        lock.lock();
        // Rewind may have run while the lock was open, so the flag is tested again.
        if (m_bSeek) {
            av_packet_unref(pkt); // it belongs to the old position
            continue;
        }
        // A read error ends the video just as the end of the file does. The null packets make the
        // decoders hand out the frames they still hold back.
        if (r < 0) {
            DecodePacket(m_pVideoCodec, nullptr, true);
            if (m_pAudioCodec)
                DecodePacket(m_pAudioCodec, nullptr, false);
            // If a Rewind arrives during the draining, this is set all the same; the next pass
            // seeks first and clears it.
            m_bDecodeDone = true;
        } else if (pkt->stream_index == m_iVideoStream) {
            DecodePacket(m_pVideoCodec, pkt, true);
        } else if (pkt->stream_index == m_iAudioStream) {
            DecodePacket(m_pAudioCodec, pkt, false);
        }
        av_packet_unref(pkt);
    }
    lock.unlock();
    av_packet_free(&pkt);
}

// With the lock held; waits for ring space while frames come out.
bool CVideoStream::DecodePacket(void* pCodec, const void* pPacket, bool bVideo)
{
    AVCodecContext* ctx = (AVCodecContext*)pCodec;
    if (avcodec_send_packet(ctx, (const AVPacket*)pPacket) < 0 && pPacket)
        return false;
    AVFrame* frame = av_frame_alloc();
    if (!frame)
        return false;
    // One packet can give no frame or several, so frames are taken until the decoder has no more.
    // The flags are tested each time because storing a video frame may wait with the lock open.
    while (!m_bStop && !m_bSeek && avcodec_receive_frame(ctx, frame) >= 0) {
        if (bVideo)
            StoreVideoFrame(frame);
        else
            StoreAudioFrame(frame);
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
    return true;
}

bool CVideoStream::StoreVideoFrame(const void* pFrame)
{
    const AVFrame* frame = (const AVFrame*)pFrame;
    // Run already owns the mutex. This second lock object adopts it only so that wait_for can open
    // it, and release() below hands it back still locked.
    std::unique_lock<std::mutex> lock(m_Lock, std::adopt_lock);
    // The sound is pumped while waiting for space, or it would run dry behind a full ring.
    while (m_nFrames == RING_FRAMES && !m_bStop && !m_bSeek) {
        if (m_iAudioStream >= 0)
            m_Audio.Pump(*this);
        m_Wake.wait_for(lock, kWorkerWait);
    }
    lock.release();
    if (m_bStop || m_bSeek)
        return false;
    int64_t pts = frame->best_effort_timestamp;
    double t = pts == AV_NOPTS_VALUE ? 0.0 : (double)pts * m_fVideoBase;
    // Times count from the first frame: if the file starts at 1.40, that frame gets 0 and one at
    // 1.44 gets 0.04.
    if (m_fFirstTime < 0)
        m_fFirstTime = t;
    // The first free slot: with head 2 and one frame stored it is (2 + 1) % 3 = 0. The slot counts
    // only once m_nFrames goes up at the end, so a failed conversion leaves the ring unchanged.
    tagFRAME& slot = m_Ring[(m_iHead + m_nFrames) % RING_FRAMES];
    slot.fTime = t - m_fFirstTime;
    // A stream may change its frame size or format midway: such frames are
    // scaled to the size the ring and the texture were made for.
    SwsContext* sws = sws_getCachedContext((SwsContext*)m_pScaler, frame->width, frame->height,
                                           (AVPixelFormat)frame->format, m_iWidth, m_iHeight, AV_PIX_FMT_RGBA,
                                           SWS_BILINEAR, nullptr, nullptr, nullptr);
    m_pScaler = sws; // the old one is gone when it did not fit
    if (!sws)
        return false;
    uint8_t* dst[4] = {slot.Pixels.data(), nullptr, nullptr, nullptr};
    int stride[4] = {m_iWidth * 4, 0, 0, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
    ++m_nFrames;
    return true;
}

void CVideoStream::StoreAudioFrame(const void* pFrame)
{
    const AVFrame* frame = (const AVFrame*)pFrame;
    SwrContext* swr = (SwrContext*)m_pResampler;
    // An upper bound that includes samples held in the resampler; the buffer is cut to the real
    // count after converting.
    int out = swr_get_out_samples(swr, frame->nb_samples);
    if (out <= 0)
        return;
    if (m_nPcmRead && m_nPcmRead == m_Pcm.size()) {
        m_Pcm.clear();
        m_nPcmRead = 0;
    }
    size_t at = m_Pcm.size();
    // Four bytes per sample pair: 1024 samples need 4096 bytes.
    m_Pcm.resize(at + (size_t)out * 4);
    uint8_t* dst = m_Pcm.data() + at;
    int got = swr_convert(swr, &dst, out, (const uint8_t**)frame->extended_data, frame->nb_samples);
    m_Pcm.resize(at + (size_t)(got > 0 ? got : 0) * 4);
}

// Returns what is there, up to the capacity: 10000 unread bytes and a capacity of 4096 give 4096,
// 4096 and 1808. Bytes already read stay in the vector until all are consumed. A result of 0 can
// be a short gap or the end; AtEnd tells which.
DWORD CVideoStream::ReadPcm(BYTE* pBuffer, DWORD dwCapacity)
{
    // Called by the worker with the lock held.
    size_t left = m_Pcm.size() - m_nPcmRead;
    DWORD n = left < dwCapacity ? (DWORD)left : dwCapacity;
    if (!n)
        return 0;
    memcpy(pBuffer, m_Pcm.data() + m_nPcmRead, n);
    m_nPcmRead += n;
    if (m_nPcmRead == m_Pcm.size()) {
        m_Pcm.clear();
        m_nPcmRead = 0;
    }
    return n;
}

bool CVideoStream::AtEnd() const
{
    return m_bDecodeDone && m_Pcm.size() == m_nPcmRead;
}

// Runs on the worker with the lock held, so Poll can't see a half-reset ring.
void CVideoStream::SeekToStart()
{
    av_seek_frame((AVFormatContext*)m_pFormat, -1, 0, AVSEEK_FLAG_BACKWARD);
    // Flushing drops frames of the old position and also ends the drained state, after which the
    // decoders take packets again.
    avcodec_flush_buffers((AVCodecContext*)m_pVideoCodec);
    if (m_pAudioCodec)
        avcodec_flush_buffers((AVCodecContext*)m_pAudioCodec);
    m_Audio.Flush();
    m_Pcm.clear();
    m_nPcmRead = 0;
    m_nFrames = 0;
    m_iHead = 0;
    m_bDecodeDone = false;
    m_bAudioDone = m_iAudioStream < 0;
    m_fFirstTime = -1;
}

// Seconds of playing time. While paused it stands still at the moment of the pause.
double CVideoStream::Clock() const
{
    double now = m_bPaused ? m_fPauseStart : SteadySeconds();
    return now - m_fClockStart;
}

int CVideoStream::Poll(int x, int y, int iWidth, int iHeight)
{
    if (!m_pFormat)
        return 0;
    // The clock starts with the first Poll and not in Open, so time spent between the two skips no
    // frames.
    if (!m_bClockStarted) {
        m_bClockStarted = true;
        m_fClockStart = SteadySeconds();
    }
    double now = Clock();
    bool due = false, done;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // The newest frame that is due; older ones are dropped unseen.
        while (m_nFrames > 1 && m_Ring[(m_iHead + 1) % RING_FRAMES].fTime <= now) {
            // With frames at 0.00, 0.04 and 0.08 and the clock at 0.05, the first is dropped, the
            // second shown and the third kept.
            m_iHead = (m_iHead + 1) % RING_FRAMES;
            --m_nFrames;
        }
        if (m_nFrames > 0 && m_Ring[m_iHead].fTime <= now) {
            const tagFRAME& f = m_Ring[m_iHead];
            // The lock stays held during the upload, because the worker may refill the slot once
            // it leaves the ring.
            if (!m_pTexture)
                m_pTexture = CreateTexture(kGlRgba, m_iWidth, m_iHeight, TEXUSAGE_GENERATED, "htexVideo");
            if (m_pTexture)
                UploadTexture(m_pTexture, f.Pixels.data(), (int)f.Pixels.size(), kGlRgba, m_iWidth, m_iHeight);
            m_iHead = (m_iHead + 1) % RING_FRAMES;
            --m_nFrames;
            due = true;
        }
        done = m_bDecodeDone && m_nFrames == 0 && m_bAudioDone;
    }
    m_Wake.notify_all();
    // Drawn after the lock is released, so presenting the frame doesn't hold up the worker.
    if (due)
        Draw(x, y, iWidth, iHeight);
    return done ? 0 : 1;
}

// Uses the configured size when the window reports no client area. The begin and end calls nest,
// so they must close in reverse order.
void CVideoStream::Draw(int x, int y, int iWidth, int iHeight)
{
    DWORD w = 0, h = 0;
    if (!GetClientSize(&w, &h) || !w || !h) {
        w = OSEnv.dwWidth;
        h = OSEnv.dwHeight;
    }
    BeginFrame(0);
    BeginScene();
    tagRENDERSTATE saved;
    BeginOverlayState(&saved);
    Begin2D(0.0f, (float)w, 0.0f, (float)h);
    DrawTexturedRect(m_pTexture, (float)x, (float)y, (float)iWidth, (float)iHeight, 0.0f, 0.0f, 1.0f, 1.0f,
                     0xffffffff);
    End2D();
    EndOverlayState(&saved);
    EndScene();
    PresentFrame();
}

// Stops the clock and the sound; the worker goes on decoding until its buffers are full. A second
// call must not move m_fPauseStart, or part of the pause would count as played.
void CVideoStream::Pause()
{
    if (m_bPaused)
        return;
    m_bPaused = true;
    m_fPauseStart = SteadySeconds();
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Audio.Pause();
}

void CVideoStream::Resume()
{
    if (!m_bPaused)
        return;
    m_bPaused = false;
    // Moves the start by the length of the pause: started at 10, paused at 15 and resumed at 20,
    // it becomes 15, and the clock goes on from 5.
    m_fClockStart += SteadySeconds() - m_fPauseStart;
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Audio.Resume();
}

// Emptying the ring and clearing m_bDecodeDone here keeps Poll from drawing old frames or
// reporting the end before the worker has done the seek.
void CVideoStream::Rewind()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_bSeek = true;
        m_nFrames = 0;
        m_bDecodeDone = false;
    }
    m_Wake.notify_all();
    m_bClockStarted = false;
    // Clock reads this time while paused. Left at the old value, the restarted clock would begin
    // below zero by the length of the pause so far.
    if (m_bPaused)
        m_fPauseStart = SteadySeconds();
}

// The worker pumps the same audio stream, so the lock is needed here too.
void CVideoStream::SetGain(float fGain)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Audio.SetGain(fGain);
}
