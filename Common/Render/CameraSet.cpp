/*
 * Holds the scene's cameras, moves the active one by hand or behind an actor, and turns it into
 * view and projection matrices. The methods share the global pCamera, which the constructor and
 * LoadConfig point into the Cameras array. Manual moves change just the eye and target; Control
 * combines a frame's moves and then calls ApplyCamera once. FollowCamera computes a wanted eye and
 * target from the follow mode and eases the camera towards them. It sets no matrices itself, so
 * ApplyCamera has to run afterwards for the result to show.
 */
#include "CameraSet.h"

#include <cmath>
#include <cstdio>

#include "Actor.h"
#include "CollisionManager.h"
#include "Env.h"
#include "FrameFactor.h"
#include "IniFile.h"
#include "Input.h"
#include "Memory.h"
#include "RenderMatrices.h"
#include "StringUtil.h"

// The camera that the moves, the follow code and ApplyCamera work on; they use it without a null
// check, so it must be set before they run.
tagCAMERA* pCamera;

namespace {
constexpr float kTwoPi = 2.0f * MATH_PI;
constexpr float kDegree = MATH_PI / 180.0f;
constexpr float kMaxSway = 0.3926991f; // pi / 8
constexpr float kEpsilon = 0.000001f;

// Scan codes Control reads.
enum : DWORD {
    SCAN_ESCAPE = 0x01,
    SCAN_MINUS = 0x0C,
    SCAN_EQUALS = 0x0D,
    SCAN_LCONTROL = 0x1D,
    SCAN_LSHIFT = 0x2A,
    SCAN_RSHIFT = 0x36,
    SCAN_RCONTROL = 0x9D,
    SCAN_HOME = 0xC7,
    SCAN_PRIOR = 0xC9,
    SCAN_END = 0xCF,
    SCAN_NEXT = 0xD1,
};

// The pad buttons that lean the camera ("]" and "[" by default).
enum { PAD_LEAN_FIRST = 4, PAD_LEAN_SECOND = 5 };

// The order must match the argument list in ScanCamera: fourteen floats, the integer follow mode,
// then six more floats.
const char kCameraFormat[] = "%f %f %f %f %f %f %f %f %f %f %f %f %f %f %d %f %f %f %f %f %f";

tagVECTOR3 Sub(const tagVECTOR4& a, const tagVECTOR4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

void Add(tagVECTOR4& a, const tagVECTOR3& b, float s)
{
    a.x += b.x * s;
    a.y += b.y * s;
    a.z += b.z * s;
}

void SetXyz(tagVECTOR4& a, const tagVECTOR3& b)
{
    a.x = b.x;
    a.y = b.y;
    a.z = b.z;
}

tagVECTOR3 Normalised(tagVECTOR3 v)
{
    NormalizeVec3(v);
    return v;
}

tagVECTOR3 Turned(tagVECTOR3 v, const tagMATRIX& M)
{
    TransformVector(v, M);
    return v;
}

tagVECTOR3 TurnedY(const tagVECTOR3& v, float a)
{
    tagMATRIX R;
    MakeRotationY(R, a);
    return Turned(v, R);
}

// The heading that ApplyCamera gives a camera whose direction is v.
float Heading(const tagVECTOR3& v) { return atan2f(v.x, -v.z); }

// v pitched by a about the horizontal axis across its own heading.
tagVECTOR3 Pitched(const tagVECTOR3& v, float fYaw, float a)
{
    tagMATRIX R;
    MakeRotationX(R, a);
    // Turns v back to heading zero, pitches it about the x axis there, and restores the heading.
    // Pitching directly would tilt a vector that faces sideways about the wrong axis.
    return TurnedY(Turned(TurnedY(v, -fYaw), R), fYaw);
}

// Compares x, y and z with a small tolerance and ignores w.
bool Differs(const tagVECTOR4& a, const tagVECTOR4& b)
{
    return fabsf(a.x - b.x) > kEpsilon || fabsf(a.y - b.y) > kEpsilon || fabsf(a.z - b.z) > kEpsilon;
}

// Reads pInput unchecked; Control returns before its first use when there is no input.
bool KeyDown(DWORD dwScan) { return pInput->Keys[dwScan] != 0; }

// Reads one camera line; fields the text does not reach keep their values,
// and a field of view outside (0, pi) keeps the previous one.
void ScanCamera(const char* szText, tagCAMERA& c)
{
    // Starts as the current value, so a line too short to reach the field passes the range test
    // with the old one.
    float fFov = c.fFov;
    sscanf(szText, kCameraFormat, &c.vEye.x, &c.vEye.y, &c.vEye.z, &c.vTarget.x, &c.vTarget.y, &c.vTarget.z,
           &c.vUp.x, &c.vUp.y, &c.vUp.z, &c.fNear, &c.fFar, &fFov, &c.fRoll, &c.fSpeed, &c.iFollowMode,
           &c.fFollowDistance, &c.fLookX, &c.fLookHeight, &c.fLookZ, &c.fSway, &c.fDistanceFactor);
    if (fFov > 0.0f && fFov < MATH_PI)
        c.fFov = fFov;
}
} // namespace

void SetDefaultCamera()
{
    tagCAMERA& c = *pCamera;
    c.vEye.x = 0;
    c.vEye.y = 10;
    c.vEye.z = -100;
    c.vTarget.x = c.vTarget.y = c.vTarget.z = 0;
    c.vUp.x = 0;
    c.vUp.y = 1;
    c.vUp.z = 0;
    c.fNear = 0.01f;
    c.fFar = 300.0f;
    // Radians, about 60 degrees.
    c.fFov = 1.0472f;
    c.fPitch = 0;
    c.fYaw = 0;
    c.fRoll = 0;
    c.fSpeed = 1.0f;
    c.bLocked = 0;
}

CCameraSet::CCameraSet()
    : iCameraMode(0), iActive(0), pReplayCameras(new CLinkList), bFirstFollow(1), bSwayHold(0), bShake(0),
      fShakeTime(0), fShakeDuration(0), fShakeAmplitude(1.0f),
      fSprings{0.095f, 0.01f, 0.000001f, 0.04f, 0.015f, 0.000001f}, vAnchor{0, 0, 0, 1},
      vFollowPosition{0, 0, 0, 1}, vFollowRotation{0, 0, 0, 1}, vSpringTarget{0, 0, 0, 1},
      vSpringEye{0, 0, 0, 1}
{
    for (tagCAMERA& c : Cameras) {
        c = tagCAMERA{};
        c.vEye = c.vTarget = c.vUp = c.vDirection = {0, 0, 0, 1};
        // SetDefaultCamera writes through pCamera, so it has to point at each record in turn;
        // after the loop it is set to the first.
        pCamera = &c;
        SetDefaultCamera();
        c.fFollowDistance = 10;
        c.fLookX = c.fLookHeight = c.fLookZ = 0;
        c.iControlMode = 0;
        c.fSway = 0;
        c.fDistanceFactor = 1.0f;
    }
    pCamera = &Cameras[0];
}

CCameraSet::~CCameraSet()
{
    // Cleared just when it points into this set, so a pointer to a camera elsewhere survives.
    if (pCamera >= Cameras && pCamera < Cameras + MAX_CAMERAS)
        pCamera = nullptr;
    if (!pReplayCameras)
        return;
    // The list holds plain memory blocks from LoadConfig, which are released here with the
    // matching function before the list goes.
    for (tagLLNODE* n = pReplayCameras->pFirst; n; n = n->pNext)
        FreeMemory(n->pData);
    delete pReplayCameras;
}

void CCameraSet::ApplyCamera()
{
    tagCAMERA& c = *pCamera;
    // The stored direction runs from target to eye, backwards along the view; the heading and
    // pitch below rely on that sign.
    tagVECTOR3 d = Sub(c.vEye, c.vTarget);
    // An eye on its target has no direction: the previous view stands.
    if (d.x != 0 || d.y != 0 || d.z != 0) {
        NormalizeVec3(d);
        SetXyz(c.vDirection, d);
        c.fYaw = Heading(d);
        // atan2f gives -pi to pi; adding a full turn makes -pi/2 into 3pi/2, so the yaw is not
        // negative.
        if (c.fYaw < 0)
            c.fYaw += kTwoPi;
        // With the heading turned out, what remains lies in the y-z plane and gives the pitch. The
        // default eye (0, 10, -100) looking at the origin has yaw 0 and pitch about -0.1.
        tagVECTOR3 v = TurnedY(d, -c.fYaw);
        c.fPitch = -atan2f(v.y, -v.z);

        tagMATRIX Ry, Rz, Rx, M;
        MakeRotationY(Ry, c.fYaw);
        MakeRotationZ(Rz, c.fRoll);
        MakeRotationX(Rx, c.fPitch);
        MultiplyMatrix(Ry, Rz, M);
        MultiplyMatrix(M, Rx, M);
        // The up vector is rebuilt from yaw, roll and pitch, which replaces whatever vUp the
        // configuration supplied.
        SetXyz(c.vUp, Turned({0, 1, 0}, M));

        tagMATRIX View;
        MakeLookAt(View, c.vEye, c.vTarget, c.vUp, c.fRoll);
        SetViewMatrix(View);
    }
    // A field of view outside (0, pi) is no view: the previous projection stands.
    if (!(c.fFov > 0.0f && c.fFov < MATH_PI))
        return;
    tagMATRIX Projection;
    MakePerspective(Projection, c.fNear, c.fFar, c.fFov, OSEnv.fAspect);
    SetProjectionMatrix(Projection);
}

int CCameraSet::LoadConfig()
{
    static const char kSection[] = "Cameras";
    char szKey[32];
    char szValue[1024];
    CIniFile* ini = pSceneIni;
    for (int i = 0; i < MAX_CAMERAS; ++i) {
        StrFormat(szKey, sizeof(szKey), "Camera%d", i);
        // Without an ini file or a key the record keeps the constructor's defaults; the active
        // camera is still applied below.
        if (ini && ini->GetString(kSection, szKey, "", szValue, sizeof(szValue)) > 0)
            ScanCamera(szValue, Cameras[i]);
    }
    if (ini && ini->GetString(kSection, "Springs", "", szValue, sizeof(szValue)) > 0)
        sscanf(szValue, "%f %f %f %f %f %f", &fSprings[0], &fSprings[1], &fSprings[2], &fSprings[3], &fSprings[4],
               &fSprings[5]);

    // pCamera never points outside the eight records: other values keep the current one.
    int iWanted = ini ? ini->GetInt(kSection, "Active", 0) : 0;
    if (iWanted >= 0 && iWanted < MAX_CAMERAS)
        iActive = iWanted;
    pCamera = &Cameras[iActive];
    ApplyCamera();

    int nReplay = ini ? ini->GetInt(kSection, "NumRepCams", 0) : 0;
    // Caps the count from the file; a negative one simply skips the loop. A count above 0 also
    // implies that ini is not null, which the loop relies on.
    if (nReplay > MAX_REPLAY_CAMERAS)
        nReplay = MAX_REPLAY_CAMERAS;
    for (int i = 0; i < nReplay && pReplayCameras; ++i) {
        // A block whose key is missing stays a zeroed camera.
        tagCAMERA* pBlock = (tagCAMERA*)AllocZeroedMemory(sizeof(tagCAMERA));
        if (!pBlock)
            break;
        StrFormat(szKey, sizeof(szKey), "RepCam%04d", i);
        if (ini->GetString(kSection, szKey, "", szValue, sizeof(szValue)) > 0)
            ScanCamera(szValue, *pBlock);
        // On success the list holds the block until the destructor frees it; on failure it is
        // still ours and must be freed here.
        if (!pReplayCameras->AddTail(pBlock)) {
            FreeMemory(pBlock);
            break;
        }
    }
    return 1;
}

// Replaces a shake already in progress. The time runs in FollowCamera, so the shake advances just
// while an actor is followed.
void CCameraSet::StartShake(float fDuration, float fAmplitude)
{
    bShake = 1;
    fShakeTime = 0;
    fShakeDuration = fDuration;
    fShakeAmplitude = fAmplitude;
}

// ---- manual moves --------------------------------------------------------------

void CCameraSet::MoveForward(float d)
{
    tagCAMERA& c = *pCamera;
    tagVECTOR3 f = Sub(c.vTarget, c.vEye);
    // Dropping the height keeps the move level even when the camera looks up or down.
    f.y = 0;
    f = Normalised(f);
    Add(c.vEye, f, c.fSpeed * d);
    Add(c.vTarget, f, c.fSpeed * d);
}

void CCameraSet::Strafe(float d)
{
    tagCAMERA& c = *pCamera;
    tagVECTOR3 f = Sub(c.vTarget, c.vEye);
    // Right of the view (it looks along +z with x to the right); d < 0 goes left.
    tagVECTOR3 r = Normalised({f.z, 0, -f.x});
    // Eye and target shift by the same amount, so the view direction stays. Looking along +z, r is
    // (1, 0, 0).
    Add(c.vEye, r, c.fSpeed * d);
    Add(c.vTarget, r, c.fSpeed * d);
}

void CCameraSet::Turn(float d)
{
    tagCAMERA& c = *pCamera;
    // Rotates the target's offset about the eye, then adds the eye back. At speed 1, a d of 10
    // turns by 10 degrees.
    SetXyz(c.vTarget, TurnedY(Sub(c.vTarget, c.vEye), -c.fSpeed * d * kDegree));
    Add(c.vTarget, c.vEye, 1.0f);
}

void CCameraSet::OrbitYaw(float d)
{
    tagCAMERA& c = *pCamera;
    // The reverse of Turn: the eye circles the target at an unchanged distance.
    SetXyz(c.vEye, TurnedY(Sub(c.vEye, c.vTarget), -c.fSpeed * d * kDegree));
    Add(c.vEye, c.vTarget, 1.0f);
}

void CCameraSet::OrbitPitch(float d)
{
    tagCAMERA& c = *pCamera;
    // The pitch axis comes from the yaw that ApplyCamera last stored.
    SetXyz(c.vEye, Pitched(Sub(c.vEye, c.vTarget), c.fYaw, -c.fSpeed * d * kDegree));
    Add(c.vEye, c.vTarget, 1.0f);
}

void CCameraSet::MoveUp(float d)
{
    tagCAMERA& c = *pCamera;
    c.vEye.y += c.fSpeed * d;
    c.vTarget.y += c.fSpeed * d;
}

void CCameraSet::Dolly(float d)
{
    tagCAMERA& c = *pCamera;
    // Positive d moves the eye towards the target, which stays put.
    Add(c.vEye, Normalised(Sub(c.vEye, c.vTarget)), -d * c.fSpeed);
}

// ---- per-frame control ---------------------------------------------------------

void CCameraSet::Control()
{
    tagCAMERA& c = *pCamera;
    const float dt = fFI;
    // Six degrees per time unit. The limit is tested before a step is added, so the sway can end
    // up to one step beyond kMaxSway.
    const float fSwayStep = dt * MATH_PI / 30.0f;
    if (!bSwayHold) {
        bool bFirst = pInput && pInput->Pad.Buttons[PAD_LEAN_FIRST];
        bool bSecond = pInput && pInput->Pad.Buttons[PAD_LEAN_SECOND];
        if (bFirst) {
            if (c.fSway <= kMaxSway)
                c.fSway += fSwayStep;
        } else if (bSecond) {
            if (c.fSway >= -kMaxSway)
                c.fSway -= fSwayStep;
        } else if (c.fSway > 0) {
            // Returns to rest without crossing zero: with a step of 0.105, a sway of 0.15 goes to
            // 0.045 and then to 0.
            c.fSway = c.fSway > fSwayStep ? c.fSway - fSwayStep : 0;
        } else if (c.fSway < 0) {
            c.fSway = c.fSway < -fSwayStep ? c.fSway + fSwayStep : 0;
        }
    }
    // The sway above is handled even in mode 0, for a locked camera or without input; the manual
    // moves below are not.
    if (!iCameraMode || c.bLocked || !pInput)
        return;

    bool bMoved = false;
    const bool bCtrl = KeyDown(SCAN_LCONTROL) || KeyDown(SCAN_RCONTROL);
    const bool bShift = KeyDown(SCAN_LSHIFT) || KeyDown(SCAN_RSHIFT);
    // Each pair of keys moves on its own, so held keys combine.
    auto Pair = [&](DWORD dwPlus, DWORD dwMinus, auto&& move) {
        if (KeyDown(dwPlus) || KeyDown(dwMinus)) {
            // When both keys of a pair are held, the plus key wins.
            move(KeyDown(dwPlus) ? dt : -dt);
            bMoved = true;
        }
    };
    if (KeyDown(SCAN_ESCAPE)) {
        SetDefaultCamera();
        // Consumes the press, so the same key state does not reset the camera again on the next
        // call.
        pInput->Keys[SCAN_ESCAPE] = 0;
        bMoved = true;
    }
    Pair(SCAN_UP, SCAN_DOWN, [&](float d) { MoveForward(d); });
    Pair(SCAN_RIGHT, SCAN_LEFT, [&](float d) { bCtrl ? Strafe(d) : Turn(d); });
    Pair(SCAN_PRIOR, SCAN_NEXT, [&](float d) { OrbitPitch(d); });
    Pair(SCAN_END, SCAN_HOME, [&](float d) {
        // A step that would leave (0, pi) is dropped, so the last valid field of view remains.
        float fFov = c.fFov + c.fSpeed * d * kDegree;
        if (fFov > 0.0f && fFov < MATH_PI)
            c.fFov = fFov;
    });
    Pair(SCAN_EQUALS, SCAN_MINUS, [&](float d) { Dolly(d); });

    const tagPOINT& a = pInput->ptDelta;
    const tagPOINT& b = pInput->B.ptDelta;
    if (pInput->bDown) {
        bMoved |= (a.x || a.y) && c.iControlMode >= 0 && c.iControlMode <= 2;
        const bool bLeft = pInput->vPos.x < 0.5f;
        const bool bUpper = pInput->vPos.y < 0.5f;
        switch (c.iControlMode) {
        case 0:
            // A horizontal drag turns just when it is in the lower right quarter and strafes in
            // the other three.
            if (a.x)
                (bLeft || bUpper) ? Strafe((float)a.x) : Turn((float)a.x);
            // A vertical drag raises the camera in the upper left, pitches it in the upper right
            // and moves it forward or back in the lower half.
            if (a.y) {
                if (bLeft && bUpper)
                    MoveUp((float)-a.y);
                else if (bUpper)
                    OrbitPitch((float)-a.y);
                else
                    MoveForward((float)-a.y);
            }
            break;
        case 1:
            Turn((float)a.x);
            OrbitPitch((float)-a.y);
            break;
        case 2:
            Dolly((float)-a.y);
            break;
        default:
            break;
        }
    } else if (pInput->B.bDown && (b.x || b.y)) {
        bMoved = true;
        if (bShift)
            OrbitPitch((float)-b.y);
        else if (bCtrl)
            OrbitYaw((float)b.x);
        else
            Turn((float)b.x);
    }
    // The drags are used up here; otherwise the same movement would be applied again by the next
    // call.
    pInput->ptDelta = {0, 0};
    pInput->B.ptDelta = {0, 0};
    if (bMoved)
        ApplyCamera();
}

// ---- follow camera ----------------------------------------------------------

void CCameraSet::Follow(CActor* pActor, float a, float b) { FollowCamera(pActor, a, b, true); }

void CCameraSet::FollowFree(CActor* pActor, float a, float b) { FollowCamera(pActor, a, b, false); }

// Casts a ray from the target T towards the wanted eye E and moves E to the nearest hit. fNearest
// starts at D, so hits farther away are ignored: with D 10 and hits at 7 and 4, E ends 4 from T.
// Without a closer hit E is unchanged.
void CCameraSet::PullIn(const tagVECTOR3& T, tagVECTOR4& E, float D)
{
    if (!bCollisionEnabled || !pCollisionManager)
        return;
    enum { MAX_NODES = 64 };
    tagMSHNODE* nodes[MAX_NODES];
    int n = pCollisionManager->FindNodesNearPoint(T, D, nullptr, nodes, MAX_NODES);
    tagVECTOR3 dir = Normalised({E.x - T.x, E.y - T.y, E.z - T.z});
    float fNearest = D;
    for (int i = 0; i < n; ++i) {
        float fDistance;
        if (pCollisionManager->RayCast(T, dir, nodes[i], &fDistance, nullptr) && fDistance < fNearest)
            fNearest = fDistance;
    }
    if (fNearest < D) {
        SetXyz(E, T);
        Add(E, dir, fNearest);
    }
}

void CCameraSet::FollowCamera(CActor* pActor, float a, float b, bool bCollide)
{
    if (!pActor)
        return;
    tagCAMERA& c = *pCamera;
    const int mode = c.iFollowMode;
    // In the other modes, a change of the actor's position or rotation recentres the sway, so
    // leaning lasts just while the actor stands still.
    const bool bWatchesActor = !(mode == 0 || mode == 4 || mode == 5 || mode == 7 || mode == 10 || mode == 11);
    if (bWatchesActor &&
        (Differs(pActor->vPosition, vFollowPosition) || Differs(pActor->vRotation, vFollowRotation))) {
        vFollowPosition = pActor->vPosition;
        vFollowRotation = pActor->vRotation;
        c.fSway = 0;
    }

    const float h = pActor->vRotation.y + a;
    tagVECTOR4 T = pActor->vPosition;
    T.x += cosf(h) * c.fLookX;
    T.y += c.fLookHeight;
    T.z += sinf(h) * c.fLookZ;
    const float D = c.fFollowDistance * c.fDistanceFactor;
    tagVECTOR4 E = T;

    // These two modes put the eye on the actor itself and the target at distance fFar along the
    // heading.
    if (mode == 6 || mode == 8) {
        E = pActor->vPosition;
        if (mode == 6) {
            E.y += 0.9f * pActor->vScale.y * pActor->fScale;
        } else {
            tagMATRIX M = pActor->mWorld;
            // Clears the translation so that the matrix turns and scales the eye offset without
            // adding the world position a second time.
            M.m[12] = M.m[13] = M.m[14] = 0;
            Add(E, Turned({0.25f, 0.8f, 0}, M), 1.0f);
        }
        // Pitched about the yaw a camera looking along L would have.
        tagVECTOR3 L = {c.fFar * cosf(h), 0, c.fFar * sinf(h)};
        L = Pitched(L, Heading({-L.x, -L.y, -L.z}), b);
        T = E;
        Add(T, L, 1.0f);
    } else {
        // Just the direction counts, since it is normalised before use: (-100, 25, 0) becomes
        // about (-0.97, 0.24, 0), so D 10 puts the eye 9.7 behind and 2.4 above the target before
        // any rotation.
        tagVECTOR3 offset = {-100, 25, 0};
        bool bTurnsWithActor = true;
        switch (mode) {
        case 2: offset.y = 50; break;
        case 3: offset.y = 115; break;
        case 4: offset.y = 115; bTurnsWithActor = false; break;
        case 0:
        case 5: bTurnsWithActor = false; break;
        case 7: offset.y = 0; break;
        case 9: offset.y = 10; break;
        case 10:
        case 11: {
            // These modes keep the camera's present side of the target and fix just the height
            // part, about 0.24 for mode 10 and 0.45 for mode 11.
            float y = Normalised({-100, mode == 10 ? 25.0f : 50.0f, 0}).y;
            offset = Normalised(Sub(c.vEye, c.vTarget));
            offset.y = y;
            bTurnsWithActor = false;
            break;
        }
        default: break;
        }
        tagMATRIX M;
        // Modes that do not turn with the actor are rotated by the sway alone, so the actor's
        // heading does not swing the camera.
        MakeRotationY(M, bTurnsWithActor ? c.fSway + h : c.fSway);
        if (bTurnsWithActor) {
            tagMATRIX Rz;
            MakeRotationZ(Rz, b);
            MultiplyMatrix(M, Rz, M);
        }
        // Places the eye on the line from the target towards vAnchor, raised by fLookHeight and
        // scaled to distance D.
        if (mode == 5)
            Add(E, Normalised({vAnchor.x - T.x, c.fLookHeight, vAnchor.z - T.z}), D);
        else
            Add(E, Turned(Normalised(offset), M), D);
    }

    // The first follow jumps straight into place and seeds the spring history; easing from an
    // unrelated position would sweep the camera across the scene. It also skips collision and
    // shake.
    if (bFirstFollow) {
        SetXyz(c.vTarget, T);
        SetXyz(c.vEye, E);
        vSpringTarget = T;
        vSpringEye = E;
        bFirstFollow = 0;
        return;
    }

    // A first coefficient of 0 turns the spring off and the target snaps. Note that the third
    // coefficient is passed before the second.
    if (fSprings[SPRING_TARGET] == 0)
        SetXyz(c.vTarget, T);
    else
        ::FollowStep(c.vTarget, c.vTarget, T, vSpringTarget, fFI, fSprings[SPRING_TARGET],
                     fSprings[SPRING_TARGET + 2], fSprings[SPRING_TARGET + 1]);
    // Done before the eye spring, so the camera eases towards the shortened position instead of
    // jumping there.
    if (bCollide && mode != 5 && mode != 6)
        PullIn(T, E, D);
    if (fSprings[SPRING_EYE] == 0)
        SetXyz(c.vEye, E);
    else
        ::FollowStep(c.vEye, c.vEye, E, vSpringEye, fFI, fSprings[SPRING_EYE], fSprings[SPRING_EYE + 2],
                     fSprings[SPRING_EYE + 1]);
    // This frame's goals, with the eye after any collision, become the previous goals for the next
    // FollowStep.
    vSpringTarget = T;
    vSpringEye = E;

    if (bShake) {
        fShakeTime += fFI;
        if (fShakeTime < fShakeDuration) {
            // A sine whose strength falls linearly to 0 at the end: duration 4, amplitude 1 and
            // time 1 give sin(1) * 3, about 2.5. Eye and target move together, so the view
            // direction is unaffected.
            float s = sinf(fShakeTime) * (fShakeDuration - fShakeTime) * fShakeAmplitude;
            Add(c.vEye, vViewUp, s);
            Add(c.vTarget, vViewUp, s);
        } else {
            bShake = 0;
        }
    }
}
