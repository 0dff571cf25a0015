/*
 * Loads the geometry shared by two model formats, moves it into GL buffers and draws batches for
 * the current render pass. ReadBatchModel fills the record in file order, then UploadBatchModel
 * hands vertices and indices to GL. A draw runs BindBatchModel, DrawBatchRange, UnbindBatchModel.
 * FreeBatchModel gives up what the record holds.
 */
#include "BatchModel.h"

#include <GLES2/gl2.h>

#include "Actor.h"
#include "Memory.h"
#include "VertexBuffer.h"

namespace {

constexpr uint64_t kBatchFileSize = 32;
constexpr uint64_t kVertexFileSize = 32;

} // namespace

void ReadMeshBatch(tagM3SBATCH& b, CMemReader& r, tagMESHMATERIAL* pMaterials, DWORD nMaterials)
{
    DWORD dwIndex = 0;
    r.ReadU32(dwIndex);
    r.ReadU32(b.dwPrimitive);
    r.ReadU32(b.dwReserved[0]);
    r.ReadU32(b.dwReserved[1]);
    r.ReadU32(b.dwFirstIndex);
    r.ReadU32(b.nIndices);
    r.ReadU32(b.nDrawTriangles);
    r.ReadU32(b.nCountTriangles);
    b.pMaterial = dwIndex < nMaterials ? &pMaterials[dwIndex] : nullptr;
    // A list's stored triangle counts are replaced: 10 indices give 3 triangles and one index is
    // left over. A strip keeps the counts from the file.
    if (b.dwPrimitive == MESH_TRIANGLES)
        b.nDrawTriangles = b.nCountTriangles = b.nIndices / 3;
}

void CheckMeshBatch(tagM3SBATCH& b, DWORD nIndices, const char* szPath, DWORD dwIndex)
{
    // Summed in 64 bits, because in 32 bits a first index of 0xFFFFFFFF plus 3 would wrap to 2 and
    // pass. The stated count and the drawn count must both fit, since a strip's triangle count is
    // read separately from its index count.
    uint64_t first = b.dwFirstIndex;
    uint64_t drawn = MeshIndicesDrawn(b.dwPrimitive, b.nDrawTriangles);
    b.bValid = b.pMaterial && drawn && first + b.nIndices <= nIndices && first + drawn <= nIndices;
    if (!b.bValid)
        LogMeshFault(szPath, "batch draws nothing: bad material, primitive or index range,", dwIndex);
}

// bValid comes first: a batch whose material index was outside the table has a null pMaterial.
bool BatchInPass(const tagM3SBATCH& b) { return b.bValid && MaterialInPass(b.pMaterial->dwFlags, iRenderPass); }

void DrawBatchInPass(const tagM3SBATCH& b, DWORD dwFrontFace)
{
    if (BatchInPass(b))
        DrawMeshBatch(b.pMaterial, b.dwPrimitive, b.nDrawTriangles, b.dwFirstIndex, b.nCountTriangles, dwFrontFace);
}

bool ReadBatchModel(tagBATCHMODEL* m, CMemReader& r, const char* szPath)
{
    r.ReadBytes(m->Reserved0, sizeof(m->Reserved0));
    ReadMeshHeader(m->Header, r);
    r.Skip(8); // GL buffer names
    r.ReadVectors(m->Corners, 8);
    r.ReadBytes(m->Reserved1, sizeof(m->Reserved1));
    DWORD* words[] = {&m->nVertices, &m->nIndices, &m->dwReserved328, &m->nMaterials, &m->nBatches, &m->nNodes,
                      &m->nFrames};
    for (DWORD* w : words)
        r.ReadU32(*w);
    r.Skip(8); // materials and batches pointers
    r.ReadU32(m->dwWord356);
    m->dwWord356 = 0;
    r.Skip(8); // vertices and indices pointers
    r.ReadU32(m->dwFileRefCount);
    for (DWORD& w : m->dwReserved372)
        r.ReadU32(w);

    // Batches keep pointers into this table, so it is read before them and must not move
    // afterwards.
    if (!ReadMeshMaterials(r, m->pMaterials, m->nMaterials))
        return false;

    m->nBatches = r.TakeCount(m->nBatches, kBatchFileSize);
    if (!AllocMeshArray(m->pBatches, m->nBatches))
        return false;
    for (DWORD i = 0; i < m->nBatches; ++i)
        ReadMeshBatch(m->pBatches[i], r, m->pMaterials, m->nMaterials);

    m->nVertices = r.TakeCount(m->nVertices, kVertexFileSize);
    // Widened before multiplying: 0x20000000 vertices times 8 floats would come to 0 in 32 bits.
    if (!AllocMeshArray(m->pVertices, (uint64_t)m->nVertices * BATCH_VERTEX_FLOATS))
        return false;
    for (uint64_t i = 0; i < (uint64_t)m->nVertices * BATCH_VERTEX_FLOATS; ++i)
        r.ReadF32(m->pVertices[i]);

    if (!ReadMeshIndices(r, m->pIndices, m->nIndices, m->nVertices, szPath))
        return false;

    // Checked last, against the index count that remains after reading. A bad batch is only
    // marked, so the model still loads.
    for (DWORD i = 0; i < m->nBatches; ++i)
        CheckMeshBatch(m->pBatches[i], m->nIndices, szPath, i);
    return true;
}

// Needs a current GL context and the arrays of a successful ReadBatchModel. glBufferData copies
// the data, so the arrays can be freed straight after.
void UploadBatchModel(tagBATCHMODEL* m)
{
    GLuint names[2] = {};
    glGenBuffers(2, names);
    m->dwVBO = names[0];
    m->dwIBO = names[1];
    glBindBuffer(GL_ARRAY_BUFFER, m->dwVBO);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)m->nVertices * BATCH_VERTEX_FLOATS * 4, m->pVertices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->dwIBO);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)m->nIndices * 2, m->pIndices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    FreeMemory(m->pVertices);
    FreeMemory(m->pIndices);
    m->pVertices = nullptr;
    m->pIndices = nullptr;
}

void BindBatchModel(const tagBATCHMODEL* m)
{
    EnableVertexAttribs(VTX_ATTR_POSITION | VTX_ATTR_NORMAL | VTX_ATTR_TEXCOORD0, 0);
    // glVertexAttribPointer records the buffer bound at that moment, so the vertex buffer must be
    // bound first.
    glBindBuffer(GL_ARRAY_BUFFER, m->dwVBO);
    glVertexAttribPointer(VTX_LOC_POSITION, 3, GL_FLOAT, GL_FALSE, 32, nullptr);
    glVertexAttribPointer(VTX_LOC_NORMAL, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(12));
    glVertexAttribPointer(VTX_LOC_TEXCOORD0, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(24));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->dwIBO);
}

void UnbindBatchModel()
{
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void DrawBatchRange(const tagBATCHMODEL* m, DWORD dwFirst, DWORD nCount, DWORD dwFrontFace)
{
    // The 64-bit sum cannot wrap. With 4 batches, first 2 and count 5 draw batches 2 and 3.
    for (uint64_t i = dwFirst; i < (uint64_t)dwFirst + nCount && i < m->nBatches; ++i)
        DrawBatchInPass(m->pBatches[i], dwFrontFace);
}

void FreeBatchModel(tagBATCHMODEL* m)
{
    // Goes before the material table is freed, since it reads that table.
    ReleaseMeshTextures(m->pMaterials, m->nMaterials);
    GLuint names[2] = {m->dwVBO, m->dwIBO};
    for (GLuint& n : names)
        if (n)
            glDeleteBuffers(1, &n);
    m->dwVBO = m->dwIBO = 0;
    FreeMemory(m->pVertices);
    FreeMemory(m->pIndices);
    FreeMemory(m->pBatches);
    FreeMemory(m->pMaterials);
    m->pVertices = nullptr;
    m->pIndices = nullptr;
    m->pBatches = nullptr;
    m->pMaterials = nullptr;
}
