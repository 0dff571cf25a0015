#pragma once
// CTerrain (pTerrain): a height-field landscape from a heightmap image, cut
// into square patches drawn as triangle strips over one shared index buffer,
// culled patch by patch, textured by eight maps in the "Terrain" program.
#include <vector>

#include "LinkList.h"
#include "MathLib.h"
#include "RawImage.h"
#include "Types.h"

struct tagITEXINFO;
struct tagVTXBUFFER;

// One patch.
struct tagCTSNODE {
    tagVTXBUFFER* pBuffer; // positions only; its index count is the strip's
    int iVisibility;       // -1, 0, 2
    // (min x, min y, min z), (max x, min y, min z), (max x, min y, max z),
    // (min x, min y, max z), (max x, max y, max z), (min x, max y, max z),
    // (min x, max y, min z), (max x, max y, min z).
    tagVECTOR4 Corners[8];
    tagCTSNODE* pPrev;
    tagCTSNODE* pNext;
};

// The shared index strip over an (n + 1) x (n + 1) grid: n rows of 2n + 3
// indices, even rows left to right, odd rows back, each ending on a repeat.
void MakeTerrainStrip(int n, std::vector<WORD>& out);

class CTerrain {
public:
    static constexpr int NUM_TEXTURES = 8;

    CTerrain();
    ~CTerrain();
    CTerrain(const CTerrain&) = delete;
    CTerrain& operator=(const CTerrain&) = delete;

    // The heightmap is an 8-bit RGB or RGBA PNG, each sample red (low byte)
    // and green (high byte). 0 when it cannot be loaded or the patch size
    // lies outside 1..255; the terrain is then empty.
    int Load(const char* szHeightmap, const char* szNormalMap, const char* const szTextures[NUM_TEXTURES],
             float fWorldSize, float fHeightScale, float fShaderParam, int nPatchSize);
    void Unload();
    void BuildPatches(int n);
    void UpdateVisibility();
    void Render();
    // The bilinear height under (x, z), also stored as the point's y.
    float GetHeight(tagVECTOR4& vPoint) const;
    // The raw sample; 0 outside the image.
    int GetHeightSample(int x, int z) const;
    // From the normal map while the load holds it, else zeros.
    void GetNormal(int x, int z, tagVECTOR3& out) const;
    // Model space (grid x, raw sample, grid z) to the world, after WorldMatrix.
    void GetMatrix(tagMATRIX& out) const;

    int iWidth;
    float fLowest, fHighest;
    float fWorldSize;
    float fHeightScale;
    float fInvWidth;
    float fShaderParam;
    tagVECTOR4 vOffset; // w = 1
    CRawImage Heightmap;
    CRawImage NormalMap;
    tagITEXINFO* pTextures[NUM_TEXTURES];
    DWORD dwIndexBuffer;
    int nStripIndices;
    CLL<tagCTSNODE> Patches;

private:
    void FreePatches();
};
