#pragma once
// ".m3s": a rigid model whose nodes carry one matrix per animation frame,
// drawn from one vertex and one index buffer.
#include "BatchModel.h"

enum : DWORD {
    M3S_NODE_ATTACH = 0x10, // attach point ("muzzle01", "nozzle01", "palm01")
    M3S_NODE_HIDDEN = 0x20, // not drawn
};

struct tagM3SNODE {
    DWORD dwFlags;
    DWORD dwFirstBatch;
    DWORD nBatches;
    tagMATRIX* pMatrices; // the node's frames
    DWORD dwReserved[3];
    tagM3SNODE* pNext;
    char szName[MESH_NAME_SIZE];
    DWORD bValid; // batch range inside the batches
};

struct tagM3SMODEL : tagBATCHMODEL {
    tagM3SNODE* pNodes; // the first node; an array of nNodes
    tagMATRIX* pFrames; // nNodes x nFrames matrices, node by node
};

// A node section (".m3s" nodes, ".m5s" sub-objects): headers, F frames
// each, links; a node whose range leaves the nRanges batches or parts is
// marked and logged. The count is cut to what the file holds.
bool ReadM3sNodes(CMemReader& r, tagM3SNODE*& pNodes, tagMATRIX*& pFrames, DWORD& nNodes, DWORD F, DWORD nRanges,
                  const char* szPath);

// The pure parse: null when memory runs out, an index lies outside the
// vertices or the header's frame count is not trunc(end / frame time).
tagM3SMODEL* ParseM3sModel(const void* pData, uint64_t qwSize, const char* szPath);
// The one-time axis fix (nothing when the model's axes are fixed).
void FixM3sAxes(tagM3SMODEL* m);
// Whole file, parse, axis fix, textures and upload; null on failure.
tagM3SMODEL* LoadM3sModel(const char* szPath);
void FreeM3sModel(tagM3SMODEL* m);

void DrawM3sModel(tagM3SMODEL* m, float fTime, const tagMATRIX& mWorld, DWORD dwColor, DWORD dwFlags);
void DrawM3sModelColoured(tagM3SMODEL* m, float fTime, const tagMATRIX& mWorld, DWORD dwColor, DWORD dwFlags);
int TestM3sVisibility(tagM3SMODEL* m, const tagMATRIX& mWorld);
