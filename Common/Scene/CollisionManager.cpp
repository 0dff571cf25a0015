#include "CollisionManager.h"

DWORD bCollisionEnabled = 1;
DWORD bCcdOptimize = 1;

int CCollisionManager::FindNodesNearPoint(const tagVECTOR3&, float, CActor*, tagMSHNODE**, int) { return 0; }

int CCollisionManager::RayCast(const tagVECTOR3&, const tagVECTOR3&, tagMSHNODE*, float*, tagVECTOR4*)
{
    return 0;
}

tagCDMESHINFO* CCollisionManager::AddMesh(const char*, tagMSHMODEL*) { return nullptr; }

void CCollisionManager::RemoveMesh(tagCDMESHINFO*) {}
