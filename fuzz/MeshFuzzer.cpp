// Any bytes into one mesh loader's parse and CPU set-up (no GL): a model or
// null, and in a model every range the draws follow leads inside its tables.
// Built once per format; MESH_FUZZ_KIND picks it: '3' ".m3s", '2' ".m2s",
// '5' ".m5s", 'h' ".msh".
#include <cstddef>
#include <cstdint>

#include "M2sModel.h"
#include "M3sModel.h"
#include "M5sModel.h"
#include "MshModel.h"

namespace {

// Being volatile, this sink forces the compiler to keep the reads whose results are added to it.
volatile float fSink;

void Touch(const tagMATRIX& m) { fSink = fSink + m.m[0] + m.m[15]; }

// The table is a half-open range, so a pointer to pTable + nTable already traps, and with an empty
// table so does any other pointer. Only after that check is the material itself read.
void TouchMaterial(const tagMESHMATERIAL* pMaterial, const tagMESHMATERIAL* pTable, DWORD nTable)
{
    if (pMaterial < pTable || pMaterial >= pTable + nTable)
        __builtin_trap();
    fSink = fSink + (float)pMaterial->dwFlags;
}

void CheckBatches(const tagBATCHMODEL* m)
{
    for (DWORD i = 0; i < m->nBatches; ++i) {
        const tagM3SBATCH& b = m->pBatches[i];
        if (!b.bValid)
            continue;
        TouchMaterial(b.pMaterial, m->pMaterials, m->nMaterials);
        // The sum is made in 64 bits because a DWORD would wrap: first index 0xFFFFFFFF plus 3
        // drawn would give 2 and pass. A batch that ends exactly at nIndices is allowed.
        if ((uint64_t)b.dwFirstIndex + MeshIndicesDrawn(b.dwPrimitive, b.nDrawTriangles) > m->nIndices)
            __builtin_trap();
    }
    // The whole index table is checked, including entries that no valid batch draws.
    for (DWORD i = 0; i < m->nIndices; ++i)
        if (m->pIndices[i] >= m->nVertices)
            __builtin_trap();
}

void CheckNodes(const tagM3SNODE* pNodes, DWORD nNodes, DWORD nFrames, DWORD nRanges)
{
    DWORD n = 0;
    for (const tagM3SNODE* node = nNodes ? pNodes : nullptr; node; node = node->pNext, ++n) {
        // Counting the visits also catches a list that loops back on itself: with 3 nodes, a
        // fourth visit has n == 3 and traps instead of running forever.
        if (n >= nNodes)
            __builtin_trap();
        // The matrices are read before bValid is looked at, so even a node without a valid batch
        // range needs one matrix per frame.
        for (DWORD f = 0; f < nFrames; ++f)
            Touch(node->pMatrices[f]);
        if (node->bValid && (uint64_t)node->dwFirstBatch + node->nBatches > nRanges)
            __builtin_trap();
    }
}

void FuzzM3s(const uint8_t* data, size_t size)
{
    tagM3SMODEL* m = ParseM3sModel(data, size, "fuzz/m/t.m3s");
    if (!m)
        return;
    FixM3sAxes(m);
    // Checking after the axis step means that a range damaged by it is caught too.
    CheckBatches(m);
    CheckNodes(m->pNodes, m->nNodes, m->nFrames, m->nBatches);
    FreeM3sModel(m);
}

void FuzzM2s(const uint8_t* data, size_t size)
{
    tagM2SMODEL* m = ParseM2sModel(data, size, "fuzz/m/t.m2s");
    if (!m)
        return;
    FixM2sAxes(m);
    CheckBatches(m);
    FreeM2sModel(m);
}

void FuzzM5s(const uint8_t* data, size_t size)
{
    tagM5SMODEL* m = ParseM5sModel(data, size, "fuzz/m/t.m5s");
    if (!m)
        return;
    FixM5sAxes(m);
    for (DWORD i = 0; i < m->nParts; ++i) {
        const tagM5SPART& p = m->pParts[i];
        // The bone limit is tested ahead of bValid, so it holds for skipped parts as well.
        if (p.nBones > M5S_PART_BONES)
            __builtin_trap();
        if (!p.bValid)
            continue;
        TouchMaterial(p.pMaterial, m->pMaterials, m->nMaterials);
        if ((uint64_t)p.dwFirstIndex + MeshIndicesDrawn(p.dwPrimitive, p.nDrawTriangles) > m->nIndices)
            __builtin_trap();
    }
    // The product needs 64 bits: 65536 frames of 65536 bones would wrap to 0 in a DWORD and
    // nothing would be read.
    for (uint64_t i = 0; i < (uint64_t)m->nFrames * m->nBones; ++i)
        Touch(m->pBoneFrames[i]);
    for (DWORD i = 0; i < m->nBones; ++i)
        Touch(m->pBindMatrices[i]);
    // For this format the node ranges count parts, not batches.
    CheckNodes(m->pObjects, m->nObjects, m->nFrames, m->nParts);
    FreeM5sModel(m);
}

void FuzzMsh(const uint8_t* data, size_t size)
{
    tagMSHMODEL* m = ParseMshModel(data, size, "fuzz/m/t.msh");
    if (!m)
        return;
    tagMATRIX mWorld;
    SetIdentityMatrix(mWorld);
    // Two frames: queues emptied and refilled, clocks advanced in between.
    for (int i = 0; i < 2; ++i) {
        UpdateMshModel(m, 0, mWorld);
        AdvanceMshClock(m);
    }
    for (DWORD i = 0; i < m->nMaterials; ++i) {
        const tagMESHMATERIAL& mat = m->pMaterials[i];
        // Both counts are held against the number of groups before the loops below follow the
        // pointer lists.
        if (mat.nStatic > m->nGroups || mat.nAnimated > m->nGroups)
            __builtin_trap();
        for (DWORD k = 0; k < mat.nStatic; ++k)
            fSink = fSink + mat.ppStatic[k]->fClock;
        for (DWORD k = 0; k < mat.nAnimated; ++k)
            fSink = fSink + mat.ppAnimated[k]->fClock;
    }
    // A group may have no material, but one that is set must point into this model's table.
    for (DWORD i = 0; i < m->nGroups; ++i)
        if (m->pGroups[i].pMaterial)
            TouchMaterial(m->pGroups[i].pMaterial, m->pMaterials, m->nMaterials);
    for (const tagMSHNODE* n = m->pNodes; n; n = n->pNext) {
        // The frame is looked up at the node's clock as the two rounds above left it.
        Touch(GetMshNodeFrame(m, n, n->fClock));
        if (n->bGroupsValid && (uint64_t)n->dwFirstGroup + n->nGroups > m->nGroups)
            __builtin_trap();
    }
    ResetMshNodeFlags(m);
    FreeMshModel(m);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // MESH_FUZZ_KIND is fixed at build time. 'h' has no case of its own and arrives through
    // default, as would a mistyped kind.
    switch (MESH_FUZZ_KIND) {
    case '3': FuzzM3s(data, size); break;
    case '2': FuzzM2s(data, size); break;
    case '5': FuzzM5s(data, size); break;
    default: FuzzMsh(data, size); break;
    }
    return 0;
}
