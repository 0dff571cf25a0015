/*
 * Plays a timed sequence by walking a list of tracks, each with keys in ascending time, and
 * writing the result for the current time into the global pCamera or into the track's own actor.
 * LoadFromImage or the authoring calls fill the list; Play saves the camera and sets the time,
 * Update moves it on by the frame factor and evaluates, and Stop puts the camera back. bLoaded and
 * bPlaying gate most calls, so tracks must exist and Play must have run before the actor passes do
 * anything. Key blocks come from AllocMemory, while tracks, cameras and actors come from new, and
 * DeleteTrack releases each the matching way.
 */
#include "Sequence.h"

#include <cstring>
#include <new>

#include "Actor.h"
#include "Env.h"
#include "FileLayer.h"
#include "FrameFactor.h"
#include "Log.h"
#include "Memory.h"
#include "MemReader.h"
#include "SoundManager.h"
#include "StringUtil.h"

namespace {

// 4 bytes of time and 128 of camera.
constexpr uint64_t kCameraKeySize = 132;
constexpr uint64_t kObjectKeySize = 60;
// The 260-byte path and 56 bytes of starting state, which is an object key without its time.
constexpr uint64_t kObjectRecordSize = 316;
constexpr uint64_t kTrackHeaderSize = 8;

// Every key block begins with its time.
inline float KeyTime(const tagLLNODE* n) { return *static_cast<const float*>(n->pData); }
inline tagCAMERAKEY* CameraKey(const tagLLNODE* n) { return static_cast<tagCAMERAKEY*>(n->pData); }
inline tagOBJECTKEY* ObjectKey(const tagLLNODE* n) { return static_cast<tagOBJECTKEY*>(n->pData); }
inline tagSEQTRACK* Track(const tagLLNODE* n) { return static_cast<tagSEQTRACK*>(n->pData); }

// Leaves c untouched when the input runs short, since the copy is made after all 128 bytes have
// been read.
bool ReadCamera(CMemReader& r, tagCAMERA& c)
{
    // 32 words, as the record lays them out.
    DWORD words[32];
    for (DWORD& w : words)
        if (!r.ReadU32(w))
            return false;
    std::memcpy(&c, words, sizeof(c));
    return true;
}

// Reads field by field in file order; on a short read the key is left partly filled, so the caller
// has to discard it.
bool ReadObjectKey(CMemReader& r, tagOBJECTKEY& k)
{
    return r.ReadF32(k.fTime) && r.ReadVectors(&k.vPosition, 1) && r.ReadVectors(&k.vRotation, 1) &&
           r.ReadF32(k.fScale) && r.ReadF32(k.vScale.x) && r.ReadF32(k.vScale.y) && r.ReadF32(k.vScale.z) &&
           r.ReadF32(k.fAnimTime) && r.ReadU32(k.dwFlags);
}

void KeyFromActor(tagOBJECTKEY& k, const CActor& a, float t)
{
    k.fTime = t;
    k.vPosition = a.vPosition;
    k.vRotation = a.vRotation;
    k.fScale = a.fScale;
    k.vScale = a.vScale;
    k.fAnimTime = a.fTime;
    k.dwFlags = a.dwFlags;
}

void ActorFromKey(CActor& a, const tagOBJECTKEY& k)
{
    a.vPosition = k.vPosition;
    a.vRotation = k.vRotation;
    a.fScale = k.fScale;
    a.vScale = k.vScale;
    a.fTime = k.fAnimTime;
    a.dwFlags = k.dwFlags;
}

inline float Mix(float a, float b, float f) { return a + (b - a) * f; }

void ApplyActiveCamera()
{
    if (pCameraSet)
        pCameraSet->ApplyCamera();
    if (pSoundManager)
        pSoundManager->Update();
}

// A key block of the given size in the list at time t: the one of exactly
// that time, else a new one before the first later key, else at the end.
void* KeyAt(CLinkList* pKeys, float t, size_t size)
{
    tagLLNODE* n = pKeys->pFirst;
    while (n && KeyTime(n) < t)
        n = n->pNext;
    if (n && KeyTime(n) == t)
        return n->pData;
    // With keys at 0, 10 and 20, time 10 has returned the existing block above, 15 goes in before
    // 20, and 30 goes to the end.
    void* block = AllocMemory(size);
    if (!block)
        return nullptr;
    // The new block is zeroed and its time is not stored here. The caller must write fTime at
    // once, or the ascending order that every walk relies on is broken.
    std::memset(block, 0, size);
    if (!(n ? pKeys->InsertBefore(n, block) : pKeys->AddTail(block))) {
        FreeMemory(block);
        return nullptr;
    }
    return block;
}

// Matches the time exactly, without tolerance, and does nothing if no key has it. The walk ends at
// the removal because n can no longer be followed.
void RemoveKeyAt(CLinkList* pKeys, float t)
{
    for (tagLLNODE* n = pKeys ? pKeys->pFirst : nullptr; n; n = n->pNext)
        if (KeyTime(n) == t) {
            FreeMemory(n->pData);
            pKeys->Remove(n);
            return;
        }
}

} // namespace

CSequence::CSequence()
    : bLoaded(0), bPlaying(0), pTracks(nullptr), fTime(0), fEnd(0), fSpeed(1.0f), SavedCamera()
{
}

CSequence::~CSequence()
{
    // Unload returns early when nothing is loaded, yet a failed AddCameraTrack can leave an empty
    // list behind, so DeleteTracks is called as well.
    Unload();
    DeleteTracks();
}

bool CSequence::EnsureList()
{
    if (!pTracks)
        pTracks = new (std::nothrow) CLinkList;
    return pTracks != nullptr;
}

// Returns a zeroed track already linked into pTracks, or null with nothing left allocated. Once it
// is linked, a failing caller must either unlink it through pNode and delete it, or delete the
// whole list.
tagSEQTRACK* CSequence::AppendTrack(int iType)
{
    if (!EnsureList())
        return nullptr;
    tagSEQTRACK* t = new (std::nothrow) tagSEQTRACK();
    if (!t)
        return nullptr;
    t->iType = iType;
    // 0 is a usable channel number, so "none" has to be set by hand after the zeroed allocation.
    t->iChannel = -1;
    t->pKeys = new (std::nothrow) CLinkList;
    t->pNode = t->pKeys ? pTracks->AddTail(t) : nullptr;
    if (!t->pNode) {
        delete t->pKeys;
        delete t;
        return nullptr;
    }
    return t;
}

// Does not unlink the track from pTracks: the caller removes its node first or drops the whole
// list afterwards.
void CSequence::DeleteTrack(tagSEQTRACK* t)
{
    if (!t)
        return;
    if (t->pKeys) {
        for (tagLLNODE* n = t->pKeys->pFirst; n; n = n->pNext)
            FreeMemory(n->pData);
        delete t->pKeys;
    }
    delete t->pCamera;
    if (t->pSample && pSoundManager)
        pSoundManager->FreeSample(t->pSample);
    delete t->pActor;
    delete t;
}

void CSequence::DeleteTracks()
{
    if (!pTracks)
        return;
    // The list nodes stay alive until the list itself is deleted, so n->pNext can still be read
    // after its track is gone.
    for (tagLLNODE* n = pTracks->pFirst; n; n = n->pNext)
        DeleteTrack(Track(n));
    delete pTracks;
    pTracks = nullptr;
}

// The current sequence is dropped first, so a name that cannot be opened still leaves the player
// empty. That case returns without a log line; the message is for files that opened but failed to
// read or parse.
int CSequence::Load(const char* szName)
{
    Unload();
    tagXF* h = pFile && szName ? pFile->Open(szName, 1) : nullptr;
    if (!h)
        return 0;
    const DWORD dwSize = GetHandleSize(h);
    BYTE* pImage = dwSize ? static_cast<BYTE*>(AllocMemory(dwSize)) : nullptr;
    const bool bRead = pImage && pFile->Read(h, pImage, dwSize) == dwSize;
    pFile->Close(h);
    int ok = bRead ? LoadFromImage(pImage, dwSize) : 0;
    FreeMemory(pImage);
    if (!ok && pLog)
        pLog->Print(LOG_MESSAGE, "Sequence %s: damaged or cut, not loaded", szName);
    return ok;
}

// Bounds each count by the bytes left before allocating for it, in 64 bits so the product cannot
// wrap. 100 tracks, for example, need at least 800 bytes of track headers. Any failure ends in
// DeleteTracks, so a sequence is loaded whole or not at all.
int CSequence::LoadFromImage(const void* pData, uint64_t qwSize)
{
    Unload();
    CMemReader r;
    r.Attach(pData, qwSize, 0);
    int iReserved = 0, nTracks = 0;
    float fFileEnd = 0, fFileSpeed = 1;
    // Counts that the file cannot hold fail the load rather than play zeros.
    if (!r.ReadI32(iReserved) || !r.ReadI32(nTracks) || !r.ReadF32(fFileEnd) || !r.ReadF32(fFileSpeed) ||
        nTracks < 0 || (uint64_t)nTracks * kTrackHeaderSize > r.Remaining() || !EnsureList())
        return 0;
    bool ok = true;
    for (int i = 0; ok && i < nTracks; ++i) {
        int iType = 0, nKeys = 0;
        ok = r.ReadI32(iType) && r.ReadI32(nKeys) && nKeys >= 0;
        if (!ok)
            break;
        if (iType == SEQ_TRACK_CAMERA) {
            // 10 keys need 128 + 10 * 132 = 1448 bytes, checked before the track is made.
            ok = 128 + (uint64_t)nKeys * kCameraKeySize <= r.Remaining();
            tagSEQTRACK* t = ok ? AppendTrack(iType) : nullptr;
            // From here the track is in the list, so on failure the DeleteTracks at the end frees
            // it with whatever it already owns.
            ok = t && (t->pCamera = new (std::nothrow) tagCAMERA()) && ReadCamera(r, *t->pCamera);
            for (int k = 0; ok && k < nKeys; ++k) {
                auto* key = static_cast<tagCAMERAKEY*>(AllocMemory(sizeof(tagCAMERAKEY)));
                ok = key && r.ReadF32(key->fTime) && ReadCamera(r, key->Camera);
                // A key that was not read in full or not linked belongs to no list and has to be
                // freed here. Keys are appended in file order, so the file must hold them in
                // ascending time.
                if (key && !(ok && t->pKeys->AddTail(key))) {
                    FreeMemory(key);
                    ok = false;
                }
            }
        } else if (iType == SEQ_TRACK_OBJECT) {
            ok = kObjectRecordSize + (uint64_t)nKeys * kObjectKeySize <= r.Remaining();
            char szPath[SEQ_PATH_SIZE] = {};
            tagOBJECTKEY rec = {};
            ok = ok && r.ReadBytes(szPath, sizeof(szPath)) && r.ReadVectors(&rec.vPosition, 1) &&
                 r.ReadVectors(&rec.vRotation, 1) && r.ReadF32(rec.fScale) && r.ReadF32(rec.vScale.x) &&
                 r.ReadF32(rec.vScale.y) && r.ReadF32(rec.vScale.z) && r.ReadF32(rec.fAnimTime) &&
                 r.ReadU32(rec.dwFlags);
            if (!ok)
                break;
            szPath[sizeof(szPath) - 1] = 0; // the path ends inside its field
            CXFile::ToForwardSlashes(szPath);
            tagSEQTRACK* t = AppendTrack(iType);
            ok = t != nullptr;
            for (int k = 0; ok && k < nKeys; ++k) {
                auto* key = static_cast<tagOBJECTKEY*>(AllocMemory(sizeof(tagOBJECTKEY)));
                ok = key && ReadObjectKey(r, *key);
                if (key && !(ok && t->pKeys->AddTail(key))) {
                    FreeMemory(key);
                    ok = false;
                }
            }
            if (!ok)
                break;
            // The record's flags decide whether a model is loaded. Later keys overwrite the
            // actor's flags, so a sound object's keys must carry SEQ_SOUND_OBJECT too, or
            // EvaluateObjectTrack skips its sound part.
            if (rec.dwFlags & (SEQ_SOUND_OBJECT | SEQ_EMPTY_OBJECT)) {
                t->pActor = new (std::nothrow) CActor();
                if (t->pActor)
                    StrCopy(t->pActor->szName, sizeof(t->pActor->szName), szPath);
                // A sample that does not load does not fail the sequence; the track is then
                // silent.
                if ((rec.dwFlags & SEQ_SOUND_OBJECT) && pSoundManager)
                    t->pSample = pSoundManager->LoadSample(szPath);
            } else {
                t->pActor = new (std::nothrow) CActor(szPath);
            }
            ok = t->pActor != nullptr;
            if (ok) {
                // The record gives the pose held until the first key is reached; evaluating at 0
                // then applies a key at or before 0, if there is one.
                ActorFromKey(*t->pActor, rec);
                EvaluateObjectTrack(t, 0);
            }
        } else {
            // Another kind of track: its length is unknown, so nothing after it can be read.
            ok = false;
        }
    }
    if (!ok) {
        // bLoaded is still 0 here, so Unload would return without freeing the tracks.
        DeleteTracks();
        return 0;
    }
    // The player's own state is set once all tracks are in, so a failed load leaves it as Unload
    // did.
    fTime = 0;
    bLoaded = 1;
    fEnd = fFileEnd;
    fSpeed = fFileSpeed;
    return 1;
}

void CSequence::Reset(int bClearCamera)
{
    if (!bLoaded)
        return;
    // Must come first: Stop needs bLoaded still set, restores SavedCamera before it may be
    // cleared, and stops the sounds before DeleteTracks frees their samples.
    Stop();
    DeleteTracks();
    fTime = fEnd = 0;
    fSpeed = 1;
    if (bClearCamera)
        SavedCamera = tagCAMERA();
    bLoaded = 0;
    ResetFrameTimer();
}

void CSequence::Unload() { Reset(1); }

int CSequence::Play(float fStart)
{
    if (!bLoaded)
        return 0;
    bPlaying = 1;
    // Saved before Evaluate moves the camera, so Stop can give back the view from before the
    // sequence.
    if (pCamera)
        SavedCamera = *pCamera;
    fTime = fStart;
    Evaluate(fTime);
    return 0;
}

// The time is clamped to fEnd so that the last moment is shown, and the stop comes one call later.
// With fEnd 100, time 99.5 and a step of 1, this call evaluates 100 and the next one stops.
int CSequence::Update()
{
    if (!bLoaded || !bPlaying)
        return 0;
    if (fEnd > fTime) {
        fTime += fSpeed * fFI;
        if (fTime > fEnd)
            fTime = fEnd;
        Evaluate(fTime);
    } else {
        Stop();
    }
    return 0;
}

// Does nothing unless playing, so a repeated call cannot overwrite the camera with an old saved
// one.
void CSequence::Stop()
{
    if (!bLoaded || !bPlaying)
        return;
    bPlaying = 0;
    if (pCamera)
        *pCamera = SavedCamera;
    if (pCameraSet) {
        pCameraSet->ApplyCamera();
        pCameraSet->bFirstFollow = 1;
    }
    if (pSoundManager) {
        pSoundManager->StopAll();
        pSoundManager->Update();
    }
}

void CSequence::SetSpeed(float fNewSpeed)
{
    if (bLoaded)
        fSpeed = fNewSpeed;
}

// Neither reads nor changes fTime and bPlaying, so it can show any moment while authoring. Tracks
// run in list order, so where two camera tracks write the same field, the later one wins.
void CSequence::Evaluate(float fAt)
{
    for (tagLLNODE* n = pTracks ? pTracks->pFirst : nullptr; n; n = n->pNext) {
        tagSEQTRACK* t = Track(n);
        if (t->iType == SEQ_TRACK_CAMERA)
            EvaluateCameraTrack(t, fAt);
        else if (t->iType == SEQ_TRACK_OBJECT)
            EvaluateObjectTrack(t, fAt);
    }
}

void CSequence::EvaluateCameraTrack(tagSEQTRACK* pTrack, float t)
{
    if (!pTrack || !pTrack->pKeys || !pCamera)
        return;
    // Finds the first key at or after t. Past the last key there is none, and the camera stays as
    // it was.
    tagLLNODE* k = pTrack->pKeys->pFirst;
    while (k && KeyTime(k) < t)
        k = k->pNext;
    // Before the first key (or a time that compares with nothing, NaN) nothing changes.
    if (!k || (!k->pPrev && KeyTime(k) != t))
        return;
    const tagCAMERAKEY* K = CameraKey(k);
    if (K->fTime == t) {
        *pCamera = K->Camera;
    } else {
        const tagCAMERAKEY* P = CameraKey(k->pPrev);
        const float gap = K->fTime - P->fTime;
        // Keys at most 1 apart are a cut: between 10 and 11, time 10.4 shows the first camera and
        // 10.6 the second.
        if (gap <= 1) {
            *pCamera = t - P->fTime < 0.5f ? P->Camera : K->Camera;
        } else {
            // Far apart only the lens moves; the camera holds its place.
            const float f = (t - P->fTime) / gap;
            // Halfway between keys at 10 and 20, the near, far and field of view are the averages
            // of both. The place is whatever was last written to pCamera, not the previous key's,
            // so a jump into such a gap does not move the camera.
            pCamera->fNear = Mix(P->Camera.fNear, K->Camera.fNear, f);
            pCamera->fFar = Mix(P->Camera.fFar, K->Camera.fFar, f);
            pCamera->fFov = Mix(P->Camera.fFov, K->Camera.fFov, f);
        }
    }
    ApplyActiveCamera();
}

void CSequence::EvaluateObjectTrack(tagSEQTRACK* pTrack, float t)
{
    if (!pTrack || !pTrack->pKeys || !pTrack->pActor)
        return;
    CActor& a = *pTrack->pActor;
    tagLLNODE* p = nullptr;
    // Ends with p at the last key not later than t, or null before the first key, in which case
    // the actor keeps its pose.
    for (tagLLNODE* n = pTrack->pKeys->pFirst; n && KeyTime(n) <= t; n = n->pNext)
        p = n;
    if (p) {
        const tagOBJECTKEY* P = ObjectKey(p);
        // On an exact hit or past the last key there is no next key, the gap is 0, and the pose of
        // P is taken whole.
        const tagOBJECTKEY* K = p->pNext && P->fTime != t ? ObjectKey(p->pNext) : nullptr;
        const float gap = K ? K->fTime - P->fTime : 0;
        if (K && gap > 1) {
            const float f = (t - P->fTime) / gap;
            a.vPosition.x = Mix(P->vPosition.x, K->vPosition.x, f);
            a.vPosition.y = Mix(P->vPosition.y, K->vPosition.y, f);
            a.vPosition.z = Mix(P->vPosition.z, K->vPosition.z, f);
            // Components are mixed as plain numbers, with no short way round a full turn: from 6
            // to 0 the halfway value is 3.
            a.vRotation.x = Mix(P->vRotation.x, K->vRotation.x, f);
            a.vRotation.y = Mix(P->vRotation.y, K->vRotation.y, f);
            a.vRotation.z = Mix(P->vRotation.z, K->vRotation.z, f);
            a.fScale = Mix(P->fScale, K->fScale, f);
            a.vScale = {Mix(P->vScale.x, K->vScale.x, f), Mix(P->vScale.y, K->vScale.y, f),
                        Mix(P->vScale.z, K->vScale.z, f)};
            // When the next key's animation time is smaller, as after a restart, it holds instead
            // of running backwards: from 30 to 5 it stays 30 until the next key.
            a.fTime = K->fAnimTime >= P->fAnimTime ? Mix(P->fAnimTime, K->fAnimTime, f) : P->fAnimTime;
            a.dwFlags = P->dwFlags;
        } else {
            // Keys at most 1 apart switch at the half, as for cameras: between 10 and 11, time
            // 10.5 already takes the second.
            ActorFromKey(a, K && t - P->fTime >= 0.5f ? *K : *P);
        }
    }

    if (!(a.dwFlags & SEQ_SOUND_OBJECT))
        return;
    // Evaluating at exactly 0 re-arms the sound, so it can start again on the next run.
    if (t == 0) {
        pTrack->iChannel = -1;
        pTrack->bStarted = 0;
        return;
    }
    tagLLNODE* second = pTrack->pKeys->pFirst ? pTrack->pKeys->pFirst->pNext : nullptr;
    if (!pSoundManager || !pTrack->pSample)
        return;
    // The second key marks the start: with keys at 0 and 40 the sound begins at the first
    // evaluation at or after 40, and with a single key it never does. bStarted is set whatever
    // Play returns, so a start that got no channel is not retried until time 0.
    if (!pTrack->bStarted && second && t >= KeyTime(second)) {
        pTrack->bStarted = 1;
        pTrack->iChannel = pSoundManager->Play(pTrack->pSample, 0);
    }
    const int c = pTrack->iChannel;
    // The channel may have passed to another sample since, so it is touched only while it still
    // holds this one. The range test also drops -1.
    if (c >= 0 && c < pSoundManager->iChannelCount && pSoundManager->Channels[c].pSample == pTrack->pSample) {
        const float origin[3] = {0, 0, 0};
        pSoundManager->SetChannelPosition(c, origin, 1);
    }
}

// Camera tracks have no actor and are passed over, here and in the three passes below.
void CSequence::UpdateActors(DWORD dwFlags)
{
    if (!bLoaded || !bPlaying || !pTracks)
        return;
    for (tagLLNODE* n = pTracks->pFirst; n; n = n->pNext)
        if (CActor* a = Track(n)->pActor)
            a->Update(dwFlags | 0x4000000);
}

void CSequence::UpdateActorVisibility(DWORD dwFlags)
{
    if (!bLoaded || !bPlaying || !pTracks)
        return;
    for (tagLLNODE* n = pTracks->pFirst; n; n = n->pNext)
        if (CActor* a = Track(n)->pActor)
            a->UpdateSecondaryVisibility(dwFlags);
}

void CSequence::DrawActorsSecondary(DWORD dwFlags)
{
    if (!bLoaded || !bPlaying || !pTracks)
        return;
    for (tagLLNODE* n = pTracks->pFirst; n; n = n->pNext) {
        CActor* a = Track(n)->pActor;
        // Sound and empty objects have an actor for their state but no model to draw.
        if (a && !(a->dwFlags & (SEQ_SOUND_OBJECT | SEQ_EMPTY_OBJECT)))
            a->DrawSecondary(0xFFFFFFFF, dwFlags);
    }
}

void CSequence::RenderActorsPass(int iPass)
{
    if (!bLoaded || !bPlaying || !pTracks)
        return;
    // The global pass is changed for this loop alone and put back, so the caller's own pass goes
    // on unchanged.
    const int iOld = iRenderPass;
    iRenderPass = iPass;
    for (tagLLNODE* n = pTracks->pFirst; n; n = n->pNext) {
        CActor* a = Track(n)->pActor;
        if (a && !(a->dwFlags & (SEQ_SOUND_OBJECT | SEQ_EMPTY_OBJECT)))
            a->RenderPass(0xFFFFFFFF, 0);
    }
    iRenderPass = iOld;
}

// Adds a track holding a copy of the active camera and a first key at time 0 made from it.
int CSequence::AddCameraTrack()
{
    if (!pCamera)
        return 0;
    tagSEQTRACK* t = AppendTrack(SEQ_TRACK_CAMERA);
    if (!t)
        return 0;
    t->pCamera = new (std::nothrow) tagCAMERA(*pCamera);
    if (!t->pCamera || !SetCameraKey(t, 0)) {
        // Unlinked before it is deleted, because pNode is read from the track itself.
        pTracks->Remove(t->pNode);
        DeleteTrack(t);
        return 0;
    }
    // Marks an authored sequence as loaded, without which Play, SetSpeed and Reset would ignore
    // it.
    bLoaded = 1;
    return 1;
}

int CSequence::AddObjectTrack(const char* szModel)
{
    tagSEQTRACK* t = AppendTrack(SEQ_TRACK_OBJECT);
    if (!t)
        return 0;
    t->pActor = new (std::nothrow) CActor(szModel);
    if (!t->pActor || !SetObjectKey(t, 0)) {
        pTracks->Remove(t->pNode);
        DeleteTrack(t);
        return 0;
    }
    bLoaded = 1;
    return 1;
}

// Overwrites a key of exactly this time or adds one. fEnd only grows: keys set at 50 and then at
// 20 leave it at 50, and removing a key does not shorten it.
int CSequence::SetCameraKey(tagSEQTRACK* pTrack, float fAt)
{
    if (!pTrack || !pTrack->pKeys || !pCamera)
        return 0;
    auto* key = static_cast<tagCAMERAKEY*>(KeyAt(pTrack->pKeys, fAt, sizeof(tagCAMERAKEY)));
    if (!key)
        return 0;
    key->fTime = fAt;
    key->Camera = *pCamera;
    if (fAt > fEnd)
        fEnd = fAt;
    return 1;
}

int CSequence::SetObjectKey(tagSEQTRACK* pTrack, float fAt)
{
    if (!pTrack || !pTrack->pKeys || !pTrack->pActor)
        return 0;
    auto* key = static_cast<tagOBJECTKEY*>(KeyAt(pTrack->pKeys, fAt, sizeof(tagOBJECTKEY)));
    if (!key)
        return 0;
    // Takes the actor's state as it is now, so pose the actor before calling.
    KeyFromActor(*key, *pTrack->pActor, fAt);
    if (fAt > fEnd)
        fEnd = fAt;
    return 1;
}

// Removes the key at the player's fTime, which Evaluate does not move, so fTime must equal the
// key's time exactly.
void CSequence::RemoveCameraKey(tagSEQTRACK* pTrack)
{
    if (pTrack)
        RemoveKeyAt(pTrack->pKeys, fTime);
}

void CSequence::RemoveObjectKey(tagSEQTRACK* pTrack)
{
    if (pTrack)
        RemoveKeyAt(pTrack->pKeys, fTime);
}
