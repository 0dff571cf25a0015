#pragma once
// The match-3 bonus board played on top of a won scene: swap two neighbouring
// blocks so that three or more of a kind line up; they shrink away for
// points, the blocks above fall and new ones drop in from the top.
#include "Level2D.h"
#include "SceneView.h"

// tagCELL::dwFlags
enum : DWORD {
    CELL_BUSY = 0x1,
    CELL_MOVING = 0x2,
    CELL_MOVE = 0x100,    // part of a possible move
    CELL_MATCHED = 0x200,
    CELL_LOCKED = 0x10000, // removed: shrinking, then dropped
};

struct tagCELL {
    int iKind;
    int iPartner; // the cell it was just swapped with; -1 none
    DWORD dwFlags;
    float fScale;
    float fOffsetX, fOffsetY; // drawing offset from the cell's place
    float fVelX, fVelY;       // per frame unit
};
static_assert(sizeof(tagCELL) == 32);

enum { M3_MAX_SIDE = 16, M3_MAX_CELLS = M3_MAX_SIDE * M3_MAX_SIDE, M3_MAX_KINDS = 16 };

class CMatch3 : public CLevel2D {
public:
    CMatch3();
    ~CMatch3() override;

    int Load(DWORD dwKind, const char* szPath, const char* szName) override;
    void Start() override;
    void Update() override;
    void Render() override;
    void Unload() override;

    // The board's rules (Match3Board.cpp).
    // Deals until no line stands and a move exists; false when no deal did.
    bool Fill();
    int MarkMatches();
    int CountMoves();
    void Swap(int a, int b);
    void DropColumn(int c, int r);
    void ScoreCell(tagCELL& cell, int c, int r, float fFactor);
    // Motion and shrinking of every block, once per drawn frame.
    void StepMotion();

    int CellIndex(int c, int r) const;
    void CellPos(int i, int* pc, int* pr) const;
    tagCELL* GetCell(int c, int r);
    tagCELL* GetCellAt(int i);
    int GetKind(int c, int r) const;
    void SetFlags(int c, int r, DWORD dwFlags);
    void ClearFlags(int c, int r, DWORD dwFlags);
    DWORD GetFlags(int c, int r) const;
    bool IsKind(int c, int r, int iKind) const;
    static int SameKind(const tagCELL* a, const tagCELL* b);
    void SwapPair(int a, int b);
    // The cell under a screen point through the board's view; -1 off the board.
    int CellAtPoint(const tagPOINT& pt) const;
    // A block's drawn size at its scale.
    void BlockSize(int iKind, float fScale, float* pw, float* ph) const;

    tagITEXINFO* pBkgd;
    tagITEXINFO* pCellImage;
    tagITEXINFO* pBlocks[M3_MAX_KINDS];
    DWORD nBlockKinds;
    int nColumns, nRows;
    float fBoardX, fBoardY;
    float fCellW, fCellH;
    float fCost;
    int iScaling; // 1: blocks sized from the cell, 0: from their image
    float fShadow;
    float fScale; // the zoom the board view grows to
    tagRECT rcBoard;
    tagCELL Cells[M3_MAX_CELLS];
    tagPOINT Taps[2]; // column, row of the tap-tap selection
    int nTaps;
    int nMoves;
    int nMatched;
    float fMaxTime; // "MaxTime": the seconds of play

private:
    void PlayerSwap(int a, int b);
    void ReleaseImages();
    void ResetBoard();
};

// The board's own view.
extern tagVIEW cvBonus;

void UpdateBonusCamera();
int HitTestBonus(const tagPOINT& pt, const tagRECT& rc);

extern CMatch3* pMatch3;
