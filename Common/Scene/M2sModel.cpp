/*
 * Loads a static batch model, turns its vertices to the engine's axes and draws it with a single
 * world matrix. LoadM2sModel runs the steps in order: parse, fix axes, load textures, upload.
 * Drawing does nothing for a model without a vertex buffer.
 */
#include "M2sModel.h"

#include "Actor.h"
#include "Env.h"
#include "FileLayer.h"
#include "Lighting.h"
#include "Memory.h"
#include "RenderMatrices.h"
#include "RenderState.h"

tagM2SMODEL* ParseM2sModel(const void* pData, uint64_t qwSize, const char* szPath)
{
    CMemReader r;
    r.Attach(pData, qwSize, 0);
    tagM2SMODEL* m = nullptr;
    if (!AllocMeshArray(m, 1))
        return nullptr;
    if (!ReadBatchModel(m, r, szPath)) {
        // The model may be half filled here, so it goes through the full release.
        FreeM2sModel(m);
        return nullptr;
    }
    return m;
}

void FixM2sAxes(tagM2SMODEL* m)
{
    if (m->Header.dwFlags & MESH_AXES_FIXED)
        return;
    tagMATRIX R;
    MakeAxisFixMatrix(m->Header, R);
    for (DWORD i = 0; m->pVertices && i < m->nVertices; ++i) {
        // Position in floats 0 to 2, normal in 3 to 5; other floats of the vertex stay untouched.
        float* v = &m->pVertices[(uint64_t)i * BATCH_VERTEX_FLOATS];
        tagVECTOR3 p{v[0], v[1], v[2]};
        TransformPointInPlace(p, R);
        tagVECTOR3 n{v[3], v[4], v[5]};
        TransformVector(n, R);
        NormalizeVec3(n);
        v[0] = p.x, v[1] = p.y, v[2] = p.z;
        v[3] = n.x, v[4] = n.y, v[5] = n.z;
    }
    FixMeshBox(m->Header, m->Corners, R);
}

tagM2SMODEL* LoadM2sModel(const char* szPath)
{
    DWORD dwLength = 0;
    void* pImage = pFile ? pFile->Load(szPath, &dwLength) : nullptr;
    if (!pImage)
        return nullptr;
    tagM2SMODEL* m = ParseM2sModel(pImage, dwLength, szPath);
    FreeMemory(pImage);
    if (!m)
        return nullptr;
    // Must precede the upload, since it changes the vertices in memory.
    FixM2sAxes(m);
    LoadMeshTextures(m->pMaterials, m->nMaterials, szPath);
    UploadBatchModel(m);
    return m;
}

void FreeM2sModel(tagM2SMODEL* m)
{
    if (!m)
        return;
    FreeBatchModel(m);
    FreeMemory(m);
}

void DrawM2sModel(tagM2SMODEL* m, float, const tagMATRIX& mWorld, DWORD, DWORD)
{
    if (!m || !m->dwVBO)
        return;
    // Remembered before the batches are drawn, which may change it, and restored at the end.
    const DWORD dwFrontFace = RenderState.dwFrontFace;
    BindBatchModel(m);
    SetWorldMatrix(mWorld);
    DrawBatchRange(m, 0, m->nBatches, dwFrontFace);
    UnbindBatchModel();
    RestoreMeshFrontFace(dwFrontFace);
}

// DrawM2sModel ignores the colour, so it is set as the material around the call and reset
// afterwards.
void DrawM2sModelColoured(tagM2SMODEL* m, float fTime, const tagMATRIX& mWorld, DWORD dwColor, DWORD dwFlags)
{
    if (dwFlags & ACTOR_KEEP_MATERIAL) {
        DrawM2sModel(m, fTime, mWorld, dwColor, dwFlags);
        return;
    }
    SetMaterialColor(dwColor);
    DrawM2sModel(m, fTime, mWorld, dwColor, dwFlags);
    SetMaterial(nullptr);
}

int TestM2sVisibility(tagM2SMODEL* m, const tagMATRIX& mWorld)
{
    // -1 stands for no model.
    return m ? TestMeshCorners(m->Corners, mWorld) : -1;
}
