// SDL events as the window procedure receives them, on the offscreen driver.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "LeakScope.h"
#include "SdlBackend.h"
#include "Window.h"

namespace {

// Gives each test its own SDL backend on the offscreen driver. SDL reads the driver name from the
// environment, so the variable is set before Init and put back after Shutdown.
class SdlMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = getenv("SDL_VIDEODRIVER");
        hadDriver = old != nullptr;
        // Copied into a string because the later setenv may invalidate the pointer that getenv
        // returned.
        oldDriver = old ? old : "";
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // Opened before the backend is made and closed after it is deleted, so the backend's whole
        // life falls inside the scope.
        leaks = std::make_unique<LibraryLeakScope>();
        sdl.reset(NewSdlBackend());
        ASSERT_NE(sdl, nullptr);
        ASSERT_TRUE(sdl->Init());
        SDL_StartTextInput();
    }

    void TearDown() override
    {
        // TearDown also runs when an ASSERT in SetUp has failed, so the backend may be null here.
        if (sdl)
            sdl->Shutdown();
        sdl.reset();
        leaks.reset();
        // A variable that was unset is removed again, which is not the same as setting it to an
        // empty string.
        if (hadDriver)
            setenv("SDL_VIDEODRIVER", oldDriver.c_str(), 1);
        else
            unsetenv("SDL_VIDEODRIVER");
    }

    // Drains the backend until it reports no more messages. One event can yield several, and none
    // may be left over for the next case.
    std::vector<tagOSMSG> Take()
    {
        std::vector<tagOSMSG> out;
        tagOSMSG msg;
        while (sdl->PeekMessage(&msg))
            out.push_back(msg);
        return out;
    }

    bool hadDriver = false;
    std::string oldDriver;
    std::unique_ptr<LibraryLeakScope> leaks;
    std::unique_ptr<CShellBackend> sdl;
};

// One text event becomes one WM_CHAR per UTF-16 unit. For the pair, 0x1F600 less 0x10000 is
// 0xF600: its upper ten bits 0x3D give 0xD83D and its lower ten 0x200 give 0xDE00.
TEST_F(SdlMessages, TypedTextArrivesAsUtf16Characters)
{
    struct Case {
        const char* text;
        std::vector<QWORD> units;
    } cases[] = {
        {"a", {'a'}},
        {"\xC3\xA9\xE2\x82\xAC", {0xE9, 0x20AC}},
        // Past 0xFFFF: a surrogate pair.
        {"x\xF0\x9F\x98\x80y", {'x', 0xD83D, 0xDE00, 'y'}},
        // The longest text one event holds.
        {"0123456789012345678901234567890", {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', '2', '3',
                                             '4', '5', '6', '7', '8', '9', '0', '1', '2', '3', '4', '5', '6', '7',
                                             '8', '9', '0'}},
    };
    for (const Case& c : cases) {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_TEXTINPUT;
        // The event's text field has 32 bytes, so 31 characters and the terminator fill it.
        SDL_strlcpy(e.text.text, c.text, sizeof(e.text.text));
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        std::vector<tagOSMSG> got = Take();
        ASSERT_EQ(got.size(), c.units.size()) << c.text;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].dwMessage, (DWORD)WM_CHAR) << c.text;
            EXPECT_EQ(got[i].wParam, c.units[i]) << c.text << " unit " << i;
        }
    }
}

// A flipped wheel reports its turns with the opposite sign, so y = 1 has to arrive as
// -WHEEL_DELTA.
TEST_F(SdlMessages, WheelTurnsCarrySignedNotchesInTheHighWord)
{
    struct Case {
        int y;
        Uint32 direction;
        int16_t delta;
    } cases[] = {
        {1, SDL_MOUSEWHEEL_NORMAL, WHEEL_DELTA},
        {-2, SDL_MOUSEWHEEL_NORMAL, -2 * WHEEL_DELTA},
        {1, SDL_MOUSEWHEEL_FLIPPED, -WHEEL_DELTA},
    };
    for (const Case& c : cases) {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = c.y;
        e.wheel.direction = c.direction;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        std::vector<tagOSMSG> got = Take();
        ASSERT_EQ(got.size(), 1u) << c.y;
        EXPECT_EQ(got[0].dwMessage, (DWORD)WM_MOUSEWHEEL);
        EXPECT_EQ(got[0].wParam & 0xFFFF, 0u);
        // The cast to 16 bits brings the sign back: two notches down are -240, held in the high
        // word as 0xFF10.
        EXPECT_EQ((int16_t)(got[0].wParam >> 16), c.delta) << c.y;
    }
}

} // namespace
