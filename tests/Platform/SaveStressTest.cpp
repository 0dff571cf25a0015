// Whole-file saves under stress, with the real host: two processes saving
// one path, and saves killed at random points. Every read must find one
// whole file, and the next save clears what a killed one left behind.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "Env.h"
#include "FileLayer.h"
#include "TempDir.h"

namespace {
constexpr size_t kSaveSize = 64 * 1024;

// A save of kSaveSize bytes, all of them the writer's mark.
std::string Save(char cMark)
{
    return std::string(kSaveSize, cMark);
}

bool Whole(const std::string& bytes)
{
    return bytes.size() == kSaveSize && bytes.find_first_not_of(bytes[0]) == std::string::npos;
}

// Runs pfn in a child process that ends with _exit; returns its pid.
template <typename F> pid_t Spawn(F body)
{
    pid_t pid = fork();
    if (pid == 0) {
        pFile = new CXFile("", "");
        body();
        _exit(0);
    }
    return pid;
}

int Reap(pid_t pid)
{
    int status = -1;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

size_t TempsLeft(const TempDir& tmp)
{
    size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator(tmp.Path()))
        n += e.path().filename().string().find(".~tmp") != std::string::npos;
    return n;
}
} // namespace

TEST(SaveStress, TwoProcessesSavingOnePathLeaveOneWholeFile)
{
    TempDir tmp;
    const std::string path = tmp.File("Game.sav");
    ASSERT_TRUE(tmp.Write("Game.sav", Save('0')));
    constexpr int kSaves = 300;
    pid_t a = Spawn([&] {
        for (int i = 0; i < kSaves; ++i)
            if (!pFile->WriteWholeFile(path.c_str(), Save('A').data(), kSaveSize))
                _exit(1);
    });
    pid_t b = Spawn([&] {
        for (int i = 0; i < kSaves; ++i)
            if (!pFile->WriteWholeFile(path.c_str(), Save('B').data(), kSaveSize))
                _exit(1);
    });
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    int reads = 0, broken = 0;
    // Read while both write, until both are done.
    for (;;) {
        int sa = 0, sb = 0;
        bool doneA = waitpid(a, &sa, WNOHANG) == a, doneB = waitpid(b, &sb, WNOHANG) == b;
        std::string bytes = tmp.Read("Game.sav");
        ++reads;
        broken += !Whole(bytes);
        if (doneA) {
            EXPECT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0);
            a = 0;
        }
        if (doneB) {
            EXPECT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0);
            b = 0;
        }
        if (!a && !b)
            break;
        if (doneA || doneB) {
            // One is done: reap the other plainly.
            int s = Reap(a ? a : b);
            EXPECT_TRUE(WIFEXITED(s) && WEXITSTATUS(s) == 0);
            break;
        }
    }
    EXPECT_EQ(broken, 0) << "of " << reads << " reads";
    EXPECT_TRUE(Whole(tmp.Read("Game.sav")));
    EXPECT_EQ(TempsLeft(tmp), 0u);
}

TEST(SaveStress, AKilledSaveLeavesTheOldOrTheNewFileAndTheNextSaveCleansUp)
{
    TempDir tmp;
    const std::string path = tmp.File("Game.sav");
    ASSERT_TRUE(tmp.Write("Game.sav", Save('0')));
    pFile = new CXFile("", "");
    std::mt19937 random(7);
    int leftovers = 0;
    for (int trial = 0; trial < 200; ++trial) {
        const char mark = (char)('a' + trial % 26);
        pid_t pid = Spawn([&] {
            for (;;)
                pFile->WriteWholeFile(path.c_str(), Save(mark).data(), kSaveSize);
        });
        ASSERT_GT(pid, 0);
        usleep(std::uniform_int_distribution<unsigned>(0, 3000)(random));
        kill(pid, SIGKILL);
        Reap(pid);
        ASSERT_TRUE(Whole(tmp.Read("Game.sav"))) << "trial " << trial;
        leftovers += TempsLeft(tmp) > 0;
        ASSERT_TRUE(pFile->WriteWholeFile(path.c_str(), Save('z').data(), kSaveSize));
        ASSERT_EQ(TempsLeft(tmp), 0u) << "trial " << trial;
    }
    delete pFile;
    pFile = nullptr;
    // Most kills land inside a save: the clean-up was really exercised.
    EXPECT_GT(leftovers, 0);
}
