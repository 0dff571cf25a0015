/*
 * Reads a scene model out of a memory image, uploads its geometry to GL buffers, then updates,
 * culls and draws its nodes. Parsing runs in the order of the data: header, materials and groups,
 * nodes, geometry, with stored counts cut to what the data holds. Each frame UpdateMshModel
 * rebuilds animated matrices, tests visibility and refills the per-material queues that the pass
 * functions draw from, so it has to run before them. AdvanceMshClock moves the node clocks that
 * the next update reads. Water is left out of the queues and drawn by DrawMshWater, whose texture
 * counter is shared by all models.
 */
#include "MshModel.h"

#include <GLES2/gl2.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "Actor.h"
#include "CollisionManager.h"
#include "Env.h"
#include "FileLayer.h"
#include "FrameFactor.h"
#include "Lighting.h"
#include "Log.h"
#include "Memory.h"
#include "RenderMatrices.h"
#include "RenderState.h"
#include "ShaderPrograms.h"
#include "Sky.h"
#include "Texture.h"
#include "Timer.h"
#include "VertexBuffer.h"

int iWaterTexture;
DWORD dwWaterTick;

namespace {

// Eight 32-bit words, as ReadMaterials reads them for each group.
constexpr uint64_t kGroupFileSize = 32;
// ScanNodes steps over records by this size while ReadNodeHeader reads them field by field, so the
// two must change together; otherwise each later node starts at the wrong byte.
constexpr uint64_t kNodeFileSize = 352;
// A material record as the log counts it.
constexpr int kMaterialRecordSize = 160;

// A byte count for the log's "%d" (held below INT_MAX).
int LogBytes(uint64_t n) { return n < (uint64_t)INT_MAX ? (int)n : INT_MAX; }

void ReadNodeHeader(tagMSHNODE& n, CMemReader& r)
{
    r.ReadU32(n.dwFlags);
    r.ReadI32(n.iVisibility);
    r.ReadF32(n.fClock);
    r.ReadF32(n.fClockEnd);
    r.ReadVectors(n.Corners, 8);
    r.ReadU32(n.nVertices);
    r.ReadU32(n.nIndices);
    r.ReadU32(n.dwFirstGroup);
    r.ReadU32(n.nGroups);
    r.ReadVectors(&n.vCenter, 1);
    r.ReadF32(n.fRadius);
    r.ReadF32(n.fRadiusSquared);
    r.ReadU32(n.dwReserved184);
    r.ReadU32(n.dwLoadFlags);
    r.ReadMatrices(&n.mMatrix, 1);
    r.Skip(6 * 4); // frames, collision model and copies, vertex offset, index buffer
    r.Skip(4);     // next pointer
    r.ReadU32(n.dwQueryMarks);
    ReadMeshName(n.szName, r);
    // Replaces the value stored in the file: the flags as loaded are what ResetMshNodeFlags goes
    // back to after playback has changed dwFlags.
    n.dwLoadFlags = n.dwFlags;
}

// Takes the counts just as the file states them. The later stages check them against the remaining
// data or each other before sizing arrays, and write the corrected values back to the model.
bool ReadHeader(tagMSHMODEL* m, CMemReader& r)
{
    r.ReadBytes(m->Reserved0, 8);
    DWORD dwFileRefCount = 0;
    r.ReadU32(dwFileRefCount); // a loaded model starts unreferenced
    ReadMeshHeader(m->Header, r);
    r.ReadBytes(m->Reserved56, 8);
    r.ReadVectors(m->Corners, 8);
    DWORD nStored = 0;
    for (DWORD* w : {&m->nNodes, &m->dwReserved196, &m->nAnimated, &m->nFramesPerNode, &nStored, &m->nGroups,
                     &m->dwReserved216, &m->nCollisionIndices, &m->nVertices, &m->dwReserved228, &m->dwStride})
        r.ReadU32(*w);
    // Kept apart from nMaterials, which stays unset until ReadMaterials knows how many distinct
    // materials remain.
    m->nStoredMaterials = nStored;
    r.Skip(4); // water phase, set at load
    r.Skip(5 * 4); // first node, two reserved, water node, materials
    r.Skip(4);     // groups
    r.ReadU32(m->dwWaterColor);
    r.Skip(4 * 4); // collision pointers
    r.ReadU32(m->dwReserved284);
    return true;
}

// Merges equal materials and points the groups at the merged ones. During the merge dwWord holds a
// material's merged index: stored A, B, A, C get the words 0, 1, 0, 2, so four records become
// three and the log reports 160 bytes saved.
bool ReadMaterials(tagMSHMODEL* m, CMemReader& r, const char* szPath)
{
    DWORD nStored = r.TakeCount(m->nStoredMaterials, MESH_MATERIAL_FILE_SIZE);
    m->nStoredMaterials = nStored;
    tagMESHMATERIAL* pStored = nullptr;
    if (!AllocMeshArray(pStored, nStored))
        return false;
    DWORD u = 0;
    for (DWORD i = 0; i < nStored; ++i) {
        // The record is given u, the next free merged index, and keeps it unless an earlier record
        // compares equal.
        ReadMeshMaterial(&pStored[i], r, u);
        for (DWORD j = 0; j < i; ++j)
            if (CompareMeshMaterials(pStored[i], pStored[j], true)) {
                pStored[i].dwWord = pStored[j].dwWord;
                break;
            }
        // Only a material that kept the new index uses it up; a duplicate has taken a lower one
        // and leaves u for the next record.
        if (pStored[i].dwWord == u)
            ++u;
    }
    bool ok = AllocMeshArray(m->pMaterials, u);
    if (ok) {
        // Duplicates write to the same slot, so the last of several equal records is the one that
        // stays.
        for (DWORD i = 0; i < nStored; ++i)
            m->pMaterials[pStored[i].dwWord] = pStored[i];
        m->nMaterials = u;
        if (pLog)
            pLog->Print(LOG_MESSAGE, "  %s: Remapped materials %d -> %d (saved %d bytes)", szPath, (int)nStored,
                        (int)u, LogBytes((uint64_t)(nStored - u) * kMaterialRecordSize));
    }
    // The groups name stored materials: through their words to the merged ones.
    if (ok) {
        DWORD nGroups = r.TakeCount(m->nGroups, kGroupFileSize);
        m->nGroups = nGroups;
        ok = AllocMeshArray(m->pGroups, nGroups);
        for (DWORD i = 0; ok && i < nGroups; ++i) {
            tagMSHGROUP& g = m->pGroups[i];
            DWORD dwIndex = 0;
            r.ReadU32(dwIndex);
            r.ReadU32(g.nPrimitives);
            r.ReadU32(g.nCountTriangles);
            r.ReadU32(g.dwMode);
            r.ReadU32(g.dwReserved[0]);
            r.ReadU32(g.dwReserved[1]);
            r.ReadU32(g.dwFirstIndex);
            r.ReadU32(g.dwReserved2);
            // An index beyond the stored materials gives a null material, which GroupFits rejects
            // and the update and draw loops skip.
            g.pMaterial = dwIndex < nStored ? &m->pMaterials[pStored[dwIndex].dwWord] : nullptr;
        }
    }
    FreeMemory(pStored);
    return ok;
}

// Counts the node records that fit and how many of them are animated.
bool ScanNodes(tagMSHMODEL* m, CMemReader& r, const char* szPath)
{
    // The scan only looks ahead: the cursor is put back at the end so that ReadNodes can read the
    // same records.
    uint64_t at = r.qwCursor;
    DWORD nFit = 0, nAnimated = 0;
    const uint64_t qwFrames = (uint64_t)m->nFramesPerNode * 64;
    while (nFit < m->nNodes) {
        DWORD dwFlags = 0;
        if (!r.ReadU32(dwFlags))
            break;
        // Steps back over the flags just peeked at, since the record size counts from the start of
        // the record.
        r.qwCursor -= 4;
        // An animated node's matrices follow its record directly, 64 bytes each: with 10 frames
        // per node it takes 352 + 640 = 992 bytes, a static one 352.
        uint64_t qwSize = kNodeFileSize + ((dwFlags & MSH_ANIMATED) ? qwFrames : 0);
        if (qwSize > r.Remaining())
            break;
        if (dwFlags & MSH_ANIMATED) {
            if (++nAnimated > m->nAnimated) {
                LogMeshFault(szPath, "more animated nodes than the header counts, node", nFit);
                return false;
            }
            // Later code relies on this: InitMshNodes reads pFrames[0] without a test, and the
            // frame time is a divisor in InterpolateMshNode. The negated comparison also rejects
            // NaN.
            if (!m->nFramesPerNode || !(m->Header.fFrameTime > 0)) {
                LogMeshFault(szPath, "animated node without frames, node", nFit);
                return false;
            }
        }
        r.qwCursor += qwSize;
        ++nFit;
    }
    r.qwCursor = at;
    if (r.bCut)
        nFit = 0;
    else if (nFit < m->nNodes)
        r.bCut = 1;
    // From here both counts describe the nodes that really fit, so ReadNodes can size the node
    // array and the shared frame block exactly.
    m->nNodes = nFit;
    m->nAnimated = nAnimated;
    return true;
}

// All animated nodes share one frame block, handed out in file order: with 10 frames per node the
// first gets matrices 0 to 9, the second 10 to 19. The block is freed as a whole, never through a
// node's pFrames.
bool ReadNodes(tagMSHMODEL* m, CMemReader& r)
{
    if (!AllocMeshArray(m->pNodes, m->nNodes) ||
        !AllocMeshArray(m->pFrameBlock, (uint64_t)m->nAnimated * m->nFramesPerNode))
        return false;
    uint64_t qwFrame = 0;
    for (DWORD i = 0; i < m->nNodes; ++i) {
        tagMSHNODE& n = m->pNodes[i];
        ReadNodeHeader(n, r);
        if (n.dwFlags & MSH_ANIMATED) {
            n.pFrames = &m->pFrameBlock[qwFrame];
            r.ReadMatrices(n.pFrames, m->nFramesPerNode);
            qwFrame += m->nFramesPerNode;
        }
        n.pNext = i + 1 < m->nNodes ? &m->pNodes[i + 1] : nullptr;
    }
    return true;
}

// Checks that a group has a material, stays inside its node's index range and refers only to that
// node's vertices. Needs dwFirstIndexWord, so it can run only after ReadGeometry has given out the
// ranges.
bool GroupFits(const tagMSHMODEL* m, const tagMSHNODE& n, const tagMSHGROUP& g)
{
    if (!g.pMaterial)
        return false;
    uint64_t drawn = MeshIndicesDrawn(g.dwMode, g.nPrimitives);
    // The sum is made in 64 bits and cannot wrap. With dwFirstIndex 90 and 30 indices drawn, the
    // node needs at least 120 indices.
    if (!drawn || g.dwFirstIndex + drawn > n.nIndices)
        return false;
    const WORD* p = m->pIndexData + n.dwFirstIndexWord + g.dwFirstIndex;
    for (uint64_t i = 0; i < drawn; ++i)
        if (p[i] >= n.nVertices)
            return false;
    return true;
}

// Reads vertices, then indices, then the optional collision copy. Nodes store no offsets of their
// own: each range starts where the previous node's counts end, so node order matters.
bool ReadGeometry(tagMSHMODEL* m, CMemReader& r, const char* szPath)
{
    m->nVertices = r.TakeCount(m->nVertices, m->dwStride);
    if (!AllocMeshArray(m->pVertexData, (uint64_t)m->nVertices * m->dwStride))
        return false;
    r.ReadBytes(m->pVertexData, (uint64_t)m->nVertices * m->dwStride);

    uint64_t qwIndices = 0;
    for (DWORD i = 0; i < m->nNodes; ++i)
        qwIndices += m->pNodes[i].nIndices;
    // The sum of many 32-bit counts can pass 32 bits; it is held at the maximum before TakeCount
    // compares it with the data.
    DWORD nWords = (DWORD)(qwIndices < 0xFFFFFFFFu ? qwIndices : 0xFFFFFFFFu);
    m->nIndexWords = r.TakeCount(nWords, 2);
    if (!AllocMeshArray(m->pIndexData, m->nIndexWords))
        return false;
    for (DWORD i = 0; i < m->nIndexWords; ++i)
        r.ReadU16(m->pIndexData[i]);

    uint64_t qwVertex = 0, qwIndex = 0;
    for (DWORD i = 0; i < m->nNodes; ++i) {
        tagMSHNODE& n = m->pNodes[i];
        bool bVertices = qwVertex + n.nVertices <= m->nVertices;
        bool bIndices = qwIndex + n.nIndices <= m->nIndexWords;
        bool bGroups = (uint64_t)n.dwFirstGroup + n.nGroups <= m->nGroups;
        // A range that does not fit gets offset 0, which is a placeholder only: bGroupsValid is
        // then 0 and keeps the node from being drawn.
        n.dwVertexOffset = bVertices ? (DWORD)(qwVertex * m->dwStride) : 0;
        n.dwFirstIndexWord = bIndices ? (DWORD)qwIndex : 0;
        n.bGroupsValid = bVertices && bIndices && bGroups;
        if (!n.bGroupsValid && n.nGroups)
            LogMeshFault(szPath, "node ranges outside the data, its groups draw nothing, node", i);
        if (bVertices && n.nVertices) {
            BYTE* v = m->pVertexData + n.dwVertexOffset;
            for (DWORD k = 0; k < n.nVertices; ++k, v += m->dwStride) {
                // Swaps the first and third colour bytes into the order in which BindNode hands
                // them to GL. Node ranges do not overlap, so no vertex is swapped twice.
                BYTE b = v[12];
                v[12] = v[14];
                v[14] = b;
            }
        }
        // The sums advance even for a node that did not fit, so that every node's range is judged
        // at its place in the data.
        qwVertex += n.nVertices;
        qwIndex += n.nIndices;
    }
    // Each group checked once, against the nodes that use it.
    for (DWORD i = 0; i < m->nNodes; ++i) {
        tagMSHNODE& n = m->pNodes[i];
        if (!n.bGroupsValid)
            continue;
        // The end of the range cannot wrap, because bGroupsValid already proved in 64 bits that it
        // lies within nGroups.
        for (DWORD k = n.dwFirstGroup; k < n.dwFirstGroup + n.nGroups; ++k)
            if (!GroupFits(m, n, m->pGroups[k])) {
                LogMeshFault(szPath, "group outside its node's indices draws nothing, group", k);
                // The group itself is switched off, so it is off for every node that shares it.
                m->pGroups[k].dwMode = 0;
            }
    }

    // The collision data comes last, so leaving it unread shifts nothing that is read later.
    if (!bCollisionEnabled)
        return true;
    DWORD nPositions = r.TakeCount(m->nVertices, 12);
    if (!AllocMeshArray(m->pCollisionVertices, (uint64_t)nPositions * 3))
        return false;
    for (uint64_t i = 0; i < (uint64_t)nPositions * 3; ++i)
        r.ReadF32(m->pCollisionVertices[i]);
    m->nCollisionIndices = r.TakeCount(m->nCollisionIndices, 4);
    if (!AllocMeshArray(m->pCollisionIndices, m->nCollisionIndices))
        return false;
    for (DWORD i = 0; i < m->nCollisionIndices; ++i)
        r.ReadU32(m->pCollisionIndices[i]);
    // Collision ranges follow the same running counts but are checked against their own arrays, so
    // a node can be drawable and still have no collision data.
    qwVertex = qwIndex = 0;
    for (DWORD i = 0; i < m->nNodes; ++i) {
        tagMSHNODE& n = m->pNodes[i];
        if (qwVertex + n.nVertices <= nPositions && qwIndex + n.nIndices <= m->nCollisionIndices &&
            m->pCollisionVertices && m->pCollisionIndices) {
            n.pCollisionVertices = m->pCollisionVertices + qwVertex * 3;
            n.pCollisionIndices = m->pCollisionIndices + qwIndex;
        }
        qwVertex += n.nVertices;
        qwIndex += n.nIndices;
    }
    return true;
}

// Gives each node a matrix, bounds and centre before the first update. Static nodes take the model
// matrix here and keep it, since UpdateMshModel rebuilds only animated ones.
void InitMshNodes(tagMSHMODEL* m)
{
    m->Header.fScale = 1.0f;
    ComposeMatrixTurned(m->mModel, {0, 0, 0}, {0, 0, 0}, 1, 1, 1);
    for (tagMSHNODE* n = m->pNodes; n; n = n->pNext) {
        const bool bLocator = (n->dwFlags & MSH_LOCATOR) && !n->nVertices;
        if (n->dwFlags & MSH_ANIMATED) {
            n->fClockEnd = m->Header.fAnimEnd;
            MultiplyMatrix(m->mModel, n->pFrames[0], n->mMatrix);
        } else if (bLocator) {
            MultiplyMatrix(m->mModel, n->mMatrix, n->mMatrix);
        } else {
            n->mMatrix = m->mModel;
        }
        // Radii are computed only here; the later callers pass 0 and refresh just the centre.
        UpdateMshNodeBounds(m, n, 1);
        // A locator has no vertices to enclose, so its centre is the translation of its matrix and
        // not the middle of its corners.
        if (bLocator)
            n->vCenter = {n->mMatrix.m[12], n->mMatrix.m[13], n->mMatrix.m[14], n->vCenter.w};
        // With several water nodes the last one becomes pWater. Its centre height serves as the
        // starting phase of the wave, so surfaces at different heights need not move in step.
        if (n->dwFlags & MSH_WATER) {
            m->Header.dwFlags |= MESH_PASS2;
            m->pWater = n;
            m->fWaterPhase = n->vCenter.y;
        }
    }
}

// Each material gets a static and an animated queue with room for nGroups entries. With 8-byte
// pointers, 10 materials and 40 groups take 10 * 40 * 2 * 8 = 6400 bytes.
bool AllocQueues(tagMSHMODEL* m)
{
    for (DWORD i = 0; i < m->nMaterials; ++i) {
        tagMESHMATERIAL& mat = m->pMaterials[i];
        if (!AllocMeshArray(mat.ppStatic, m->nGroups) || !AllocMeshArray(mat.ppAnimated, m->nGroups))
            return false;
    }
    return true;
}

// Adds a node once per material. Comparing with the last entry is enough because UpdateMshModel
// finishes one node's groups before the next: groups with materials A, B, A find the node still
// last in A's queue. A second entry would draw all its groups of that material twice.
void Append(tagMSHNODE** ppQueue, DWORD& nCount, DWORD nCapacity, tagMSHNODE* n)
{
    if (!ppQueue || nCount >= nCapacity || (nCount && ppQueue[nCount - 1] == n))
        return;
    ppQueue[nCount++] = n;
}

// ---- drawing ----------------------------------------------------------------------

struct DrawScope {
    // Holds the GL state for one drawing pass and undoes it on scope exit. The front face is saved
    // before anything is drawn, as the batches receive it and the destructor restores it.
    explicit DrawScope(const tagMSHMODEL* m) : dwFrontFace(RenderState.dwFrontFace)
    {
        PushLighting(0);
        EnableVertexAttribs(VTX_ATTR_POSITION | VTX_ATTR_COLOR0 | VTX_ATTR_TEXCOORD0, 0);
        glBindBuffer(GL_ARRAY_BUFFER, m->dwVBO);
    }
    ~DrawScope()
    {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        PopLighting();
        RestoreMeshFrontFace(dwFrontFace);
    }
    DWORD dwFrontFace;
};

// Indices count from the node's own first vertex, and ES 2.0 has no base vertex for indexed draws,
// so the attribute offsets are shifted instead. The model's vertex buffer must already be bound,
// as DrawScope does, or GL would take the offsets as memory addresses.
void BindNode(const tagMSHMODEL* m, const tagMSHNODE* n, bool bColours)
{
    auto at = [&](DWORD dwOffset) { return reinterpret_cast<const void*>((uintptr_t)n->dwVertexOffset + dwOffset); };
    glVertexAttribPointer(VTX_LOC_POSITION, 3, GL_FLOAT, GL_FALSE, m->dwStride, at(0));
    // Skipped when the caller supplies one constant colour in place of the vertex colours.
    if (bColours)
        glVertexAttribPointer(VTX_LOC_COLOR0, 4, GL_UNSIGNED_BYTE, GL_TRUE, m->dwStride, at(12));
    glVertexAttribPointer(VTX_LOC_TEXCOORD0, 2, GL_FLOAT, GL_FALSE, m->dwStride, at(16));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, n->dwIBO);
}

// The node's groups: of one material, or those whose material has the mask
// bits, or all (null material, mask 0).
void DrawMshNodeGroups(const tagMSHMODEL* m, const tagMSHNODE* n, const tagMESHMATERIAL* pMaterial, DWORD dwMask,
                       DWORD dwFrontFace, bool bColours = true)
{
    if (!n->bGroupsValid || !n->dwIBO)
        return;
    BindNode(m, n, bColours);
    for (DWORD k = n->dwFirstGroup; k < n->dwFirstGroup + n->nGroups; ++k) {
        const tagMSHGROUP& g = m->pGroups[k];
        if (!g.pMaterial || (pMaterial && g.pMaterial != pMaterial) || (dwMask && !(g.pMaterial->dwFlags & dwMask)))
            continue;
        DrawMeshBatch(g.pMaterial, g.dwMode, g.nPrimitives, g.dwFirstIndex, g.nCountTriangles, dwFrontFace);
    }
}

void DrawQueued(const tagMSHMODEL* m, const tagMESHMATERIAL& mat, tagMSHNODE* const* ppQueue, DWORD nCount,
                bool bAnimated, DWORD dwFrontFace)
{
    for (DWORD i = 0; i < nCount; ++i) {
        const tagMSHNODE* n = ppQueue[i];
        // Static nodes set no matrix and rely on the model matrix set by DrawPassMaterials.
        if (bAnimated)
            SetWorldMatrix(n->mMatrix);
        const bool bCtrl = (n->dwFlags & MSH_LIGHT_CTRL2) != 0;
        if (bCtrl)
            UploadLightCtrl(0.0f, 2.0f);
        DrawMshNodeGroups(m, n, &mat, 0, dwFrontFace);
        // Put back at once, so that the next node without the flag is not drawn with the changed
        // value.
        if (bCtrl)
            UploadLightCtrl(0.0f, 1.0f);
    }
}

void DrawPassMaterials(tagMSHMODEL* m, bool (*pfnWanted)(DWORD))
{
    if (!m || !m->dwVBO)
        return;
    DrawScope scope(m);
    SetWorldMatrix(m->mModel);
    for (DWORD i = 0; i < m->nMaterials; ++i)
        if (pfnWanted(m->pMaterials[i].dwFlags))
            DrawQueued(m, m->pMaterials[i], m->pMaterials[i].ppStatic, m->pMaterials[i].nStatic, false,
                       scope.dwFrontFace);
    // A separate loop, run after all static queues: animated nodes replace the world matrix, and a
    // static node drawn after one would appear at that node's place.
    for (DWORD i = 0; i < m->nMaterials; ++i)
        if (pfnWanted(m->pMaterials[i].dwFlags))
            DrawQueued(m, m->pMaterials[i], m->pMaterials[i].ppAnimated, m->pMaterials[i].nAnimated, true,
                       scope.dwFrontFace);
}

// Walks the node list instead of the queues, so groups come in node order and not sorted by
// material. It uses the visibility left by the last test and leaves water to DrawMshWater.
void DrawAllNodes(tagMSHMODEL* m, DWORD dwMask)
{
    if (!m || !m->dwVBO)
        return;
    DrawScope scope(m);
    for (tagMSHNODE* n = m->pNodes; n; n = n->pNext) {
        if (n->iVisibility == -1 || (n->dwFlags & MSH_WATER))
            continue;
        SetWorldMatrix(n->mMatrix);
        DrawMshNodeGroups(m, n, nullptr, dwMask, scope.dwFrontFace);
    }
}

// Steps the shared water texture at most once per 7 ticks, however many models call it. With 3
// textures, index 2 and 7 ticks gone, (2 + 1) % 3 goes back to 0.
void AdvanceWaterAnimation()
{
    if (!pTimer || !pSky)
        return;
    DWORD now = pTimer->dwTick;
    // When the clock has gone back, the unsigned difference below would wrap to a huge number and
    // step at once; counting from 0 avoids that.
    if (now < dwWaterTick)
        dwWaterTick = 0;
    if (now - dwWaterTick >= 7) {
        int n = pSky->nWaterTextures > 0 ? pSky->nWaterTextures : 1;
        iWaterTexture = (iWaterTexture + 1) % n;
        dwWaterTick = now;
    }
}

} // namespace

// Builds the model without creating GL buffers. Any failing stage frees the partly built model,
// which is why FreeMshModel tests for arrays not yet allocated.
tagMSHMODEL* ParseMshModel(const void* pData, uint64_t qwSize, const char* szPath)
{
    CMemReader r;
    r.Attach(pData, qwSize, 0);
    tagMSHMODEL* m = nullptr;
    if (!AllocMeshArray(m, 1))
        return nullptr;
    SetIdentityMatrix(m->mModel);
    bool ok = ReadHeader(m, r);
    // Position, colour and texture coordinates fill bytes 0 to 23 of a vertex, so 24 is the least
    // that the colour swap and BindNode can work with.
    if (m->dwStride != 24 && m->dwStride != 32) {
        LogMeshFault(szPath, "vertex stride not 24 or 32:", m->dwStride);
        ok = false;
    }
    // The order is fixed by the data and by need: groups need the merged materials, ReadNodes the
    // counts from ScanNodes, geometry the nodes' counts, and the queues the final nGroups.
    ok = ok && ReadMaterials(m, r, szPath) && ScanNodes(m, r, szPath) && ReadNodes(m, r) &&
         ReadGeometry(m, r, szPath) && AllocQueues(m);
    if (!ok) {
        FreeMshModel(m);
        return nullptr;
    }
    InitMshNodes(m);
    if (pLog)
        pLog->Print(LOG_MESSAGE, "  %s: Allocated %d bytes for render queues", szPath,
                    LogBytes((uint64_t)m->nMaterials * m->nGroups * 2 * sizeof(void*)));
    return m;
}

tagMSHMODEL* LoadMshModel(const char* szPath)
{
    DWORD dwLength = 0;
    void* pImage = pFile ? pFile->Load(szPath, &dwLength) : nullptr;
    if (!pImage)
        return nullptr;
    tagMSHMODEL* m = ParseMshModel(pImage, dwLength, szPath);
    FreeMemory(pImage);
    if (!m)
        return nullptr;
    LoadMeshTextures(m->pMaterials, m->nMaterials, szPath);

    GLuint vbo = 0;
    glGenBuffers(1, &vbo);
    m->dwVBO = vbo;
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)m->nVertices * m->dwStride, m->pVertexData, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (tagMSHNODE* n = m->pNodes; n; n = n->pNext) {
        // Such a node keeps dwIBO at 0, which the draw functions take as nothing to draw.
        if (!n->nIndices || (uint64_t)n->dwFirstIndexWord + n->nIndices > m->nIndexWords)
            continue;
        GLuint ibo = 0;
        glGenBuffers(1, &ibo);
        n->dwIBO = ibo;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)n->nIndices * 2, m->pIndexData + n->dwFirstIndexWord,
                     GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // glBufferData has copied the data, so the CPU side can go. The pointers are cleared because
    // FreeMshModel passes them to FreeMemory as well.
    FreeMemory(m->pVertexData);
    FreeMemory(m->pIndexData);
    m->pVertexData = nullptr;
    m->pIndexData = nullptr;

    // Has to come before the count below, which looks at the pCollisionModel of each node.
    if (bCollisionEnabled && pCollisionManager)
        m->pCollision = pCollisionManager->AddMesh(szPath, m);
    DWORD nCollide = 0;
    for (tagMSHNODE* n = m->pNodes; n; n = n->pNext)
        nCollide += n->pCollisionModel && !(n->dwFlags & MSH_NO_COLLISION);
    // Both loops use the same condition, so the list fits exactly. If the allocation fails,
    // nCollisionNodes stays 0 and the model is still returned.
    if (nCollide && AllocMeshArray(m->ppCollisionNodes, nCollide)) {
        for (tagMSHNODE* n = m->pNodes; n; n = n->pNext)
            if (n->pCollisionModel && !(n->dwFlags & MSH_NO_COLLISION))
                m->ppCollisionNodes[m->nCollisionNodes++] = n;
    }
    return m;
}

// Also takes a model that ParseMshModel gave up on. The collision manager is told first, while the
// vertices, indices and nodes still exist.
void FreeMshModel(tagMSHMODEL* m)
{
    if (!m)
        return;
    if (m->pCollision && pCollisionManager)
        pCollisionManager->RemoveMesh(m->pCollision);
    FreeMemory(m->ppCollisionNodes);
    // The queues hang off the materials, so they go before the material array.
    for (DWORD i = 0; m->pMaterials && i < m->nMaterials; ++i) {
        FreeMemory(m->pMaterials[i].ppStatic);
        FreeMemory(m->pMaterials[i].ppAnimated);
    }
    ReleaseMeshTextures(m->pMaterials, m->nMaterials);
    FreeMemory(m->pCollisionVertices);
    FreeMemory(m->pCollisionIndices);
    // The null test matters: nNodes comes from the header, so it can be nonzero before the node
    // array exists.
    for (DWORD i = 0; m->pNodes && i < m->nNodes; ++i) {
        GLuint ibo = m->pNodes[i].dwIBO;
        if (ibo)
            glDeleteBuffers(1, &ibo);
    }
    if (m->dwVBO) {
        GLuint vbo = m->dwVBO;
        glDeleteBuffers(1, &vbo);
    }
    for (void* p : {(void*)m->pNodes, (void*)m->pFrameBlock, (void*)m->pGroups, (void*)m->pMaterials,
                    (void*)m->pVertexData, (void*)m->pIndexData})
        FreeMemory(p);
    FreeMemory(m);
}

// ---- per-frame ---------------------------------------------------------------------

void InterpolateMshNode(const tagMSHMODEL* m, const tagMSHNODE* n, float fTime, tagMATRIX& out)
{
    const float ft = m->Header.fFrameTime;
    int b = MeshFrameIndex(fTime, ft, m->nFramesPerNode);
    if (b < 0 || !n->pFrames) {
        SetIdentityMatrix(out);
        return;
    }
    int next = (b + 1) % (int)m->nFramesPerNode;
    double q = (double)fTime / ft;
    float f = std::isfinite(q) ? (float)(q - std::floor(q)) : 0.0f;
    const tagMATRIX& A = n->pFrames[b];
    const tagMATRIX& B = n->pFrames[next];
    // Rotation is blended only with MSH_SLERP, through unit quaternions, which carry no scale.
    // Otherwise it stays that of the earlier frame and only the translation below moves smoothly.
    if (n->dwFlags & MSH_SLERP) {
        tagQUATERNION qa, qb, qr;
        MakeQuatFromMatrix(qa, A);
        MakeQuatFromMatrix(qb, B);
        SlerpQuat(qr, qa, qb, f);
        NormalizeQuat(qr);
        MakeMatrixFromQuat(out, qr);
    } else {
        out = A;
    }
    for (int i = 12; i < 15; ++i)
        out.m[i] = A.m[i] + (B.m[i] - A.m[i]) * f;
}

const tagMATRIX& GetMshNodeFrame(const tagMSHMODEL* m, const tagMSHNODE* n, float fTime)
{
    if ((n->dwFlags & MSH_ANIMATED) && n->pFrames) {
        int b = MeshFrameIndex(fTime, m->Header.fFrameTime, m->nFramesPerNode);
        if (b >= 0)
            return n->pFrames[b];
    }
    return n->mMatrix;
}

// Corners 0 and 4 are opposite, so their midpoint is the centre under any rotation. Transformed to
// (0,0,0) and (4,2,4) they give half = (2,1,2), centre (2,1,2), squared radius 9 and radius 3. The
// centre's w is left as it was.
void UpdateMshNodeBounds(tagMSHMODEL*, tagMSHNODE* n, DWORD bRadius)
{
    tagVECTOR3 a, b;
    TransformPoint(n->Corners[0], a, n->mMatrix);
    TransformPoint(n->Corners[4], b, n->mMatrix);
    tagVECTOR3 half{(b.x - a.x) / 2, (b.y - a.y) / 2, (b.z - a.z) / 2};
    n->vCenter = {a.x + half.x, a.y + half.y, a.z + half.z, n->vCenter.w};
    if (bRadius) {
        n->fRadiusSquared = DotVec3(half, half);
        n->fRadius = std::sqrt(n->fRadiusSquared);
    }
}

int TestMshNodeVisibility(tagMSHNODE* n, const tagMATRIX& mMatrix)
{
    n->iVisibility = (n->dwFlags & MSH_NEVER_VISIBLE) ? -1 : TestMeshCorners(n->Corners, mMatrix);
    return n->iVisibility;
}

// Expects AdvanceMshClock to move the clocks: it reads each node's fClock and ignores the time
// argument. mWorld reaches only animated nodes that are not placed from outside.
void UpdateMshModel(tagMSHMODEL* m, float, const tagMATRIX& mWorld)
{
    if (!m)
        return;
    // Only the counts are reset; the queue memory from load is used again every frame.
    for (DWORD i = 0; i < m->nMaterials; ++i)
        m->pMaterials[i].nStatic = m->pMaterials[i].nAnimated = 0;
    for (tagMSHNODE* n = m->pNodes; n; n = n->pNext) {
        const bool bAnimated = (n->dwFlags & MSH_ANIMATED) != 0;
        if (bAnimated && !(n->dwFlags & MSH_PLACED)) {
            tagMATRIX local;
            if (n->dwFlags & (MSH_SLERP | MSH_LERP))
                InterpolateMshNode(m, n, n->fClock, local);
            else
                local = GetMshNodeFrame(m, n, n->fClock);
            MultiplyMatrix(mWorld, local, n->mMatrix);
            UpdateMshNodeBounds(m, n, 0);
        }
        // Placed nodes are tested too, with the matrix last given to them. One moved after this
        // update is drawn at its new place but was queued by its old one.
        if (TestMshNodeVisibility(n, n->mMatrix) == -1 || (n->dwFlags & MSH_WATER) || !n->bGroupsValid)
            continue;
        for (DWORD k = n->dwFirstGroup; k < n->dwFirstGroup + n->nGroups; ++k) {
            tagMESHMATERIAL* mat = m->pGroups[k].pMaterial;
            if (!mat)
                continue;
            if (bAnimated)
                Append(mat->ppAnimated, mat->nAnimated, m->nGroups, n);
            else
                Append(mat->ppStatic, mat->nStatic, m->nGroups, n);
        }
    }
    // Wrapped at a full turn, which leaves the sine unchanged and keeps the phase small enough to
    // stay precise.
    m->fWaterPhase = (float)std::fmod(m->fWaterPhase + fFI * 0.1, 6.2831854820251465);
}

// Moves only nodes marked to play once or to loop; without either flag the clock stands still and
// the node holds its pose.
void AdvanceMshClock(tagMSHMODEL* m)
{
    if (!m)
        return;
    for (tagMSHNODE* n = m->pNodes; n; n = n->pNext) {
        if (!(n->dwFlags & MSH_ANIMATED) || (n->dwFlags & MSH_PLACED) || !(n->dwFlags & (MSH_PLAY_ONCE | MSH_LOOP)))
            continue;
        // Written as a negation so that a NaN end is caught as well; it also keeps zero out of the
        // fmod below.
        if (!(n->fClockEnd > 0)) {
            n->fClock = 0;
            continue;
        }
        n->fClock += m->Header.fFrameTime * fFI;
        if (!(n->fClock >= n->fClockEnd))
            continue;
        // Tested before looping, so a node with both flags stops at its end once, loses
        // MSH_PLAY_ONCE and loops from then on. A looping clock keeps the overshoot: 3.5 with an
        // end of 3 becomes 0.5.
        if (n->dwFlags & MSH_PLAY_ONCE) {
            n->fClock = n->fClockEnd;
            n->dwFlags = (n->dwFlags & ~MSH_PLAY_ONCE) | MSH_ENDED;
        } else {
            n->fClock = std::fmod(n->fClock, n->fClockEnd);
        }
    }
}

// The draw functions share one parameter list but use only the model; matrices and visibility come
// from the last update or placement.
void DrawMshModel(tagMSHMODEL* m, float, const tagMATRIX&, DWORD, DWORD) { DrawAllNodes(m, 0); }

void DrawMshSecondary(tagMSHMODEL* m, float, const tagMATRIX&, DWORD, DWORD) { DrawAllNodes(m, MAT_PASS1); }

void DrawMshPass0(tagMSHMODEL* m, float, const tagMATRIX&, DWORD, DWORD)
{
    DrawPassMaterials(m, [](DWORD f) { return MaterialInPass(f, 0); });
}

void DrawMshPass1(tagMSHMODEL* m, float, const tagMATRIX&, DWORD, DWORD)
{
    DrawPassMaterials(m, [](DWORD f) { return (f & MAT_PASS1) != 0; });
}

// Draws the water node with the sky's current texture and a bobbing height, in a render state that
// is put back afterwards.
void DrawMshWater(tagMSHMODEL* m, float, const tagMATRIX&, DWORD, DWORD)
{
    tagMSHNODE* w = m ? m->pWater : nullptr;
    if (w && w->iVisibility != -1 && m->dwVBO) {
        DrawScope scope(m);
        const bool bColours = m->dwWaterColor == 0;
        if (!bColours) {
            // GL uses the constant colour only while the colour array is disabled, so the
            // attributes are enabled again without it.
            EnableVertexAttribs(VTX_ATTR_POSITION | VTX_ATTR_TEXCOORD0, 0);
            glVertexAttrib4f(VTX_LOC_COLOR0, ColorChannel(m->dwWaterColor, 0), ColorChannel(m->dwWaterColor, 1),
                             ColorChannel(m->dwWaterColor, 2), ColorChannel(m->dwWaterColor, 3));
        }
        tagRENDERSTATE saved, state;
        GetRenderState(&saved);
        state = saved;
        state.dwDrawMode = 1;
        state.bDepthWrite = 0;
        SetRenderState(&state);
        // Sets the height instead of adding to it, so the offset cannot build up: it stays between
        // -0.1 and 0.1, reaching 0.1 at a phase of a quarter turn.
        w->mMatrix.m[13] = std::sin(m->fWaterPhase) * 0.1f;
        SetWorldMatrix(w->mMatrix);
        tagITEXINFO* pTexture = nullptr;
        if (pSky && iWaterTexture >= 0 && iWaterTexture < CSky::MAX_WATER_TEXTURES)
            pTexture = pSky->pWaterTextures[iWaterTexture];
        if (w->bGroupsValid && w->dwIBO) {
            BindNode(m, w, bColours);
            for (DWORD k = w->dwFirstGroup; k < w->dwFirstGroup + w->nGroups; ++k) {
                const tagMSHGROUP& g = m->pGroups[k];
                if (!g.pMaterial)
                    continue;
                // A copy, because the material may be shared with other groups and must keep its
                // own texture.
                tagMESHMATERIAL mat = *g.pMaterial;
                mat.pTexture = pTexture;
                DrawMeshBatch(&mat, g.dwMode, g.nPrimitives, g.dwFirstIndex, g.nCountTriangles, scope.dwFrontFace);
            }
        }
        SetRenderState(&saved);
    }
    // Outside the test above, so the texture steps on even when this model has no water or its
    // water is out of view.
    AdvanceWaterAnimation();
}

int TestMshVisibility(tagMSHMODEL* m, const tagMATRIX& mWorld)
{
    return m ? TestMeshCorners(m->Corners, mWorld) : -1;
}

// ---- nodes placed from outside -------------------------------------------------------

void SetMshNodeMatrix(tagMSHMODEL* m, tagMSHNODE* n, const tagMATRIX& mWorld)
{
    if (!(n->dwFlags & MSH_PLACED))
        return;
    // Taken by value: for a node without frames the reference is to n->mMatrix itself, the matrix
    // written on the next line.
    tagMATRIX frame = GetMshNodeFrame(m, n, n->fClock);
    MultiplyMatrix(mWorld, frame, n->mMatrix);
    UpdateMshNodeBounds(m, n, 0);
    TestMshNodeVisibility(n, n->mMatrix);
}

// Places a node by world matrix, with an optional extra rotation applied between world and frame,
// and an optional position that replaces where the matrices put it.
void PlaceMshNode(tagMSHMODEL* m, tagMSHNODE* n, const tagMATRIX& mWorld, const tagVECTOR3* pPosition,
                  const tagVECTOR3* pRotation)
{
    if (!(n->dwFlags & MSH_PLACED))
        return;
    tagMATRIX frame = GetMshNodeFrame(m, n, n->fClock);
    if (pRotation) {
        tagMATRIX R, WR;
        ComposeMatrixTurned(R, {0, 0, 0}, *pRotation, 1, 1, 1);
        MultiplyMatrix(mWorld, R, WR);
        MultiplyMatrix(WR, frame, n->mMatrix);
    } else {
        MultiplyMatrix(mWorld, frame, n->mMatrix);
    }
    // Needed before the shift, which measures from the fresh centre.
    UpdateMshNodeBounds(m, n, 0);
    if (pPosition) {
        tagVECTOR3 a, b;
        TransformPoint(n->Corners[0], a, n->mMatrix);
        TransformPoint(n->Corners[4], b, n->mMatrix);
        float fHalfHeight = std::fabs(b.y - a.y) / 2;
        n->mMatrix.m[12] += pPosition->x - n->vCenter.x;
        // Puts the lower of the two corners, not the centre, at the given height. Corner heights 2
        // and 6 have centre 4 and half height 2; for y = 10 the shift is 10 - 4 + 2 = 8, and the
        // corners end at 10 and 14.
        n->mMatrix.m[13] += pPosition->y - n->vCenter.y + fHalfHeight;
        n->mMatrix.m[14] += pPosition->z - n->vCenter.z;
        UpdateMshNodeBounds(m, n, 0);
    }
    TestMshNodeVisibility(n, n->mMatrix);
}

// Undoes what playback did to the flags, so MSH_ENDED goes and MSH_PLAY_ONCE returns if it was
// loaded. The clocks are not touched, so replaying from the start also needs fClock set back.
void ResetMshNodeFlags(tagMSHMODEL* m)
{
    for (tagMSHNODE* n = m ? m->pNodes : nullptr; n; n = n->pNext)
        n->dwFlags = n->dwLoadFlags;
}
