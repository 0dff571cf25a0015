/*
 * Tests how CShaderMaster creates, files, finds and deletes shader objects, and what the shader
 * classes do with their programs. CreateShader picks a class from the type number, puts the object
 * at the end of the list and files it in the hash map, and adds vertex stages to a second list.
 * DeleteShader has to undo all of that. Further tests cover the log lines for failed loads, the
 * define text, uniform look-ups, the bloom passes and repeated initialisation.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>

#include "PostProcessShaders.h"
#include "RenderState.h"
#include "ShaderFixture.h"
#include "ShaderMaster.h"
#include "ShaderPrograms.h"

namespace {
// Clears dwShadowFlags around each test, because CreateShader mixes that global into the flags it
// stores, and destroys the manager before the base fixture is torn down.
class ShaderMasterTest : public ShaderTest {
protected:
    void SetUp() override
    {
        ShaderTest::SetUp();
        dwShadowFlags = 0;
    }
    void TearDown() override
    {
        master.reset();
        dwShadowFlags = 0;
        ShaderTest::TearDown();
    }
    bool InVertexList(CShader* s) const { return master->VertexShaders.Find(s) != nullptr; }

    std::unique_ptr<CShaderMaster> master = std::make_unique<CShaderMaster>();
};
} // namespace

TEST_F(ShaderMasterTest, CreateShaderMakesTheClassOfTheType)
{
    // The type asked for and the type stored can differ: 1 and 2 both become 0x10000, 256 is
    // stored as 4, and numbers outside the table become 0. A shader object is returned whether or
    // not its program loads.
    struct Case {
        DWORD dwType;
        DWORD dwFlags;
        const char* szName;
        DWORD dwTypeId; // stored
        DWORD bLoaded;
        bool bVertexList;
    } cases[] = {
        {0, SHADERF_PS, nullptr, 0, 0, false},
        {5, SHADERF_PS, "five", 0, 0, false},  // outside the table: plain
        {11, SHADERF_VS, "eleven", 0, 0, true}, // the vertex list goes by the flags
        {1, SHADERF_VS, "BasicVS.vpo", 0x10000, 0, true},
        {2, SHADERF_PS, "BasicPS.fpo", 0x10000, 0, false},
        {0x10000, SHADERF_PS, "mat", 0x10000, 0, false},
        {3, SHADERF_PS, "shadow", 3, 1, false},
        {4, SHADERF_PS, "BloomPS.fpo", 4, 1, false},
        {6, SHADERF_PS, "blur", 6, 1, false},
        {7, SHADERF_PS, "bw", 7, 0, false},
        {8, SHADERF_PS, "fabric", 8, 0, false},
        {9, SHADERF_PS, "toon", 9, 0, false},
        {10, SHADERF_PS, "toon2", 10, 0, false},
        {256, SHADERF_PS, "Pipe", 4, 1, true}, // loads as a vertex stage
    };
    int n = 0;
    for (const Case& c : cases) {
        CShader* s = master->CreateShader(c.dwType, c.dwFlags, c.szName, nullptr);
        ASSERT_NE(s, nullptr) << c.dwType;
        ++n;
        EXPECT_EQ(s->dwType, c.dwTypeId) << c.dwType;
        EXPECT_EQ(s->bLoaded, c.bLoaded) << c.dwType;
        EXPECT_EQ(InVertexList(s), c.bVertexList) << c.dwType;
        EXPECT_STREQ(s->szName, c.szName ? c.szName : "");
        EXPECT_EQ(s->nPasses, 1);
        // New shaders go to the end of the list, which keeps the first one stable as the fallback
        // of other look-ups.
        EXPECT_EQ(master->Shaders.pLast, s);
        EXPECT_EQ(master->Shaders.nCount, n);
    }
    // A material needs a file name. Without one, null is returned and the list count does not
    // change.
    EXPECT_EQ(master->CreateShader(0x10000, SHADERF_PS, "", nullptr), nullptr);
    EXPECT_EQ(master->CreateShader(0x10000, SHADERF_PS, nullptr, nullptr), nullptr);
    EXPECT_EQ(master->Shaders.nCount, n);
}

TEST_F(ShaderMasterTest, ShadersWithoutProgramsSayWhichOnesInTheLog)
{
    // The %s in the name must reach the log unchanged, so a shader name may never be used as a
    // format string.
    master->CreateShader(0x10000, SHADERF_PS | SHADERF_DIFFUSEMAP, "Mat%s.fpo", nullptr);
    master->CreateShader(3, SHADERF_PS, "Shadow", nullptr);
    // This class builds two file names from one, PipeVS.vpo and PipePS.fpo, and logs each with its
    // own stage flag. Afterwards its flags read SHADERF_VS although SHADERF_PS was asked for.
    CShader* pipe = master->CreateShader(256, SHADERF_PS, "Pipe", nullptr);
    std::string text = LogText();
    EXPECT_NE(text.find("Could NOT load shader Mat%s.fpo (SHADERF_PS | SHADERF_DIFFUSEMAP)!"), std::string::npos);
    // Multi-pass classes name each pass.
    EXPECT_NE(text.find("Could NOT load shader Shadow (SHADERF_PS | SHADERF_SFXPASS1)!"), std::string::npos);
    EXPECT_NE(text.find("Could NOT load shader Shadow (SHADERF_PS | SHADERF_SFXPASS2)!"), std::string::npos);
    EXPECT_NE(text.find("Could NOT load shader PipeVS.vpo (SHADERF_VS)!"), std::string::npos);
    EXPECT_NE(text.find("Could NOT load shader PipePS.fpo (SHADERF_PS)!"), std::string::npos);
    EXPECT_EQ(pipe->dwFlags, (DWORD)SHADERF_VS);
}

TEST_F(ShaderMasterTest, DefineTextIsTheFlagsThenTheExtraText)
{
    CShader* s = master->CreateShader(0, SHADERF_PS, "x", "#define EXTRA 1");
    // The extra text follows the two line ends that close the flag text and gets two of its own.
    // With a null extra text nothing at all is appended.
    EXPECT_STREQ(s->szDefines, "#define _PS\r\n\r\n\r\n#define EXTRA 1\r\n\r\n");
    s = master->CreateShader(0, SHADERF_VS | SHADERF_INSTANCING, "y", nullptr);
    EXPECT_STREQ(s->szDefines, "#define _VS\r\n#define _INSTANCING\r\n\r\n\r\n");
}

TEST_F(ShaderMasterTest, TheMapFindsTheNewestFirstAndDeleteTakesTheRightNode)
{
    CShader* a = master->CreateShader(0, SHADERF_PS, "a", nullptr);
    CShader* other = master->CreateShader(0, SHADERF_VS, "other", nullptr);
    CShader* b = master->CreateShader(0, SHADERF_PS, "b", nullptr);
    // The bucket number equals the low bits of the hash: 2086473669 is 0x7C5D0FC5, and 0x0FC5 is
    // 4037. The node keeps the full hash, the bucket and the key.
    tagHASHNODE* head = master->Hash.pBuckets[4037];
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->dwHash, 2086473669u);
    EXPECT_EQ(head->dwBucket, 4037u);
    EXPECT_EQ(head->dwKey, (DWORD)SHADERF_PS);

    // FindNext continues from where the last FindByFlags or FindNext stopped, so the manager holds
    // the search position between calls. The VS shader created between a and b has another key and
    // is skipped.
    EXPECT_EQ(master->FindByFlags(SHADERF_PS), b);
    EXPECT_EQ(master->FindNext(), a);
    EXPECT_EQ(master->FindNext(), nullptr);
    EXPECT_EQ(master->FindByFlags(SHADERF_VS), other);
    EXPECT_EQ(master->FindByFlags(SHADERF_PSSHADOW), nullptr);

    // DeleteShader returns the shader that followed in the list, so a caller can delete while
    // walking it. Here b was last and gives null, while deleting a gives other.
    EXPECT_EQ(master->DeleteShader(b), nullptr) << "b was last in the list";
    // Both nodes have the same key, so removal has to match the shader itself; going by key alone
    // could take out a instead of b.
    EXPECT_EQ(master->FindByFlags(SHADERF_PS), a);
    EXPECT_EQ(master->FindNext(), nullptr);
    EXPECT_EQ(master->DeleteShader(a), other);
    EXPECT_EQ(master->FindByFlags(SHADERF_PS), nullptr);
    EXPECT_EQ(master->Hash.pBuckets[4037], nullptr);
    EXPECT_EQ(master->Shaders.nCount, 1);
    EXPECT_EQ(master->DeleteShader(nullptr), nullptr);
}

TEST_F(ShaderMasterTest, AShaderThatRewritesItsFlagsIsStillTakenOutOfTheMap)
{
    CShader* pipe = master->CreateShader(256, SHADERF_PS | SHADERF_WATER, "Pipe", nullptr);
    // The object changed its own dwFlags while loading, but its map node still lies under PS |
    // WATER. Deletion must go by the filed key, because a search by dwFlags would miss the node
    // and leave it pointing at freed memory.
    ASSERT_EQ(pipe->dwFlags, (DWORD)SHADERF_VS);
    EXPECT_EQ(master->FindByFlags(SHADERF_PS | SHADERF_WATER), pipe) << "filed under the asked flags";
    EXPECT_TRUE(InVertexList(pipe));
    master->DeleteShader(pipe);
    EXPECT_EQ(master->FindByFlags(SHADERF_PS | SHADERF_WATER), nullptr);
    EXPECT_EQ(master->VertexShaders.nCount, 0);
    EXPECT_EQ(master->Shaders.nCount, 0);
}

TEST_F(ShaderMasterTest, ShadowBitsOfARequestBecomeTheCurrentShadowFlags)
{
    // The request always carries SHADOW3, and only the mode decides what is stored. Mode 1 turns
    // it into SHADOW, while modes 0 and 7 remove the shadow bits.
    struct Case {
        int iShadowMode;
        DWORD dwStored;
    } cases[] = {
        {0, SHADERF_PS},
        {1, SHADERF_PS | SHADERF_SHADOW},
        {2, SHADERF_PS | SHADERF_SHADOW2},
        {3, SHADERF_PS | SHADERF_SHADOW3},
        {7, SHADERF_PS},
    };
    for (const Case& c : cases) {
        master->SetShadowMode(c.iShadowMode);
        CShader* s = master->CreateShader(0, SHADERF_PS | SHADERF_SHADOW3, "s", nullptr);
        EXPECT_EQ(s->dwFlags, c.dwStored) << c.iShadowMode;
        // Shaders of earlier cases stay filed. Mode 7 stores the same key as mode 0, and the newer
        // shader has to be the one found.
        EXPECT_EQ(master->FindByFlags(c.dwStored), s) << c.iShadowMode;
    }
}

TEST_F(ShaderMasterTest, UniformLookUpsFollowTheRendererKind)
{
    CShader* s = master->CreateShader(0, SHADERF_PS, "s", nullptr);
    // For renderer kind 0 the look-up fills the slots with 0. For kind 1 an unloaded shader gets
    // -1, the value GL uses for a uniform that does not exist and that it ignores on upload.
    RenderState.dwRendererKind = 0;
    s->GetOwnUniforms();
    EXPECT_EQ(s->Uniforms[SU_WORLD], 0);
    EXPECT_EQ(s->Uniforms[SU_SAMPLE_STRENGTH], 0);
    EXPECT_EQ(s->Uniforms[SU_LIGHT_INFO + 47], 0);
    RenderState.dwRendererKind = 1;
    s->GetOwnUniforms();
    EXPECT_EQ(s->Uniforms[SU_WORLD], -1) << "not loaded";
    EXPECT_EQ(s->Uniforms[SU_LIGHT_INFO + 47], -1);
    // These two slots hold no location, so the fill with -1 has to leave them alone. Overwriting
    // SU_PROGRAM would lose the shader's program.
    EXPECT_EQ(s->Uniforms[SU_PROGRAM], 0) << "not a location";
    EXPECT_EQ(s->Uniforms[51], 0);

    // A loaded shader asks its own program.
    tagPROGRAM prog = {};
    ASSERT_TRUE(CShaderMaster::LinkProgram(&prog, "Data/Shaders/BasicVS.gl", "Data/Shaders/BasicPS.gl",
                                           "#define _VSL"));
    // The shader is made to look loaded by hand, so the locations it finds can be compared with
    // those LinkProgram stored for the same program.
    s->bLoaded = 1;
    s->Uniforms[SU_PROGRAM] = (int)prog.dwProgram;
    s->GetOwnUniforms();
    EXPECT_EQ(s->Uniforms[SU_LIGHT_CTRL], prog.iLightCtrl);
    EXPECT_EQ(s->Uniforms[SU_LIGHT_INFO + 2], prog.Lights[0].iDiffuse);
    EXPECT_EQ(s->Uniforms[SU_WORLD], -1) << "a name the program lacks";
    // Starts at -2, which is neither a location nor GL's -1, so a call that wrote nothing would
    // show.
    int loc = -2;
    s->GetUniformLocation(&loc, "vFogData");
    EXPECT_EQ(loc, prog.iFogData);
    DeleteProgram(prog);
}

TEST_F(ShaderMasterTest, TheBloomShaderLinksItsFourPassesAndFreesThem)
{
    CShaderBloom* bloom = (CShaderBloom*)master->CreateShader(4, SHADERF_PS, "BloomPS.fpo", nullptr);
    ASSERT_NE(bloom, nullptr);
    DWORD programs[BLOOM_PASSES];
    for (int k = 0; k < BLOOM_PASSES; ++k) {
        programs[k] = bloom->Programs[k].dwProgram;
        EXPECT_NE(programs[k], 0u) << k << LogText();
        std::string fs = AttachedSource(programs[k], GL_FRAGMENT_SHADER);
        // Pass k is compiled with _SFXPASS(k + 1), so Programs[0] has _SFXPASS1. The search from
        // position 0 demands that the source begins with exactly this head.
        std::string pass = "#define _SFXPASS" + std::to_string(k + 1) + "\r\n";
        EXPECT_EQ(fs.rfind("#define _PS\r\n\r\n\r\n" + pass + "\r\n\r\n\n", 0), 0u) << fs.substr(0, 80);
    }
    // Each of these uniforms is checked in the pass that uses it. A location of -1 would mean that
    // the linker found no such active uniform there.
    EXPECT_NE(bloom->Programs[0].iBloomThreshold, -1);
    EXPECT_NE(bloom->Programs[1].iBlurSampleInfo, -1);
    EXPECT_NE(bloom->Programs[2].iBloomIntensity, -1);
    EXPECT_FLOAT_EQ(bloom->fBloomThreshold, 0.85f);
    EXPECT_FLOAT_EQ(bloom->fBloomIntensity, 2.0f);

    // Reloading relinks; the replaced programs are gone.
    EXPECT_EQ(bloom->Reload(0), 1);
    for (int k = 0; k < BLOOM_PASSES; ++k) {
        // The old names must be dead after the reload. GL keeps a deleted program alive while it
        // is current, so this would also fail if a replaced pass were still in use.
        EXPECT_FALSE(glIsProgram(programs[k])) << k;
        // The new names are kept so that the last loop can check them after the shader is deleted.
        programs[k] = bloom->Programs[k].dwProgram;
    }
    master->DeleteShader(bloom);
    for (DWORD p : programs)
        EXPECT_FALSE(glIsProgram(p));
}

TEST_F(ShaderMasterTest, InitMakesOneDefaultShaderAndOneBloomShader)
{
    // The bloom shader is created through this global, so it has to be set before Init.
    pShaderMaster = master.get();
    EXPECT_EQ(master->Init(), 1);
    ASSERT_NE(master->Shaders.pFirst, nullptr);
    EXPECT_EQ(master->Shaders.pFirst->dwType, 0u);
    ASSERT_NE(pBloomShader, nullptr);
    EXPECT_EQ(pBloomShader->dwType, 4u);
    EXPECT_EQ(master->Shaders.nCount, 2);
    EXPECT_NE(BasicProgram.dwProgram, 0u);

    // Again (a renderer reset): still one default shader and one bloom shader.
    CShader* first = pBloomShader;
    // A second Init must replace what the first one made. The pointer in first no longer refers to
    // a live object and is only compared as an address.
    EXPECT_EQ(master->Init(), 1);
    EXPECT_EQ(master->Shaders.nCount, 2);
    EXPECT_NE(pBloomShader, first);
    // The bloom shader is the one shader filed under SHADERF_PS, so a leftover from the first Init
    // would turn up in FindNext.
    EXPECT_EQ(master->FindByFlags(SHADERF_PS), pBloomShader);
    EXPECT_EQ(master->FindNext(), nullptr) << "the old one left the map";

    // Shut-down empties everything; the destructor after it deletes nothing twice.
    master->Shutdown();
    EXPECT_EQ(master->Shaders.nCount, 0);
    EXPECT_EQ(master->VertexShaders.nCount, 0);
    EXPECT_EQ(master->bInitialized, 0u);
    EXPECT_EQ(master->FindByFlags(SHADERF_PS), nullptr);
    EXPECT_EQ(pBloomShader, nullptr);
    master.reset();
}
