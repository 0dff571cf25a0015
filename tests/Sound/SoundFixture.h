#pragma once
// Sound tests: a temporary current folder holding the loose data tree, the
// log and the file layer, a fake counter for the game's clocks, and helpers
// that wait for a media worker in real time (OpenAL mixes in real time).
#include <gtest/gtest.h>

#include <AL/al.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "Env.h"
#include "FileLayer.h"
#include "HostFakes.h"
#include "Log.h"
#include "SoundManager.h"
#include "TempDir.h"
#include "Timer.h"
#include "WMFile.h"
#include "Window.h"

class SoundTest : public testing::Test {
public:
    static std::string Fixture(const std::string& name)
    {
        const char* src = getenv("KEVA_SOURCE_DIR");
        return ReadWholeFile(std::string(src ? src : ".") + "/tests/Sound/Data/" + name);
    }

protected:
    static inline QWORD qwNow = 0;
    static inline int nMediaEvents = 0; // handled by PumpUntil
    static QWORD FakeCounter() { return qwNow; }

    void SetUp() override
    {
        ASSERT_FALSE(tmp.Path().empty());
        cwd = std::make_unique<ScopedCurrentDir>(tmp.Path());
        AppInfo = AppInfoDefaults;
        qwNow = 1000;
        SetCounterSource(FakeCounter, 1000);
        new CLog(tmp.File("test.log").c_str(), 4);
        new CXFile("", "");
        Posted.Take();
        nMediaEvents = 0;
    }

    void TearDown() override
    {
        for (CWMFile*& p : pMusicPlayer) {
            delete p;
            p = nullptr;
        }
        delete pSoundManager;
        pSoundManager = nullptr;
        delete pFile;
        pFile = nullptr;
        delete pLog;
        pLog = nullptr;
        SetCounterSource(nullptr);
        Posted.Take();
        cwd.reset();
    }

    void AdvanceSeconds(double s) { qwNow += (QWORD)(s * 1000.0); }

    void CopyFixture(const std::string& name, const std::string& rel)
    {
        std::string bytes = Fixture(name);
        ASSERT_FALSE(bytes.empty()) << name;
        ASSERT_TRUE(tmp.Write(rel, bytes)) << rel;
    }
    // A music track under the asset folder.
    void AddTrack(const std::string& fixture, const std::string& file)
    {
        CopyFixture(fixture, std::string(AppInfo.szAssetDir) + file);
    }
    std::string LogText() const { return ReadWholeFile(tmp.File("test.log")); }

    // Handles posted media events on this thread until the condition holds
    // or the time is up.
    static bool PumpUntil(const std::function<bool()>& done, double seconds = 5.0)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            for (const auto& m : Posted.Take())
                if (m.dwMessage == WM_MEDIAEVENT) {
                    EXPECT_GE(m.lParam, 0);
                    EXPECT_LT(m.lParam, 3) << "a player index, never a pointer";
                    ++nMediaEvents;
                    HandleGraphNotify(m.wParam, m.lParam);
                }
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    static bool WaitOpen(CWMFile* p)
    {
        return PumpUntil([p] { return !p->bLoading.load() && p->bOpen.load(); });
    }
    static float SourceGain(DWORD source)
    {
        float g = -1.0f;
        alGetSourcef(source, AL_GAIN, &g);
        return g;
    }

    TempDir tmp;
    std::unique_ptr<ScopedCurrentDir> cwd;
};
