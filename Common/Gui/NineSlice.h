#pragma once
// A framed rectangle of any size from one texture cut into a 3 x 3 grid: the
// corners keep their pixel size, the edges stretch along one axis and the
// centre along both. Sizes are pixels, y down from the top of the current 2D
// rectangle; the render state (blending, projection, program) is the caller's.
#include "Types.h"

struct tagITEXINFO;
struct tagVTXBUFFER;

// x, y, width, height of the centre cell in texture fractions.
struct tagBORDERRECT {
    float x, y, w, h;
};

class CNineSlice {
public:
    CNineSlice();
    // Null means the default texture.
    explicit CNineSlice(tagITEXINFO* pTexture);
    explicit CNineSlice(const char* szTexture);
    ~CNineSlice();

    // False when the texture does not exist (the frame then draws white).
    bool Load(const char* szTexture);
    void Release();
    // Keeps a new reference of the texture; null takes "Data/Res/Tex/Dummy".
    void SetTexture(tagITEXINFO* pTexture);
    void SetBorder(const tagBORDERRECT& rcBorder);
    // The border in texture pixels.
    void SetBorderPixels(const tagBORDERRECT& rcBorder);

    void Draw(float x, float y, float w, float h, DWORD dwColour);
    // Normalised screen units, rounded to whole pixels.
    void DrawRect(float x0, float y0, float x1, float y1, DWORD dwColour);
    void WriteQuad(int n, float x, float y, float w, float h, float u0, float v0, float u1, float v1, DWORD dwColour);

    tagVTXBUFFER* GetMesh() const { return pMesh; }

    tagVTXBUFFER* pMesh;      // nine quads in client memory; null when it could not be made
    tagITEXINFO* pTexture;    // one reference held
    tagBORDERRECT rcBorder;
    float fX0, fY0;           // the corner cell's origin
    float fLeft, fTop;        // border pixels
    float fX1, fY1;           // the far cells' origin in the texture
    float fRight, fBottom;
    float fU0, fV0, fUL, fVT; // top-left cell
    float fUR, fVB, fUMax, fVMax; // bottom-right cell

    CNineSlice(const CNineSlice&) = delete;
    CNineSlice& operator=(const CNineSlice&) = delete;

private:
    void MakeMesh();
    void ClampTexture();
};

// Sets a four-float record to (0, 0, 0, 1).
void ResetNineSliceVector(float* pValues);
void NineSliceNothing();
