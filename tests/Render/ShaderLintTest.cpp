/*
 * Checks the shader sources on disk without a GL context. One test reads each file once for the
 * text rules that loading relies on. The other writes every vertex and fragment source under every
 * combination of prefix and switches to a temporary directory and passes them all to
 * glslangValidator in a single run.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>

#include "ChildProcess.h"
#include "ShaderSources.h"
#include "TempDir.h"

namespace {
std::string ReadSource(const char* szName)
{
    return ReadWholeFile(DemoAssetsDir() + "Data/Shaders/" + szName);
}

// The head the compiler puts in front of a file for one set of switches.
std::string Head(const std::string& prefix, const ShaderSwitches& s)
{
    // The newline after the prefix keeps the first switch from landing on the prefix's own define
    // line.
    std::string head = prefix + "\n";
    if (s.bInstancing)
        head += "#define _INSTANCING\n";
    if (s.bNoLight)
        head += "#define _NOLIGHT\n";
    if (s.bNoSpecular)
        head += "#define _NOSPECULAR\n";
    if (s.bFresnel)
        head += "#define _FRESNEL\n";
    if (s.bFog)
        head += "#define _FOG\n";
    if (s.bAlphaKill)
        head += "#define _ALPHAKILL\n";
    return head;
}
} // namespace

TEST(ShaderSources, EndWithALineBreakCarryNoVersionAndSetFragmentPrecision)
{
    std::set<std::string> seen;
    for (const ShaderProgramFiles& p : ShaderPrograms()) {
        for (const char* szName : {p.szVertex, p.szFragment}) {
            // Programs may share a source file, so the set lets each file be checked once.
            if (!seen.insert(szName).second)
                continue;
            std::string text = ReadSource(szName);
            // Has to stop the test here, because calling back() on an empty string is undefined.
            ASSERT_FALSE(text.empty()) << szName;
            // The compiler drops the last byte of every file.
            EXPECT_EQ(text.back(), '\n') << szName;
            // The engine's defines come first, so a #version line could not.
            EXPECT_EQ(text.find("#version"), std::string::npos) << szName;
            // Only fragment sources need this: GLSL ES gives floats no default precision in the
            // fragment stage, while the vertex stage has one.
            if (std::string(szName).find("PS.gl") != std::string::npos) {
                EXPECT_NE(text.find("precision mediump float;"), std::string::npos) << szName;
            }
        }
    }
}

// Every file under every head, through the reference compiler in one run.
TEST(ShaderSources, PassTheReferenceCompilerUnderEveryDefineSet)
{
    TempDir tmp;
    ASSERT_FALSE(tmp.Path().empty());
    ChildRun run;
    run.Args = {"glslangValidator"};
    int n = 0;
    for (const ShaderProgramFiles& p : ShaderPrograms()) {
        std::string vs = ReadSource(p.szVertex), fs = ReadSource(p.szFragment);
        ASSERT_FALSE(vs.empty() || fs.empty()) << p.szVertex;
        for (const std::string& prefix : ShaderPrefixes(p.bBloom)) {
            for (const ShaderSwitches& s : AllShaderSwitches()) {
                std::string head = Head(prefix, s);
                // The running number keeps file names unique, and both stages of a pair share it.
                // The validator picks the stage from the extension, .vert or .frag.
                std::string base = std::to_string(n++);
                ASSERT_TRUE(tmp.Write(base + ".vert", head + vs));
                ASSERT_TRUE(tmp.Write(base + ".frag", head + fs));
                run.Args.push_back(tmp.File(base + ".vert"));
                run.Args.push_back(tmp.File(base + ".frag"));
            }
        }
    }
    const ChildResult r = RunChild(run);
    const std::string& output = r.Output;
    EXPECT_TRUE(r.Succeeded()) << output.substr(0, 8000);
    // The output is searched as well as the exit status, and cut to 8000 characters in messages
    // because one broken source can fail under many heads.
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output.substr(0, 8000);
    EXPECT_EQ(output.find("not found"), std::string::npos) << output.substr(0, 8000);
}
