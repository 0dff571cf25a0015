/*
 * Checks a batch that lends billboard records from a fixed pool, queues them and draws the queue
 * as textured quads in one flush. A typical test takes a record with NewItem, sets its fields,
 * queues and flushes it, then reads the vertices back through Quad or compares the triangle
 * counter. Flush empties the queue but does not return records to the pool; that is FreeItem's
 * work. The last test covers batches that cannot be built and the reference each batch holds on
 * its atlas.
 */
#include <cmath>

#include "BillboardBatch.h"
#include "ParticleFixture.h"

namespace {

class BillboardBatchTest : public ParticleFixture {
protected:
    tagITEXINFO* Atlas() { return Manager().pTextures[2]; }
    // A quad takes four vertices in the mesh, so quad n starts at vertex 4n. The pointer leads
    // into the batch's own mesh and is good only while the batch exists.
    const tagPARTICLEVERTEX* Quad(const CBillboardBatch& b, int n) { return GetParticleVertices(b.pMesh) + 4 * n; }
};

} // namespace

TEST_F(BillboardBatchTest, ThePoolHandsOutItsRecordsOnce)
{
    CBillboardBatch batch(sizeof(tagBBOARDINFO), Atlas(), 2, 2);
    ASSERT_TRUE(batch.bValid);
    EXPECT_EQ(batch.nFrames, 4);
    tagBBOARDINFO* first = batch.NewItem();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->fWidth, 1.0f);
    EXPECT_EQ(first->dwColour, 0xFFFFFFFFu);
    EXPECT_EQ(first->dwFrame, 1u);
    EXPECT_EQ(first->iType, BBOARD_NORMAL);
    for (int i = 1; i < BBOARD_POOL_SIZE; ++i)
        ASSERT_NE(batch.NewItem(), nullptr) << i;
    EXPECT_EQ(batch.NewItem(), nullptr);
    batch.FreeItem(first);
    // Were the second call accepted, the same record would stand in the free list twice and could
    // be lent to two users.
    batch.FreeItem(first); // not handed out any more: ignored
    EXPECT_EQ(batch.FreeItems.nCount, 1);
    EXPECT_EQ(batch.ActiveItems.nCount, BBOARD_POOL_SIZE - 1);

    tagBBOARDINFO from = {1, 2, 3, 4, 5, 6, 0.5f, 0x11223344, 9, BBOARD_ADDITIVE, nullptr, nullptr};
    tagBBOARDINFO* copy = batch.NewItemFrom(&from);
    // The whole pool is lent out except for the record just freed, so the copy must land in that
    // one. It takes over the values but not the null links of its source: it is linked in as the
    // last active item.
    ASSERT_EQ(copy, first);
    EXPECT_EQ(copy->z, 3.0f);
    EXPECT_EQ(copy->dwColour, 0x11223344u);
    EXPECT_EQ(copy->iType, BBOARD_ADDITIVE);
    EXPECT_EQ(batch.ActiveItems.pLast, copy);
    EXPECT_EQ(copy->pNext, nullptr);
    EXPECT_EQ(batch.NewItemFrom(nullptr), nullptr);
}

// One record may be queued many times, since the queue does not look for duplicates. The entry
// past the pool size and the null are dropped silently, and every entry kept is drawn as two
// triangles.
TEST_F(BillboardBatchTest, TheQueueDropsWhatPassesItsSize)
{
    CBillboardBatch batch(sizeof(tagBBOARDINFO), Atlas(), 1, 1);
    tagBBOARDINFO* item = batch.NewItem();
    for (int i = 0; i < BBOARD_POOL_SIZE + 1; ++i)
        batch.Queue(item);
    batch.Queue(nullptr);
    EXPECT_EQ(batch.nQueued, BBOARD_POOL_SIZE);
    // The counter keeps adding up over all drawing, so only the difference across the flush is
    // meaningful.
    DWORD triangles = RenderState.dwTriangles;
    batch.Flush();
    EXPECT_EQ(RenderState.dwTriangles - triangles, 2u * BBOARD_POOL_SIZE);
    EXPECT_EQ(batch.nQueued, 0);
}

TEST_F(BillboardBatchTest, NormalQuadsFirstThenAdditiveAndOtherTypesNotAtAll)
{
    CBillboardBatch batch(sizeof(tagBBOARDINFO), Atlas(), 1, 1);
    // Only types 1 and 2 are drawn, which makes three quads and six triangles. x carries the queue
    // index, so the vertices show which item became which quad.
    const int types[] = {2, 0, 1, 3, 2};
    for (int i = 0; i < 5; ++i) {
        tagBBOARDINFO* item = batch.NewItem();
        item->x = (float)i;
        item->iType = types[i];
        batch.Queue(item);
    }
    DWORD triangles = RenderState.dwTriangles;
    batch.Flush();
    EXPECT_EQ(RenderState.dwTriangles - triangles, 6u);
    const float order[] = {2, 0, 4}; // the type-1 item, then the type-2 ones in queue order
    // Items are one unit wide by default, so the first corner lies half a unit left of the centre.
    for (int q = 0; q < 3; ++q)
        EXPECT_FLOAT_EQ(Quad(batch, q)[0].x, order[q] - 0.5f) << q;
    ExpectGLMatchesCache();

    // Additive items alone start at quad 0.
    tagBBOARDINFO* add = batch.NewItem();
    add->x = 50;
    add->iType = BBOARD_ADDITIVE;
    batch.Queue(add);
    batch.Flush();
    EXPECT_FLOAT_EQ(Quad(batch, 0)[0].x, 49.5f);
    ExpectGLMatchesCache();
}

// Frames count from 0, along a row first and then down. On a grid of 4 by 2, frame 5 is column 1
// of row 1, giving u 0.25 to 0.5 and v 0.5 to 1. A frame past the grid is not folded back into it.
TEST_F(BillboardBatchTest, FramesPickAtlasCellsWithoutWrapping)
{
    struct {
        int columns, rows;
        DWORD frame;
        float u0, v0, u1, v1;
    } const cases[] = {
        {1, 1, 0, 0, 0, 1, 1},
        {1, 1, 1, 0, 1, 1, 2}, // past the grid: v 1 .. 2
        {2, 2, 3, 0.5f, 0.5f, 1, 1},
        {4, 2, 5, 0.25f, 0.5f, 0.5f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        CBillboardBatch batch(sizeof(tagBBOARDINFO), Atlas(), c.columns, c.rows);
        tagBBOARDINFO* item = batch.NewItem();
        item->dwFrame = c.frame;
        batch.Queue(item);
        batch.Flush();
        const tagPARTICLEVERTEX* q = Quad(batch, 0);
        // Vertices 0 and 2 are opposite corners, so together they give the cell's whole extent.
        EXPECT_FLOAT_EQ(q[0].u, c.u0);
        EXPECT_FLOAT_EQ(q[0].v, c.v0);
        EXPECT_FLOAT_EQ(q[2].u, c.u1);
        EXPECT_FLOAT_EQ(q[2].v, c.v1);
    }
}

TEST_F(BillboardBatchTest, AnAngleTurnsTheQuadAboutTheViewAxis)
{
    CBillboardBatch batch(sizeof(tagBBOARDINFO), Atlas(), 1, 1);
    tagBBOARDINFO* item = batch.NewItem();
    item->fWidth = 4;
    item->fHeight = 2;
    item->fAngle = MATH_HALF_PI;
    batch.Queue(item);
    batch.Flush();
    const tagPARTICLEVERTEX* q = Quad(batch, 0);
    // A quarter turn: the 4-wide edge now runs along y.
    EXPECT_NEAR(std::fabs(q[1].y - q[0].y), 4.0f, 1e-5f);
    // The absolute value above leaves the turning direction open; this checks that the edge is
    // truly vertical.
    EXPECT_NEAR(q[1].x - q[0].x, 0.0f, 1e-5f);
}

// The bad shapes are a record one byte too small for the base item, zero columns and a negative
// row count. Such a batch takes no reference on the atlas, and its methods can still be called
// without effect.
TEST_F(BillboardBatchTest, BadShapesLeaveTheBatchInvalidAndReferencesBalance)
{
    tagITEXINFO* atlas = Atlas();
    const int refs = atlas->nRefCount;
    struct {
        int size, columns, rows;
    } const bad[] = {{(int)sizeof(tagBBOARDINFO) - 1, 1, 1}, {(int)sizeof(tagBBOARDINFO), 0, 1},
                     {(int)sizeof(tagBBOARDINFO), 1, -2}};
    for (const auto& c : bad) {
        CBillboardBatch batch(c.size, atlas, c.columns, c.rows);
        EXPECT_FALSE(batch.bValid);
        EXPECT_EQ(batch.NewItem(), nullptr);
        batch.Queue(nullptr);
        batch.Flush();
        EXPECT_EQ(atlas->nRefCount, refs);
    }
    {
        // A larger record: the owner's own fields ride behind the item.
        CBillboardBatch batch(sizeof(tagBBOARDINFO) + 13, atlas, 1, 1);
        EXPECT_TRUE(batch.bValid);
        EXPECT_EQ(atlas->nRefCount, refs + 1);
        tagBBOARDINFO* a = batch.NewItem();
        tagBBOARDINFO* b = batch.NewItem();
        // Records must be spaced by the full requested size; at the base size, the owner's 13
        // extra bytes would overlap the next item.
        EXPECT_GE((BYTE*)b - (BYTE*)a, (ptrdiff_t)sizeof(tagBBOARDINFO) + 13);
    }
    // The inner block has ended, so the batch is destroyed and its reference has been given back.
    EXPECT_EQ(atlas->nRefCount, refs);

    // The named form keeps the one reference its load gave.
    CBillboardBatch* named =
        CBillboardBatch::CBillboardBatchNamed(sizeof(tagBBOARDINFO), "data/res/tex/particle03", 1, 1, 0x200001);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->pAtlas, atlas);
    // Loading the texture by name already adds a reference. A second one taken by the batch would
    // make this refs + 2 and leave one over after the delete.
    EXPECT_EQ(atlas->nRefCount, refs + 1);
    delete named;
    EXPECT_EQ(atlas->nRefCount, refs);
}
