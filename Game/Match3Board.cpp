// The match-3 board's rules: dealing, lines, possible moves, swaps, drops and
// scoring, and the blocks' motion. None of it draws, so it runs without GL.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Env.h"
#include "FrameFactor.h"
#include "GameConfig.h"
#include "Log.h"
#include "Match3.h"
#include "RenderState.h"
#include "StringUtil.h"
#include "Texture.h"

namespace {

// An 8 x 8 board with 6 kinds needs about 11 deals, with 3 kinds about 9,000;
// a board that needs more than this has no deal worth waiting for.
constexpr int kMaxDeals = 100000;

} // namespace

// Cells are numbered row by row: with 8 columns, column 3 of row 2 is 19. Both sides are checked,
// since a column past the right edge would otherwise name a cell in the next row.
int CMatch3::CellIndex(int c, int r) const
{
    if (c < 0 || r < 0 || c >= nColumns || r >= nRows)
        return -1;
    return c + r * nColumns;
}

// The reverse of CellIndex: with 8 columns, 19 gives column 3, row 2. It does not check i, so
// callers pass an index known to be on the board. An empty board divides by 1 instead of 0.
void CMatch3::CellPos(int i, int* pc, int* pr) const
{
    const int n = nColumns > 0 ? nColumns : 1;
    *pc = i % n;
    *pr = i / n;
}

tagCELL* CMatch3::GetCell(int c, int r)
{
    const int i = CellIndex(c, r);
    return i < 0 ? nullptr : &Cells[i];
}

tagCELL* CMatch3::GetCellAt(int i)
{
    return i < 0 || i >= nColumns * nRows ? nullptr : &Cells[i];
}

// Dealt kinds start at 0, so the -1 for a place off the board never equals one.
int CMatch3::GetKind(int c, int r) const
{
    const int i = CellIndex(c, r);
    return i < 0 ? -1 : Cells[i].iKind;
}

void CMatch3::SetFlags(int c, int r, DWORD dwFlags)
{
    if (tagCELL* p = GetCell(c, r))
        p->dwFlags |= dwFlags;
}

void CMatch3::ClearFlags(int c, int r, DWORD dwFlags)
{
    if (tagCELL* p = GetCell(c, r))
        p->dwFlags &= ~dwFlags;
}

DWORD CMatch3::GetFlags(int c, int r) const
{
    const int i = CellIndex(c, r);
    return i < 0 ? 0 : Cells[i].dwFlags;
}

bool CMatch3::IsKind(int c, int r, int iKind) const
{
    const int i = CellIndex(c, r);
    return i >= 0 && Cells[i].iKind == iKind;
}

// Null and busy cells match nothing, so callers may pass neighbours beyond the edge without a
// check, and moving or removed blocks never join a line.
int CMatch3::SameKind(const tagCELL* a, const tagCELL* b)
{
    return a && b && !(a->dwFlags & CELL_BUSY) && !(b->dwFlags & CELL_BUSY) && a->iKind == b->iKind;
}

// Slides a failed swap back. Swap links the two cells as partners; with the links left in place,
// Update would judge the return as a new swap and send the blocks back and forth without end.
void CMatch3::SwapPair(int a, int b)
{
    Swap(a, b);
    if (tagCELL* p = GetCellAt(a))
        p->iPartner = -1;
    if (tagCELL* p = GetCellAt(b))
        p->iPartner = -1;
}

// Small helpers the board keeps without a caller.
static inline void SetFloatPair(float& a, float& b, float x, float y)
{
    a = x;
    b = y;
}
[[maybe_unused]] static void ClearCellMotion(tagCELL& c)
{
    SetFloatPair(c.fOffsetX, c.fOffsetY, 0.0f, 0.0f);
    SetFloatPair(c.fVelX, c.fVelY, 0.0f, 0.0f);
}

// The flags are cleared before the check because MarkMatches and CountMoves pass over busy cells.
// When every try fails, the last deal stays in Cells and the caller must end the game.
bool CMatch3::Fill()
{
    if (nBlockKinds == 0 || nColumns <= 0 || nRows <= 0)
        return false;
    for (int nDeal = 0; nDeal < kMaxDeals; ++nDeal) {
        for (int r = 0; r < nRows; ++r) {
            for (int c = 0; c < nColumns; ++c) {
                tagCELL& cell = Cells[c + r * nColumns];
                cell.iKind = RandomInt() % (int)nBlockKinds;
                cell.fScale = 1.0f;
                cell.fOffsetX = 0.0f;
                cell.iPartner = -1;
                cell.dwFlags = 0;
                // Every block starts one board height above its place. Lower rows fall faster and
                // land first: with 8 rows of height 64, row 0 moves 16 per frame unit and row 7
                // moves 30.
                cell.fOffsetY = -((float)nRows * fCellH);
                cell.fVelX = 0.0f;
                cell.fVelY = ((float)r / (float)nRows + 1.0f) * fCellH * 0.25f;
            }
        }
        if (MarkMatches() == 0 && CountMoves() > 0)
            return true;
    }
    if (pLog)
        pLog->Print(LOG_ERROR, "Bonus board: no deal without a line and with a move in %d tries", kMaxDeals);
    return false;
}

// Each cell is tried as the start of a three to the right and a three downwards. Longer lines come
// from overlapping threes: a row of five is marked by those starting at its first, second and
// third cell. The result counts cells, not lines, so an L of two threes gives 5.
int CMatch3::MarkMatches()
{
    const int n = nColumns * nRows;
    for (int i = 0; i < n; ++i)
        if (!(Cells[i].dwFlags & CELL_BUSY))
            Cells[i].dwFlags &= ~CELL_MATCHED;
    for (int r = 0; r < nRows; ++r) {
        for (int c = 0; c < nColumns; ++c) {
            tagCELL* a = GetCell(c, r);
            for (const auto& d : {std::pair{1, 0}, std::pair{0, 1}}) {
                tagCELL* b = GetCell(c + d.first, r + d.second);
                tagCELL* e = GetCell(c + 2 * d.first, r + 2 * d.second);
                if (SameKind(a, b) && SameKind(b, e)) {
                    a->dwFlags |= CELL_MATCHED;
                    b->dwFlags |= CELL_MATCHED;
                    e->dwFlags |= CELL_MATCHED;
                }
            }
        }
    }
    int nCount = 0;
    for (int i = 0; i < n; ++i)
        nCount += (Cells[i].dwFlags & CELL_MATCHED) ? 1 : 0;
    return nCount;
}

// The count is of cell and pattern pairs, not of distinct moves, so one cell can add up to 4.
// Callers only ask whether it is 0.
int CMatch3::CountMoves()
{
    const int n = nColumns * nRows;
    for (int i = 0; i < n; ++i)
        if (!(Cells[i].dwFlags & CELL_BUSY))
            Cells[i].dwFlags &= ~CELL_MOVE;
    // A resting block of kind k at (c, r).
    auto has = [this](int c, int r, int k) {
        const int i = CellIndex(c, r);
        return i >= 0 && !(Cells[i].dwFlags & CELL_BUSY) && Cells[i].iKind == k;
    };
    struct tagOFS {
        int c, r;
    };
    struct tagPATTERN {
        tagOFS pair;
        tagOFS partners[6];
        int nPartners;
    };
    // Offsets from the cell being tried. The first entry is two alike side by side, and a third at
    // {3, 0} can move left to complete them. The second has a gap at {1, 0} that a block above or
    // below can fill. The last two are the same, turned downwards.
    static const tagPATTERN kPatterns[] = {
        {{1, 0}, {{3, 0}, {2, -1}, {2, 1}, {-2, 0}, {-1, -1}, {-1, 1}}, 6},
        {{2, 0}, {{1, -1}, {1, 1}}, 2},
        {{0, 1}, {{0, 3}, {-1, 2}, {1, 2}, {0, -2}, {-1, -1}, {1, -1}}, 6},
        {{0, 2}, {{-1, 1}, {1, 1}}, 2},
    };
    int nCount = 0;
    for (int r = 0; r < nRows; ++r) {
        for (int c = 0; c < nColumns; ++c) {
            tagCELL& cell = Cells[c + r * nColumns];
            if (cell.dwFlags & CELL_BUSY)
                continue;
            const int k = cell.iKind;
            for (const tagPATTERN& p : kPatterns) {
                if (!has(c + p.pair.c, r + p.pair.r, k))
                    continue;
                bool bMove = false;
                for (int j = 0; j < p.nPartners && !bMove; ++j)
                    bMove = has(c + p.partners[j].c, r + p.partners[j].r, k);
                if (bMove) {
                    cell.dwFlags |= CELL_MOVE;
                    ++nCount;
                }
            }
        }
    }
    return nCount;
}

// Does nothing if either place is off the board or holds a removed block. Partner links refer to
// places, not to blocks.
void CMatch3::Swap(int a, int b)
{
    tagCELL* pa = GetCellAt(a);
    tagCELL* pb = GetCellAt(b);
    if (!pa || !pb || (pa->dwFlags & CELL_LOCKED) || (pb->dwFlags & CELL_LOCKED))
        return;
    int ca, ra, cb, rb;
    CellPos(a, &ca, &ra);
    CellPos(b, &cb, &rb);
    // Each block starts where it was and slides into its new place.
    if (ca != cb) {
        // With a in column 2, b in column 3 and cells 60 wide, a's block starts at -60 and moves 6
        // per frame unit, so it arrives after 10.
        const float s = ca < cb ? 1.0f : -1.0f;
        pa->fOffsetX = -s * fCellW;
        pa->fVelX = s * fCellW / 10.0f;
        pb->fOffsetX = s * fCellW;
        pb->fVelX = -s * fCellW / 10.0f;
    } else if (ra != rb) {
        const float s = ra < rb ? 1.0f : -1.0f;
        pa->fOffsetY = -s * fCellH;
        pa->fVelY = s * fCellH / 10.0f;
        pb->fOffsetY = s * fCellH;
        pb->fVelY = -s * fCellH / 10.0f;
    }
    // Whole cells change places, so the offsets set above travel with their blocks. Partners and
    // flags are written afterwards, because they belong to the new places.
    std::swap(*pa, *pb);
    pa->iPartner = b;
    pb->iPartner = a;
    pa->dwFlags |= CELL_BUSY | CELL_MOVING;
    pb->dwFlags |= CELL_BUSY | CELL_MOVING;
}

void CMatch3::DropColumn(int c, int r)
{
    if (CellIndex(c, r) < 0)
        return;
    // Goes upwards from the removed block, so each cell is copied before it is overwritten.
    for (int row = r; row >= 1; --row) {
        tagCELL& to = Cells[c + row * nColumns];
        to = Cells[c + (row - 1) * nColumns];
        // Added to the offset already there, so a block that is still falling keeps its drawn
        // position when it moves down another row.
        to.fOffsetY -= fCellH;
        // ORed, not replaced: a removed block that falls stays removed.
        to.dwFlags |= CELL_BUSY | CELL_MOVING;
        to.fVelY = fCellH / 12.0f * ((float)row / (float)nRows + 1.0f);
    }
    tagCELL& top = Cells[c];
    top.iKind = RandomInt() % (int)(nBlockKinds ? nBlockKinds : 1);
    top.fScale = 1.0f;
    top.fOffsetX = 0.0f;
    top.iPartner = -1;
    // Replaced rather than ORed, so the new block does not inherit a removed flag from the old top
    // cell.
    top.dwFlags = CELL_BUSY | CELL_MOVING;
    top.fOffsetY = -fCellH;
    top.fVelX = 0.0f;
    top.fVelY = fCellH / 12.0f;
}

// Sized from the cell, a block takes 90 percent of it: 54 in a cell of 60.
void CMatch3::BlockSize(int iKind, float fBlockScale, float* pw, float* ph) const
{
    const tagITEXINFO* t = iKind >= 0 && iKind < M3_MAX_KINDS ? pBlocks[iKind] : nullptr;
    // A kind whose image failed is sized from the cell.
    if (iScaling == 1 || !t) {
        *pw = 0.9f * fCellW * fBlockScale;
        *ph = 0.9f * fCellH * fBlockScale;
    } else {
        *pw = (float)t->iWidth * t->fUVScaleX * fBlockScale;
        *ph = (float)t->iHeight * t->fUVScaleY * fBlockScale;
    }
}

// Locked and busy together keep the block out of lines and swaps while StepMotion shrinks it;
// Update drops the column once its scale reaches 0.
void CMatch3::ScoreCell(tagCELL& cell, int c, int r, float fFactor)
{
    PlaySfx(pSfxClick);
    cell.fScale = 1.0f;
    cell.dwFlags &= ~CELL_MATCHED;
    cell.dwFlags |= CELL_LOCKED | CELL_BUSY;

    const float W = (float)OSEnv.dwWidth, H = (float)OSEnv.dwHeight;
    float bw, bh;
    BlockSize(cell.iKind, cell.fScale, &bw, &bh);
    const float bx = (float)c * fCellW + fBoardX + fCellW / 2 + cell.fOffsetX;
    const float by = (float)r * fCellH + fBoardY + (fCellH - bh) / 2 + cell.fOffsetY;
    const float fPoints = fCost * fFactor;
    if (tagSPLASH* s = pSplashes && W > 0 && H > 0 ? pSplashes->NewTail() : nullptr) {
        // From a board position to the screen through the board's view: with width 1000, x 500,
        // origin 0.25 and zoom 2, the text stands at (0.5 - 0.25) x 2 x 1000 = 500.
        s->vPos = {(bx / W - cvBonus.vOrigin.x) * cvBonus.fScale * W, (by / H - cvBonus.vOrigin.y) * cvBonus.fScale * H,
                   0.0f, 1.0f};
        s->Tween = {0.0f, 1.0f, 0.0f, 3.0f * fFrameRate};
        s->dwColor = 0x80ffffff;
        StrFormat(s->szText, sizeof(s->szText), "+%.0f", (double)fPoints);
    }
    // The points count even when no splash could be made.
    OSEnv.dwScore += (DWORD)(int)fPoints;
}

// Towards 0 by |v| x fFI, never past it; at 0 the velocity ends.
static void StepAxis(float& fOffset, float& fVel)
{
    if (fOffset == 0.0f) {
        fVel = 0.0f;
        return;
    }
    // Only the size of the velocity is used; the sign of the offset gives the direction. An offset
    // of -5 with a step of 6 ends at exactly 0, and that stops the block for Update's test.
    const float fStep = std::fabs(fVel) * fFI;
    if (fOffset > 0.0f)
        fOffset = std::max(fOffset - fStep, 0.0f);
    else
        fOffset = std::min(fOffset + fStep, 0.0f);
    if (fOffset == 0.0f)
        fVel = 0.0f;
}

// A removed block goes on sliding while it shrinks, and its scale stops at exactly 0.
void CMatch3::StepMotion()
{
    const int n = nColumns * nRows;
    for (int i = 0; i < n; ++i) {
        tagCELL& cell = Cells[i];
        StepAxis(cell.fOffsetX, cell.fVelX);
        StepAxis(cell.fOffsetY, cell.fVelY);
        if (cell.dwFlags & CELL_LOCKED)
            cell.fScale = std::max(cell.fScale - RenderState.fFadeSpeed * fFI, 0.0f);
    }
}
