/*
 * Checks how a camera set is configured, moved by hand or made to follow an actor, and turned into
 * view and projection matrices. The set's constructor points the global pCamera at its first
 * record, and moves and follow steps then change the eye and target of the active record. Yaw,
 * pitch, direction and matrices are derived from those by ApplyCamera, so tests that read them
 * apply the camera first. The engine's globals are shared by all tests, hence each fixture resets
 * them, and the derived fixtures add an input object or an actor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "Actor.h"
#include "CameraSet.h"
#include "Env.h"
#include "FrameFactor.h"
#include "IniFile.h"
#include "Input.h"
#include "MathExpect.h"
#include "RenderMatrices.h"
#include "RenderState.h"

namespace {
constexpr float kPi = 3.14159265f;

// Only x, y and z count; the w of both points is left out.
float Distance(const tagVECTOR4& a, const tagVECTOR4& b)
{
    return GetVec3Length(tagVECTOR3{a.x - b.x, a.y - b.y, a.z - b.z});
}

class CameraSetTest : public testing::Test {
protected:
    void SetUp() override
    {
        ResetRenderMatrices();
        // The counters are cleared before the set is made, so that a test can tell whether
        // construction built a view. With fFI at 1, a step per frame has its plain size, and the
        // aspect set here goes into the projection.
        RenderState.dwViewChanges = RenderState.dwProjChanges = 0;
        fFI = 1.0f;
        OSEnv.dwWidth = 1280;
        OSEnv.dwHeight = 720;
        OSEnv.fAspect = 1280.0f / 720.0f;
        cams = std::make_unique<CCameraSet>();
        ASSERT_NE(cams->pReplayCameras, nullptr);
    }
    void TearDown() override
    {
        // The set goes first and clears pCamera. pInput may point at the CInput of a derived
        // fixture, which is destroyed only after TearDown, so the global is cleared while the
        // object still lives.
        cams.reset();
        pInput = nullptr;
        delete pSceneIni;
        pSceneIni = nullptr;
    }

    // A scene table holding the given "Cameras" section lines.
    void Scene(const std::string& lines)
    {
        // pSceneIni is a global that the fixture owns. A test may call this several times, so the
        // table before is deleted here and the last one in TearDown.
        delete pSceneIni;
        pSceneIni = new CIniFile;
        std::string text = "[Cameras]\n" + lines;
        ASSERT_TRUE(pSceneIni->Parse(text.c_str(), (DWORD)text.size()));
    }

    std::unique_ptr<CCameraSet> cams;
};
} // namespace

TEST_F(CameraSetTest, StartsWithEightDefaultRecordsAndTheFirstActive)
{
    EXPECT_EQ(pCamera, &cams->Cameras[0]);
    for (const tagCAMERA& c : cams->Cameras) {
        ExpectVec4Near(c.vEye, {0, 10, -100, 1});
        ExpectVec4Near(c.vTarget, {0, 0, 0, 1});
        ExpectVec4Near(c.vUp, {0, 1, 0, 1});
        ExpectVec4Near(c.vDirection, {0, 0, 0, 1}); // derived words wait for ApplyCamera
        EXPECT_FLOAT_EQ(c.fNear, 0.01f);
        EXPECT_FLOAT_EQ(c.fFar, 300.0f);
        EXPECT_FLOAT_EQ(c.fFov, 1.0472f);
        EXPECT_FLOAT_EQ(c.fSpeed, 1.0f);
        EXPECT_FLOAT_EQ(c.fFollowDistance, 10.0f);
        EXPECT_FLOAT_EQ(c.fDistanceFactor, 1.0f);
        EXPECT_EQ(c.bLocked, 0);
        EXPECT_EQ(c.iFollowMode, 0);
    }
    EXPECT_EQ(cams->iActive, 0);
    EXPECT_EQ(cams->pReplayCameras->nCount, 0);
    // Set from the start, so the first Follow call jumps to its place and does not glide there
    // from the default eye.
    EXPECT_EQ(cams->bFirstFollow, 1);
    EXPECT_FLOAT_EQ(cams->fShakeAmplitude, 1.0f);
    const float springs[] = {0.095f, 0.01f, 0.000001f, 0.04f, 0.015f, 0.000001f};
    for (int i = 0; i < NUM_SPRINGS; ++i)
        EXPECT_FLOAT_EQ(cams->fSprings[i], springs[i]) << i;
    EXPECT_EQ(RenderState.dwViewChanges, 0u) << "no view is built at construction";
    // Destroying the set must also null the global, which would otherwise point into freed
    // records.
    cams.reset();
    EXPECT_EQ(pCamera, nullptr) << "the active record went with its set";
}

TEST_F(CameraSetTest, ApplyCameraDerivesYawPitchAndSetsViewAndProjection)
{
    // The yaw runs from 0 up to a full turn: looking along -x is a quarter turn, and along +x
    // three quarters, not minus one quarter. The pitch is negative when looking down: 10 down over
    // 10 forward gives -45 degrees.
    struct Case {
        tagVECTOR4 vEye, vTarget;
        float fYaw, fPitch;
    } cases[] = {
        {{0, 0, 0, 1}, {0, 0, 5, 1}, 0.0f, 0.0f},            // along +z
        {{0, 0, 0, 1}, {-5, 0, 0, 1}, kPi / 2, 0.0f},        // along -x
        {{0, 0, 0, 1}, {0, 0, -5, 1}, kPi, 0.0f},            // along -z
        {{0, 0, 0, 1}, {5, 0, 0, 1}, 3 * kPi / 2, 0.0f},     // along +x: the yaw stays positive
        {{0, 10, -10, 1}, {0, 0, 0, 1}, 0.0f, -kPi / 4},     // looking down at 45 degrees
    };
    for (const Case& c : cases) {
        pCamera->vEye = c.vEye;
        pCamera->vTarget = c.vTarget;
        cams->ApplyCamera();
        EXPECT_NEAR(pCamera->fYaw, c.fYaw, 1e-5f) << c.vTarget.x << " " << c.vTarget.z;
        EXPECT_NEAR(pCamera->fPitch, c.fPitch, 1e-5f) << c.vTarget.x << " " << c.vTarget.z;
        // vDirection points from the target back to the eye, against the line of sight, hence eye
        // minus target.
        tagVECTOR3 d = {c.vEye.x - c.vTarget.x, c.vEye.y - c.vTarget.y, c.vEye.z - c.vTarget.z};
        NormalizeVec3(d);
        ExpectVec3Near(pCamera->vDirection, d);

        tagMATRIX view, proj;
        // The expected view is built from the record's vUp after ApplyCamera, which has by then
        // tilted it to suit the new pitch.
        MakeLookAt(view, pCamera->vEye, pCamera->vTarget, pCamera->vUp, pCamera->fRoll);
        MakePerspective(proj, 0.01f, 300.0f, 1.0472f, OSEnv.fAspect);
        ExpectMatrixNear(ViewMatrix, view);
        ExpectMatrixNear(ProjectionMatrix, proj);
    }
    // The up vector follows the pitch: still perpendicular to the view line.
    EXPECT_NEAR(DotVec3(pCamera->vUp, pCamera->vDirection), 0.0f, 1e-5f);
    EXPECT_NEAR(GetVec3Length(pCamera->vUp), 1.0f, 1e-5f);
}

TEST_F(CameraSetTest, AnEyeOnItsTargetOrANoAngleViewKeepsThePreviousView)
{
    cams->ApplyCamera();
    tagMATRIX view = ViewMatrix;
    tagVECTOR4 dir = pCamera->vDirection;
    DWORD views = RenderState.dwViewChanges;
    // With eye and target at one point the direction has no length, and normalising it would
    // divide by zero and put NaN into the matrix. ApplyCamera keeps the last view, the last
    // direction and the change counter.
    pCamera->vEye = pCamera->vTarget = {3, 4, 5, 1};
    cams->ApplyCamera();
    EXPECT_EQ(RenderState.dwViewChanges, views);
    ExpectMatrixNear(ViewMatrix, view);
    ExpectVec4Near(pCamera->vDirection, dir);
    for (float v : ViewMatrix.m)
        EXPECT_FALSE(std::isnan(v));

    // A field of view set from outside to no angle of a view keeps the projection.
    tagMATRIX proj = ProjectionMatrix;
    // An angle of view must lie strictly between 0 and pi. The eye is moved off the target first,
    // so the view is valid again and only the projection is put to the test.
    for (float fov : {0.0f, kPi, 4.0f, -1.0f}) {
        pCamera->vEye = {0, 0, -5, 1};
        pCamera->fFov = fov;
        cams->ApplyCamera();
        ExpectMatrixNear(ProjectionMatrix, proj);
    }
}

TEST_F(CameraSetTest, LoadConfigReadsCamerasSpringsAndTheActiveRecord)
{
    // The 21 numbers are eye, target and up with three each, then near, far, field of view, roll,
    // speed, follow mode, follow distance, look x, look height, look z, sway and distance factor.
    Scene("Camera2=1 2 3 4 5 6 0 1 0 0.5 500 0.8 0.1 2 7 12 0.25 3 0.5 0.2 1.5\n"
          "Springs=0 0.1 0.2 0.3 0.4 0.5\n"
          "Active=2\n");
    EXPECT_EQ(cams->LoadConfig(), 1);
    ASSERT_EQ(pCamera, &cams->Cameras[2]);
    EXPECT_EQ(cams->iActive, 2);
    const tagCAMERA& c = cams->Cameras[2];
    ExpectVec3Near(c.vEye, {1, 2, 3});
    ExpectVec3Near(c.vTarget, {4, 5, 6});
    // Eye minus target is (-3, -3, -3), and each part over the length is -0.57735. A filled
    // direction shows that LoadConfig applied the active camera after reading it.
    ExpectVec3Near(c.vDirection, {-0.57735f, -0.57735f, -0.57735f}); // applied
    EXPECT_FLOAT_EQ(c.fNear, 0.5f);
    EXPECT_FLOAT_EQ(c.fFar, 500.0f);
    EXPECT_FLOAT_EQ(c.fFov, 0.8f);
    EXPECT_FLOAT_EQ(c.fRoll, 0.1f);
    EXPECT_FLOAT_EQ(c.fSpeed, 2.0f);
    EXPECT_EQ(c.iFollowMode, 7);
    EXPECT_FLOAT_EQ(c.fFollowDistance, 12.0f);
    EXPECT_FLOAT_EQ(c.fLookX, 0.25f);
    EXPECT_FLOAT_EQ(c.fLookHeight, 3.0f);
    EXPECT_FLOAT_EQ(c.fLookZ, 0.5f);
    EXPECT_FLOAT_EQ(c.fSway, 0.2f);
    EXPECT_FLOAT_EQ(c.fDistanceFactor, 1.5f);
    for (int i = 0; i < NUM_SPRINGS; ++i)
        EXPECT_FLOAT_EQ(cams->fSprings[i], 0.1f * i) << i;
    // The records without a key are untouched.
    ExpectVec4Near(cams->Cameras[1].vEye, {0, 10, -100, 1});
    EXPECT_FLOAT_EQ(cams->Cameras[1].fFar, 300.0f);
}

TEST_F(CameraSetTest, LoadConfigKeepsWhatItCannotUse)
{
    // A missing Active key selects record 0, while one out of range changes nothing. The field of
    // view of 3.5 is above pi, so the default 1.0472 stays although the other numbers on that line
    // are taken.
    struct Case {
        const char* szLines;
        int iActiveBefore, iActiveAfter;
        float fFov; // of record 0 afterwards
    } cases[] = {
        {"", 3, 0, 1.0472f},                  // no keys: Active defaults to 0
        {"Active=9\n", 3, 3, 1.0472f},        // outside the eight: the current one stays
        {"Active=-1\n", 5, 5, 1.0472f},
        // A short line fills what it reaches; a field of view that is no angle
        // of a view is refused.
        {"Camera0=7 8 9 0 0 0 0 1 0 0.1 50 3.5\nActive=0\n", 2, 0, 1.0472f},
        {"Camera0=7 8 9\n", 0, 0, 1.0472f},
    };
    for (const Case& c : cases) {
        // The new set is built before the old one is destroyed, so the test does not rely on what
        // that leaves in pCamera. It sets the index and the pointer together, as they must always
        // name the same record.
        cams = std::make_unique<CCameraSet>();
        cams->iActive = c.iActiveBefore;
        pCamera = &cams->Cameras[c.iActiveBefore];
        Scene(c.szLines);
        EXPECT_EQ(cams->LoadConfig(), 1);
        EXPECT_EQ(cams->iActive, c.iActiveAfter) << c.szLines;
        EXPECT_EQ(pCamera, &cams->Cameras[c.iActiveAfter]) << c.szLines;
        EXPECT_FLOAT_EQ(cams->Cameras[0].fFov, c.fFov) << c.szLines;
        EXPECT_EQ(cams->pReplayCameras->nCount, 0) << c.szLines;
    }
    // The short lines reached the eye.
    ExpectVec3Near(cams->Cameras[0].vEye, {7, 8, 9});
    ExpectVec3Near(cams->Cameras[0].vTarget, {0, 0, 0});
    EXPECT_FLOAT_EQ(cams->Cameras[0].fFar, 300.0f);
}

TEST_F(CameraSetTest, ReplayCamerasAreAppendedEvenWithoutTheirKey)
{
    // RepCam0001 is left out on purpose. Its place is filled with a zeroed camera, so that
    // RepCam0002 still ends up third.
    Scene("NumRepCams=3\n"
          "RepCam0000=1 1 1 2 2 2 0 1 0 0.1 100 0.5 0 1 0 10 0 0 0 0 1\n"
          "RepCam0002=3 3 3 4 4 4 0 1 0 0.1 200 0.5 0 1 0 10 0 0 0 0 1\n");
    cams->LoadConfig();
    // This must be a fatal check: the walk below writes one entry of r per node, and r has room
    // for three.
    ASSERT_EQ(cams->pReplayCameras->nCount, 3);
    const tagCAMERA* r[3];
    int i = 0;
    for (tagLLNODE* n = cams->pReplayCameras->pFirst; n; n = n->pNext)
        r[i++] = (const tagCAMERA*)n->pData;
    ExpectVec3Near(r[0]->vEye, {1, 1, 1});
    EXPECT_FLOAT_EQ(r[0]->fFar, 100.0f);
    ExpectVec3Near(r[1]->vEye, {0, 0, 0}); // no key: a zeroed camera
    EXPECT_FLOAT_EQ(r[1]->fFar, 0.0f);
    EXPECT_FLOAT_EQ(r[2]->fFar, 200.0f);

    // A count beyond what four digits can name is cut there.
    cams = std::make_unique<CCameraSet>();
    // Without the limit this would append two billion records. The keys have four digits, so
    // higher numbers could not be named anyway.
    Scene("NumRepCams=2000000000\n");
    cams->LoadConfig();
    EXPECT_EQ(cams->pReplayCameras->nCount, MAX_REPLAY_CAMERAS);
}

TEST_F(CameraSetTest, ManualMovesAreScaledBySpeed)
{
    // Forward and strafe stay level and move eye and target alike. Turn swings the target round
    // the eye, while orbit swings the eye round the target. Dolly follows the sloping line of
    // sight: its length is 100.4988, so a step of 10 lowers the eye by 10 * 10 / 100.4988 =
    // 0.99504 and brings it 9.9504 nearer.
    struct Case {
        const char* szName;
        void (CCameraSet::*pfnMove)(float);
        float d, fSpeed;
        tagVECTOR3 vEye, vTarget;
    } cases[] = {
        {"forward", &CCameraSet::MoveForward, 2, 1, {0, 10, -98}, {0, 0, 2}},
        {"forward fast", &CCameraSet::MoveForward, 2, 3, {0, 10, -94}, {0, 0, 6}},
        {"back", &CCameraSet::MoveForward, -1, 1, {0, 10, -101}, {0, 0, -1}},
        {"strafe right", &CCameraSet::Strafe, 4, 1, {4, 10, -100}, {4, 0, 0}},
        {"strafe left", &CCameraSet::Strafe, -4, 0.5f, {-2, 10, -100}, {-2, 0, 0}},
        {"turn right", &CCameraSet::Turn, 90, 1, {0, 10, -100}, {100, 0, -100}},
        {"orbit", &CCameraSet::OrbitYaw, 90, 1, {-100, 10, 0}, {0, 0, 0}},
        {"up", &CCameraSet::MoveUp, 3, 2, {0, 16, -100}, {0, 6, 0}},
        {"dolly in", &CCameraSet::Dolly, 10, 1, {0, 10 - 0.99504f, -100 + 9.9504f}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Puts the active record back to its defaults, speed included, so the speed of the case
        // has to be set after it.
        SetDefaultCamera();
        pCamera->fSpeed = c.fSpeed;
        (cams.get()->*c.pfnMove)(c.d);
        ExpectVec3Near(pCamera->vEye, c.vEye, 1e-3f);
        ExpectVec3Near(pCamera->vTarget, c.vTarget, 1e-3f);
        // The vector checks do not say which move failed. The first failure adds the name and
        // stops, since HasFailure would stay true for the cases after it.
        if (HasFailure()) {
            ADD_FAILURE() << c.szName;
            return;
        }
    }
}

TEST_F(CameraSetTest, OrbitPitchTurnsTheEyeOverTheTargetAtItsDistance)
{
    // A positive step lifts the eye: the camera looks further down.
    for (float d : {10.0f, -10.0f}) {
        SetDefaultCamera();
        cams->ApplyCamera(); // yaw 0
        // The starting pitch is -atan(10 / 100), about -0.0997. A step of 10 degrees takes it to
        // about -0.2743, and one of -10 to about 0.0748, with the eye below the target.
        float r = Distance(pCamera->vEye, pCamera->vTarget);
        float fPitch = pCamera->fPitch;
        cams->OrbitPitch(d);
        EXPECT_NEAR(Distance(pCamera->vEye, pCamera->vTarget), r, 1e-3f);
        EXPECT_NEAR(pCamera->vEye.x, 0.0f, 1e-4f);
        EXPECT_EQ(pCamera->vEye.y > 10.0f, d > 0) << d;
        // The orbit moves the eye; the new pitch can be read only after it is derived again.
        cams->ApplyCamera();
        EXPECT_NEAR(pCamera->fPitch, fPitch - d * kPi / 180, 1e-4f) << d;
    }
}

class CameraControlTest : public CameraSetTest {
protected:
    void SetUp() override
    {
        // The base has to run first, as it makes cams. The keys move the camera only in camera
        // mode, so that is switched on, and applying the camera gives it a known yaw of 0.
        CameraSetTest::SetUp();
        input = std::make_unique<CInput>();
        pInput = input.get();
        cams->iCameraMode = 1;
        cams->ApplyCamera();
    }
    std::unique_ptr<CInput> input;
};

TEST_F(CameraControlTest, KeysMoveOnlyInCameraModeAndUnlocked)
{
    struct Case {
        int iMode, bLocked;
        bool bMoves;
    } cases[] = {{1, 0, true}, {0, 0, false}, {1, 1, false}};
    for (const Case& c : cases) {
        SetDefaultCamera();
        cams->iCameraMode = c.iMode;
        pCamera->bLocked = c.bLocked;
        input->Keys[SCAN_UP] = KEY_DOWN;
        // The counter shows whether the view was rebuilt. A Control call that moves nothing must
        // not rebuild it either.
        DWORD views = RenderState.dwViewChanges;
        cams->Control();
        EXPECT_EQ(pCamera->vEye.z != -100.0f, c.bMoves) << c.iMode << c.bLocked;
        EXPECT_EQ(RenderState.dwViewChanges != views, c.bMoves) << c.iMode << c.bLocked;
    }
}

TEST_F(CameraControlTest, EscapeResetsTheCameraAndTakesTheKey)
{
    pCamera->vEye = {5, 5, 5, 1};
    pCamera->fSpeed = 4;
    input->Keys[0x01] = KEY_DOWN;
    cams->Control();
    ExpectVec4Near(pCamera->vEye, {0, 10, -100, 1});
    EXPECT_FLOAT_EQ(pCamera->fSpeed, 1.0f);
    // The key is cleared once used, so code that reads the same key table later in the frame does
    // not act on this press too.
    EXPECT_EQ(input->Keys[0x01], 0);
}

TEST_F(CameraControlTest, HomeAndEndWidenTheViewOnlyWithinAHalfTurn)
{
    input->Keys[0xCF] = KEY_DOWN; // End widens
    // The step is the speed in degrees. The first call gives 1.0472 + 1.7453 = 2.7925, still below
    // pi. The second would give 4.5379 and is refused as a whole, not cut to the limit.
    pCamera->fSpeed = 100;
    cams->Control();
    EXPECT_NEAR(pCamera->fFov, 1.0472f + 100 * kPi / 180, 1e-4f);
    cams->Control(); // would pass pi
    EXPECT_NEAR(pCamera->fFov, 1.0472f + 100 * kPi / 180, 1e-4f);
    input->Keys[0xCF] = 0;
    input->Keys[0xC7] = KEY_DOWN; // Home narrows, never to 0
    // A step of 200 degrees is more than the whole present angle and would make it negative.
    pCamera->fSpeed = 200;
    cams->Control();
    EXPECT_GT(pCamera->fFov, 0.0f);
    EXPECT_LT(pCamera->fFov, kPi);
}

TEST_F(CameraControlTest, SwayLeansWithThePadAndEasesBackUnlessHeld)
{
    // One call leans by pi / 30 at fFI 1. After three steps the lean is 0.3142, not yet past pi /
    // 8 = 0.3927, so a fourth is added. That makes 0.4189, and the remaining calls add nothing.
    const float step = kPi / 30;
    input->Pad.Buttons[4] = 0xFF;
    for (int i = 0; i < 10; ++i)
        cams->Control();
    // Grows while at most pi / 8, so it stops one step past it.
    EXPECT_NEAR(pCamera->fSway, 4 * step, 1e-5f);
    input->Pad.Buttons[4] = 0;
    cams->bSwayHold = 1;
    cams->Control();
    EXPECT_NEAR(pCamera->fSway, 4 * step, 1e-5f);
    cams->bSwayHold = 0;
    cams->iCameraMode = 0; // easing back needs no camera mode
    cams->Control();
    EXPECT_NEAR(pCamera->fSway, 3 * step, 1e-5f);
    // A slow frame makes the step ten times as long, more than the three steps left. The lean has
    // to stop at 0 and not swing over to the other side.
    fFI = 10.0f;
    cams->Control();
    EXPECT_FLOAT_EQ(pCamera->fSway, 0.0f) << "never past 0";
    // The other button leans the opposite way. Camera mode is still off here, so leaning does not
    // depend on it.
    input->Pad.Buttons[5] = 0xFF;
    fFI = 1.0f;
    cams->Control();
    EXPECT_NEAR(pCamera->fSway, -step, 1e-5f);
}

TEST_F(CameraControlTest, PointerDragsMoveByControlModeAndAreTaken)
{
    // In mode 0 the place of the pointer picks the move: dx strafes in the left half and turns
    // elsewhere, dy lifts in the upper left and goes forward lower down. A turn takes one degree
    // per pixel, so 90 is a right angle. A dolly of 5 moves the eye by 0.49752 down and 4.9752
    // forward.
    struct Case {
        int iControlMode;
        bool bPointerB;
        float x, y; // pointer position in window fractions
        tagPOINT delta;
        tagVECTOR3 vEye, vTarget; // from the default camera
    } cases[] = {
        {2, false, 0.7f, 0.7f, {0, -5}, {0, 10 - 0.49752f, -100 + 4.9752f}, {0, 0, 0}}, // -dy dollies
        {0, false, 0.2f, 0.7f, {3, 0}, {3, 10, -100}, {3, 0, 0}},                       // left half: strafe
        {0, false, 0.7f, 0.7f, {90, 0}, {0, 10, -100}, {100, 0, -100}},                 // else: turn
        {0, false, 0.2f, 0.2f, {0, -2}, {0, 12, -100}, {0, 2, 0}},                      // upper left: up
        {0, false, 0.7f, 0.7f, {0, -2}, {0, 10, -98}, {0, 0, 2}},                       // lower: forward
        {1, true, 0.7f, 0.7f, {90, 0}, {0, 10, -100}, {100, 0, -100}},                  // B: dx turns
    };
    for (const Case& c : cases) {
        SetDefaultCamera();
        cams->ApplyCamera();
        pCamera->iControlMode = c.iControlMode;
        // The input object is itself the first pointer and holds the second as B. Both are
        // released before one is pressed, so a pointer held in the case before cannot join in.
        tagPOINTERSTATE& p = c.bPointerB ? input->B : *input;
        input->bDown = input->B.bDown = 0;
        p.bDown = 1;
        p.vPos = {c.x, c.y};
        p.ptDelta = c.delta;
        cams->Control();
        ExpectVec3Near(pCamera->vEye, c.vEye, 1e-3f);
        ExpectVec3Near(pCamera->vTarget, c.vTarget, 1e-3f);
        // The movement is used up by the step. Left in place, the same drag would be applied again
        // in the next frame.
        EXPECT_EQ(p.ptDelta.x, 0);
        EXPECT_EQ(p.ptDelta.y, 0);
    }
}

class CameraFollowTest : public CameraSetTest {
protected:
    void SetUp() override
    {
        CameraSetTest::SetUp();
        // The values give round expectations: a distance of 8 * 0.5 = 4, and a target 2 above the
        // actor, at (10, 2, 20).
        actor.vPosition = {10, 0, 20, 1};
        pCamera->fFollowDistance = 8;
        pCamera->fDistanceFactor = 0.5f;
        pCamera->fLookHeight = 2;
    }
    CActor actor;
};

TEST_F(CameraFollowTest, TheFirstStepSnapsToTheDesiredPlace)
{
    // The offset (-100, 25, 0) has length 103.078, so at distance 4 it becomes (-3.88057, 0.97014,
    // 0). In the third case heading and extra angle add up to a quarter turn, which takes -x to
    // -z. Mode 7 stays level with the target, so the eye is at 10 - 4 = 6.
    struct Case {
        int iMode;
        float fHeading, a;
        tagVECTOR3 vTarget, vEye;
    } cases[] = {
        // Behind along -x (offset (-100, 25, 0) normalised), at distance 4.
        {1, 0, 0, {10, 2, 20}, {10 - 3.88057f, 2 + 0.97014f, 20}},
        // Mode 0 ignores the heading.
        {0, kPi / 2, 0, {10, 2, 20}, {10 - 3.88057f, 2 + 0.97014f, 20}},
        // Mode 1 turns with it (the heading offset a adds to it).
        {1, kPi / 4, kPi / 4, {10, 2, 20}, {10, 2 + 0.97014f, 20 - 3.88057f}},
        {7, 0, 0, {10, 2, 20}, {6, 2, 20}},
    };
    for (const Case& c : cases) {
        // Follow clears this flag, so every case sets it again. Otherwise the later ones would
        // ease from the place before and miss the exact values.
        cams->bFirstFollow = 1;
        pCamera->iFollowMode = c.iMode;
        actor.vRotation.y = c.fHeading;
        cams->Follow(&actor, c.a, 0);
        ExpectVec3Near(pCamera->vTarget, c.vTarget, 1e-3f);
        ExpectVec3Near(pCamera->vEye, c.vEye, 1e-3f);
        EXPECT_EQ(cams->bFirstFollow, 0);
    }
}

TEST_F(CameraFollowTest, SpringsOfZeroSnapAndOthersEaseTowardsTheDesiredPlace)
{
    pCamera->iFollowMode = 1;
    cams->Follow(&actor, 0, 0); // snaps
    // The actor jumps by 20 along x. The default springs must cover some of that in one step, but
    // not all of it.
    actor.vPosition = {30, 0, 20, 1};
    tagVECTOR4 eye = pCamera->vEye, target = pCamera->vTarget;
    cams->Follow(&actor, 0, 0);
    // Part of the way only.
    EXPECT_GT(pCamera->vTarget.x, target.x);
    EXPECT_LT(pCamera->vTarget.x, 30.0f);
    EXPECT_GT(pCamera->vEye.x, eye.x);
    EXPECT_LT(pCamera->vEye.x, 30.0f - 3.88057f);

    // A spring of 0 means no easing, so the next step lands exactly on the desired place.
    cams->fSprings[SPRING_TARGET] = 0;
    cams->fSprings[SPRING_EYE] = 0;
    cams->Follow(&actor, 0, 0);
    ExpectVec3Near(pCamera->vTarget, {30, 2, 20}, 1e-3f);
    ExpectVec3Near(pCamera->vEye, {30 - 3.88057f, 2 + 0.97014f, 20}, 1e-3f);
}

TEST_F(CameraFollowTest, AnchorFirstPersonAndAttachedModes)
{
    // Mode 5: the eye lies on the line from the target towards the anchor.
    pCamera->iFollowMode = 5;
    cams->vAnchor = {10, 0, 60, 1};
    cams->Follow(&actor, 0, 0);
    tagVECTOR3 toAnchor = {0, 2, 40};
    NormalizeVec3(toAnchor);
    ExpectVec3Near(pCamera->vEye, {10, 2 + 4 * toAnchor.y, 20 + 4 * toAnchor.z}, 1e-3f);

    // Mode 6: the eye at 0.9 of the actor's height, looking a far plane ahead.
    cams->bFirstFollow = 1;
    pCamera->iFollowMode = 6;
    actor.vScale.y = 2;
    actor.fScale = 1.5f;
    cams->Follow(&actor, 0, 0);
    // The height is 2 * 1.5 = 3, and 0.9 of it is 2.7; the look height of 2 is not added. The
    // target lies the far plane's 300 ahead along x, at 310.
    ExpectVec3Near(pCamera->vEye, {10, 2.7f, 20}, 1e-3f);
    ExpectVec3Near(pCamera->vTarget, {310, 2.7f, 20}, 1e-2f);

    // Mode 8: the eye at a point fixed to the actor's world matrix.
    cams->bFirstFollow = 1;
    pCamera->iFollowMode = 8;
    SetIdentityMatrix(actor.mWorld);
    actor.mWorld.m[0] = actor.mWorld.m[5] = 2; // scaled, and a translation that is left out
    actor.mWorld.m[12] = 100;
    cams->Follow(&actor, 0, 0);
    // The eye is near the actor's own x of 10. Had the matrix translation of 100 been counted as
    // well, it would be far off.
    ExpectVec3Near(pCamera->vEye, {10.5f, 1.6f, 20}, 1e-3f);
}

TEST_F(CameraFollowTest, ShakeSwingsAlongTheViewUpAndEnds)
{
    pCamera->iFollowMode = 1;
    // With both springs at 0 the target is at rest at once, so any further movement comes from the
    // shake alone.
    cams->fSprings[SPRING_TARGET] = cams->fSprings[SPRING_EYE] = 0;
    cams->Follow(&actor, 0, 0);
    // The shake moves the target along this global. It is set straight up by hand, so the swing
    // shows in y only.
    vViewUp = {0, 1, 0, 1};
    cams->StartShake(3, 2);
    EXPECT_EQ(cams->bShake, 1);
    tagVECTOR4 rest = pCamera->vTarget;
    // Step n swings by sin(n) * (3 - n) * 2, with n in radians: about 3.37, then 1.82, then 0 as
    // the steps run out. Each is measured from the same rest position, so the swings must not add
    // up in the target.
    float expected[] = {sinf(1) * 2 * 2, sinf(2) * 1 * 2, 0};
    for (float e : expected) {
        cams->Follow(&actor, 0, 0);
        EXPECT_NEAR(pCamera->vTarget.y - rest.y, e, 1e-4f);
        EXPECT_NEAR(pCamera->vTarget.x, rest.x, 1e-4f);
    }
    // The third step both returns the target to rest and ends the shake, so no swing is left
    // standing.
    EXPECT_EQ(cams->bShake, 0);
}
