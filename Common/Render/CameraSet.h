#pragma once
// The camera set (pCameraSet): eight camera records, the replay cameras, the
// follow camera's springs and the shake. pCamera is the active record; fog,
// weather, the sky and the actors read it.
#include "LinkList.h"
#include "MathLib.h"
#include "Types.h"

class CActor;

// One camera, 32 words (replay blocks are records of the same layout).
struct tagCAMERA {
    tagVECTOR4 vEye;
    tagVECTOR4 vTarget;
    tagVECTOR4 vUp;
    tagVECTOR4 vDirection; // normalised eye - target
    float fNear;
    float fFar; // also the range of fog and the look-ahead of follow modes 6 and 8
    float fFov; // vertical, radians
    float fPitch;
    float fYaw; // [0, 2 pi)
    float fRoll;
    float fSpeed; // scale of every manual move and turn
    int bLocked;  // no manual control
    int iFollowMode;
    float fFollowDistance;
    // Look point = actor position + (cos h x fLookX, fLookHeight, sin h x fLookZ).
    float fLookX, fLookHeight, fLookZ;
    int iControlMode; // pointer control: 0, 1, 2
    float fSway;
    float fDistanceFactor; // multiplies the follow distance
};
static_assert(sizeof(tagCAMERA) == 128);

enum { MAX_CAMERAS = 8 };

// The replay cameras are named by four digits.
constexpr int MAX_REPLAY_CAMERAS = 10000;

// Spring constants: target (stiffness, damping, rest distance), then the eye's.
enum { SPRING_TARGET = 0, SPRING_EYE = 3, NUM_SPRINGS = 6 };

class CCameraSet {
public:
    CCameraSet();
    ~CCameraSet();

    void ApplyCamera();
    int LoadConfig();
    void Control();
    void Follow(CActor* pActor, float a, float b);
    void FollowFree(CActor* pActor, float a, float b);
    void StartShake(float fDuration, float fAmplitude);
    int Reserved() { return 0; }

    void MoveForward(float d);
    void Strafe(float d);
    void Turn(float d);
    void OrbitYaw(float d);
    void OrbitPitch(float d);
    void MoveUp(float d);
    void Dolly(float d);

    tagCAMERA Cameras[MAX_CAMERAS];
    int iCameraMode; // non-zero: Control moves the active camera
    int iActive;
    CLinkList* pReplayCameras; // tagCAMERA blocks
    int bFirstFollow;          // the next follow step snaps, then clears this
    int bSwayHold;             // Control leaves the sway alone
    int bShake;
    float fShakeTime;
    float fShakeDuration;
    float fShakeAmplitude;
    float fSprings[NUM_SPRINGS];
    tagVECTOR4 vAnchor; // fixed point of follow mode 5

    // Follow state: the actor transform seen at the last step that watches it,
    // and the desired target and eye of the last step (the springs damp
    // against their motion).
    tagVECTOR4 vFollowPosition;
    tagVECTOR4 vFollowRotation;
    tagVECTOR4 vSpringTarget;
    tagVECTOR4 vSpringEye;

    CCameraSet(const CCameraSet&) = delete;
    CCameraSet& operator=(const CCameraSet&) = delete;

private:
    void FollowCamera(CActor* pActor, float a, float b, bool bCollide);
    void PullIn(const tagVECTOR3& T, tagVECTOR4& E, float D);
};

extern tagCAMERA* pCamera;

// Resets the active record's placement, planes, angles, speed and lock.
void SetDefaultCamera();
