#pragma once
// Glyph atlas: one texture into which glyph bitmaps are packed with a skyline
// (a row of nodes, each giving the lowest free y over its span). A 1-pixel
// border stays free along all four edges.
#include "Types.h"

struct CGrowArray;
struct tagITEXINFO;
struct tagXF;

struct tagATLASNODE {
    int x, y, width;
};

struct tagATLASREGION {
    int x, y, width, height;
};

struct tagTEXATLAS {
    CGrowArray* pNodes;     // tagATLASNODE, covering x = 1 .. width - 1
    DWORD dwWidth, dwHeight;
    DWORD dwDepth;          // bytes per texel: 1 alpha, 3 RGB (sub-pixel)
    DWORD dwUsed;           // sum of width x height of the regions handed out
    tagITEXINFO* pTexture;  // made at the first upload
    BYTE* pData;            // width x height x depth bytes, row 0 first
};

// Null for depths other than 1 and 3, sizes below 3 x 3 or no memory.
tagTEXATLAS* NewTexAtlas(DWORD dwWidth, DWORD dwHeight, DWORD dwDepth);
void DeleteTexAtlas(tagTEXATLAS* atlas);
// One node over the whole width, nothing used, pixels zeroed.
void ClearTexAtlas(tagTEXATLAS* atlas);

// The lowest free y at which a w x h region fits starting at node i, or -1.
int FitAtlasRegion(tagTEXATLAS* atlas, DWORD i, int w, int h);
// Joins neighbouring nodes of equal y.
void MergeAtlasNodes(tagTEXATLAS* atlas);
// A free region (lowest bottom, then narrowest node), or {-1, -1, 0, 0}.
tagATLASREGION GetAtlasRegion(tagTEXATLAS* atlas, int w, int h);
// Copies h rows of w x depth bytes, stepping stride bytes per row (0 repeats
// the first row). Regions outside the atlas are ignored.
void SetAtlasRegion(tagTEXATLAS* atlas, int x, int y, int w, int h, const BYTE* pSrc, int iStride);
// Sends the whole pixel buffer to the texture, making the texture first.
void UploadTexAtlas(tagTEXATLAS* atlas);
// Releases the texture; the pixels stay for the next upload.
void ReleaseAtlasTexture(tagTEXATLAS* atlas);

// The atlas record, the nodes and the pixels, little-endian.
bool SaveTexAtlas(tagTEXATLAS* atlas, tagXF* h);
// 0 without an open file or for a file that does not hold a whole atlas
// (which then stays as it was), else 1.
int LoadTexAtlas(tagTEXATLAS* atlas, tagXF* h);
