#pragma once
// The part ".m3s" and ".m2s" models share: the 384-byte header, materials,
// batches of indexed triangles, 32-byte vertices and 16-bit indices, one
// vertex and one index buffer.
#include <cstdint>

#include "MeshMaterial.h"

// Batch primitives.
enum : DWORD {
    MESH_TRIANGLES = 4, // GL_TRIANGLES
    MESH_STRIP = 5,     // GL_TRIANGLE_STRIP
};

struct tagM3SBATCH {
    tagMESHMATERIAL* pMaterial;
    DWORD dwPrimitive;
    DWORD dwReserved[2];
    DWORD dwFirstIndex;
    DWORD nIndices;
    DWORD nDrawTriangles;
    DWORD nCountTriangles;
    DWORD bValid; // material, primitive and index range checked at load
};

// Vertex of both formats: position, normal, u, v.
constexpr DWORD BATCH_VERTEX_FLOATS = 8;

struct tagBATCHMODEL : tagMESHMODEL {
    BYTE Reserved0[12];
    DWORD dwVBO, dwIBO;
    tagVECTOR4 Corners[8];
    BYTE Reserved1[128];
    DWORD nVertices, nIndices, dwReserved328;
    DWORD nMaterials, nBatches, nNodes, nFrames;
    DWORD dwWord356; // node pointer placeholder (".m3s") or reserved (".m2s")
    DWORD dwFileRefCount;
    DWORD dwReserved372[3];
    tagMESHMATERIAL* pMaterials;
    tagM3SBATCH* pBatches;
    float* pVertices; // CPU copies until the upload
    WORD* pIndices;
};

// One 32-byte batch (also the head of a ".m5s" part): the material index
// becomes a pointer (null when outside the table), a list draws index count / 3.
void ReadMeshBatch(tagM3SBATCH& b, CMemReader& r, tagMESHMATERIAL* pMaterials, DWORD nMaterials);
// Marks whether the batch draws (a material, list or strip, indices inside
// the nIndices kept); one that does not is logged.
void CheckMeshBatch(tagM3SBATCH& b, DWORD nIndices, const char* szPath, DWORD dwIndex);
// Whether the batch draws and its material belongs to the current pass.
bool BatchInPass(const tagM3SBATCH& b);
// The batch, when BatchInPass.
void DrawBatchInPass(const tagM3SBATCH& b, DWORD dwFrontFace);

// Header, materials, batches, vertices and indices from the reader; every
// count is cut to the whole records left. False when memory runs out or an
// index lies outside the vertices. A batch that names a missing material or
// indices outside the kept ones is marked and logged.
bool ReadBatchModel(tagBATCHMODEL* m, CMemReader& r, const char* szPath);
// Vertex and index buffers from the CPU copies, which are then freed.
void UploadBatchModel(tagBATCHMODEL* m);
// Enables and points the attributes of the bound 32-byte vertices.
void BindBatchModel(const tagBATCHMODEL* m);
void UnbindBatchModel();
// The batches of the current render pass, from first to first + count.
void DrawBatchRange(const tagBATCHMODEL* m, DWORD dwFirst, DWORD nCount, DWORD dwFrontFace);
// Textures, GL buffers and CPU arrays; not the record.
void FreeBatchModel(tagBATCHMODEL* m);
