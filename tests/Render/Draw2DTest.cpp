/*
 * Checks 2D drawing by what reaches GL: clip-space positions, pixels read back from the test
 * surface, and GL state compared with the cached render state. A typical test clears, opens a
 * bracket with Begin2D or Begin2DScreen, draws a shape, closes it with End2D and compares the lit
 * rows and columns with a half-open range. Two y directions are in play: rows are counted from the
 * top, while GL and some of the draws measure up from the bottom, so expected rows there take the
 * form 64 - y. The bracket and the draws share global state such as the projection, the current
 * program and the lighting stack, so several tests also check that it is put back.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Draw2D.h"
#include "Env.h"
#include "Lighting.h"
#include "RenderFixture.h"
#include "RenderMatrices.h"
#include "RenderState.h"
#include "ScreenRect.h"
#include "ShaderPrograms.h"
#include "VertexBuffer.h"

namespace {

// Red sits in the lowest byte and alpha in the highest, so a white texture drawn with this colour
// reads back as Rgba(255, 0, 0, 255).
constexpr DWORD RED = 0xFF0000FF;
constexpr DWORD BLACK = 0xFF000000;

// Only for names that yield one value: GL_SCISSOR_BOX would write four integers over v. A name
// that GL rejects leaves v at 0.
GLint GetInt(GLenum name)
{
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

// Clip-space x or y of a point through the projection.
float ClipX(float x, float y)
{
    // The matrix is column-major, with the translation in m[12] and m[13]. The z term and the
    // divide by w are left out, which is right for points at z = 0 under an orthographic
    // projection.
    const float* m = ProjectionMatrix.m;
    return m[0] * x + m[4] * y + m[12];
}
float ClipY(float x, float y)
{
    const float* m = ProjectionMatrix.m;
    return m[1] * x + m[5] * y + m[13];
}

TEST(View2D, ShowsTheZoomedPartOfTheRectangle)
{
    // This test runs without the fixture, so it keeps its own copy of the render state and puts it
    // back at the end.
    tagRENDERSTATE saved = RenderState;
    pCurrentProgram = nullptr; // matrices only: no program, no GL call
    Rect2D = {0.0f, 720.0f, 1280.0f, 0.0f};
    // The centre is a fraction measured from the top left, and the visible part is 1 / zoom of the
    // rectangle. Zoom 2 round the middle shows 1280 / 2 = 640 units of x centred on 640, so 320 to
    // 960. With cy = 0.25 the centre lies at GL y 720 * 0.75 = 540, and the 360 visible units run
    // from 180 above it to 180 below it.
    const struct {
        float cx, cy, zx, zy;
        float left, right, bottom, top; // GL y: up
    } cases[] = {
        {0.5f, 0.5f, 1, 1, 0, 1280, 0, 720},
        {0.5f, 0.5f, 2, 2, 320, 960, 180, 540},
        {0.25f, 0.25f, 2, 2, 0, 640, 360, 720}, // the top-left quarter
        {0.5f, 0.5f, 4, 1, 480, 800, 0, 720},
    };
    for (const auto& c : cases) {
        Set2DView(c.cx, c.cy, c.zx, c.zy);
        EXPECT_NEAR(ClipX(c.left, c.bottom), -1.0f, 1e-5f) << c.cx << " " << c.zx;
        EXPECT_NEAR(ClipX(c.right, c.bottom), 1.0f, 1e-5f) << c.cx << " " << c.zx;
        EXPECT_NEAR(ClipY(c.left, c.bottom), -1.0f, 1e-5f) << c.cy << " " << c.zy;
        EXPECT_NEAR(ClipY(c.left, c.top), 1.0f, 1e-5f) << c.cy << " " << c.zy;
        // The origin is the view's top-left corner as a fraction: the centre less half the visible
        // part, 0.5 - 0.5 / 2 = 0.25 at zoom 2.
        EXPECT_FLOAT_EQ(View2D.fOriginX, c.cx - 0.5f / c.zx);
        EXPECT_FLOAT_EQ(View2D.fOriginY, c.cy - 0.5f / c.zy);
    }
    Set2DView(0.5f, 0.5f, 2, 2);
    // Mapping subtracts the origin and multiplies by the zoom: (0.5 - 0.25) * 2 = 0.5 in x and
    // (0.25 - 0.25) * 2 = 0 in y.
    tagVECTOR2 p = MapToView(0.5f, 0.25f);
    EXPECT_FLOAT_EQ(p.x, 0.5f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    // The same rule in pixels gives (640 - 320) * 2 = 640 and (180 - 180) * 2 = 0.
    p = MapPixelsToView(640.0f, 180.0f); // origin in pixels: (320, 180)
    EXPECT_FLOAT_EQ(p.x, 640.0f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    // Zoom 2 is still set here, yet the rectangle comes back at its full size: the view leaves
    // Rect2D itself unchanged.
    tagRECTF r = Get2DRectValues();
    EXPECT_EQ(r.top, 720.0f);
    EXPECT_EQ(r.right, 1280.0f);
    RenderState = saved;
}

// Helpers that turn a drawn shape into lists of pixel positions. The lists are in ascending order,
// so comparing one with Range checks both edges of the shape and that it has no holes.
class Draw2DTest : public RenderTest {
protected:
    // Rows (from the top) in column x that are not black.
    std::vector<int> LitRows(int x)
    {
        std::vector<int> rows;
        for (int y = 0; y < kHeight; ++y)
            if (gl->ReadPixelTop(x, y) != BLACK)
                rows.push_back(y);
        return rows;
    }
    std::vector<int> LitColumns(int yFromTop)
    {
        // Any colour other than opaque black counts as lit, so the surface has to be cleared with
        // alpha 1 first.
        std::vector<int> cols;
        for (int x = 0; x < kWidth; ++x)
            if (gl->ReadPixelTop(x, yFromTop) != BLACK)
                cols.push_back(x);
        return cols;
    }
    // Half-open: Range(4, 12) is 4 to 11, and from >= to gives an empty list.
    static std::vector<int> Range(int from, int to)
    {
        std::vector<int> r;
        for (int i = from; i < to; ++i)
            r.push_back(i);
        return r;
    }
    void Clear()
    {
        // glClear obeys the scissor box and the write masks, so the depth part takes effect only
        // while depth writes are on.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // A w x h RGBA texture from packed pixels, row 0 first (v = 0).
    tagITEXINFO MakeTexture(int w, int h, const std::vector<DWORD>& px)
    {
        // Only the pointer is passed on, so px must hold w * h entries. The caller deletes the GL
        // texture at the end of its test.
        return MakeTestTexture(GL_RGBA, w, h, px.data());
    }
};

TEST_F(Draw2DTest, TexturedRectRunsDownFromTheTopAndUpForNegativeHeights)
{
    const struct {
        float y, h;
        int firstRow, endRow; // rows from the top that get drawn
    } cases[] = {
        {4, 8, 4, 12},
        {0, 64, 0, 64},
        {40, -8, 32, 40}, // negative height: upward from y
        {60, 10, 60, 64}, // clipped at the bottom
    };
    for (const auto& c : cases) {
        Clear();
        Begin2DScreen();
        // The counter runs on from case to case, so the check is on the difference: two triangles
        // for a rectangle, even a clipped or upward one.
        DWORD before = RenderState.dwTriangles;
        DrawTexturedRect(&white, 8, c.y, 16, c.h, 0, 0, 1, 1, RED);
        EXPECT_EQ(RenderState.dwTriangles, before + 2);
        End2D();
        // Column 15 lies inside the rectangle, which covers x 8 to 23.
        EXPECT_EQ(LitRows(15), Range(c.firstRow, c.endRow)) << c.y << " " << c.h;
        EXPECT_EQ(LitColumns(c.firstRow), Range(8, 24)) << c.y << " " << c.h;
        EXPECT_EQ(gl->ReadPixelTop(15, c.firstRow), Rgba(255, 0, 0, 255));
    }
}

TEST_F(Draw2DTest, CornersTakeTheirTextureCoordinates)
{
    // Two texels across and two down: red, green / blue, white; v = 0 is the first row.
    tagITEXINFO tex = MakeTexture(2, 2, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF});
    // ua, va belong to the top-left corner and ub, vb to the bottom-right one. In the second case
    // u runs from 1 to 0, so the left side samples the right texel and the top left turns green.
    const struct {
        float ua, va, ub, vb;
        uint32_t topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {0, 0, 1, 1, Rgba(255, 0, 0, 255), Rgba(0, 255, 0, 255), Rgba(0, 0, 255, 255), Rgba(255, 255, 255, 255)},
        {1, 0, 0, 1, Rgba(0, 255, 0, 255), Rgba(255, 0, 0, 255), Rgba(255, 255, 255, 255), Rgba(0, 0, 255, 255)},
        {0, 1, 1, 0, Rgba(0, 0, 255, 255), Rgba(255, 255, 255, 255), Rgba(255, 0, 0, 255), Rgba(0, 255, 0, 255)},
    };
    for (const auto& c : cases) {
        Clear();
        Begin2DScreen();
        DrawTexturedRect(&tex, 0, 0, 32, 32, c.ua, c.va, c.ub, c.vb, 0xFFFFFFFF);
        End2D();
        // Each texel covers 16 of the 32 pixels. Samples at 4 and 28 keep well away from the
        // border at 16, where filtering could mix two colours.
        EXPECT_EQ(gl->ReadPixelTop(4, 4), c.topLeft) << c.ua << c.va;
        EXPECT_EQ(gl->ReadPixelTop(28, 4), c.topRight) << c.ua << c.va;
        EXPECT_EQ(gl->ReadPixelTop(4, 28), c.bottomLeft) << c.ua << c.va;
        EXPECT_EQ(gl->ReadPixelTop(28, 28), c.bottomRight) << c.ua << c.va;
    }
    // The same corners from the packed arrays of the depth variant.
    Clear();
    Begin2DScreen();
    DrawTexturedRectAtDepth(&tex, 0, 0, 0.5f, 32, 32, 0, 0, 1, 1, 0xFFFFFFFF);
    End2D();
    EXPECT_EQ(gl->ReadPixelTop(4, 4), Rgba(255, 0, 0, 255));
    EXPECT_EQ(gl->ReadPixelTop(28, 28), Rgba(255, 255, 255, 255));
    GLuint name = tex.dwGLName;
    glDeleteTextures(1, &name);
}

TEST_F(Draw2DTest, BracketSwitchesStateInGlAndCache)
{
    SetCurrentProgram(&prog);
    // This goes straight to GL, so GL and the cached winding disagree until End2D sets it for
    // real.
    glFrontFace(GL_CCW); // a 3D draw left another winding
    int top = LightingStack.iTop;
    Begin2D(0, (float)kWidth, 0, (float)kHeight);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    // Zero is neither GL_CW nor GL_CCW: it is the cached value while culling is off.
    EXPECT_EQ(RenderState.dwFrontFace, 0u);
    EXPECT_EQ(RenderState.bDepthTest, 0u);
    EXPECT_EQ(RenderState.dwEnabledAttribs, VTX_ATTRS_2D);
    // With no buffer bound, GL reads attribute pointers as client memory; with one bound, it would
    // take them as offsets into that buffer.
    EXPECT_EQ(GetInt(GL_ARRAY_BUFFER_BINDING), 0);
    // Begin2D pushes one entry of 0 and End2D pops it, so the two calls have to be paired.
    EXPECT_EQ(LightingStack.iTop, top + 1);
    EXPECT_EQ(LightingStack.Entries[LightingStack.iTop], 0u);
    End2D();
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // The cache says GL_CW, so GL must hold it too.
    EXPECT_EQ(GetInt(GL_FRONT_FACE), GL_CW);
    EXPECT_EQ(RenderState.dwFrontFace, (DWORD)GL_CW);
    EXPECT_EQ(RenderState.bDepthTest, 1u);
    EXPECT_EQ(LightingStack.iTop, top);
}

TEST_F(Draw2DTest, RectDepthPlacesByScreenHeightAndRestoresTheCachedDepthState)
{
    const struct {
        bool bInBracket;
        DWORD dwMode;
    } cases[] = {{true, RECTDEPTH_NO_TEST}, {false, RECTDEPTH_NO_TEST}, {true, RECTDEPTH_NO_WRITE},
                 {false, RECTDEPTH_NO_WRITE}};
    // Each mode runs both inside and outside a bracket. The rectangle must land on the same rows
    // either way, so its placement cannot depend on the bracket's projection.
    for (const auto& c : cases) {
        Clear();
        SetCurrentProgram(&prog);
        if (c.bInBracket)
            Begin2D(0, (float)kWidth, 0, (float)kHeight);
        // DrawRectDepth takes no texture argument; it draws with whatever is bound here.
        BindTexture(0, &white);
        DWORD triangles = RenderState.dwTriangles;
        DrawRectDepth(8, 4, 0.1f, 16, 8, 0, 0, 1, 1, RED, c.dwMode);
        EXPECT_EQ(RenderState.dwTriangles, triangles + 2);
        // The right setting differs inside and outside the bracket, so GL is compared with the
        // cache rather than with a fixed value.
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, RenderState.bDepthTest != 0) << c.bInBracket << c.dwMode;
        EXPECT_EQ(GetInt(GL_DEPTH_WRITEMASK) != 0, RenderState.bDepthWrite != 0) << c.bInBracket << c.dwMode;
        if (c.bInBracket)
            End2D();
        EXPECT_EQ(LitRows(15), Range(4, 12)) << c.bInBracket << c.dwMode;
    }
}

TEST_F(Draw2DTest, RectDepthVariantsMirrorOrMeasureFromTheBottom)
{
    tagITEXINFO tex = MakeTexture(2, 1, {0xFF0000FF, 0xFF00FF00}); // red, green
    Begin2DScreen();
    BindTexture(0, &tex);
    DrawRectDepthMirrored(0, 0, 0.1f, 32, 8, 0, 0, 1, 1, 0xFFFFFFFF, RECTDEPTH_NO_TEST);
    // This one covers x 40 to 47, clear of the mirrored rectangle at 0 to 31, so column 43 shows
    // it alone.
    DrawRectFromBottom(40, 4, 0.1f, 8, 8, 0, 0, 1, 1, 0xFFFFFFFF, RECTDEPTH_NO_TEST);
    // Culling comes back as the bracket had it.
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    End2D();
    EXPECT_EQ(gl->ReadPixelTop(4, 4), Rgba(0, 255, 0, 255)); // u swapped: green on the left
    EXPECT_EQ(gl->ReadPixelTop(28, 4), Rgba(255, 0, 0, 255));
    EXPECT_EQ(LitRows(43), Range(64 - 12, 64 - 4)); // y 4 up from the bottom, 8 tall
    GLuint name = tex.dwGLName;
    glDeleteTextures(1, &name);
}

TEST_F(Draw2DTest, StripUsesScreenPixelsAndLeavesTheBracketAsItWas)
{
    // The remaining fields stay zero; with a white texture the texture coordinates make no
    // difference to the colour.
    tagSCREENVERTEX v[4] = {};
    const float corners[4][2] = {{8, 4}, {24, 4}, {8, 12}, {24, 12}}; // y down
    for (int i = 0; i < 4; ++i) {
        v[i].x = corners[i][0];
        v[i].y = corners[i][1];
        v[i].dwColor = RED;
    }
    const WORD strip[4] = {0, 1, 2, 3};
    Begin2DScreen();
    BindTexture(0, &white);
    // DrawStrip2D has to leave both matrices exactly as they were, since later draws in the same
    // bracket rely on them; the comparison is byte for byte.
    tagMATRIX proj = ProjectionMatrix, world = WorldMatrix;
    DrawStrip2D(v, 4, strip, 4, 0);
    EXPECT_EQ(RenderState.dwTriangles, 2u);
    EXPECT_EQ(std::memcmp(&proj, &ProjectionMatrix, sizeof proj), 0);
    EXPECT_EQ(std::memcmp(&world, &WorldMatrix, sizeof world), 0);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(RenderState.dwFrontFace, 0u);
    // A reversed strip (culled with culling on) still draws inside the bracket.
    const WORD reversed[4] = {1, 0, 3, 2};
    // Moved down 20 pixels, the second strip covers rows 24 to 31 and cannot hide a failure of the
    // first at 4 to 11.
    for (tagSCREENVERTEX& p : v)
        p.y += 20;
    DrawStrip2D(v, 4, reversed, 4, 0);
    End2D();
    EXPECT_EQ(LitRows(15), (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11, 24, 25, 26, 27, 28, 29, 30, 31}));
}

TEST_F(Draw2DTest, FanAndStripRefuseIndicesOutsideTheVertices)
{
    tagSCREENVERTEX v[4] = {};
    // The corners go round the outline, as a fan needs: triangles 0-1-2 and 0-2-3.
    const float corners[4][2] = {{8, 40}, {24, 40}, {24, 56}, {8, 56}};
    for (int i = 0; i < 4; ++i) {
        v[i].x = corners[i][0];
        v[i].y = corners[i][1];
        v[i].dwColor = RED;
    }
    const WORD good[4] = {0, 1, 2, 3};
    // With four vertices the highest valid index is 3. Indices 0, 1, 2 alone would form a good
    // triangle, but the whole call is refused and nothing is counted or drawn.
    const WORD bad[4] = {0, 1, 2, 4};
    Begin2DScreen();
    BindTexture(0, &white);
    DrawTriangleFan(v, 4, bad, 4, 0);
    DrawStrip2D(v, 4, bad, 4, 0);
    DrawTriangleFan(v, 3, good, 4, 0); // three vertices cannot serve index 3
    EXPECT_EQ(RenderState.dwTriangles, 0u);
    EXPECT_TRUE(LitRows(15).empty());
    // The fan draws in the bracket's projection: y up from the bottom.
    DrawTriangleFan(v, 4, good, 4, 0);
    End2D();
    EXPECT_EQ(RenderState.dwTriangles, 2u);
    EXPECT_EQ(LitRows(15), Range(64 - 56, 64 - 40));
}

TEST_F(Draw2DTest, ViewScissorMapsViewFractionsToScreenPixels)
{
    // The scissor box is only state read back from GL, so the screen size set here may be larger
    // than the surface.
    OSEnv.dwWidth = 1280;
    OSEnv.dwHeight = 720;
    Rect2D = {0.0f, 720.0f, 1280.0f, 0.0f};
    // The view origin and zoom are applied first, then y is flipped. In the first case the lower
    // edge is 0.25 + 0.5 = 0.75 from the top, so GL y is (1 - 0.75) * 720 = 180. At zoom 2 the
    // origin is 0.25, so x is (0.25 - 0.25) * 2 = 0 and the width 0.25 * 2 * 1280 = 640.
    const struct {
        float cx, cy, zoom;
        float x, y, w, h;
        GLint box[4];
    } cases[] = {
        {0.5f, 0.5f, 1, 0.25f, 0.25f, 0.5f, 0.5f, {320, 180, 640, 360}},
        {0.5f, 0.5f, 1, 0.0f, 0.0f, 0.25f, 0.5f, {0, 360, 320, 360}}, // top left: GL y from the bottom
        {0.5f, 0.5f, 2, 0.25f, 0.25f, 0.25f, 0.25f, {0, 360, 640, 360}},
    };
    for (const auto& c : cases) {
        Set2DView(c.cx, c.cy, c.zoom, c.zoom);
        SetViewScissor(0, c.x, c.y, c.w, c.h);
        GLint box[4] = {};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(box[i], c.box[i]) << c.x << " " << c.y << " zoom " << c.zoom << " [" << i << "]";
    }
}

TEST_F(Draw2DTest, MatrixUploadsReachTheBuiltInAndCurrentPrograms)
{
    BasicProgram = LinkTestProgram();
    SkinningProgram = LinkTestProgram();
    SetCurrentProgram(&prog);
    tagMATRIX world, view, proj;
    // The three matrices differ clearly from one another, so an upload to the wrong uniform shows
    // up.
    MakeRotationZ(world, 0.5f);
    world.m[12] = 3;
    MakeRotationX(view, 0.25f);
    view.m[14] = -7;
    MakeOrtho(proj, 0, 10, 0, 20, -1, 1);
    SetWorldMatrix(world);
    SetProjectionMatrix(proj);
    // The view is set last on purpose of the check below: world-view must be worked out again
    // here, although the world matrix was set earlier.
    SetViewMatrix(view);
    EXPECT_EQ(RenderState.dwWorldChanges, 1u);
    EXPECT_EQ(RenderState.dwProjChanges, 1u);
    EXPECT_EQ(RenderState.dwViewChanges, 1u);
    // In GL ES 2 glUniform writes to the program in use, so reaching the other programs means
    // switching, and the current one must be in use again afterwards.
    EXPECT_EQ(GetInt(GL_CURRENT_PROGRAM), (GLint)prog.dwProgram);
    tagMATRIX wv, vp;
    MultiplyMatrix(view, world, wv);
    MultiplyMatrix(proj, view, vp);
    // Reads the value back from GL itself. An invalid location leaves m all zero, so the
    // comparison then fails.
    auto uniform = [](const tagPROGRAM& p, int location) {
        tagMATRIX m = {};
        glGetUniformfv(p.dwProgram, location, m.m);
        return m;
    };
    auto near = [](const tagMATRIX& a, const tagMATRIX& b) {
        for (int i = 0; i < 16; ++i)
            if (std::fabs(a.m[i] - b.m[i]) > 1e-5f)
                return false;
        return true;
    };
    for (const tagPROGRAM* p : {&BasicProgram, &SkinningProgram, &prog}) {
        EXPECT_TRUE(near(uniform(*p, p->iWorldView), wv));
        EXPECT_TRUE(near(uniform(*p, p->iProjection), proj));
        EXPECT_TRUE(near(uniform(*p, p->iMain), vp));
    }
    // A world change goes to the current program only.
    tagMATRIX world2;
    // With an identity world, world-view equals the view, while BasicProgram still holds the
    // earlier product.
    SetIdentityMatrix(world2);
    SetWorldMatrix(world2);
    EXPECT_TRUE(near(uniform(prog, prog.iWorldView), view));
    EXPECT_TRUE(near(uniform(BasicProgram, BasicProgram.iWorldView), wv));
    // By word index of the program record ("mProjection" is word 5).
    SetUniformMatrix(5, world);
    EXPECT_TRUE(near(uniform(prog, prog.iProjection), world));

    // Under instancing the columns go to attributes 9 to 12 instead.
    RenderState.bInstancing = 1;
    SetWorldMatrix(world);
    for (int c = 0; c < 4; ++c) {
        float a[4] = {};
        // The current attribute value is the constant GL uses when no array is enabled for that
        // attribute; column c of world-view goes to attribute 9 + c.
        glGetVertexAttribfv(9 + c, GL_CURRENT_VERTEX_ATTRIB, a);
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(a[r], WorldViewMatrix.m[c * 4 + r], 1e-5f) << c << r;
    }
    // Until this call attribute 12 held x = 3 from the earlier world matrix, so reading 0 shows
    // that the new column arrived.
    SetWorldMatrixInstanced(world2);
    float a[4] = {};
    glGetVertexAttribfv(9 + 3, GL_CURRENT_VERTEX_ATTRIB, a);
    EXPECT_FLOAT_EQ(a[0], 0.0f); // the world matrix's own translation column
    EXPECT_FLOAT_EQ(a[3], 1.0f);
    RenderState.bInstancing = 0;
    DeleteTestProgram(BasicProgram);
    DeleteTestProgram(SkinningProgram);
}

TEST_F(Draw2DTest, DebugDraws)
{
    // A 32 x 8 sprite turned a quarter round its centre (24, 12) stands 8 wide, 32 tall.
    Begin2DScreen();
    DrawRotatedSprite(&white, 8, 8, 32, 8, MATH_HALF_PI, 0, 0, 1, 1, RED);
    End2D();
    // Turned round (24, 12), the sprite spans x 20 to 28 and y -4 to 28; the part above the
    // surface is cut off, so the rows start at 0.
    EXPECT_EQ(LitColumns(12), Range(20, 28));
    EXPECT_EQ(LitRows(24), Range(0, 28));

    Clear();
    Begin2DScreen();
    DrawLine({4, 10, 0}, {60, 10, 0}, RED);
    EXPECT_EQ(RenderState.dwEnabledAttribs, VTX_ATTRS_2D);
    End2D();
    std::vector<int> rows = LitRows(30);
    // An assertion, because rows[0] is read next. One row of tolerance is allowed since y = 10
    // falls on the border between two rows.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(rows[0], 10, 1);
    EXPECT_EQ(gl->ReadPixelTop(30, rows[0]), Rgba(255, 0, 0, 255));

    Clear();
    SetScreenRect(32, 32, 64, 64, 1.0f);
    Begin2DScreen();
    // Has to follow Begin2DScreen, or the bracket's pixel projection would still apply. Clip x of
    // -0.5 to 0.5 then covers (0.5 / 2) * 64 = 16 to 48, and the width of 8 gives rows 28 to 36
    // round the middle.
    ResetRenderMatrices();
    DrawBeam(&white, 8, {-0.5f, 0, 0}, {0.5f, 0, 0}, RED, RED, 0);
    End2D();
    EXPECT_EQ(LitRows(32), Range(28, 36));
    EXPECT_EQ(LitColumns(30), Range(16, 48));
}

} // namespace
