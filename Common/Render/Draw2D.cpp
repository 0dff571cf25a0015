/*
 * Builds quads, strips, fans and lines in client memory and hands them to GL at once, keeping the
 * RenderState cache in step with the culling and depth changes that outlast a draw. Begin2D stores
 * Rect2D, sets state and arrays, and lets Set2DView fill View2D; the textured rectangles and
 * sprites rely on that setup and turn y over with Rect2D.top. The scissor and mapping functions
 * read View2D, so they follow the latest view. RectDepth and DrawStrip2D set their own projection
 * and arrays instead, and can be used without the bracket.
 */
#include "Draw2D.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "Env.h"
#include "Lighting.h"
#include "Log.h"
#include "RenderMatrices.h"
#include "RenderState.h"
#include "ShaderPrograms.h"
#include "StringUtil.h"
#include "Texture.h"
#include "VertexBuffer.h"
#include "VirtualScreen.h"

tagRECTF Rect2D;
// All zero until the first Set2DView, so the mapping functions return 0 before then.
tag2DVIEW View2D;

namespace {

// Culling and depth test in GL and in the cache together, so that later
// copies compare against the truth.
void SetCullAndDepth(DWORD dwFrontFace, DWORD bDepthTest)
{
    // Zero stands for no culling and is cached as such. Callers can therefore save
    // RenderState.dwFrontFace and pass it back later, whether culling was on or off.
    if (dwFrontFace) {
        glFrontFace(dwFrontFace);
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
    if (bDepthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    RenderState.dwFrontFace = dwFrontFace;
    RenderState.bDepthTest = bDepthTest;
}

// With a buffer bound, GL would take the client pointers as offsets into that buffer, so both
// bindings are cleared before any pointer is set.
void Prepare2DArrays()
{
    EnableVertexAttribs(VTX_ATTRS_2D, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Strips and fans pass their index count minus 2. For a single index that is -1, which would add
// 4294967295 to the unsigned counter without the test.
void AddTriangles(int n)
{
    if (n > 0)
        RenderState.dwTriangles += (DWORD)n;
}

// Four corners (top left, top right, bottom left, bottom right) of a rectangle
// whose top edge lies at GL y = yTop and whose height runs down by h.
void FillQuad(tagVERTEX2D (&v)[4], float x, float yTop, float z, float w, float h, float ua, float va, float ub,
              float vb, DWORD dwColor)
{
    v[0] = {x, yTop, z, ua, va, dwColor};
    v[1] = {x + w, yTop, z, ub, va, dwColor};
    v[2] = {x, yTop - h, z, ua, vb, dwColor};
    v[3] = {x + w, yTop - h, z, ub, vb, dwColor};
}

// Client-memory pointers of the three 2D attributes.
void Pointers2D(const void* pPosition, const void* pTexCoord, const void* pColor, int iStride)
{
    glVertexAttribPointer(VTX_LOC_POSITION, 3, GL_FLOAT, GL_FALSE, iStride, pPosition);
    glVertexAttribPointer(VTX_LOC_TEXCOORD0, 2, GL_FLOAT, GL_FALSE, iStride, pTexCoord);
    glVertexAttribPointer(VTX_LOC_COLOR0, 4, GL_UNSIGNED_BYTE, GL_TRUE, iStride, pColor);
}

void DrawQuad(const tagVERTEX2D (&v)[4])
{
    // The stride is the 24-byte vertex. GL reads the array during the draw call, so the corners
    // may live on the caller's stack.
    Pointers2D(&v[0].x, &v[0].u, &v[0].dwColor, sizeof(tagVERTEX2D));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    AddTriangles(2);
}

// The same quad from three tightly packed arrays.
void DrawQuadPacked(float x, float yTop, float z, float w, float h, float ua, float va, float ub, float vb,
                    DWORD dwColor)
{
    const float pos[12] = {x, yTop, z, x + w, yTop, z, x, yTop - h, z, x + w, yTop - h, z};
    const float uv[8] = {ua, va, ub, va, ua, vb, ub, vb};
    const DWORD col[4] = {dwColor, dwColor, dwColor, dwColor};
    // Stride 0 tells GL that each array is tightly packed: 12 bytes a vertex for positions, 8 for
    // texture coordinates and 4 for colours.
    Pointers2D(pos, uv, col, 0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    AddTriangles(2);
}

void ScreenVertexPointers(const tagSCREENVERTEX* v)
{
    Pointers2D(&v->x, &v->u, &v->dwColor, sizeof(tagSCREENVERTEX));
}

// The draws read client memory through the indices: one outside the
// vertices would read past the caller's array.
bool IndicesFit(const char* szWho, const tagSCREENVERTEX* pVertices, int nVertices, const WORD* pIndices,
                int nIndices)
{
    if (!pVertices || !pIndices || nIndices <= 0)
        return false;
    for (int i = 0; i < nIndices; ++i) {
        // The index is promoted to int for this comparison, so a zero or negative vertex count
        // refuses the very first index.
        if (pIndices[i] >= nVertices) {
            if (pLog)
                pLog->Print(LOG_MESSAGE, "%s: index %d is %u, outside %d vertices", szWho, i, pIndices[i],
                            nVertices);
            return false;
        }
    }
    return true;
}

// Takes yTop already in GL orientation, from the screen's bottom; callers do the flip. A depth
// mode other than the two named ones leaves test and writes as they are. The texture is whatever
// the caller has bound.
void RectDepth(float x, float yTop, float z, float w, float h, float ua, float va, float ub, float vb,
               DWORD dwColor, DWORD dwDepthMode)
{
    Prepare2DArrays();
    PushLighting(0);
    Set2DProjection(-1.0f, 1.0f);
    // These two switches bypass the cache on purpose of the restore below, which compares against
    // the unchanged cached values.
    if (dwDepthMode == RECTDEPTH_NO_TEST)
        glDisable(GL_DEPTH_TEST);
    else if (dwDepthMode == RECTDEPTH_NO_WRITE)
        glDepthMask(GL_FALSE);
    tagVERTEX2D v[4];
    FillQuad(v, x, yTop, z, w, h, ua, va, ub, vb, dwColor);
    DrawQuad(v);
    // Back to what the cache says (not simply on): inside a 2D bracket the
    // depth test is meant to stay off.
    if (dwDepthMode == RECTDEPTH_NO_TEST && RenderState.bDepthTest)
        glEnable(GL_DEPTH_TEST);
    else if (dwDepthMode == RECTDEPTH_NO_WRITE && (RenderState.bDepthWrite & 0xFF))
        glDepthMask(GL_TRUE);
    PopLighting();
}

// Draws a unit quad (corners +-0.5) through the world-view matrix m, then
// uploads the renderer's own world-view matrix again.
void DrawUnitQuad(tagITEXINFO* pTexture, const tagMATRIX& m, float ua, float va, float ub, float vb, DWORD dwColor)
{
    BindTexture(0, pTexture);
    // The matrix goes straight to the uniform and WorldViewMatrix stays untouched, so later draws
    // would inherit the sprite's matrix without the second upload. A location of -1 means that the
    // program has no such uniform, and both uploads are skipped.
    bool upload = pCurrentProgram && pCurrentProgram->dwProgram && pCurrentProgram->iWorldView != -1;
    if (upload)
        glUniformMatrix4fv(pCurrentProgram->iWorldView, 1, GL_FALSE, m.m);
    tagVERTEX2D v[4];
    FillQuad(v, -0.5f, 0.5f, 0.0f, 1.0f, 1.0f, ua, va, ub, vb, dwColor);
    DrawQuad(v);
    if (upload)
        glUniformMatrix4fv(pCurrentProgram->iWorldView, 1, GL_FALSE, WorldViewMatrix.m);
}

// A unit quad scaled to (w, h), turned by -angle with the given rotation
// builder and moved to the rectangle's centre.
void DrawTurnedSprite(void (*pfnRotation)(tagMATRIX&, float), tagITEXINFO* pTexture, float x, float y, float w,
                      float h, float fAngle, float ua, float va, float ub, float vb, DWORD dwColor)
{
    tagMATRIX turn, scale, m;
    // The angle is negated because callers think in y down while the matrix works in y up.
    pfnRotation(turn, -fAngle);
    SetIdentityMatrix(scale);
    scale.m[0] = w;
    scale.m[5] = h;
    MultiplyMatrix(turn, scale, m);
    // The position is written after the multiplication, so neither scale nor turn affects it. A 64
    // x 32 sprite at (100, 50) with Rect2D.top at 600 has its centre at (132, 534).
    m.m[12] = x + w / 2;
    m.m[13] = Rect2D.top - (y + h / 2);
    DrawUnitQuad(pTexture, m, ua, va, ub, vb, dwColor);
}

} // namespace

void Begin2D(float fLeft, float fRight, float fBottom, float fTop)
{
    // The rectangle must be stored first, since Set2DView at the end takes its width and height
    // from it. That last call shows the whole rectangle at zoom 1 and replaces the projection set
    // in between.
    Rect2D.left = fLeft;
    Rect2D.right = fRight;
    Rect2D.bottom = fBottom;
    Rect2D.top = fTop;
    Set2DProjection(-1000.0f, 1000.0f);
    SetCullAndDepth(0, 0);
    PushLighting(0);
    Prepare2DArrays();
    Set2DView(0.5f, 0.5f, 1.0f, 1.0f);
}

// Pops the lighting pushed by Begin2D, so the two must be called in pairs. Rect2D and View2D keep
// their values, and the mapping functions go on answering for the last view.
void End2D()
{
    // glFrontFace is set as well: the cache says GL_CW afterwards, and a 3D
    // draw may have left another winding in GL.
    SetCullAndDepth(GL_CW, 1);
    PopLighting();
}

void Set2DView(float cx, float cy, float zx, float zy)
{
    float W = Rect2D.right - Rect2D.left;
    float H = Rect2D.top - Rect2D.bottom;
    tagMATRIX m;
    // A view is 1 / zoom of the rectangle wide and high, so the zooms must not be zero. With an
    // 800 x 600 rectangle, centre (0.25, 0.25) and zoom 2, x runs from 0 to 400 and y from 300 to
    // 600: the top left quarter. The 1 - cy turns the centre's y from top-down to GL's bottom-up.
    MakeOrtho(m, W * (cx - 0.5f / zx), W * (cx + 0.5f / zx), H * (1.0f - cy - 0.5f / zy), H * (1.0f - cy + 0.5f / zy),
              -1000.0f, 1000.0f);
    SetProjectionMatrix(m);
    View2D.fCenterX = cx;
    View2D.fCenterY = cy;
    View2D.fZoomX = zx;
    View2D.fZoomY = zy;
    View2D.fOriginX = cx - 0.5f / zx;
    View2D.fOriginY = cy - 0.5f / zy;
}

void Get2DRect(float* pLeft, float* pRight, float* pBottom, float* pTop)
{
    if (pLeft)
        *pLeft = Rect2D.left;
    if (pRight)
        *pRight = Rect2D.right;
    if (pBottom)
        *pBottom = Rect2D.bottom;
    if (pTop)
        *pTop = Rect2D.top;
}

tagRECTF Get2DRectValues()
{
    return Rect2D;
}

// GL measures the box from its lower left corner, so the bottom edge comes from y + h. On an 800 x
// 600 screen with the whole view shown, (0.25, 0.25, 0.5, 0.25) gives left 200, bottom 300, size
// 400 x 150, before the virtual screen's offset. The scissor test itself is not switched on here.
void SetViewScissor(DWORD, float x, float y, float w, float h)
{
    float W = (float)OSEnv.dwWidth;
    float H = (float)OSEnv.dwHeight;
    float zx = View2D.fZoomX, zy = View2D.fZoomY;
    int ox = 0, oy = 0;
    GetVirtualScreenOffset(ox, oy);
    glScissor((int)(zx * (x - View2D.fOriginX) * W) + ox, (int)(H * (1.0f - (zy * h + zy * (y - View2D.fOriginY)))) + oy,
              (int)(zx * w * W), (int)(H * zy * h));
}

// From fractions of the rectangle to fractions of the visible part: with origin 0.25 and zoom 2,
// 0.25 maps to 0 and 0.75 to 1. Points outside the view fall outside 0 to 1 and are not clamped.
tagVECTOR2 MapToView(float x, float y)
{
    return {(x - View2D.fOriginX) * View2D.fZoomX, (y - View2D.fOriginY) * View2D.fZoomY};
}

tagVECTOR2 MapPixelsToView(float x, float y)
{
    // The origin is cut to whole pixels before it is subtracted. For a width of 801 and origin
    // 0.25 it is 200, not 200.25, so at zoom 2 pixel 300 maps to 200.
    float ox = std::trunc(View2D.fOriginX * (Rect2D.right - Rect2D.left));
    float oy = std::trunc(View2D.fOriginY * (Rect2D.top - Rect2D.bottom));
    return {(x - ox) * View2D.fZoomX, (y - oy) * View2D.fZoomY};
}

void DrawTexturedRect(tagITEXINFO* pTexture, float x, float y, float w, float h, float ua, float va, float ub,
                      float vb, DWORD dwColor)
{
    BindTexture(0, pTexture);
    tagVERTEX2D v[4];
    // With Rect2D.top at 600, a y of 10 puts the top edge at GL y 590. Arrays and projection are
    // not set here, so they must stand from Begin2D.
    FillQuad(v, x, Rect2D.top - y, 0.0f, w, h, ua, va, ub, vb, dwColor);
    DrawQuad(v);
}

void DrawTexturedRectAtDepth(tagITEXINFO* pTexture, float x, float y, float z, float w, float h, float ua, float va,
                             float ub, float vb, DWORD dwColor)
{
    BindTexture(0, pTexture);
    DrawQuadPacked(x, Rect2D.top - y, z, w, h, ua, va, ub, vb, dwColor);
}

void DrawColoredRect(float x, float y, float z, float w, float h, float ua, float va, float ub, float vb,
                     DWORD dwColor)
{
    DrawQuadPacked(x, Rect2D.top - y, z, w, h, ua, va, ub, vb, dwColor);
}

void DrawRectDepth(float x, float y, float z, float w, float h, float u0, float v0, float u1, float v1,
                   DWORD dwColor, DWORD dwDepthMode)
{
    // The flip uses the screen height instead of Rect2D.top, because RectDepth brings its own
    // projection and does not depend on the bracket's rectangle.
    RectDepth(x, (float)OSEnv.dwHeight - y, z, w, h, u0, v0, u1, v1, dwColor, dwDepthMode);
}

void DrawRectDepthMirrored(float x, float y, float z, float w, float h, float u0, float v0, float u1, float v1,
                           DWORD dwColor, DWORD dwDepthMode)
{
    // Only the u coordinates change places. The corners keep their order, so the winding stays the
    // same and culling treats the quad like the unmirrored one.
    RectDepth(x, (float)OSEnv.dwHeight - y, z, w, h, u1, v0, u0, v1, dwColor, dwDepthMode);
}

void DrawRectFromBottom(float x, float y, float z, float w, float h, float u0, float v0, float u1, float v1,
                        DWORD dwColor, DWORD dwDepthMode)
{
    DWORD frontFace = RenderState.dwFrontFace;
    // Passing the cached depth flag back changes culling alone, and RectDepth still finds the
    // right value when it restores the depth test.
    SetCullAndDepth(0, RenderState.bDepthTest);
    // The rectangle's top edge lies h above its bottom at y.
    RectDepth(x, y + h, z, w, h, u0, v0, u1, v1, dwColor, dwDepthMode);
    SetCullAndDepth(frontFace, RenderState.bDepthTest);
}

// Draws with the matrices, culling and depth test in force, unlike DrawStrip2D. One or two indices
// give no triangle and leave the count alone.
void DrawTriangleFan(const tagSCREENVERTEX* pVertices, int nVertices, const WORD* pIndices, int nIndices, DWORD)
{
    if (!IndicesFit("DrawTriangleFan", pVertices, nVertices, pIndices, nIndices))
        return;
    Prepare2DArrays();
    ScreenVertexPointers(pVertices);
    glDrawElements(GL_TRIANGLE_FAN, nIndices, GL_UNSIGNED_SHORT, pIndices);
    AddTriangles(nIndices - 2);
}

void DrawStrip2D(const tagSCREENVERTEX* pVertices, int nVertices, const WORD* pIndices, int nIndices, DWORD)
{
    if (!IndicesFit("DrawStrip2D", pVertices, nVertices, pIndices, nIndices))
        return;
    // Copied by value, since the setters below replace the current matrices and these copies are
    // what gets restored at the end.
    tagMATRIX world = WorldMatrix, view = ViewMatrix, proj = ProjectionMatrix;
    tagMATRIX identity, ortho;
    SetIdentityMatrix(identity);
    SetWorldMatrix(identity);
    SetViewMatrix(identity);
    // Bottom and top are exchanged, which makes y run down, so vertices need no flip.
    MakeOrtho(ortho, 0.0f, (float)OSEnv.dwWidth, (float)OSEnv.dwHeight, 0.0f, -1000.0f, 1000.0f);
    SetProjectionMatrix(ortho);
    DWORD frontFace = RenderState.dwFrontFace, depthTest = RenderState.bDepthTest;
    SetCullAndDepth(0, 0);
    PushLighting(0);
    Prepare2DArrays();
    ScreenVertexPointers(pVertices);
    glDrawElements(GL_TRIANGLE_STRIP, nIndices, GL_UNSIGNED_SHORT, pIndices);
    AddTriangles(nIndices - 2);
    // The state from before the draw, so that a strip inside a 2D bracket
    // leaves the bracket's culling and depth test as they were.
    SetCullAndDepth(frontFace, depthTest);
    PopLighting();
    SetWorldMatrix(world);
    SetViewMatrix(view);
    SetProjectionMatrix(proj);
}

void DrawRotatedSprite(tagITEXINFO* pTexture, float x, float y, float w, float h, float fAngle, float ua, float va,
                       float ub, float vb, DWORD dwColor)
{
    DrawTurnedSprite(MakeRotationZ, pTexture, x, y, w, h, fAngle, ua, va, ub, vb, dwColor);
}

void DrawRotatedSpriteY(tagITEXINFO* pTexture, float x, float y, float w, float h, float fAngle, float ua, float va,
                        float ub, float vb, DWORD dwColor)
{
    DrawTurnedSprite(MakeRotationY, pTexture, x, y, w, h, fAngle, ua, va, ub, vb, dwColor);
}

// Turns each corner in y-down pixels and flips y only afterwards, so a positive angle turns
// clockwise on the screen: at 90 degrees a corner 10 to the right of the pivot lands 10 below it.
void DrawRotatedRect(tagITEXINFO* pTexture, float x, float y, float w, float h, float px, float py, float fAngle,
                     DWORD dwColor)
{
    float c = std::cos(fAngle), s = std::sin(fAngle);
    const float cx[4] = {x, x + w, x, x + w};
    const float cy[4] = {y, y, y + h, y + h};
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    tagVERTEX2D v[4];
    for (int i = 0; i < 4; ++i) {
        float dx = cx[i] - px, dy = cy[i] - py;
        v[i] = {px + dx * c - dy * s, Rect2D.top - (py + dx * s + dy * c), 0.0f, uv[i][0], uv[i][1], dwColor};
    }
    BindTexture(0, pTexture);
    DrawQuad(v);
}

void DrawLine(const tagVECTOR3& from, const tagVECTOR3& to, DWORD dwColor)
{
    const float pos[6] = {from.x, Rect2D.top - from.y, from.z, to.x, Rect2D.top - to.y, to.z};
    // The mask is saved so that the colour array comes back on for the draws that follow.
    DWORD mask = RenderState.dwEnabledAttribs;
    // The colour as a constant attribute: its array must be off.
    EnableVertexAttribs(mask & ~VTX_ATTR_COLOR0, 0);
    glVertexAttrib4f(VTX_LOC_COLOR0, ColorChannel(dwColor, 0), ColorChannel(dwColor, 1), ColorChannel(dwColor, 2),
                     ColorChannel(dwColor, 3));
    glVertexAttribPointer(VTX_LOC_POSITION, 3, GL_FLOAT, GL_FALSE, 0, pos);
    glDrawArrays(GL_LINES, 0, 2);
    EnableVertexAttribs(mask, 0);
}

void DrawBeam(tagITEXINFO* pTexture, float fWidth, const tagVECTOR3& from, const tagVECTOR3& to, DWORD dwColor0,
              DWORD dwColor1, DWORD bFlip)
{
    // ProjectPoints reads 32-byte records and writes 48-byte vertices.
    struct {
        // Three coordinates and five floats of padding make up the 32 bytes.
        float x, y, z, fPad[5];
    } in[2] = {{from.x, from.y, from.z, {}}, {to.x, to.y, to.z, {}}};
    tagSCREENVERTEX ends[2] = {};
    ProjectPoints(ViewProjMatrix, in, ends, 2);
    float dx = ends[1].x - ends[0].x, dy = ends[1].y - ends[0].y;
    float len = std::sqrt(dx * dx + dy * dy);
    // Both ends on the same pixel position give no direction, and the division below would be by
    // zero, so nothing is drawn.
    if (len <= 0.0f)
        return;
    // Half the width, at right angles to the beam on the screen. For a beam from (0, 0) to (100,
    // 0) of width 10, the offset is (0, 5) and the edges lie at y 5 and -5.
    float nx = -dy / len * fWidth / 2, ny = dx / len * fWidth / 2;
    float v0 = bFlip ? 1.0f : 0.0f, v1 = 1.0f - v0;
    tagSCREENVERTEX v[4] = {};
    // Corners alternate between the two edges, as a strip needs. u runs across the beam and v
    // along it; each end has its own colour, which GL blends in between.
    v[0] = {ends[0].x + nx, ends[0].y + ny, ends[0].z, 1.0f, dwColor0, 0, 0.0f, v0, {}};
    v[1] = {ends[0].x - nx, ends[0].y - ny, ends[0].z, 1.0f, dwColor0, 0, 1.0f, v0, {}};
    v[2] = {ends[1].x + nx, ends[1].y + ny, ends[1].z, 1.0f, dwColor1, 0, 0.0f, v1, {}};
    v[3] = {ends[1].x - nx, ends[1].y - ny, ends[1].z, 1.0f, dwColor1, 0, 1.0f, v1, {}};
    static const WORD strip[4] = {0, 1, 2, 3};
    BindTexture(0, pTexture);
    DrawStrip2D(v, 4, strip, 4, 0);
}

void DrawTextureQuadrants(tagITEXINFO* p0, tagITEXINFO* p1, tagITEXINFO* p2, tagITEXINFO* p3)
{
    float w = (Rect2D.right - Rect2D.left) / 2, h = (Rect2D.top - Rect2D.bottom) / 2;
    tagITEXINFO* textures[4] = {p0, p1, p2, p3};
    // i % 2 picks the column and i / 2 the row: p0 top left, p1 top right, p2 bottom left, p3
    // bottom right.
    for (int i = 0; i < 4; ++i)
        DrawTexturedRect(textures[i], Rect2D.left + (i % 2) * w, (float)(i / 2) * h, w, h, 0, 0, 1, 1, 0xFFFFFFFF);
}

void DrawTestPattern(DWORD dwMode, DWORD dwColor)
{
    float W = Rect2D.right - Rect2D.left, H = Rect2D.top - Rect2D.bottom;
    if (dwMode == 0) {
        DrawTexturedRect(nullptr, Rect2D.left, 0, W, H, 0, 0, 1, 1, dwColor);
        return;
    }
    // Each row starts at column 0 or 1 by its parity, so 32 of the 64 cells are filled. In an 800
    // x 600 rectangle, row 1, column 1 lies at (100, 75) from the top left and measures 100 x 75.
    for (int row = 0; row < 8; ++row)
        for (int col = row % 2; col < 8; col += 2)
            DrawTexturedRect(nullptr, Rect2D.left + col * W / 8, row * H / 8, W / 8, H / 8, 0, 0, 1, 1, dwColor);
}
