// The game killed with SIGKILL at random moments of runs that save, some
// hundred times: the game program itself (headless, started to its menu and
// ended with SIGTERM, whose shut-down writes the save and the tuning), and
// the engine in child processes of this test renaming players in the profile
// dialog over and over. After every kill the game's own loader, and the next
// start, must find the last or the previous whole save with all three names.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "Env.h"
#include "FileLayer.h"
#include "IniFile.h"
#include "ProfileDialogFixture.h"
#include "SaveFile.h"
#include "SaveText.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Bounds that only a hung process or a stuck loop reaches: a start, menu and
// stop take a few seconds even on a loaded machine.
constexpr double kProcLimit = 60;
constexpr double kPartLimit = 240;

// What the save holds of the players: the current slot and the three names.
struct Players {
    int slot = -1;
    std::string names[3];
    bool operator==(const Players& o) const
    {
        return slot == o.slot && names[0] == o.names[0] && names[1] == o.names[1] && names[2] == o.names[2];
    }
};

std::string Describe(const Players& p)
{
    return "slot " + std::to_string(p.slot) + " [" + p.names[0] + ", " + p.names[1] + ", " + p.names[2] + "]";
}

// After rename number g (from 2 on): slot g % 3 is current, and each slot is
// named by the last rename that reached it.
Players Generation(int g)
{
    Players p;
    p.slot = g % 3;
    for (int i = 0; i < 3; ++i)
        p.names[i] = "K" + std::to_string(g - ((g - i) % 3 + 3) % 3);
    return p;
}

Players FromSave(CIniFile& ini)
{
    Players p;
    p.slot = ini.GetInt("Config", "OSEnv.dwSlot", -1);
    for (int i = 0; i < 3; ++i) {
        char key[32], v[64];
        snprintf(key, sizeof(key), "OSEnv.Slots[%d].szName", i);
        ini.GetString("Config", key, "", v, sizeof(v));
        p.names[i] = v;
    }
    return p;
}

// One process being killed: the game program or an engine child.
struct Proc {
    pid_t pid = 0;
    int fd = -1;             // the engine child's reports
    std::string reports;     // read so far
    Clock::time_point start; // of the process
    double killAt = 0;       // seconds after the start; or after SIGTERM when afterTerm
    bool afterTerm = false, termSent = false, atMenu = false;
    Clock::time_point term;
};

class SaveKillsTest : public ProfileDialogTest {
protected:
    void SetUp() override
    {
        ProfileDialogTest::SetUp();
        ASSERT_TRUE(tmp.Write("game/TBKN/Droid/AndroidManifest.xml", manifest));
        // The program finds its data tree beside its own folder.
        fs::create_directories(tmp.File("game/bin"));
        fs::copy_file(KEVA_GAME_PROGRAM, tmp.File("game/bin/TBKN"));
        font = ReadWholeFile(src + "/TBKN/Droid/assets/Data/Res/Fnt/Mini.ttf");
        cfg = src + "/TBKN/Droid/assets/Data/Res/Cfg";
    }

    // Each worker plays in a home of its own.
    std::string Home(int w) const { return tmp.File("w" + std::to_string(w) + "/home"); }
    std::string Local(int w) const { return Home(w) + "/.local/share/PLX/TBKN/"; }

    void MakeHome(int w)
    {
        fs::remove_all(Home(w));
        const std::string rel = "w" + std::to_string(w) + "/home/.local/share/PLX/TBKN/";
        ASSERT_TRUE(tmp.Write(rel + "TBKN.cmd.txt", "-f=0\r\n"));
        ASSERT_TRUE(tmp.Write(rel + "Data/Res/Fnt/Mini.ttf", font));
    }

    // The players written through the game's own save writer.
    void WriteSave(int w, const Players& p)
    {
        CXFile file("", "");
        CIniFile ini;
        ini.SetInt("Config", "OSEnv.dwSlot", p.slot);
        for (int i = 0; i < 3; ++i) {
            char key[32];
            snprintf(key, sizeof(key), "OSEnv.Slots[%d].szName", i);
            ini.SetString("Config", key, p.names[i].c_str());
            ini.SetInt(std::to_string(i).c_str(), "OSEnv.dwHints", 5);
        }
        ASSERT_TRUE(ini.SaveEncrypted((Local(w) + "TBKN.sav").c_str(), DEMO_PASS));
    }

    // The save read by the game's loader, which keeps an unreadable one as
    // TBKN.sav.bak; false when it was unreadable or had no players.
    bool ReadSave(int w, Players& out)
    {
        CXFile file("", "");
        const tagOSENV keep = OSEnv;
        StrCopy(OSEnv.szLocalDir, Local(w).c_str());
        StrCopy(AppInfo.szAppCode, "TBKN");
        StrCopy(szSavePath, (Local(w) + "TBKN.sav").c_str());
        StrCopy(szSavePass, DEMO_PASS);
        LoadSaveFile();
        const bool bRead = pSave && pSave->HasSection("Config") && !fs::exists(Local(w) + "TBKN.sav.bak");
        if (pSave)
            out = FromSave(*pSave);
        FreeSaveFile();
        OSEnv = keep;
        return bRead;
    }

    // The kill, the reap, and whether the signal ended it (it may have ended itself).
    static bool Kill(Proc& r, int& status)
    {
        kill(r.pid, SIGKILL);
        while (waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {
        }
        r.pid = 0;
        if (r.fd >= 0) {
            char buf[512];
            ssize_t n;
            while ((n = read(r.fd, buf, sizeof(buf))) > 0)
                r.reports.append(buf, (size_t)n);
            close(r.fd);
            r.fd = -1;
        }
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    pid_t SpawnGame(int w)
    {
        const std::string home = Home(w), program = tmp.File("game/bin/TBKN");
        pid_t pid = fork();
        if (pid == 0) {
            setenv("HOME", home.c_str(), 1);
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            setenv("LP_NUM_THREADS", "2", 1);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl(program.c_str(), program.c_str(), "-f=0", (char*)nullptr);
            _exit(127);
        }
        return pid;
    }

    // The engine in a child: started on the tree (the start reads the save:
    // "start <slot> <names>"), then renaming one player after another from
    // number g on: Delete, yes, New, the name, Enter ("saved <g>" after each).
    pid_t SpawnRenamer(int w, int g, int& fd)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return -1;
        const std::string home = Home(w);
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            setenv("HOME", home.c_str(), 1);
            setenv("LP_NUM_THREADS", "2", 1);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            StartOnTree();
            if (!RunUntil([] { return OSEnv.dwState == STATE_MAIN_MENU && RenderState.dwFadeState == 0; }))
                _exit(2);
            std::string line = "start " + std::to_string(OSEnv.dwSlot);
            for (const auto& s : OSEnv.Slots)
                line += std::string(" ") + s.szName;
            line += "\n";
            if (write(fds[1], line.data(), line.size()) < 0)
                _exit(3);
            for (;; ++g) {
                const int slot = g % 3;
                TapScene(kDeleteX, RowY(slot), 60);
                AnswerBox(true, 110);
                TapScene(kNewX, RowY(slot), 160);
                const std::string name = "K" + std::to_string(g);
                std::u16string typed(name.begin(), name.end());
                Type(170, typed.c_str());
                input->qwModalUntil = Now() + 1000;
                if (!RunProfileDialog() || input->bModalTimedOut)
                    _exit(4);
                DestroyProfileDialog();
                line = "saved " + std::to_string(g) + "\n";
                if (write(fds[1], line.data(), line.size()) < 0)
                    _exit(3);
            }
        }
        close(fds[1]);
        fd = fds[0];
        fcntl(fd, F_SETFL, O_NONBLOCK);
        return pid;
    }

    // What an engine child reported: the players its start read, and the
    // last rename it finished (-1: none).
    static int LastSaved(const std::string& reports)
    {
        int g = -1;
        size_t at = 0;
        while ((at = reports.find("saved ", at)) != std::string::npos)
            g = atoi(reports.c_str() + (at += 6));
        return g;
    }

    static bool StartRead(const std::string& reports, Players& p)
    {
        if (reports.rfind("start ", 0) != 0)
            return false;
        std::istringstream in(reports.substr(6, reports.find('\n') - 6));
        in >> p.slot >> p.names[0] >> p.names[1] >> p.names[2];
        return !in.fail();
    }

    static bool LogHasMenu(const std::string& log)
    {
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text.find("Menu scene:") != std::string::npos;
    }

    static std::vector<std::string> Temporaries(const std::string& folder)
    {
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (e.path().filename().string().find(".~tmp") != std::string::npos)
                found.push_back(e.path().string());
        return found;
    }

    std::string font, cfg;
    std::mt19937 random{20250101};
    double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); }
};

constexpr int kWorkers = 4;

TEST_F(SaveKillsTest, KilledAnywhereTheGameKeepsTheLastOrThePreviousWholeSaveAndEveryPlayer)
{
    const auto t0 = Clock::now();
    const std::string tuning = ReadWholeFile(cfg + "/TBKN.cfg.txt");

    // The game program: each run reads the save, shows its menu, is asked to
    // stop and writes the save and the tuning; it is killed at a random
    // moment of the whole run or of its shut-down. Every other run begins
    // with a save of new names, the runs between on what a killed run left.
    int gameKills = 0, gameRuns = 0, inSave = 0;
    {
        Proc runs[kWorkers];
        int gen[kWorkers];
        // The whole run and the shut-down, measured once, set the kill times.
        double whole = 0.5, stop = 0.1;
        for (int w = 0; w < kWorkers; ++w) {
            MakeHome(w);
            gen[w] = 1000 * (w + 1);
        }
        // The kills are counted, not timed: a loaded machine takes longer.
        for (int trial = 0; gameKills < 320 && Since(t0) < kPartLimit; ++trial) {
            const int w = trial % kWorkers;
            Proc& r = runs[w];
            if (r.pid) {
                // Wait for this worker's run to be killed or to end.
                const std::string log = Local(w) + "TBKN.log.txt";
                int status = 0;
                bool killed = false, ended = false;
                while (!killed && !ended) {
                    const double t = Since(r.start);
                    if (!r.atMenu && LogHasMenu(log)) {
                        r.atMenu = true;
                        kill(r.pid, SIGTERM);
                        r.termSent = true;
                        r.term = Clock::now();
                    }
                    if ((!r.afterTerm && t >= r.killAt) || (r.afterTerm && r.termSent && Since(r.term) >= r.killAt) ||
                        t > kProcLimit) {
                        ASSERT_LT(t, kProcLimit) << "a run that never reached its menu or never stopped";
                        killed = Kill(r, status);
                        ended = !killed;
                        break;
                    }
                    if (waitpid(r.pid, &status, WNOHANG) == r.pid) {
                        r.pid = 0;
                        ended = true;
                        if (gameRuns < kWorkers) {
                            whole = gameRuns ? std::min(whole, Since(r.start)) : Since(r.start);
                            stop = gameRuns ? std::min(stop, Since(r.term)) : Since(r.term);
                        }
                        break;
                    }
                    usleep(2000);
                }
                ++gameRuns;
                gameKills += killed;
                inSave += killed && !Temporaries(Local(w)).empty();
                if (ended) {
                    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "run " << trial << ": " << status;
                }
                Players p;
                ASSERT_TRUE(ReadSave(w, p)) << "run " << trial << " left an unreadable save";
                ASSERT_EQ(p, Generation(gen[w])) << "run " << trial << ": " << Describe(p);
            }
            // The next run of this worker.
            if (trial % (2 * kWorkers) < kWorkers) {
                ++gen[w];
                WriteSave(w, Generation(gen[w]));
            }
            fs::remove(Local(w) + "TBKN.log.txt");
            r = Proc();
            // The first runs end by themselves; then half are killed anywhere, half in the shut-down.
            r.afterTerm = trial >= kWorkers && trial % 2;
            r.killAt = trial < kWorkers ? 1e9 : r.afterTerm ? Uniform(0, stop) : Uniform(0, whole);
            r.start = Clock::now();
            r.pid = SpawnGame(w);
            ASSERT_GT(r.pid, 0);
        }
        for (int w = 0; w < kWorkers; ++w) {
            if (runs[w].pid) {
                int status;
                Kill(runs[w], status);
            }
        }
    }
    const double gameSeconds = Since(t0);
    // Kills inside a save left its temporary file: the saves were really hit.
    EXPECT_GT(inSave, 0);

    // The engine renaming players without end, killed at random moments.
    int renameKills = 0;
    {
        Proc runs[kWorkers];
        int last[kWorkers]; // the last whole rename in each home
        for (int w = 0; w < kWorkers; ++w) {
            MakeHome(w);
            last[w] = 2;
            WriteSave(w, Generation(2));
        }
        const int kRenameKills = 32;
        int spawned = 0;
        auto spawn = [&](int w) {
            Proc& r = runs[w];
            r = Proc();
            r.start = Clock::now();
            r.pid = SpawnRenamer(w, last[w] + 1, r.fd);
            ++spawned;
        };
        for (int w = 0; w < kWorkers; ++w)
            spawn(w);
        const auto tRenames = Clock::now();
        while (renameKills < kRenameKills && Since(tRenames) < kPartLimit) {
            for (int w = 0; w < kWorkers; ++w) {
                Proc& r = runs[w];
                if (!r.pid)
                    continue;
                char buf[512];
                ssize_t n;
                while ((n = read(r.fd, buf, sizeof(buf))) > 0)
                    r.reports.append(buf, (size_t)n);
                if (!r.atMenu && r.reports.find('\n') != std::string::npos) {
                    r.atMenu = true;
                    Players p;
                    ASSERT_TRUE(StartRead(r.reports, p)) << r.reports;
                    EXPECT_EQ(p, Generation(last[w])) << "the start read " << Describe(p);
                    // A kill within the next few renames; one in five during the next start instead.
                    r.killAt = Since(r.start) + Uniform(0, 6);
                }
                if (!r.atMenu && r.killAt == 0)
                    r.killAt = Uniform(0, 1) < 0.2 ? Uniform(0, 2) : 1e9;
                const double t = Since(r.start);
                int status = 0;
                if (t < r.killAt && t < kProcLimit && waitpid(r.pid, &status, WNOHANG) == 0)
                    continue;
                ASSERT_LT(t, kProcLimit) << "an engine child that never reached its menu";
                if (r.pid && !Kill(r, status))
                    FAIL() << "an engine child ended by itself: " << status << " " << r.reports;
                ++renameKills;
                // The save holds the last whole rename or the one being made.
                Players p;
                ASSERT_TRUE(ReadSave(w, p)) << "kill " << renameKills << " left an unreadable save";
                const int g = std::max(last[w], LastSaved(r.reports));
                if (p == Generation(g + 1))
                    last[w] = g + 1;
                else
                    ASSERT_EQ(p, Generation(g)) << "kill " << renameKills << ": " << Describe(p);
                last[w] = std::max(last[w], g);
                spawn(w);
            }
            usleep(5000);
        }
        for (int w = 0; w < kWorkers; ++w) {
            if (runs[w].pid) {
                int status;
                Kill(runs[w], status);
            }
        }
        int renames = 0;
        for (int w = 0; w < kWorkers; ++w)
            renames += last[w] - 2;
        EXPECT_GT(renames, kWorkers) << "the children saved between the kills";
    }
    const double seconds = Since(t0);

    // A last whole run cleans up what the killed saves left, and writes the
    // tuning back as it was.
    {
        MakeHome(0);
        WriteSave(0, Generation(7));
        Proc r;
        r.start = Clock::now();
        r.pid = SpawnGame(0);
        int status = 0;
        while (waitpid(r.pid, &status, WNOHANG) == 0 && Since(r.start) < kProcLimit) {
            if (!r.termSent && LogHasMenu(Local(0) + "TBKN.log.txt")) {
                kill(r.pid, SIGTERM);
                r.termSent = true;
            }
            usleep(5000);
        }
        if (Since(r.start) >= kProcLimit)
            Kill(r, status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(Temporaries(tmp.File("game/TBKN/Droid/assets/Data/Res/Cfg")), std::vector<std::string>{});
        EXPECT_EQ(Temporaries(Local(0)), std::vector<std::string>{});
        EXPECT_EQ(ReadWholeFile(tmp.File("game/TBKN/Droid/assets/Data/Res/Cfg/TBKN.cfg.txt")), tuning);
    }

    EXPECT_GE(gameKills + renameKills, 300);
    printf("killed the game %d times in %d runs (%d inside a save, %.0f s), the renaming engine %d times; %.0f s in all\n",
           gameKills, gameRuns, inSave, gameSeconds, renameKills, seconds);
}

} // namespace
