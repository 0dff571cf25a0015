#pragma once
// CBillboardBatch: camera-facing sprites from one texture atlas, at most two
// draw calls per flush. It owns a fixed pool of item records, hands them out,
// collects the ones to draw this frame and turns them into quads on Flush.
#include "LinkList.h"
#include "Types.h"

struct tagITEXINFO;
struct tagVTXBUFFER;

// Item types.
enum : int {
    BBOARD_NORMAL = 1,   // alpha-blended
    BBOARD_ADDITIVE = 2, // additive, without fog
};

struct tagBBOARDINFO {
    float x, y, z; // centre, world units
    float w;       // carried along, not drawn
    float fWidth, fHeight;
    float fAngle;   // about the view axis, radians
    DWORD dwColour; // 0xAABBGGRR
    DWORD dwFrame;  // atlas cell; not wrapped at the frame count
    int iType;      // BBOARD_*; other values are queued but not drawn
    tagBBOARDINFO* pPrev;
    tagBBOARDINFO* pNext;
};

constexpr int BBOARD_POOL_SIZE = 1024;

class CBillboardBatch {
public:
    // Item records of iItemSize bytes (at least sizeof(tagBBOARDINFO)) over
    // an atlas of columns x rows cells; takes a reference on the texture.
    CBillboardBatch(int iItemSize, tagITEXINFO* pAtlas, int iColumns, int iRows);
    // The same with the atlas loaded by name; the batch keeps the reference
    // the load gave. Null when memory runs out.
    static CBillboardBatch* CBillboardBatchNamed(int iItemSize, const char* szTexture, int iColumns, int iRows,
                                                 DWORD dwLoadFlags);
    ~CBillboardBatch();

    // A free record with the defaults (centre 0, size 1, angle 0, white,
    // frame 1, type 1); null when invalid or none is left.
    tagBBOARDINFO* NewItem();
    // A free record with the data fields of pFrom.
    tagBBOARDINFO* NewItemFrom(const tagBBOARDINFO* pFrom);
    // Back to the free records; a pointer this batch did not hand out is
    // ignored.
    void FreeItem(tagBBOARDINFO* pItem);
    // To be drawn by the next Flush; at most BBOARD_POOL_SIZE per flush.
    void Queue(tagBBOARDINFO* pItem);
    // The queued items of type 1, then those of type 2, drawn; the queue
    // emptied.
    void Flush();

    int bValid;
    int iItemSize;
    tagITEXINFO* pAtlas;
    int iColumns, iRows;
    int nFrames;
    float fCellWidth, fCellHeight;
    BYTE* pPool;
    tagBBOARDINFO** pQueue;
    int nQueued;
    tagVTXBUFFER* pMesh;
    CLL<tagBBOARDINFO> FreeItems;
    CLL<tagBBOARDINFO> ActiveItems;

    CBillboardBatch(const CBillboardBatch&) = delete;
    CBillboardBatch& operator=(const CBillboardBatch&) = delete;

private:
    // The atlas reference is already held (or null).
    struct HeldAtlas {};
    CBillboardBatch(int iItemSize, tagITEXINFO* pAtlas, int iColumns, int iRows, HeldAtlas);
    void Init(int iItemSize, int iColumns, int iRows);
    void FreeAll();
    // A record taken from the free list to the end of the active list.
    tagBBOARDINFO* TakeFree();
    bool IsActive(const tagBBOARDINFO* pItem) const;
    // Quads of the queued items of one type from quad iFirst on; their count.
    int BuildQuads(int iType, int iFirst);
};
