#pragma once
// Immediate 2D drawing for the user interface: the 2D bracket, a zoomable 2D
// view, textured rectangles and indexed strips and fans from client memory.
// Rectangles take pixels with y running down from the 2D rectangle's top;
// packed colours are 0xAABBGGRR.
#include "MathLib.h"
#include "Types.h"
#include "VertexBuffer.h"

struct tagITEXINFO;

// The vertex of DrawTexturedRect.
struct tagVERTEX2D {
    float x, y, z;
    float u, v;
    DWORD dwColor;
};
static_assert(sizeof(tagVERTEX2D) == 24, "24-byte 2D vertex");

// The 48-byte vertex of strips and fans (and of ProjectPoints' output).
struct tagSCREENVERTEX {
    float x, y, z;
    float fRhw;
    DWORD dwColor;    // byte 16
    DWORD dwSpecular; // second colour
    float u, v;       // byte 24
    float fReserved[4];
};
static_assert(sizeof(tagSCREENVERTEX) == 48, "48-byte screen vertex");

// The 2D rectangle set by Begin2D (GL orientation: top > bottom).
extern tagRECTF Rect2D;

struct tag2DVIEW {
    float fCenterX, fCenterY; // fractions of the rectangle, y from the top
    float fZoomX, fZoomY;
    float fOriginX, fOriginY; // centre - 0.5 / zoom
};
extern tag2DVIEW View2D;

// Attributes of every 2D draw: position, colour, texture coordinates 0.
constexpr DWORD VTX_ATTRS_2D = VTX_ATTR_POSITION | VTX_ATTR_COLOR0 | VTX_ATTR_TEXCOORD0;

void Begin2D(float fLeft, float fRight, float fBottom, float fTop);
void End2D();
// Shows the part of the 2D rectangle centred on (cx, cy), magnified zx, zy times.
void Set2DView(float cx, float cy, float zx, float zy);
void Get2DRect(float* pLeft, float* pRight, float* pBottom, float* pTop);
// Left, top, right, bottom.
tagRECTF Get2DRectValues();
// x, y, w, h in fractions of the 2D view (y from the top) to a GL scissor box.
void SetViewScissor(DWORD dwUnused, float x, float y, float w, float h);
tagVECTOR2 MapToView(float x, float y);
tagVECTOR2 MapPixelsToView(float x, float y);

// Binds the texture on unit 0 (null: White) and draws a strip at z 0; a
// negative height draws upward from y.
void DrawTexturedRect(tagITEXINFO* pTexture, float x, float y, float w, float h, float ua, float va, float ub,
                      float vb, DWORD dwColor);
void DrawTexturedRectAtDepth(tagITEXINFO* pTexture, float x, float y, float z, float w, float h, float ua, float va,
                             float ub, float vb, DWORD dwColor);
// With the texture already bound.
void DrawColoredRect(float x, float y, float z, float w, float h, float ua, float va, float ub, float vb,
                     DWORD dwColor);

// DrawRectDepth depth modes.
enum : DWORD {
    RECTDEPTH_NO_TEST = 0,  // depth test off for the draw
    RECTDEPTH_NO_WRITE = 1, // depth writes off for the draw
};

// A screen-pixel quad with the texture already bound, in its own 2D projection
// (depth -1..1); y runs down from the screen's top.
void DrawRectDepth(float x, float y, float z, float w, float h, float u0, float v0, float u1, float v1,
                   DWORD dwColor, DWORD dwDepthMode);
void DrawRectDepthMirrored(float x, float y, float z, float w, float h, float u0, float v0, float u1, float v1,
                           DWORD dwColor, DWORD dwDepthMode);
// The same with y running up from the screen's bottom and culling off for the draw.
void DrawRectFromBottom(float x, float y, float z, float w, float h, float u0, float v0, float u1, float v1,
                        DWORD dwColor, DWORD dwDepthMode);

// Indexed draws of 48-byte vertices from client memory. Every index must lie
// below nVertices; a draw with one outside is logged and refused.
void DrawTriangleFan(const tagSCREENVERTEX* pVertices, int nVertices, const WORD* pIndices, int nIndices,
                     DWORD dwUnused);
// In screen pixels with y down, culling and depth test off.
void DrawStrip2D(const tagSCREENVERTEX* pVertices, int nVertices, const WORD* pIndices, int nIndices,
                 DWORD dwUnused);

// Debug draws.
void DrawRotatedSprite(tagITEXINFO* pTexture, float x, float y, float w, float h, float fAngle, float ua, float va,
                       float ub, float vb, DWORD dwColor);
// Turned about the vertical axis instead of the screen normal.
void DrawRotatedSpriteY(tagITEXINFO* pTexture, float x, float y, float w, float h, float fAngle, float ua, float va,
                        float ub, float vb, DWORD dwColor);
// The rectangle's corners turned about the pivot (pixels, y down).
void DrawRotatedRect(tagITEXINFO* pTexture, float x, float y, float w, float h, float px, float py, float fAngle,
                     DWORD dwColor);
void DrawLine(const tagVECTOR3& from, const tagVECTOR3& to, DWORD dwColor);
// A ribbon of the given pixel width between two 3D points, projected with ViewProjMatrix.
void DrawBeam(tagITEXINFO* pTexture, float fWidth, const tagVECTOR3& from, const tagVECTOR3& to, DWORD dwColor0,
              DWORD dwColor1, DWORD bFlip);
void DrawTextureQuadrants(tagITEXINFO* p0, tagITEXINFO* p1, tagITEXINFO* p2, tagITEXINFO* p3);
// Mode 0 fills the 2D rectangle with the colour; other modes draw an 8 x 8 checker board.
void DrawTestPattern(DWORD dwMode, DWORD dwColor);
