// A damaged copy of each kind of file the game reads, in a copy of the demo
// tree: the engine names the file in its log and either plays on (level 1,
// its music, a dialog) or stops with its critical-error message. A crash or
// a leak fails the run under the sanitizers.
#include <filesystem>
#include <fstream>

#include "GuiDialog.h"
#include "Log.h"
#include "PlayFixture.h"
#include "TextLines.h"
#include "WMFile.h"

namespace {

namespace fs = std::filesystem;

struct Damage {
    const char* szKind;
    const char* szFile;  // under the data tree
    const char* szNamed; // what the log line names
    bool bStops;         // the start ends with the critical error
};

const Damage kCases[] = {
    {"layout", "TBKN/Droid/assets/Data/H01/0640/Level.ini", "H01/0640/Level.ini", false},
    {"config", "TBKN/Droid/assets/Data/Res/Cfg/TBKN.cfg.txt", "TBKN.cfg.txt", false},
    {"text table", "TBKN/Droid/assets/Data/Res/Cfg/TextsenPC.ini", "TextsenPC.ini", false},
    {"names", "TBKN/Droid/assets/Data/Res/Cfg/Namesen.ini", "Namesen.ini", false},
    {"dialog", "TBKN/Droid/assets/Data/Res/Dlg/Damaged.dlg", "Damaged.dlg", false},
    {"image", "TBKN/Droid/assets/Data/H01/0640/h01_bkgd.png", "h01_bkgd", false},
    {"sound", "TBKN/Droid/assets/Data/Res/Sfx/Click.wav", "Click.wav", false},
    {"music", "TBKN/Assets/Game.mp3", "Game.mp3", false},
    {"game font", "TBKN/Droid/assets/Data/Res/Fnt/Hud.ttf", "Hud.ttf", false},
    {"engine font", "TBKN/Droid/assets/Data/Res/Fnt/Mini.ttf", "Mini.ttf", true},
};

// The file's first bytes kept (a format's magic still matches), the rest
// replaced by a fixed noise with NULs and without line ends.
std::string Damaged(const std::string& bytes)
{
    std::string out = bytes.substr(0, std::min<size_t>(bytes.size(), 16));
    DWORD x = 0x2545F491u;
    for (size_t i = out.size(); i < std::max<size_t>(bytes.size(), 4096); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        char c = (char)(x >> 24);
        out += (c == '\n' || c == '\r') ? '\0' : c;
    }
    return out;
}

// The demo tree copied file by file. Other tests run the game from the
// checkout at the same time, and its shut-down rewrites the tuning through a
// temporary file: those temporaries are passed over, and a file that is gone
// by the time it is copied is no error.
bool CopyDemoTree(const fs::path& from, const fs::path& to, std::string& error)
{
    std::error_code ec;
    fs::create_directories(to, ec);
    for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path target = to / fs::relative(it->path(), from);
        if (it->is_directory(ec)) {
            fs::create_directories(target, ec);
        } else if (it->path().filename().string().find(".~tmp") == std::string::npos) {
            std::error_code copyError;
            fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, copyError);
            if (copyError && fs::exists(it->path()))
                ec = copyError;
        }
    }
    if (ec)
        error = ec.message();
    return !ec;
}

class DamagedData : public PlayTest, public ::testing::WithParamInterface<Damage> {
protected:
    void BeforeStart() override
    {
        const Damage& d = GetParam();
        bStartMayStop = d.bStops;
        const char* source = getenv("KEVA_SOURCE_DIR");
        ASSERT_TRUE(tmp.MakeDir("data"));
        std::string error;
        ASSERT_TRUE(CopyDemoTree(std::string(source ? source : "../../..") + "/TBKN", tmp.File("data/TBKN"), error))
            << error;
        std::string bytes = ReadWholeFile(tmp.File(std::string("data/") + d.szFile));
        if (bytes.empty()) // the demo holds no dialog yet: a sound one to damage
            bytes = "[Canvas]\r\nCanvas=1136 640\r\n[Dialog]\r\nBkgd=0 0 400 200 0 0 0 0 1 - Btn\r\n";
        ASSERT_TRUE(tmp.Write(std::string("data/") + d.szFile, Damaged(bytes)));
        // The start copies the engine font into the per-user folder, which
        // is read before the package: damage that copy too.
        if (std::string(d.szFile).find("Mini.ttf") != std::string::npos) {
            ASSERT_TRUE(tmp.Write("home/.local/share/PLX/TBKN/Data/Res/Fnt/Mini.ttf", Damaged(bytes)));
        }
        dataRoot = tmp.File("data");
    }

    std::vector<std::string> LogLines() { return TextLines(ReadWholeFile(OSEnv.szLogPath)); }
};

TEST_P(DamagedData, IsNamedInTheLogAndTheGameGoesOnOrStopsCleanly)
{
    const Damage& d = GetParam();
    if (d.bStops) {
        ASSERT_NE(OSEnv.bQuit, 0u) << "the start stops";
    } else {
        ASSERT_EQ(OSEnv.bQuit, 0u);
        // Level 1 with its HUD and music, a few taps, a dialog.
        char szPath[260] = "H01";
        if (FindLayout(szPath)) {
            StrCopy(szHudPath, "HUD");
            FindLayout(szHudPath);
            BeginVirtualScreen();
            if (pLevel->Load(0, szPath, "H01")) {
                pLevel->LoadHud(0);
                pLevel->Start();
                OSEnv.dwState = STATE_PLAY;
            }
            EndVirtualScreen();
        }
        if (pMusicPlayer[0])
            pMusicPlayer[0]->PlayMusic("Game", 1);
        Passes(5);
        for (DWORD i = 1; pLevel && i < pLevel->nElements && i < 4; ++i) {
            const tagRECT& r = pLevel->pElements[i].rc;
            Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        }
        {
            CGuiDialog dialog("Data/Res/Dlg/Damaged.dlg", nullptr);
            dialog.Show();
            Passes(2);
            dialog.Close();
        }
        // The music is read on its own thread.
        for (int n = 0; n < 100; ++n) {
            bool named = false;
            for (const std::string& l : LogLines())
                named |= l.find(d.szNamed) != std::string::npos;
            if (named)
                break;
            Passes(1);
            usleep(10000);
        }
        if (pMusicPlayer[0])
            pMusicPlayer[0]->Stop();
    }

    const std::vector<std::string> lines = LogLines();
    size_t named = lines.size(), critical = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (named == lines.size() && lines[i].find(d.szNamed) != std::string::npos)
            named = i;
        if (critical == lines.size() && lines[i].find("Critical error during initialization") != std::string::npos)
            critical = i;
    }
    std::string log;
    for (const std::string& l : lines)
        if (l.rfind("GL_", 0) != 0)
            log += l + "\n";
    EXPECT_LT(named, lines.size()) << d.szKind << ": no line names " << d.szNamed << "\n" << log;
    if (d.bStops) {
        EXPECT_LT(critical, lines.size()) << log;
        EXPECT_LT(named, critical) << log;
    } else {
        EXPECT_EQ(critical, lines.size()) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(EachKind, DamagedData, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Damage>& i) {
                             std::string n;
                             for (const char* p = i.param.szKind; *p; ++p)
                                 n += (*p == ' ') ? '_' : *p;
                             return n;
                         });

} // namespace
