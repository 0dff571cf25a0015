/*
 * Gives the nodes of a mesh collision models and answers ray, sphere and proximity queries against
 * them. AddMesh registers a mesh, builds a model for each node that qualifies and takes the trees
 * from a cache image or collects them for a new one. Queries then read a node's pCollisionModel
 * together with its mMatrix, and record their outcome as bits in dwQueryMarks, so a query also
 * changes the node. RemoveMesh deletes the models and the image again. While bCollisionEnabled is
 * 0, queries return 0, and registering and removing do nothing either.
 */
#include "CollisionManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "AabbTree.h"
#include "Actor.h"
#include "Colliders.h"
#include "Env.h"
#include "FileLayer.h"
#include "Log.h"
#include "Memory.h"
#include "MshModel.h"
#include "StringUtil.h"

DWORD bCollisionEnabled = 1;
// 0 skips both reading and writing the cache; AddMesh still builds the models.
DWORD bCcdOptimize = 1;

using CollisionKit::FaceRecord;
using CollisionKit::MeshInterface;
using CollisionKit::Model;

namespace {

CollisionKit::AABBTreeCollider TreeCollider;

// Describes the node's own arrays without copying them. The division drops an incomplete triangle:
// 7 indices give 2 triangles.
MeshInterface NodeMesh(const tagMSHNODE& n)
{
    MeshInterface mi;
    mi.nTriangles = n.nIndices / 3;
    mi.nVertices = n.nVertices;
    mi.pIndices = n.pCollisionIndices;
    mi.pPositions = n.pCollisionVertices;
    return mi;
}

// Whether the node gets a collision model, and whether its tree is a blob of
// the cache (a single triangle has no tree).
bool GetsModel(const tagMSHNODE& n) { return n.nVertices >= 4 && NodeMesh(n).IsValid(); }
// This test fixes the layout of the cache: CacheFits and AddMesh both walk the nodes with it, so a
// change here changes which blobs an image holds.
bool HasBlob(const tagMSHNODE& n) { return GetsModel(n) && n.nIndices / 3 >= 2; }

// The whole image, checked against the mesh before any tree is taken from it.
bool CacheFits(const tagMSHMODEL* m, const BYTE* pImage, uint64_t qwSize)
{
    // Blobs lie back to back in node list order with nothing between them. For nodes of 10, 1 and
    // 20 triangles, the image holds two blobs, and the second starts where the 10-triangle one
    // ends.
    uint64_t pos = 0;
    for (const tagMSHNODE* n = m->pNodes; n; n = n->pNext) {
        if (!HasBlob(*n))
            continue;
        uint64_t used = CollisionKit::ValidateBlob(pImage + pos, qwSize - pos, NodeMesh(*n));
        if (!used)
            return false;
        pos += used;
    }
    // Bytes left over mean the image belongs to another mesh, so it is refused just like one that
    // is too short.
    return pos == qwSize;
}

// A plain file of the local folder in a new AllocMemory block; null when
// missing, empty or unreadable.
BYTE* LoadLocalFile(const char* szPath, DWORD* pdwSize)
{
    *pdwSize = 0;
    FILE* f = std::fopen(szPath, "rb");
    if (!f)
        return nullptr;
    BYTE* p = nullptr;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    // The upper limit keeps the size within the DWORD handed back, also where long has 64 bits.
    if (size > 0 && size <= 0x7FFFFFFF && std::fseek(f, 0, SEEK_SET) == 0) {
        p = (BYTE*)AllocMemory((size_t)size);
        // A short read discards the block, so a caller gets either the whole file or null with
        // size 0.
        if (p && std::fread(p, 1, (size_t)size, f) != (size_t)size) {
            FreeMemory(p);
            p = nullptr;
        }
    }
    std::fclose(f);
    if (p)
        *pdwSize = (DWORD)size;
    return p;
}

inline float DistanceSquared(const tagVECTOR3& a, const tagVECTOR3& b)
{
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Compares squares to spare the root. Touching counts: radii 2 and 3 meet up to a squared distance
// of 25.
inline bool SpheresMeet(const tagVECTOR3& c, float r, const tagVECTOR3& c2, float r2)
{
    return DistanceSquared(c, c2) <= (r + r2) * (r + r2);
}

// Both conditions matter: a node may carry a model and still be switched off by its flag.
inline bool Collides(const tagMSHNODE* n) { return n->pCollisionModel && !(n->dwFlags & MSH_NO_COLLISION); }

// The type is checked before the cast, because pModel is a tagMSHMODEL only for ACTOR_MSH actors;
// for others the result is null.
tagMSHMODEL* MeshOf(CActor* pMesh)
{
    return pMesh && pMesh->iModelType == ACTOR_MSH ? (tagMSHMODEL*)pMesh->pModel : nullptr;
}

// A corner in the node's own space, with w = 1 so that a matrix moves it as a point. The index is
// widened before the multiplication so that it cannot wrap at 32 bits.
tagVECTOR4 Corner(const tagMSHNODE* n, DWORD index)
{
    const float* p = n->pCollisionVertices + (uint64_t)index * 3;
    return {p[0], p[1], p[2], 1.0f};
}

} // namespace

// Turns a mesh path into a relative path ending in ".ccd", or returns false without touching
// szOut. "/data/rock.msh" becomes "data/rock.ccd": 9 characters are kept and 5 are added, the
// terminator included, so cap must be at least 14.
bool MakeCachePath(const char* szPath, char* szOut, size_t cap)
{
    if (!szPath || !cap)
        return false;
    char path[XF_MAX_PATH];
    if (std::strlen(szPath) >= sizeof(path))
        return false;
    StrCopy(path, sizeof(path), szPath);
    // Done before the component scan below, which splits on '/' only.
    CXFile::ToForwardSlashes(path);
    const char* p = path;
    while (*p == '/')
        ++p;
    // A ".." component would lead out of the local folder.
    for (const char* c = p; *c;) {
        const char* end = std::strchr(c, '/');
        size_t len = end ? (size_t)(end - c) : std::strlen(c);
        // Only a component that is exactly ".." is refused; a name such as "a..b" passes.
        if (len == 2 && c[0] == '.' && c[1] == '.')
            return false;
        c += len + (end ? 1 : 0);
    }
    if (!*p)
        return false;
    const char* name = PathFileName(p);
    // Searched in the file name alone, so that a dot in a folder name does not cut the path there.
    const char* dot = std::strrchr(name, '.');
    size_t keep = dot ? (size_t)(dot - p) : std::strlen(p);
    if (keep + 5 > cap)
        return false;
    std::memcpy(szOut, p, keep);
    std::memcpy(szOut + keep, ".ccd", 5);
    return true;
}

CollisionKit::Model* GetActorCollisionModel(const CActor*) { return nullptr; }

CCollisionManager::CCollisionManager() : pMeshes(new CLL<tagCDMESHINFO>) {}

CCollisionManager::~CCollisionManager()
{
    // Released fully, so a model freed after the manager holds nothing of it.
    while (pMeshes && pMeshes->pFirst) {
        tagCDMESHINFO* info = pMeshes->pFirst;
        // RemoveMesh does not clear this back pointer, so it is cleared here while info can still
        // be read.
        if (info->pModel)
            info->pModel->pCollision = nullptr;
        DWORD bEnabled = bCollisionEnabled;
        // RemoveMesh returns at once while collision is disabled. The entry would then stay first
        // in the list and this loop would not end.
        bCollisionEnabled = 1;
        RemoveMesh(info);
        bCollisionEnabled = bEnabled;
    }
    delete pMeshes;
    pMeshes = nullptr;
}

// Returns the new registration, or null when collision is off, no model is given or memory runs
// out. A node whose model cannot be built does not fail the call; it just has no collision model.
tagCDMESHINFO* CCollisionManager::AddMesh(const char* szPath, tagMSHMODEL* pModel)
{
    if (!bCollisionEnabled || !pModel || !pMeshes)
        return nullptr;
    tagCDMESHINFO* info = new (std::nothrow) tagCDMESHINFO();
    if (!info)
        return nullptr;
    pMeshes->AddTail(info);
    info->pModel = pModel;

    // The cache lives only in the local folder (a data tree may be read-only
    // or shared); one shipped beside the mesh is still read.
    char szCache[XF_MAX_PATH], szLocal[XF_MAX_PATH * 2];
    // The chain fills szCache and then szLocal; both are used only after it has succeeded. Without
    // a cache path the models are built and nothing is read or written.
    bool bCache = bCcdOptimize && szPath && MakeCachePath(szPath, szCache, sizeof(szCache)) &&
                  StrFormat(szLocal, sizeof(szLocal), "%s%s", OSEnv.szLocalDir, szCache);
    if (bCache) {
        DWORD dwSize = 0;
        BYTE* pImage = LoadLocalFile(szLocal, &dwSize);
        if (!pImage && pFile)
            pImage = (BYTE*)pFile->Load(szCache, &dwSize);
        // Checked before the node loop, which afterwards steps through the image by blob sizes
        // without further tests.
        if (pImage && !CacheFits(pModel, pImage, dwSize)) {
            if (pLog)
                pLog->Print(LOG_MESSAGE, "  %s: collision cache does not match the mesh, rebuilding", szCache);
            FreeMemory(pImage);
            pImage = nullptr;
        }
        info->pCacheImage = pImage;
        info->dwCacheSize = pImage ? dwSize : 0;
        // Mode 2 takes trees from the image, mode 1 collects them for a new cache file.
        iCacheMode = pImage ? 2 : 1;
    }

    std::vector<uint8_t> out;
    bool bSaved = true;
    uint64_t pos = 0;
    for (tagMSHNODE* n = pModel->pNodes; n; n = n->pNext) {
        // GetsModel refuses these nodes too, so skipping them does not shift the position in the
        // image.
        if (n->nVertices < 4) {
            n->dwFlags |= MSH_NO_COLLISION;
            continue;
        }
        const bool bBlob = HasBlob(*n);
        Model* model = GetsModel(*n) ? new (std::nothrow) Model : nullptr;
        // Build runs in every mode; a matching cache supplies its tree through Load afterwards.
        if (model && !model->Build(NodeMesh(*n))) {
            delete model;
            model = nullptr;
        }
        n->pCollisionModel = model;
        if (iCacheMode == 1) {
            // A blob missing in the middle would shift all later ones, so one failed node gives up
            // the whole cache file.
            if (bBlob && !model)
                bSaved = false;
            else if (model)
                try {
                    model->Save(out);
                } catch (const std::bad_alloc&) {
                    // Running out of memory here costs only the cache; the model itself stays in
                    // use.
                    bSaved = false;
                }
        } else if (iCacheMode == 2 && bBlob) {
            if (model)
                model->Load(info->pCacheImage + pos);
            // Advances even when the model could not be made, so that the next node still finds
            // its own blob.
            pos += CollisionKit::BlobSize(n->nIndices / 3);
        }
    }
    // Whole at the end, so a cut-off run never leaves half a cache.
    if (iCacheMode == 1 && bSaved && !out.empty() && pFile && out.size() <= 0xFFFFFFFFu) {
        // A failed write is only logged, since the models are already in place without the file.
        if (!CreateDirectoryPath(szLocal) || !pFile->WriteWholeFile(szLocal, out.data(), (DWORD)out.size())) {
            if (pLog)
                pLog->Print(LOG_MESSAGE, "  %s: collision cache could not be written", szLocal);
        }
    }
    iCacheMode = 0;
    pModel->pCollision = info;
    return info;
}

// Deletes what AddMesh made for this entry and takes it off the list. The model's pCollision is
// left as it is, so whoever keeps the model must clear it, as the destructor does.
void CCollisionManager::RemoveMesh(tagCDMESHINFO* pMesh)
{
    if (!bCollisionEnabled || !pMesh || !pMeshes)
        return;
    if (pMesh->pCacheImage)
        iCacheMode = 2;
    if (pMesh->pModel)
        for (tagMSHNODE* n = pMesh->pModel->pNodes; n; n = n->pNext) {
            delete (Model*)n->pCollisionModel;
            n->pCollisionModel = nullptr;
        }
    for (tagCDMS3OBJECT* o = pMesh->Objects.pFirst; o; o = o->pNext) {
        delete o->pModel;
        FreeMemory(o->pFrames);
    }
    // Freed after the node models, which may have been loaded from this image.
    FreeMemory(pMesh->pCacheImage);
    pMesh->pCacheImage = nullptr;
    iCacheMode = 0;
    pMeshes->Remove(pMesh);
}

int CCollisionManager::TestActorNode(CActor* pActor, tagMSHNODE* pNode)
{
    if (!bCollisionEnabled || !pActor || !pNode)
        return 0;
    Model* mine = GetActorCollisionModel(pActor);
    // The mark is cleared here as well, so that a hit from an earlier query does not linger on the
    // node.
    if (!Collides(pNode) || !mine) {
        pNode->dwQueryMarks &= ~CD_MARK_HIT;
        return 0;
    }
    if (TreeCollider.Collide(*mine, pActor->mWorld, *(Model*)pNode->pCollisionModel, pNode->mMatrix)) {
        pNode->dwQueryMarks |= CD_MARK_HIT;
        return 1;
    }
    pNode->dwQueryMarks &= ~CD_MARK_HIT;
    return 0;
}

// An actor without a collision model returns before the walk, which leaves the nodes' marks
// unchanged.
int CCollisionManager::TestActorMesh(CActor* pActor, CActor* pMesh)
{
    if (!bCollisionEnabled || !pActor || !pMesh || (pMesh->dwFlags & 0x100))
        return 0;
    tagMSHMODEL* m = MeshOf(pMesh);
    Model* mine = GetActorCollisionModel(pActor);
    if (!m || !m->pCollision || !mine)
        return 0;
    for (tagMSHNODE* n = m->pNodes; n; n = n->pNext) {
        if ((n->dwFlags & MSH_NO_COLLISION) || !n->pCollisionModel) {
            n->dwQueryMarks &= ~CD_MARK_HIT;
            continue;
        }
        float reach = n->fRadius + pActor->fRadius;
        if (DistanceSquared(n->vCenter, pActor->vPosition) > reach * reach)
            continue;
        if (TreeCollider.Collide(*mine, pActor->mWorld, *(Model*)n->pCollisionModel, n->mMatrix)) {
            n->dwQueryMarks |= CD_MARK_HIT;
            return 1;
        }
        n->dwQueryMarks &= ~CD_MARK_HIT;
    }
    return 0;
}

int CCollisionManager::TestActors(CActor* a, CActor* b)
{
    if (!bCollisionEnabled || !a || !b || (b->dwFlags & 0x100))
        return 0;
    int hit = 0;
    Model* ma = GetActorCollisionModel(a);
    Model* mb = GetActorCollisionModel(b);
    if (SpheresMeet(a->vPosition, a->fRadius, b->vPosition, b->fRadius) && ma && mb)
        hit = TreeCollider.Collide(*ma, a->mWorld, *mb, b->mWorld) ? 1 : 0;
    // The result is stored on b only, 0 included; the early return above leaves iHit as it was.
    b->iHit = hit;
    return hit;
}

// Appends to ppNodes from nFound on, so several calls can fill one array. Once nMax is reached the
// remaining nodes are not visited and keep their old marks.
int CCollisionManager::CollectNear(const tagVECTOR3& vPoint, float fRadius, tagMSHNODE* const* ppList, int nList,
                                   tagMSHNODE** ppNodes, int nMax, int& nFound)
{
    for (int i = 0; i < nList && nFound < nMax; ++i) {
        tagMSHNODE* n = ppList[i];
        if (!n)
            continue;
        if (SpheresMeet(vPoint, fRadius, n->vCenter, n->fRadius)) {
            n->dwQueryMarks |= CD_MARK_NEAR;
            ppNodes[nFound++] = n;
        } else {
            n->dwQueryMarks &= ~CD_MARK_NEAR;
        }
    }
    return nFound;
}

int CCollisionManager::FindNearNodes(CActor* pActor, CActor* pMesh, tagMSHNODE** ppNodes, int nMax)
{
    tagMSHMODEL* m = MeshOf(pMesh);
    if (!bCollisionEnabled || !pActor || !m || !ppNodes)
        return 0;
    int nFound = 0;
    // Candidates come from ppCollisionNodes, and Collides is not asked for them, unlike in
    // FindNodesNearPoint.
    return CollectNear(pActor->vPosition, pActor->fRadius, m->ppCollisionNodes, (int)m->nCollisionNodes, ppNodes,
                       nMax, nFound);
}

int CCollisionManager::FindNearNodesInList(CActor* pActor, tagMSHNODE* const* ppList, int nList, tagMSHNODE** ppNodes,
                                           int nMax)
{
    if (!bCollisionEnabled || !pActor || !ppList || !ppNodes)
        return 0;
    int nFound = 0;
    return CollectNear(pActor->vPosition, pActor->fRadius, ppList, nList, ppNodes, nMax, nFound);
}

int CCollisionManager::FindNodesNearPoint(const tagVECTOR3& vPoint, float fRadius, CActor* pMesh,
                                          tagMSHNODE** ppNodes, int nMax)
{
    if (!bCollisionEnabled || !ppNodes || !pMeshes)
        return 0;
    int nFound = 0;
    // nFound is shared by all walks, so nMax limits the total over all meshes and not each one.
    auto walk = [&](tagMSHMODEL* m) {
        for (tagMSHNODE* n = m->pNodes; n && nFound < nMax; n = n->pNext)
            if (Collides(n))
                CollectNear(vPoint, fRadius, &n, 1, ppNodes, nMax, nFound);
    };
    if (pMesh) {
        // A named actor that is not an ACTOR_MSH finds nothing; it does not fall back to all
        // meshes.
        if (tagMSHMODEL* m = MeshOf(pMesh))
            walk(m);
    } else {
        // The follow camera names no mesh: every registered one.
        for (tagCDMESHINFO* info = pMeshes->pFirst; info; info = info->pNext)
            if (info->pModel)
                walk(info->pModel);
    }
    return nFound;
}

// Finds the closest front-facing triangle, as the collider keeps its default closest-hit and
// culling settings. The outputs are written only on a hit.
int CCollisionManager::RayCast(const tagVECTOR3& vOrigin, const tagVECTOR3& vDirection, tagMSHNODE* pNode,
                               float* pfDistance, tagVECTOR4* pTriangle)
{
    if (!bCollisionEnabled || !pNode)
        return 0;
    float len = std::sqrt(vDirection.x * vDirection.x + vDirection.y * vDirection.y + vDirection.z * vDirection.z);
    // Written as !(len > 0) so that NaN is refused along with zero. The finite test catches
    // overflow, as with a component of 1e20, whose square exceeds a float.
    if (!Collides(pNode) || !(len > 0) || !std::isfinite(len)) {
        pNode->dwQueryMarks &= ~CD_MARK_HIT;
        return 0;
    }
    // With unit length, the distance is in world units whatever the caller's scale: (0, 3, 4) has
    // length 5 and becomes (0, 0.6, 0.8).
    const tagVECTOR3 dir = {vDirection.x / len, vDirection.y / len, vDirection.z / len};
    CollisionKit::RayCollider ray;
    FaceRecord face;
    if (!ray.Collide(vOrigin, dir, *(Model*)pNode->pCollisionModel, pNode->mMatrix, face)) {
        pNode->dwQueryMarks &= ~CD_MARK_HIT;
        return 0;
    }
    if (pfDistance)
        *pfDistance = face.Distance;
    // These corners stay in the node's own space, without mMatrix. Triangle 5 uses indices 15 to
    // 17.
    if (pTriangle)
        for (int k = 0; k < 3; ++k)
            pTriangle[k] = Corner(pNode, pNode->pCollisionIndices[(uint64_t)face.Triangle * 3 + k]);
    pNode->dwQueryMarks |= CD_MARK_HIT;
    return 1;
}

// Shared by the three sphere queries; null outputs are skipped, and nothing is written on a miss.
int CCollisionManager::SphereQuery(const tagVECTOR3& vCentre, float fRadius, tagMSHNODE* pNode, float* pfNearest,
                                   float* pfFarthest, tagVECTOR4* pNearest, tagVECTOR4* pFarthest)
{
    if (!bCollisionEnabled || !pNode)
        return 0;
    std::vector<FaceRecord> faces;
    CollisionKit::SphereCollider sphere;
    if (!Collides(pNode) || !sphere.Collide(vCentre, fRadius, *(Model*)pNode->pCollisionModel, pNode->mMatrix, faces)) {
        pNode->dwQueryMarks &= ~CD_MARK_HIT;
        return 0;
    }
    // Each record holds one triangle's closest distance, so "farthest" is the largest of those
    // within the radius, not the remotest point of the mesh. Distances 4, 2 and 7 give 2 and 7; on
    // a tie the earlier record wins.
    const FaceRecord* nearest = nullptr;
    const FaceRecord* farthest = nullptr;
    float lo = 3.4028235e38f, hi = -3.4028235e38f;
    for (const FaceRecord& f : faces) {
        if (f.Distance < lo)
            lo = f.Distance, nearest = &f;
        if (f.Distance > hi)
            hi = f.Distance, farthest = &f;
    }
    // Rebuilds the closest point in world space from its weights. The corners are transformed
    // first; U = 0.25 and V = 0.5 leave a weight of 0.25 for the first corner.
    auto point = [&](const FaceRecord& f, tagVECTOR4& out) {
        tagVECTOR3 p[3];
        for (int k = 0; k < 3; ++k)
            TransformPoint(Corner(pNode, pNode->pCollisionIndices[(uint64_t)f.Triangle * 3 + k]), p[k],
                           pNode->mMatrix);
        out = {p[0].x + f.U * (p[1].x - p[0].x) + f.V * (p[2].x - p[0].x),
               p[0].y + f.U * (p[1].y - p[0].y) + f.V * (p[2].y - p[0].y),
               p[0].z + f.U * (p[1].z - p[0].z) + f.V * (p[2].z - p[0].z), 1.0f};
    };
    if (pfNearest)
        *pfNearest = lo;
    if (pNearest)
        point(*nearest, *pNearest);
    if (pfFarthest)
        *pfFarthest = hi;
    if (pFarthest)
        point(*farthest, *pFarthest);
    pNode->dwQueryMarks |= CD_MARK_HIT;
    return 1;
}

int CCollisionManager::SphereNearest(const tagVECTOR3& vCentre, float fRadius, tagMSHNODE* pNode, float* pfDistance,
                                     tagVECTOR4* pPoint)
{
    return SphereQuery(vCentre, fRadius, pNode, pfDistance, nullptr, pPoint, nullptr);
}

int CCollisionManager::SphereFarthest(const tagVECTOR3& vCentre, float fRadius, tagMSHNODE* pNode, float* pfDistance,
                                      tagVECTOR4* pPoint)
{
    return SphereQuery(vCentre, fRadius, pNode, nullptr, pfDistance, nullptr, pPoint);
}

int CCollisionManager::SphereNearestFarthest(const tagVECTOR3& vCentre, float fRadius, tagMSHNODE* pNode,
                                             float* pfNearest, float* pfFarthest, tagVECTOR4* pNearest,
                                             tagVECTOR4* pFarthest)
{
    return SphereQuery(vCentre, fRadius, pNode, pfNearest, pfFarthest, pNearest, pFarthest);
}
