// The bonus board's life: its layout, the start of a game, the per-frame
// input, scoring and countdown, and the board's own camera.
#include "Match3.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Env.h"
#include "FileLayer.h"
#include "FrameFactor.h"
#include "GameConfig.h"
#include "Input.h"
#include "IniFile.h"
#include "Log.h"
#include "RenderState.h"
#include "StringUtil.h"
#include "Texture.h"
#include "Timer.h"

// Runs one timed match-3 game from layout file to result. Load reads the layout and images, Start
// deals the board and sets up its camera, and Update then takes each frame through input,
// matching, scoring, dropping and the countdown. The blocks' state lives in Cells, whose flags and
// partner links tell Update which blocks have come to rest and which swaps still need judging.
// Velocities fall to 0 in StepMotion, so Update depends on it being called between frames. A board
// that cannot be dealt still goes through Start and Update, and ends at once with dwResult 3.
CMatch3* pMatch3;
tagVIEW cvBonus;

namespace {

constexpr float kDefaultCost = 50.0f;
constexpr float kDefaultScale = 1.35f;
constexpr float kDefaultTime = 60.0f;
// Seconds of "3", "2", "1", "Go!" before the play.
constexpr float kLeadIn = 4.5f;

tagITEXINFO* LoadBoardImage(const char* szFolder, const char* szName, const char* szSuffix)
{
    char szPath[XF_MAX_PATH];
    if (!StrFormat(szPath, sizeof(szPath), "%s%s%s", szFolder, szName, szSuffix))
        return nullptr;
    return LoadTexture(szPath, 0);
}

} // namespace

CMatch3::CMatch3()
    : pBkgd(nullptr), pCellImage(nullptr), pBlocks(), nBlockKinds(0), nColumns(0), nRows(0), fBoardX(0),
      fBoardY(0), fCellW(0), fCellH(0), fCost(kDefaultCost), iScaling(0), fShadow(0), fScale(kDefaultScale),
      rcBoard(), Cells(), Taps(), nTaps(0), nMoves(0), nMatched(0), fMaxTime(kDefaultTime)
{
    fTimeLimit = kDefaultTime;
    fTimeLeft = kDefaultTime + kLeadIn;
}

// CMatch3::Unload does not call the base version, so both are run here.
CMatch3::~CMatch3()
{
    CMatch3::Unload();
    CLevel2D::Unload();
}

// Leaves the image pointers and the splash list alone, which is why Unload handles those
// separately.
void CMatch3::ResetBoard()
{
    nBlockKinds = 0;
    nColumns = nRows = 0;
    fBoardX = fBoardY = fCellW = fCellH = 0.0f;
    fCost = kDefaultCost;
    iScaling = 0;
    fShadow = 0.0f;
    fScale = kDefaultScale;
    fMaxTime = kDefaultTime;
    fTimeLimit = kDefaultTime;
    fTimeLeft = kDefaultTime + kLeadIn;
    dwShownScore = 0;
    fLevelFade = 0.0f;
    rcBoard = {};
    memset(Cells, 0, sizeof(Cells));
    memset(Taps, 0, sizeof(Taps));
    nTaps = nMoves = nMatched = 0;
    rcSkip = {};
}

void CMatch3::ReleaseImages()
{
    ReleaseAndClear(pBkgd);
    ReleaseAndClear(pCellImage);
    for (tagITEXINFO*& p : pBlocks)
        ReleaseAndClear(p);
    ReleaseAndClear(pSkipImage);
    ReleaseAndClear(pSkipImagePressed);
}

void CMatch3::Unload()
{
    ReleaseImages();
    ResetBoard();
    DeleteSplashList(pSplashes);
}

// Returns 1 even when the layout is missing or not playable. An unplayable layout is recorded as
// nBlockKinds 0, which makes Fill fail in Start and ends the bonus there.
int CMatch3::Load(DWORD, const char* szPath, const char*)
{
    // A second load replaces the images (their references would leak).
    ReleaseImages();
    CIniFile ini;
    if (!szPath || !ini.Load(szPath)) {
        if (pLog)
            pLog->Print(LOG_MESSAGE, "Warning: no bonus board layout %s", szPath ? szPath : "");
    } else {
        char szFolder[XF_MAX_PATH];
        LayoutFolder(szFolder, sizeof(szFolder), szPath);
        char szName[260];
        ini.GetString("Level", "Bkgd", "Bkgd", szName, sizeof(szName));
        if (szName[0])
            pBkgd = LoadBoardImage(szFolder, szName, "");
        ini.GetString("Level", "Cell", "Cell", szName, sizeof(szName));
        if (szName[0])
            pCellImage = LoadBoardImage(szFolder, szName, "");

        char szList[1024];
        ini.GetString("Level", "Blks", "", szList, sizeof(szList));
        nBlockKinds = 0;
        // The position in the list becomes the block's kind number. A name whose image fails to
        // load still takes its slot, with a null image that BlockSize can handle.
        for (char* p = strtok(szList, ", \t"); p && nBlockKinds < M3_MAX_KINDS; p = strtok(nullptr, ", \t"))
            pBlocks[nBlockKinds++] = LoadBoardImage(szFolder, p, "");

        char szBoard[256];
        ini.GetString("Level", "Board", "", szBoard, sizeof(szBoard));
        int c = 0, r = 0;
        float x = 0, y = 0, w = 0, h = 0;
        // Fields that do not parse keep their 0. The sides are then limited to 16 because Cells
        // has room for 16 x 16 blocks.
        sscanf(szBoard, "%d,%d,%f,%f,%f,%f", &c, &r, &x, &y, &w, &h);
        nColumns = std::clamp(c, 0, (int)M3_MAX_SIDE);
        nRows = std::clamp(r, 0, (int)M3_MAX_SIDE);
        fBoardX = x;
        fBoardY = y;
        fCellW = w;
        fCellH = h;
        fCost = ini.GetFloat("Level", "Cost", kDefaultCost);
        iScaling = ini.GetInt("Level", "Scaling", 0);
        fShadow = ini.GetFloat("Level", "Shadow", 0.0f);
        fScale = ini.GetFloat("Level", "Scale", kDefaultScale);
        const float fTime = ini.GetFloat("Level", "MaxTime", kDefaultTime);
        // A zero, negative or non-finite time falls back to 60 seconds.
        fMaxTime = std::isfinite(fTime) && fTime > 0.0f ? fTime : kDefaultTime;
        fTimeLimit = fMaxTime;

        // Fill never ends with under 3 kinds or no room for a line, and a
        // cell under a pixel wide divides the taps by 0.
        const bool bSides = nColumns >= 3 || nRows >= 3;
        if (nBlockKinds < 3 || nColumns <= 0 || nRows <= 0 || !bSides || (int)fCellW < 1 || (int)fCellH < 1) {
            if (pLog && nBlockKinds)
                pLog->Print(LOG_MESSAGE,
                            "Warning: bonus board %s is not playable (%d kinds, %dx%d cells of %.1fx%.1f)", szPath,
                            (int)nBlockKinds, nColumns, nRows, (double)fCellW, (double)fCellH);
            nBlockKinds = 0;
        }

        char szSkip[512];
        if (ini.GetString("Level", "Skip", "", szSkip, sizeof(szSkip)) > 0) {
            int sx = 0, sy = 0, sw = 0, sh = 0;
            char szImage[260] = "";
            // Four numbers are enough, the image name may be absent. The rectangle is given as
            // place and size, so "10,20,100,40" becomes the edges 10, 20, 110, 60.
            if (sscanf(szSkip, "%d,%d,%d,%d,%259s", &sx, &sy, &sw, &sh, szImage) >= 4) {
                rcSkip = {sx, sy, sx + sw, sy + sh};
                pSkipImage = LoadBoardImage(szFolder, szImage, "_0");
                pSkipImagePressed = LoadBoardImage(szFolder, szImage, "_1");
            }
        }
    }
    dwShownScore = 0;
    fLevelFade = 0.0f;
    rcBoard.left = (int)fBoardX;
    rcBoard.top = (int)fBoardY;
    rcBoard.right = rcBoard.left + (int)(fCellW * (float)nColumns);
    rcBoard.bottom = rcBoard.top + (int)(fCellH * (float)nRows);
    DeleteSplashList(pSplashes);
    pSplashes = new CLL<tagSPLASH>;
    ResetFrameTimer();
    return 1;
}

// The board's view begins as a copy of cv, so the scene's camera is untouched while the bonus
// runs. Its zoom starts at 0 and UpdateBonusCamera lets it grow to fScale, with the centre held in
// the middle until then.
void CMatch3::Start()
{
    cvBonus = cv;
    cvBonus.bZoom = 0;
    cvBonus.fScrollSpeed = 8.0f;
    cvBonus.fZoomMin = 1.0f;
    cvBonus.fZoomMax = fScale;
    cvBonus.fScale = 0.0f;
    cvBonus.vCenter = {0.5f, 0.5f};
    cvBonus.vOrigin = {0.0f, 0.0f};
    cvBonus.vScroll = {0.0f, 0.0f};
    cvBonus.fCenterMinX = cvBonus.fCenterMaxX = cvBonus.fCenterMinY = cvBonus.fCenterMaxY = 0.5f;
    if (pInput) {
        SetInputZoom(0.0f);
        pInput->fZoomMin = 1.0f;
        pInput->fZoomMax = fScale;
    }
    const bool bDealt = Fill();
    memset(Taps, 0, sizeof(Taps));
    nTaps = 0;
    fTimeLimit = fMaxTime;
    fTimeLeft = fMaxTime + kLeadIn;
    dwShownScore = OSEnv.dwScore;
    fLevelFade = 0.0f;
    fFadeTarget = 1.0f;
    StartTimedEvent("Bonus");
    dwLevelScore = 0;
    dwLevelStartScore = OSEnv.dwScore;
    // Update replaces only a result of 0 when the time runs out, so the 3 set here survives.
    if (!bDealt) {
        // Nothing to play: the bonus ends on the next frame as skipped.
        fTimeLeft = 0.0f;
        dwResult = 3;
    }
}

// With cells 64 wide, a point 10 to the left of the board gives -0.16. A plain cast would make
// that column 0, while floor makes it -1, which CellIndex turns into no cell.
int CMatch3::CellAtPoint(const tagPOINT& pt) const
{
    if (fCellW < 1.0f || fCellH < 1.0f)
        return -1;
    const tagPOINT p = ViewToScene(cvBonus, pt);
    // Floored against the board's own edges: a point left of or above the
    // board, or past its right edge, is no cell.
    const int c = (int)std::floor((float)(p.x - rcBoard.left) / fCellW);
    const int r = (int)std::floor((float)(p.y - rcBoard.top) / fCellH);
    return CellIndex(c, r);
}

// A swipe over the board's edge arrives with b as -1; GetCellAt then returns null and nothing
// moves.
void CMatch3::PlayerSwap(int a, int b)
{
    const tagCELL* pa = GetCellAt(a);
    const tagCELL* pb = GetCellAt(b);
    // A moving block keeps its partner; swapping it again would strand the other.
    if (!pa || !pb || (pa->dwFlags & CELL_BUSY) || (pb->dwFlags & CELL_BUSY))
        return;
    Swap(a, b);
}

// The order matters: blocks that have stopped are released first, then lines are marked, then
// swaps are judged and cells scored, and only then are columns dropped. Marking before the release
// would miss the blocks that have just arrived.
void CMatch3::Update()
{
    UpdateBonusCamera();
    // The clock starts at the limit plus 4.5 seconds, so with a limit of 60 the input stays closed
    // from 64.5 down to 60.
    if (fTimeLeft <= fTimeLimit && pInput) {
        bool bSwipe = false;
        if (pInput->bReleased) {
            const int dx = pInput->ptPos.x - pInput->ptPress.x, dy = pInput->ptPos.y - pInput->ptPress.y;
            // A swipe must be longer than half the smaller cell side: 24 for cells of 64 x 48.
            // Sideways is tested first, so a diagonal swipe that passes both ways moves sideways.
            const float L = std::min(fCellW, fCellH) / 2;
            if ((float)std::abs(dx) > L || (float)std::abs(dy) > L) {
                bSwipe = true;
                // A swipe also forgets a first tap that was waiting for its second.
                nTaps = 0;
                const int a = CellAtPoint(pInput->ptPress);
                if (a >= 0) {
                    int c, r;
                    CellPos(a, &c, &r);
                    int b = -1;
                    if ((float)dx <= -L)
                        b = CellIndex(c - 1, r);
                    else if ((float)dx >= L)
                        b = CellIndex(c + 1, r);
                    else if ((float)dy <= -L)
                        b = CellIndex(c, r - 1);
                    else if ((float)dy >= L)
                        b = CellIndex(c, r + 1);
                    PlaySfx(pSfxSelect);
                    PlayerSwap(a, b);
                }
            }
        }
        tagPOINT pt;
        // One release is a swipe or a tap, never both.
        if (!bSwipe && GetTap(pt) && HitTestBonus(pt, rcBoard)) {
            const int i = CellAtPoint(pt);
            if (i >= 0) {
                int c, r;
                CellPos(i, &c, &r);
                // nTaps is 0 or 1 here, because the second tap sets it back to 0.
                Taps[nTaps] = {c, r};
                if (++nTaps == 2) {
                    // The distances add up to 1 only for side neighbours. A diagonal gives 2 and
                    // the same cell twice gives 0, and both simply clear the selection.
                    if (std::abs(Taps[0].x - Taps[1].x) + std::abs(Taps[0].y - Taps[1].y) == 1) {
                        PlaySfx(pSfxSelect);
                        PlayerSwap(CellIndex(Taps[0].x, Taps[0].y), CellIndex(Taps[1].x, Taps[1].y));
                    }
                    nTaps = 0;
                }
            }
        }
    }

    const int nCells = nColumns * nRows;
    for (int i = 0; i < nCells; ++i) {
        tagCELL& cell = Cells[i];
        if ((cell.dwFlags & CELL_MOVING) && cell.fVelX == 0.0f && cell.fVelY == 0.0f) {
            // A removed block stays busy until it is dropped: it must not line up again.
            cell.dwFlags &= (cell.dwFlags & CELL_LOCKED) ? ~CELL_MOVING : ~(CELL_MOVING | CELL_BUSY);
        }
    }
    nMatched = MarkMatches();
    nMoves = CountMoves();

    // Counts the cells scored in this frame over the whole board, not per line. The first three
    // score the plain cost, the fourth double and the fifth triple: five cells at cost 50 bring 50
    // x (1 + 1 + 1 + 2 + 3) = 400.
    int n = 0;
    for (int r = 0; r < nRows; ++r) {
        for (int c = 0; c < nColumns; ++c) {
            const int i = c + r * nColumns;
            tagCELL& cell = Cells[i];
            if (cell.dwFlags & CELL_BUSY)
                continue;
            const bool bMatched = (cell.dwFlags & CELL_MATCHED) != 0;
            // A swap stands if either of its two blocks is in a line, otherwise both slide back.
            if (cell.iPartner >= 0) {
                tagCELL* pPartner = GetCellAt(cell.iPartner);
                const bool bPartnerMatched = pPartner && (pPartner->dwFlags & CELL_MATCHED);
                if (bMatched || bPartnerMatched) {
                    // Both links are cut at once. ScoreCell clears the matched flag, so a partner
                    // visited later with its link intact would see no line and be sent back. A
                    // matched partner is scored by the last branch instead.
                    cell.iPartner = -1;
                    if (pPartner)
                        pPartner->iPartner = -1;
                    if (bMatched) {
                        ++n;
                        ScoreCell(cell, c, r, (float)std::max(1, n - 2));
                    }
                } else {
                    PlaySfx(pSfxBad);
                    SwapPair(i, cell.iPartner);
                }
            } else if (bMatched) {
                ++n;
                ScoreCell(cell, c, r, (float)std::max(1, n - 2));
            }
        }
    }

    // Rows go from top to bottom. From the bottom up, a drop would move the next removed block
    // into the row just handled and leave it waiting for a later frame.
    for (int r = 0; r < nRows; ++r)
        for (int c = 0; c < nColumns; ++c) {
            const tagCELL& cell = Cells[c + r * nColumns];
            if ((cell.dwFlags & CELL_LOCKED) && cell.fScale <= 0.0f)
                DropColumn(c, r);
        }

    // A board without a possible move is dealt anew. If no deal works the game ends here, keeping
    // any result already set.
    if (nMoves == 0 && nBlockKinds && !Fill()) {
        fTimeLeft = 0.0f;
        if (dwResult == 0)
            dwResult = 3;
    }

    // fFI counts frame units, so dividing by the frame rate gives seconds: 1 unit at 60 is 1/60
    // second.
    fTimeLeft -= fFI / fFrameRate;
    if (fTimeLeft <= 0.0f) {
        fTimeLeft = 0.0f;
        OSEnv.dwState = STATE_WON;
        fLevelFade = 0.0f;
        if (dwResult == 0)
            dwResult = 1;
    }
}

// Below zoom 1 the view is still growing and the centre stays put. At zoom 1.35 with a minimum of
// 1, k is about 0.13, so the centre may lie between 0.37 and 0.63 and the view's edges stay within
// the picture.
void UpdateBonusCamera()
{
    tagVIEW& v = cvBonus;
    v.fScale = std::min(v.fScale + RenderState.fFadeSpeed * fFI, v.fZoomMax);
    if (v.fScale < 1.0f)
        return;
    const float k = 0.5f * (v.fScale - v.fZoomMin) / v.fScale;
    v.fCenterMinX = v.fCenterMinY = 0.5f - k;
    v.fCenterMaxX = v.fCenterMaxY = 0.5f + k;
    v.vCenter.x = std::clamp(v.vCenter.x, v.fCenterMinX, v.fCenterMaxX);
    v.vCenter.y = std::clamp(v.vCenter.y, v.fCenterMinY, v.fCenterMaxY);
    v.vOrigin = {v.vCenter.x - 0.5f / v.fScale, v.vCenter.y - 0.5f / v.fScale};
}

int HitTestBonus(const tagPOINT& pt, const tagRECT& rc)
{
    return PointInRect(ViewToScene(cvBonus, pt), rc) ? 1 : 0;
}
