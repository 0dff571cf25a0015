/*
 * Turns a whole ".m5s" image into a model, uploads it and draws it with a rigid or a skinned
 * program per sub-object. Loading runs in a fixed order: parse, axis fix, textures, upload, after
 * which the CPU vertices and indices are dropped. The parse reads sections strictly in file order,
 * and each later section is checked against counts that earlier ones may have cut. Drawing picks
 * one frame from the time, takes sub-object and bone matrices for it, and leaves front face,
 * program and buffer bindings reset at the end.
 */
#include "M5sModel.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "Actor.h"
#include "Env.h"
#include "FileLayer.h"
#include "Lighting.h"
#include "Memory.h"
#include "RenderMatrices.h"
#include "RenderState.h"
#include "ShaderPrograms.h"
#include "VertexBuffer.h"

namespace {

constexpr uint64_t kPartFileSize = 64;
// Eleven 4-byte floats, in the order ConvertM5sVertex takes them.
constexpr uint64_t kVertexFileSize = 44;

// A NaN becomes 0, because fmax returns its other operand.
float Clamp01(float f) { return std::fmin(1.0f, std::fmax(0.0f, f)); }

// Needs the materials read before it, since the batch reader is handed their array and count.
void ReadPart(tagM5SPART& p, CMemReader& r, tagM5SMODEL* m)
{
    ReadMeshBatch(p, r, m->pMaterials, m->nMaterials);
    r.ReadU32(p.nBones);
    for (DWORD& w : p.dwReserved2)
        r.ReadU32(w);
    for (int& id : p.BoneIds)
        r.ReadI32(id);
    // Cut only after all four ids are read, so the cursor still ends at the next part.
    if (p.nBones > M5S_PART_BONES)
        p.nBones = M5S_PART_BONES;
}

// On false the model is left half filled, and ParseM5sModel frees it. A short file is mostly not a
// failure: counts shrink, down to 0 for sections after the cut.
bool ReadSections(tagM5SMODEL* m, CMemReader& r, const char* szPath)
{
    r.ReadBytes(m->Reserved0, sizeof(m->Reserved0));
    ReadMeshHeader(m->Header, r);
    r.ReadU32(m->dwReserved56);
    r.Skip(4); // vertex buffer
    r.ReadVectors(m->Corners, 8);
    r.ReadBytes(m->Reserved1, sizeof(m->Reserved1));
    for (DWORD* w : {&m->nVertices, &m->nIndices, &m->dwReserved328, &m->nMaterials, &m->nParts, &m->nObjects,
                     &m->nBones, &m->nFrames})
        r.ReadU32(*w);
    r.Skip(7 * 4); // pointers
    r.ReadU32(m->dwFileRefCount);
    r.ReadBytes(m->Reserved2, sizeof(m->Reserved2));

    bool bFits = true;
    // The stored count must equal the one derived from the header: end 100 and frame time 4
    // require 25. From here F and nFrames are interchangeable, which the matrix array sizes and
    // frame lookups rely on. A frame time of 0 gives F = 0, so only a model storing 0 frames
    // passes.
    DWORD F = MeshFrameCount(m->Header, &bFits);
    if (!bFits || m->nFrames != F) {
        LogMeshFault(szPath, "frame count does not match the animation, frames", m->nFrames);
        return false;
    }

    if (!ReadMeshMaterials(r, m->pMaterials, m->nMaterials))
        return false;

    m->nParts = r.TakeCount(m->nParts, kPartFileSize);
    if (!AllocMeshArray(m->pParts, m->nParts))
        return false;
    for (DWORD i = 0; i < m->nParts; ++i)
        ReadPart(m->pParts[i], r, m);

    // The count has to be cut before the indices are read, as they are checked against it.
    m->nVertices = r.TakeCount(m->nVertices, kVertexFileSize);
    if (!AllocMeshArray(m->pVertices, m->nVertices))
        return false;
    for (DWORD i = 0; i < m->nVertices; ++i) {
        float in[11] = {};
        for (float& f : in)
            r.ReadF32(f);
        ConvertM5sVertex(in, m->pVertices[i]);
    }

    // If the vertices came up short, bCut makes this section empty, so the model passes without
    // indices and gets no GPU buffer.
    if (!ReadMeshIndices(r, m->pIndices, m->nIndices, m->nVertices, szPath))
        return false;
    // Waits for the index section because nIndices may have been cut there.
    for (DWORD i = 0; i < m->nParts; ++i)
        CheckMeshBatch(m->pParts[i], m->nIndices, szPath, i);

    if (!ReadM3sNodes(r, m->pObjects, m->pObjectFrames, m->nObjects, F, m->nParts, szPath))
        return false;

    // Bone frames and bind matrices only together.
    uint64_t qwBoneMatrices = ((uint64_t)m->nFrames + 1) * m->nBones;
    // Each bone needs nFrames matrices plus one bind matrix: 10 frames and 20 bones take 220
    // matrices, or 14080 bytes. Dividing the remaining bytes by 64 avoids an overflow that
    // multiplying the count could cause.
    if (r.bCut || qwBoneMatrices > r.Remaining() / 64) {
        if (m->nBones)
            LogMeshFault(szPath, "bone data cut short, bones", m->nBones);
        // With no bones every slot falls back to the sub-object matrix in SlotMatrix, so the model
        // still loads and draws.
        m->nBones = 0;
        return true;
    }
    if (!AllocMeshArray(m->pBoneFrames, (uint64_t)m->nFrames * m->nBones) ||
        !AllocMeshArray(m->pBindMatrices, m->nBones))
        return false;
    r.ReadMatrices(m->pBoneFrames, (uint64_t)m->nFrames * m->nBones);
    r.ReadMatrices(m->pBindMatrices, m->nBones);
    return true;
}

// The matrix of bone slot s of a part, or of the sub-object for an empty slot.
void SlotMatrix(const tagM5SMODEL* m, const tagM5SPART& p, int s, int frame, const tagMATRIX& mViewWorld,
                const tagMATRIX& mObject, tagMATRIX& out)
{
    int id = p.BoneIds[s];
    // The sign test comes before the unsigned compare, and ids at or past nBones count as empty
    // slots.
    if ((DWORD)s < p.nBones && id >= 0 && (DWORD)id < m->nBones) {
        tagMATRIX B;
        // Bone frames lie frame by frame, so with 20 bones, bone 5 of frame 2 is entry 45.
        // Sub-object frames lie node by node instead.
        MultiplyMatrix(m->pBoneFrames[(uint64_t)frame * m->nBones + id], m->pBindMatrices[id], B);
        MultiplyMatrix(mViewWorld, B, out);
    } else {
        MultiplyMatrix(mViewWorld, mObject, out);
    }
}

} // namespace

void ConvertM5sVertex(const float in[11], tagM5SVERTEX& out)
{
    for (int i = 0; i < 3; ++i) {
        out.vPosition[i] = in[i];
        out.vNormal[i] = in[6 + i];
    }
    out.vTexCoord[0] = in[9];
    out.vTexCoord[1] = in[10];
    // The file stores three weights and the fourth is what they leave of 1: 0.5, 0.3 and 0.1 give
    // 0.1. It is taken from the raw values before clamping.
    float w3 = 1.0f - (in[3] + in[4] + in[5]);
    out.vWeights[0] = Clamp01(in[3]);
    out.vWeights[1] = Clamp01(in[4]);
    out.vWeights[2] = Clamp01(in[5]);
    out.vWeights[3] = Clamp01(w3);
    // A vertex names slots, not bones. The draw loads the part's own bones into those slots, so
    // the same indices serve every part.
    for (int i = 0; i < 4; ++i)
        out.Indices[i] = (BYTE)i;
}

tagM5SMODEL* ParseM5sModel(const void* pData, uint64_t qwSize, const char* szPath)
{
    CMemReader r;
    // Attached as not owned, so the caller keeps the image and must free it.
    r.Attach(pData, qwSize, 0);
    tagM5SMODEL* m = nullptr;
    // The record starts zeroed, which lets FreeM5sModel run on a model that failed halfway.
    if (!AllocMeshArray(m, 1))
        return nullptr;
    if (!ReadSections(m, r, szPath)) {
        FreeM5sModel(m);
        return nullptr;
    }
    return m;
}

void FixM5sAxes(tagM5SMODEL* m)
{
    if (m->Header.dwFlags & MESH_AXES_FIXED)
        return;
    tagMATRIX R;
    MakeAxisFixMatrix(m->Header, R);
    // R goes in front of the sub-object and bone frames only. Bind matrices stay as read, because
    // SlotMatrix multiplies them behind a bone frame that already carries R.
    for (uint64_t i = 0; i < (uint64_t)m->nObjects * m->nFrames; ++i)
        MultiplyMatrix(R, m->pObjectFrames[i], m->pObjectFrames[i]);
    for (uint64_t i = 0; m->pBoneFrames && i < (uint64_t)m->nFrames * m->nBones; ++i)
        MultiplyMatrix(R, m->pBoneFrames[i], m->pBoneFrames[i]);
    // Comes last because it sets MESH_AXES_FIXED, the flag that makes a second call return at
    // once.
    FixMeshBox(m->Header, m->Corners, R);
}

tagM5SMODEL* LoadM5sModel(const char* szPath)
{
    DWORD dwLength = 0;
    void* pImage = pFile ? pFile->Load(szPath, &dwLength) : nullptr;
    if (!pImage)
        return nullptr;
    tagM5SMODEL* m = ParseM5sModel(pImage, dwLength, szPath);
    FreeMemory(pImage);
    if (!m)
        return nullptr;
    FixM5sAxes(m);
    LoadMeshTextures(m->pMaterials, m->nMaterials, szPath);
    // A model without geometry is still returned, with a null buffer that DrawM5sModel skips.
    if (m->nVertices && m->nIndices) {
        // The offsets follow tagM5SVERTEX: position 0, weights 32, slot indices 48, normal 12,
        // texture coordinates 24. A change to that struct must be matched here.
        m->pBuffer = CreateVertexBuffer(VTX_ATTR_POSITION | VTX_ATTR_NORMAL | VTX_ATTR_TEXCOORD0 |
                                            VTX_ATTR_BLENDWEIGHT | VTX_ATTR_BLENDINDICES,
                                        m->pVertices, 0, 32, 48, 12, 24, 0, 0, 0, sizeof(tagM5SVERTEX),
                                        (int)m->nVertices, m->pIndices, (int)m->nIndices, 0);
        if (!m->pBuffer) {
            FreeM5sModel(m);
            return nullptr;
        }
    }
    FreeMemory(m->pVertices);
    FreeMemory(m->pIndices);
    // Cleared so that FreeM5sModel does not free them a second time.
    m->pVertices = nullptr;
    m->pIndices = nullptr;
    return m;
}

void FreeM5sModel(tagM5SMODEL* m)
{
    if (!m)
        return;
    // Must precede the loop below, which frees the array the textures are reached through.
    ReleaseMeshTextures(m->pMaterials, m->nMaterials);
    FreeVertexBuffer(m->pBuffer);
    for (void* p : {(void*)m->pObjects, (void*)m->pObjectFrames, (void*)m->pBoneFrames, (void*)m->pBindMatrices,
                    (void*)m->pVertices, (void*)m->pIndices, (void*)m->pParts, (void*)m->pMaterials})
        FreeMemory(p);
    FreeMemory(m);
}

void DrawM5sModel(tagM5SMODEL* m, float fTime, const tagMATRIX& mWorld, DWORD, DWORD)
{
    if (!m || !m->pBuffer)
        return;
    // Batches may change culling, so the state at entry is kept to pass to each batch and to
    // restore at the end.
    const DWORD dwFrontFace = RenderState.dwFrontFace;
    EnableVertexAttribs(VTX_ATTR_POSITION | VTX_ATTR_NORMAL | VTX_ATTR_TEXCOORD0, 0);
    BindVertexBuffer(m->pBuffer);
    int frame = MeshFrameIndex(fTime, m->Header.fFrameTime, m->nFrames);
    tagMATRIX mViewWorld;
    MultiplyMatrix(ViewMatrix, mWorld, mViewWorld);
    // A negative frame means the model has no frames. The loop is then skipped, but the state is
    // still put back below.
    for (tagM3SNODE* n = frame < 0 ? nullptr : m->pObjects; n; n = n->pNext) {
        if ((n->dwFlags & M3S_NODE_HIDDEN) || !n->bValid)
            continue;
        const tagMATRIX& mObject = n->pMatrices[frame];
        const bool bSkinned = (n->dwFlags & M5S_SKINNED) != 0;
        UseSkinningProgram(bSkinned ? 1 : 0);
        // Only rigid sub-objects set the world matrix. Skinned ones get view and world inside each
        // slot matrix.
        if (!bSkinned) {
            tagMATRIX M;
            MultiplyMatrix(mWorld, mObject, M);
            SetWorldMatrix(M);
        }
        // bValid, tested above, guarantees that this range lies inside the parts.
        for (DWORD i = n->dwFirstBatch; i < n->dwFirstBatch + n->nBatches; ++i) {
            const tagM5SPART& p = m->pParts[i];
            if (!BatchInPass(p))
                continue;
            if (bSkinned && HasCurrentProgram()) {
                // All four slots are written for each part, even empty ones, since a uniform keeps
                // its value and would otherwise still hold the previous part's bone.
                for (int s = 0; s < M5S_PART_BONES; ++s) {
                    tagMATRIX M;
                    SlotMatrix(m, p, s, frame, mViewWorld, mObject, M);
                    if (pCurrentProgram->iBoneArray[s] != -1)
                        glUniformMatrix4fv(pCurrentProgram->iBoneArray[s], 1, GL_FALSE, M.m);
                }
            }
            DrawBatchInPass(p, dwFrontFace);
        }
    }
    UseSkinningProgram(0);
    // While a buffer is bound GL reads attribute and index pointers as offsets, so later draws
    // from client memory need both unbound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    RestoreMeshFrontFace(dwFrontFace);
}

void DrawM5sModelColoured(tagM5SMODEL* m, float fTime, const tagMATRIX& mWorld, DWORD dwColor, DWORD dwFlags)
{
    // With this flag the material already set stays in force. Otherwise the colour is applied for
    // this draw and the material reset afterwards.
    if (dwFlags & ACTOR_KEEP_MATERIAL) {
        DrawM5sModel(m, fTime, mWorld, dwColor, dwFlags);
        return;
    }
    SetMaterialColor(dwColor);
    DrawM5sModel(m, fTime, mWorld, dwColor, dwFlags);
    SetMaterial(nullptr);
}

int TestM5sVisibility(tagM5SMODEL* m, const tagMATRIX& mWorld)
{
    // A missing model gives the same answer as one wholly outside the view.
    return m ? TestMeshCorners(m->Corners, mWorld) : -1;
}
