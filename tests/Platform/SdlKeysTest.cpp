/*
 * Takes SDL key codes through both mapping steps, first to a virtual key and then to a scan code,
 * with the result of the first call fed into the second.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "SdlKeys.h"
#include "Input.h"
#include "Window.h"

// Left and right modifiers share one virtual key, so the side is lost. A scan code of 0 marks a
// key without one: VK_CAPITAL has none, and SDLK_MENU has no virtual key either.
TEST(SdlKeys, KeysReachTheScanCodesOfTheKeyTable)
{
    struct Case {
        int sdl;
        DWORD vk;
        DWORD scan;
    } cases[] = {
        {SDLK_RETURN, VK_RETURN, 28},  {SDLK_KP_ENTER, VK_RETURN, 28}, {SDLK_LCTRL, VK_CONTROL, 29},
        {SDLK_RCTRL, VK_CONTROL, 29},  {SDLK_LSHIFT, VK_SHIFT, 42},    {SDLK_RSHIFT, VK_SHIFT, 42},
        {SDLK_ESCAPE, VK_ESCAPE, 1},   {SDLK_a, 'A', 30},              {SDLK_z, 'Z', 44},
        {SDLK_1, '1', 2},              {SDLK_F4, VK_F4, 62},           {SDLK_F12, VK_F1 + 11, 88},
        {SDLK_KP_7, VK_NUMPAD0 + 7, 71}, {SDLK_KP_0, VK_NUMPAD0, 82},  {SDLK_KP_DIVIDE, VK_DIVIDE, 181},
        {SDLK_LEFT, VK_LEFT, 203},     {SDLK_PAGEDOWN, VK_NEXT, 209},  {SDLK_MINUS, VK_OEM_MINUS, 12},
        {SDLK_LEFTBRACKET, VK_OEM_4, 26}, {SDLK_BACKQUOTE, VK_OEM_3, 41}, {SDLK_LALT, VK_MENU, 0},
        {SDLK_CAPSLOCK, VK_CAPITAL, 0}, {SDLK_MENU, 0, 0},
    };
    for (const Case& c : cases) {
        DWORD vk = SdlKeyToVirtualKey(c.sdl);
        EXPECT_EQ(vk, c.vk) << SDL_GetKeyName(c.sdl);
        EXPECT_EQ(VirtualKeyToScanCode(vk), c.scan) << SDL_GetKeyName(c.sdl);
    }
}
