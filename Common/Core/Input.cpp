/*
 * Turns raw pointer samples and key states into the pointer, stick and button state of one frame.
 * The first pointer is the tagPOINTERSTATE base of CInput itself and the second is the member B;
 * UpdatePointer serves both. Update works in a fixed order: pointers, double taps, the pad's
 * button bits, the stick from a drag, the buttons from keys, and last the keys that override the
 * stick. Presses and releases are found by comparison with what the previous Update stored, so it
 * has to run once per frame.
 */
#include "Input.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Env.h"
#include "FrameFactor.h"
#include "Timer.h"

namespace {
// The BIND_ constants index this table, so the order of the entries matters. Values are scan codes
// as in kKeyTable: 0xD3 is 211, which is paired there with virtual key 46.
const DWORD kDefaultBindings[INPUT_BINDINGS] = {
    0x1E, 0x20, 0x11, 0x1F,                                     // A, D, W, S: the stick
    0xD3, 0xD1, 0xC7, 0xCF, 0xD2, 0xC9, 0x2C, 0x2E,             // Delete, Page Down, Home, End, Insert, Page Up, Z, C
    0x1D, 0x39, 0x38, 0x2A,                                     // left Ctrl, Space, left Alt, left Shift
    0x17, 0x1C, 0x1A, 0x1B,                                     // I, Enter, "[", "]"
    0x3B, 0x01, 0x00, 0x01,                                     // F1, Esc, none, Esc
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, // digits 1 to 0
};

// (scan code, virtual key), searched from the first pair: the main Enter comes
// before keypad Enter, so both give 28.
const BYTE kKeyTable[][2] = {
    {1, 27}, {2, 49}, {3, 50}, {4, 51}, {5, 52}, {6, 53}, {7, 54}, {8, 55}, {9, 56}, {10, 57}, {11, 48}, {12, 189},
    {13, 187}, {14, 8}, {15, 9}, {16, 81}, {17, 87}, {18, 69}, {19, 82}, {20, 84}, {21, 89}, {22, 85}, {23, 73},
    {24, 79}, {25, 80}, {26, 219}, {27, 221}, {28, 13}, {29, 162}, {29, 17}, {30, 65}, {31, 83}, {32, 68}, {33, 70},
    {34, 71}, {35, 72}, {36, 74}, {37, 75}, {38, 76}, {39, 186}, {40, 222}, {41, 192}, {42, 160}, {42, 16},
    {43, 220}, {44, 90}, {45, 88}, {46, 67}, {47, 86}, {48, 66}, {49, 78}, {50, 77}, {51, 188}, {52, 190}, {53, 191},
    {54, 161}, {55, 106}, {57, 32}, {59, 112}, {60, 113}, {61, 114}, {62, 115}, {63, 116}, {64, 117}, {65, 118},
    {66, 119}, {67, 120}, {68, 121}, {69, 144}, {70, 145}, {71, 103}, {72, 104}, {73, 105}, {74, 109}, {75, 100},
    {76, 101}, {77, 102}, {78, 107}, {79, 97}, {80, 98}, {81, 99}, {82, 96}, {83, 110}, {87, 122}, {88, 123},
    {156, 13}, {157, 163}, {181, 111}, {199, 36}, {200, 38}, {201, 33}, {203, 37}, {205, 39}, {207, 35}, {208, 40},
    {209, 34}, {210, 45}, {211, 46},
};
// Adding or removing a pair means changing this number too.
static_assert(sizeof(kKeyTable) / sizeof(kKeyTable[0]) == 98);

// INPUT_NEVER as the last press tick keeps the first press after a reset from counting as the
// second half of a double tap.
constexpr tagPOINTERSTATE kPointerCleared = {
    0, 0, 0, 0, 0, INPUT_NEVER, {0, 0}, {0, 0}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0, 0}, {0.0f, 0.0f}, {0.0f, 0.0f},
};

// -1 for 0 too: callers only scale magnitudes that are 0 there.
float Sign(float v) { return v > 0.0f ? 1.0f : -1.0f; }

// Small moves are eased down so a resting finger does not jitter; from the
// dead zone on a move passes unchanged.
int DeadZoneDelta(int d, float fDeadZone)
{
    float m = EaseToIdentity((float)std::abs(d), fDeadZone, 0.0f);
    // The cast cuts toward zero, so an eased move of less than one pixel counts as no move.
    return (int)(d > 0 ? m : -m);
}

void DecayInertia(float& v, float fStop, float fLoss)
{
    v -= v * fLoss;
    // The stop value carries the sign of the move it came from, so magnitudes are compared.
    if (std::fabs(v) <= std::fabs(fStop))
        v = 0.0f;
}

// One stick axis from a drag of d pixels within a pad of radius r.
float StickAxis(int d, float fDeadZone, float r)
{
    float a = (float)std::abs(d);
    if (a < fDeadZone)
        return 0.0f;
    // With a dead zone of 8 and r = 142, a drag of 79 pixels gives 71 / 142 = 0.5, and one of -79
    // gives -0.5. Subtracting the dead zone makes the stick start from 0 at its edge instead of
    // jumping.
    float m = std::min(a - fDeadZone, r);
    return std::clamp(Sign((float)d) * m / r, -1.0f, 1.0f);
}

// A side of 0 becomes 1, because the positions are divided by it.
float ScreenSide(DWORD dwSide) { return dwSide ? (float)dwSide : 1.0f; }

// One pointer's share of a frame: edges, delta, inertia, press tick, positions.
void UpdatePointer(tagPOINTERSTATE& p, const tagRAWPOINTER& raw, const CInput& in, DWORD dwNow)
{
    p.bDown = raw.bDown ? 1 : 0;
    p.ptDelta = {0, 0};

    if (p.bDown) {
        // While the pointer is down, the velocity is that of the current frame alone, so holding
        // still before letting go leaves nothing to glide.
        p.vInertia = {0.0f, 0.0f};
    } else {
        // A long stall makes fFI large; the velocity must die, never flip sign.
        float fDecay = std::min(0.1f * fFI, 1.0f);
        DecayInertia(p.vInertia.x, p.vInertiaStop.x, fDecay);
        DecayInertia(p.vInertia.y, p.vInertiaStop.y, fDecay);
    }

    // A new press may land far from the last position, so no delta is taken until the pointer has
    // been down for a frame. The frame of the release still counts its last move.
    if (p.bWasDown) {
        p.ptDelta.x = DeadZoneDelta(raw.x - p.ptPos.x, in.fDeadZone);
        p.ptDelta.y = DeadZoneDelta(raw.y - p.ptPos.y, in.fDeadZone);
    }
    bool bMoved = p.ptDelta.x != 0 || p.ptDelta.y != 0;
    if (bMoved) {
        p.vInertia = {(float)p.ptDelta.x, (float)p.ptDelta.y};
        // Fixes where the glide ends: a move of 16 with a factor of 0.125 stops at 2. At fFI 1 a
        // tenth is lost per frame, so the 20th step reaches 1.95 and sets it to 0.
        p.vInertiaStop = {p.vInertia.x * in.fInertiaX, p.vInertia.y * in.fInertiaY};
    }

    if (p.bDown && !p.bWasDown) {
        p.ptPress = {raw.x, raw.y};
        p.dwPressTick = dwNow;
    }
    p.ptPos = {raw.x, raw.y};
    p.bReleased = !p.bDown && p.bWasDown;
    p.bPressed = p.bDown && !p.bWasDown;
    // Restarted while the pointer is up or moving, so the time since this tick tells how long the
    // pointer has been held still.
    if (!p.bDown || bMoved)
        p.dwPressTick = dwNow;

    float w = ScreenSide(OSEnv.dwWidth), h = ScreenSide(OSEnv.dwHeight);
    p.vPos = {p.ptPos.x / w, p.ptPos.y / h};
    p.vPress = {p.ptPress.x / w, p.ptPress.y / h};
}

bool IsDoubleTap(tagPOINTERSTATE& p, DWORD dwNow, DWORD dwWindow)
{
    if (!p.bPressed)
        return false;
    // The unsigned difference stays right when the tick counter wraps. Each press becomes the
    // start of the next window, so a quick third press counts as a double tap again.
    bool bDouble = p.dwLastPressTick != INPUT_NEVER && dwNow - p.dwLastPressTick <= dwWindow;
    p.dwLastPressTick = dwNow;
    return bDouble;
}

bool IsPadDown(BYTE b) { return b >= 32; }

DWORD CurrentTick() { return pTimer ? pTimer->dwTick : 0; }
} // namespace

CInput::CInput()
    : tagPOINTERSTATE(kPointerCleared), Pad(), pPad(&Pad), pPad2(&Pad), Keys(), dwKeysReserved(0), bKeysChanged(0),
      RawA(), RawB(), B(kPointerCleared), bDoubleTap(0), fZoom(1.0f), fZoomMin(1.0f), fZoomMax(2.0f),
      fZoomReserved(1.0f), rcPad(), fDeadZone(8.0f), fInertiaX(0.125f), fInertiaY(0.125f), Bindings()
{
    Reset();
}

int CInput::Reset()
{
    Pad = tagPADSTATE();
    pPad = pPad2 = &Pad;
    memset(Keys, 0, sizeof(Keys));
    bKeysChanged = 0;
    RawA = RawB = tagRAWPOINTER();
    static_cast<tagPOINTERSTATE&>(*this) = kPointerCleared;
    B = kPointerCleared;
    bDoubleTap = 0;
    fZoom = 1.0f;
    fZoomMin = 1.0f;
    fZoomMax = 2.0f;
    fZoomReserved = 1.0f;
    // The lower-left quarter of the screen.
    rcPad = {0, (int)(OSEnv.dwHeight / 2), (int)(OSEnv.dwWidth / 2), (int)OSEnv.dwHeight};
    fDeadZone = 8.0f;
    fInertiaX = 0.125f;
    fInertiaY = 0.125f;
    memcpy(Bindings, kDefaultBindings, sizeof(Bindings));
    return 1;
}

void CInput::SetAccel(float x, float y, float z) { Pad.vAccel = {x, y, z}; }

// Tests a given pad record, or the own pad for null; the pointers and keys are the current ones in
// either case.
DWORD CInput::IsActive(const tagPADSTATE* pRecord, DWORD dwTicks) const
{
    const tagPADSTATE& pad = pRecord ? *pRecord : Pad;
    bool bActive = bDown || B.bDown || bKeysChanged || pad.dwButtons || pad.fStickX != 0.0f ||
                   pad.fStickY != 0.0f || pad.vAccel.x != 0.0f || pad.vAccel.y != 0.0f || pad.vAccel.z != 0.0f;
    for (BYTE b : pad.Buttons)
        bActive = bActive || b;
    DWORD dwNow = CurrentTick();
    DWORD dwFlags = bActive ? (DWORD)INPUT_ACTIVE : 0;
    // With dwTicks 0 this is never true.
    if (dwNow - dwPressTick < dwTicks)
        dwFlags |= INPUT_RECENT;
    return dwFlags;
}

void CInput::Update()
{
    DWORD dwNow = CurrentTick();
    DWORD dwRate = pTimer ? pTimer->dwRate : 120;
    tagPOINTERSTATE& a = *this;

    UpdatePointer(a, RawA, *this, dwNow);
    UpdatePointer(B, RawB, *this, dwNow);

    // Both pointers' presses must record their tick, so no short-circuit.
    bool bDoubleA = IsDoubleTap(a, dwNow, dwRate / 4);
    bool bDoubleB = IsDoubleTap(B, dwNow, dwRate / 4);
    bDoubleTap = bDoubleA || bDoubleB;

    // Must follow both UpdatePointer calls, which compare bDown with the value of the frame
    // before.
    a.bWasDown = a.bDown;
    B.bWasDown = B.bDown;

    if (a.bDown)
        Pad.dwButtons |= PAD_POINTER_A;
    else
        Pad.dwButtons &= ~PAD_POINTER_A;
    // A bit counts as pressed only in the frame it appears: set now and clear in dwButtonsPrev,
    // among the low 16 bits.
    Pad.dwButtonsPressed = Pad.dwButtons & 0xFFFF & ~Pad.dwButtonsPrev;
    Pad.dwButtonsPrev = Pad.dwButtons;

    float x = 0.0f, y = 0.0f;
    // Only the place of the press has to lie in the pad, so a drag may leave it and still steer.
    // The right and bottom edges are outside.
    if (a.bDown && a.ptPress.x >= rcPad.left && a.ptPress.x < rcPad.right && a.ptPress.y >= rcPad.top &&
        a.ptPress.y < rcPad.bottom) {
        // The shorter side sets the radius: a pad of 400 by 300 gives 150 - 8 = 142, so full
        // deflection comes at a drag of 150 pixels.
        int s = std::min(rcPad.right - rcPad.left, rcPad.bottom - rcPad.top);
        // A pad of 16 pixels or less leaves no radius beyond the dead zone.
        float r = std::max(s * 0.5f - fDeadZone, 1.0f);
        x = StickAxis(a.ptPos.x - a.ptPress.x, fDeadZone, r);
        // Screen y grows downward while the stick's y is positive upward, hence the minus.
        y = -StickAxis(a.ptPos.y - a.ptPress.y, fDeadZone, r);
        if (Pad.dwPadFlags & PADF_SQUARE) {
            // Squaring loses the sign, so it is put back: -0.5 becomes -0.25.
            x = Sign(x) * x * x;
            y = Sign(y) * y * y;
        }
    }
    if (Pad.dwPadFlags & PADF_DEADZONE) {
        x = Sign(x) * RemapClamped(std::fabs(x), 0.25f, 1.0f, 0.0f, 1.0f);
        y = Sign(y) * RemapClamped(std::fabs(y), 0.25f, 1.0f, 0.0f, 1.0f);
    }
    Pad.fStickX = x;
    Pad.fStickY = y;

    Pad.vPad = {x, y, 0.0f};
    // The length is taken before normalizing and limited to 1. A full diagonal of (1, 1) measures
    // about 1.41, so the vector ends near (0.71, 0.71), while fStickX and fStickY stay at 1.
    float fLength = std::min(GetVec3Length(Pad.vPad), 1.0f);
    NormalizeVec3(Pad.vPad);
    Pad.vPad = {Pad.vPad.x * fLength, Pad.vPad.y * fLength, 0.0f};
    Pad.fPadLength = fLength;

    static const int kButtonBindings[8] = {
        BIND_BUTTON0, BIND_BUTTON0 + 1, BIND_BUTTON0 + 2, BIND_BUTTON0 + 3,
        BIND_BUTTON4, BIND_BUTTON5,     BIND_BUTTON6,     BIND_BUTTON7,
    };
    for (int i = 0; i < 8; ++i) {
        // A held key reads as 0xFF and a free one as 0. The mask keeps the index between 0 and
        // 255, whatever the binding holds.
        Pad.Buttons[i] = Keys[Bindings[kButtonBindings[i]] & 0xFF] ? 0xFF : 0;
        bool bNow = IsPadDown(Pad.Buttons[i]);
        Pad.ButtonsPressed[i] = bNow && !IsPadDown(Pad.ButtonsPrev[i]) ? 0xFF : 0;
        Pad.ButtonsPrev[i] = bNow ? 0xFF : 0;
    }

    // Keys drive the stick but not the pad vector built above.
    auto held = [this](DWORD dwScan, int iBinding) { return Keys[dwScan] || Keys[Bindings[iBinding] & 0xFF]; };
    // A held key replaces the value of the drag. The later test wins, so left and right together
    // give right, and up and down together give down.
    if (held(SCAN_LEFT, BIND_STICK_LEFT))
        Pad.fStickX = -1.0f;
    if (held(SCAN_RIGHT, BIND_STICK_RIGHT))
        Pad.fStickX = 1.0f;
    if (held(SCAN_UP, BIND_STICK_UP))
        Pad.fStickY = 1.0f;
    if (held(SCAN_DOWN, BIND_STICK_DOWN))
        Pad.fStickY = -1.0f;
}

// Several virtual keys can share one scan code: 17 and 162 both give 29. A key that is not in the
// table gives 0.
DWORD VirtualKeyToScanCode(DWORD dwVirtualKey)
{
    for (const BYTE* pair : kKeyTable)
        if (pair[1] == dwVirtualKey)
            return pair[0];
    return 0;
}
