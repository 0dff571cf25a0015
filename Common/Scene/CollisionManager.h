#pragma once
// CCollisionManager (pCollisionManager): exact triangle collision of ".msh"
// scene models. Every node with enough geometry gets a collision model of the
// kit (AabbTree.h); the built trees are kept in a ".ccd" cache in the local
// folder so that later runs load them instead of building them.
#include <cstddef>

#include "LinkList.h"
#include "MathLib.h"
#include "Types.h"

class CActor;
struct tagMSHNODE;
struct tagMSHMODEL;
namespace CollisionKit {
class Model;
}

// 0 makes registration and every query do nothing.
extern DWORD bCollisionEnabled;
// ".ccd" caching (the debug menu's "CCD Optimize"); 1 at start.
extern DWORD bCcdOptimize;

// Query marks on a node.
enum : DWORD {
    CD_MARK_NEAR = 0x10000000, // near the probe of a proximity query
    CD_MARK_HIT = 0x20000000,  // hit by an exact query
};

// A ".m3s" sub-object's collision model with its per-frame matrices.
struct tagCDMS3OBJECT {
    CollisionKit::Model* pModel;
    tagMATRIX* pFrames;
    tagCDMS3OBJECT* pPrev;
    tagCDMS3OBJECT* pNext;
};

// One registered model.
struct tagCDMESHINFO {
    CLL<tagCDMS3OBJECT> Objects;
    int iType; // 5: ".m3s" object entries present
    BYTE* pCacheImage; // the whole ".ccd" file; adopted trees lie inside it
    DWORD dwCacheSize;
    tagMSHMODEL* pModel;
    tagCDMESHINFO* pPrev;
    tagCDMESHINFO* pNext;
};

// The cache path of a mesh path: the last component's extension replaced by
// ".ccd" (appended when it has none), '\\' as '/', leading '/' dropped.
// False (no cache) for a ".." component or a path that does not fit.
bool MakeCachePath(const char* szPath, char* szOut, size_t cap);

// The collision model of an actor's own model. No model format links one,
// so this is null for every model type.
CollisionKit::Model* GetActorCollisionModel(const CActor* pActor);

class CCollisionManager {
public:
    CCollisionManager();
    ~CCollisionManager();
    CCollisionManager(const CCollisionManager&) = delete;
    CCollisionManager& operator=(const CCollisionManager&) = delete;

    tagCDMESHINFO* AddMesh(const char* szPath, tagMSHMODEL* pModel);
    void RemoveMesh(tagCDMESHINFO* pMesh);

    int TestActors(CActor* a, CActor* b);
    int TestActorMesh(CActor* pActor, CActor* pMesh);
    int TestActorNode(CActor* pActor, tagMSHNODE* pNode);
    // Nodes near the actor, from the mesh's collision node list; returns the count.
    int FindNearNodes(CActor* pActor, CActor* pMesh, tagMSHNODE** ppNodes, int nMax);
    int FindNearNodesInList(CActor* pActor, tagMSHNODE* const* ppList, int nList, tagMSHNODE** ppNodes, int nMax);
    // Nodes of the mesh actor (every registered model when null) near the sphere.
    int FindNodesNearPoint(const tagVECTOR3& vPoint, float fRadius, CActor* pMesh, tagMSHNODE** ppNodes, int nMax);
    // Non-zero on a hit: the distance along the (normalised) direction to the
    // closest wall facing the ray, and when asked the hit triangle's corners.
    int RayCast(const tagVECTOR3& vOrigin, const tagVECTOR3& vDirection, tagMSHNODE* pNode, float* pfDistance,
                tagVECTOR4* pTriangle);
    int SphereNearest(const tagVECTOR3& vCentre, float fRadius, tagMSHNODE* pNode, float* pfDistance,
                      tagVECTOR4* pPoint);
    int SphereFarthest(const tagVECTOR3& vCentre, float fRadius, tagMSHNODE* pNode, float* pfDistance,
                       tagVECTOR4* pPoint);
    int SphereNearestFarthest(const tagVECTOR3& vCentre, float fRadius, tagMSHNODE* pNode, float* pfNearest,
                              float* pfFarthest, tagVECTOR4* pNearest, tagVECTOR4* pFarthest);

    CLL<tagCDMESHINFO>* pMeshes;

private:
    int SphereQuery(const tagVECTOR3& vCentre, float fRadius, tagMSHNODE* pNode, float* pfNearest,
                    float* pfFarthest, tagVECTOR4* pNearest, tagVECTOR4* pFarthest);
    int CollectNear(const tagVECTOR3& vPoint, float fRadius, tagMSHNODE* const* ppList, int nList,
                    tagMSHNODE** ppNodes, int nMax, int& nFound);
};
