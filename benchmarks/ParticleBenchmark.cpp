// The particle path (one screen-space point emitter with 4096 live 8-pixel
// particles: CParticleManager::Update + RenderAll) against what a user would
// write by hand: the same 4096 quads, prepared once, copied into a client
// array and drawn with one glDrawElements, same program and texture. Both
// finish the GL work every iteration. Headless on Mesa's surfaceless EGL.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "Draw2D.h"
#include "Env.h"
#include "FileLayer.h"
#include "FrameFactor.h"
#include "GlContext.h"
#include "HostFakes.h"
#include "Lighting.h"
#include "ParticleManager.h"
#include "PointEmitter.h"
#include "RenderMatrices.h"
#include "RenderState.h"
#include "ShaderMaster.h"
#include "ShaderPrograms.h"
#include "Texture.h"

namespace {

constexpr int kSide = 512;
constexpr int kQuads = 4096;

// The context, the file layer over the demo data, the Basic program and the
// 2D bracket over the whole surface, with additive blending.
struct Scene {
    std::unique_ptr<GlContext> gl;
    CParticleManager* manager = nullptr;
    CSingleEmitter* emitter = nullptr;
    bool ok = false;

    Scene()
    {
        gl = std::make_unique<GlContext>(kSide, kSide);
        if (!gl->Ok()) {
            std::fprintf(stderr, "no GL context: %s\n", gl->Error().c_str());
            return;
        }
        pFile = new CXFile("", "");
        pFile->SetBaseFolder(KEVA_SOURCE_DIR "/TBKN/Droid/assets/");
        OSEnv.dwWidth = OSEnv.dwHeight = kSide;
        // No window: the host layer's stand-ins report the surface's size.
        Host.dwClientWidth = Host.dwClientHeight = kSide;
        InitRendererDefaults();
        InitMathGlobals();
        SeedRandom(1);
        fFI = 1.0f;
        LightingStack.iTop = -1;
        if (!CShaderMaster::LinkProgram(&BasicProgram, kBasicVS, kBasicPS, "#define _VSL"))
            return;
        SetCurrentProgram(&BasicProgram);
        Begin2D(0.0f, (float)kSide, 0.0f, (float)kSide);

        manager = new CParticleManager();
        emitter = manager->AddSingle(manager->pTextures[5]);
        emitter->bScreenSpace = 1;
        emitter->bAutoDelete = 0;
        emitter->vPosition = {kSide / 2.0f, kSide / 2.0f, 0, 1};
        emitter->vSpread = {(float)kSide, (float)kSide, 0, 1};
        emitter->vVelocity = {0, 0, 0, 1};
        emitter->cBeg = {1, 1, 1, 1};
        emitter->cEnd = {1, 1, 1, 1};
        emitter->fSize = 8.0f;
        emitter->fDecay = 0.0f;
        emitter->fRate = 1e9f; // one Update fills the emitter to its cap
        emitter->bFrozen = 1;
        emitter->Update();
        emitter->bFrozen = 0;
        emitter->bEmitting = 0;
        ok = emitter->pParticles->nCount == kQuads && manager->pVB;
    }

    ~Scene()
    {
        delete manager;
        delete pFile;
        pFile = nullptr;
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_ParticleManager(benchmark::State& state)
{
    Scene& s = TheScene();
    if (!s.ok) {
        state.SkipWithError("no scene");
        return;
    }
    for (auto _ : state) {
        s.manager->Update();
        s.manager->RenderAll();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_ParticleManager)->Unit(benchmark::kMicrosecond);

void BM_PreparedClientArray(benchmark::State& state)
{
    Scene& s = TheScene();
    if (!s.ok) {
        state.SkipWithError("no scene");
        return;
    }
    // The emitter's own quads, written once.
    int cursor = 0;
    s.emitter->Render(&cursor);
    const tagPARTICLEVERTEX* built = GetParticleVertices(s.manager->pVB);
    std::vector<tagPARTICLEVERTEX> prepared(built, built + 4 * kQuads), array(4 * kQuads);
    std::vector<GLushort> indices(6 * kQuads);
    for (int q = 0; q < kQuads; ++q) {
        const GLushort quad[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; ++i)
            indices[6 * q + i] = (GLushort)(4 * q + quad[i]);
    }
    tagRENDERSTATE saved, add;
    GetRenderState(&saved);
    add = saved;
    add.dwBlendMode = BLEND_ADD;
    add.bDepthWrite = 0;
    SetRenderState(&add);
    ResetWorldMatrix();
    PushLighting(0);
    BindTexture(0, s.manager->pTextures[5]);
    EnableVertexAttribs(PARTICLE_VERTEX_ATTRS, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    for (auto _ : state) {
        std::memcpy(array.data(), prepared.data(), prepared.size() * sizeof(tagPARTICLEVERTEX));
        const tagPARTICLEVERTEX* v = array.data();
        glVertexAttribPointer(VTX_LOC_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof *v, &v->x);
        glVertexAttribPointer(VTX_LOC_COLOR0, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof *v, &v->dwColour);
        glVertexAttribPointer(VTX_LOC_TEXCOORD0, 2, GL_FLOAT, GL_FALSE, sizeof *v, &v->u);
        glDrawElements(GL_TRIANGLES, 6 * kQuads, GL_UNSIGNED_SHORT, indices.data());
        glFinish();
    }
    PopLighting();
    SetRenderState(&saved);
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_PreparedClientArray)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
