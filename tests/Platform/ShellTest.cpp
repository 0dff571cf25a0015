/*
 * Drives RunShell from its arguments to its exit code on a recording backend, then checks the
 * backend's calls, the engine state left behind and the log file. A queued close message ends the
 * loop of a run that starts properly, while the failure tests make the start itself break off. The
 * last two tests use a PVRShell object directly, without running the shell.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "LifecycleFixture.h"
#include "Log.h"
#include "Window.h"

namespace {
class Shell : public LifecycleTest {
protected:
    // Runs the whole shell with these arguments after the program name;
    // the window is closed from the first pass of its loop.
    int Run(std::initializer_list<const char*> args)
    {
        std::vector<char*> argv{(char*)"TBKN"};
        for (const char* a : args)
            argv.push_back((char*)a);
        // Queued before the start, because RunShell returns only after its loop has ended.
        backend.Queue(WM_CLOSE);
        // Both globals are cleared so that the run begins without an earlier application or shell
        // object.
        pApp = nullptr;
        pShell = nullptr;
        return RunShell((int)argv.size(), argv.data());
    }
};
} // namespace

// The file's text is placed in front of the arguments, and the later of two equal options wins.
// Names match in either case, so -W=900 replaces -w=700, while the height, colour depth and swap
// setting still come from the file.
TEST_F(Shell, OptionFileComesBeforeTheCommandLine)
{
    ScopedCurrentDir cd(tmp.Path());
    ASSERT_TRUE(tmp.Write("PVRShellCL.txt", "-w=700 -h=500\r\n-d=24 -s=0\r\n"));
    EXPECT_EQ(Run({"-W=900"}), 0);
    // The game sizes the window from the scene height (640) and the asked
    // aspect: 900/500 gives 1152 wide, the option file's 700/500 would give 896.
    EXPECT_EQ(AppInfo.dwWidth, 1152u);
    EXPECT_EQ(AppInfo.dwHeight, 640u);
    EXPECT_TRUE(backend.Called("window 1152x640")) << backend.Calls();
    EXPECT_TRUE(backend.Called("context 24 bits, swap 0")) << backend.Calls();
    // The file's line breaks are kept as they are, and the argument is followed by a blank.
    EXPECT_STREQ(OSEnv.szCmdLine, "-w=700 -h=500\r\n-d=24 -s=0\r\n -W=900 ");
}

TEST_F(Shell, RunsTheCallbacksInOrderAndShutsDownOnClose)
{
    EXPECT_EQ(Run({}), 0);
    std::string calls = backend.Calls();
    const char* order[] = {"init", "window 1144x640", "context 16 bits, swap 1", "arrow cursor", "destroy context",
                           "destroy window", "shutdown"};
    size_t at = 0;
    for (const char* step : order) {
        // Each search begins where the last step was found, so a step that happened too early does
        // not count.
        size_t found = calls.find(step, at);
        ASSERT_NE(found, std::string::npos) << step << " after position " << at << " in\n" << calls;
        at = found;
    }
    EXPECT_EQ(OSEnv.bInitialized, 0u);
    EXPECT_EQ(pLog, nullptr);
    EXPECT_EQ(pApp, nullptr);
    EXPECT_STREQ(backend.szTitle, "TBKN");
    // The log object is gone by now, but the path in OSEnv outlives the shutdown and the file can
    // still be read.
    std::string log = ReadWholeFile(OSEnv.szLogPath);
    EXPECT_NE(log.find("--- Log stopped on"), std::string::npos);
}

// Two failed starts follow each other in one process, so the first must leave a state from which
// RunShell can start again.
TEST_F(Shell, FailedSetUpEndsWithOne)
{
    backend.bFailWindow = true;
    EXPECT_EQ(Run({}), 1);
    EXPECT_EQ(OSEnv.bInitialized, 0u);
    backend.bFailWindow = false;
    backend.bFailContext = true;
    EXPECT_EQ(Run({}), 1);
    // The context is made after the window, so its failure has to take the window down as well.
    EXPECT_TRUE(backend.Called("destroy window"));
    EXPECT_EQ(OSEnv.bInitialized, 0u);
}

// The failure is reported twice, in a message box and in the log, and the shutdown still runs to
// the end and closes the log.
TEST_F(Shell, CriticalStartErrorEndsWithOneAfterAnOrderlyShutDown)
{
    // Without its default font the renderer does not start.
    ASSERT_EQ(remove(tmp.File("home/.local/share/PLX/TBKN/Data/Res/Fnt/Mini.ttf").c_str()), 0);
    EXPECT_EQ(Run({}), 1);
    EXPECT_TRUE(backend.Called("box 3 0 Critical error during initialization, application has to quit!"))
        << backend.Calls();
    EXPECT_EQ(OSEnv.bInitialized, 0u) << "the engine was shut down";
    std::string log = ReadWholeFile(OSEnv.szLogPath);
    EXPECT_NE(log.find("Critical error during initialization, quitting..."), std::string::npos) << log;
    EXPECT_NE(log.find("--- Log stopped on"), std::string::npos);
}

// The id of 100000 characters is refused, and the log stays under the default TBKN folder, where
// the reason can be found.
TEST_F(Shell, AnAppIdTooLongToUseFailsTheStartWithItsReasonInTheUsualLog)
{
    ScopedCurrentDir cd(tmp.Path());
    ASSERT_TRUE(tmp.Write("TBKN/Droid/AndroidManifest.xml",
                          "<manifest><application><activity><meta-data android:name=\"AppId\" android:value=\"" +
                              std::string(100000, 'x') + "\"/></activity></application></manifest>"));
    EXPECT_EQ(Run({}), 1);
    EXPECT_STREQ(OSEnv.szLogPath, tmp.File("home/.local/share/PLX/TBKN/TBKN.log.txt").c_str());
    std::string log = ReadWholeFile(OSEnv.szLogPath);
    size_t refused = log.find("is too long to use: refused");
    EXPECT_NE(refused, std::string::npos) << log;
    EXPECT_GT(log.find("Critical error during initialization, quitting..."), refused) << log;
}

// Every call puts its pairs before those already held and keeps duplicates, so 1 + 2 + 3 pairs
// make 6. The order becomes 300, 200, 1, 700, 500, 900, with the first text placed now at index 5.
TEST_F(Shell, LaterPairsWinAndPlacedTextGoesFirst)
{
    PVRShell shell;
    ASSERT_TRUE(shell.PVRShellPrependCommandLine("-w=900"));
    ASSERT_TRUE(shell.PVRShellPrependCommandLine("-w=700 -h=500"));
    ASSERT_TRUE(shell.PVRShellPrependCommandLine("-w=300 -h=200 -f=1"));
    ASSERT_EQ(shell.PVRShellGet(prefCommandLineOptNum), 6);
    EXPECT_STREQ(shell.PVRShellGetCommandLineOpt(0)->szValue, "300");
    EXPECT_STREQ(shell.PVRShellGetCommandLineOpt(5)->szValue, "900");
}

// A test for a key clears it only on a match: asking for SELECT leaves QUIT pending, and the first
// test for QUIT uses it up.
TEST_F(Shell, TheShellKeyTestTakesTheKey)
{
    PVRShell shell;
    shell.m_pShellInit->dwPendingKey = SHELLKEY_QUIT;
    EXPECT_FALSE(shell.PVRShellIsKeyPressed(SHELLKEY_SELECT));
    EXPECT_TRUE(shell.PVRShellIsKeyPressed(SHELLKEY_QUIT));
    EXPECT_FALSE(shell.PVRShellIsKeyPressed(SHELLKEY_QUIT));
}
