#pragma once
// CActor: one placed instance of a 3D model: a transform, an animation clock,
// behaviour flags and a model shared by reference count with every actor that
// loads the same file. The model's format installs six callbacks; the actor
// drives them. Every live actor is in ActorList.
#include <cstdint>

#include "LinkList.h"
#include "MathLib.h"
#include "Types.h"

struct tagITEXINFO;
struct tagMESHMODEL;

// Model types.
enum : int {
    ACTOR_NONE = 0,
    ACTOR_MSH = 1,
    ACTOR_MSX = 2,
    ACTOR_MSS = 3,
    ACTOR_M2S = 4,
    ACTOR_M3S = 5,
    ACTOR_M5S = 6,
};

// Actor flags.
enum : DWORD {
    ACTORF_FACE_CAMERA = 0x2,
    ACTORF_FROZEN = 0x4,
    ACTORF_NO_HIT = 0x100,
    ACTORF_HIDDEN = 0x200,
    ACTORF_NO_PASS1 = 0x400,
    ACTORF_NO_PASS2 = 0x800,
};

// Per-call flags of Update, Render, the pass draws and the callbacks.
enum : DWORD {
    ACTOR_PLAY_FORWARD = 0x1,
    ACTOR_PLAY_BACKWARD = 0x2,
    ACTOR_UNLIT = 0x100,
    ACTOR_SECONDARY = 0x10,
    ACTOR_KEEP_MATERIAL = 0x20000,
    ACTOR_NO_LIGHT_SORT = 0x40000,
    ACTOR_NO_UPDATE = 0x1000000,
    ACTOR_NO_SECONDARY = 0x2000000,
    ACTOR_NO_BOUNDS = 0x4000000,
    ACTOR_CLAMP = 0x80000000,
};

typedef void (*PFNACTORDRAW)(void* pModel, float fTime, const tagMATRIX& mWorld, DWORD dwColor, DWORD dwFlags);
typedef int (*PFNACTORVISIBILITY)(void* pModel, const tagMATRIX& mWorld);

// Position, rotation, scales, time and flags as one 56-byte record.
struct tagACTORTRANSFORM {
    tagVECTOR4 vPosition;
    tagVECTOR4 vRotation;
    tagVECTOR3 vScale;
    float fScale;
    float fTime;
    DWORD dwFlags;
};
static_assert(sizeof(tagACTORTRANSFORM) == 56);

constexpr int ACTOR_ATTACH_POINTS = 8;
constexpr int ACTOR_PALMS = 2;
constexpr int ACTOR_NAME_SIZE = 260;

class CActor {
public:
    CActor();
    CActor(const CActor& other);
    explicit CActor(const char* szPath);
    virtual ~CActor();

    void Reset();
    int LoadModel(const char* szPath);
    void ReleaseModel();
    void CopyFrom(const CActor& other);
    void ShareModel(const CActor& other);
    void MatchTransform(const CActor& other);

    void Update(DWORD dwCallFlags);
    void Render(DWORD dwColor, DWORD dwCallFlags);
    void RenderFacingCamera(DWORD dwColor, DWORD dwCallFlags);
    void RenderPass(DWORD dwColor, DWORD dwCallFlags);
    void DrawSecondary(DWORD dwColor, DWORD dwCallFlags);
    void UpdateSecondaryVisibility(DWORD dwCallFlags);
    void Animate(DWORD dwCallFlags);
    int HitTest(const tagVECTOR3& vPoint);

    // Section "Actor%04d" or a given one of pSceneIni, key "Actor".
    int ReadConfig(int iIndex);
    int ReadConfigSection(const char* szSection);
    int WriteConfig(int iIndex);
    int WriteConfigSection(const char* szSection);

    int GetMuzzleCount() const;
    int GetNozzleCount() const;
    int GetPalmCount() const;
    tagVECTOR4 GetMuzzle(int i) const;
    tagVECTOR4 GetNozzle(int i) const;
    tagVECTOR4 GetPalm(int i) const;
    // The palm's position and, as Euler angles, the direction (-1, 0, 0) turned with it.
    void GetPalmFrame(int i, tagVECTOR4& vPosition, tagVECTOR4& vAngles) const;

    tagVECTOR4 vPosition; // w = 1
    tagVECTOR4 vRotation; // Euler angles x, y, z; w = 1
    tagVECTOR3 vScale;    // per axis
    float fScale;         // multiplies all three axes
    float fTime;
    DWORD dwFlags;
    tagACTORTRANSFORM Previous; // as of the last full update
    float fLoopStart;
    float fLoopEnd;
    int iModelType;
    tagMESHMODEL* pModel;
    PFNACTORDRAW pfnDraw;
    PFNACTORDRAW pfnDrawPass0;
    PFNACTORDRAW pfnDrawPass1;
    PFNACTORDRAW pfnDrawPass2;
    PFNACTORDRAW pfnDrawSecondary;
    PFNACTORVISIBILITY pfnTestVisibility;
    float fRadius;
    float fRadiusSquared;
    tagMATRIX mWorld;
    tagMATRIX mScale; // scale and the model's fixed turn only
    tagMATRIX mHit;   // hit-test offsets into the box's frame
    tagVECTOR4 vBoxMin, vBoxMax;
    float fCameraDistance;
    int iHit;
    int iVisibility; // -1 not visible, 0 partly, 2 wholly inside the view
    int iSecondaryVisibility;
    tagITEXINFO* pTexture; // travels with the shared model
    // ".mss" attach tables; no loader fills them.
    tagVECTOR4 Muzzles[ACTOR_ATTACH_POINTS];
    tagVECTOR4 Nozzles[ACTOR_ATTACH_POINTS];
    tagMATRIX Palms[ACTOR_PALMS];
    int nMuzzles, nNozzles, nPalms;
    char szName[ACTOR_NAME_SIZE];
    tagLLNODE* pNode;

    CActor& operator=(const CActor&) = delete;

private:
    void InstallCallbacks(int iType);
    // Takes a reference to other's model, then lets go of the one held.
    void TakeModel(const CActor& other);
    void BuildMatrices(DWORD dwCallFlags);
    void UpdateBox();
    void UpdateVisibility(DWORD dwCallFlags);
    bool HasZeroScale() const;
    void ScaledAxes(tagVECTOR3& s) const;
    int CountAttach(const char* szPrefix, size_t n) const;
    tagVECTOR4 GetAttach(const char* szFormat, int i, tagMATRIX* pMatrix) const;
    tagACTORTRANSFORM Transform() const;
    void SetDefaultName();
};

// Every live actor, in creation order.
extern CLinkList ActorList;
// Which pass RenderPass draws: 0, 1 or 2.
extern int iRenderPass;
extern DWORD bShowHiddenActors;
extern DWORD bSkipUnchangedActors;

// The model type of a path by its last four characters (any case).
int GetActorModelType(const char* szPath);
