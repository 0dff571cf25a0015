// The bonus board's rules without GL: hand-set boards on the default 8 x 8
// layout (cells of 40 px at 408, 110; cost 50), played frame by frame through
// the real input state, and the layouts the board refuses.
#include <cmath>
#include <string>
#include <vector>

#include "FileLayer.h"
#include "Match3.h"
#include "RenderState.h"
#include "SceneFixture.h"
#include "StringUtil.h"
#include "Texture.h"

namespace {

// Plays a real CMatch3 without drawing. SetUp gives it the default layout and deals; a test then
// usually overwrites the deal with SetBoard and moves time on with Frame, feeding touches through
// pInput.
class Bonus : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        board = std::make_unique<CMatch3>();
        CMatch3& b = *board;
        b.nBlockKinds = 6;
        b.nColumns = b.nRows = 8;
        b.fBoardX = 408.0f;
        b.fBoardY = 110.0f;
        b.fCellW = b.fCellH = 40.0f;
        b.iScaling = 1;
        // Must agree with the cells: 408 + 8 x 40 = 728 and 110 + 8 x 40 = 430.
        b.rcBoard = {408, 110, 728, 430};
        b.pSplashes = new CLL<tagSPLASH>;
        RenderState.fFadeSpeed = 0.0625f;
        OSEnv.dwState = STATE_PLAY;
        OSEnv.dwScore = 0;
        // Comes last because Start deals the blocks and sets the clock, and so needs the layout
        // above.
        b.Start();
    }

    void TearDown() override
    {
        // The board goes before the scene's own tear-down, while what SceneTest set up still
        // exists.
        board.reset();
        SceneTest::TearDown();
    }

    // Rows of kinds ('0' to '5'), every block resting in its place.
    void SetBoard(const std::vector<std::string>& rows)
    {
        CMatch3& b = *board;
        for (int r = 0; r < b.nRows; ++r)
            for (int c = 0; c < b.nColumns; ++c) {
                tagCELL& cell = *b.GetCell(c, r);
                // Overwrites the whole cell, so flags, offsets and a partner left by an earlier
                // case are gone too; -1 stands for no partner.
                cell = {rows[r][c] - '0', -1, 0, 1.0f, 0, 0, 0, 0};
            }
    }

    // A board without a line whose only moves are the ones a test adds, and
    // a spare move in the bottom-right corner, so the board never re-deals.
    static std::vector<std::string> Base()
    {
        std::vector<std::string> rows(8, std::string(8, ' '));
        // Kinds run 2 to 5 and differ by 1 along a row and by 2 down a column, so no equal blocks
        // touch. Kinds 0 and 1 are left free for the tests.
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                rows[r][c] = (char)('2' + (c + 2 * r) % 4);
        // Swapping the 1 at column 7, row 6 with the block below it would complete three 1s in the
        // bottom row.
        rows[7][5] = rows[7][6] = rows[6][7] = '1';
        return rows;
    }

    // Skips the lead-in and lets the board view grow to its full size.
    void ReadyToPlay()
    {
        // Input is ignored while the time left is above the limit. 30 frames are enough for the
        // view, which needs 22 to reach a scale of 1.35.
        board->fTimeLeft = board->fTimeLimit;
        Frames(30);
    }

    // One game frame. Input is read first so that Update sees this frame's touch, and StepMotion
    // follows Update, so a swap begun in a frame already makes its first step in it.
    void Frame()
    {
        pInput->Update();
        board->Update();
        board->StepMotion();
        StepSplashes(board->pSplashes, true, false);
        ++g_qwSceneFrames;
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }

    // Screen pixels of a scene point seen through the board's view.
    static tagPOINT OnScreen(float x, float y)
    {
        // The view's origin is a fraction of the 1136 x 640 scene. The result holds only for the
        // view at the time of the call, so it must be worked out again while the view still grows.
        return {(int)std::lround((x - cvBonus.vOrigin.x * 1136.0f) * cvBonus.fScale),
                (int)std::lround((y - cvBonus.vOrigin.y * 640.0f) * cvBonus.fScale)};
    }
    static tagPOINT CellCentre(int c, int r) { return OnScreen(408.0f + 40.0f * c + 20.0f, 110.0f + 40.0f * r + 20.0f); }

    // Press at p, release at p + (dx, dy) a frame later.
    void Drag(tagPOINT p, int dx, int dy)
    {
        // The fields are pressed, x and y. Press and release need a frame each, so a drag always
        // takes two frames; with dx and dy of 0 it is a tap.
        pInput->RawA = {1, p.x, p.y};
        Frame();
        pInput->RawA = {0, p.x + dx, p.y + dy};
        Frame();
    }

    int Locked() const
    {
        int n = 0;
        for (int i = 0; i < 64; ++i)
            n += (board->Cells[i].dwFlags & CELL_LOCKED) ? 1 : 0;
        return n;
    }

    // Frames until the first blocks are removed; the score they made.
    DWORD ScoreOfSwap(int a, int b)
    {
        const DWORD dwBefore = OSEnv.dwScore;
        board->Swap(a, b);
        // Sliding takes ten frames, so 30 is only a bound for a swap that removes nothing.
        // Stopping at the first removal keeps later falls and new lines out of the score.
        for (int i = 0; i < 30 && Locked() == 0; ++i)
            Frame();
        return OSEnv.dwScore - dwBefore;
    }

    std::unique_ptr<CMatch3> board;
};

// Within one frame the first three blocks give 50 each, the fourth 100, the fifth 150 and the
// sixth 200: 150 + 100 + 150 + 200 = 600 for two lines of 3. Cells are numbered row x 8 + column,
// so 2 and 10 are neighbours in column 2. In the L the corner belongs to both lines but is removed
// and paid once.
TEST_F(Bonus, ASwapScoresEachRemovedBlockByItsPlaceInTheFrame)
{
    struct {
        const char* name;
        std::vector<std::pair<int, int>> zeros, ones; // (c, r)
        int a, b;                                     // the swap, cell indices
        DWORD score;
        int removed;
        const char* last; // the last block's popup
    } const cases[] = {
        {"line of 3", {{0, 0}, {1, 0}, {3, 0}}, {}, 2, 3, 150, 3, "+50"},
        {"line of 4", {{0, 0}, {1, 0}, {3, 0}, {2, 1}}, {}, 2, 10, 250, 4, "+100"},
        {"line of 5", {{0, 0}, {1, 0}, {3, 0}, {4, 0}, {2, 1}}, {}, 2, 10, 400, 5, "+150"},
        {"L of 5", {{0, 0}, {1, 0}, {3, 0}, {2, 1}, {2, 2}}, {}, 2, 3, 400, 5, "+150"},
        {"two lines of 3", {{0, 0}, {1, 0}, {2, 1}}, {{0, 1}, {1, 1}, {2, 0}}, 2, 10, 600, 6, "+200"},
    };
    ReadyToPlay();
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        auto rows = Base();
        for (auto [c, r] : t.zeros)
            rows[r][c] = '0';
        for (auto [c, r] : t.ones)
            rows[r][c] = '1';
        SetBoard(rows);
        // A line that was there before the swap would be scored along with it.
        ASSERT_EQ(board->MarkMatches(), 0);
        EXPECT_EQ(ScoreOfSwap(t.a, t.b), t.score);
        EXPECT_EQ(Locked(), t.removed);
        // Popups of earlier cases may still be in the list; the last entry is the newest.
        ASSERT_NE(board->pSplashes->pLast, nullptr);
        EXPECT_STREQ(board->pSplashes->pLast->szText, t.last);
    }
}

TEST_F(Bonus, ASwapRestsAfterTenFramesAndOneWithoutALineGoesBack)
{
    ReadyToPlay();
    const auto rows = Base();
    SetBoard(rows);
    board->Swap(0, 1);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(board->GetCellAt(0)->dwFlags & CELL_BUSY, CELL_BUSY) << "frame " << i;
        Frame();
    }
    // Resting now: no line, so the pair slides back.
    Frame();
    EXPECT_EQ(board->GetCellAt(0)->iPartner, -1);
    EXPECT_EQ(board->GetCellAt(1)->iPartner, -1);
    // The 11th frame finds no line and exchanges the blocks again, which puts each a full cell, 40
    // px, from its place. The same frame then moves it by the first 4 px.
    EXPECT_EQ(board->GetCellAt(0)->fOffsetX, 40.0f - 4.0f) << "sliding back from the other cell";
    // 36 px at 4 px a frame need nine more frames; 12 leave some to spare.
    Frames(12);
    EXPECT_EQ(board->GetKind(0, 0), rows[0][0] - '0');
    EXPECT_EQ(board->GetKind(1, 0), rows[0][1] - '0');
    EXPECT_EQ(board->GetCellAt(0)->dwFlags & (CELL_BUSY | CELL_MOVING), 0u);
    EXPECT_EQ(OSEnv.dwScore, 0u);
}

TEST_F(Bonus, TapTapSwapsNeighboursOnlyAndSwipesSwapThePressedCell)
{
    ReadyToPlay();
    auto Busy = [this](int c, int r) { return (board->GetFlags(c, r) & CELL_BUSY) != 0; };
    SetBoard(Base());
    // A second tap that is no neighbour only clears the selection.
    Drag(CellCentre(2, 2), 0, 0);
    EXPECT_EQ(board->nTaps, 1);
    Drag(CellCentre(4, 4), 0, 0);
    EXPECT_EQ(board->nTaps, 0);
    EXPECT_FALSE(Busy(2, 2) || Busy(4, 4));
    Drag(CellCentre(2, 2), 0, 0);
    // A release 5 px away from the press still counts as a tap, while the 25 px below make a
    // swipe.
    Drag(CellCentre(2, 3), 5, -5);
    EXPECT_TRUE(Busy(2, 2) && Busy(2, 3));
    EXPECT_EQ(board->GetCell(2, 2)->iPartner, board->CellIndex(2, 3));

    struct {
        const char* name;
        int c, r, dx, dy;
        int nc, nr; // the partner, or -1
    } const swipes[] = {
        {"left", 5, 5, -25, 3, 4, 5}, {"right", 5, 5, 25, 0, 6, 5}, {"up", 5, 5, 0, -25, 5, 4},
        {"down", 5, 5, 2, 25, 5, 6},  {"off the right edge", 7, 2, 30, 0, -1, -1},
    };
    for (const auto& s : swipes) {
        SCOPED_TRACE(s.name);
        // Clears the swap of the previous pass, whose blocks would still be busy.
        SetBoard(Base());
        Drag(CellCentre(s.c, s.r), s.dx, s.dy);
        if (s.nc < 0) {
            EXPECT_FALSE(Busy(s.c, s.r));
            continue;
        }
        EXPECT_TRUE(Busy(s.c, s.r));
        EXPECT_EQ(board->GetCell(s.c, s.r)->iPartner, board->CellIndex(s.nc, s.nr));
        EXPECT_EQ(board->nTaps, 0) << "a swipe is no tap";
    }
}

TEST_F(Bonus, CellsAreFoundByFlooringAgainstTheBoardsOwnEdges)
{
    // Unzoomed, and cells of 40.5 px: the rectangle ends at 408 + 324.
    CMatch3& b = *board;
    // With 40.5 px cells, x = 448 is 40 / 40.5 = 0.99 and in column 0, while 449 is in column 1.
    // At x = 407 the quotient is -0.02: truncation would make it column 0, flooring makes it -1.
    // The point 283 px in is 6.99 and still column 6, where a cell of 40 px would give 7.
    b.fCellW = b.fCellH = 40.5f;
    b.rcBoard = {408, 110, 408 + 324, 110 + 324};
    // With scale 1 and no offset, screen points equal scene points.
    cvBonus.fScale = 1.0f;
    cvBonus.vOrigin = {0.0f, 0.0f};
    struct {
        int x, y, index;
    } const points[] = {
        {408, 110, 0},     {448, 110, 0},      {449, 110, 1},  {731, 110, 7},      {731, 150, 7},
        {407, 110, -1},    {390, 110, -1},     {408, 109, -1}, {733, 110, -1},     {731, 434, -1},
        {408 + 283, 151, 6 + 8},
    };
    for (const auto& p : points)
        EXPECT_EQ(b.CellAtPoint({p.x, p.y}), p.index) << p.x << ", " << p.y;
}

TEST_F(Bonus, APressOutsideTheBoardOrOnAMovingBlockSwapsNothing)
{
    ReadyToPlay();
    SetBoard(Base());
    // Just left of the board, dragged right onto it.
    const tagPOINT left = OnScreen(400.0f, 130.0f);
    Drag(left, 30, 0);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(board->Cells[i].dwFlags & CELL_BUSY, 0u) << i;

    board->Swap(board->CellIndex(3, 3), board->CellIndex(4, 3));
    // These 3 frames and the three drags of 2 make 9, so the pair is still inside its ten-frame
    // slide for all that follows.
    Frames(3);
    Drag(CellCentre(4, 3), 0, 25);
    EXPECT_EQ(board->GetCell(4, 3)->iPartner, board->CellIndex(3, 3)) << "the moving block kept its partner";
    EXPECT_EQ(board->GetCell(4, 4)->dwFlags & CELL_BUSY, 0u);
    // The first tap hits a moving block and must not select it; otherwise the second tap, on its
    // neighbour, would start a swap.
    Drag(CellCentre(3, 3), 0, 0);
    Drag(CellCentre(3, 4), 0, 0);
    EXPECT_EQ(board->GetCell(3, 4)->dwFlags & CELL_BUSY, 0u);
}

TEST_F(Bonus, ARemovedBlockThatFallsStaysRemovedUntilDropped)
{
    ReadyToPlay();
    // A vertical line of 3 in column 2, rows 2..4, made by the swap; above it
    // at row 0 a block of kind 4 that lands in row 3 beside two more 4s.
    auto rows = Base();
    // Swapping rows 4 and 5 brings the third 0 up to row 4. With rows 2 to 4 gone, the block at
    // row 0 falls three cells to row 3, next to the two 4s.
    rows[2][2] = rows[3][2] = rows[5][2] = '0';
    rows[3][0] = rows[3][1] = '4';
    SetBoard(rows);
    ASSERT_EQ(board->GetKind(2, 0), 4);
    board->Swap(board->CellIndex(2, 4), board->CellIndex(2, 5));
    for (int i = 0; i < 30 && Locked() == 0; ++i)
        Frame();
    ASSERT_EQ(Locked(), 3);
    const DWORD dwScore = OSEnv.dwScore;
    ASSERT_EQ(dwScore, 150u);
    // Removed later than the line under it: it falls while it shrinks.
    tagCELL& above = *board->GetCell(2, 0);
    above.dwFlags |= CELL_LOCKED | CELL_BUSY;
    // Three times the normal size, so shrinking takes longer than the fall and the block is still
    // there when it lands.
    above.fScale = 3.0f;
    bool bLanded = false;
    for (int i = 0; i < 80; ++i) {
        Frame();
        const tagCELL& cell = *board->GetCell(2, 3);
        if ((cell.dwFlags & CELL_LOCKED) && !(cell.dwFlags & CELL_MOVING)) {
            bLanded = true;
            // If landing cleared the busy flag, this removed block could line up with the two 4s
            // and score again.
            EXPECT_TRUE(cell.dwFlags & CELL_BUSY) << "frame " << i;
        }
    }
    EXPECT_TRUE(bLanded);
    EXPECT_EQ(Locked(), 0) << "dropped at last";
    EXPECT_EQ(OSEnv.dwScore, dwScore) << "a removed block never lines up again";
}

TEST_F(Bonus, TheLeadInHoldsInputAndTheTimeOutEndsTheBoard)
{
    // The clock starts 4.5 seconds above the limit as the lead-in. At 60 frames a second that is
    // 270 frames, or 135 drags of two frames.
    EXPECT_FLOAT_EQ(board->fTimeLeft, 64.5f);
    EXPECT_FLOAT_EQ(board->fTimeLimit, 60.0f);
    SetBoard(Base());
    int nFrames = 0;
    while (board->fTimeLeft > board->fTimeLimit) {
        Drag(CellCentre(1, 1), 25, 0);
        nFrames += 2;
        ASSERT_EQ(board->GetFlags(1, 1) & CELL_BUSY, 0u) << "frame " << nFrames;
    }
    EXPECT_EQ(nFrames, 270);
    Drag(CellCentre(1, 1), 25, 0);
    EXPECT_NE(board->GetFlags(1, 1) & CELL_BUSY, 0u);

    // 60 seconds are 3600 frames; 4000 only keeps a clock that never runs out from hanging the
    // test.
    for (int i = 0; i < 4000 && OSEnv.dwState == STATE_PLAY; ++i)
        Frame();
    EXPECT_EQ(OSEnv.dwState, STATE_WON);
    EXPECT_EQ(board->fTimeLeft, 0.0f);
    EXPECT_EQ(dwResult, 1u);
}

TEST_F(Bonus, TheViewGrowsToItsScaleIn22Frames)
{
    board->fScale = 1.35f;
    // Started again because SetUp did so before this scale was set. Only the camera is stepped
    // here, not the board.
    board->Start();
    int n = 0;
    while (cvBonus.fScale < 1.35f && n < 100) {
        UpdateBonusCamera();
        ++n;
    }
    EXPECT_EQ(n, 22);
    // The view stays centred: 1 / 1.35 of the scene is visible, so its edge lies half of that away
    // from the middle, at about 0.13.
    EXPECT_NEAR(cvBonus.vOrigin.x, 0.5f - 0.5f / 1.35f, 1e-5f);
}

TEST_F(Bonus, BlocksAreSizedFromTheirImageOrFromTheCell)
{
    // A kind's image that loaded: 64 x 32 of which the left half is used.
    tagITEXINFO image{};
    image.iWidth = 64;
    image.iHeight = 32;
    image.fUVScaleX = 0.5f;
    image.fUVScaleY = 1.0f;
    // The image gives 64 x 0.5 = 32 by 32 x 1 = 32. It is used only when iScaling is 0 and the
    // kind has an image; a kind outside the table, such as -1 or M3_MAX_KINDS, falls back to 90
    // percent of the cell, here 36 x 18.
    board->pBlocks[1] = &image; // kind 0's image failed to load
    board->fCellH = 20.0f; // cells of 40 x 20: blocks from the cell are 36 x 18 at scale 1
    const struct {
        int iScaling, iKind;
        float fScale, w, h;
    } rows[] = {
        {0, 1, 1.0f, 32.0f, 32.0f},       {0, 1, 0.5f, 16.0f, 16.0f},
        {0, 0, 1.0f, 36.0f, 18.0f},       {0, 0, 0.5f, 18.0f, 9.0f},
        {0, -1, 1.0f, 36.0f, 18.0f},      {0, M3_MAX_KINDS, 1.0f, 36.0f, 18.0f},
        {1, 1, 1.0f, 36.0f, 18.0f},       {1, 0, 0.25f, 9.0f, 4.5f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.iScaling << " " << row.iKind << " " << row.fScale);
        board->iScaling = row.iScaling;
        float w = -1.0f, h = -1.0f;
        board->BlockSize(row.iKind, row.fScale, &w, &h);
        EXPECT_FLOAT_EQ(w, row.w);
        EXPECT_FLOAT_EQ(h, row.h);
    }
    // The image lives on this test's stack, so the board must let go of it before the test
    // returns.
    board->pBlocks[1] = nullptr;
}

// An independent look for lines of three and moves, by trying every swap.
bool HasLine(const CMatch3& b)
{
    for (int r = 0; r < b.nRows; ++r)
        for (int c = 0; c < b.nColumns; ++c) {
            const int k = b.GetKind(c, r);
            // Looks right and down only, since a line is found from its first cell. Near the edge
            // this reads past the board and relies on GetKind not returning a block's kind there.
            if ((b.GetKind(c + 1, r) == k && b.GetKind(c + 2, r) == k) ||
                (b.GetKind(c, r + 1) == k && b.GetKind(c, r + 2) == k))
                return true;
        }
    return false;
}

bool HasMove(CMatch3& b)
{
    // Trying the right and lower neighbour covers each pair once. The result means something only
    // on a board without a line, because an existing line could be found after any swap.
    for (int r = 0; r < b.nRows; ++r)
        for (int c = 0; c < b.nColumns; ++c)
            for (auto [dc, dr] : {std::pair{1, 0}, std::pair{0, 1}}) {
                tagCELL* p = b.GetCell(c, r);
                tagCELL* q = b.GetCell(c + dc, r + dr);
                if (!q)
                    continue;
                std::swap(p->iKind, q->iKind);
                const bool bLine = HasLine(b);
                // Swapped back before the result is used, so the board is unchanged on either way
                // out.
                std::swap(p->iKind, q->iKind);
                if (bLine)
                    return true;
            }
    return false;
}

TEST_F(Bonus, AFreshDealHasNoLineAndAMove)
{
    for (int seed = 1; seed <= 200; ++seed) {
        SeedRandom((DWORD)seed);
        ASSERT_TRUE(board->Fill()) << seed;
        EXPECT_FALSE(HasLine(*board)) << seed;
        EXPECT_TRUE(HasMove(*board)) << seed;
        const tagCELL& bottom = *board->GetCell(3, 7);
        // The blocks start a whole board height, 8 x 40 = 320 px, above their places. The speed
        // grows with the row: the bottom row gets (7 / 8 + 1) x 10 = 18.75.
        EXPECT_EQ(bottom.fOffsetY, -320.0f);
        EXPECT_FLOAT_EQ(bottom.fVelY, (7.0f / 8.0f + 1.0f) * 10.0f) << "lower rows fall faster";
    }
}

class BonusLayout : public Bonus {
protected:
    void SetUp() override
    {
        Bonus::SetUp();
        new CXFile("", "");
        ASSERT_NE(pFile, nullptr);
    }
    void TearDown() override
    {
        delete pFile;
        Bonus::TearDown();
    }
    // Replaces the board that SetUp started with one read from a file; it is loaded but not
    // started. Load must return 1 even for a layout that cannot be played.
    void LoadBoard(const std::string& blocks, const std::string& boardLine)
    {
        board = std::make_unique<CMatch3>();
        const std::string text =
            "[Level]\r\nBlks=" + blocks + "\r\nBoard=" + boardLine + "\r\nScaling=1\r\nMaxTime=45.0\r\n";
        ASSERT_TRUE(tmp.Write("M3/Level.ini", text));
        ASSERT_EQ(board->Load(SCENE_MATCH3, tmp.File("M3/Level.ini").c_str(), "M3"), 1);
    }
};

// A count of 0 kinds marks a board as unplayable, which also keeps the flow from offering it after
// a won level. That happens with fewer than three kinds, with sides too short for a line and with
// a cell width of 0.9. Too many is no reason to refuse: 20 x 17 cells become 16 x 16, and 18 names
// become 16 kinds.
TEST_F(BonusLayout, UnplayableBoardsHaveNoKindsAndSidesAreCutTo16)
{
    struct {
        const char* blocks;
        const char* board;
        DWORD kinds;
        int columns, rows;
    } const cases[] = {
        {"", "8,8,408.0,110.0,40.0,40.0", 0, 8, 8},
        {"a", "8,8,408.0,110.0,40.0,40.0", 0, 8, 8},
        {"a, b", "8,8,408.0,110.0,40.0,40.0", 0, 8, 8},
        {"a, b c", "8,8,408.0,110.0,40.0,40.0", 3, 8, 8},
        {"a b c d", "0,0,408.0,110.0,40.0,40.0", 0, 0, 0},
        {"a b c d", "2,2,408.0,110.0,40.0,40.0", 0, 2, 2},
        {"a b c d", "8,8,408.0,110.0,0.9,40.0", 0, 8, 8},
        {"a b c d", "20,17,0.0,0.0,20.0,20.0", 4, 16, 16},
        {"a b c d e f g h i j k l m n o p q r", "8,8,408.0,110.0,40.0,40.0", 16, 8, 8},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(std::string(t.blocks) + " / " + t.board);
        LoadBoard(t.blocks, t.board);
        EXPECT_EQ(board->nBlockKinds, t.kinds);
        EXPECT_EQ(board->nColumns, t.columns);
        EXPECT_EQ(board->nRows, t.rows);
        EXPECT_EQ(board->fMaxTime, 45.0f);
    }
}

TEST_F(BonusLayout, ABoardWithoutAnyDealEndsAsSkipped)
{
    // The layout itself is accepted, but three kinds on 16 x 16 cells leave Start without a deal
    // it can use. It then sets result 3, and the next Update must end the board without turning
    // that into the 1 of a played one.
    LoadBoard("a b c", "16,16,0.0,0.0,20.0,20.0");
    ASSERT_EQ(board->nBlockKinds, 3u);
    board->Start();
    EXPECT_EQ(dwResult, 3u);
    board->Update();
    EXPECT_EQ(OSEnv.dwState, STATE_WON);
    EXPECT_EQ(dwResult, 3u) << "skipped, not won";
}

} // namespace
