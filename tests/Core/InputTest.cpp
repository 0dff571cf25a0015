/*
 * Drives CInput one frame at a time: a test writes raw pointer or key state, calls Update and
 * reads the derived edges, deltas, inertia, stick and buttons. Update compares each frame with the
 * one before, so the order of frames matters and table tests call Reset between cases. Screen
 * size, frame factor and clock are globals that the fixture sets up and puts back or clears
 * afterwards. The clock moves only when a test changes dwTick, which makes the time limits exact.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Env.h"
#include "FrameFactor.h"
#include "Input.h"
#include "Timer.h"

namespace {
// A 1280 x 720 screen, a game clock the test moves by hand and a fresh input
// state; frames are scripted through the raw pointer fields.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedWidth = OSEnv.dwWidth;
        savedHeight = OSEnv.dwHeight;
        // The size is set before the CInput is made because the default pad rectangle depends on
        // it. All pixel positions in these tests assume this screen.
        OSEnv.dwWidth = 1280;
        OSEnv.dwHeight = 720;
        fFI = 1.0f;
        timer = std::make_unique<CTimer>();
        pTimer = timer.get();
        input = std::make_unique<CInput>();
    }
    void TearDown() override
    {
        // The timer object dies with the fixture, so the global must not go on pointing at it.
        pTimer = nullptr;
        fFI = 1.0f;
        OSEnv.dwWidth = savedWidth;
        OSEnv.dwHeight = savedHeight;
    }

    void FrameA(bool bDown, int x, int y)
    {
        // Only pointer A's raw state is written; pointer B keeps what its last frame left.
        input->RawA = {bDown ? 1u : 0u, x, y};
        input->Update();
    }
    void FrameB(bool bDown, int x, int y)
    {
        input->RawB = {bDown ? 1u : 0u, x, y};
        input->Update();
    }
    void TapA(int x, int y)
    {
        FrameA(true, x, y);
        FrameA(false, x, y);
    }

    DWORD savedWidth = 0, savedHeight = 0;
    std::unique_ptr<CTimer> timer;
    std::unique_ptr<CInput> input;
};
} // namespace

TEST_F(InputTest, PressAndReleaseEdgesOverFrames)
{
    struct Frame {
        bool bDown;
        int x, y;
        DWORD bPressed, bReleased, bDownNow;
        int dx, dy;
    };
    // Deltas run from the previous frame, not from the press point: 100 to 120 gives 20, and the
    // next frame, which moves only upward, gives 0 and -30. Screen y grows downward.
    const Frame frames[] = {
        {true, 640, 360, 1, 0, 1, 0, 0},   // press: an edge, no delta
        {false, 640, 360, 0, 1, 0, 0, 0},  // released the next frame: a tap
        {false, 640, 360, 0, 0, 0, 0, 0},  // nothing more
        {true, 100, 200, 1, 0, 1, 0, 0},   // a press far away gives no delta either
        {true, 120, 200, 0, 0, 1, 20, 0},  // held and moved
        {true, 120, 170, 0, 0, 1, 0, -30}, // held and moved up
        {false, 120, 170, 0, 1, 0, 0, 0},
    };
    int n = 0;
    for (const Frame& f : frames) {
        FrameA(f.bDown, f.x, f.y);
        SCOPED_TRACE(n++);
        EXPECT_EQ(input->bPressed, f.bPressed);
        EXPECT_EQ(input->bReleased, f.bReleased);
        EXPECT_EQ(input->bDown, f.bDownNow);
        EXPECT_EQ(input->ptDelta.x, f.dx);
        EXPECT_EQ(input->ptDelta.y, f.dy);
        EXPECT_EQ(input->ptPos.x, f.x);
        EXPECT_EQ(input->ptPos.y, f.y);
        EXPECT_EQ((input->Pad.dwButtons & PAD_POINTER_A) != 0, f.bDown);
    }
    // The press position stays where the last press began.
    EXPECT_EQ(input->ptPress.x, 100);
    // The drag ended at (120, 170), so a press point that followed the pointer would show here.
    EXPECT_EQ(input->ptPress.y, 200);
    // vPos and vPress hold the same points as fractions of the screen width and height.
    EXPECT_FLOAT_EQ(input->vPos.x, 120.0f / 1280.0f);
    EXPECT_FLOAT_EQ(input->vPress.y, 200.0f / 720.0f);
}

TEST_F(InputTest, DragDeltaPassesTheDeadZoneCurve)
{
    struct Case {
        int move;
        int delta;
    };
    // Moves under 8 pixels are shrunk and those from 8 on pass unchanged. A move of 5 eases to
    // about 4.297 and is cut toward zero to 4, and -5 likewise gives -4, so both directions feel
    // the same.
    const Case cases[] = {
        {0, 0}, {1, 0}, {5, 4}, {-5, -4}, {7, 6}, {8, 8}, {12, 12}, {-12, -12}, {100, 100},
    };
    for (const Case& c : cases) {
        input->Reset();
        FrameA(true, 500, 400);
        FrameA(true, 500 + c.move, 400);
        EXPECT_EQ(input->ptDelta.x, c.delta) << "move " << c.move;
        EXPECT_EQ(input->ptDelta.y, 0);
        // The second drag is vertical, which shows that each axis goes through the curve by
        // itself.
        FrameA(true, 500 + c.move, 400 + c.move);
        EXPECT_EQ(input->ptDelta.y, c.delta) << "move " << c.move;
    }
    EXPECT_NEAR(EaseToIdentity(5.0f, 8.0f, 0.0f), 4.297f, 0.001f);
}

TEST_F(InputTest, InertiaDecaysAfterReleaseAndStops)
{
    struct Case {
        float fFrameFactor;
        int nFramesToStop; // frames after the release, the release frame included
    };
    // 40 x 0.9^n first falls to 5 (40 x 0.125) or below at n = 20; a stall
    // with fFI above 10 must stop it rather than flip its sign.
    const Case cases[] = {{1.0f, 20}, {2.0f, 10}, {10.0f, 1}, {15.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fFrameFactor);
        // Reset clears the glide left by the case before; the frame factor is a global outside the
        // object and is set back separately.
        input->Reset();
        fFI = 1.0f;
        FrameA(true, 100, 100);
        FrameA(true, 140, 100);
        ASSERT_FLOAT_EQ(input->vInertia.x, 40.0f);
        EXPECT_FLOAT_EQ(input->vInertia.y, 0.0f);
        fFI = c.fFrameFactor;
        float previous = 40.0f;
        for (int i = 1; i < c.nFramesToStop; ++i) {
            FrameA(false, 140, 100);
            // Each free frame multiplies the inertia by 1 - 0.1 x fFI. With fFI = 2 that is 0.8:
            // 40 falls to about 5.37 after nine frames and to 4.29 after ten, where it is set to
            // zero. At 15 the factor would be -0.5, so the value has to stop instead.
            EXPECT_NEAR(input->vInertia.x, previous * (1.0f - 0.1f * c.fFrameFactor), 1e-4f) << "frame " << i;
            EXPECT_GT(input->vInertia.x, 5.0f);
            previous = input->vInertia.x;
        }
        FrameA(false, 140, 100);
        EXPECT_EQ(input->vInertia.x, 0.0f);
        FrameA(false, 140, 100);
        EXPECT_EQ(input->vInertia.x, 0.0f);
    }
    // A new press stops the glide at once.
    fFI = 1.0f;
    FrameA(true, 100, 100);
    FrameA(true, 100, 140);
    // The pointer is still down but has not moved. While it is held, the inertia follows the drag
    // of the frame, so the 40 from the frame before is gone.
    FrameA(true, 100, 140);
    EXPECT_EQ(input->vInertia.y, 0.0f);
}

TEST_F(InputTest, DoubleTapWithinAQuarterSecond)
{
    struct Case {
        DWORD dwFirst; // tick of the first press
        DWORD dwGap;   // ticks to the second
        bool bFirst, bSecond;
    };
    // Thirty ticks are a quarter second, so the clock runs at 120 ticks a second. The early first
    // presses need a separate "no press yet" mark: measured from a tick of 0, a press at tick 5
    // would look like a second tap.
    const Case cases[] = {
        {0, 20, false, true},  // the first press after start is never a double tap
        {5, 20, false, true},
        {100, 30, false, true}, // exactly a quarter second still counts
        {100, 31, false, false},
        {100, 40, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dwGap);
        input->Reset();
        timer->dwTick = c.dwFirst;
        FrameA(true, 10, 10);
        EXPECT_EQ(input->bDoubleTap != 0, c.bFirst);
        FrameA(false, 10, 10);
        EXPECT_EQ(input->bDoubleTap, 0u);
        // The gap runs from press to press; when the pointer was lifted in between does not count.
        timer->dwTick = c.dwFirst + c.dwGap;
        FrameA(true, 10, 10);
        EXPECT_EQ(input->bDoubleTap != 0, c.bSecond);
        FrameA(true, 10, 10); // only the press frame carries it
        EXPECT_EQ(input->bDoubleTap, 0u);
        FrameA(false, 10, 10);
    }
    // Pointer B taps count as well.
    input->Reset();
    timer->dwTick = 500;
    FrameB(true, 10, 10);
    FrameB(false, 10, 10);
    timer->dwTick = 510;
    FrameB(true, 10, 10);
    EXPECT_EQ(input->bDoubleTap, 1u);
}

// B has its own state block, and the plain fields such as bDown and ptDelta describe pointer A. A
// drag with B inside the pad rectangle must therefore leave the stick at zero.
TEST_F(InputTest, PointerBAloneLeavesPointerAClear)
{
    FrameB(true, 100, 600); // inside the pad rectangle, too
    FrameB(true, 300, 500);
    EXPECT_EQ(input->B.bDown, 1u);
    EXPECT_EQ(input->B.ptDelta.x, 200);
    EXPECT_EQ(input->B.ptDelta.y, -100);
    EXPECT_EQ(input->B.ptPress.x, 100);
    FrameB(false, 300, 500);
    EXPECT_EQ(input->B.bReleased, 1u);
    // The release frame already applies one decay step: 200 x 0.9 = 180.
    EXPECT_FLOAT_EQ(input->B.vInertia.x, 180.0f);

    // Two held frames and one release, so that B's release edge is also seen not to reach A.
    for (int i = 0; i < 3; ++i) {
        FrameB(i < 2, 300, 500);
        EXPECT_EQ(input->bDown, 0u);
        EXPECT_EQ(input->bPressed, 0u);
        EXPECT_EQ(input->bReleased, 0u);
        EXPECT_EQ(input->ptDelta.x, 0);
        EXPECT_EQ(input->ptDelta.y, 0);
        EXPECT_EQ(input->Pad.dwButtons & PAD_POINTER_A, 0u);
        EXPECT_EQ(input->Pad.fStickX, 0.0f);
        EXPECT_EQ(input->Pad.fStickY, 0.0f);
    }
}

TEST_F(InputTest, PressTickMeasuresHowLongThePointerRests)
{
    timer->dwTick = 100;
    FrameA(true, 50, 50);
    EXPECT_EQ(input->dwPressTick, 100u);
    timer->dwTick = 150;
    FrameA(true, 50, 50); // resting
    EXPECT_EQ(input->dwPressTick, 100u);
    // The pointer has rested for 150 - 100 = 50 ticks. The limit is exclusive: 50 is recent under
    // a limit of 60 but not under 50.
    EXPECT_EQ(input->IsActive(nullptr, 60), INPUT_ACTIVE | INPUT_RECENT);
    EXPECT_EQ(input->IsActive(nullptr, 50), INPUT_ACTIVE);
    timer->dwTick = 160;
    FrameA(true, 70, 50); // moved: rests anew
    EXPECT_EQ(input->dwPressTick, 160u);
    timer->dwTick = 170;
    FrameA(false, 70, 50);
    EXPECT_EQ(input->dwPressTick, 170u);
    EXPECT_EQ(input->IsActive(nullptr, 1), INPUT_RECENT);
    // IsActive reads the clock itself, so the answer changes without another Update: one tick
    // after the release a limit of 1 has run out.
    timer->dwTick = 171;
    EXPECT_EQ(input->IsActive(nullptr, 1), 0u);
}

TEST_F(InputTest, IsActiveSeesPadKeysAndAccelerometer)
{
    EXPECT_EQ(input->IsActive(nullptr, 0), 0u);
    // With a limit of 0 nothing can count as recent, so these checks see the active flag alone.
    input->SetAccel(0.0f, 0.0f, -1.0f);
    EXPECT_EQ(input->IsActive(nullptr, 0), INPUT_ACTIVE);
    input->Reset();

    tagPADSTATE other = {};
    other.Buttons[7] = 0xFF;
    // Just the pad passed in is examined. A null pad stands for the object's own input, which the
    // foreign button has not touched.
    EXPECT_EQ(input->IsActive(&other, 0), INPUT_ACTIVE);
    EXPECT_EQ(input->IsActive(nullptr, 0), 0u);
    input->bKeysChanged = 1;
    EXPECT_EQ(input->IsActive(nullptr, 0), INPUT_ACTIVE);
}

TEST_F(InputTest, StickFromADragInThePad)
{
    // The default pad is the lower-left quarter: (0, 360)-(640, 720); its
    // radius beyond the dead zone is 360 / 2 - 8 = 172 pixels.
    struct Case {
        int pressX, pressY, dx, dy;
        DWORD dwFlags;
        float x, y;
    };
    // Stick = (distance - 8) / 172 on each axis, limited to 1: 94 pixels give 86 / 172 = 0.5.
    // PADF_SQUARE squares that and keeps the sign, giving 0.25. PADF_DEADZONE rescales the rest,
    // (0.5 - 0.25) / 0.75 = 1/3. With both flags squaring comes first: 0.25 then falls into the
    // dead zone and gives 0, while the other order would give 1/9.
    const Case cases[] = {
        {100, 600, 8 + 86, 0, 0, 0.5f, 0.0f},
        {100, 600, -(8 + 172 + 50), 0, 0, -1.0f, 0.0f},  // beyond the radius
        {100, 600, 0, -(8 + 43), 0, 0.0f, 0.25f},         // up is positive
        {100, 600, 0, 8 + 172, 0, 0.0f, -1.0f},
        {100, 600, 7, -7, 0, 0.0f, 0.0f},                 // inside the dead zone
        {0, 360, 8 + 86, 8 + 86, 0, 0.5f, -0.5f},         // left and top edges count
        {640, 600, 94, 0, 0, 0.0f, 0.0f},                 // the right edge does not
        {100, 720, 94, 0, 0, 0.0f, 0.0f},                 // nor the bottom edge
        {700, 200, 94, 0, 0, 0.0f, 0.0f},                 // pressed outside the pad
        {100, 600, -(8 + 86), 0, PADF_SQUARE, -0.25f, 0.0f},
        {100, 600, 8 + 86, 0, PADF_DEADZONE, 1.0f / 3.0f, 0.0f},
        {100, 600, 8 + 34, 0, PADF_DEADZONE, 0.0f, 0.0f}, // 0.2 is under the 0.25 dead zone
        {100, 600, -(8 + 86), 0, PADF_SQUARE | PADF_DEADZONE, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pressX << "," << c.pressY << " by " << c.dx << "," << c.dy);
        input->Reset();
        input->Pad.dwPadFlags = c.dwFlags;
        // The press position decides whether a drag drives the stick, so each case needs its press
        // frame before the frame that moves.
        FrameA(true, c.pressX, c.pressY);
        FrameA(true, c.pressX + c.dx, c.pressY + c.dy);
        EXPECT_NEAR(input->Pad.fStickX, c.x, 1e-5f);
        EXPECT_NEAR(input->Pad.fStickY, c.y, 1e-5f);
        EXPECT_NEAR(input->Pad.vPad.x, c.x, 1e-5f);
        EXPECT_NEAR(input->Pad.vPad.y, c.y, 1e-5f);
        FrameA(false, c.pressX + c.dx, c.pressY + c.dy);
        EXPECT_EQ(input->Pad.fStickX, 0.0f);
        EXPECT_EQ(input->Pad.fStickY, 0.0f);
    }
}

TEST_F(InputTest, PadVectorIsNoLongerThanOne)
{
    FrameA(true, 300, 540);
    // Both axes are past the radius, so each stick value is 1 and the raw length would be about
    // 1.414. Only vPad is scaled back, to 0.707 on each axis; the stick fields keep their full
    // values.
    FrameA(true, 300 + 200, 540 - 200);
    EXPECT_FLOAT_EQ(input->Pad.fStickX, 1.0f);
    EXPECT_FLOAT_EQ(input->Pad.fStickY, 1.0f);
    EXPECT_FLOAT_EQ(input->Pad.fPadLength, 1.0f);
    EXPECT_NEAR(input->Pad.vPad.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(input->Pad.vPad.y, std::sqrt(0.5f), 1e-6f);
    EXPECT_EQ(input->Pad.vPad.z, 0.0f);
}

TEST_F(InputTest, TinyPadStillGivesAFiniteStick)
{
    struct Case {
        tagRECT rc;
        int dx;
    };
    // Half the shorter side minus the dead zone of 8 gives a radius of 0 for the first pad and -3
    // for the second, so dividing by it unguarded would give an infinity or the wrong sign. The
    // empty pad contains no point, so its press does not start a stick drag.
    const Case cases[] = {{{0, 0, 16, 16}, 12}, {{0, 0, 10, 40}, 30}, {{0, 0, 0, 0}, 0}};
    for (const Case& c : cases) {
        input->Reset();
        // The rectangle is set after Reset, which puts the default one back.
        input->rcPad = c.rc;
        FrameA(true, 0, 0);
        FrameA(true, c.dx, 0);
        EXPECT_TRUE(std::isfinite(input->Pad.fStickX));
        EXPECT_TRUE(std::isfinite(input->Pad.vPad.x));
        // Together with the upper limit below, this pins the stick to exactly 1 for the two pads
        // that have an area.
        EXPECT_GE(input->Pad.fStickX, c.rc.right > 0 ? 1.0f : 0.0f);
        EXPECT_LE(input->Pad.fStickX, 1.0f);
    }
}

TEST_F(InputTest, StickFromArrowKeysAndWasd)
{
    struct Case {
        DWORD dwScan;
        float x, y;
    };
    const Case cases[] = {
        {SCAN_LEFT, -1.0f, 0.0f}, {SCAN_RIGHT, 1.0f, 0.0f}, {SCAN_UP, 0.0f, 1.0f}, {SCAN_DOWN, 0.0f, -1.0f},
        {0x1E, -1.0f, 0.0f},      {0x20, 1.0f, 0.0f},       {0x11, 0.0f, 1.0f},    {0x1F, 0.0f, -1.0f},
        {0x10, 0.0f, 0.0f}, // Q drives nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dwScan);
        input->Reset();
        // Keys is indexed by scan code, not by virtual key.
        input->Keys[c.dwScan] = KEY_DOWN;
        input->Update();
        EXPECT_EQ(input->Pad.fStickX, c.x);
        EXPECT_EQ(input->Pad.fStickY, c.y);
        // The pad vector is built before the keys are read.
        EXPECT_EQ(input->Pad.vPad.x, 0.0f);
        EXPECT_EQ(input->Pad.vPad.y, 0.0f);
        input->Keys[c.dwScan] = 0;
        input->Update();
        EXPECT_EQ(input->Pad.fStickX, 0.0f);
        EXPECT_EQ(input->Pad.fStickY, 0.0f);
    }
    // A rebound key moves the stick; the arrows keep working.
    input->Bindings[BIND_STICK_LEFT] = 0x10;
    // In the table above this key moved nothing, so the -1 can come only from the new binding.
    input->Keys[0x10] = KEY_DOWN;
    input->Update();
    EXPECT_EQ(input->Pad.fStickX, -1.0f);
}

TEST_F(InputTest, ButtonsFromBoundKeysWithEdges)
{
    struct Case {
        DWORD dwScan;
        int iButton;
    };
    const Case cases[] = {
        {0x1D, 0}, {0x39, 1}, {0x38, 2}, {0x2A, 3}, // Ctrl, Space, Alt, Shift
        {0x1B, 4}, {0x1A, 5},                       // "]" and "["
        {0xD2, 6}, {0xC9, 7},                       // Insert and Page Up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iButton);
        input->Reset();
        input->Keys[c.dwScan] = KEY_DOWN;
        input->Update();
        // All eight buttons are checked, so a key that also sets a neighbour fails here.
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(input->Pad.Buttons[i], i == c.iButton ? 0xFF : 0) << i;
            EXPECT_EQ(input->Pad.ButtonsPressed[i], i == c.iButton ? 0xFF : 0) << i;
        }
        // The key is still down in a second frame: the button stays at 0xFF but its pressed entry
        // drops to 0. It takes a frame with the key up before a pressed entry can appear again.
        input->Update();
        EXPECT_EQ(input->Pad.Buttons[c.iButton], 0xFF);
        EXPECT_EQ(input->Pad.ButtonsPressed[c.iButton], 0);
        input->Keys[c.dwScan] = 0;
        input->Update();
        EXPECT_EQ(input->Pad.Buttons[c.iButton], 0);
        input->Keys[c.dwScan] = KEY_DOWN;
        input->Update();
        EXPECT_EQ(input->Pad.ButtonsPressed[c.iButton], 0xFF);
    }
}

TEST_F(InputTest, ButtonWordPressedBitsAreTheLowSixteen)
{
    // The low bit is set from outside, and Update has to keep it while it adds and removes pointer
    // A's bit 0x10000. The pressed word holds only bits new in this frame, so it is 4 once and
    // then 0.
    input->Pad.dwButtons = 0x0004;
    FrameA(true, 10, 10);
    EXPECT_EQ(input->Pad.dwButtons, 0x10004u);
    EXPECT_EQ(input->Pad.dwButtonsPressed, 0x0004u); // pointer A's bit is no pressed bit
    FrameA(true, 10, 10);
    EXPECT_EQ(input->Pad.dwButtonsPressed, 0u);
    FrameA(false, 10, 10);
    EXPECT_EQ(input->Pad.dwButtons, 0x0004u);
}

TEST_F(InputTest, ResetRestoresDefaultsAndClearsState)
{
    // State, settings and one binding are all moved off their defaults first, so that no check
    // below passes merely because nothing had changed.
    FrameA(true, 100, 600);
    FrameA(true, 200, 600);
    input->Keys[0x39] = KEY_DOWN;
    input->bKeysChanged = 1;
    input->fZoom = 1.7f;
    input->fDeadZone = 2.0f;
    input->Bindings[12] = 0;
    // The screen changes before Reset, which must work out the pad again: the lower-left quarter
    // of 800 x 600 is (0, 300)-(400, 600).
    OSEnv.dwWidth = 800;
    OSEnv.dwHeight = 600;
    EXPECT_EQ(input->Reset(), 1);

    EXPECT_EQ(input->pPad, &input->Pad);
    EXPECT_EQ(input->pPad2, &input->Pad);
    EXPECT_EQ(input->bDown, 0u);
    EXPECT_EQ(input->ptPos.x, 0);
    EXPECT_EQ(input->vInertia.x, 0.0f);
    // The mark for "no press yet" has to come back too, or a tap soon after Reset would pair with
    // one from before it.
    EXPECT_EQ(input->dwLastPressTick, INPUT_NEVER);
    EXPECT_EQ(input->RawA.bDown, 0u);
    EXPECT_EQ(input->Pad.fStickX, 0.0f);
    EXPECT_EQ(input->Keys[0x39], 0);
    EXPECT_EQ(input->bKeysChanged, 0u);
    EXPECT_EQ(input->fZoom, 1.0f);
    EXPECT_EQ(input->fZoomMin, 1.0f);
    EXPECT_EQ(input->fZoomMax, 2.0f);
    EXPECT_EQ(input->fDeadZone, 8.0f);
    EXPECT_EQ(input->fInertiaX, 0.125f);
    EXPECT_EQ(input->fInertiaY, 0.125f);
    EXPECT_EQ(input->rcPad.left, 0);
    EXPECT_EQ(input->rcPad.top, 300);
    EXPECT_EQ(input->rcPad.right, 400);
    EXPECT_EQ(input->rcPad.bottom, 600);
    // Reset writes the whole list, so bindings changed by a caller are lost and must be applied
    // again afterwards. Entry 12, set to 0 above, returns as 0x1D.
    const DWORD expected[INPUT_BINDINGS] = {0x1E, 0x20, 0x11, 0x1F, 0xD3, 0xD1, 0xC7, 0xCF, 0xD2, 0xC9, 0x2C, 0x2E,
                                            0x1D, 0x39, 0x38, 0x2A, 0x17, 0x1C, 0x1A, 0x1B, 0x3B, 0x01, 0x00, 0x01,
                                            0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B};
    for (int i = 0; i < INPUT_BINDINGS; ++i)
        EXPECT_EQ(input->Bindings[i], expected[i]) << i;
}

TEST_F(InputTest, WorksWithoutAScreenOrClock)
{
    pTimer = nullptr;
    // A width and height of 0 would divide by zero in the screen fractions, and without a timer
    // there is no tick to read. The press edge must still arrive.
    OSEnv.dwWidth = OSEnv.dwHeight = 0;
    input->Reset();
    FrameA(true, 5, 5);
    EXPECT_EQ(input->bPressed, 1u);
    EXPECT_TRUE(std::isfinite(input->vPos.x));
    EXPECT_TRUE(std::isfinite(input->vPress.y));
}

TEST(InputKeys, VirtualKeysGiveScanCodes)
{
    struct Case {
        DWORD dwVirtualKey, dwScan;
    };
    // Several virtual keys may share a scan code, as 17 and 162 both give 29, while right Ctrl has
    // its own, 157. A result of 0 means no entry, and values far outside the key range, such as
    // 0x1000, must end there as well.
    const Case cases[] = {
        {27, 1},    // Esc
        {13, 28},   // Enter, keypad Enter too: the first pair wins
        {17, 29},   // Ctrl
        {162, 29},  // left Ctrl
        {16, 42},   // Shift
        {65, 30},   // A
        {87, 17},   // W
        {49, 2},    // 1
        {48, 11},   // 0
        {123, 88},  // F12
        {163, 157}, // right Ctrl
        {37, 203},  // Left
        {40, 208},  // Down
        {46, 211},  // Delete
        {18, 0},    // Alt is not listed
        {20, 0},    // nor Caps Lock
        {0, 0},
        {0x1000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyToScanCode(c.dwVirtualKey), c.dwScan) << c.dwVirtualKey;
}
