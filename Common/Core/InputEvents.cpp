// The window layer's writers into the input state.
#include "Input.h"
#include "Window.h"

// The key's state byte, and for the key codes 1 to 3 the shell key states
// (1 pressed, 2 released).
static void SetKeyState(DWORD dwVirtualKey, BYTE bKeyState, DWORD dwShellState)
{
    if (pInput) {
        pInput->Keys[VirtualKeyToScanCode(dwVirtualKey)] = bKeyState;
        pInput->bKeysChanged = 1;
    }
    DWORD* shellKeys[] = {&OSEnv.dwBackKey, &OSEnv.dwSelectKey, &OSEnv.dwActionKey};
    if (dwVirtualKey >= 1 && dwVirtualKey <= 3)
        *shellKeys[dwVirtualKey - 1] = dwShellState;
}

void OnKeyDown(DWORD dwVirtualKey)
{
    SetKeyState(dwVirtualKey, KEY_DOWN, 1);
}

void OnKeyUp(DWORD dwVirtualKey)
{
    SetKeyState(dwVirtualKey, 0, 2);
}

void OnMouseWheel(float fNotches)
{
    if (!pInput)
        return;
    float zoom = pInput->fZoom + 0.1f * fNotches;
    if (zoom < pInput->fZoomMin)
        zoom = pInput->fZoomMin;
    if (zoom > pInput->fZoomMax)
        zoom = pInput->fZoomMax;
    pInput->fZoom = zoom;
}

// Down with one or two buttons, and then at the given position; up keeps
// the last position.
static void SetRawPointer(tagRAWPOINTER& raw, int iButtons, int x, int y)
{
    raw.bDown = iButtons == 1 || iButtons == 2;
    if (raw.bDown) {
        raw.x = x;
        raw.y = y;
    }
}

void SetPointer(int iButtonsA, int xA, int yA, int iButtonsB, int xB, int yB)
{
    if (!pInput)
        return;
    SetRawPointer(pInput->RawA, iButtonsA, xA, yA);
    SetRawPointer(pInput->RawB, iButtonsB, xB, yB);
}
