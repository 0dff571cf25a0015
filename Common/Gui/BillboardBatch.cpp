/*
 * Draws camera-facing sprites from a fixed pool of records that move between a free and an active
 * list. Callers take a record, fill it in, pass it to Queue each frame and call Flush once, which
 * writes the quads in world space into one shared vertex buffer and draws them by blend type. A
 * failed setup leaves bValid at 0, and the item methods then do nothing or return null. The lists
 * only link records inside the pool, so pool and lists have to be torn down together.
 */
#include "BillboardBatch.h"

#include <cstring>

#include "Lighting.h"
#include "MathLib.h"
#include "Memory.h"
#include "ParticleVertex.h"
#include "RenderState.h"
#include "ShaderPrograms.h"
#include "Texture.h"
#include "VertexBuffer.h"

// Adds a reference of its own before delegating, so the caller keeps the one it had and FreeAll
// can drop the batch's.
CBillboardBatch::CBillboardBatch(int iSize, tagITEXINFO* pTexture, int iCols, int iRowCount)
    : CBillboardBatch(iSize, AddTextureRef(pTexture), iCols, iRowCount, HeldAtlas{})
{
}

CBillboardBatch::CBillboardBatch(int iSize, tagITEXINFO* pHeld, int iCols, int iRowCount, HeldAtlas)
    : bValid(0), iItemSize(iSize), pAtlas(pHeld), iColumns(iCols), iRows(iRowCount), nFrames(0), fCellWidth(0),
      fCellHeight(0), pPool(nullptr), pQueue(nullptr), nQueued(0), pMesh(nullptr)
{
    Init(iSize, iCols, iRowCount);
}

// Uses the private constructor because LoadTexture already gave a reference; the public one would
// add a second that nobody drops. A bad item size or grid still returns an object, with bValid 0,
// so callers check that as well as null.
CBillboardBatch* CBillboardBatch::CBillboardBatchNamed(int iSize, const char* szTexture, int iCols, int iRowCount,
                                                       DWORD dwLoadFlags)
{
    tagITEXINFO* t = LoadTexture(szTexture, dwLoadFlags);
    auto* batch = new CBillboardBatch(iSize, t, iCols, iRowCount, HeldAtlas{});
    if (!batch)
        ReleaseTexture(t);
    return batch;
}

// Record stride: the item size, kept aligned for the records' floats and links.
static size_t ItemStride(int iItemSize)
{
    const size_t a = alignof(tagBBOARDINFO);
    // Rounds up to the next multiple of the alignment: with an alignment of 8, a size of 61 gives
    // (61 + 7) / 8 * 8 = 64.
    return ((size_t)iItemSize + a - 1) / a * a;
}

void CBillboardBatch::Init(int iSize, int iCols, int iRowCount)
{
    // A record smaller than the item would overlap its neighbour, and an
    // empty grid would divide the frame by zero.
    if (iSize < (int)sizeof(tagBBOARDINFO) || iCols < 1 || iRowCount < 1) {
        // The constructor has already taken over the texture reference, so this early exit must
        // drop it too.
        ReleaseAndClear(pAtlas);
        return;
    }
    nFrames = iCols * iRowCount;
    // Cell size in texture coordinates: 4 columns and 2 rows give 0.25 by 0.5.
    fCellWidth = 1.0f / (float)iCols;
    fCellHeight = 1.0f / (float)iRowCount;
    const size_t stride = ItemStride(iSize);
    pPool = static_cast<BYTE*>(AllocZeroedMemory(stride * BBOARD_POOL_SIZE));
    pQueue = static_cast<tagBBOARDINFO**>(AllocZeroedMemory(sizeof(tagBBOARDINFO*) * BBOARD_POOL_SIZE));
    pMesh = CreateParticleBuffer(BBOARD_POOL_SIZE);
    // Any of the three may have failed while the others succeeded; FreeAll returns the ones that
    // were made and the atlas.
    if (!pPool || !pQueue || !pMesh) {
        FreeAll();
        return;
    }
    // Records are first handed out in address order. Freed ones go to the tail, so a record is
    // reused as late as possible.
    for (int i = 0; i < BBOARD_POOL_SIZE; ++i)
        FreeItems.AddTail(reinterpret_cast<tagBBOARDINFO*>(pPool + stride * i));
    bValid = 1;
}

// Clears each pointer after freeing it, because the destructor runs this again after a failed
// Init.
void CBillboardBatch::FreeAll()
{
    // The records live in the pool: the lists must not delete them.
    FreeItems.pFirst = FreeItems.pLast = nullptr;
    FreeItems.nCount = 0;
    ActiveItems.pFirst = ActiveItems.pLast = nullptr;
    ActiveItems.nCount = 0;
    FreeVertexBuffer(pMesh);
    pMesh = nullptr;
    FreeMemory(pQueue);
    pQueue = nullptr;
    FreeMemory(pPool);
    pPool = nullptr;
    ReleaseAndClear(pAtlas);
    nQueued = 0;
    bValid = 0;
}

CBillboardBatch::~CBillboardBatch() { FreeAll(); }

// The record is linked into ActiveItems before the caller fills it, so its pPrev and pNext belong
// to the list from here on.
tagBBOARDINFO* CBillboardBatch::TakeFree()
{
    if (!bValid || !FreeItems.pFirst)
        return nullptr;
    tagBBOARDINFO* item = FreeItems.pFirst;
    FreeItems.Unlink(item);
    ActiveItems.AddTail(item);
    return item;
}

// Sets the drawn fields only: w and any bytes beyond tagBBOARDINFO keep what the record held
// before.
tagBBOARDINFO* CBillboardBatch::NewItem()
{
    tagBBOARDINFO* item = TakeFree();
    if (!item)
        return nullptr;
    item->x = item->y = item->z = 0.0f;
    item->fWidth = item->fHeight = 1.0f;
    item->fAngle = 0.0f;
    item->dwColour = 0xFFFFFFFF;
    item->dwFrame = 1;
    item->iType = BBOARD_NORMAL;
    return item;
}

tagBBOARDINFO* CBillboardBatch::NewItemFrom(const tagBBOARDINFO* pFrom)
{
    if (!pFrom)
        return nullptr;
    tagBBOARDINFO* item = TakeFree();
    if (!item)
        return nullptr;
    // The copy below overwrites the links with those of pFrom, so the ones TakeFree has just set
    // are saved and put back. Only the tagBBOARDINFO part is copied, not the extra bytes of a
    // larger item.
    tagBBOARDINFO* prev = item->pPrev;
    tagBBOARDINFO* next = item->pNext;
    *item = *pFrom;
    item->pPrev = prev;
    item->pNext = next;
    return item;
}

// Walks the whole active list, so FreeItem costs time in proportion to the records in use. It also
// makes a second FreeItem of the same record harmless, as that is no longer active.
bool CBillboardBatch::IsActive(const tagBBOARDINFO* pItem) const
{
    for (const tagBBOARDINFO* e = ActiveItems.pFirst; e; e = e->pNext)
        if (e == pItem)
            return true;
    return false;
}

void CBillboardBatch::FreeItem(tagBBOARDINFO* pItem)
{
    // Unlinking a record from a list that does not hold it would corrupt both.
    if (!bValid || !pItem || !IsActive(pItem))
        return;
    ActiveItems.Unlink(pItem);
    FreeItems.AddTail(pItem);
}

// Stores the pointer, not a copy: Flush sees the values the record has at that time, and an item
// queued twice is drawn twice. Items beyond the limit are dropped silently.
void CBillboardBatch::Queue(tagBBOARDINFO* pItem)
{
    if (!bValid || !pItem || nQueued >= BBOARD_POOL_SIZE)
        return;
    pQueue[nQueued++] = pItem;
}

int CBillboardBatch::BuildQuads(int iType, int iFirst)
{
    // Four vertices per quad. An item has one type, so both passes together write at most nQueued
    // quads, which fits the buffer's BBOARD_POOL_SIZE.
    tagPARTICLEVERTEX* v = GetParticleVertices(pMesh) + 4 * (size_t)iFirst;
    int n = 0;
    for (int i = 0; i < nQueued; ++i) {
        const tagBBOARDINFO& item = *pQueue[i];
        if (item.iType != iType)
            continue;
        // The view's right and up vectors are scaled to half the size, as the quad extends both
        // ways from its centre.
        float hw = item.fWidth * 0.5f, hh = item.fHeight * 0.5f;
        tagVECTOR3 r = {vViewRight.x * hw, vViewRight.y * hw, vViewRight.z * hw};
        tagVECTOR3 u = {vViewUp.x * hh, vViewUp.y * hh, vViewUp.z * hh};
        if (item.fAngle != 0.0f) {
            tagVECTOR3 axis;
            CrossVec3(u, r, axis); // r x u
            tagMATRIX turn;
            MakeAxisAngleRotation(turn, axis, item.fAngle);
            TransformVector(r, turn);
            TransformVector(u, turn);
        }
        tagPARTICLEVERTEX* q = v + 4 * n;
        BuildParticleQuad(q, {item.x, item.y, item.z}, r, u, item.dwColour);
        // Column and row of the cell: in a 4 by 2 atlas frame 6 is column 2, row 1, so the cell
        // starts at u 0.5, v 0.5. The loop then shrinks the quad's own coordinates into that cell.
        const float cu = (float)(item.dwFrame % (DWORD)iColumns) * fCellWidth;
        const float cv = (float)(item.dwFrame / (DWORD)iColumns) * fCellHeight;
        for (int k = 0; k < 4; ++k) {
            q[k].u = cu + q[k].u * fCellWidth;
            q[k].v = cv + q[k].v * fCellHeight;
        }
        ++n;
    }
    return n;
}

void CBillboardBatch::Flush()
{
    if (!bValid || !nQueued)
        return;
    // Type-1 quads first, the additive ones right behind them.
    const int nNormal = BuildQuads(BBOARD_NORMAL, 0);
    // Starts where the normal quads end, so both sets are in the buffer before the first draw and
    // neither overwrites the other.
    const int nAdditive = BuildQuads(BBOARD_ADDITIVE, nNormal);

    // The quads are already in world units, so a leftover world matrix would move them a second
    // time.
    ResetWorldMatrix();
    BindTexture(0, pAtlas);
    PushLighting(0);
    const DWORD dwFrontFace = DisableCulling();
    tagRENDERSTATE saved, state;
    if (nNormal) {
        // Through the cache, so that a later copy asking blending off is
        // not compared against a state GL no longer has.
        GetRenderState(&saved);
        state = saved;
        state.dwBlendMode = BLEND_ALPHA;
        SetRenderState(&state);
        DrawParticleQuads(pMesh, 0, nNormal);
        SetRenderState(&saved);
    }
    if (nAdditive) {
        GetRenderState(&saved);
        state = saved;
        state.dwBlendMode = BLEND_ADD;
        SetRenderState(&state);
        // Fog is turned off for the additive quads only and set back from bFog afterwards.
        SetFog(0);
        DrawParticleQuads(pMesh, nNormal, nAdditive);
        SetFog(bFog);
        SetRenderState(&saved);
    }
    PopLighting();
    RestoreCulling(dwFrontFace);
    // Drops items of other types as well, so they do not pile up over the frames.
    nQueued = 0;
}
