// The whole engine on the demo data, on SDL's offscreen driver with a real
// GL ES context: start-up, frames through the virtual screen, the
// screenshot key, focus loss and return, and shut-down on close.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "IntroVideo.h"
#include "LeakScope.h"
#include "LifecycleFixture.h"
#include "ParticleManager.h"
#include "RawImage.h"
#include "RenderState.h"
#include "SdlBackend.h"
#include "ShaderPrograms.h"
#include "SoundManager.h"
#include "TextLines.h"
#include "StringUtil.h"
#include "Timer.h"
#include "VirtualScreen.h"
#include "WMFile.h"
#include "Window.h"

namespace {

class HeadlessEngine : public LifecycleTest {
protected:
    void SetUp() override
    {
        LifecycleTest::SetUp();
        leaks = std::make_unique<LibraryLeakScope>();
        SaveEnv("SDL_VIDEODRIVER", "offscreen");
        const char* source = getenv("KEVA_SOURCE_DIR");
        cwd = std::make_unique<ScopedCurrentDir>(source ? source : "../../..");
        // The demo manifest makes this a PC: without a command file the
        // first start would be full screen.
        ASSERT_TRUE(tmp.Write("home/.local/share/PLX/TBKN/TBKN.cmd.txt", "-f=0\r\n"));
        sdl.reset(NewSdlBackend());
        ASSERT_NE(sdl, nullptr);
        pBackend = sdl.get();
        ASSERT_TRUE(sdl->Init());
    }

    void TearDown() override
    {
        if (sdl) {
            app.ReleaseView();
            sdl->DestroyContext();
            DestroyAppWindow(&app);
            sdl->Shutdown();
        }
        pBackend = &backend;
        sdl.reset();
        leaks.reset();
        cwd.reset();
        LifecycleTest::TearDown();
    }

    // The shell's steps up to the first frame.
    void Start()
    {
        ASSERT_TRUE(app.InitApplication());
        sdl->PrepareContext(app.PVRShellGet(prefColorBits));
        ASSERT_TRUE(CreateAppWindow(&app));
        ASSERT_TRUE(sdl->CreateContext(app.PVRShellGet(prefColorBits), app.PVRShellGet(prefSwapInterval)));
        ASSERT_TRUE(app.InitView());
        ASSERT_EQ(OSEnv.bQuit, 0u) << "the engine started";
    }

    // One pass of the shell's loop: queued messages, then a frame. False once
    // the application asks to end.
    bool Pass()
    {
        tagOSMSG msg;
        while (sdl->PeekMessage(&msg))
            DispatchShellMessage(msg);
        return app.RenderScene();
    }

    std::vector<std::string> LocalFiles(const char* szExtension) const
    {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(OSEnv.szLocalDir))
            if (e.path().extension() == szExtension)
                out.push_back(e.path().string());
        return out;
    }

    // The GL driver keeps blocks past its unloading; the engine's own leaks
    // are caught by the lifecycle tests, which run the same code without it.
    std::unique_ptr<LibraryLeakScope> leaks;
    std::unique_ptr<CShellBackend> sdl;
    std::unique_ptr<ScopedCurrentDir> cwd;
};

TEST_F(HeadlessEngine, RunsFramesTakesAScreenshotPausesAndShutsDownInOrder)
{
    Start();
    // The 640-high scene, its window and the output it is centred in.
    EXPECT_EQ(VirtualScreen.dwWidth, 1136u);
    EXPECT_EQ(VirtualScreen.dwHeight, 640u);
    EXPECT_EQ(VirtualScreen.dwOutputWidth, 1144u);
    EXPECT_EQ(VirtualScreen.iOffsetX, 4);
    DWORD w = 0, h = 0;
    ASSERT_TRUE(GetClientSize(&w, &h));
    EXPECT_EQ(w, 1144u);
    EXPECT_EQ(h, 640u);
    // The game's start made the particle manager over the demo textures.
    ASSERT_NE(pParticleManager, nullptr);
    for (tagITEXINFO* t : pParticleManager->pTextures)
        EXPECT_NE(t, nullptr);

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Pass());
    EXPECT_EQ(OSEnv.dwFrameCount, 3u);
    EXPECT_EQ(RenderState.dwFadeState, (DWORD)FADE_IN) << "the start fades in";
    EXPECT_GT(RenderState.fFade, 0.0f);
    EXPECT_EQ(OSEnv.dwWidth, 1144u) << "outside the frame the output size is the screen";

    // F4: the next presented frame becomes a PNG in the local folder. The
    // frame is cleared white (the fog colour) under a fade-out half way.
    OSEnv.dwState = 25; // a game state that draws an empty frame
    dwFogColor = 0xFFFFFFFF;
    bFog = 1;
    SetFog(1);
    RenderState.dwFadeState = FADE_OUT;
    RenderState.fFade = 0.5f;
    DispatchShellMessage({WM_KEYDOWN, VK_F4, 0});
    DispatchShellMessage({WM_KEYUP, VK_F4, 0});
    ASSERT_TRUE(Pass());
    std::vector<std::string> shots = LocalFiles(".png");
    ASSERT_EQ(shots.size(), 1u);
    CRawImage png;
    ASSERT_TRUE(png.LoadPng(shots[0].c_str()));
    EXPECT_EQ(png.dwWidth, 1144u);
    EXPECT_EQ(png.dwHeight, 640u);
    EXPECT_EQ(png.GetPixel(0, 0) >> 24, 0xFFu);
    for (int x : {0, 572, 1143}) {
        DWORD grey = png.GetPixel(x, 320) & 0xFF;
        // The main target has the 16-bit colour of the window (5 or 6 bits a channel).
        EXPECT_NEAR((int)grey, 128, 6) << "x " << x << ": the fade covers the whole output";
    }

    // Focus loss pauses the clock; the game goes on in its state at once.
    DWORD state = OSEnv.dwState;
    DispatchShellMessage({WM_KILLFOCUS, 0, 0});
    EXPECT_EQ(OSEnv.bPaused, 1u);
    EXPECT_EQ(pTimer->bPaused, 1u);
    EXPECT_EQ(OSEnv.dwState, state);
    DWORD tick = pTimer->dwTick;
    ASSERT_TRUE(Pass());
    EXPECT_EQ(pTimer->dwTick, tick) << "the clock stands while paused";
    DispatchShellMessage({WM_SETFOCUS, 0, 0});
    EXPECT_EQ(OSEnv.bPaused, 0u);
    ASSERT_TRUE(Pass());

    // Closing the window ends the loop; the shell then releases the view.
    DispatchShellMessage({WM_CLOSE, 0, 0});
    EXPECT_FALSE(app.RenderScene());
    std::string logPath = OSEnv.szLogPath;
    app.ReleaseView();
    EXPECT_EQ(pLog, nullptr);
    EXPECT_EQ(pParticleManager, nullptr);

    std::vector<std::string> lines = TextLines(ReadWholeFile(logPath));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front().rfind("--- Log started on", 0), 0u);
    EXPECT_EQ(lines.back().rfind("--- Log stopped on", 0), 0u);
    const char* expected[] = {"KEVA built on", "Local dir is ", "GL_RENDERER: ", "Render target dimensions: 1144x640",
                              "TBKN built on", "Game scene: 1136x640", "Menu scene: 1144x648"};
    size_t at = 0;
    for (const char* e : expected) {
        size_t i = at;
        while (i < lines.size() && lines[i].rfind(e, 0) != 0)
            ++i;
        ASSERT_LT(i, lines.size()) << "\"" << e << "\" in order";
        at = i;
    }
    for (const std::string& line : lines) {
        if (line.find("Data.zip") != std::string::npos)
            continue; // the demo data ships no archive
        if (line.rfind("GL_", 0) == 0)
            continue; // the driver's extension names
        for (const char* bad : {"rror", "ailed", "Critical", "Could NOT", "NOT "})
            EXPECT_EQ(line.find(bad), std::string::npos) << line;
    }
}

TEST_F(HeadlessEngine, WithoutASoundDeviceRunsSilentAndStillPlaysAVideo)
{
    // As on a machine without a sound server (read at the first device open).
    SaveEnv("ALSOFT_DRIVERS", "nosuch");
    Start();
    ASSERT_NE(pSoundManager, nullptr);
    EXPECT_EQ(pSoundManager->bEnabled, 0u);
    EXPECT_EQ(pMusicPlayer[0]->PlayMusic("Menu", 1), 1);
    EXPECT_EQ(pMusicPlayer[0]->bOpen.load(), 0);

    const char* source = getenv("KEVA_SOURCE_DIR");
    std::string video = ReadWholeFile(std::string(source ? source : "../../..") + "/tests/Sound/Data/red.mp4");
    ASSERT_FALSE(video.empty());
    ASSERT_TRUE(tmp.Write("video/Red.mp4", video));
    char assets[sizeof(AppInfo.szAssetDir)];
    StrCopy(assets, AppInfo.szAssetDir);
    StrCopy(AppInfo.szAssetDir, tmp.File("video/").c_str());
    EXPECT_EQ(PlayIntroVideo("Red"), 1);
    EXPECT_EQ(PlayIntroVideo("Missing"), 0);
    StrCopy(AppInfo.szAssetDir, assets);
    EXPECT_EQ(pVideoPlayer, nullptr);
    ASSERT_TRUE(Pass());

    DispatchShellMessage({WM_CLOSE, 0, 0});
    EXPECT_FALSE(app.RenderScene());
    std::string logPath = OSEnv.szLogPath;
    app.ReleaseView();
    std::string log = ReadWholeFile(logPath);
    EXPECT_NE(log.find("OpenAL devices:"), std::string::npos);
    EXPECT_NE(log.find("No sound device: sound effects and music are off"), std::string::npos) << log;
}

} // namespace
