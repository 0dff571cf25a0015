/*
 * Runs real system programs through RunShaderCompiler and judges each run by its return value and
 * by what it added to the engine's log. The fixture starts the engine, points the base folder at a
 * temporary one and notes where the log ends, so that a test reads just its own lines. Commands
 * are split at blanks and started without a shell, which is why scripts for /bin/sh are written as
 * a single word.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "LifecycleFixture.h"
#include "StringUtil.h"
#include "Window.h"

namespace {

class ShaderCompiler : public LifecycleTest {
protected:
    // The engine has to run first, since the base folder is redirected and the log measured after
    // its start. Log() puts one line break in front of the text, hence the minus one.
    void SetUp() override
    {
        LifecycleTest::SetUp();
        StartEngine();
        ASSERT_TRUE(tmp.MakeDir("base/Data/Shaders"));
        StrCopy(OSEnv.szBaseDir, tmp.File("base/").c_str());
        logStart = Log().size() - 1;
    }
    // The log written since the test began, without CRs, from a line start.
    std::string Log() const
    {
        std::string text = ReadWholeFile(std::string(OSEnv.szLocalDir) + "TBKN.log.txt");
        // CRs go before the cut, because logStart counts characters of the text without them.
        std::erase(text, '\r');
        // The line break in front lets a search for "\nword\n" match the first line too. The
        // minimum keeps substr from throwing if the log is shorter than logStart.
        return "\n" + text.substr(std::min(logStart, text.size()));
    }
    size_t logStart = 0;
};

// A program that cannot be started gives 2, a value that a program may also return itself. ${IFS}
// stands in for blanks that would otherwise split the script into several words; the shell expands
// it. SIGTERM is 15, so that case gives 143.
TEST_F(ShaderCompiler, ResultsAreTheChildsExitCodes)
{
    const struct {
        const char* szCommand;
        int iResult;
    } cases[] = {
        {"/bin/true", 0},
        {"/bin/false", 1},
        {"  /bin/true  ", 0}, // blanks around are no words
        {"no-such-program", 2},
        {"", 2},
        {"/bin/sh -c kill${IFS}-TERM${IFS}$$", 128 + 15}, // its own signal: 128 + it
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunShaderCompiler(c.szCommand), c.iResult) << c.szCommand;
    EXPECT_EQ(RunShaderCompiler(nullptr), 2);
    EXPECT_NE(Log().find("Could NOT start shader compiler"), std::string::npos);

    // A shader folder that does not exist fails the start too.
    StrCopy(OSEnv.szBaseDir, tmp.File("elsewhere/").c_str());
    EXPECT_EQ(RunShaderCompiler("/bin/true"), 2);
}

TEST_F(ShaderCompiler, OutputIsLoggedAsTextWithoutItsLineBreak)
{
    // The percent signs must reach the log unchanged, so the output may not be used as a format
    // string.
    EXPECT_EQ(RunShaderCompiler("/bin/echo hello %s %n"), 0);
    std::string log = Log();
    EXPECT_NE(log.find("\nhello %s %n\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("hello %s %n\n\n"), std::string::npos) << "no empty line after it";

    // Errors come the same way.
    EXPECT_EQ(RunShaderCompiler("/bin/ls no-such-file"), 2);
    EXPECT_NE(Log().find("no-such-file"), std::string::npos);
}

TEST_F(ShaderCompiler, NoShellReadsTheCommandLine)
{
    // The child runs in the shader folder, so this is also the file that "touch X" would make
    // there.
    std::string marker = tmp.File("base/Data/Shaders/X");
    EXPECT_EQ(RunShaderCompiler("/bin/echo ;touch X"), 0);
    EXPECT_EQ(RunShaderCompiler(("/bin/echo ;touch " + marker + " $(touch " + marker + ")").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_NE(Log().find(";touch X\n"), std::string::npos) << "plain words to the program";
}

TEST_F(ShaderCompiler, RunsInTheShaderFolderWithItsInputAtItsEnd)
{
    EXPECT_EQ(RunShaderCompiler("/bin/pwd"), 0);
    // Symbolic links in the temporary path are resolved to match the folder that pwd prints.
    std::string folder = std::filesystem::canonical(tmp.File("base/Data/Shaders")).string();
    EXPECT_NE(Log().find("\n" + folder + "\n"), std::string::npos) << Log();
    // cat finds nothing to read and ends.
    EXPECT_EQ(RunShaderCompiler("/bin/cat"), 0);
}

TEST_F(ShaderCompiler, LongOutputIsLoggedToItsLastLine)
{
    // This is about 589 KB, far more than a pipe holds, so the output has to be read while the
    // child still runs.
    EXPECT_EQ(RunShaderCompiler("/usr/bin/seq 100000"), 0);
    std::string log = Log();
    EXPECT_NE(log.find("\n100000\n"), std::string::npos) << log.substr(log.size() - std::min<size_t>(200, log.size()));
    EXPECT_NE(log.find("\n50000\n"), std::string::npos) << "lines stay whole";
}

TEST_F(ShaderCompiler, AProgramItStartsMayHoldTheOutputOpen)
{
    // The child ends at once; its own child keeps the pipe for a second.
    EXPECT_EQ(RunShaderCompiler("/bin/sh -c (sleep${IFS}1)&echo${IFS}left"), 0);
    EXPECT_NE(Log().find("\nleft\n"), std::string::npos);
}

TEST_F(ShaderCompiler, TheWindowKeepsAnsweringWhileItRuns)
{
    // The message is queued and not sent, so the pause below shows that messages were handled
    // during the call.
    backend.Queue(WM_KILLFOCUS);
    EXPECT_EQ(RunShaderCompiler("/bin/sleep 0.3"), 0);
    EXPECT_EQ(OSEnv.bPaused, 1u);
}

} // namespace
