/*
 * Draws a stretchable frame from nine quads that are rewritten for every draw. Loading or
 * assigning a texture clears the old state and applies a default border, SetBorder turns border
 * fractions into the cached pixel sizes and texture coordinates, and Draw uses only those cached
 * values. A border therefore has to be set after the texture: both texture setters overwrite it,
 * and its pixel sizes are measured from the texture present at that moment. The mesh is made once
 * per object and survives Release, which drops only the texture and the border.
 */
#include "NineSlice.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "Draw2D.h"
#include "Env.h"
#include "ParticleVertex.h"
#include "Texture.h"
#include "VertexBuffer.h"

namespace {
constexpr int NINE_QUADS = 9;
constexpr tagBORDERRECT EMPTY_BORDER = {0.0f, 0.0f, 1.0f, 1.0f};
// The centre takes the middle half, so each border is a quarter: 16 pixels for a texture with 64
// used pixels.
constexpr tagBORDERRECT DEFAULT_BORDER = {0.25f, 0.25f, 0.5f, 0.5f};
} // namespace

CNineSlice::CNineSlice()
{
    MakeMesh();
}

CNineSlice::CNineSlice(tagITEXINFO* pTex)
{
    MakeMesh();
    SetTexture(pTex);
}

CNineSlice::CNineSlice(const char* szTexture)
{
    MakeMesh();
    Load(szTexture);
}

CNineSlice::~CNineSlice()
{
    Release();
    FreeVertexBuffer(pMesh);
}

void CNineSlice::MakeMesh()
{
    pMesh = CreateParticleBuffer(NINE_QUADS);
    // Has to come before Release, which would otherwise read a pointer no constructor has set.
    pTexture = nullptr;
    Release();
}

void CNineSlice::Release()
{
    ReleaseAndClear(pTexture);
    rcBorder = EMPTY_BORDER;
    fX0 = fY0 = fLeft = fTop = fX1 = fY1 = fRight = fBottom = 0.0f;
    fU0 = fV0 = fUL = fVT = fUR = fVB = fUMax = fVMax = 0.0f;
}

void CNineSlice::ClampTexture()
{
    SetTextureWrapS(pTexture, GL_CLAMP_TO_EDGE);
    SetTextureWrapT(pTexture, GL_CLAMP_TO_EDGE);
}

bool CNineSlice::Load(const char* szTexture)
{
    Release();
    pTexture = szTexture ? LoadTexture(szTexture, 0) : nullptr;
    // On failure all border sizes stay 0, so Draw takes the nine-quad path and its centre quad
    // alone fills the whole box.
    if (!pTexture)
        return false;
    ClampTexture();
    SetBorder(DEFAULT_BORDER);
    return true;
}

void CNineSlice::SetTexture(tagITEXINFO* pTex)
{
    Release();
    pTexture = pTex ? AddTextureRef(pTex) : LoadTexture("Data/Res/Tex/Dummy", 0);
    if (!pTexture)
        return;
    ClampTexture();
    SetBorder(DEFAULT_BORDER);
}

void CNineSlice::SetBorder(const tagBORDERRECT& rc)
{
    rcBorder = rc;
    float W = pTexture ? (float)pTexture->iWidth : 0.0f;
    float H = pTexture ? (float)pTexture->iHeight : 0.0f;
    fUMax = pTexture ? pTexture->fUVScaleX : 0.0f;
    fVMax = pTexture ? pTexture->fUVScaleY : 0.0f;
    fU0 = fV0 = 0.0f;
    // Fractions refer to the used part of the image. With 128 pixels, a scale of 0.5 and rc.x =
    // 0.25, rc.w = 0.5, fUL is 0.125 and fUR 0.375, which makes fLeft and fRight 16 pixels each.
    fUL = fUMax * rc.x;
    fVT = fVMax * rc.y;
    fUR = fUMax * (rc.x + rc.w);
    fVB = fVMax * (rc.y + rc.h);
    fX0 = fY0 = 0.0f;
    fLeft = W * fUL;
    fTop = H * fVT;
    fRight = W * (fUMax - fUR);
    fBottom = H * (fVMax - fVB);
    fX1 = W * fUR;
    fY1 = H * fVB;
}

void CNineSlice::SetBorderPixels(const tagBORDERRECT& rc)
{
    float W = pTexture ? pTexture->iWidth * pTexture->fUVScaleX : 0.0f;
    float H = pTexture ? pTexture->iHeight * pTexture->fUVScaleY : 0.0f;
    if (W <= 0.0f || H <= 0.0f)
        return; // no texture to measure against
    SetBorder({rc.x / W, rc.y / H, rc.w / W, rc.h / H});
}

void CNineSlice::WriteQuad(int n, float x, float y, float w, float h, float u0, float v0, float u1, float v1,
                           DWORD dwColour)
{
    if (!pMesh || n < 0 || n >= NINE_QUADS)
        return;
    tagPARTICLEVERTEX* v = GetParticleVertices(pMesh) + 4 * n;
    // Callers count y downwards while the vertices count upwards, hence the subtraction from the
    // top of the 2D rectangle.
    float top = Rect2D.top - y;
    v[0] = {x, top, 0.0f, dwColour, u0, v0};
    v[1] = {x + w, top, 0.0f, dwColour, u1, v0};
    v[2] = {x + w, top - h, 0.0f, dwColour, u1, v1};
    v[3] = {x, top - h, 0.0f, dwColour, u0, v1};
}

void CNineSlice::Draw(float x, float y, float w, float h, DWORD c)
{
    if (!pMesh)
        return;
    const float L = fLeft, T = fTop, R = fRight, B = fBottom;
    int nQuads;
    // A box smaller than its borders would give the middle quads a negative size: 20 pixels less
    // two borders of 16 is -12.
    if (w >= L + R && h >= T + B) {
        WriteQuad(0, x, y, L, T, 0.0f, 0.0f, fUL, fVT, c);
        WriteQuad(1, x + w - R, y, R, T, fUR, 0.0f, fUMax, fVT, c);
        WriteQuad(2, x, y + h - B, L, B, 0.0f, fVB, fUL, fVMax, c);
        WriteQuad(3, x + w - R, y + h - B, R, B, fUR, fVB, fUMax, fVMax, c);
        WriteQuad(4, x + L, y, w - L - R, T, fUL, 0.0f, fUR, fVT, c);
        WriteQuad(5, x + L, y + h - B, w - L - R, B, fUL, fVB, fUR, fVMax, c);
        WriteQuad(6, x, y + T, L, h - T - B, 0.0f, fVT, fUL, fVB, c);
        WriteQuad(7, x + w - R, y + T, R, h - T - B, fUR, fVT, fUMax, fVB, c);
        WriteQuad(8, x + L, y + T, w - L - R, h - T - B, fUL, fVT, fUR, fVB, c);
        nQuads = NINE_QUADS;
    } else {
        // Only the used part of the texture: a padded image would show its padding.
        WriteQuad(0, x, y, w, h, 0.0f, 0.0f, fUMax, fVMax, c);
        nQuads = 1;
    }
    // Each draw can start again at quad 0, because GL reads client-memory vertices before
    // glDrawElements returns.
    BindTexture(0, pTexture);
    DrawParticleQuads(pMesh, 0, nQuads);
}

void CNineSlice::DrawRect(float x0, float y0, float x1, float y1, DWORD dwColour)
{
    float sw = (float)OSEnv.dwWidth, sh = (float)OSEnv.dwHeight;
    // The size is rounded from x1 - x0 and not from the rounded edges, so it does not depend on
    // where the box stands.
    Draw(std::floor(sw * x0 + 0.5f), std::floor(sh * y0 + 0.5f), std::floor((x1 - x0) * sw + 0.5f),
         std::floor((y1 - y0) * sh + 0.5f), dwColour);
}

void ResetNineSliceVector(float* pValues)
{
    if (!pValues)
        return;
    pValues[0] = pValues[1] = pValues[2] = 0.0f;
    pValues[3] = 1.0f;
}

void NineSliceNothing()
{
}
