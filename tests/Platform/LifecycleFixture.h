#pragma once
// A clean process state for one lifecycle test: OSEnv and AppInfo reset, the
// per-user folders inside a temporary folder, the scripted back-end in place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "App.h"
#include "AppWindow.h"
#include "Env.h"
#include "MetaData.h"
#include "OSWrap.h"
#include "PVRShell.h"
#include "ScriptBackend.h"
#include "TempDir.h"

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OSEnv = tagOSENV();
        AppInfo = AppInfoDefaults;
        ResetWindowState();
        ResetMetaData();
        tmp.MakeDir("home/.local/share");
        SaveEnv("HOME", tmp.File("home").c_str());
        SaveEnv("XDG_DATA_HOME", nullptr);
        SaveEnv("TMPDIR", tmp.File("tmp").c_str());
        tmp.MakeDir("tmp");
        // OpenAL Soft's null back-end, whatever sound the machine has: the
        // same runs everywhere and nothing is heard (read at the first open).
        SaveEnv("ALSOFT_DRIVERS", "null");
        // The renderer does not start without its default font: the demo
        // data's, found in the local folder whatever the current folder is.
        const char* source = getenv("KEVA_SOURCE_DIR");
        std::string font = ReadWholeFile(std::string(source ? source : "../../..") +
                                         "/TBKN/Droid/assets/Data/Res/Fnt/Mini.ttf");
        ASSERT_FALSE(font.empty()) << "the demo font";
        ASSERT_TRUE(tmp.Write("home/.local/share/PLX/TBKN/Data/Res/Fnt/Mini.ttf", font));
        pBackend = &backend;
        pApp = &app;
        pShell = &app;
    }

    void TearDown() override
    {
        ShutdownEngine();
        DestroyAppWindow(&app);
        pShell = nullptr;
        pApp = nullptr;
        pBackend = nullptr;
        ResetWindowState();
        OSEnv = tagOSENV();
        AppInfo = AppInfoDefaults;
        for (int i = nSaved - 1; i >= 0; --i) {
            if (saved[i].had)
                setenv(saved[i].name, saved[i].value.c_str(), 1);
            else
                unsetenv(saved[i].name);
        }
    }

    void SaveEnv(const char* name, const char* value)
    {
        const char* old = getenv(name);
        saved[nSaved++] = {name, old != nullptr, old ? old : ""};
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

    // Creates the window as the shell would and starts the engine.
    void StartEngine()
    {
        ASSERT_TRUE(app.InitApplication());
        ASSERT_TRUE(CreateAppWindow(&app));
        InitEngine();
        ASSERT_TRUE(OSEnv.bInitialized);
    }

    // Sends one message through the window procedure.
    static void Send(DWORD msg, QWORD w = 0, int64_t l = 0) { DispatchShellMessage(tagOSMSG{msg, w, l}); }

    TempDir tmp;
    CScriptBackend backend;
    OSWrap app;
    struct Saved {
        const char* name;
        bool had;
        std::string value;
    } saved[8];
    int nSaved = 0;
};
