/*
 * Writes through CLog into a fresh temporary folder and reads the file back as lines. Creating a
 * log starts the file anew, writes a start line and sets the global pLog; destroying it writes a
 * stop line and clears pLog, so the number of lines expected depends on whether the log still
 * lives when the file is read. Error output is followed further, into a hook in OSEnv that
 * collects the texts in g_Shown.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Env.h"
#include "Log.h"
#include "TempDir.h"
#include "TextShape.h"

namespace {
std::vector<std::string> g_Shown;

// Expands its format as printf does. Log text handed over as the format, not as an argument, would
// have its percent signs changed and fail the comparison.
void CaptureOnScreen(const char* szFormat, ...)
{
    char text[8192];
    va_list args;
    va_start(args, szFormat);
    vsnprintf(text, sizeof(text), szFormat, args);
    va_end(args);
    g_Shown.push_back(text);
}

// The file's lines with their "\r\n" removed; a missing line end shows as a trailing '!'.
std::vector<std::string> Lines(const std::string& bytes)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < bytes.size()) {
        // A lone "\n" does not end a line here: "ab\r\ncd" gives "ab" and "cd!".
        size_t end = bytes.find("\r\n", pos);
        if (end == std::string::npos) {
            out.push_back(bytes.substr(pos) + "!");
            break;
        }
        out.push_back(bytes.substr(pos, end - pos));
        pos = end + 2;
    }
    return out;
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on an empty
        // path.
        ASSERT_FALSE(tmp.Path().empty());
        path = tmp.File("TBKN.log.txt");
        g_Shown.clear();
        OSEnv.pfnOnScreenMessage = nullptr;
    }
    // The hook is global and would otherwise stay set for later tests.
    void TearDown() override { OSEnv.pfnOnScreenMessage = nullptr; }

    TempDir tmp;
    std::string path;
};
} // namespace

TEST_F(LogTest, RecreatesFileAndFramesItWithStartAndStopLines)
{
    ASSERT_TRUE(tmp.Write("TBKN.log.txt", "line of the last run\r\n"));
    CLog* log = new CLog(path.c_str(), 4);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(pLog, log);
    log->Print(3, "hello %d", 7);
    // The stop line is written by the destructor, so the file is read after this.
    delete log;
    EXPECT_EQ(pLog, nullptr);

    std::vector<std::string> lines = Lines(tmp.Read("TBKN.log.txt"));
    ASSERT_EQ(lines.size(), 3u);
    // The calendar text, as in "Wed Jun  3 21:49:08 1993".
    const std::string calendar = "Aaa Aaa #9 99:99:99 9999";
    EXPECT_TRUE(MatchesShape(lines[0], "--- Log started on " + calendar + " ---")) << lines[0];
    EXPECT_EQ(lines[1], "hello 7");
    EXPECT_TRUE(MatchesShape(lines[2], "--- Log stopped on " + calendar + " ---")) << lines[2];
}

TEST_F(LogTest, LongMessagesAreCutKeepingTheLineEnd)
{
    const size_t lengths[] = {1, 4093, LOG_MAX_TEXT, LOG_MAX_TEXT + 1, 10000};
    CLog log(path.c_str(), 4);
    for (size_t n : lengths)
        log.Print(3, "%s", std::string(n, 'x').c_str());

    // The log is still open, so a start line precedes the texts but no stop line follows. It also
    // shows that lines reach the file without closing the log.
    std::vector<std::string> lines = Lines(tmp.Read("TBKN.log.txt"));
    ASSERT_EQ(lines.size(), 1 + std::size(lengths));
    for (size_t i = 0; i < std::size(lengths); ++i)
        EXPECT_EQ(lines[1 + i].size(), std::min(lengths[i], LOG_MAX_TEXT)) << "text of " << lengths[i];
}

TEST_F(LogTest, LevelsAboveTheMaximumAreDropped)
{
    struct Case {
        DWORD dwMax;
        std::vector<std::string> expected;
    } cases[] = {
        {0, {"level 0"}},
        {2, {"level 0", "level 1", "level 2"}},
        {4, {"level 0", "level 1", "level 2", "level 3", "level 4"}},
    };
    // The inner scope destroys the log, which adds the stop line before the read and lets the next
    // case start the same file anew. The maximum is inclusive, and start and stop lines appear
    // even at 0, hence the 2 extra lines.
    for (const Case& c : cases) {
        {
            CLog log(path.c_str(), c.dwMax);
            for (DWORD level = 0; level <= 5; ++level)
                log.Print(level, "level %u", level);
        }
        std::vector<std::string> lines = Lines(tmp.Read("TBKN.log.txt"));
        ASSERT_EQ(lines.size(), c.expected.size() + 2) << "maximum " << c.dwMax;
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 1), c.expected) << "maximum " << c.dwMax;
    }
}

TEST_F(LogTest, ErrorLinesReachTheOnScreenHookAsFinishedText)
{
    CLog log(path.c_str(), 4);
    log.Print(0, "before the hook");
    EXPECT_TRUE(g_Shown.empty());

    OSEnv.pfnOnScreenMessage = CaptureOnScreen;
    // The argument itself holds percent signs, which must come through the file and the hook
    // unchanged.
    log.Print(0, "Could NOT open %s!", "100%s%d.png");
    log.Print(3, "a message is not shown");
    log.PrintError("error %d%%", 5);
    EXPECT_EQ(g_Shown, (std::vector<std::string>{"Could NOT open 100%s%d.png!", "error 5%"}));

    std::vector<std::string> lines = Lines(tmp.Read("TBKN.log.txt"));
    // The start line and four messages. The one at level 3 is in the file although the hook did
    // not get it.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "before the hook");
    EXPECT_EQ(lines[2], "Could NOT open 100%s%d.png!");
}

TEST_F(LogTest, LogTextIsNotAFormatAndWriteAddsNoLineEnd)
{
    // Must come before the log is made, because it tests the call while pLog is null.
    LogText("without a log nothing happens");
    CLog log(path.c_str(), 4);
    LogText("100%s done %d");
    log.Write("raw");
    // Seeing "raw text" as a line of its own means that this "\n" reached the file as "\r\n".
    log.Write(" text\n");
    log.Write("tail");
    std::vector<std::string> lines = Lines(tmp.Read("TBKN.log.txt"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "100%s done %d");
    EXPECT_EQ(lines[2], "raw text");
    EXPECT_EQ(lines[3], "tail!");
}

TEST_F(LogTest, LinesGoToStderrToo)
{
    CLog log(path.c_str(), 4);
    // Capturing begins after the log exists, so its start line cannot mix with the expected text.
    testing::internal::CaptureStderr();
    log.Print(3, "to the debugger %d", 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to the debugger 1\n");
}

TEST_F(LogTest, AFileThatCannotBeOpenedIsTriedAgainForTheNextLine)
{
    // The folder does not exist yet, so the start line and "lost" have nowhere to go. Once it
    // exists the next line opens the file, and nothing is made up for: "kept" is all it holds.
    std::string late = tmp.File("Later/TBKN.log.txt");
    CLog log(late.c_str(), 4);
    log.Print(3, "lost");
    ASSERT_TRUE(tmp.MakeDir("Later"));
    log.Print(3, "kept");
    EXPECT_EQ(tmp.Read("Later/TBKN.log.txt"), "kept\r\n");
}

TEST_F(LogTest, SourcePrefixNamesTheLastPathComponent)
{
    CLog log(path.c_str(), 4);
    struct Case {
        const char* szPath;
        const char* szSuffix;
    } cases[] = {
        {"Common/Core/Log.cpp", " Log.cpp(12): "},
        {"C:\\src\\Main.cpp", " Main.cpp(12): "},
        {"NoFolder.cpp", ""},
    };
    for (const Case& c : cases) {
        log.SetSource(c.szPath, 12);
        std::string prefix = log.szSource;
        // substr would throw if the prefix were shorter than the 24 characters that come before
        // the file name.
        ASSERT_GE(prefix.size(), 24u) << c.szPath;
        // Both kinds of slash separate folders. A path without one adds no name and no line
        // number.
        EXPECT_EQ(prefix.substr(24), c.szSuffix) << c.szPath;
    }
}
