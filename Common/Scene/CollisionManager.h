#pragma once
// CCollisionManager (pCollisionManager): triangle collision of scene meshes.
// So far only the two queries the follow camera makes, answering "nothing
// hit"; the collision trees and their caches come with the mesh code.
#include "MathLib.h"
#include "Types.h"

class CActor;
struct tagMSHNODE;
struct tagMSHMODEL;
// One registered ".msh" model.
struct tagCDMESHINFO;

// 0 makes every query answer nothing.
extern DWORD bCollisionEnabled;
// Optimised collision trees (the debug menu's "CCD Optimize"); 1 at start.
extern DWORD bCcdOptimize;

class CCollisionManager {
public:
    CCollisionManager() {}
    ~CCollisionManager() {}

    // Nodes of the mesh actor whose bounds meet the sphere, at most nMax of
    // them; returns the count.
    int FindNodesNearPoint(const tagVECTOR3& vPoint, float fRadius, CActor* pMesh, tagMSHNODE** ppNodes,
                           int nMax);
    // Non-zero on a hit; the distance along the direction, and when asked the
    // hit triangle's three corners.
    // Registers a loaded model; so far nothing is registered (null).
    tagCDMESHINFO* AddMesh(const char* szPath, tagMSHMODEL* pModel);
    void RemoveMesh(tagCDMESHINFO* pMesh);
    int RayCast(const tagVECTOR3& vOrigin, const tagVECTOR3& vDirection, tagMSHNODE* pNode, float* pfDistance,
                tagVECTOR4* pTriangle);
};
