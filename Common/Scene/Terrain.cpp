/*
 * Turns a 16-bit heightmap into square patches of grid vertices, culls them against the view and
 * draws them with one index strip shared by all. Vertices stay in grid units with raw heights, and
 * GetMatrix scales and centres them when drawing, while GetHeight does the reverse mapping on the
 * CPU from the heightmap, which is kept for that. Load must succeed first and needs a live GL
 * context; then UpdateVisibility marks the patches and Render draws those not hidden. Unload
 * returns everything to the empty state and can be repeated.
 */
#include "Terrain.h"

#include <GLES2/gl2.h>

#include <climits>
#include <cmath>
#include <new>
#include <vector>

#include "Program.h"
#include "RenderMatrices.h"
#include "RenderState.h"
#include "ShaderPrograms.h"
#include "Texture.h"
#include "VertexBuffer.h"

namespace {

const char* const kSamplers[CTerrain::NUM_TEXTURES] = {"sRoughColor", "sRoughLightMap", "sRoughNormalMap",
                                                       "sRoughSplatMap", "sDetail1", "sDetail2", "sDetail3",
                                                       "sDetail4"};

} // namespace

// Builds one strip over n by n quads, going right on even rows and left on odd ones. For n = 2 it
// is 0 3 1 4 2 5 5, then 5 8 4 7 3 6 6. Outside 1 to 255 the result is empty.
void MakeTerrainStrip(int n, std::vector<WORD>& idx)
{
    idx.clear();
    if (n < 1 || n > 255)
        return;
    // At n = 255 there are 256 * 256 vertices, and the last index is 65535, the largest a WORD can
    // hold.
    const int side = n + 1;
    idx.reserve((size_t)n * (2 * side + 1));
    for (int i = 0; i < n; ++i) {
        if (i % 2 == 0) {
            for (int j = 0; j <= n; ++j) {
                idx.push_back((WORD)(i * side + j));
                idx.push_back((WORD)((i + 1) * side + j));
            }
            // Repeats the vertex on which the next row starts, giving triangles without area at
            // the turn. It also makes the row's length odd, so the mirrored row starts at an odd
            // position and its triangles keep the same facing.
            idx.push_back((WORD)(side * (i + 2) - 1));
        } else {
            for (int j = n; j >= 0; --j) {
                idx.push_back((WORD)(i * side + j));
                idx.push_back((WORD)((i + 1) * side + j));
            }
            idx.push_back((WORD)((i + 1) * side));
        }
    }
}

CTerrain::CTerrain() : Heightmap(), NormalMap(), pTextures(), dwIndexBuffer(0), nStripIndices(0)
{
    iWidth = 0;
    fLowest = fHighest = 0;
    fWorldSize = fHeightScale = fInvWidth = 1;
    fShaderParam = 16;
    vOffset = {0, 0, 0, 1};
}

CTerrain::~CTerrain()
{
    Unload();
    Patches.RemoveAll();
    Heightmap.Free();
    NormalMap.Free();
}

// Returns 0 with the terrain left empty when the patch size or heightmap is unusable; a missing
// normal map or texture does not fail it.
int CTerrain::Load(const char* szHeightmap, const char* szNormalMap, const char* const szTextures[NUM_TEXTURES],
                   float fSize, float fScale, float fParam, int nPatchSize)
{
    Unload();
    // 0 would never end the patch loop; past 255 a patch's indices pass 16 bits.
    if (nPatchSize < 1 || nPatchSize > 255 || !szHeightmap || !Heightmap.LoadPng(szHeightmap))
        return 0;
    // The width serves for both directions, so the heightmap is taken to be square.
    iWidth = (int)Heightmap.dwWidth;
    if (szNormalMap && szNormalMap[0])
        NormalMap.LoadPng(szNormalMap);
    for (int i = 0; i < NUM_TEXTURES; ++i)
        if (szTextures && szTextures[i] && szTextures[i][0])
            pTextures[i] = LoadTexture(szTextures[i], 0);
    fWorldSize = fSize;
    fHeightScale = fScale;
    fInvWidth = iWidth ? 1.0f / (float)iWidth : 1.0f;
    fShaderParam = fParam;
    vOffset = {0, 0, 0, 1};
    BuildPatches(nPatchSize);
    NormalMap.Free();
    return 1;
}

// The nodes hold the pointers to the vertex buffers, so those are freed before the list is
// emptied. Clearing dwIndexBuffer also makes Render return early.
void CTerrain::FreePatches()
{
    if (dwIndexBuffer) {
        GLuint name = dwIndexBuffer;
        glDeleteBuffers(1, &name);
        dwIndexBuffer = 0;
    }
    for (tagCTSNODE* p = Patches.pFirst; p; p = p->pNext) {
        FreeVertexBuffer(p->pBuffer);
        p->pBuffer = nullptr;
    }
    Patches.RemoveAll();
    nStripIndices = 0;
}

void CTerrain::BuildPatches(int n)
{
    FreePatches();
    if (n < 1 || n > 255)
        return;
    const int side = n + 1;
    std::vector<WORD> idx;
    MakeTerrainStrip(n, idx);
    nStripIndices = (int)idx.size();
    GLuint ibo = 0;
    glGenBuffers(1, &ibo);
    dwIndexBuffer = ibo;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(idx.size() * sizeof(WORD)), idx.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    // Starting from reversed extremes, the first sample replaces both. These two stay in raw
    // units, 0 to 65535, not scaled by fHeightScale.
    fLowest = 3.4028235e38f;
    fHighest = -3.4028235e38f;
    std::vector<float> points((size_t)side * side * 3);
    // Patches step by n but include their far edge, so neighbours share a row of vertices and no
    // crack opens: with n = 16 the first covers 0 to 16 and the next 16 to 32. The last may pass
    // the map's edge: at width 100 it runs from 96 to 112, and GetPixel decides those heights.
    for (int z0 = 0; z0 < iWidth; z0 += n)
        for (int x0 = 0; x0 < iWidth; x0 += n) {
            tagCTSNODE* patch = Patches.NewTail();
            // Patches made so far stay in the list and can still be drawn.
            if (!patch)
                return;
            float lo[3] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
            float hi[3] = {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
            size_t k = 0;
            for (int z = z0; z <= z0 + n; ++z)
                for (int x = x0; x <= x0 + n; ++x) {
                    const float p[3] = {(float)x, (float)GetHeightSample(x, z), (float)z};
                    for (int a = 0; a < 3; ++a) {
                        points[k++] = p[a];
                        lo[a] = std::fmin(lo[a], p[a]);
                        hi[a] = std::fmax(hi[a], p[a]);
                    }
                    fLowest = std::fmin(fLowest, p[1]);
                    fHighest = std::fmax(fHighest, p[1]);
                }
            const tagVECTOR4 c[8] = {{lo[0], lo[1], lo[2], 1}, {hi[0], lo[1], lo[2], 1}, {hi[0], lo[1], hi[2], 1},
                                     {lo[0], lo[1], hi[2], 1}, {hi[0], hi[1], hi[2], 1}, {lo[0], hi[1], hi[2], 1},
                                     {lo[0], hi[1], lo[2], 1}, {hi[0], hi[1], lo[2], 1}};
            for (int i = 0; i < 8; ++i)
                patch->Corners[i] = c[i];
            // A new patch counts as visible until UpdateVisibility has run.
            patch->iVisibility = 0;
            patch->pBuffer = CreateVertexBuffer(VTX_ATTR_POSITION, points.data(), 0, 0, 0, 0, 0, 0, 0, 0, 12,
                                                side * side, nullptr, 0, 0);
            // The buffer is created without indices of its own, so the shared strip's length is
            // stored for the draw call.
            if (patch->pBuffer)
                patch->pBuffer->nIndices = nStripIndices;
        }
}

// Maps grid units to the world: at size 1000 and width 250 a cell is 4 units, and column 125 lands
// on vOffset.x. A raw height of 65535 becomes fHeightScale. The result builds on the global
// WorldMatrix of the moment, so culling and drawing agree only if it is the same for both.
void CTerrain::GetMatrix(tagMATRIX& out) const
{
    tagMATRIX T;
    SetIdentityMatrix(T);
    const float s = iWidth ? fWorldSize / (float)iWidth : 0.0f;
    T.m[0] = s;
    T.m[5] = fHeightScale / 65535.0f;
    T.m[10] = s;
    T.m[12] = -fWorldSize / 2 + vOffset.x;
    T.m[13] = vOffset.y;
    T.m[14] = -fWorldSize / 2 + vOffset.z;
    MultiplyMatrix(WorldMatrix, T, out);
}

void CTerrain::UpdateVisibility()
{
    tagMATRIX T, M;
    GetMatrix(T);
    MultiplyMatrix(ViewProjMatrix, T, M);
    for (tagCTSNODE* p = Patches.pFirst; p; p = p->pNext) {
        ClipCodePoints(M, p->Corners, 8);
        // A bit common to all eight corners means the box is wholly outside one plane: -1, hidden.
        // No bit in any corner means wholly inside: 0. Otherwise 2, which Render draws like 0.
        p->iVisibility = dwClipAnd ? -1 : dwClipOr ? 0 : 2;
    }
}

void CTerrain::Render()
{
    if (!TerrainProgram.dwProgram || !dwIndexBuffer)
        return;
    // Must come before the uniforms, which go to the program in use.
    SetCurrentProgram(&TerrainProgram);
    if (TerrainProgram.iFeatures != -1)
        glUniform4f(TerrainProgram.iFeatures, fWorldSize, fHeightScale, fInvWidth, fShaderParam);
    tagMATRIX T;
    GetMatrix(T);
    SetWorldMatrix(T);
    SetProjectionMatrix(ProjectionMatrix);
    for (int i = 0; i < NUM_TEXTURES; ++i) {
        BindTexture(i, pTextures[i]);
        GLint loc = glGetUniformLocation(TerrainProgram.dwProgram, kSamplers[i]);
        // A sampler that the program does not have gives -1 and is skipped.
        if (loc != -1)
            glUniform1i(loc, i);
    }
    EnableVertexAttribs(VTX_ATTR_POSITION, 0);
    for (tagCTSNODE* p = Patches.pFirst; p; p = p->pNext) {
        if (p->iVisibility == -1 || !p->pBuffer)
            continue;
        BindVertexBuffer(p->pBuffer);
        // Bound after each BindVertexBuffer, so the draw reads the shared strip whatever that call
        // has bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dwIndexBuffer);
        glDrawElements(GL_TRIANGLE_STRIP, p->pBuffer->nIndices, GL_UNSIGNED_SHORT, nullptr);
        // A strip of N indices makes N - 2 triangles, the empty ones at row ends included: 12 for
        // n = 2, of which 8 have area.
        RenderState.dwTriangles += (DWORD)(p->pBuffer->nIndices - 2);
    }
    // Later drawing starts with no buffers bound and the basic program current.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    SetCurrentProgram(&BasicProgram);
}

// The height is the pixel's low 16 bits; without a heightmap the ground is 0.
int CTerrain::GetHeightSample(int x, int z) const
{
    if (!Heightmap.HasPixels())
        return 0;
    return (int)(Heightmap.GetPixel(x, z) & 0xFFFF);
}

// Blends the four surrounding samples by distance and stores the height in vPoint.y as well as
// returning it. At size 1000 and width 250, x = 2 without offset gives grid 125.5, halfway between
// columns 125 and 126. WorldMatrix and vOffset.y are not applied.
float CTerrain::GetHeight(tagVECTOR4& vPoint) const
{
    float h = 0;
    const double gx = ((double)fWorldSize / 2 + vPoint.x - vOffset.x) * iWidth / fWorldSize;
    const double gz = ((double)fWorldSize / 2 + vPoint.z - vOffset.z) * iWidth / fWorldSize;
    // Non-finite positions and grid cells beyond int range read as flat ground.
    if (std::isfinite(gx) && std::isfinite(gz) && std::fabs(gx) < INT_MAX - 1 && std::fabs(gz) < INT_MAX - 1) {
        const int i = (int)std::trunc(gx), k = (int)std::trunc(gz);
        const float fx = (float)(gx - i), fz = (float)(gz - k);
        const float s = (1 - fx) * (1 - fz) * GetHeightSample(i, k) + fx * (1 - fz) * GetHeightSample(i + 1, k) +
                        (1 - fx) * fz * GetHeightSample(i, k + 1) + fx * fz * GetHeightSample(i + 1, k + 1);
        h = s * fHeightScale / 65535.0f;
    }
    vPoint.y = h;
    return h;
}

// Maps each byte from 0..255 to -1..1, with blue as the upward y and green as z. The result is not
// normalized. Without a normal map, which Load frees once the patches are built, it is the zero
// vector.
void CTerrain::GetNormal(int x, int z, tagVECTOR3& out) const
{
    if (!NormalMap.HasPixels()) {
        out = {0, 0, 0};
        return;
    }
    const DWORD p = NormalMap.GetPixel(x, z);
    const float r = (float)(p & 0xFF), g = (float)((p >> 8) & 0xFF), b = (float)((p >> 16) & 0xFF);
    out = {2 * r / 255 - 1, 2 * b / 255 - 1, 2 * g / 255 - 1};
}

void CTerrain::Unload()
{
    iWidth = 0;
    fLowest = fHighest = 0;
    // 1 rather than 0, because GetHeight divides by fWorldSize; on an empty terrain it then
    // returns 0.
    fWorldSize = fHeightScale = fInvWidth = 1;
    fShaderParam = 16;
    vOffset = {0, 0, 0, 1};
    Heightmap.Free();
    NormalMap.Free();
    for (tagITEXINFO*& t : pTextures) {
        if (t)
            ReleaseTexture(t);
        t = nullptr;
    }
    FreePatches();
}
