/*
 * Feeds window messages to the engine and checks what they change in the shell's init data, the
 * input state and OSEnv. Send delivers a message straight away, while backend.Queue leaves it for
 * PumpMessages or for a call that handles messages as it waits. Some effects need a further pump,
 * since pending keys and pointer data first rest in the init data and are handed on from there.
 * The later tests cover message boxes, links, mail, child programs and threads, with the backend
 * recording the calls made to it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "HostPaths.h"
#include "Input.h"
#include "LifecycleFixture.h"
#include "PVRShell.h"
#include "RenderState.h"
#include "Window.h"

namespace {
// Packs a position as mouse and size messages carry it, x in the low word and y in the high one.
// Both must fit in 16 signed bits.
int64_t At(int x, int y)
{
    // The cast through WORD stops a negative x from spilling into y: At(-40, 100) gives
    // 0x0064FFD8.
    return (int64_t)(((DWORD)(WORD)(int16_t)y << 16) | (DWORD)(WORD)(int16_t)x);
}

// Puts the signed turn in the high word: -3 notches are -360, which gives 0xFE980000.
QWORD Wheel(int notches)
{
    return (QWORD)((DWORD)(WORD)(int16_t)(notches * WHEEL_DELTA) << 16);
}

// A global, because the box takes a plain function pointer that cannot capture anything.
int lastResult;
void KeepResult(int iResult)
{
    lastResult = iResult;
}

// Starts the engine for every test and borrows the application's init data, which the test does
// not own. The calls recorded during the start are dropped, but the backend still knows the
// window's size and position.
class Window : public LifecycleTest {
protected:
    void SetUp() override
    {
        LifecycleTest::SetUp();
        StartEngine();
        init = app.m_pShellInit;
        backend.ClearCalls();
    }
    tagSHELLINIT* init = nullptr;
};
} // namespace

// With the frame the window is 1144 + 8 = 1152 wide and 640 + 28 = 668 high. The client area
// therefore begins at 4 + 384 = 388 across and 24 + 206 = 230 down.
TEST_F(Window, WindowedPlacementIsCentredWithTheClientSize)
{
    // 1280x720 asked for: the game's 1144x640 client, 4/24/4/4 frame,
    // centred on 1920x1080.
    EXPECT_EQ(backend.iWidth, 1144);
    EXPECT_EQ(backend.iHeight, 640);
    EXPECT_EQ(backend.iX, 4 + (1920 - 1152) / 2);
    EXPECT_EQ(backend.iY, 24 + (1080 - 668) / 2);
    EXPECT_TRUE(backend.bBordered);
    EXPECT_STREQ(backend.szTitle, "TBKN");
}

// Changing the mode takes two steps: ChooseWindowMode sets the size in AppInfo and tells whether
// it is full screen, then ApplyWindowMode moves the window to match.
TEST_F(Window, FullScreenIsABorderlessWindowOfTheDisplay)
{
    OSEnv.bFullscreen = 1;
    EXPECT_TRUE(ChooseWindowMode(nullptr));
    EXPECT_EQ(AppInfo.dwWidth, 1920u);
    EXPECT_EQ(AppInfo.dwHeight, 1080u);
    ApplyWindowMode(nullptr);
    EXPECT_FALSE(backend.bBordered);
    EXPECT_TRUE(backend.Called("place 0,0 1920x1080"));

    // Back to the window: the remembered windowed size returns.
    OSEnv.bFullscreen = 0;
    EXPECT_FALSE(ChooseWindowMode(nullptr));
    // The size that returns is the 1280x720 asked for, not the 1144x640 the game had made of it.
    EXPECT_EQ(AppInfo.dwWidth, 1280u);
    EXPECT_EQ(AppInfo.dwHeight, 720u);
    ApplyWindowMode(nullptr);
    EXPECT_TRUE(backend.bBordered);
    EXPECT_EQ(backend.iWidth, 1280);
}

// 800 by 1000 is higher than wide, so it counts as portrait with an aspect of 0.8. A message with
// a zero side is dropped whole, which keeps the aspect usable.
TEST_F(Window, SizeMessagesResizeAndAZeroSideIsIgnored)
{
    Send(WM_SIZE, 0, At(800, 1000));
    EXPECT_EQ(OSEnv.dwWidth, 800u);
    EXPECT_EQ(OSEnv.dwHeight, 1000u);
    EXPECT_EQ(OSEnv.bPortrait, 1u);
    EXPECT_FLOAT_EQ(OSEnv.fAspect, 0.8f);
    Send(WM_SIZE, 0, At(0, 600));
    EXPECT_EQ(OSEnv.dwWidth, 800u);
    EXPECT_FLOAT_EQ(OSEnv.fAspect, 0.8f);
}

// A key press feeds two separate records: one pending shell key, set by a first press, and a set
// of bits for the keys now held.
TEST_F(Window, ShellKeysAndKeyBits)
{
    struct Case {
        DWORD msg;
        DWORD vk;
        int64_t l;
        DWORD pending;
    } cases[] = {
        {WM_KEYDOWN, VK_ESCAPE, 0, SHELLKEY_QUIT},
        {WM_KEYDOWN, VK_TAB, 0, SHELLKEY_SELECT},
        {WM_KEYDOWN, '1', 0, SHELLKEY_1},
        {WM_KEYDOWN, '2', 0, SHELLKEY_2},
        {WM_KEYDOWN, VK_LEFT, 0, SHELLKEY_LEFT},
        {WM_KEYDOWN, VK_DOWN, 0, SHELLKEY_DOWN},
        {WM_SYSKEYDOWN, VK_RETURN, KEYMSG_ALT, SHELLKEY_ACTION},
        {WM_SYSKEYDOWN, VK_RETURN, 0, SHELLKEY_NONE},
        // A held key repeats: no new shell key.
        {WM_KEYDOWN, VK_ESCAPE, KEYMSG_REPEAT, SHELLKEY_NONE},
        {WM_SYSKEYDOWN, VK_RETURN, KEYMSG_ALT | KEYMSG_REPEAT, SHELLKEY_NONE},
        {WM_KEYDOWN, 'A', 0, SHELLKEY_NONE},
    };
    for (const Case& c : cases) {
        // Cleared for each case, as a key left pending by the last one would hide that no new key
        // was set.
        init->dwPendingKey = SHELLKEY_NONE;
        Send(c.msg, c.vk, c.l);
        EXPECT_EQ(init->dwPendingKey, c.pending) << "key " << c.vk;
    }

    init->dwKeyButtons = 0;
    Send(WM_KEYDOWN, VK_RETURN);
    Send(WM_KEYDOWN, VK_UP);
    Send(WM_KEYDOWN, 'W');
    EXPECT_EQ(init->dwKeyButtons, (DWORD)(KEYBTN_ENTER | KEYBTN_UP | KEYBTN_W));
    // Letting go of one key clears its own bit and leaves the other held keys alone.
    Send(WM_KEYUP, VK_UP);
    EXPECT_EQ(init->dwKeyButtons, (DWORD)(KEYBTN_ENTER | KEYBTN_W));
}

TEST_F(Window, PendingShellKeysReachTheEngineStates)
{
    // Without these callbacks no game step runs through them, so the states checked below come
    // from the pump.
    OSEnv.pfnUpdate = nullptr;
    OSEnv.pfnRender = nullptr;
    backend.Queue(WM_KEYDOWN, VK_ESCAPE);
    app.PumpMessages();
    EXPECT_EQ(OSEnv.dwBackKey, 1u);
    // The pump takes the pending key, so one press reaches the engine once.
    EXPECT_EQ(init->dwPendingKey, (DWORD)SHELLKEY_NONE);
    backend.Queue(WM_SYSKEYDOWN, VK_RETURN, KEYMSG_ALT);
    app.PumpMessages();
    EXPECT_EQ(OSEnv.bShellAction, 1u);
    backend.Queue(WM_KEYDOWN, VK_TAB);
    app.PumpMessages();
    EXPECT_EQ(OSEnv.dwSelectKey, 1u);
}

TEST_F(Window, KeysSetTheirScanCodeStates)
{
    Send(WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(pInput->Keys[28], KEY_DOWN);
    EXPECT_EQ(pInput->Keys[156], 0);
    EXPECT_EQ(pInput->bKeysChanged, 1u);
    Send(WM_KEYUP, VK_RETURN);
    EXPECT_EQ(pInput->Keys[28], 0);
    Send(WM_KEYDOWN, VK_CONTROL);
    EXPECT_EQ(pInput->Keys[29], KEY_DOWN);
}

TEST_F(Window, F4AsksForAScreenshot)
{
    // Set to 0 first so that an old request cannot pass the test, and again at the end so that
    // none is left behind.
    RenderState.bScreenshot = 0;
    Send(WM_KEYDOWN, VK_F4);
    EXPECT_EQ(RenderState.bScreenshot, 1u);
    RenderState.bScreenshot = 0;
}

// One notch is worth 0.1 and the zoom stays between 1 and 2: 1.5 less three notches gives 1.2,
// while 1.95 plus two would be 2.15 and stops at 2.
TEST_F(Window, WheelZoomClamps)
{
    struct Case {
        float start;
        int notches;
        float expect;
    } cases[] = {{1.0f, 1, 1.1f}, {2.0f, 1, 2.0f}, {1.0f, -1, 1.0f}, {1.5f, -3, 1.2f}, {1.95f, 2, 2.0f}};
    for (const Case& c : cases) {
        pInput->fZoom = c.start;
        Send(WM_MOUSEWHEEL, Wheel(c.notches));
        EXPECT_NEAR(pInput->fZoom, c.expect, 1e-5) << c.start << " + " << c.notches;
        // The pointer keeps the full turn of the last message, even where the zoom was clamped. It
        // is replaced and not summed from case to case.
        EXPECT_FLOAT_EQ(init->Pointer.fWheel, (float)c.notches);
    }
}

// The init data holds fractions of the client area, 572 / 1144 = 0.5 and 160 / 640 = 0.25, whereas
// the input state gets whole pixels.
TEST_F(Window, PointerPositionsAreNormalisedToTheClientArea)
{
    Send(WM_MOUSEMOVE, 0, At(572, 160)); // of 1144x640
    EXPECT_FLOAT_EQ(init->Pointer.fX, 0.5f);
    EXPECT_FLOAT_EQ(init->Pointer.fY, 0.25f);
    EXPECT_EQ(init->Pointer.bInside, 1u);

    // The next frame hands the left button and position to the input state.
    Send(WM_LBUTTONDOWN, 0, At(286, 320));
    app.PumpMessages();
    EXPECT_EQ(pInput->RawA.bDown, 1u);
    EXPECT_EQ(pInput->RawA.x, 286);
    EXPECT_EQ(pInput->RawA.y, 320);
    EXPECT_EQ(pInput->RawB.bDown, 0u);
    Send(WM_LBUTTONUP, 0, At(286, 320));
    app.PumpMessages();
    EXPECT_EQ(pInput->RawA.bDown, 0u);
    // The release clears the button but leaves the last position in place.
    EXPECT_EQ(pInput->RawA.x, 286);
}

// A press captures the mouse, so moves beyond the edge still arrive. Such positions are not
// clamped: -40 / 1144 is about -0.035.
TEST_F(Window, ADragReleasedOutsideLetsGoOfThePointer)
{
    Send(WM_LBUTTONDOWN, 0, At(100, 100));
    EXPECT_TRUE(backend.bCaptured);
    EXPECT_EQ(init->Pointer.dwButtons, (DWORD)PTRBTN_LEFT);

    // Outside with the button down: still captured, no longer inside.
    Send(WM_MOUSEMOVE, 0, At(-40, 100));
    EXPECT_TRUE(backend.bCaptured);
    EXPECT_EQ(init->Pointer.bInside, 0u);
    EXPECT_LT(init->Pointer.fX, 0.0f);

    // With the pointer already outside, the release itself ends the capture; no further move is
    // needed.
    Send(WM_LBUTTONUP, 0, At(-40, 100));
    EXPECT_FALSE(backend.bCaptured);
    EXPECT_EQ(init->Pointer.dwButtons, 0u);
    EXPECT_EQ(init->Pointer.bInside, 0u);
}

TEST_F(Window, AReleaseInsideKeepsThePointerInside)
{
    Send(WM_RBUTTONDOWN, 0, At(10, 10));
    Send(WM_RBUTTONUP, 0, At(10, 10));
    EXPECT_EQ(init->Pointer.bInside, 1u);
    EXPECT_TRUE(backend.bCaptured); // let go of only when it leaves
    // 5000 lies beyond the 1144 wide client area, and with no button held this move ends the
    // capture.
    Send(WM_MOUSEMOVE, 0, At(5000, 10));
    EXPECT_FALSE(backend.bCaptured);
}

// The request is noted in the shell and in the engine, and RenderScene answers false from then on.
TEST_F(Window, CloseRequestsQuit)
{
    Send(WM_CLOSE);
    EXPECT_EQ(init->bQuit, 1);
    EXPECT_EQ(OSEnv.bQuit, 1u);
    EXPECT_EQ(OSEnv.bBackQuits, 1u);
    EXPECT_FALSE(app.RenderScene());
}

TEST_F(Window, FocusByte)
{
    Send(WM_KILLFOCUS);
    EXPECT_EQ(init->bHasFocus, 0);
    Send(WM_SETFOCUS);
    EXPECT_EQ(init->bHasFocus, 1);
}

// Only the agreeing answer of a box gives 1: yes for kind 1 and OK for kind 2. A box of kind 0
// gives 0 whatever is answered, and so does a failed one.
TEST_F(Window, BoxAnswersMapToTheEngineResult)
{
    struct Case {
        int buttons;
        int answer;
        int result;
    } cases[] = {
        {0, BOXANSWER_OK, 0},     {0, BOXANSWER_FAILED, 0}, {1, BOXANSWER_YES, 1},   {1, BOXANSWER_NO, 0},
        {1, BOXANSWER_NONE, 0},   {2, BOXANSWER_OK, 1},     {2, BOXANSWER_CANCEL, 0}, {2, BOXANSWER_FAILED, 0},
    };
    for (const Case& c : cases) {
        OSEnv.bFullscreen = 1;
        // No answer maps to -7, so this value would remain if the callback were not called.
        lastResult = -7;
        // The answer has to wait in the backend, as the result is already set when the call
        // returns.
        backend.QueueBoxAnswer(c.answer);
        ShowSystemMessageBox("Question?", 2, c.buttons, KeepResult);
        EXPECT_EQ(OSEnv.iBoxResult, c.result) << c.buttons << "/" << c.answer;
        EXPECT_EQ(lastResult, c.result) << c.buttons << "/" << c.answer;
        EXPECT_EQ(OSEnv.pfnBoxResult, KeepResult);
        EXPECT_EQ(OSEnv.bFullscreenActive, 1u);
        EXPECT_EQ(backend.iLastBoxKind, 2);
        EXPECT_STREQ(backend.szLastBoxTitle, "TBKN");
    }
    OSEnv.bFullscreen = 0;
}

// The scheme decides, in upper or lower case. Local paths and other schemes do not reach the
// backend.
TEST_F(Window, OnlyLinksAreOpened)
{
    struct Case {
        const char* url;
        bool opened;
    } cases[] = {
        {"http://example.com/", true}, {"HTTPS://example.com/x?y=1", true}, {"mailto:a@b.example", true},
        {"file:///etc/passwd", false}, {"/usr/bin/xterm", false},            {"javascript:alert(1)", false},
        {"", false},
    };
    for (const Case& c : cases) {
        backend.ClearCalls();
        OpenUrl(c.url);
        EXPECT_EQ(backend.Called((std::string("url ") + c.url).c_str()), c.opened) << c.url;
    }
}

// Every field is encoded as a mailto URL needs it, so that no "&", "#", "%"
// or "?" in them starts another field or ends the URL.
TEST_F(Window, SendMailEncodesEachField)
{
    // Text is escaped byte by byte, so one accented letter in UTF-8 becomes two escapes, %C3%A9.
    // The "@" of the address stays plain.
    struct {
        const char* address;
        const char* subject;
        const char* body;
        const char* url;
    } cases[] = {
        {"help@example.com", "Hi", "a\r\nb", "mailto:help@example.com?subject=Hi&body=a%0D%0Ab"},
        {"help@example.com", "Level 3 & more", "50% done #2 &cc=x ?",
         "mailto:help@example.com?subject=Level%203%20%26%20more&body=50%25%20done%20%232%20%26cc%3Dx%20%3F"},
        {"a&b@example.com?cc=c", "\xC3\xA9t\xC3\xA9", "", "mailto:a%26b@example.com%3Fcc%3Dc?subject=%C3%A9t%C3%A9&body="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        backend.ClearCalls();
        EXPECT_TRUE(SendMail(c.address, c.subject, c.body));
        EXPECT_TRUE(backend.Called((std::string("url ") + c.url).c_str())) << backend.Calls();
    }

    // A long body is cut on a whole escape; a subject that cannot fit fails.
    std::string body(5000, '%');
    // Each "%" grows to three characters, so the body alone would take 15000.
    backend.ClearCalls();
    EXPECT_TRUE(SendMail("a@b", "s", body.c_str()));
    std::string url = backend.szLastUrl;
    ASSERT_EQ(url.rfind("mailto:a@b?subject=s&body=%25", 0), 0u) << url;
    EXPECT_GT(url.size(), 4000u);
    // The URL ends with a complete "%25"; a cut inside an escape would leave a broken one.
    EXPECT_EQ(url.substr(url.size() - 3), "%25");
    backend.ClearCalls();
    // Only the body may be shortened. When the subject does not fit, no URL is opened at all.
    EXPECT_FALSE(SendMail("a@b", std::string(5000, 's').c_str(), "x"));
    EXPECT_FALSE(backend.Called("url mailto:a@b?subject=sss"));
}

// A bare program name gets the program folder in front, while an absolute path is kept. The window
// is hidden for the child's run and shown again afterwards, even if the child could not start.
TEST_F(Window, ChildProgramsRunFromTheProgramFolderWithoutAShell)
{
    EXPECT_TRUE(RunChildProgram("/bin/sh", "-c true"));
    EXPECT_STREQ(OSEnv.szChildCmdLine, "/bin/sh -c true");
    EXPECT_TRUE(backend.Called("hide"));
    EXPECT_TRUE(backend.Called("show"));
    EXPECT_TRUE(backend.bShown);

    backend.ClearCalls();
    EXPECT_FALSE(RunChildProgram("no-such-program", "-child=1"));
    EXPECT_EQ(std::string(OSEnv.szChildCmdLine), std::string(GetProgramDir()) + "no-such-program -child=1");
    EXPECT_TRUE(backend.bShown);

    // Arguments are not read by a shell.
    std::string marker = tmp.File("marker");
    EXPECT_TRUE(RunChildProgram("/bin/echo", ("; touch " + marker).c_str()));
    EXPECT_FALSE(tmp.Exists("marker"));
}

// The focus loss is still queued when the child starts, so the engine can be paused only by
// messages handled during the wait.
TEST_F(Window, MessagesKeepFlowingWhileAChildRuns)
{
    backend.Queue(WM_KILLFOCUS);
    EXPECT_TRUE(RunChildProgram("/bin/sleep", "0.2"));
    EXPECT_EQ(OSEnv.bPaused, 1u);
}

// The thread's function captures nothing, so what it shares with the test is static, and the flag
// is atomic because two threads use it.
TEST_F(Window, ThreadsStart)
{
    static std::atomic<int> ran{0};
    static int seven = 7;
    void* h = StartThread([](void* p) -> DWORD { ran = *(int*)p; return 0; }, &seven);
    EXPECT_NE(h, nullptr);
    // Waits for the thread for about a second at least, and stops as soon as it has run.
    for (int i = 0; i < 500 && ran == 0; ++i)
        SleepMs(2);
    EXPECT_EQ(ran, 7);
}
