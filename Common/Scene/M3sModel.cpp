/*
 * Loads and draws a batch model whose nodes each place a range of batches by one matrix per
 * animation frame. The matrices of all nodes share one block, pFrames, into which each node
 * points. Axis fixing therefore changes the matrices and leaves the vertices alone, and drawing
 * picks the frame by time and combines its matrix with the world matrix.
 */
#include "M3sModel.h"

#include <GLES2/gl2.h>

#include "Actor.h"
#include "Env.h"
#include "FileLayer.h"
#include "Lighting.h"
#include "Memory.h"
#include "RenderMatrices.h"
#include "RenderState.h"

bool ReadM3sNodes(CMemReader& r, tagM3SNODE*& pNodes, tagMATRIX*& pFrames, DWORD& nNodes, DWORD F, DWORD nRanges,
                  const char* szPath)
{
    // A node takes 96 bytes plus 64 per frame matrix, so 736 bytes with 10 frames.
    nNodes = r.TakeCount(nNodes, 96 + (uint64_t)F * 64);
    if (!AllocMeshArray(pNodes, nNodes) || !AllocMeshArray(pFrames, (uint64_t)nNodes * F))
        return false;
    for (DWORD i = 0; i < nNodes; ++i) {
        tagM3SNODE& n = pNodes[i];
        r.ReadU32(n.dwFlags);
        r.ReadU32(n.dwFirstBatch);
        r.ReadU32(n.nBatches);
        r.Skip(4); // matrices pointer
        for (DWORD& w : n.dwReserved)
            r.ReadU32(w);
        r.Skip(4); // next pointer
        ReadMeshName(n.szName, r);
        // Node i owns F matrices from i * F on: with 10 frames, node 2 starts at matrix 20.
        // Without frames the pointer is null.
        n.pMatrices = F ? &pFrames[(uint64_t)i * F] : nullptr;
        r.ReadMatrices(n.pMatrices, F);
        // The stored pointer was skipped above; the list is linked anew in array order.
        n.pNext = i + 1 < nNodes ? &pNodes[i + 1] : nullptr;
        // Added in 64 bits, as a first batch of 0xFFFFFFFF plus 2 would wrap to 1 and pass. A
        // faulty node stays in the list and is skipped when drawn.
        n.bValid = (uint64_t)n.dwFirstBatch + n.nBatches <= nRanges;
        if (!n.bValid)
            LogMeshFault(szPath, "node range outside the batches or parts, node", i);
    }
    return true;
}

tagM3SMODEL* ParseM3sModel(const void* pData, uint64_t qwSize, const char* szPath)
{
    CMemReader r;
    r.Attach(pData, qwSize, 0);
    tagM3SMODEL* m = nullptr;
    if (!AllocMeshArray(m, 1))
        return nullptr;
    bool ok = ReadBatchModel(m, r, szPath);
    bool bFits = true;
    DWORD F = MeshFrameCount(m->Header, &bFits);
    // pFrames is sized by F, while FixM3sAxes and DrawM3sModel go by nFrames, so the two must
    // agree.
    if (ok && (!bFits || m->nFrames != F)) {
        LogMeshFault(szPath, "frame count does not match the animation, frames", m->nFrames);
        ok = false;
    }
    ok = ok && ReadM3sNodes(r, m->pNodes, m->pFrames, m->nNodes, F, m->nBatches, szPath);
    if (!ok) {
        FreeM3sModel(m);
        return nullptr;
    }
    return m;
}

void FixM3sAxes(tagM3SMODEL* m)
{
    if (m->Header.dwFlags & MESH_AXES_FIXED)
        return;
    tagMATRIX R;
    MakeAxisFixMatrix(m->Header, R);
    // R goes on the left, so it acts after the node's own matrix, over every frame of every node.
    for (uint64_t i = 0; i < (uint64_t)m->nNodes * m->nFrames; ++i)
        MultiplyMatrix(R, m->pFrames[i], m->pFrames[i]);
    FixMeshBox(m->Header, m->Corners, R);
}

tagM3SMODEL* LoadM3sModel(const char* szPath)
{
    DWORD dwLength = 0;
    void* pImage = pFile ? pFile->Load(szPath, &dwLength) : nullptr;
    if (!pImage)
        return nullptr;
    tagM3SMODEL* m = ParseM3sModel(pImage, dwLength, szPath);
    FreeMemory(pImage);
    if (!m)
        return nullptr;
    FixM3sAxes(m);
    LoadMeshTextures(m->pMaterials, m->nMaterials, szPath);
    UploadBatchModel(m);
    return m;
}

void FreeM3sModel(tagM3SMODEL* m)
{
    if (!m)
        return;
    FreeBatchModel(m);
    FreeMemory(m->pNodes);
    // Frees the matrices of all nodes at once; a node's pMatrices must not be freed by itself.
    FreeMemory(m->pFrames);
    FreeMemory(m);
}

void DrawM3sModel(tagM3SMODEL* m, float fTime, const tagMATRIX& mWorld, DWORD, DWORD)
{
    if (!m || !m->dwVBO)
        return;
    const DWORD dwFrontFace = RenderState.dwFrontFace;
    BindBatchModel(m);
    int frame = MeshFrameIndex(fTime, m->Header.fFrameTime, m->nFrames);
    // A negative frame means there is no matrix to use, so no node is drawn, yet the state below
    // is still restored.
    for (tagM3SNODE* n = frame < 0 ? nullptr : m->pNodes; n; n = n->pNext) {
        if ((n->dwFlags & M3S_NODE_HIDDEN) || !n->bValid)
            continue;
        tagMATRIX M;
        // The node's frame matrix applies first, then the actor's world matrix.
        MultiplyMatrix(mWorld, n->pMatrices[frame], M);
        SetWorldMatrix(M);
        DrawBatchRange(m, n->dwFirstBatch, n->nBatches, dwFrontFace);
    }
    UnbindBatchModel();
    RestoreMeshFrontFace(dwFrontFace);
}

void DrawM3sModelColoured(tagM3SMODEL* m, float fTime, const tagMATRIX& mWorld, DWORD dwColor, DWORD dwFlags)
{
    // With this flag the current material stays in force and dwColor has no effect.
    if (dwFlags & ACTOR_KEEP_MATERIAL) {
        DrawM3sModel(m, fTime, mWorld, dwColor, dwFlags);
        return;
    }
    SetMaterialColor(dwColor);
    DrawM3sModel(m, fTime, mWorld, dwColor, dwFlags);
    SetMaterial(nullptr);
}

int TestM3sVisibility(tagM3SMODEL* m, const tagMATRIX& mWorld)
{
    return m ? TestMeshCorners(m->Corners, mWorld) : -1;
}
