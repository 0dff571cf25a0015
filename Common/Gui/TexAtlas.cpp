/*
 * Packs small pixel rectangles into one large bitmap and carries that bitmap to and from a cache
 * file. Free space is a skyline of nodes ordered by x: GetAtlasRegion asks FitAtlasRegion for the
 * height at each node, raises the skyline over the chosen span and has MergeAtlasNodes join equal
 * steps. SetAtlasRegion fills pixels in memory only, so a caller reserves, copies and then calls
 * UploadTexAtlas to make the result visible.
 */
#include "TexAtlas.h"

#include <climits>
#include <cstring>

#include "CacheFile.h"
#include "GrowArray.h"
#include "TextHeap.h"

namespace {
// Larger atlases exceed every texture limit and the 32-bit size fields.
constexpr DWORD MAX_ATLAS_SIDE = 16384;

tagATLASNODE* Node(const tagTEXATLAS* atlas, DWORD i)
{
    return (tagATLASNODE*)GrowArrayGet(atlas->pNodes, i);
}

// The side limit keeps the largest buffer, 16384 x 16384 x 4 = 2^30 bytes, within a DWORD. The
// minimum of 3 leaves at least one usable column and row between the borders.
bool ValidShape(DWORD w, DWORD h, DWORD depth)
{
    return (depth == 1 || depth == 3 || depth == 4) && w >= 3 && h >= 3 && w <= MAX_ATLAS_SIDE && h <= MAX_ATLAS_SIDE;
}

bool ResetNodes(CGrowArray* nodes, DWORD dwWidth)
{
    GrowArrayClear(nodes);
    // A width of 512 gives {1, 1, 510}: columns 1 to 510 are free, 0 and 511 are border.
    tagATLASNODE first = {1, 1, (int)dwWidth - 2};
    return GrowArrayPushBack(nodes, &first);
}
} // namespace

tagTEXATLAS* NewTexAtlas(DWORD dwWidth, DWORD dwHeight, DWORD dwDepth)
{
    if (!ValidShape(dwWidth, dwHeight, dwDepth))
        return nullptr;
    tagTEXATLAS* atlas = (tagTEXATLAS*)TextAlloc(sizeof(tagTEXATLAS));
    if (!atlas)
        return nullptr;
    // Zeroed before anything can fail, so that DeleteTexAtlas sees null for the parts not yet
    // made.
    memset(atlas, 0, sizeof *atlas);
    atlas->dwWidth = dwWidth;
    atlas->dwHeight = dwHeight;
    atlas->dwDepth = dwDepth;
    size_t bytes = (size_t)dwWidth * dwHeight * dwDepth;
    atlas->pNodes = CreateGrowArray(sizeof(tagATLASNODE));
    atlas->pData = (BYTE*)TextAlloc(bytes);
    if (!atlas->pNodes || !atlas->pData || !ResetNodes(atlas->pNodes, dwWidth)) {
        DeleteTexAtlas(atlas);
        return nullptr;
    }
    memset(atlas->pData, 0, bytes);
    UploadTexAtlas(atlas);
    return atlas;
}

void DeleteTexAtlas(tagTEXATLAS* atlas)
{
    if (!atlas)
        return;
    DestroyGrowArray(atlas->pNodes);
    TextFree(atlas->pData);
    ReleaseAtlasTexture(atlas);
    TextFree(atlas);
}

void ClearTexAtlas(tagTEXATLAS* atlas)
{
    if (!atlas)
        return;
    // Regions handed out earlier lose their claim. The texture keeps its old image until the next
    // UploadTexAtlas.
    ResetNodes(atlas->pNodes, atlas->dwWidth);
    atlas->dwUsed = 0;
    memset(atlas->pData, 0, (size_t)atlas->dwWidth * atlas->dwHeight * atlas->dwDepth);
}

int FitAtlasRegion(tagTEXATLAS* atlas, DWORD i, int w, int h)
{
    DWORD n = GrowArraySize(atlas->pNodes);
    if (i >= n)
        return -1;
    const tagATLASNODE* node = Node(atlas, i);
    // The last column is border: in an atlas 16 wide, a region at x = 1 may be at most 14 wide.
    // The 64-bit sum cannot overflow for large w.
    if ((int64_t)node->x + w > (int64_t)atlas->dwWidth - 1)
        return -1;
    int y = node->y;
    int64_t left = w;
    while (left > 0) {
        // The nodes reach the last column, so this only guards a broken skyline.
        if (i >= n)
            return -1;
        node = Node(atlas, i);
        // y grows downwards, so the region has to start at the largest y among the nodes it spans.
        if (node->y > y)
            y = node->y;
        if ((int64_t)y + h > (int64_t)atlas->dwHeight - 1)
            return -1;
        left -= node->width;
        ++i;
    }
    return y;
}

void MergeAtlasNodes(tagTEXATLAS* atlas)
{
    for (DWORD i = 0; i + 1 < GrowArraySize(atlas->pNodes);) {
        tagATLASNODE* node = Node(atlas, i);
        const tagATLASNODE* next = Node(atlas, i + 1);
        // i stays put after a join, so a run of three or more equal nodes collapses into one.
        if (node->y == next->y) {
            node->width += next->width;
            GrowArrayErase(atlas->pNodes, i + 1);
        } else {
            ++i;
        }
    }
}

tagATLASREGION GetAtlasRegion(tagTEXATLAS* atlas, int w, int h)
{
    tagATLASREGION region = {-1, -1, 0, 0};
    if (!atlas || w < 0 || h < 0)
        return region;
    int64_t bestBottom = INT64_MAX;
    int bestWidth = INT_MAX;
    int bestIndex = -1;
    DWORD n = GrowArraySize(atlas->pNodes);
    for (DWORD i = 0; i < n; ++i) {
        int y = FitAtlasRegion(atlas, i, w, h);
        if (y < 0)
            continue;
        const tagATLASNODE* node = Node(atlas, i);
        // Comparing the bottom edge rather than y keeps the skyline low; the narrower node wins a
        // tie and leaves the wide ones for wide regions.
        if ((int64_t)y + h < bestBottom || ((int64_t)y + h == bestBottom && node->width < bestWidth)) {
            bestIndex = (int)i;
            bestBottom = (int64_t)y + h;
            bestWidth = node->width;
            region.x = node->x;
            region.y = y;
        }
    }
    if (bestIndex < 0)
        return {-1, -1, 0, 0};

    // In a 16 x 16 atlas the first 5 x 5 region lands at (1, 1) and leaves {1, 6, 5}, {6, 1, 9}.
    // The second fits at x = 1 with bottom 11 and at x = 6 with bottom 6, so it takes (6, 1);
    // after the merge the skyline is {1, 6, 10}, {11, 1, 4}.
    tagATLASNODE added = {region.x, region.y + h, w};
    if (!GrowArrayInsert(atlas->pNodes, (DWORD)bestIndex, &added))
        return {-1, -1, 0, 0};
    // Nodes under the new one lose the part it covers.
    for (DWORD i = (DWORD)bestIndex + 1; i < GrowArraySize(atlas->pNodes);) {
        tagATLASNODE* node = Node(atlas, i);
        const tagATLASNODE* prev = Node(atlas, i - 1);
        int end = prev->x + prev->width;
        if (node->x >= end)
            break;
        // shrink may exceed the node's width; the node is then wholly covered and erased, and the
        // loop tests its successor at the same index against the new node.
        int shrink = end - node->x;
        node->x += shrink;
        node->width -= shrink;
        if (node->width > 0)
            break;
        GrowArrayErase(atlas->pNodes, i);
    }
    MergeAtlasNodes(atlas);
    atlas->dwUsed += (DWORD)w * (DWORD)h;
    region.width = w;
    region.height = h;
    return region;
}

void SetAtlasRegion(tagTEXATLAS* atlas, int x, int y, int w, int h, const BYTE* pSrc, int iStride)
{
    if (!atlas || !pSrc || x < 0 || y < 0 || w <= 0 || h <= 0)
        return;
    if ((int64_t)x + w > atlas->dwWidth || (int64_t)y + h > atlas->dwHeight)
        return;
    size_t depth = atlas->dwDepth;
    size_t rowBytes = (size_t)w * depth;
    for (int row = 0; row < h; ++row) {
        BYTE* dst = atlas->pData + (((size_t)(y + row) * atlas->dwWidth) + (size_t)x) * depth;
        // The signed offset lets a negative stride walk a bottom-up source from its top row.
        memcpy(dst, pSrc + (ptrdiff_t)row * iStride, rowBytes);
    }
}

bool SaveTexAtlas(tagTEXATLAS* atlas, tagXF* h)
{
    if (!atlas || !h)
        return false;
    // The record as it lies in the file: the three references are written as 0.
    WriteCacheU32(h, 0);
    WriteCacheU32(h, atlas->dwWidth);
    WriteCacheU32(h, atlas->dwHeight);
    WriteCacheU32(h, atlas->dwDepth);
    WriteCacheU32(h, atlas->dwUsed);
    WriteCacheU32(h, 0);
    WriteCacheU32(h, 0);
    DWORD n = GrowArraySize(atlas->pNodes);
    WriteCacheU32(h, n);
    for (DWORD i = 0; i < n; ++i) {
        const tagATLASNODE* node = Node(atlas, i);
        WriteCacheU32(h, (DWORD)node->x);
        WriteCacheU32(h, (DWORD)node->y);
        WriteCacheU32(h, (DWORD)node->width);
    }
    WriteCacheBytes(h, atlas->pData, atlas->dwWidth * atlas->dwHeight * atlas->dwDepth);
    return true;
}

int LoadTexAtlas(tagTEXATLAS* atlas, tagXF* h)
{
    if (!atlas || !h)
        return 0;
    DWORD ref, w, hgt, depth, used, count;
    if (!ReadCacheU32(h, &ref) || !ReadCacheU32(h, &w) || !ReadCacheU32(h, &hgt) || !ReadCacheU32(h, &depth) ||
        !ReadCacheU32(h, &used) || !ReadCacheU32(h, &ref) || !ReadCacheU32(h, &ref) || !ReadCacheU32(h, &count))
        return 0;
    // Nodes are at least one column wide, so a count above the width cannot be a skyline.
    if (!ValidShape(w, hgt, depth) || count == 0 || count > w)
        return 0;

    // Everything is read into new blocks first, so a short or broken file
    // leaves the atlas as it was.
    CGrowArray* nodes = CreateGrowArray(sizeof(tagATLASNODE));
    size_t bytes = (size_t)w * hgt * depth;
    BYTE* pixels = (BYTE*)TextAlloc(bytes);
    bool ok = nodes && pixels;
    for (DWORD i = 0; ok && i < count; ++i) {
        tagATLASNODE node;
        ok = ReadCacheI32(h, &node.x) && ReadCacheI32(h, &node.y) && ReadCacheI32(h, &node.width) && node.x >= 1 &&
             node.width >= 1 && (int64_t)node.x + node.width <= (int64_t)w - 1 && node.y >= 1 &&
             (int64_t)node.y <= (int64_t)hgt - 1 && GrowArrayPushBack(nodes, &node);
    }
    ok = ok && ReadCacheBytes(h, pixels, (DWORD)bytes);
    if (!ok) {
        DestroyGrowArray(nodes);
        TextFree(pixels);
        return 0;
    }
    DestroyGrowArray(atlas->pNodes);
    TextFree(atlas->pData);
    // The old texture has the old size and depth; dropping it makes UploadTexAtlas create one that
    // matches the loaded values.
    ReleaseAtlasTexture(atlas);
    atlas->pNodes = nodes;
    atlas->pData = pixels;
    atlas->dwWidth = w;
    atlas->dwHeight = hgt;
    atlas->dwDepth = depth;
    atlas->dwUsed = used;
    UploadTexAtlas(atlas);
    return 1;
}
