#pragma once
// SDL key codes to the Windows virtual keys the key table uses.
#include "Types.h"

// 0 for keys the engine has no virtual key for. Both Shifts give VK_SHIFT,
// both Ctrls VK_CONTROL, keypad Enter VK_RETURN.
DWORD SdlKeyToVirtualKey(int iSdlKeycode);
