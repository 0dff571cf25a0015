#pragma once
// The whole engine on the demo data (SDL's offscreen driver, Mesa, a fake
// counter of one 1/60 s frame per pass, input only as window messages) with
// the game's tuning, particles and level scene, and frames that run the
// level's update and render in place of the game flow.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Draw2D.h"
#include "FrameFactor.h"
#include "GameConfig.h"
#include "LeakScope.h"
#include "Level2D.h"
#include "LevelScene.h"
#include "LifecycleFixture.h"
#include "ParticleManager.h"
#include "RawImage.h"
#include "Renderer.h"
#include "SceneView.h"
#include "SdlBackend.h"
#include "StringUtil.h"
#include "Timer.h"
#include "VirtualScreen.h"
#include "Window.h"

class PlayTest : public LifecycleTest {
protected:
    void SetUp() override
    {
        LifecycleTest::SetUp();
        leaks = std::make_unique<LibraryLeakScope>();
        g_qwPlayFrames = 1000;
        SetCounterSource(PlayCounter, 60);
        SaveEnv("SDL_VIDEODRIVER", "offscreen");
        const char* source = getenv("KEVA_SOURCE_DIR");
        BeforeStart();
        cwd = std::make_unique<ScopedCurrentDir>(!dataRoot.empty() ? dataRoot : source ? source : "../../..");
        ASSERT_TRUE(tmp.Write("home/.local/share/PLX/TBKN/TBKN.cmd.txt", "-f=0\r\n"));
        sdl.reset(NewSdlBackend());
        ASSERT_NE(sdl, nullptr);
        pBackend = sdl.get();
        ASSERT_TRUE(sdl->Init());
        ASSERT_TRUE(app.InitApplication());
        sdl->PrepareContext(app.PVRShellGet(prefColorBits));
        ASSERT_TRUE(CreateAppWindow(&app));
        ASSERT_TRUE(sdl->CreateContext(app.PVRShellGet(prefColorBits), app.PVRShellGet(prefSwapInterval)));
        ASSERT_TRUE(app.InitView());
        if (bStartMayStop && OSEnv.bQuit)
            return;
        ASSERT_EQ(OSEnv.bQuit, 0u) << "the engine started";

        // The game's start made the level scene, the tuning and the particles.
        ASSERT_NE(pLevel, nullptr);
        ASSERT_NE(pParticleManager, nullptr);
        MakeLevelScene();
    }

    void TearDown() override
    {
        StrCopy(szDeviceRoot, "/sdcard/PLX/");
        // The tests change the tuning; the shut-down must not write it back
        // into the demo tree.
        FreeGameCfg();
        if (sdl) {
            app.ReleaseView();
            sdl->DestroyContext();
            DestroyAppWindow(&app);
            sdl->Shutdown();
        }
        pBackend = &backend;
        sdl.reset();
        SetCounterSource(nullptr);
        leaks.reset();
        cwd.reset();
        LifecycleTest::TearDown();
    }

    // Runs before the engine starts, with the per-user folders in place.
    virtual void BeforeStart() {}

    // An 8 x 8 opaque white PNG for the fixtures' scene images (the demo's
    // White texture is a WebP).
    std::string WhitePng() { return GreyPng(0xFF); }
    // The same in one opaque grey level.
    std::string GreyPng(BYTE level)
    {
        CRawImage image;
        if (!image.Create(8, 8, 32))
            return {};
        memset(image.pPixels, level, image.dwSize);
        for (DWORD i = 3; i < image.dwSize; i += 4)
            image.pPixels[i] = 0xFF;
        const std::string path = tmp.File("tmp/grey8x8.png");
        return image.SavePng(path.c_str()) ? ReadWholeFile(path) : std::string();
    }

    // One pass of the shell's loop: queued messages, then a frame.
    bool Pass()
    {
        tagOSMSG msg;
        while (sdl->PeekMessage(&msg))
            DispatchShellMessage(msg);
        ++g_qwPlayFrames;
        return app.RenderScene();
    }

    void Passes(int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(Pass());
    }

    static int64_t At(int x, int y) { return (int64_t)(((DWORD)(WORD)(int16_t)y << 16) | (DWORD)(WORD)(int16_t)x); }

    // A click at scene pixels: button down and up in separate frames.
    void Click(int x, int y)
    {
        const int cx = x + VirtualScreen.iOffsetX, cy = y + VirtualScreen.iOffsetY;
        Send(WM_MOUSEMOVE, 0, At(cx, cy));
        Send(WM_LBUTTONDOWN, 1, At(cx, cy));
        Passes(2);
        Send(WM_LBUTTONUP, 0, At(cx, cy));
        Passes(1);
    }

    // The level of the demo table: layout, HUD and weather, then Start.
    void PlayLevel(const char* szName, DWORD dwKind, DWORD dwWeather)
    {
        ASSERT_TRUE(StartLevelScene(szName, dwKind, dwWeather)) << szName;
    }

    // The next presented frame, through the screenshot key.
    void Screenshot(CRawImage& png)
    {
        for (const auto& e : std::filesystem::directory_iterator(OSEnv.szLocalDir))
            if (e.path().extension() == ".png")
                std::filesystem::remove(e.path());
        Send(WM_KEYDOWN, VK_F4, 0);
        Send(WM_KEYUP, VK_F4, 0);
        Pass();
        for (const auto& e : std::filesystem::directory_iterator(OSEnv.szLocalDir)) {
            if (e.path().extension() == ".png") {
                EXPECT_TRUE(png.LoadPng(e.path().string().c_str()));
            }
        }
    }

    // The folder holding the data tree, the checkout's when empty.
    std::string dataRoot;
    // A start stopped by a critical error ends SetUp without a level.
    bool bStartMayStop = false;
    std::unique_ptr<LibraryLeakScope> leaks;
    std::unique_ptr<CShellBackend> sdl;
    std::unique_ptr<ScopedCurrentDir> cwd;
};
