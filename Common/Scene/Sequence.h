#pragma once
// CSequence (pSequence): the cut-scene player. Keyed tracks drive the active
// camera and scene objects (mesh actors, sounds, empty markers) over time
// measured in frame units; authoring operations set keys from the current
// camera and actors. Files are little-endian records without a header magic.
#include <cstdint>

#include "CameraSet.h"
#include "LinkList.h"
#include "MathLib.h"
#include "Types.h"

class CActor;
struct tagSAMPLE;

// Object flags beyond the actor's own.
enum : DWORD {
    SEQ_SOUND_OBJECT = 0x100000, // the path names a sample; no model
    SEQ_EMPTY_OBJECT = 0x200000, // no model, no sound
};

enum { SEQ_TRACK_CAMERA = 0, SEQ_TRACK_OBJECT = 1 };

constexpr size_t SEQ_PATH_SIZE = 260;

struct tagCAMERAKEY {
    float fTime;
    tagCAMERA Camera;
};

struct tagOBJECTKEY {
    float fTime;
    tagVECTOR4 vPosition;
    tagVECTOR4 vRotation;
    float fScale;
    tagVECTOR3 vScale;
    float fAnimTime;
    DWORD dwFlags;
};
static_assert(sizeof(tagOBJECTKEY) == 60, "60-byte object key");

struct tagSEQTRACK {
    int iType;
    tagCAMERA* pCamera; // camera tracks
    CActor* pActor;     // object tracks
    CLinkList* pKeys;   // key blocks in ascending time
    tagLLNODE* pNode;   // in the player's list
    // Sound objects: the sample, the channel it plays on (-1 none) and
    // whether it has started since time 0.
    tagSAMPLE* pSample;
    int iChannel;
    int bStarted;
};

class CSequence {
public:
    CSequence();
    ~CSequence();
    CSequence(const CSequence&) = delete;
    CSequence& operator=(const CSequence&) = delete;

    // 0 when the file cannot be opened or does not hold what its counts say
    // (the player is then unloaded).
    int Load(const char* szName);
    // Load's body over a whole file image.
    int LoadFromImage(const void* pData, uint64_t qwSize);
    void Unload();
    // As Unload; the saved camera is cleared only when asked.
    void Reset(int bClearCamera);
    int Play(float fStart);
    int Update();
    void Stop();
    void SetSpeed(float fNewSpeed);
    void Evaluate(float fAt);
    void EvaluateCameraTrack(tagSEQTRACK* pTrack, float t);
    void EvaluateObjectTrack(tagSEQTRACK* pTrack, float t);

    void UpdateActors(DWORD dwFlags);
    void UpdateActorVisibility(DWORD dwFlags);
    void DrawActorsSecondary(DWORD dwFlags);
    void RenderActorsPass(int iPass);

    // Authoring; each returns 0 when memory runs out.
    int AddCameraTrack();
    int AddObjectTrack(const char* szModel);
    int SetCameraKey(tagSEQTRACK* pTrack, float fAt);
    int SetObjectKey(tagSEQTRACK* pTrack, float fAt);
    void RemoveCameraKey(tagSEQTRACK* pTrack);
    void RemoveObjectKey(tagSEQTRACK* pTrack);

    int bLoaded;
    int bPlaying;
    CLinkList* pTracks; // tagSEQTRACK records in file order
    float fTime;
    float fEnd;
    float fSpeed;
    tagCAMERA SavedCamera;

private:
    void DeleteTracks();
    void DeleteTrack(tagSEQTRACK* pTrack);
    bool EnsureList();
    tagSEQTRACK* AppendTrack(int iType);
};
