/*
 * Exercises the shader manager's library on a live GL context: looking shaders up by flags, name
 * and type, building the library of entries, rebuilding and reloading, driving the passes and
 * uploading lights. A shader is filed in the manager's list and in a map keyed by its flags, and
 * most tests file plain objects first and then check which object a look-up ends at. Many look-ups
 * depend on globals such as RenderState, dwShadowFlags and the two default shader pointers, so the
 * fixture resets those it lists around every test. Failed loads are observed through the log text.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <memory>
#include <string>

#include "Lighting.h"
#include "Memory.h"
#include "RenderMatrices.h"
#include "RenderState.h"
#include "ShaderFixture.h"
#include "ShaderMaster.h"
#include "ShaderPrograms.h"

namespace {

// Owns one manager per test and puts the globals that steer look-ups and uploads back to zero,
// both before and after, so that no test depends on the one that ran before it.
class ShaderLibraryTest : public ShaderTest {
protected:
    void SetUp() override
    {
        ShaderTest::SetUp();
        dwShadowFlags = 0;
        bShaderUploadsOff = bTwoLightPixelStage = 0;
        pDefaultVertexShader = pDefaultPixelShader = nullptr;
    }
    void TearDown() override
    {
        // The manager goes first, while everything ShaderTest::SetUp prepared still exists. Its
        // destructor must also clear the global pShaderLibrary, otherwise the next test would
        // start with a pointer to a freed array.
        master.reset();
        EXPECT_EQ(pShaderLibrary, nullptr) << "the library goes with its manager";
        dwShadowFlags = 0;
        bShaderUploadsOff = bTwoLightPixelStage = 0;
        pDefaultVertexShader = pDefaultPixelShader = nullptr;
        RenderState.iNormalMaps = 0;
        ShaderTest::TearDown();
    }
    // A plain shader object filed under exactly these flags.
    CShader* File(DWORD dwFlags, const char* szName = "plain")
    {
        return master->CreateShader(SHADER_TYPE_BASE, dwFlags, szName, nullptr);
    }
    // Views the global library as its entry array. The pointer holds only until the next
    // BuildShaderLibrary call, which replaces the array.
    const tagSHADERLIBENTRY* Entries() const { return (const tagSHADERLIBENTRY*)pShaderLibrary; }
    static size_t Count(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    // Built together with the fixture object, which means before SetUp runs.
    std::unique_ptr<CShaderMaster> master = std::make_unique<CShaderMaster>();
};

// Counts the driver's calls; two sub-passes a pass.
class CCountingShader : public CShader {
public:
    // Three passes of two sub-passes each make the driver draw 3 x 2 = 6 times and call EndPass
    // three times.
    CCountingShader() : CShader(0, SHADERF_PS, "counting", nullptr) { nPasses = 3; }
    void BeginPass() override
    {
        // The sub-pass count and index are set anew at the start of each pass, so every pass runs
        // its full two.
        nSubPasses = 2;
        iSubPass = 0;
    }
    void EndPass() override { ++nEndPasses; }
    int nEndPasses = 0;
};

TEST_F(ShaderLibraryTest, LookUpFlagsFollowTheNormalMapSwitch)
{
    const DWORD PS = SHADERF_PS, N = SHADERF_NORMALMAP, M = SHADERF_MATERIAL, L = SHADERF_LIGHT2;
    // dwAsked is what the caller wants, dwFound the key left after the manager has adjusted the
    // flags. With normal maps on and no light, for example, PS | N | M loses M and must end at PS
    // | N.
    struct Case {
        DWORD dwAsked;
        int iNormalMaps;
        DWORD dwFound; // the key the look-up ends at
    } cases[] = {
        {PS | N, 0, PS},                   // no normal maps: the bit goes
        {PS | M, 0, PS | M},               // the material stays without them
        {PS | N | M, 1, PS | N},           // with them, no light: no material
        {PS | N | M | L, 1, PS | N | M | L}, // a light keeps it
        {PS | SHADERF_PSSHADOW | N, 1, SHADERF_PSSHADOW}, // negative: the pixel shadow stage alone
    };
    for (const Case& c : cases) {
        // The shader is filed under the expected key before the look-up. Had the flags been
        // adjusted differently, the look-up would miss it, fail to load a file and return
        // something other than s.
        CShader* s = File(c.dwFound);
        RenderState.iNormalMaps = c.iNormalMaps;
        EXPECT_EQ(master->FindShader(c.dwAsked), s) << std::hex << c.dwAsked;
        EXPECT_EQ(master->FindShaderByName(c.dwAsked, "plain", nullptr), s) << std::hex << c.dwAsked;
        // Removed so that the next case cannot be answered by a shader left from this one.
        master->DeleteShader(s);
    }
}

TEST_F(ShaderLibraryTest, AnUnfiledLookUpFallsBackWithoutKeepingAnything)
{
    File(SHADERF_PS);
    const DWORD VS = SHADERF_VS | SHADERF_SKINNING;
    // Nothing is filed under VS, so the manager tries to load BasicVS.vpo, fails, and falls back
    // to pDefaultVertexShader, which is still null here. The counts below show that the failed
    // attempt left no trace in the list, the map or the vertex list.
    EXPECT_EQ(master->FindShader(VS), nullptr) << "the default vertex shader";
    EXPECT_EQ(master->Shaders.nCount, 1);
    EXPECT_EQ(master->FindByFlags(VS), nullptr);
    EXPECT_EQ(master->VertexShaders.nCount, 0);
    EXPECT_NE(LogText().find("Could NOT load shader BasicVS.vpo (SHADERF_VS | SHADERF_SKINNING)!"),
              std::string::npos)
        << LogText();

    // Constructed directly and not through CreateShader, so neither enters the manager's list and
    // the count stays 1. Which of the two is returned depends on the stage bit of the asked flags.
    CShader vertex(0, SHADERF_VS, "default vs", nullptr), pixel(0, SHADERF_PS, "default ps", nullptr);
    pDefaultVertexShader = &vertex;
    pDefaultPixelShader = &pixel;
    EXPECT_EQ(master->FindShader(VS), &vertex);
    EXPECT_EQ(master->FindShader(SHADERF_PS | SHADERF_DIFFUSEMAP), &pixel);
    EXPECT_NE(LogText().find("Could NOT load shader BasicPS.fpo"), std::string::npos);
    // CreateBasicShader reports the failure as null, although a default pixel shader is set.
    // Falling back to the default is left to FindShader.
    EXPECT_EQ(master->CreateBasicShader(0, SHADERF_PS | SHADERF_DIFFUSEMAP), nullptr);
    EXPECT_EQ(master->Shaders.nCount, 1);
}

TEST_F(ShaderLibraryTest, NamesAreMatchedExactlyAmongTheShadersOfTheFlags)
{
    CShader* water = File(SHADERF_PS, "Water.fpo");
    CShader* sky = File(SHADERF_PS, "Sky.fpo");
    // Both shaders share one key, so the map alone cannot tell them apart. Sky was filed last and
    // is met first, and the search has to go on past it to reach Water.
    EXPECT_EQ(master->FindShaderByName(SHADERF_PS, "Water.fpo", nullptr), water) << "behind the newer one";
    EXPECT_EQ(master->FindShaderByName(SHADERF_PS, "Sky.fpo", nullptr), sky);
    // Case counts: water.fpo does not match Water.fpo, so it is tried as a file of its own, fails
    // and is dropped.
    EXPECT_EQ(master->FindShaderByName(SHADERF_PS, "water.fpo", nullptr), nullptr);
    EXPECT_EQ(master->FindShaderByName(SHADERF_PS | SHADERF_DIFFUSEMAP, "Water.fpo", nullptr), nullptr);
    EXPECT_EQ(master->Shaders.nCount, 2) << "what did not load is gone";
    EXPECT_NE(LogText().find("Could NOT load shader water.fpo (SHADERF_PS)!"), std::string::npos);
}

TEST_F(ShaderLibraryTest, TheBuiltInLibraryHasFourEntries)
{
    // With dwLibraryMode left as constructed, the manager builds its short list: each stage once
    // for normal drawing and once for shadows.
    ASSERT_EQ(master->BuildShaderLibrary(), 1);
    ASSERT_EQ(master->nLibraryEntries, 4);
    const tagSHADERLIBENTRY* e = Entries();
    const struct {
        DWORD dwType, dwFlags;
        const char* szName;
    } expected[] = {{1, SHADERF_VS | SHADERF_INSTANCING, "BasicVS.vpo"},
                    {1, SHADERF_VSSHADOW | SHADERF_INSTANCING, "BasicVS.vpo"},
                    {2, SHADERF_PS, "BasicPS.fpo"},
                    {2, SHADERF_PSSHADOW, "BasicPS.fpo"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(e[i].dwType, expected[i].dwType) << i;
        EXPECT_EQ(e[i].dwFlags, expected[i].dwFlags) << i;
        EXPECT_STREQ(e[i].szName, expected[i].szName);
        // Unlike a failed FindShader, a library entry keeps its shader object with bLoaded at 0,
        // which is why all four show up in the list count.
        ASSERT_NE(e[i].pShader, nullptr) << "kept though it does not load";
        EXPECT_EQ(e[i].pShader->bLoaded, 0u);
        EXPECT_STREQ(e[i].pShader->szName, expected[i].szName);
    }
    EXPECT_EQ(master->Shaders.nCount, 4);
    EXPECT_EQ(master->VertexShaders.nCount, 2);
    EXPECT_NE(LogText().find("Building shader library (4 entries)..."), std::string::npos);

    // A second build replaces the entry array.
    EXPECT_EQ(master->BuildShaderLibrary(), 1);
    EXPECT_EQ(master->nLibraryEntries, 4);
}

TEST_F(ShaderLibraryTest, ThePermutationLibraryAndTheShadersSection)
{
    std::string longName(300, 'z');
    // Five lines that test the section's reader: an upper-case extension, a normal pixel file, a
    // name of neither stage, a name without flags, and a name longer than the 259 characters that
    // are kept. The flags are hexadecimal.
    std::string ini = "[Shaders]\r\n"
                      "Extra.VPO 10000001\r\n"
                      "Extra.fpo 40000010\r\n"
                      "Notes.txt 40000000\r\n"
                      "lonely\r\n" +
                      longName + " 40000000\r\n";
    ASSERT_TRUE(master->ShaderIni.Parse(ini.c_str(), (DWORD)ini.size()));
    master->dwLibraryMode = 1;
    glGetError();
    ASSERT_EQ(master->BuildShaderLibrary(), 1);
    // The permutations add up to 64 + 4 + 2 + 1024 = 1094 entries. The log line announces 1099
    // because it also counts the five lines of the section.
    ASSERT_EQ(master->nLibraryEntries, 1094);
    EXPECT_NE(LogText().find("Building shader library (1099 entries)..."), std::string::npos);

    const tagSHADERLIBENTRY* e = Entries();
    // Within a block the entry's offset is a bit pattern that switches flags on. Entry 5 is binary
    // 101, so it carries the first and third vertex flags, 0x1 and 0x40. Offset 0x201 in the block
    // from 70 has bits 0 and 9 set, which gives 0x1000 and 0x2000.
    const struct {
        int iEntry;
        DWORD dwType, dwFlags;
    } spots[] = {
        {0, 1, SHADERF_VS},
        {5, 1, SHADERF_VS | 0x1 | 0x40},
        {63, 1, SHADERF_VS | 0x1 | 0x4 | 0x40 | 0x80 | 0x800 | 0x200000},
        {64, 1, SHADERF_VSSHADOW},
        {67, 1, SHADERF_VSSHADOW | 0x1 | 0x4},
        {68, 2, SHADERF_PS},
        {69, 2, SHADERF_PSSHADOW},
        {70, 2, SHADERF_PS},
        {70 + 0x201, 2, SHADERF_PS | 0x1000 | 0x2000},
        {1093, 2, SHADERF_PS | 0x1000 | 0x800 | 0x100000 | 0x10 | 0x40 | 0x80 | 0x100 | 0x200 | 0x200000 | 0x2000},
    };
    for (const auto& s : spots) {
        EXPECT_EQ(e[s.iEntry].dwType, s.dwType) << s.iEntry;
        EXPECT_EQ(e[s.iEntry].dwFlags, s.dwFlags) << s.iEntry;
        EXPECT_STREQ(e[s.iEntry].szName, "");
        EXPECT_NE(e[s.iEntry].pShader, nullptr) << s.iEntry;
    }
    // Every entry and the two stage files of the section are kept.
    EXPECT_EQ(master->Shaders.nCount, 1094 + 2);
    // Permutation entries have an empty name, so any other non-empty name in the list would be a
    // section line that should have been dropped.
    int vpo = 0, fpo = 0, others = 0;
    for (CShader* s = master->Shaders.pFirst; s; s = s->pNext) {
        std::string name = s->szName;
        vpo += name == "Extra.VPO" && s->dwFlags == 0x10000001 && s->dwType == SHADER_TYPE_MATERIAL;
        fpo += name == "Extra.fpo" && s->dwFlags == 0x40000010;
        others += !name.empty() && name != "Extra.VPO" && name != "Extra.fpo";
    }
    EXPECT_EQ(vpo, 1);
    EXPECT_EQ(fpo, 1);
    EXPECT_EQ(others, 0) << "neither stage: tried by name, then dropped";
    EXPECT_NE(LogText().find("Could NOT load shader Notes.txt"), std::string::npos);
    EXPECT_EQ(LogText().find("zzzzzzzzzz"), std::string::npos) << "cut to 259, no flags after it";
}

TEST_F(ShaderLibraryTest, RebuildingRefilesUnderTheNewFlags)
{
    CShader* s = File(SHADERF_PS | SHADERF_DIFFUSEMAP);
    CShader* vs = File(SHADERF_VS);
    // The shadow mode has to be set before the rebuild, because the rebuild takes the new shadow
    // bits from it.
    master->SetShadowMode(2);
    master->RebuildShaders(SHADERF_PS | SHADERF_SHADOW_BITS);
    const DWORD rebuilt = SHADERF_PS | SHADERF_DIFFUSEMAP | SHADERF_SHADOW2;
    EXPECT_EQ(s->dwFlags, rebuilt);
    // The key must move together with the flags. If only dwFlags changed, the shader would still
    // be found under its old flags and missed under the new ones.
    EXPECT_EQ(s->dwHashKey, rebuilt);
    EXPECT_STREQ(s->szDefines, CShaderMaster::GetDefines(rebuilt));
    EXPECT_EQ(master->FindByFlags(rebuilt), s);
    EXPECT_EQ(master->FindByFlags(SHADERF_PS | SHADERF_DIFFUSEMAP), nullptr);
    EXPECT_EQ(vs->dwFlags, SHADERF_VS) << "outside the mask";
    EXPECT_EQ(master->FindByFlags(SHADERF_VS), vs);

    // Deleting finds the node under the new key: nothing stale is left.
    master->DeleteShader(s);
    EXPECT_EQ(master->FindByFlags(rebuilt), nullptr);
    EXPECT_EQ(master->Shaders.nCount, 1);
}

TEST_F(ShaderLibraryTest, ReloadingReleasesThePendingAndLoadsEveryShader)
{
    CShader* shadow = master->CreateShader(SHADER_TYPE_SHADOW, SHADERF_PS, "shadow", nullptr);
    CShader* blur = master->CreateShader(SHADER_TYPE_BLUR, SHADERF_PS, "blur", nullptr);
    CShader* bw = master->CreateShader(SHADER_TYPE_BW, SHADERF_PS, "bw", nullptr);
    // ReleaseShaders unloads only what is marked pending, so shadow is unloaded and blur stays
    // loaded. It also clears the current shader, even though blur itself was kept.
    shadow->bPending = 1;
    master->SetCurrentShader(blur);
    master->ReleaseShaders();
    EXPECT_EQ(shadow->bLoaded, 0u);
    EXPECT_EQ(blur->bLoaded, 1u) << "not pending";
    EXPECT_EQ(master->pCurrentShader, nullptr);

    // ReloadShaders hands the manager's iMode to the shaders and rewrites the header text, whose
    // first define follows the renderer kind: _WIN32 for 0 and _GLSL for 1.
    master->iMode = 3;
    RenderState.dwRendererKind = 0;
    master->ReloadShaders();
    EXPECT_STREQ(master->szHeaderText, "#define _WIN32\r\n#define _RUNTIME\r\n\r\n\r\n");
    RenderState.dwRendererKind = 1;
    master->ReloadShaders();
    EXPECT_STREQ(master->szHeaderText, "#define _GLSL\r\n#define _RUNTIME\r\n\r\n\r\n");
    EXPECT_EQ(shadow->bLoaded, 1u);
    EXPECT_EQ(shadow->iMode, 3);
    // Reloading is no promise of success: bw has no program that loads and stays unloaded beside
    // the others.
    EXPECT_EQ(bw->bLoaded, 0u);

    // In contrast to ReleaseShaders, this ignores the pending mark, so blur is unloaded as well.
    master->UnloadShaders();
    EXPECT_EQ(shadow->bLoaded, 0u);
    EXPECT_EQ(blur->bLoaded, 0u);
}

TEST_F(ShaderLibraryTest, TheDriverRunsEveryPassAndSubPass)
{
    // The callback is a lambda without captures so that it converts to a plain function pointer.
    // What it sees therefore goes through statics, which are reset here because they outlive one
    // run of the test.
    static int nCalls;
    static CShader* pSeen;
    nCalls = 0;
    auto draw = [](void* pUser, void* pData) {
        ++nCalls;
        // The driver must make the shader current before it calls back, since the callback learns
        // which shader is in use only from the manager.
        pSeen = ((CShaderMaster*)pUser)->GetCurrentShader();
        EXPECT_EQ(*(int*)pData, 7);
    };
    int seven = 7;
    master->RenderWithShader(nullptr, draw, master.get(), &seven);
    EXPECT_EQ(nCalls, 0) << "no shader at all";

    CCountingShader counting;
    master->RenderWithShader(&counting, draw, master.get(), &seven);
    EXPECT_EQ(nCalls, 6);
    EXPECT_EQ(counting.nEndPasses, 3);
    EXPECT_EQ(pSeen, &counting);
    EXPECT_EQ(master->pCurrentShader, nullptr);

    CShader* first = File(SHADERF_PS);
    nCalls = 0;
    master->RenderWithShader(nullptr, draw, master.get(), &seven);
    EXPECT_EQ(nCalls, 1) << "the first of the list: one pass, one sub-pass";
    EXPECT_EQ(pSeen, first);
}

TEST_F(ShaderLibraryTest, CurrentAndTypedLookUps)
{
    EXPECT_EQ(master->GetCurrentShader(), nullptr);
    EXPECT_EQ(master->FindShaderByType(SHADER_TYPE_BLUR), nullptr);
    CShader* plain = File(SHADERF_PS);
    CShader* blur = master->CreateShader(SHADER_TYPE_BLUR, SHADERF_PS, "blur", nullptr);
    // With none set, the first shader of the list counts as the current one.
    EXPECT_EQ(master->GetCurrentShader(), plain);
    master->SetCurrentShader(blur);
    EXPECT_EQ(master->GetCurrentShader(), blur);
    EXPECT_EQ(master->FindShaderByType(SHADER_TYPE_BLUR), blur);
    // The argument may be a type number or the address of a shader, so an address has to be
    // compared with the shaders in the list before it is used as one.
    EXPECT_EQ(master->FindShaderByType((uintptr_t)blur), blur) << "an address";
    EXPECT_EQ(master->FindShaderByType(SHADER_TYPE_TOON), plain) << "no match: the first";
    // A key that only looks like an address is compared, never read.
    EXPECT_EQ(master->FindShaderByType((uintptr_t)0xDEAD0000ull << 16), plain);
}

TEST_F(ShaderLibraryTest, LightFlagsFromTheLightCount)
{
    // One flag is chosen for the count, and counts above five stay at LIGHT5. With
    // bTwoLightPixelStage set, the pixel stage stops at LIGHT2, so 5 lights give LIGHT5 for
    // vertices and LIGHT2 for pixels.
    const struct {
        int nLights;
        DWORD dwVertex, dwPixel, dwPixelTwo;
    } cases[] = {
        {0, 0, 0, 0},
        {-1, 0, 0, 0},
        {1, SHADERF_LIGHT1, SHADERF_LIGHT1, SHADERF_LIGHT1},
        {2, SHADERF_LIGHT2, SHADERF_LIGHT2, SHADERF_LIGHT2},
        {5, SHADERF_LIGHT5, SHADERF_LIGHT5, SHADERF_LIGHT2},
        {7, SHADERF_LIGHT5, SHADERF_LIGHT5, SHADERF_LIGHT2}, // never SHADERF_REFRACTION
    };
    for (const auto& c : cases) {
        bTwoLightPixelStage = 0;
        EXPECT_EQ(CShaderMaster::GetVertexLightFlags(c.nLights), c.dwVertex) << c.nLights;
        EXPECT_EQ(CShaderMaster::GetPixelLightFlags(c.nLights), c.dwPixel) << c.nLights;
        bTwoLightPixelStage = 1;
        EXPECT_EQ(CShaderMaster::GetPixelLightFlags(c.nLights), c.dwPixelTwo) << c.nLights;
        EXPECT_EQ(CShaderMaster::GetVertexLightFlags(c.nLights), c.dwVertex) << c.nLights;
    }
}

TEST_F(ShaderLibraryTest, UploadsGoToTheShadersOwnProgramOnly)
{
    LoadShaders();
    ASSERT_NE(BasicProgram.dwProgram, 0u);
    // Another program is made current on purpose, so an upload that went to the current program
    // would never reach Basic.
    SetCurrentProgram(&prog);
    // A shader object over Basic: its own table has the locations.
    CShader* s = File(SHADERF_VS);
    s->bLoaded = 1;
    // The SU_PROGRAM slot holds the GL program name, and GetOwnUniforms asks that program for the
    // locations. Both it and bLoaded must therefore be set before the call.
    s->Uniforms[SU_PROGRAM] = (int)BasicProgram.dwProgram;
    s->GetOwnUniforms();
    ASSERT_NE(s->Uniforms[SU_LIGHT_INFO + 2], -1);
    CShader* none = File(SHADERF_PS); // no program: nothing to upload to

    GlobalLight.Diffuse = {0.25f, 0.5f, 0.75f, 1.0f};
    GlobalLight.vDirection = {0.0f, -1.0f, 0.0f};
    bShaderUploadsOff = 1;
    master->UploadShaderLights(nullptr);
    float v[4];
    ReadUniform(BasicProgram, BasicProgram.Lights[0].iDiffuse, v);
    EXPECT_NE(v[1], 0.5f) << "switched off";

    bShaderUploadsOff = 0;
    // A null argument ends at s here, because no current shader is set and s is first in the list.
    master->UploadShaderLights(nullptr);
    master->UploadShaderLights(none);
    ReadUniform(BasicProgram, BasicProgram.Lights[0].iDiffuse, v);
    EXPECT_EQ(v[0], 0.25f);
    EXPECT_EQ(v[2], 0.75f);
    // The uploaded position is the negated direction, so (0, -1, 0) gives y = 1. The w of 0 marks
    // a directional light.
    ReadUniform(BasicProgram, BasicProgram.Lights[0].iPosition, v);
    EXPECT_EQ(v[1], 1.0f) << "towards the light";
    EXPECT_EQ(v[3], 0.0f);
    // GL's own binding and the engine's pCurrentProgram are checked separately, since later
    // uniform calls go wrong if the two disagree.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ((DWORD)current, prog.dwProgram) << "uploads go to the current program again";
    EXPECT_EQ(pCurrentProgram, &prog);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

} // namespace
