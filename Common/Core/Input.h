#pragma once
// The input state: key bytes by scan code, two pointers (A: left button,
// B: right button) with their per-frame edges, drags, inertia and double
// taps, the zoom, and a virtual game pad. The window layer writes the raw
// fields; CInput::Update turns them into this frame's facts.
#include "MathLib.h"
#include "Types.h"

// Key state bytes.
constexpr BYTE KEY_DOWN = 128;

// Scan codes (set 1, extended keys + 128) that Update reads directly.
enum : DWORD {
    SCAN_UP = 200,
    SCAN_LEFT = 203,
    SCAN_RIGHT = 205,
    SCAN_DOWN = 208,
};

// Pad flags.
enum : DWORD {
    PADF_SQUARE = 0x1,   // square the stick values, keeping the sign
    PADF_DEADZONE = 0x2, // remap the stick through a 0.25 dead zone
};

// Button word bit for pointer A held down.
constexpr DWORD PAD_POINTER_A = 0x10000;

// IsActive result bits.
enum : DWORD {
    INPUT_ACTIVE = 0x1, // a pointer or key, or a pad value is in use
    INPUT_RECENT = 0x2, // the press tick is younger than the given ticks
};

// A last-press tick that no press has set yet.
constexpr DWORD INPUT_NEVER = 0xFFFFFFFF;

enum { INPUT_BINDINGS = 34 };

// Binding slots that Update reads.
enum {
    BIND_STICK_LEFT = 0,
    BIND_STICK_RIGHT = 1,
    BIND_STICK_UP = 2,
    BIND_STICK_DOWN = 3,
    BIND_BUTTON6 = 8,
    BIND_BUTTON7 = 9,
    BIND_BUTTON0 = 12, // buttons 0 to 3 follow in order
    BIND_BUTTON5 = 18,
    BIND_BUTTON4 = 19,
};

struct tagPADSTATE {
    DWORD dwReserved;
    DWORD dwButtons;        // PAD_POINTER_A and bits of other sources
    DWORD dwButtonsPressed; // low 16 bits that were not set in the previous frame
    DWORD dwButtonsPrev;
    BYTE Buttons[8];        // 0 or 0xFF
    BYTE ButtonsPressed[8]; // 0xFF in the frame a button goes down
    BYTE ButtonsPrev[8];
    float fStickX, fStickY; // -1..1, y up
    float fReserved[2];
    tagVECTOR3 vPad;        // the stick as a vector no longer than 1
    float fPadLength;
    tagVECTOR3 vAccel;
    DWORD dwPadFlags;       // PADF_*
};

// What the window layer writes: the button state and the position in pixels
// (kept while the pointer is up).
struct tagRAWPOINTER {
    DWORD bDown;
    int x, y;
};

// One pointer's per-frame facts.
struct tagPOINTERSTATE {
    DWORD bDown;
    DWORD bReleased; // up now, down in the previous frame: a tap end
    DWORD bPressed;  // down now, up in the previous frame
    DWORD bWasDown;
    DWORD dwPressTick;     // game-clock tick since which the pointer rests (or is up)
    DWORD dwLastPressTick; // for double taps; INPUT_NEVER before the first press
    tagPOINT ptPos;   // pixels
    tagPOINT ptPress; // where the current or last press began
    tagVECTOR2 vPos;    // ptPos over the screen size
    tagVECTOR2 vPress;
    tagPOINT ptDelta;      // this frame's drag, after the dead zone
    tagVECTOR2 vInertia;     // decaying drag velocity
    tagVECTOR2 vInertiaStop; // inertia at or under these magnitudes stops
};

// Pointer A's facts are the input state's own (pInput->bReleased, ptPress...);
// pointer B's are in B.
class CInput : public tagPOINTERSTATE {
public:
    CInput();
    ~CInput() {}

    int Reset();
    void Update();
    void SetAccel(float x, float y, float z);
    // INPUT_ACTIVE and INPUT_RECENT for the given pad record (the own pad when null).
    DWORD IsActive(const tagPADSTATE* pRecord, DWORD dwTicks) const;

    tagPADSTATE Pad;
    tagPADSTATE* pPad; // both point at Pad
    tagPADSTATE* pPad2;

    BYTE Keys[256]; // by scan code: KEY_DOWN or 0
    DWORD dwKeysReserved;
    DWORD bKeysChanged;

    tagRAWPOINTER RawA;
    tagRAWPOINTER RawB;

    tagPOINTERSTATE B;

    DWORD bDoubleTap; // a pointer was pressed again within a quarter second

    float fZoom;
    float fZoomMin;
    float fZoomMax;
    float fZoomReserved;

    tagRECT rcPad; // a press must start here (left and top inclusive) to drive the stick

    float fDeadZone;           // pixels
    float fInertiaX, fInertiaY; // stop thresholds as fractions of the last delta

    DWORD Bindings[INPUT_BINDINGS]; // scan codes

    CInput(const CInput&) = delete;
    CInput& operator=(const CInput&) = delete;
};

// Scan code of a virtual-key code (the codes the window layer hands over);
// 0 for a key without one.
DWORD VirtualKeyToScanCode(DWORD dwVirtualKey);
