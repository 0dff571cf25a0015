#pragma once
// ".m5s": the skinned format. Sub-objects are rigid (one matrix per frame)
// or skinned, whose parts blend up to four bones per vertex on the GPU.
#include "M3sModel.h"

struct tagVTXBUFFER;

enum : DWORD {
    M5S_SKINNED = 0xF0000, // any of these sub-object flag bits
};

constexpr int M5S_PART_BONES = 4;

// A batch followed by the bones it blends.
struct tagM5SPART : tagM3SBATCH {
    DWORD nBones; // cut to 4
    DWORD dwReserved2[3];
    int BoneIds[M5S_PART_BONES]; // -1: no bone in that slot
};

// The GPU vertex, 52 bytes.
struct tagM5SVERTEX {
    float vPosition[3];
    float vNormal[3];
    float vTexCoord[2];
    float vWeights[4];
    BYTE Indices[4]; // 0, 1, 2, 3: the four bone slots of the part
};
static_assert(sizeof(tagM5SVERTEX) == 52);

struct tagM5SMODEL : tagMESHMODEL {
    BYTE Reserved0[12];
    DWORD dwReserved56;
    tagVTXBUFFER* pBuffer;
    tagVECTOR4 Corners[8];
    BYTE Reserved1[128];
    DWORD nVertices, nIndices, dwReserved328;
    DWORD nMaterials, nParts, nObjects, nBones, nFrames;
    DWORD dwFileRefCount;
    BYTE Reserved2[64];
    tagMESHMATERIAL* pMaterials;
    tagM5SPART* pParts;
    tagM3SNODE* pObjects;     // sub-objects, an array of nObjects linked in order
    tagMATRIX* pObjectFrames; // nObjects x nFrames
    tagMATRIX* pBoneFrames;   // nFrames x nBones, frame by frame
    tagMATRIX* pBindMatrices; // nBones
    tagM5SVERTEX* pVertices;  // until the upload
    WORD* pIndices;
};

// One file vertex (position, three weights, normal, u, v) as a GPU vertex.
void ConvertM5sVertex(const float in[11], tagM5SVERTEX& out);

tagM5SMODEL* ParseM5sModel(const void* pData, uint64_t qwSize, const char* szPath);
void FixM5sAxes(tagM5SMODEL* m);
tagM5SMODEL* LoadM5sModel(const char* szPath);
void FreeM5sModel(tagM5SMODEL* m);

void DrawM5sModel(tagM5SMODEL* m, float fTime, const tagMATRIX& mWorld, DWORD dwColor, DWORD dwFlags);
void DrawM5sModelColoured(tagM5SMODEL* m, float fTime, const tagMATRIX& mWorld, DWORD dwColor, DWORD dwFlags);
int TestM5sVisibility(tagM5SMODEL* m, const tagMATRIX& mWorld);
