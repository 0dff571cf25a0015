// Where the program looks for its data tree, and what it says when the tree
// is nowhere: the search on made-up folders, and the built program run under
// a name whose tree no folder holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "ChildProcess.h"
#include "HostPaths.h"
#include "TempDir.h"
#include "TextLines.h"

namespace {

std::string CurrentDir()
{
    char buf[4096];
    return getcwd(buf, sizeof(buf)) ? std::string(buf) + "/" : std::string();
}

TEST(DataFolder, EachPlaceIsTriedInTurnAndTheFirstHolderIsEntered)
{
    // Layout: <tmp>prefix/bin/ is the program's folder, <tmp>run/ the current
    // folder, <tmp>src/ the checkout; "Tree" is the data tree's name.
    struct {
        const char* szHolder; // folder given a Tree/Droid, "" for none
        const char* szEntered; // expected current folder, "" for the kept one
    } const cases[] = {
        {"prefix/share/Tree/", "prefix/share/Tree/"},
        {"prefix/bin/", "prefix/bin/"},
        {"prefix/", "prefix/"},
        {"run/", "run/"},
        {"src/", "src/"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szHolder);
        TempDir tmp;
        ASSERT_TRUE(tmp.MakeDir("prefix/bin") && tmp.MakeDir("run") && tmp.MakeDir("src"));
        if (*c.szHolder) {
            ASSERT_TRUE(tmp.MakeDir(std::string(c.szHolder) + "Tree/Droid"));
        }
        ScopedCurrentDir cwd(tmp.File("run"));
        const bool found = EnterDataFolderFrom(tmp.File("prefix/bin/").c_str(), tmp.File("src").c_str(), "Tree");
        EXPECT_EQ(found, *c.szEntered != 0);
        const std::string expected = tmp.File(*c.szEntered ? c.szEntered : "run/");
        EXPECT_EQ(std::filesystem::weakly_canonical(CurrentDir()), std::filesystem::weakly_canonical(expected));
        if (found) {
            EXPECT_STREQ(GetDataSearch(), "");
            continue;
        }
        // Nothing found: every place named in the order tried, the checkout last.
        const std::string looked = GetDataSearch();
        const std::string inOrder[] = {tmp.File("prefix/bin/../share/Tree/Tree/"), tmp.File("prefix/bin/Tree/"),
                                       tmp.File("prefix/Tree/"), "/Tree/", tmp.File("run/Tree/"),
                                       tmp.File("src/Tree/")};
        size_t at = 0;
        for (const std::string& place : inOrder) {
            size_t pos = looked.find(place, at);
            EXPECT_NE(pos, std::string::npos) << place << " in " << looked;
            if (pos != std::string::npos)
                at = pos + place.size();
        }
        EXPECT_EQ(looked.substr(looked.size() - tmp.File("src/Tree/").size()), tmp.File("src/Tree/"));
    }
}

TEST(DataFolder, AFolderReachedTwiceIsTriedAndNamedOnce)
{
    // Started in its own folder, with the checkout above it: both reached again.
    TempDir tmp;
    ASSERT_TRUE(tmp.MakeDir("src/bin"));
    ScopedCurrentDir cwd(tmp.File("src/bin"));
    EXPECT_FALSE(EnterDataFolderFrom(tmp.File("src/bin/").c_str(), tmp.File("src").c_str(), "Tree"));
    const std::string looked = GetDataSearch();
    for (const std::string& place : {tmp.File("src/bin/Tree/"), tmp.File("src/Tree/")}) {
        const size_t first = looked.find(place);
        EXPECT_NE(first, std::string::npos) << place;
        EXPECT_EQ(looked.find(place, first + 1), std::string::npos) << place << " twice in " << looked;
    }
}

TEST(DataFolder, AProgramWithoutATreeSaysWhereItLookedBeforeItStops)
{
    // The built program under another name looks for a tree of that name,
    // which neither its folders nor the checkout hold.
    TempDir tmp;
    ASSERT_TRUE(tmp.MakeDir("bin") && tmp.MakeDir("home/data"));
    std::error_code ec;
    std::filesystem::copy_file(std::string(GetProgramDir()) + "../../TBKN", tmp.File("bin/NoTree"), ec);
    ASSERT_FALSE(ec) << ec.message();
    ChildRun run;
    run.Args = {tmp.File("bin/NoTree"), "-f=0"};
    run.Env = {"HOME=" + tmp.File("home"), "XDG_DATA_HOME=" + tmp.File("home/data"), "SDL_VIDEODRIVER=offscreen",
               "ALSOFT_DRIVERS=null", "ASAN_OPTIONS=detect_leaks=0"};
    run.Dir = tmp.File("home");
    run.bStdout = false;
    run.iSeconds = 60;
    const std::string err = RunChild(run).Output;
    EXPECT_NE(err.find("NoTree: no data tree found; looked in " + tmp.File("bin/../share/NoTree/NoTree/")),
              std::string::npos)
        << err;
    EXPECT_NE(err.find(tmp.File("bin/NoTree/")), std::string::npos) << err;

    std::string log;
    for (const auto& e : std::filesystem::recursive_directory_iterator(tmp.File("home/data")))
        if (e.path().extension() == ".txt" && e.path().filename().string().find(".log.") != std::string::npos)
            log = ReadWholeFile(e.path().string());
    const std::vector<std::string> lines = TextLines(log);
    size_t looked = lines.size(), critical = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (looked == lines.size() && lines[i].find("No data tree found; looked in ") == 0)
            looked = i;
        if (critical == lines.size() && lines[i].find("Critical error") == 0)
            critical = i;
    }
    ASSERT_LT(looked, lines.size()) << log;
    EXPECT_NE(lines[looked].find(tmp.File("bin/NoTree/")), std::string::npos) << lines[looked];
    ASSERT_LT(critical, lines.size()) << log;
    EXPECT_LT(looked, critical);
}

} // namespace
