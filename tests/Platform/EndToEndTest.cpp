#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "HostPaths.h"

namespace {
// Runs the end-to-end script on the built program (bounded: the script and
// every wait in it have time limits) and returns what it printed.
std::string RunScript(const char* mode, const char* name = "window_e2e.sh", int seconds = 180)
{
    const char* source = getenv("KEVA_SOURCE_DIR");
    std::string script = std::string(source ? source : "../../..") + "/tests/Platform/" + name;
    std::string program = std::string(GetProgramDir()) + "../../TBKN";
    ChildRun run;
    run.Args = {"bash", script, program};
    if (*mode)
        run.Args.emplace_back(mode);
    run.iSeconds = seconds;
    return RunChild(run).Output;
}
} // namespace

TEST(EndToEnd, WindowHasItsTitleAndClientSizeAndTheBackKeyQuitsTwice)
{
    std::string out = RunScript("back");
    EXPECT_NE(out.find("title: TBKN\n"), std::string::npos) << out;
    // 640x360 asked for: the 640-high scene at that aspect, R8(640 x 16/9).
    EXPECT_NE(out.find("Width 1144\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Height 640\n"), std::string::npos) << out;
    EXPECT_NE(out.find("screenshot: 1144x640 srgba"), std::string::npos) << out;
    EXPECT_NE(out.find("exit: 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("last log line: --- Log stopped on"), std::string::npos) << out;
}

TEST(EndToEnd, TerminationClosesTheWindowAndShutsDownInOrder)
{
    std::string out = RunScript("term");
    EXPECT_NE(out.find("exit: 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("last log line: --- Log stopped on"), std::string::npos) << out;
}

TEST(EndToEnd, HeadlessTheProgramStartsAndStopsWithACleanLog)
{
    std::string out = RunScript("", "headless_e2e.sh");
    EXPECT_NE(out.find("exit: 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("first log line: --- Log started on"), std::string::npos) << out;
    EXPECT_NE(out.find("last log line: --- Log stopped on"), std::string::npos) << out;
    EXPECT_NE(out.find("Game scene: 1136x640"), std::string::npos) << out;
    EXPECT_EQ(out.find("failure: "), std::string::npos) << out;
    EXPECT_EQ(out.find("ended early"), std::string::npos) << out;
}

// A damaged or missing manifest leaves the game on its built-in values, which
// limit no frame rate: it says what was wrong, the frames the GL driver holds
// stay bounded (before, resident memory grew to 1.7 GB within five seconds
// and SIGTERM took half a minute), and SIGTERM ends it cleanly.
TEST(EndToEnd, HeadlessADamagedOrMissingManifestIsLoggedAndMemoryStaysBounded)
{
    const struct {
        const char* mode;
        const char* line;
    } cases[] = {
        {"garbage", "manifest: The manifest TBKN/Droid/AndroidManifest.xml could not be read ("},
        {"none", "manifest: No manifest TBKN/Droid/AndroidManifest.xml: the built-in values apply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        std::string out = RunScript(c.mode, "headless_e2e.sh");
        EXPECT_NE(out.find("exit: 0\n"), std::string::npos) << out;
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
        EXPECT_NE(out.find("manifest: The manifest gives no Platform value"), std::string::npos) << out;
        EXPECT_NE(out.find("last log line: --- Log stopped on"), std::string::npos) << out;
        size_t at = out.find("peak memory: ");
        ASSERT_NE(at, std::string::npos) << out;
        long kb = atol(out.c_str() + at + 13);
        EXPECT_GT(kb, 0) << out;
        // About 100 MB, 430 MB under the sanitizers (their quarantine); 1.7 GB before.
        EXPECT_LT(kb, 800L * 1024) << out;
    }
}

// Level 1 played to a win in a real window with real X input, from the main
// menu over the map, the conversation and the how-to pages, and quit through
// the menu's question box; the script's own checks are named in its output.
TEST(EndToEnd, WindowAPlayerWinsTheFirstLevelAndQuitsThroughTheQuestion)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool";
    // Every wait in the script gives up after a minute; the whole run takes
    // about one on llvmpipe.
    std::string out = RunScript("", "window_playthrough.sh", 900);
    EXPECT_EQ(out.find("failure: "), std::string::npos) << out;
    const std::vector<std::string> lines = {
        "check: screenshot menu 1144x640",
        "check: screenshot play-before 1144x640",
        "check: screenshot play-after 1144x640",
        "check: h01_01_red_apple taken, its region",
        "Result: Won",
        "check: screenshot won 1144x640",
        "check: screenshot map 1144x640",
        "step: the question box",
        "check: exit 0\n",
        "check: last log line: --- Log stopped on",
        "check: save file",
        "check: screenshots 5 of 5\n",
        "playthrough: done\n",
    };
    for (const std::string& line : lines)
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}
