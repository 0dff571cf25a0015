/*
 * Drives a real start of the engine against the scripted back-end and checks what is left in
 * OSEnv, the singletons and the recorded back-end calls. A test usually calls StartEngine,
 * installs its own update or render callback, then sends window messages, ticks a frame or runs a
 * modal loop. Those callbacks are plain function pointers without a context, so they report
 * through counters and lists at file level. Cases that end the process, or that give up its
 * rights, run in a child process.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <grp.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "GameFlow.h"
#include "IniFile.h"
#include "Input.h"
#include "LifecycleFixture.h"
#include "Log.h"
#include "Memory.h"
#include "MessageBox.h"
#include "RenderState.h"
#include "Renderer.h"
#include "StringUtil.h"
#include "SoundManager.h"
#include "TextLines.h"
#include "Timer.h"
#include "Window.h"

namespace {
std::vector<std::string> shown;
int nUpdates;

// Formats its arguments as printf does, so a stray percent sign handed over as the format would
// show up in the recorded text. Longer texts are cut at 1023 characters.
void RecordMessage(const char* szFormat, ...)
{
    va_list args;
    va_start(args, szFormat);
    char text[1024];
    vsnprintf(text, sizeof(text), szFormat, args);
    va_end(args);
    shown.push_back(text);
}

void CountUpdate()
{
    ++nUpdates;
}

// The file-level results outlive a single test, so they are cleared before each one; the counters
// declared further down are cleared by the tests that use them.
class Lifecycle : public LifecycleTest {
protected:
    void SetUp() override
    {
        LifecycleTest::SetUp();
        shown.clear();
        nUpdates = 0;
    }
};
} // namespace

TEST_F(Lifecycle, StartCreatesEverySingletonAndShutdownReleasesThem)
{
    StartEngine();
    EXPECT_NE(pLog, nullptr);
    EXPECT_NE(pTimer, nullptr);
    EXPECT_NE(pFile, nullptr);
    EXPECT_NE(pConfig, nullptr);
    EXPECT_NE(pSceneIni, nullptr);
    EXPECT_NE(pSpareIni, nullptr);
    EXPECT_NE(pInput, nullptr);
    EXPECT_NE(pSoundManager, nullptr);
    for (CWMFile* p : pMusicPlayer)
        EXPECT_NE(p, nullptr);
    EXPECT_NE(pCameraSet, nullptr);
    EXPECT_NE(pSequence, nullptr);
    EXPECT_NE(pCollisionManager, nullptr);
    EXPECT_NE(pSky, nullptr);
    EXPECT_NE(pTerrain, nullptr);
    EXPECT_EQ(OSEnv.pfnUpdate, UpdateGame);
    EXPECT_EQ(OSEnv.pfnRender, RenderGame);
    EXPECT_EQ(OSEnv.bGameStarted, 1u);
    EXPECT_STREQ(OSEnv.szAIIni, "Data/Ini/AI.ini");
    EXPECT_TRUE(backend.Called("arrow cursor"));
    std::string logPath = OSEnv.szLogPath;
    EXPECT_EQ(logPath, std::string(OSEnv.szLocalDir) + "TBKN.log.txt");

    ShutdownEngine();
    EXPECT_EQ(OSEnv.bInitialized, 0u);
    EXPECT_EQ(OSEnv.bGameStarted, 0u);
    // The casts give pointers of different classes one type, which a braced list in a range loop
    // needs.
    for (void* p : {(void*)pLog, (void*)pFile, (void*)pTimer, (void*)pInput, (void*)pSoundManager,
                    (void*)pMusicPlayer[0], (void*)pMusicPlayer[1], (void*)pMusicPlayer[2], (void*)pCameraSet,
                    (void*)pSequence, (void*)pCollisionManager, (void*)pSky, (void*)pTerrain, (void*)pConfig,
                    (void*)pSceneIni, (void*)pSpareIni, (void*)pTexts})
        EXPECT_EQ(p, nullptr);

    // The log holds this run in start-up order and ends with its closing line.
    // What was found before it existed follows its first line: here, that
    // there is no manifest.
    std::vector<std::string> lines = TextLines(ReadWholeFile(logPath));
    // The indexing below needs this many: two lines are erased and ten prefixes are compared, 12 -
    // 2 = 10. It is an ASSERT because a shorter log would be read past its end.
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[1], "No manifest TBKN/Droid/AndroidManifest.xml: the built-in values apply");
    EXPECT_EQ(lines[2], "The manifest gives no Platform value: the platform flags stay 0x00000000");
    lines.erase(lines.begin() + 1, lines.begin() + 3);
    std::string files = std::string("CXFile::CXFile(, ") + AppInfo.szAssetDir + "Data.zip)";
    std::string expected[] = {"--- Log started on", "KEVA built on", "", "", "SDK: 9, Emulator, ", "", "Platform: Mobile Emulator",
                              "DIP switch is 0x00000000", "Local dir is " + std::string(OSEnv.szLocalDir), files};
    // rfind with position 0 matches only at the start of the line, so this is a prefix test. An
    // empty entry accepts whatever its line holds.
    for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i)
        EXPECT_EQ(lines[i].rfind(expected[i], 0), 0u) << "line " << i << ": " << lines[i];
    EXPECT_NE(lines[5].find("CPU core(s)"), std::string::npos);
    EXPECT_EQ(lines.back().rfind("--- Log stopped on", 0), 0u);
}

// A second start must keep the existing objects, and a second shutdown must cope with pointers
// that are already null. The fixture relies on the latter, since its TearDown shuts down once
// more.
TEST_F(Lifecycle, StartAndShutdownRunOnce)
{
    StartEngine();
    CLog* log = pLog;
    InitEngine();
    EXPECT_EQ(pLog, log);
    ShutdownEngine();
    ShutdownEngine();
    EXPECT_EQ(pLog, nullptr);
}

TEST_F(Lifecycle, FatalErrorShowsAnErrorBoxAndQuits)
{
    StartEngine();
    // Queued before the call, because ShowFatalError returns only after the box is answered. The
    // OK answer arrives as result 0 below.
    backend.QueueBoxAnswer(BOXANSWER_OK);
    ShowFatalError("Critical error during initialization, application has to quit!", 1);
    EXPECT_TRUE(backend.Called("box 3 0 Critical error during initialization, application has to quit!"));
    EXPECT_STREQ(backend.szLastBoxTitle, "TBKN");
    EXPECT_EQ(OSEnv.bQuit, 1u);
    EXPECT_EQ(OSEnv.iBoxResult, 0);
    // The loop ended at once: the game's callbacks are back and nothing ran.
    EXPECT_EQ(OSEnv.pfnUpdate, UpdateGame);
    EXPECT_FALSE(app.RenderScene());
}

TEST_F(Lifecycle, FatalErrorWithoutAModalBoxIsTheOnScreenMessage)
{
    StartEngine();
    OSEnv.pfnOnScreenMessage = RecordMessage;
    // The percent sign is the point: used as a format, "% f" would be a floating-point conversion
    // with no argument behind it. The text has to come out unchanged.
    ShowFatalError("disk 100% full", 0);
    EXPECT_EQ(shown, std::vector<std::string>{"disk 100% full"});
    EXPECT_EQ(OSEnv.bQuit, 0u);
}

TEST_F(Lifecycle, PauseAndResume)
{
    StartEngine();
    OSEnv.pfnUpdate = nullptr; // the engine's side only: no game answers the pause
    // State 5 moves to 32 when the focus goes, while 32, 33 and 36 stay as they are but still stop
    // the clock and the audio. With bNoPause set, neither the state nor the pause flags change.
    struct Case {
        DWORD state;
        bool noPause;
        DWORD pausedState; // after the focus loss
        bool paused;
    } cases[] = {
        {5, false, 32, true},
        {36, false, 36, true},
        {32, false, 32, true},
        {33, false, 33, true},
        {5, true, 5, false},
    };
    for (const Case& c : cases) {
        OSEnv.dwState = c.state;
        // Cleared for each case, so that a 5 remembered by an earlier one cannot satisfy the check
        // below.
        OSEnv.dwPausedState = 0;
        OSEnv.bNoPause = c.noPause;
        Send(WM_KILLFOCUS);
        EXPECT_EQ(OSEnv.dwState, c.pausedState) << "from state " << c.state;
        EXPECT_EQ(OSEnv.bPaused != 0, c.paused) << "from state " << c.state;
        EXPECT_EQ(OSEnv.bPausedAudio != 0, c.paused) << "from state " << c.state;
        EXPECT_EQ(pTimer->bPaused != 0, c.paused) << "from state " << c.state;
        if (c.pausedState == 32 && c.state != 32) {
            EXPECT_EQ(OSEnv.dwPausedState, c.state);
        }
        Send(WM_SETFOCUS);
        EXPECT_EQ(OSEnv.bPaused, 0u);
        EXPECT_EQ(pTimer->bPaused, 0u);
        OSEnv.bNoPause = 0;
    }
}

// The first loss moves 5 to 32 and remembers 5. The second finds 33 and must not store it over the
// 5, or the resume would lead back into the pause instead of the game.
TEST_F(Lifecycle, FocusLostTwiceKeepsTheFirstRememberedState)
{
    StartEngine();
    OSEnv.dwState = 5;
    Send(WM_KILLFOCUS);
    OSEnv.dwState = 33; // the game answered the pause
    Send(WM_KILLFOCUS);
    EXPECT_EQ(OSEnv.dwState, 33u);
    EXPECT_EQ(OSEnv.dwPausedState, 5u);

    // Regaining the focus turns 33 into 34; the next frame restores 5.
    pTimer->dwTick = 777;
    Send(WM_SETFOCUS);
    EXPECT_EQ(OSEnv.dwState, 34u);
    // Without game callbacks, the change from 34 to 5 can come only from the engine's own part of
    // the frame.
    OSEnv.pfnUpdate = nullptr;
    OSEnv.pfnRender = nullptr;
    TickFrame();
    EXPECT_EQ(OSEnv.dwState, 5u);
    // The restored state is stamped with the tick set above, so its time counts from the resume
    // and not from before the pause.
    EXPECT_EQ(OSEnv.dwStateTime, 777u);
    EXPECT_EQ(OSEnv.dwLastState, 5u);
}

TEST_F(Lifecycle, FocusLossTicksTheGameOnlyOnceItRunsAndNotFromABox)
{
    StartEngine();
    OSEnv.pfnUpdate = CountUpdate;
    OSEnv.pfnRender = nullptr;

    OSEnv.bGameStarted = 0;
    Send(WM_KILLFOCUS);
    EXPECT_EQ(nUpdates, 0);
    Send(WM_SETFOCUS);

    // Once the game runs, losing the focus gives it exactly one update in which to answer the
    // pause.
    OSEnv.bGameStarted = 1;
    Send(WM_KILLFOCUS);
    EXPECT_EQ(nUpdates, 1);
    Send(WM_SETFOCUS);

    // A focus change that arrives while a system box is up.
    backend.pfnOnBox = [] { DispatchShellMessage(tagOSMSG{WM_KILLFOCUS, 0, 0}); };
    backend.QueueBoxAnswer(BOXANSWER_OK);
    ShowSystemMessageBox("text", 0, 0, nullptr);
    // The pause itself still takes effect under a box; only the extra update is held back, so the
    // count stays at 1.
    EXPECT_EQ(OSEnv.bPaused, 1u);
    EXPECT_EQ(nUpdates, 1);
}

TEST_F(Lifecycle, FullScreenMinimisesOnFocusLossAndIsReappliedOnReturn)
{
    // Both lines come before StartEngine, which creates the window and so needs the mode already
    // chosen.
    OSEnv.bFullscreen = 1;
    ChooseWindowMode(nullptr);
    StartEngine();
    // Drops what the start recorded, so that the matches below can come only from the two focus
    // messages.
    backend.ClearCalls();
    Send(WM_KILLFOCUS);
    EXPECT_TRUE(backend.Called("minimize"));
    Send(WM_SETFOCUS);
    EXPECT_TRUE(backend.Called("place 0,0 1920x1080"));
    EXPECT_FALSE(backend.bMinimized);
}

TEST_F(Lifecycle, BackKeyQuitsOnASecondPressWithinThreeSeconds)
{
    StartEngine();
    OSEnv.pfnOnScreenMessage = RecordMessage;
    // The limit is inclusive and counted in ticks. With the first press at 100, a second at 460
    // quits, while one at 461 counts as a new first press and shows the hint again, which makes
    // two messages.
    struct Case {
        DWORD gap;
        bool quits;
    } cases[] = {{359, true}, {360, true}, {361, false}};
    for (const Case& c : cases) {
        OSEnv.bQuit = 0;
        // Zero stands for no earlier press. Taken as a real time, it would put the press at tick
        // 100 only 100 ticks later, and that first press would quit.
        OSEnv.dwLastBack = 0;
        OSEnv.bBackQuits = 1;
        shown.clear();
        pTimer->dwTick = 100; // the first press shows the hint even this early
        OSEnv.dwBackKey = 1;
        HandleBackKey();
        EXPECT_EQ(OSEnv.bQuit, 0u);
        EXPECT_EQ(shown, std::vector<std::string>{"IDS_BACK_QUIT_GAME"});
        // The press is used up, so the game does not see it as well.
        EXPECT_EQ(OSEnv.dwBackKey, 0u);

        pTimer->dwTick = 100 + c.gap;
        OSEnv.dwBackKey = 1;
        HandleBackKey();
        EXPECT_EQ(OSEnv.bQuit != 0, c.quits) << "gap " << c.gap;
        EXPECT_EQ(shown.size(), c.quits ? 1u : 2u) << "gap " << c.gap;
    }
    OSEnv.bQuit = 0;
}

// A first press at tick 0 must still be remembered, although a stored 0 means no press; otherwise
// the second press would only show the hint again.
TEST_F(Lifecycle, BackKeyQuitsWhileTheClockStandsAtZero)
{
    StartEngine();
    OSEnv.bBackQuits = 1;
    pTimer->dwTick = 0;
    OSEnv.dwBackKey = 1;
    HandleBackKey();
    EXPECT_EQ(OSEnv.bQuit, 0u);
    OSEnv.dwBackKey = 1;
    HandleBackKey();
    EXPECT_EQ(OSEnv.bQuit, 1u);
    OSEnv.bQuit = 0;
}

// With bBackQuits clear, the key stays set for the game to read.
TEST_F(Lifecycle, BackKeyIsLeftForTheGameOutsideTheMainMenu)
{
    StartEngine();
    OSEnv.bBackQuits = 0;
    OSEnv.dwBackKey = 1;
    HandleBackKey();
    EXPECT_EQ(OSEnv.dwBackKey, 1u);
    EXPECT_EQ(OSEnv.bQuit, 0u);
}

namespace {
int nInner, nOuter;
PFNFRAMECALLBACK seenInOuter;

void InnerUpdate()
{
    if (++nInner == 2)
        OSEnv.bModalLoop = 0;
}

// The first update runs a whole inner loop and then notes which update callback is installed; the
// second ends the outer loop. InnerUpdate has cleared bModalLoop by then, so the outer loop gets
// its second update only if RunModalLoop sets the flag again on the way out.
void OuterUpdate()
{
    ++nOuter;
    if (nOuter == 1) {
        RunModalLoop(InnerUpdate, nullptr, false);
        seenInOuter = OSEnv.pfnUpdate;
    } else {
        OSEnv.bModalLoop = 0;
    }
}

// Ends a loop from outside, by a window message in the middle of a frame, and not by clearing the
// loop's flag itself.
void CloseOnThirdUpdate()
{
    if (++nUpdates == 3)
        DispatchShellMessage(tagOSMSG{WM_CLOSE, 0, 0});
}
} // namespace

TEST_F(Lifecycle, NestedModalLoopsRestoreTheirOwnCallbacks)
{
    StartEngine();
    nInner = nOuter = 0;
    seenInOuter = nullptr;
    RunModalLoop(OuterUpdate, nullptr, false);
    EXPECT_EQ(nInner, 2);
    EXPECT_EQ(nOuter, 2);
    EXPECT_EQ(seenInOuter, OuterUpdate);
    EXPECT_EQ(OSEnv.pfnUpdate, UpdateGame);
    EXPECT_EQ(OSEnv.pfnRender, RenderGame);
    EXPECT_EQ(OSEnv.bModalLoop, 0u);
}

TEST_F(Lifecycle, ClosingTheWindowEndsAModalLoop)
{
    StartEngine();
    RunModalLoop(CloseOnThirdUpdate, nullptr, false);
    // No fourth update follows the close.
    EXPECT_EQ(nUpdates, 3);
    EXPECT_EQ(OSEnv.bQuit, 1u);
    EXPECT_EQ(OSEnv.bBackQuits, 1u);
    EXPECT_EQ(OSEnv.pfnUpdate, UpdateGame);
    EXPECT_EQ(OSEnv.pfnRender, RenderGame);
    EXPECT_FALSE(app.RenderScene());
}

namespace {
// Counts the updates made under the box and also an answer given to the box's callback, so a
// single number proves that neither came after the close.
int nBoxUpdates;
void CloseDuringABox()
{
    // The first call opens the box and is not counted. The box's loop keeps calling this same
    // function with bModalLoop set, which leads to the second half: five counted calls, the fifth
    // closing the window. An answer would make it six.
    if (!OSEnv.bModalLoop) {
        ShowMessageBox("Quit?", MSGBOX_TITLE_QUESTION, MSGBOX_YES_NO, [](int) { ++nBoxUpdates; });
        return;
    }
    // Inside a frame, as the shell dispatches it: the loop ends before the
    // next tick would shut the engine down.
    if (++nBoxUpdates == 5)
        DispatchShellMessage(tagOSMSG{WM_CLOSE, 0, 0});
}
} // namespace

TEST_F(Lifecycle, ClosingTheWindowDuringAMessageBoxFreesItsFrames)
{
    StartEngine();
    nBoxUpdates = 0;
    OSEnv.pfnUpdate = CloseDuringABox;
    TickFrame();
    EXPECT_EQ(nBoxUpdates, 5) << "no answer reached the callback";
    EXPECT_EQ(OSEnv.bQuit, 1u);
    EXPECT_EQ(OSEnv.bMessageBox, 0u);
    // The value -1 means no answer; 0 would read as a button.
    EXPECT_EQ(OSEnv.iBoxResult, -1);
    EXPECT_EQ(MsgBox.pFrame, nullptr);
    EXPECT_EQ(MsgBox.pButtonFrame, nullptr);
    EXPECT_EQ(OSEnv.bModalLoop, 0u);
}

TEST_F(Lifecycle, AKeptLoopRunsTheGameCallbacks)
{
    StartEngine();
    OSEnv.pfnUpdate = CloseOnThirdUpdate;
    // Null callbacks with the last argument true keep the installed ones running, so the test's
    // own update is what ends the loop.
    RunModalLoop(nullptr, nullptr, true);
    EXPECT_EQ(nUpdates, 3);
    EXPECT_EQ(OSEnv.pfnUpdate, CloseOnThirdUpdate);
}

// The engine starts only in the child process. If TickFrame returned, the statement would end
// without an exit and the test would fail.
TEST_F(Lifecycle, QuitFlagInAFrameShutsDownAndEndsTheProcess)
{
    EXPECT_EXIT(
        {
            StartEngine();
            OSEnv.bQuit = 1;
            TickFrame();
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(Lifecycle, FrameStatisticsRollOver)
{
    StartEngine();
    OSEnv.pfnUpdate = nullptr;
    OSEnv.pfnRender = nullptr;
    // A marker value: the tick must move it to LastFrameStats and leave the current statistics at
    // zero.
    FrameStats.llFlip = 1234;
    TickFrame();
    EXPECT_EQ(LastFrameStats.llFlip, 1234);
    EXPECT_EQ(FrameStats.llFlip, 0);
    EXPECT_EQ(iAllocCount.load(), 0);

    // The frame's presenting time is what the renderer spent in it.
    OSEnv.pfnRender = [] { qwPresentMicros += 250; };
    // The roll-over comes before the render callback, so the 250 is still in FrameStats after the
    // tick.
    TickFrame();
    EXPECT_EQ(FrameStats.llFlip, 250);
}

TEST_F(Lifecycle, LocalFolderChoice)
{
    // Short enough for a single folder name on common file systems, so the folder can be made, yet
    // the path built from it is too long to be accepted.
    std::string longName(240, 'x');
    tmp.MakeDir("xdg");
    tmp.MakeDir(longName);
    tmp.MakeDir("bare");
    // In order: XDG_DATA_HOME wins if its folder exists; next comes .local/share under HOME; then
    // HOME itself, without the PLX level; then the temporary folder. The last case goes straight
    // to the temporary folder although HOME is usable.
    struct Case {
        std::string xdg;  // empty: unset
        std::string home;
        std::string expect;
    } cases[] = {
        {tmp.File("xdg"), tmp.File("home"), tmp.File("xdg/PLX/TBKN/")},
        {"", tmp.File("home"), tmp.File("home/.local/share/PLX/TBKN/")},
        {tmp.File("missing"), tmp.File("bare"), tmp.File("bare/TBKN/")},
        {"", tmp.File("nowhere"), tmp.File("tmp/TBKN/")},
        {tmp.File(longName), tmp.File("home"), tmp.File("tmp/TBKN/")},
    };
    for (const Case& c : cases) {
        // Set directly and not through SaveEnv: SetUp has already saved both names, and two more
        // entries for each of five cases would overrun its eight slots.
        if (c.xdg.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", c.xdg.c_str(), 1);
        setenv("HOME", c.home.c_str(), 1);
        OSEnv.szAppCode[0] = 0;
        BuildLocalDir();
        EXPECT_EQ(std::string(OSEnv.szLocalDir), c.expect) << "XDG_DATA_HOME=" << c.xdg << " HOME=" << c.home;
    }
}

// A local folder that cannot be made or written gives way to the temporary
// folder, and stderr says so. Each start runs in a child process, which drops
// root's rights first: root writes into read-only folders.
TEST_F(Lifecycle, AnUnwritableLocalFolderGivesWayToTheTemporaryFolder)
{
    const std::string local = tmp.File("home/.local/share/PLX/TBKN/");
    const std::string font = tmp.Read("home/.local/share/PLX/TBKN/Data/Res/Fnt/Mini.ttf");
    // The renderer needs its font in whichever folder is chosen, so the temporary one gets a copy
    // too.
    ASSERT_TRUE(tmp.Write("tmp/TBKN/Data/Res/Fnt/Mini.ttf", font));
    // The child may run as another user, who must be able to walk this tree and write into it. The
    // iterator does not visit the top folder itself, hence the separate call after the loop.
    for (const auto& e : std::filesystem::recursive_directory_iterator(tmp.Path()))
        std::filesystem::permissions(e.path(), std::filesystem::perms::all, std::filesystem::perm_options::add);
    std::filesystem::permissions(tmp.Path(), std::filesystem::perms::all, std::filesystem::perm_options::add);

    struct Case {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a file in its place",
         [&] {
             std::filesystem::remove_all(tmp.File("home/.local/share/PLX"));
             ASSERT_TRUE(tmp.Write("home/.local/share/PLX", "not a folder"));
         }},
        {"read-only",
         [&] {
             // Relies on the case before: it removes the plain file left there, so the order of
             // the cases matters.
             std::filesystem::remove(tmp.File("home/.local/share/PLX"));
             ASSERT_TRUE(tmp.MakeDir("home/.local/share/PLX/TBKN"));
             using std::filesystem::perms;
             // Made after the permissions were opened above, so this folder needs it again. The
             // one inside it then allows reading and entering but no writing.
             std::filesystem::permissions(tmp.File("home/.local/share/PLX"), perms::all);
             std::filesystem::permissions(local, perms::owner_read | perms::owner_exec | perms::group_read |
                                                     perms::group_exec | perms::others_read | perms::others_exec);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        // The groups go first and the user last, because after setuid the process may no longer
        // change the others. Exit code 2 means the rights could not be dropped, 1 that a check
        // failed.
        EXPECT_EXIT(
            {
                if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
                    _exit(2);
                StartEngine();
                bool moved = std::string(OSEnv.szLocalDir) == tmp.File("tmp/TBKN/");
                bool logged = ReadWholeFile(OSEnv.szLogPath).find("cannot be made or written") != std::string::npos;
                _exit(moved && logged && OSEnv.bGameStarted ? 0 : 1);
            },
            ::testing::ExitedWithCode(0),
            "The local folder " + local + " cannot be made or written: using " + tmp.File("tmp/TBKN/"));
    }
}

TEST_F(Lifecycle, LocalFolderNamesTheSevenCharacterAppCode)
{
    // Ten characters are cut to seven, and the folder takes its name from the cut code, not from
    // the full one.
    StrCopy(AppInfo.szAppCode, "TBKNLONGER");
    BuildLocalDir();
    EXPECT_STREQ(OSEnv.szAppCode, "TBKNLON");
    EXPECT_EQ(std::string(OSEnv.szLocalDir), tmp.File("home/.local/share/PLX/TBKNLON/"));
}

TEST_F(Lifecycle, EngineSettingsSetTheRenderersTextureSwitches)
{
    // Written before the start, which reads it. The two switches the file does not name must stay
    // off.
    ASSERT_TRUE(tmp.Write("home/.local/share/PLX/TBKN/TBKN.cfg.txt",
                          "[Config]\r\nDisableDXT=1\r\nDisableETC=1\r\nForcePOW2=1\r\n"));
    StartEngine();
    EXPECT_EQ(RenderState.bDisableDXT, 1u);
    EXPECT_EQ(RenderState.bDisablePVR, 0u);
    EXPECT_EQ(RenderState.bDisableATC, 0u);
    EXPECT_EQ(RenderState.bDisableETC, 1u);
    EXPECT_EQ(RenderState.bForcePOW2, 1u);
}
