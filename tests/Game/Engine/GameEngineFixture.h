#pragma once
// The whole game headless: the engine on SDL's offscreen driver with real GL,
// the demo data under a manifest of the test's own, a temporary HOME, a fake
// counter that moves 1/60 s per presented frame and the random generator
// seeded with 1 after start-up. Input is only neutral window messages that
// the back-end hands out by pass number, so modal loops nested inside a
// frame (the profile dialog, boxes) get theirs too.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FrameFactor.h"
#include "GameFlow.h"
#include "GameStates.h"
#include "LeakScope.h"
#include "Level2D.h"
#include "LifecycleFixture.h"
#include "Map2D.h"
#include "MathLib.h"
#include "MessageBox.h"
#include "SceneView.h"
#include "SdlBackend.h"
#include "ShellBackend.h"
#include "StringUtil.h"
#include "Timer.h"
#include "VirtualScreen.h"
#include "Window.h"

inline QWORD g_qwGameFrames;
// 20,000 counts a frame at 1.2 MHz: 1/60 s, and two whole ticks of the game
// clock (which keeps its total in thousands of counts).
constexpr QWORD GAME_COUNTER_HZ = 1200000;
inline QWORD GameCounter() { return g_qwGameFrames * (GAME_COUNTER_HZ / 60); }

// The SDL back-end with its input replaced by a script: each message waits
// for its pass (presented frames since the script began).
class CScriptedInput : public CShellBackend {
public:
    explicit CScriptedInput(CShellBackend* pInner) : p(pInner) {}

    void At(QWORD qwPass, const tagOSMSG& msg) { script.emplace(qwPass, msg); }
    bool Idle() const { return script.empty(); }

    bool Init() override { return p->Init(); }
    void Shutdown() override { p->Shutdown(); }
    bool CreateWindow(const char* t, int x, int y, int w, int h, bool bp, bool bf) override
    {
        return p->CreateWindow(t, x, y, w, h, bp, bf);
    }
    void DestroyWindow() override { p->DestroyWindow(); }
    bool HasWindow() const override { return p->HasWindow(); }
    void* WindowHandle() const override { return p->WindowHandle(); }
    void SetTitle(const char* t) override { p->SetTitle(t); }
    void SetBordered(bool b) override { p->SetBordered(b); }
    void PlaceWindow(int x, int y, int w, int h) override { p->PlaceWindow(x, y, w, h); }
    void ShowWindow(bool b) override { p->ShowWindow(b); }
    void MinimizeWindow() override { p->MinimizeWindow(); }
    bool GetClientSize(int* w, int* h) const override { return p->GetClientSize(w, h); }
    bool GetClientPosition(int* x, int* y) const override { return p->GetClientPosition(x, y); }
    void GetFrameSize(int* l, int* t, int* r, int* b) const override { p->GetFrameSize(l, t, r, b); }
    tagDISPLAYRECT GetDisplayRect() const override { return p->GetDisplayRect(); }
    void CaptureMouse(bool b) override { p->CaptureMouse(b); }
    void SetArrowCursor() override { p->SetArrowCursor(); }
    void PrepareContext(int c) override { p->PrepareContext(c); }
    bool CreateContext(int c, int s) override { return p->CreateContext(c, s); }
    void DestroyContext() override { p->DestroyContext(); }
    void SwapBuffers() override
    {
        p->SwapBuffers();
        ++g_qwGameFrames;
        ++qwPass;
        // A modal loop that outlives its script is ended rather than left to
        // hang the test (quitting would end the process).
        if (qwModalUntil && qwPass >= qwModalUntil && OSEnv.bModalLoop) {
            OSEnv.bModalLoop = 0;
            bModalTimedOut = true;
        }
    }
    void DescribeContext(char* s, size_t cap) const override { p->DescribeContext(s, cap); }
    bool PeekMessage(tagOSMSG* pMsg) override
    {
        // The window's own messages (focus, size) still count; the script's
        // come only at their pass.
        tagOSMSG own;
        while (p->PeekMessage(&own)) {
            if (own.dwMessage != WM_MOUSEMOVE && own.dwMessage != WM_LBUTTONDOWN && own.dwMessage != WM_LBUTTONUP) {
                *pMsg = own;
                return true;
            }
        }
        auto it = script.begin();
        if (it == script.end() || it->first > qwPass)
            return false;
        *pMsg = it->second;
        script.erase(it);
        return true;
    }
    void WaitMessage(int) override {}
    bool PostMessage(const tagOSMSG& msg) override { return p->PostMessage(msg); }
    int ShowMessageBox(const char*, const char* szText, int, int) override
    {
        boxes.push_back(szText ? szText : "");
        return BOXANSWER_OK;
    }
    bool OpenUrl(const char* szUrl) override
    {
        urls.push_back(szUrl ? szUrl : "");
        return true;
    }

    CShellBackend* p;
    std::multimap<QWORD, tagOSMSG> script;
    QWORD qwPass = 0;
    QWORD qwModalUntil = 0;
    bool bModalTimedOut = false;
    std::vector<std::string> boxes, urls;
};

class GameEngineTest : public LifecycleTest {
protected:
    void SetUp() override
    {
        LifecycleTest::SetUp();
        leaks = std::make_unique<LibraryLeakScope>();
        g_qwGameFrames = 1000;
        SetCounterSource(GameCounter, GAME_COUNTER_HZ);
        SaveEnv("SDL_VIDEODRIVER", "offscreen");
        SaveEnv("ALSOFT_DRIVERS", "null");
        const char* source = getenv("KEVA_SOURCE_DIR");
        src = std::filesystem::absolute(source ? source : "../../../..").string();
        // The demo tree under a manifest the test may change.
        // The game writes its tuning back at shut-down: the config folder is
        // a copy, everything else links to the demo tree.
        LinkTree(src + "/TBKN", tmp.File("game/TBKN"), src + "/TBKN/Droid/assets/Data/Res/Cfg");
        manifest = ReadWholeFile(src + "/TBKN/Droid/AndroidManifest.xml");
        ASSERT_FALSE(manifest.empty());
        ASSERT_TRUE(tmp.Write("home/.local/share/PLX/TBKN/TBKN.cmd.txt", "-f=0\r\n"));
        localDir = tmp.File("home/.local/share/PLX/TBKN/");
    }

    void TearDown() override
    {
        Stop();
        SetCounterSource(nullptr);
        leaks.reset();
        cwd.reset();
        LifecycleTest::TearDown();
    }

    // Mirrors the folder: entries linked, but the folders on the way to
    // szCopied made anew and szCopied itself copied.
    static void LinkTree(const std::string& from, const std::string& to, const std::string& copied)
    {
        namespace fs = std::filesystem;
        fs::create_directories(to);
        for (const auto& e : fs::directory_iterator(from)) {
            const std::string path = e.path().string();
            const std::string target = to + "/" + e.path().filename().string();
            if (path == copied)
                fs::copy(path, target, fs::copy_options::recursive);
            else if (copied.rfind(path + "/", 0) == 0)
                LinkTree(path, target, copied);
            else if (e.path().filename() != "AndroidManifest.xml")
                fs::create_symlink(path, target);
        }
    }

    // A manifest value set (or added) before Start.
    void SetMeta(const std::string& name, const std::string& value)
    {
        const std::string key = "android:name=\"" + name + "\" android:value=\"";
        size_t at = manifest.find(key);
        if (at != std::string::npos) {
            size_t from = at + key.size();
            manifest.replace(from, manifest.find('"', from) - from, value);
        } else {
            const std::string line = "            <meta-data " + key + value + "\"/>\n";
            manifest.insert(manifest.find("        </activity>"), line);
        }
    }

    // The shell's steps up to the first frame; InitGame runs inside InitView.
    void Start()
    {
        ASSERT_TRUE(tmp.Write("game/TBKN/Droid/AndroidManifest.xml", manifest));
        StartOnTree();
    }

    // Start on the tree as it is (its manifest written before).
    void StartOnTree()
    {
        cwd = std::make_unique<ScopedCurrentDir>(tmp.File("game"));
        sdl.reset(NewSdlBackend());
        ASSERT_NE(sdl, nullptr);
        input = std::make_unique<CScriptedInput>(sdl.get());
        pBackend = input.get();
        ASSERT_TRUE(input->Init());
        ASSERT_TRUE(app.InitApplication());
        input->PrepareContext(app.PVRShellGet(prefColorBits));
        ASSERT_TRUE(CreateAppWindow(&app));
        ASSERT_TRUE(input->CreateContext(app.PVRShellGet(prefColorBits), app.PVRShellGet(prefSwapInterval)));
        ASSERT_TRUE(app.InitView());
        ASSERT_EQ(OSEnv.bQuit, 0u) << "the engine started";
        ASSERT_EQ(OSEnv.bGameStarted, 1u);
        SeedRandom(1);
        bStarted = true;
    }

    // Quit as the window's close does: the game's shut-down writes the save.
    void Stop()
    {
        if (!bStarted)
            return;
        bStarted = false;
        logPath = OSEnv.szLogPath;
        app.ReleaseView();
        input->DestroyContext();
        DestroyAppWindow(&app);
        input->Shutdown();
        pBackend = &backend;
        input.reset();
        sdl.reset();
        cwd.reset();
    }

    // One pass of the shell's loop (messages are pumped inside the frame).
    bool Pass() { return app.RenderScene(); }

    // Passes until the predicate holds; false when it never did.
    template <class F> bool RunUntil(F done, int nMax = 2000)
    {
        for (int i = 0; i < nMax; ++i) {
            if (done())
                return true;
            if (!Pass())
                return done();
        }
        return done();
    }

    void Passes(int n)
    {
        for (int i = 0; i < n && Pass(); ++i) {
        }
    }

    QWORD Now() const { return input->qwPass; }

    static int64_t Pos(int x, int y) { return (int64_t)(((DWORD)(WORD)(int16_t)y << 16) | (DWORD)(WORD)(int16_t)x); }

    // A tap at output pixels beginning dwDelay passes from now: down, then up
    // two passes later (a press and its release in one pump is no tap).
    void TapAt(int x, int y, QWORD qwDelay = 0)
    {
        const QWORD at = Now() + qwDelay;
        input->At(at, {WM_MOUSEMOVE, 0, Pos(x, y)});
        input->At(at, {WM_LBUTTONDOWN, 1, Pos(x, y)});
        input->At(at + 2, {WM_LBUTTONUP, 0, Pos(x, y)});
    }

    // A tap at scene pixels of the virtual screen.
    void TapScene(int x, int y, QWORD qwDelay = 0)
    {
        TapAt(x + VirtualScreen.iOffsetX, y + VirtualScreen.iOffsetY, qwDelay);
    }

    void Key(DWORD vk, QWORD qwDelay = 0)
    {
        const QWORD at = Now() + qwDelay;
        input->At(at, {WM_KEYDOWN, vk, 0});
        input->At(at + 1, {WM_KEYUP, vk, 0});
    }

    void Char(DWORD ch, QWORD qwDelay = 0) { input->At(Now() + qwDelay, {WM_CHAR, ch, 0}); }

    // Types text (UTF-8 of the basic plane) as character messages, then Enter.
    void Type(QWORD qwAt, const char16_t* wszText)
    {
        for (const char16_t* p = wszText; *p; ++p)
            input->At(Now() + qwAt++, {WM_CHAR, (QWORD)*p, 0});
        input->At(Now() + qwAt, {WM_CHAR, 13, 0});
    }

    // A tap on the question box's affirmative (yes) or other button.
    void AnswerBox(bool bYes, QWORD qwDelay)
    {
        const int n = (bYes ? 0 : 1) ^ (MsgBox.bSwapped ? 1 : 0);
        // The box is not open yet: its two-button layout.
        const float x = MSGBOX_TWO_BUTTON_LEFT[n] + MSGBOX_BUTTON_WIDTH / 2;
        const float y = MSGBOX_BUTTON_TOP + MSGBOX_BUTTON_HEIGHT / 2;
        TapScene((int)(x * (float)VirtualScreen.dwWidth), (int)(y * (float)VirtualScreen.dwHeight), qwDelay);
    }

    // A layout element by its key.
    static const tagELEMENT* Named(const CLevel2D* pScene, const char* szName)
    {
        for (DWORD i = 0; pScene && i < pScene->nElements; ++i)
            if (strcmp(pScene->pElements[i].szName, szName) == 0)
                return &pScene->pElements[i];
        return nullptr;
    }

    // Marker n's centre through the map's view, in scene pixels.
    static tagPOINT MarkerOnScreen(int n)
    {
        for (DWORD i = 0; i < pMap->nElements; ++i) {
            const tagELEMENT& e = pMap->pElements[i];
            if (MapMarkerNumber(e) != n || e.bFound)
                continue;
            const float x = (float)(e.rc.left + e.rc.right) / 2, y = (float)(e.rc.top + e.rc.bottom) / 2;
            // Between frames OSEnv holds the output's size, not the scene's.
            return {(int)((x - cv.vOrigin.x * (float)VirtualScreen.dwWidth) * cv.fScale),
                    (int)((y - cv.vOrigin.y * (float)VirtualScreen.dwHeight) * cv.fScale)};
        }
        return {-1, -1};
    }

    std::string LocalFile(const char* szName) const { return ReadWholeFile(localDir + szName); }
    bool HasLocalFile(const char* szName) const { return std::filesystem::exists(localDir + szName); }

    std::unique_ptr<LibraryLeakScope> leaks;
    std::unique_ptr<CShellBackend> sdl;
    std::unique_ptr<CScriptedInput> input;
    std::unique_ptr<ScopedCurrentDir> cwd;
    std::string src, manifest, localDir, logPath;
    bool bStarted = false;
};
