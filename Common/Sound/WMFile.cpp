/*
 * Plays MP3 tracks and videos through player objects. A music request stops the old track,
 * resolves the path and starts a worker, which opens the decoder, feeds the sound stream until
 * told to stop and then frees both. Other threads reach that sound stream under the graph's lock,
 * and ask for a seek or a stop by flag. The end of a track comes back as a queued event plus a
 * window message, and HandleGraphEvents then loops or stops. Videos don't use this worker:
 * CVideoStream brings its own, and Poll draws from it.
 */
#include "WMFile.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "AudioStream.h"
#include "Env.h"
#include "FileLayer.h"
#include "Log.h"
#include "SoundManager.h"
#include "StringUtil.h"
#include "VideoStream.h"
#include "Window.h"

// How often the worker looks at the stream (each buffer holds 0.1 s).
static constexpr auto kFeedInterval = std::chrono::milliseconds(10);

static bool SoundAvailable()
{
    return pSoundManager && pSoundManager->bEnabled;
}

// The parentheses after tagWMGRAPH zero its plain members, so the stream pointers start null and
// the flags false.
CWMFile::CWMFile(int iIndex_)
    : iIndex(iIndex_), bOpen(0), bPaused(0), bLoop(0), bEnded(0), fVolume(1.0f), dwUnused(1), bLoading(0),
      szName(), szPath(), pGraph(new tagWMGRAPH()), m_bMuted(0), m_rect()
{
}

CWMFile::~CWMFile()
{
    // A worker is joined, never cut off: it may hold the decoder and the source.
    if (pGraph) {
        Stop();
        CloseVideo();
        JoinWorker();
    }
    delete pGraph;
}

// Clamps to the range -10000 to 0. A volume of 0.5 gives log10(0.5) * 2000 = -602.06, cut to -602;
// 1.0 and above give 0.
int CWMFile::VolumeToCentibels(float v)
{
    // NaN fails the comparison too: the value comes from the save file.
    if (!(v > 0.0f))
        return -10000;
    // In float, as the volume is stored: 0.1 gives -2000, not -1999.
    float cb = std::log10(v) * 2000.0f;
    if (cb <= -10000.0f)
        return -10000;
    if (cb >= 0.0f)
        return 0;
    return (int)cb;
}

float CWMFile::CentibelsToGain(int iCentibels)
{
    if (iCentibels <= -10000)
        return 0.0f;
    return (float)std::pow(10.0, iCentibels / 2000.0);
}

// Going through centibels also bounds the gain: a volume above 1 plays at 1, and NaN is silent.
void CWMFile::ApplyVolume()
{
    float gain = m_bMuted ? 0.0f : CentibelsToGain(VolumeToCentibels(fVolume));
    if (pGraph->pAudio)
        pGraph->pAudio->SetGain(gain);
    if (pGraph->pVideo)
        pGraph->pVideo->SetGain(gain);
}

DWORD CWMFile::GetAudioSource()
{
    if (!pGraph)
        return 0;
    std::lock_guard<std::mutex> lock(pGraph->Lock);
    if (pGraph->pAudio)
        return pGraph->pAudio->GetSource();
    return pGraph->pVideo ? pGraph->pVideo->GetAudioSource() : 0;
}

// Don't call this with the graph's lock held: the worker needs that lock before it clears
// bLoading.
void CWMFile::WaitForLoad()
{
    while (bLoading.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A thread can't join itself, hence the test of the id. The lock is released before the join,
// because the worker takes it again to leave its loop and free its streams.
void CWMFile::JoinWorker()
{
    tagWMGRAPH& g = *pGraph;
    if (!g.Worker.joinable() || g.Worker.get_id() == std::this_thread::get_id())
        return;
    {
        std::lock_guard<std::mutex> lock(g.Lock);
        g.bStopRequest = true;
    }
    g.Wake.notify_all();
    g.Worker.join();
}

// The name as given identifies the request, while only its file part is used to find the track.
int CWMFile::PlayMusic(const char* szName_, int bLoop_, int)
{
    if (!szName_)
        return 1;
    return StartMusic(szName_, PathFileName(szName_), bLoop_);
}

// Number 3 gives Track03. Tracks started this way always loop.
int CWMFile::PlayTrack(int iNumber)
{
    char name[32];
    StrFormat(name, sizeof(name), "Track%02d", iNumber);
    return StartMusic(name, name, 1);
}

int CWMFile::StartMusic(const char* szRequest, const char* szFileBase, int bLoop_)
{
    if (!pGraph)
        return 1;
    // Until the load has ended, bOpen doesn't yet tell whether the current track plays.
    WaitForLoad();
    // A request for the track that is already open lets it play on; its loop setting stays as it
    // was. Case is ignored.
    if (bOpen.load() && StrICmp(szName, szRequest) == 0)
        return 1;
    StrCopy(szName, szRequest);
    // The old worker must be joined here: it reads szPath, and assigning to a thread object that
    // is still joinable would end the program.
    Stop();

    char raw[sizeof(szPath)];
    szPath[0] = 0;
    if (StrFormat(raw, sizeof(raw), "%s%s.mp3", AppInfo.szAssetDir, szFileBase))
        ResolvePathCase(raw, szPath, sizeof(szPath));
    bPaused = 0;
    bLoop = bLoop_ ? 1 : 0;
    bEnded = 0;
    // bOpen is still 0 at this point, so a later request for the same name isn't taken as already
    // playing.
    if (!SoundAvailable() || !szPath[0])
        return 1;

    // Set before the thread exists, so that a WaitForLoad right after this call can't miss the
    // load. The flags below need no lock, as no worker is running.
    bLoading = 1;
    pGraph->bStopRequest = false;
    pGraph->bSeekRequest = false;
    pGraph->bCompletePosted = false;
    try {
        pGraph->Worker = std::thread(MusicThreadProc, this);
    } catch (const std::system_error&) {
        bLoading = 0;
    }
    return 1;
}

void MusicThreadProc(CWMFile* pPlayer)
{
    pPlayer->OpenAudio();
}

// Runs for the whole life of the track: it opens, feeds and finally frees the streams, so joining
// the worker also means they are gone.
void CWMFile::OpenAudio()
{
    // The request stopped the last track before this worker started, so
    // nothing is open here; the worker never touches its own thread object.
    tagWMGRAPH& g = *pGraph;
    CMp3Decoder* decoder = new CMp3Decoder;
    CAudioStream* audio = new CAudioStream;
    bool ok = decoder && audio && decoder->Open(szPath) && audio->Open(decoder->GetRate(), decoder->GetChannels());
    if (!ok) {
        // A missing or unplayable file leaves the player silent; the next
        // request for the same name tries again. Only a file that is there
        // is named as damaged: a game may leave a track out.
        delete audio;
        delete decoder;
        std::error_code ec;
        const bool bThere = std::filesystem::is_regular_file(szPath, ec);
        // bOpen is settled before bLoading drops, since waiting callers read it right afterwards.
        // The message goes last, when bOpenFailed is already set.
        bOpen = 0;
        bLoading = 0;
        bOpenFailed = bThere ? 1 : 0;
        PostAppMessage(WM_MEDIAEVENT, 0, iIndex);
        return;
    }
    {
        // The streams become visible to other threads only here, fully opened and with their
        // volume applied.
        std::lock_guard<std::mutex> lock(g.Lock);
        g.pDecoder = decoder;
        g.pAudio = audio;
        g.llStart = 0;
        g.llStop = -1;
        // Volume and mute as they are now, before the first buffer plays, so
        // a load that ends during a pause stays silent.
        ApplyVolume();
        audio->Pump(*decoder);
        bOpen = 1;
    }
    bLoading = 0;
    FeedMusic();
    ReleaseAudio();
}

// Called with the lock held. Events beyond the eighth are dropped.
void CWMFile::PushEvent(long lCode)
{
    tagWMGRAPH& g = *pGraph;
    if (g.nEvents < tagWMGRAPH::MAX_EVENTS)
        g.Events[g.nEvents++] = lCode;
}

void CWMFile::FeedMusic()
{
    tagWMGRAPH& g = *pGraph;
    std::unique_lock<std::mutex> lock(g.Lock);
    while (!g.bStopRequest) {
        // The decoder goes back first and the queued sound is thrown away next, so the pump below
        // continues with the start of the track.
        if (g.bSeekRequest) {
            g.bSeekRequest = false;
            g.pDecoder->Rewind();
            g.pAudio->Flush();
            g.bCompletePosted = false;
        }
        if (!g.bCompletePosted) {
            g.pAudio->Pump(*g.pDecoder);
            // The flag lets the end be reported once. The worker stays alive afterwards, so a loop
            // or a Rewind can start the track again without reopening the file.
            if (g.pAudio->Finished(*g.pDecoder)) {
                g.bCompletePosted = true;
                PushEvent(EC_COMPLETE);
                PostAppMessage(WM_MEDIAEVENT, 0, iIndex);
            }
        }
        g.Wake.wait_for(lock, kFeedInterval);
    }
}

// Under the lock, so another thread finds either a live stream or null.
void CWMFile::ReleaseAudio()
{
    tagWMGRAPH& g = *pGraph;
    std::lock_guard<std::mutex> lock(g.Lock);
    delete g.pAudio;
    delete g.pDecoder;
    g.pAudio = nullptr;
    g.pDecoder = nullptr;
}

void CWMFile::Stop()
{
    if (!pGraph)
        return;
    // The worker sets bOpen shortly before it clears bLoading; this covers the time between.
    if (bOpen.load())
        WaitForLoad();
    JoinWorker();
    bOpen = 0;
    bPaused = 0;
    bLoop = 0;
    // Cleared after the join, when no more can arrive: an old completion event left here could end
    // the next track.
    std::lock_guard<std::mutex> lock(pGraph->Lock);
    pGraph->nEvents = 0;
}

// The worker keeps running during a pause; only the streams are told.
void CWMFile::Pause()
{
    if (!bOpen.load() || !pGraph)
        return;
    bPaused = 1;
    std::lock_guard<std::mutex> lock(pGraph->Lock);
    if (pGraph->pAudio)
        pGraph->pAudio->Pause();
    if (pGraph->pVideo)
        pGraph->pVideo->Pause();
}

void CWMFile::Resume()
{
    if (!bOpen.load() || !bPaused || !pGraph)
        return;
    bPaused = 0;
    std::lock_guard<std::mutex> lock(pGraph->Lock);
    if (pGraph->pAudio)
        pGraph->pAudio->Resume();
    if (pGraph->pVideo)
        pGraph->pVideo->Resume();
}

void CWMFile::Rewind()
{
    if (!bOpen.load() || !pGraph)
        return;
    {
        std::lock_guard<std::mutex> lock(pGraph->Lock);
        // A video takes the request itself. For music only a flag is set, because the worker uses
        // the decoder.
        if (pGraph->pVideo)
            pGraph->pVideo->Rewind();
        else
            pGraph->bSeekRequest = true;
    }
    pGraph->Wake.notify_all();
}

void CWMFile::SetVolume(float v)
{
    if (!pGraph)
        return;
    std::lock_guard<std::mutex> lock(pGraph->Lock);
    fVolume = v;
    // A volume set while muted is heard at once, as the volume control
    // itself would do.
    m_bMuted = 0;
    ApplyVolume();
}

// fVolume is kept while muted, so switching the mute off brings the old level back.
void CWMFile::Mute(int iOn)
{
    if (!pGraph)
        return;
    std::lock_guard<std::mutex> lock(pGraph->Lock);
    m_bMuted = iOn ? 1 : 0;
    ApplyVolume();
}

// The exchange reads and clears the failure in one step, so it is logged once. If another load is
// already running, the message is dropped, since szPath then names the new track.
void CWMFile::HandleGraphEvents()
{
    // The log is the main thread's: a track that the worker found damaged is said here.
    if (bOpenFailed.exchange(0) && !bLoading.load() && pLog)
        pLog->Print(LOG_MESSAGE, "%s is damaged: no MP3 music read from it", szPath);
    if (iIndex < 0 || iIndex > 2 || !bOpen.load() || !pGraph)
        return;
    bool ended = false;
    {
        std::lock_guard<std::mutex> lock(pGraph->Lock);
        for (int i = 0; i < pGraph->nEvents; ++i) {
            if (pGraph->Events[i] != EC_COMPLETE)
                continue;
            if (bLoop)
                pGraph->bSeekRequest = true; // only the worker touches the decoder
            else
                ended = true;
        }
        pGraph->nEvents = 0;
    }
    pGraph->Wake.notify_all();
    // Done after the lock is released: Stop takes the same lock and waits for the worker, which
    // needs it too. Stop leaves bEnded set; the next music request clears it.
    if (ended) {
        bEnded = 1;
        Stop();
    }
}

void HandleGraphNotify(QWORD, int64_t lParam)
{
    if (lParam >= 0 && lParam < 3 && pMusicPlayer[lParam])
        pMusicPlayer[lParam]->HandleGraphEvents();
}

int CWMFile::OpenVideo(const char* szVideoPath, int x, int y, int iWidth, int iHeight)
{
    CloseVideo();
    if (!pGraph || !szVideoPath)
        return 0;
    CVideoStream* video = new CVideoStream;
    int err = video ? video->Open(szVideoPath) : -1;
    if (err != 0) {
        if (pLog)
            pLog->Print(LOG_MESSAGE, "CWMFile::OpenVideo(%s) failed with 0x%08x!", szVideoPath, (unsigned)err);
        delete video;
        return 0;
    }
    {
        // The file was opened outside the lock, which is taken only to publish the stream and set
        // its volume.
        std::lock_guard<std::mutex> lock(pGraph->Lock);
        pGraph->pVideo = video;
        ApplyVolume();
    }
    // Must follow the publishing above, since SetVideoRect ignores the call while there is no
    // video.
    SetVideoRect(x, y, iWidth, iHeight);
    bOpen = 1;
    pVideoPlayer = this;
    return 1;
}

void CWMFile::CloseVideo()
{
    if (!pGraph)
        return;
    CVideoStream* video;
    {
        // The pointer is taken out under the lock but deleted outside it, so waiting for the
        // video's worker doesn't block others.
        std::lock_guard<std::mutex> lock(pGraph->Lock);
        video = pGraph->pVideo;
        pGraph->pVideo = nullptr;
    }
    // Returning here keeps bOpen intact when only music is playing.
    if (!video)
        return;
    delete video; // joins its worker
    bOpen = 0;
    bPaused = 0;
    if (pVideoPlayer == this)
        pVideoPlayer = nullptr;
}

void CWMFile::SetVideoRect(int x, int y, int iWidth, int iHeight)
{
    if (!pGraph || !pGraph->pVideo)
        return;
    m_rect[0] = x;
    m_rect[1] = y;
    m_rect[2] = iWidth;
    m_rect[3] = iHeight;
}

int CWMFile::Poll(int)
{
    if (!bOpen.load() || !pGraph || !pGraph->pVideo)
        return 0;
    int x = m_rect[0], y = m_rect[1], w = m_rect[2], h = m_rect[3];
    // Either size being 0 means the whole window, and the position is then ignored as well. The
    // size is asked for on each call, so the picture follows a resized window.
    if (w == 0 || h == 0) {
        DWORD cw = 0, ch = 0;
        if (!GetClientSize(&cw, &ch)) {
            cw = OSEnv.dwWidth;
            ch = OSEnv.dwHeight;
        }
        x = 0;
        y = 0;
        w = (int)cw;
        h = (int)ch;
    }
    return pGraph->pVideo->Poll(x, y, w, h);
}
