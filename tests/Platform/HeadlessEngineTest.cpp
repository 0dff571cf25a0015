// The whole engine on the demo data, on SDL's offscreen driver with a real
// GL ES context: start-up, frames through the virtual screen, the
// screenshot key, focus loss and return, and shut-down on close.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Actor.h"
#include "DebugMenu.h"
#include "GameFlow.h"
#include "IntroVideo.h"
#include "LeakScope.h"
#include "LifecycleFixture.h"
#include "IniFile.h"
#include "MeshWriter.h"
#include "MessageBox.h"
#include "ParticleManager.h"
#include "RawImage.h"
#include "RenderState.h"
#include "SdlBackend.h"
#include "Sequence.h"
#include "SequenceWriter.h"
#include "ShaderPrograms.h"
#include "Sky.h"
#include "SoundManager.h"
#include "StringUtil.h"
#include "TableView.h"
#include "Terrain.h"
#include "TextLines.h"
#include "Texture.h"
#include "Timer.h"
#include "VirtualScreen.h"
#include "Window.h"
#include "WMFile.h"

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

    // Starts on the demo data with the engine settings given and checks where
    // each default texture came from; the log tells of no fallback.
    void ExpectDefaultTextures(const char* szSettings, DWORD dwDummySource, DWORD dwDummyFormat)
    {
        if (szSettings) {
            ASSERT_TRUE(tmp.Write("home/.local/share/PLX/TBKN/TBKN.cfg.txt", szSettings));
        }
        Start();
        ASSERT_NE(pDummyTexture, nullptr);
        ASSERT_NE(pWhiteTexture, nullptr);
        ASSERT_NE(pRedTexture, nullptr);
        EXPECT_EQ(pDummyTexture->dwSourceFormat, dwDummySource);
        EXPECT_EQ(pDummyTexture->dwFormat, dwDummyFormat);
        EXPECT_EQ(pDummyTexture->iWidth, 64);
        EXPECT_EQ(pWhiteTexture->dwSourceFormat, (DWORD)TEXSRC_WEBP);
        EXPECT_EQ(pWhiteTexture->iWidth, 8);
        EXPECT_EQ(pRedTexture->dwSourceFormat, (DWORD)TEXSRC_PNG);
        ASSERT_TRUE(Pass());
        DispatchShellMessage({WM_CLOSE, 0, 0});
        EXPECT_FALSE(app.RenderScene());
        std::string logPath = OSEnv.szLogPath;
        app.ReleaseView();
        for (const std::string& line : TextLines(ReadWholeFile(logPath)))
            for (const char* bad : {"made in memory", "NOT a DDS file", "Unsupported texture type"})
                EXPECT_EQ(line.find(bad), std::string::npos) << line;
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

// Content the game itself never loads: a sky, a terrain and a playing
// sequence whose actor is an ".msh" scene with collision. Shut-down releases
// it all while the renderer and the collision manager still stand.
TEST_F(HeadlessEngine, ShutsDownCleanWithSkyTerrainAndAPlayingSequence)
{
    Start();
    const std::string local = OSEnv.szLocalDir;
    auto put = [&](const std::string& rel, const meshwriter::Bytes& b) {
        std::filesystem::create_directories(std::filesystem::path(local + rel).parent_path());
        ASSERT_TRUE(meshwriter::WriteFile(local + rel, b));
    };
    put("data/sky/msh/dome.m3s", meshwriter::WriteM3s(meshwriter::Cube()));
    put("data/a/scene.msh", meshwriter::WriteMsh(meshwriter::Grid(4)));
    CRawImage height;
    ASSERT_TRUE(height.Create(33, 33, 32));
    for (DWORD i = 0; i < height.dwSize; i += 4)
        height.pPixels[i] = (BYTE)i, height.pPixels[i + 1] = (BYTE)(i >> 8), height.pPixels[i + 3] = 255;
    std::filesystem::create_directories(local + "data/land");
    ASSERT_TRUE(height.SavePng((local + "data/land/height.png").c_str()));
    meshwriter::Seq cut;
    cut.fEnd = 100;
    meshwriter::SeqTrack camera;
    camera.CameraKeys = {{0, {}}, {50, {}}};
    meshwriter::SeqTrack object;
    object.iType = 1;
    object.szPath = "data/a/scene.msh";
    object.ObjectKeys.resize(2);
    object.ObjectKeys[1].fTime = 50;
    object.ObjectKeys[1].vPosition[0] = 3;
    cut.Tracks = {camera, object};
    put("data/cut.seq", meshwriter::WriteSequence(cut));

    const std::string settings = "[Globals]\nSky=dome.m3s\nSpace=dome.m3s\nSun=1\n";
    ASSERT_TRUE(pSceneIni->Parse(settings.c_str(), (DWORD)settings.size()));
    ASSERT_EQ(pSky->Load(), 1);
    ASSERT_NE(pSky->pSkyActor, nullptr);
    ASSERT_NE(pSky->pSkyActor->pModel, nullptr);
    const char* none[8] = {};
    ASSERT_EQ(pTerrain->Load("data/land/height.png", nullptr, none, 100, 10, 16, 16), 1);
    ASSERT_EQ(pSequence->Load("data/cut.seq"), 1);
    pSequence->Play(0);
    ASSERT_TRUE(std::filesystem::exists(local + "data/a/scene.ccd")) << "the actor's mesh was registered";
    for (int i = 0; i < 5; ++i) {
        pSequence->Update();
        ASSERT_TRUE(Pass());
    }
    EXPECT_TRUE(pSequence->bPlaying);
    EXPECT_GT(ActorList.nCount, 0);

    DispatchShellMessage({WM_CLOSE, 0, 0});
    EXPECT_FALSE(app.RenderScene());
    app.ReleaseView();
    EXPECT_EQ(ActorList.nCount, 0) << "every actor went with its owner";
    EXPECT_EQ(pSky, nullptr);
    EXPECT_EQ(pTerrain, nullptr);
    EXPECT_EQ(pSequence, nullptr);
}

// Mesa has S3TC and ETC1: the DXT1 file loads compressed, and each switch
// of the engine settings moves Dummy one format on.
TEST_F(HeadlessEngine, DefaultTexturesLoadFromTheirDemoFiles)
{
    ExpectDefaultTextures(nullptr, TEXSRC_DDS, 0x83F1);
}

TEST_F(HeadlessEngine, WithoutDxtTheDummyComesFromKtx)
{
    ExpectDefaultTextures("[Config]\r\nDisableDXT=1\r\n", TEXSRC_ETC, 0x8D64);
}

TEST_F(HeadlessEngine, WithoutDxtAndEtcTheDummyIsDecodedInSoftware)
{
    ExpectDefaultTextures("[Config]\r\nDisableDXT=1\r\nDisableETC=1\r\n", TEXSRC_DDS, GL_RGBA);
}

// A box opened by the game's update is answered by clicks posted as window
// messages; the box's loop keeps the game's callbacks running.
constexpr int OUTSIDE = -1; // a point away from every button
struct BoxClick {
    int frame; // the update that posts it; the input sees it a frame later
    DWORD msg;
    int button; // or OUTSIDE
};
constexpr DWORD DOWN = WM_LBUTTONDOWN, UP = WM_LBUTTONUP, MOVE = WM_MOUSEMOVE;
struct BoxCase {
    const char* name;
    int kind;
    DWORD platform;
    std::vector<BoxClick> clicks;
    int result;
};
const BoxCase kBoxCases[] = {
    {"OK", MSGBOX_OK, 0, {{20, DOWN, 0}, {23, UP, 0}}, 0},
    {"Yes", MSGBOX_YES_NO, 0, {{20, DOWN, 0}, {23, UP, 0}}, 1},
    {"No", MSGBOX_YES_NO, 0, {{20, DOWN, 1}, {23, UP, 1}}, 0},
    {"Yes where the labels are exchanged", MSGBOX_YES_NO, 0x10, {{20, DOWN, 1}, {23, UP, 1}}, 1},
    {"No where the labels are exchanged", MSGBOX_YES_NO, 0x10, {{20, DOWN, 0}, {23, UP, 0}}, 0},
    // Up messages carry no position: the pointer leaves by a move.
    {"released outside, then clicked",
     MSGBOX_YES_NO,
     0,
     {{20, DOWN, 0}, {21, MOVE, OUTSIDE}, {23, UP, OUTSIDE}, {30, DOWN, 1}, {33, UP, 1}},
     0},
    {"clicked while fading in, then again",
     MSGBOX_OK,
     0,
     {{5, DOWN, 0}, {8, UP, 0}, {20, DOWN, 0}, {23, UP, 0}},
     0},
};
constexpr int nBoxCases = (int)(sizeof kBoxCases / sizeof kBoxCases[0]);
constexpr int SCREENSHOT_FRAME = 18; // of the first box, shown at full alpha
int nBoxFrame, nBoxCase;
// One frame is 1/60 s of a counter that moves only with the box's frames, so
// that the frame factor stays 1.
QWORD qwBoxCounter;
QWORD BoxCounter()
{
    return qwBoxCounter;
}
std::vector<int> boxResults, boxFrames;
bool bSecondBoxIgnored;

// Window pixels of a point of the scene (the scene is centred in the output).
int64_t ScenePoint(float fx, float fy)
{
    int x = (int)(fx * VirtualScreen.dwWidth) + VirtualScreen.iOffsetX;
    int y = (int)(fy * VirtualScreen.dwHeight) + VirtualScreen.iOffsetY;
    return (int64_t)(((DWORD)(WORD)y << 16) | (DWORD)(WORD)x);
}

int64_t ButtonPoint(int button)
{
    if (button == OUTSIDE)
        return ScenePoint(0.9f, 0.9f);
    tagRECTF r = GetMessageBoxButtonRect(button);
    return ScenePoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void BoxUpdate()
{
    if (OSEnv.bModalLoop) {
        // Inside the box: presses and releases come in separate frames.
        ++nBoxFrame;
        qwBoxCounter += COUNTER_FREQUENCY / 60;
        for (const BoxClick& c : kBoxCases[nBoxCase].clicks)
            if (c.frame == nBoxFrame)
                DispatchShellMessage({c.msg, 0, ButtonPoint(c.button)});
        if (nBoxFrame == 10) {
            int frame = nBoxFrame;
            ShowMessageBox("Another", MSGBOX_TITLE_ERROR, MSGBOX_OK, nullptr);
            bSecondBoxIgnored = bSecondBoxIgnored && frame == nBoxFrame &&
                                strncmp(MsgBox.szText, "Another", 7) != 0 && OSEnv.iBoxResult == -1;
        }
        if (nBoxCase == 0 && nBoxFrame == SCREENSHOT_FRAME)
            RenderState.bScreenshot = 1;
        return;
    }
    PFNCOUNTERSOURCE saved = SetCounterSource(BoxCounter);
    RenderState.fFadeSpeed = 0.0625f;
    for (nBoxCase = 0; nBoxCase < nBoxCases; ++nBoxCase) {
        nBoxFrame = 0;
        OSEnv.dwPlatform = kBoxCases[nBoxCase].platform;
        ShowMessageBox("Do you really want to quit the game?", MSGBOX_TITLE_QUESTION, kBoxCases[nBoxCase].kind,
                       nullptr);
        boxResults.push_back(OSEnv.iBoxResult);
        boxFrames.push_back(nBoxFrame);
    }
    SetCounterSource(saved);
    OSEnv.pfnUpdate = UpdateGame;
}

TEST_F(HeadlessEngine, MessageBoxesAreAnsweredByClicksInTheirLoop)
{
    Start();
    boxResults.clear();
    boxFrames.clear();
    bSecondBoxIgnored = true;
    // A white scene behind the box.
    dwFogColor = 0xFFFFFFFF;
    bFog = 1;
    SetFog(1);
    // The demo alerts' translucent box colour.
    const tagMSGBOXSTYLE style = MessageBoxStyle;
    MessageBoxStyle.dwBoxColour = 0xC0FFFFFF;
    OSEnv.pfnUpdate = BoxUpdate;
    ASSERT_TRUE(Pass());
    ASSERT_EQ(boxResults.size(), (size_t)nBoxCases);
    for (int i = 0; i < nBoxCases; ++i) {
        SCOPED_TRACE(kBoxCases[i].name);
        EXPECT_EQ(boxResults[i], kBoxCases[i].result);
        // The last release reaches the box a frame after it is posted; the
        // box then fades out in 16 frames.
        EXPECT_EQ(boxFrames[i], kBoxCases[i].clicks.back().frame + 1 + 16);
    }
    EXPECT_TRUE(bSecondBoxIgnored) << "a box opened over a box returns at once and changes nothing";
    EXPECT_EQ(OSEnv.bMessageBox, 0u);
    EXPECT_EQ(OSEnv.bModalLoop, 0u);
    EXPECT_EQ(MsgBox.pFrame, nullptr);
    ASSERT_TRUE(Pass()) << "the game goes on";

    // The first box at full alpha: the scene dimmed by black at alpha 192
    // outside the frame (255 x 63 / 255), the frame's centre (the demo
    // frame's colour) in the box colour over that.
    std::vector<std::string> shots = LocalFiles(".png");
    ASSERT_EQ(shots.size(), 1u);
    CRawImage png;
    ASSERT_TRUE(png.LoadPng(shots[0].c_str()));
    // The main target has 5 or 6 bits a channel.
    auto near = [](DWORD c, std::vector<int> want) {
        for (int k = 0; k < 3; ++k)
            if (std::abs((int)(c >> 8 * k & 0xFF) - want[k]) > 8)
                return false;
        return true;
    };
    const int frame[3] = {250, 246, 235};
    const DWORD box = MessageBoxStyle.dwBoxColour;
    const float a = (float)(box >> 24) / 255.0f;
    std::vector<int> centre(3);
    for (int k = 0; k < 3; ++k)
        centre[k] = (int)(frame[k] * (float)(box >> 8 * k & 0xFF) / 255.0f * a + 63.0f * (1.0f - a) + 0.5f);
    int64_t inside = ScenePoint(0.33f, 0.45f);
    EXPECT_TRUE(near(png.GetPixel(20, 20), {63, 63, 63})) << std::hex << png.GetPixel(20, 20);
    EXPECT_TRUE(near(png.GetPixel((int)(inside & 0xFFFF), (int)(inside >> 16)), centre))
        << std::hex << png.GetPixel((int)(inside & 0xFFFF), (int)(inside >> 16));
    MessageBoxStyle = style;
}

// A loop opened by the game's update, inside a frame: every one of its
// frames, the first too, sees the pointer in scene pixels, and so does the
// rest of the frame that opened it.
std::vector<tagPOINT> loopSeen;
tagPOINT openerSeen;
PFNFRAMECALLBACK pfnLoopRender;
constexpr tagPOINT kScenePoint = {228, 300};

void SeeInLoop()
{
    loopSeen.push_back(pInput->ptPos);
    if (loopSeen.size() == 2)
        OSEnv.bModalLoop = 0;
}

void OpenLoopInFrame()
{
    // A press the loop's first pass pumps (a pointer is placed only while down).
    const int x = kScenePoint.x + VirtualScreen.iOffsetX, y = kScenePoint.y + VirtualScreen.iOffsetY;
    DispatchShellMessage({WM_LBUTTONDOWN, 1, (int64_t)(((DWORD)(WORD)y << 16) | (DWORD)(WORD)x)});
    RunModalLoop(SeeInLoop, pfnLoopRender, false);
    openerSeen = pInput->ptPos;
    DispatchShellMessage({WM_LBUTTONUP, 0, 0});
    OSEnv.pfnUpdate = UpdateGame;
}

TEST_F(HeadlessEngine, ALoopOpenedInAFrameSeesThePointerInScenePixelsFromItsFirstFrame)
{
    Start();
    ASSERT_EQ(VirtualScreen.iOffsetX, 4);
    loopSeen.clear();
    pfnLoopRender = OSEnv.pfnRender;
    OSEnv.pfnUpdate = OpenLoopInFrame;
    ASSERT_TRUE(Pass());
    ASSERT_EQ(loopSeen.size(), 2u);
    for (size_t i = 0; i < loopSeen.size(); ++i) {
        EXPECT_EQ(loopSeen[i].x, kScenePoint.x) << "the loop's frame " << i + 1;
        EXPECT_EQ(loopSeen[i].y, kScenePoint.y) << "the loop's frame " << i + 1;
    }
    EXPECT_EQ(openerSeen.x, kScenePoint.x) << "the opening frame after the loop";
    EXPECT_EQ(openerSeen.y, kScenePoint.y);
    EXPECT_EQ(pInput->ptPos.x, kScenePoint.x + 4) << "between frames: window pixels";
}

TEST_F(HeadlessEngine, TabOpensTheDebugMenuWithTheDipSwitch)
{
    Start();
    OSEnv.dwDipSwitch |= DIPSW_DEBUG_MENU;
    DispatchShellMessage({WM_KEYDOWN, VK_TAB, 0});
    ASSERT_TRUE(Pass());
    DispatchShellMessage({WM_KEYUP, VK_TAB, 0});
    ASSERT_TRUE(Pass());
    ASSERT_NE(pDebugMenu, nullptr);
    EXPECT_EQ(OSEnv.dwState, STATE_DEBUG_MENU);
    // The list lies at the bottom left of the output, which the menu uses.
    EXPECT_EQ(pDebugMenu->iWidth, (int)VirtualScreen.dwOutputWidth / 2);
    EXPECT_EQ(pDebugMenu->iY + pDebugMenu->iHeight + 8, (int)VirtualScreen.dwOutputHeight);
    DispatchShellMessage({WM_KEYDOWN, VK_TAB, 0});
    ASSERT_TRUE(Pass());
    DispatchShellMessage({WM_KEYUP, VK_TAB, 0});
    ASSERT_TRUE(Pass());
    EXPECT_EQ(pDebugMenu, nullptr);
    EXPECT_NE(OSEnv.dwState, STATE_DEBUG_MENU) << "back in the game's state";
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
