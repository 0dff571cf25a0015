// A whole game frame (level 1 with its HUD, rain and a take's particles,
// drawn by the engine through the shell on SDL's offscreen driver) against
// the bare GL ES 2 loop a user might write instead: the same textures, one
// textured quad per element of the level and the HUD, on the same context.
// Both end with the swap and a glFinish, so llvmpipe's work is all counted.
//
// And the start: a child process of this program started as the game starts,
// through the logos to its first main-menu frame (the clock moves 1/60 s a
// frame, so the logos' two seconds cost their frames, not their wait), then
// the peak resident memory after two seconds of play on level 1, against a
// bare SDL2 + EGL window that only clears (same size, same driver).
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <SDL.h>

#include <chrono>
#include <cstring>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "App.h"
#include "AppWindow.h"
#include "Draw2D.h"
#include "Env.h"
#include "FrameFactor.h"
#include "GameConfig.h"
#include "GameStates.h"
#include "Level2D.h"
#include "LevelScene.h"
#include "MetaData.h"
#include "OSWrap.h"
#include "ParticleManager.h"
#include "PVRShell.h"
#include "RenderState.h"
#include "Renderer.h"
#include "SceneView.h"
#include "SdlBackend.h"
#include "StringUtil.h"
#include "TempDir.h"
#include "Texture.h"
#include "Timer.h"
#include "VirtualScreen.h"
#include "Window.h"

namespace {

// The engine started as the game does; then level 1 loaded with the HUD and
// rain, or (bLevel false) the game left on its way to the menu.
struct Game {
    TempDir tmp;
    OSWrap app;
    std::unique_ptr<CShellBackend> sdl;
    bool ok = false;

    explicit Game(bool bLevel = true)
    {
        tmp.MakeDir("home/.local/share");
        setenv("HOME", tmp.File("home").c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        tmp.Write("home/.local/share/PLX/TBKN/TBKN.cmd.txt", "-f=0\r\n");
        if (chdir(KEVA_SOURCE_DIR) != 0)
            return;
        g_qwPlayFrames = 1000;
        SetCounterSource(PlayCounter, 60);
        sdl.reset(NewSdlBackend());
        pBackend = sdl.get();
        pApp = &app;
        pShell = &app;
        if (!sdl->Init() || !app.InitApplication())
            return;
        sdl->PrepareContext(app.PVRShellGet(prefColorBits));
        if (!CreateAppWindow(&app) ||
            !sdl->CreateContext(app.PVRShellGet(prefColorBits), app.PVRShellGet(prefSwapInterval)) ||
            !app.InitView() || OSEnv.bQuit)
            return;
        ok = !bLevel || StartLevel();
    }

    static bool StartLevel()
    {
        MakeLevelScene();
        return StartLevelScene("H01", SCENE_WORDS, 1); // with rain
    }

    bool Frame()
    {
        tagOSMSG msg;
        while (sdl->PeekMessage(&msg))
            DispatchShellMessage(msg);
        ++g_qwPlayFrames;
        return app.RenderScene();
    }
};

Game* TheGame()
{
    static Game* g = new Game; // lives to the process's end: one engine per process
    return g;
}

// A take running: the next item not found, taken again once it is gone.
void KeepATakeRunning(DWORD& dwFrame)
{
    if (dwFrame++ % 40 != 0)
        return;
    for (DWORD i = 1; i < pLevel->nElements; ++i) {
        tagELEMENT& e = pLevel->pElements[i];
        if (e.bStatic || !e.bInPlay)
            continue;
        if (e.bFound) {
            continue;
        }
        pLevel->TakeItem((int)i);
        return;
    }
    // All found: put them back for the next round.
    for (DWORD i = 1; i < pLevel->nElements; ++i)
        pLevel->pElements[i].bFound = 0;
    pLevel->nItemsLeft = 6;
}

void BM_EngineFrame(benchmark::State& state)
{
    Game* g = TheGame();
    if (!g->ok) {
        state.SkipWithError("the engine did not start on level 1");
        return;
    }
    DWORD dwFrame = 0;
    for (auto _ : state) {
        KeepATakeRunning(dwFrame);
        OSEnv.dwState = STATE_PLAY;
        if (!g->Frame()) {
            state.SkipWithError("frame failed");
            break;
        }
        glFinish();
    }
    state.counters["triangles"] = (double)RenderState.dwTriangles;
    state.counters["textures"] = (double)RenderState.dwTextureChanges;
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

const char* const kVS = "attribute vec2 p; attribute vec2 t; varying vec2 v;"
                        "void main() { v = t; gl_Position = vec4(p, 0.0, 1.0); }";
const char* const kPS = "precision mediump float; varying vec2 v; uniform sampler2D s;"
                        "void main() { gl_FragColor = texture2D(s, v); }";

GLuint Shader(GLenum type, const char* src)
{
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

void BM_BareGles2Quads(benchmark::State& state)
{
    Game* g = TheGame();
    if (!g->ok) {
        state.SkipWithError("the engine did not start on level 1");
        return;
    }
    // The level's and the HUD's textures and rectangles, as the engine holds them.
    struct Quad {
        GLuint tex;
        float x0, y0, x1, y1;
    };
    std::vector<Quad> quads;
    auto add = [&](const tagELEMENT* p, DWORD n) {
        for (DWORD i = 0; i < n; ++i)
            if (p[i].pImage && p[i].pImage->dwGLName)
                quads.push_back({p[i].pImage->dwGLName, p[i].rc.left / 568.0f - 1, 1 - p[i].rc.top / 320.0f,
                                 p[i].rc.right / 568.0f - 1, 1 - p[i].rc.bottom / 320.0f});
    };
    add(pLevel->pElements, pLevel->nElements);
    add(pLevel->pHud, pLevel->nHud);
    // The rest of the engine's triangles (rain, the take's sparks, the text)
    // as small quads with the particle texture, batched as a user would.
    DWORD dwFrame = 0;
    KeepATakeRunning(dwFrame);
    g->Frame();
    g->Frame();
    const size_t nSmall = RenderState.dwTriangles > 2 * quads.size() ? RenderState.dwTriangles / 2 - quads.size() : 0;
    const GLuint particle = pParticleTex ? pParticleTex->dwGLName : 0;
    GLuint prog = glCreateProgram();
    glAttachShader(prog, Shader(GL_VERTEX_SHADER, kVS));
    glAttachShader(prog, Shader(GL_FRAGMENT_SHADER, kPS));
    glBindAttribLocation(prog, 0, "p");
    glBindAttribLocation(prog, 1, "t");
    glLinkProgram(prog);
    std::vector<float> v;
    for (const Quad& q : quads) {
        const float c[] = {q.x0, q.y0, 0, 0, q.x1, q.y0, 1, 0, q.x0, q.y1, 0, 1,
                           q.x1, q.y0, 1, 0, q.x1, q.y1, 1, 1, q.x0, q.y1, 0, 1};
        v.insert(v.end(), c, c + 24);
    }
    for (size_t i = 0; i < nSmall; ++i) {
        const float x = (float)(i * 37 % 1100) / 568.0f - 1, y = 1 - (float)(i * 53 % 600) / 320.0f, d = 16 / 568.0f;
        const float c[] = {x, y, 0, 0, x + d, y, 1, 0, x, y - d, 0, 1, x + d, y, 1, 0, x + d, y - d, 1, 1, x, y - d, 0, 1};
        v.insert(v.end(), c, c + 24);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, (GLsizei)OSEnv.dwWidth, (GLsizei)OSEnv.dwHeight);
    for (auto _ : state) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(prog);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, v.data());
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, v.data() + 2);
        for (size_t i = 0; i < quads.size(); ++i) {
            glBindTexture(GL_TEXTURE_2D, quads[i].tex);
            glDrawArrays(GL_TRIANGLES, (GLint)(i * 6), 6);
        }
        if (nSmall) {
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            glBindTexture(GL_TEXTURE_2D, particle);
            glDrawArrays(GL_TRIANGLES, (GLint)(quads.size() * 6), (GLsizei)(nSmall * 6));
        }
        g->sdl->SwapBuffers();
        glFinish();
    }
    state.counters["quads"] = (double)(quads.size() + nSmall);
    glDeleteProgram(prog); // last: the engine's cached GL state no longer holds
}
BENCHMARK(BM_BareGles2Quads)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// Peak resident set of this process in KiB (VmHWM), 0 when unknown.
long PeakResidentKiB()
{
    FILE* f = fopen("/proc/self/status", "r");
    long kib = 0;
    char line[256];
    while (f && fgets(line, sizeof(line), f))
        if (!strncmp(line, "VmHWM:", 6))
            kib = atol(line + 6);
    if (f)
        fclose(f);
    return kib;
}

// The child runs: "presented" after the first main-menu frame, then
// "peak <KiB>" after level 1 was played.
int RunEngineChild()
{
    Game* g = new Game(false);
    if (!g->ok)
        return 1;
    // Logos and their fades, a few hundred frames at most.
    int nFrames = 0;
    for (; OSEnv.dwState != STATE_MAIN_MENU; ++nFrames)
        if (nFrames > 3000 || !g->Frame())
            return 1;
    if (!g->Frame())
        return 1;
    printf("presented %d\n", nFrames + 1);
    fflush(stdout);
    if (!Game::StartLevel())
        return 1;
    DWORD dwFrame = 0;
    for (int i = 0; i < 120; ++i) {
        KeepATakeRunning(dwFrame);
        g->Frame();
    }
    printf("peak %ld\n", PeakResidentKiB());
    fflush(stdout);
    _exit(0); // the engine's shutdown is not what is measured
}

int RunBareChild()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* w = SDL_CreateWindow("bare", 0, 0, 1144, 640, SDL_WINDOW_OPENGL);
    SDL_GLContext c = w ? SDL_GL_CreateContext(w) : nullptr;
    if (!c)
        return 1;
    for (int i = 0; i <= 120; ++i) {
        glClearColor(0, 0, (float)(i % 2), 1);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(w);
        if (i == 0) {
            printf("presented 1\n");
            fflush(stdout);
        }
    }
    printf("peak %ld\n", PeakResidentKiB());
    fflush(stdout);
    _exit(0);
}

std::string selfPath;

// Starts this program as the child of the mode; the time to its first
// frame and its peak resident memory.
bool RunChild(const char* mode, double& seconds, long& peakKiB, int& nFrames)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, 2);
        execl(selfPath.c_str(), selfPath.c_str(), mode, (char*)nullptr);
        _exit(127);
    }
    close(fds[1]);
    FILE* out = fdopen(fds[0], "r");
    char line[128];
    bool presented = false;
    peakKiB = 0;
    while (out && fgets(line, sizeof(line), out)) {
        if (!presented && !strncmp(line, "presented", 9)) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            nFrames = atoi(line + 9);
            presented = true;
        }
        if (!strncmp(line, "peak ", 5))
            peakKiB = atol(line + 5);
    }
    if (out)
        fclose(out);
    int status = 0;
    waitpid(pid, &status, 0);
    return presented && peakKiB > 0;
}

void StartUp(benchmark::State& state, const char* mode)
{
    long peak = 0;
    int nFrames = 0;
    for (auto _ : state) {
        double seconds = 0;
        if (!RunChild(mode, seconds, peak, nFrames)) {
            state.SkipWithError("the child did not present a frame");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["peak_MiB"] = (double)peak / 1024.0;
    state.counters["frames"] = nFrames; // drawn up to the first menu frame
}

void BM_StartUpEngine(benchmark::State& state) { StartUp(state, "--child=engine"); }
void BM_StartUpBareSdlEgl(benchmark::State& state) { StartUp(state, "--child=bare"); }
BENCHMARK(BM_StartUpEngine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartUpBareSdlEgl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && !strcmp(argv[1], "--child=engine"))
        return RunEngineChild();
    if (argc > 1 && !strcmp(argv[1], "--child=bare"))
        return RunBareChild();
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n > 0)
        selfPath.assign(self, (size_t)n);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
