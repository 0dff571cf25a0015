// The formats drawn on a real GL context with the engine's programs, through
// actors: textures from the "Tex" folder, culling, strips, skinning, passes.
#include <GLES2/gl2.h>

#include "Actor.h"
#include "Lighting.h"
#include "M3sModel.h"
#include "M5sModel.h"
#include "MshModel.h"
#include "RenderMatrices.h"
#include "RenderState.h"
#include "SceneFixture.h"
#include "Sky.h"
#include "Texture.h"
#include "Env.h"
#include "ShaderPrograms.h"

using namespace meshwriter;

namespace {
// Pixel of a clip-space point (the fixture's view is the identity).
void ClipToPixel(float x, float y, int& px, int& py, int w, int h)
{
    // Clip space from -1 to 1 maps to 0 to w and is truncated, so 0 gives w / 2 and -0.9 gives
    // 0.05 * w. A point at exactly 1 would give w, one column past the last, so test points belong
    // inside the edges.
    px = (int)((x + 1) / 2 * w);
    py = (int)((y + 1) / 2 * h);
}
} // namespace

TEST_F(SceneTest, CubeShowsItsTextureFromTheTexFolder)
{
    std::string path = WriteMesh("ship.m3s", WriteM3s(Cube()));
    CActor actor(path.c_str());
    ASSERT_NE(actor.pModel, nullptr);
    auto* m = static_cast<tagM3SMODEL*>(actor.pModel);
    ASSERT_NE(m->pMaterials[0].pTexture, nullptr) << "data/m/Tex/wall.png";
    EXPECT_EQ(m->pVertices, nullptr) << "the CPU copies go after the upload";
    actor.Render(0xFFFFFFFF, ACTOR_UNLIT | ACTOR_NO_LIGHT_SORT);
    EXPECT_EQ(Centre(), kWall);
    EXPECT_EQ(actor.iVisibility, 2);
    // This counts the triangles submitted, not those visible: the cube's 36 indices / 3 = 12,
    // including the faces that turn away from the view.
    EXPECT_EQ(RenderState.dwTriangles, 12u);
    EXPECT_EQ(gl->ReadPixel(2, 2), 0xFF000000u) << "outside the cube";

    // Frame 1 moves the node by 10: out of the view.
    Clear();
    // The time falls inside frame 1. With an identity view, a shift of 10 is far past the clip
    // edge at 1, so the cleared background has to show.
    actor.fTime = 1.5f;
    actor.Render(0xFFFFFFFF, ACTOR_UNLIT);
    EXPECT_EQ(Centre(), 0xFF000000u);
}

TEST_F(SceneTest, PassZeroTakesTheColourAsMaterialAndRestoresIt)
{
    std::string path = WriteMesh("ship.m3s", WriteM3s(Cube()));
    CActor actor(path.c_str());
    actor.Update(0);
    // RenderPass takes no pass argument; the pass is picked by this global, so it must be set
    // before the call.
    iRenderPass = 0;
    actor.RenderPass(0xFF808080, ACTOR_UNLIT);
    const uint32_t kHalfRed = Centre();
    // Red is the low byte. The grey 0x80 scales the texture's 0xFF to 0x80, and the tolerance of 1
    // allows for rounding in the blend of texture and material. Green and blue stay 0 and alpha
    // stays 0xFF.
    EXPECT_NEAR((int)(kHalfRed & 0xFF), 0x80, 1) << std::hex << kHalfRed;
    EXPECT_EQ(kHalfRed & 0xFFFFFF00u, 0xFF000000u);
    EXPECT_EQ(dwMaterialColor, 0xFFFFFFFFu) << "the default material after the draw";

    Clear();
    // This relies on the draw before having put the white material back: the grey passed here must
    // not be applied, so the texture shows at full strength.
    actor.RenderPass(0xFF808080, ACTOR_UNLIT | ACTOR_KEEP_MATERIAL);
    EXPECT_EQ(Centre(), kWall) << "0x20000 leaves the material alone";
}

TEST_F(SceneTest, DoubleSidedBatchDrawsItsBackAndCullingReturns)
{
    // A batch starts with material, primitive (4 is a list), first index and index count. Below,
    // both batches take the same six indices from 4 on, so they cover the same pixels and the
    // colour at the centre tells which of them was culled.
    M3s d = StripAndList();
    // Both batches show their back: the second face is the +z one.
    d.Batches[0] = {0, 4, 4, 6, 0, 0};
    d.Batches[1] = {1, 4, 4, 6, 0, 0};
    d.Materials[1].dwFlags = 1; // gold, double-sided, drawn second
    std::string path = WriteMesh("two.m3s", WriteM3s(d));
    CActor actor(path.c_str());
    ASSERT_NE(actor.pModel, nullptr);
    actor.Render(0xFFFFFFFF, ACTOR_UNLIT);
    EXPECT_EQ(Centre(), kGold);
    EXPECT_EQ(RenderState.dwFrontFace, (DWORD)GL_CCW) << "front face restored after the draw";
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));

    // Reversed: the double-sided batch first, the culled one after it.
    d.Batches[0] = {1, 4, 4, 6, 0, 0};
    d.Batches[1] = {0, 4, 4, 6, 0, 0};
    path = WriteMesh("rev.m3s", WriteM3s(d));
    CActor second(path.c_str());
    Clear();
    // The wall batch now comes last over the same triangles. Gold can survive only if culling is
    // switched on again once the double-sided batch is done.
    second.Render(0xFFFFFFFF, ACTOR_UNLIT);
    EXPECT_EQ(Centre(), kGold) << "the second batch is culled again";

    // Begun with culling off (as after 2D drawing): it stays off, and no
    // front face of 0 reaches GL.
    glDisable(GL_CULL_FACE);
    // A recorded front face of 0 stands for culling off. Passing it on to glFrontFace would raise
    // GL_INVALID_ENUM, which the error check after the draw would catch.
    RenderState.dwFrontFace = 0;
    // Errors stay recorded until they are read, so the loop drains older ones; otherwise they
    // would be blamed on the draw below.
    while (glGetError() != GL_NO_ERROR) {
    }
    Clear();
    second.Render(0xFFFFFFFF, ACTOR_UNLIT);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_EQ(RenderState.dwFrontFace, 0u);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(Centre(), kWall) << "drawn last, the other batch is not culled";
}

TEST_F(SceneTest, StripBatchCoversItsListFormsPixels)
{
    M3s d = StripAndList();
    d.Batches.pop_back();
    // The node's batch count has to shrink with the table, because a node whose range runs past
    // the batches is marked invalid and draws nothing.
    d.Nodes[0].nCount = 1;
    std::string strip = WriteMesh("strip.m3s", WriteM3s(d));
    // The same quad as two separate triangles that share the edge 0-2. Index count and primitive
    // in the batch change with it: six indices drawn as a list.
    d.Indices = {0, 1, 2, 0, 2, 3};
    d.Batches[0] = {0, 4, 0, 6, 0, 0};
    std::string list = WriteMesh("list.m3s", WriteM3s(d));
    std::vector<uint32_t> pixels[2];
    int i = 0;
    for (const std::string& path : {strip, list}) {
        CActor actor(path.c_str());
        Clear();
        actor.Render(0xFFFFFFFF, ACTOR_UNLIT);
        pixels[i++] = gl->ReadPixels(0, 0, kWidth, kHeight);
    }
    // The centre is checked first because two empty pictures would also compare equal.
    EXPECT_EQ(pixels[0][kHeight / 2 * kWidth + kWidth / 2], kWall);
    EXPECT_TRUE(pixels[0] == pixels[1]);
}

TEST_F(SceneTest, M5sBoneOneMovesTheTip)
{
    M5s d = Strip();
    std::string still = WriteMesh("still.m5s", WriteM5s(d));
    d.BoneFrames[1] = Matrix::Translation(0, 0.5f, 0);
    std::string moved = WriteMesh("moved.m5s", WriteM5s(d));
    int px, py;
    // At x = 0.9 the height 0.75 lies above the strip at rest and inside it once bone 1 has raised
    // the tip by 0.5. The second point sits at the root, which must stay put in both models.
    ClipToPixel(0.9f, 0.75f, px, py, kWidth, kHeight);
    int bx, by;
    ClipToPixel(-0.9f, 0.0f, bx, by, kWidth, kHeight);
    // A program switch uploads the render state's lighting switch, not the
    // lighting stack's: unlit here means lighting off in the state.
    RenderState.bLighting = 0;
    {
        CActor actor(still.c_str());
        ASSERT_NE(actor.pModel, nullptr);
        actor.Render(0xFFFFFFFF, ACTOR_UNLIT);
        EXPECT_EQ(gl->ReadPixel(bx, by), kWall) << "the root on bone 0";
        EXPECT_EQ(gl->ReadPixel(px, py), 0xFF000000u);
    }
    Clear();
    CActor actor(moved.c_str());
    actor.Render(0xFFFFFFFF, ACTOR_UNLIT);
    EXPECT_EQ(gl->ReadPixel(px, py), kWall) << "the tip follows bone 1";
    EXPECT_EQ(gl->ReadPixel(bx, by), kWall);
    EXPECT_EQ(pCurrentProgram, &BasicProgram) << "the draw leaves the Basic program current";
}

TEST_F(SceneTest, M5sSlotsWithoutABoneTakeTheSubObjectsMatrix)
{
    // Bone 1's slot names a bone the model does not have; the sub-object's
    // frame moves up by 0.5, so the tip follows it and not a matrix read
    // past the tables.
    RenderState.bLighting = 0;
    M5s d = Strip();
    // The strip has two bones, so 7 has no entry in the bone tables and the slot must fall back to
    // another matrix.
    d.Parts[0].BoneIds[1] = 7;
    d.Objects[0].Frames[0] = Matrix::Translation(0, 0.5f, 0);
    std::string path = WriteMesh("slots.m5s", WriteM5s(d));
    int px, py, qx, qy;
    ClipToPixel(0.9f, 0.75f, px, py, kWidth, kHeight);
    // The tip covers this point at rest and leaves it after rising by 0.5. Checking it as well
    // tells a moved tip from one merely stretched upwards.
    ClipToPixel(0.9f, -0.25f, qx, qy, kWidth, kHeight);
    CActor actor(path.c_str());
    ASSERT_NE(actor.pModel, nullptr);
    actor.Render(0xFFFFFFFF, ACTOR_UNLIT);
    EXPECT_EQ(gl->ReadPixel(px, py), kWall) << "the tip moved with the sub-object";
    EXPECT_EQ(gl->ReadPixel(qx, qy), 0xFF000000u) << "and left its place";
}

TEST_F(SceneTest, HiddenActorIsInvisibleUnlessShownThenHalfAlpha)
{
    std::string path = WriteMesh("ship.m3s", WriteM3s(Cube()));
    CActor actor(path.c_str());
    // A lambda without captures converts to a plain function pointer, and it can reach only
    // variables with static storage. A static keeps its value between runs, hence the separate
    // reset below.
    static DWORD dwSeen;
    dwSeen = 0;
    actor.dwFlags = ACTORF_HIDDEN;
    actor.Render(0xFFFFFFFF, ACTOR_UNLIT);
    EXPECT_EQ(actor.iVisibility, -1);
    EXPECT_EQ(Centre(), 0xFF000000u);
    bShowHiddenActors = 1;
    actor.pfnDraw = [](void*, float, const tagMATRIX&, DWORD dwColor, DWORD) { dwSeen = dwColor; };
    actor.Render(0xFFFFFFFF, ACTOR_UNLIT);
    // Alpha is the top byte: 0xFF becomes 0x80 while the colour bytes pass through unchanged.
    EXPECT_EQ(dwSeen, 0x80FFFFFFu);
}

class MshStrideTest : public SceneTest, public testing::WithParamInterface<uint32_t> {};

TEST_P(MshStrideTest, PassesDrawOnlyTheirMaterials)
{
    std::string path = WriteMesh("scene.msh", WriteMsh(Scene(GetParam())));
    CActor actor(path.c_str());
    ASSERT_NE(actor.pModel, nullptr);
    auto* m = static_cast<tagMSHMODEL*>(actor.pModel);
    CSky sky;
    // The water picture comes from the sky and not from the mesh's materials, so the test loads it
    // and has to release it at the end.
    sky.pWaterTextures[0] = LoadTexture(tmp.File("data/m/Tex/water.png").c_str(), 0);
    ASSERT_NE(sky.pWaterTextures[0], nullptr);
    pSky = &sky;
    actor.Update(0);
    int x[3], y[3];
    for (int i = 0; i < 3; ++i) {
        tagVECTOR4 c = m->pNodes[i].vCenter;
        ClipToPixel(c.x, c.y, x[i], y[i], kWidth, kHeight);
    }
    const uint32_t kBlack = 0xFF000000u;
    // Node 0 belongs to pass 0, node 1 to pass 1 and the water node to pass 2. The black entries
    // matter as much as the colours: they show that a pass leaves the other nodes' materials out.
    struct {
        int pass;
        uint32_t expected[3];
    } const passes[] = {{0, {kWall, kBlack, kBlack}}, {1, {kBlack, kGold, kBlack}}, {2, {kBlack, kBlack, kWater}}};
    for (const auto& p : passes) {
        Clear();
        iRenderPass = p.pass;
        actor.RenderPass(0xFFFFFFFF, 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(gl->ReadPixel(x[i], y[i]), p.expected[i]) << "pass " << p.pass << " node " << i;
    }
    iRenderPass = 0;
    Clear();
    // Called directly, the draw function covers the materials of passes 0 and 1 in one go,
    // although iRenderPass is 0, and leaves the water out.
    actor.pfnDraw(actor.pModel, 0, actor.mWorld, 0xFFFFFFFF, 0);
    EXPECT_EQ(gl->ReadPixel(x[0], y[0]), kWall);
    EXPECT_EQ(gl->ReadPixel(x[1], y[1]), kGold);
    EXPECT_EQ(gl->ReadPixel(x[2], y[2]), kBlack) << "water only in its pass";
    // The global points at a local object, so it is cleared before that object goes out of scope.
    pSky = nullptr;
    ReleaseTexture(sky.pWaterTextures[0]);
}

// The whole test runs once for vertices of 24 bytes and once for 32.
INSTANTIATE_TEST_SUITE_P(Strides, MshStrideTest, testing::Values(24u, 32u));
