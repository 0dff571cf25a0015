#pragma once
// ".msh": scene geometry of many nodes (static pieces in model space,
// animated pieces with per-frame matrices, locators, one water surface),
// drawn per material through render queues refilled on every update, and
// registered with the collision manager.
#include <cstdint>

#include "MeshMaterial.h"

struct tagCDMESHINFO;

// Node flags.
enum : DWORD {
    MSH_ANIMATED = 0x10000,
    MSH_PLAY_ONCE = 0x20000,
    MSH_LOOP = 0x40000,
    MSH_ENDED = 0x80000,
    MSH_LOCATOR = 0x100000,
    MSH_WATER = 0x200000,
    MSH_PLACED = 0x800000, // placed from outside: updates leave matrix and clock alone
    MSH_NEVER_VISIBLE = 0x1000000,
    MSH_LIGHT_CTRL2 = 0x2000000,
    MSH_SLERP = 0x10000000,
    MSH_LERP = 0x20000000,
    MSH_NO_COLLISION = 0x80000000,
};

struct tagMSHGROUP {
    tagMESHMATERIAL* pMaterial; // the merged material
    DWORD nPrimitives;
    DWORD nCountTriangles;
    DWORD dwMode; // 4 GL_TRIANGLES, 5 GL_TRIANGLE_STRIP
    DWORD dwReserved[2];
    DWORD dwFirstIndex; // within its node's index buffer
    DWORD dwReserved2;
};

struct tagMSHNODE {
    DWORD dwFlags;
    int iVisibility; // -1, 0, 2
    float fClock;
    float fClockEnd;
    tagVECTOR4 Corners[8]; // 0 the minimum, 4 the maximum
    DWORD nVertices;
    DWORD nIndices;
    DWORD dwFirstGroup;
    DWORD nGroups;
    tagVECTOR4 vCenter;
    float fRadius;
    float fRadiusSquared;
    DWORD dwReserved184;
    DWORD dwLoadFlags;
    tagMATRIX mMatrix;
    tagMATRIX* pFrames;
    void* pCollisionModel; // the collision manager's
    float* pCollisionVertices;
    DWORD* pCollisionIndices;
    DWORD dwVertexOffset; // bytes into the vertex buffer
    DWORD dwIBO;
    tagMSHNODE* pNext;
    DWORD dwQueryMarks;
    char szName[MESH_NAME_SIZE];
    // Load-time checks: groups that may be drawn, in the node's own ranges.
    DWORD bGroupsValid;
    DWORD dwFirstIndexWord; // where its indices start in the index data
};

struct tagMSHMODEL : tagMESHMODEL {
    BYTE Reserved0[8];
    BYTE Reserved56[8];
    tagVECTOR4 Corners[8];
    DWORD nNodes, dwReserved196, nAnimated, nFramesPerNode;
    DWORD nMaterials; // after merging
    DWORD nGroups, dwReserved216, nCollisionIndices, nVertices, dwReserved228;
    DWORD dwStride; // 24 or 32
    float fWaterPhase;
    tagMSHNODE* pNodes; // the first node; an array of nNodes
    tagMSHNODE* pWater;
    tagMESHMATERIAL* pMaterials;
    tagMSHGROUP* pGroups;
    DWORD dwWaterColor; // 0: the vertex colours
    float* pCollisionVertices;
    DWORD* pCollisionIndices;
    tagCDMESHINFO* pCollision;
    DWORD nCollisionNodes;
    tagMSHNODE** ppCollisionNodes;
    DWORD dwReserved284;
    DWORD dwVBO;
    tagMATRIX mModel;
    // Until the upload.
    BYTE* pVertexData;
    WORD* pIndexData;
    DWORD nIndexWords;
    tagMATRIX* pFrameBlock;
    DWORD nStoredMaterials;
};

// The water animation of all models: the sky's texture slot and the game
// clock tick of its last change.
extern int iWaterTexture;
extern DWORD dwWaterTick;

// The pure parse and CPU set-up (materials merged, nodes initialised,
// queues allocated); null on a damaged layout or when memory runs out.
tagMSHMODEL* ParseMshModel(const void* pData, uint64_t qwSize, const char* szPath);
tagMSHMODEL* LoadMshModel(const char* szPath);
void FreeMshModel(tagMSHMODEL* m);

void UpdateMshModel(tagMSHMODEL* m, float fTime, const tagMATRIX& mWorld);
void AdvanceMshClock(tagMSHMODEL* m);
// The local matrix of an animated node at a clock value.
void InterpolateMshNode(const tagMSHMODEL* m, const tagMSHNODE* n, float fTime, tagMATRIX& out);

void DrawMshModel(tagMSHMODEL* m, float fTime, const tagMATRIX& mWorld, DWORD dwColor, DWORD dwFlags);
void DrawMshPass0(tagMSHMODEL* m, float fTime, const tagMATRIX& mWorld, DWORD dwColor, DWORD dwFlags);
void DrawMshPass1(tagMSHMODEL* m, float fTime, const tagMATRIX& mWorld, DWORD dwColor, DWORD dwFlags);
void DrawMshWater(tagMSHMODEL* m, float fTime, const tagMATRIX& mWorld, DWORD dwColor, DWORD dwFlags);
void DrawMshSecondary(tagMSHMODEL* m, float fTime, const tagMATRIX& mWorld, DWORD dwColor, DWORD dwFlags);
int TestMshVisibility(tagMSHMODEL* m, const tagMATRIX& mWorld);

void UpdateMshNodeBounds(tagMSHMODEL* m, tagMSHNODE* n, DWORD bRadius);
int TestMshNodeVisibility(tagMSHNODE* n, const tagMATRIX& mMatrix);
void SetMshNodeMatrix(tagMSHMODEL* m, tagMSHNODE* n, const tagMATRIX& mWorld);
void PlaceMshNode(tagMSHMODEL* m, tagMSHNODE* n, const tagMATRIX& mWorld, const tagVECTOR3* pPosition,
                  const tagVECTOR3* pRotation);
void ResetMshNodeFlags(tagMSHMODEL* m);
// The node's matrix of its frame for a time (animated: modulo the frames per
// node), else its node matrix.
const tagMATRIX& GetMshNodeFrame(const tagMSHMODEL* m, const tagMSHNODE* n, float fTime);
