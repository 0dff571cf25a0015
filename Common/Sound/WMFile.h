#pragma once
// The media player: music tracks (MP3, looped or once) streamed by a worker
// thread per request, and videos decoded by a worker and drawn by Poll.
// Three music players live in pMusicPlayer; index 3 is the intro video's.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Types.h"

// Media events queued by a worker and drained on the main thread.
enum : long {
    EC_COMPLETE = 1,
};

class CAudioStream;
class CMp3Decoder;
class CVideoStream;

// What stands for the playback graph: the worker, its streams and the
// hand-over to the main thread.
struct tagWMGRAPH {
    CMp3Decoder* pDecoder;
    CAudioStream* pAudio;
    CVideoStream* pVideo;
    int64_t llStart; // positions remembered at opening (samples)
    int64_t llStop;
    std::thread Worker;
    std::mutex Lock; // guards everything here and the player's volume and mute
    std::condition_variable Wake;
    bool bStopRequest;
    bool bSeekRequest;
    bool bCompletePosted;
    static constexpr int MAX_EVENTS = 8;
    long Events[MAX_EVENTS];
    int nEvents;
};

class CWMFile {
public:
    explicit CWMFile(int iIndex);
    ~CWMFile();

    // Always 1: the track loads on a worker and a failure leaves the player silent.
    int PlayMusic(const char* szName, int bLoop, int iUnused = 0);
    int PlayTrack(int iNumber);
    void Stop();
    void Pause();
    void Resume();
    void Rewind();
    void SetVolume(float fVolume);
    void Mute(int iOn);
    void HandleGraphEvents();

    // Videos. Width or height 0 means the whole window.
    int OpenVideo(const char* szPath, int x, int y, int iWidth, int iHeight);
    void CloseVideo();
    void SetVideoRect(int x, int y, int iWidth, int iHeight);
    // Draws the due frame; 0 once the video has ended (or none is open).
    int Poll(int iUnused);

    // The worker's part of a music request.
    void OpenAudio();

    // Volume in hundredths of a decibel (-10000 silence .. 0) and as a gain.
    static int VolumeToCentibels(float fVolume);
    static float CentibelsToGain(int iCentibels);
    // The OpenAL source of the open track or video sound (0 without one).
    DWORD GetAudioSource();

    int iIndex;
    std::atomic<int> bOpen;
    int bPaused;
    int bLoop;
    int bEnded;
    float fVolume;
    DWORD dwUnused;
    std::atomic<int> bLoading;
    // Set by the worker when a file that is there did not open; said by the
    // main thread.
    std::atomic<int> bOpenFailed{0};
    char szName[260];
    char szPath[1024]; // the resolved file the worker opens
    tagWMGRAPH* pGraph;

    CWMFile(const CWMFile&) = delete;
    CWMFile& operator=(const CWMFile&) = delete;

private:
    int StartMusic(const char* szName, const char* szFileBase, int bLoop);
    void WaitForLoad();
    void FeedMusic();
    void ReleaseAudio();
    void ApplyVolume(); // under the lock
    void PushEvent(long lCode);
    void JoinWorker();

    int m_bMuted;
    int m_rect[4];
};

void MusicThreadProc(CWMFile* pPlayer);
// Media events posted to the window (WM_MEDIAEVENT): lParam is the player index.
void HandleGraphNotify(QWORD wParam, int64_t lParam);
