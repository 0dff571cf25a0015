#pragma once
// CTableView: a vertically scrolling list of rows in screen pixels (y down).
// It scrolls with pointer A's drag, reports a tap on a row as a click on its
// left (3) or right (4) half and draws itself clipped to its rectangle.
#include "LinkList.h"
#include "Types.h"

struct tagITEXINFO;
struct tagFONTINFO;
struct tagCTVITEM;

typedef tagCTVITEM* (*PFNCTVCALLBACK)(tagCTVITEM* pItem);

// Row states after an input step.
enum : DWORD {
    CTV_NONE = 0,
    CTV_LEFT = 3,  // the last click hit the row's left half
    CTV_RIGHT = 4, // its right half
};

struct tagCTVITEM {
    tagITEXINFO* pIcon;       // not owned
    tagITEXINFO* pBackground; // not owned
    char* szTitle;            // engine-allocator copy or null
    char* szText;             // likewise
    DWORD dwColour;           // 0xAABBGGRR of the texts and the icon
    DWORD dwId;               // the owner's value
    PFNCTVCALLBACK pfnCallback;
    DWORD dwState; // CTV_*
    tagCTVITEM* pPrev;
    tagCTVITEM* pNext;
};

class CTableView {
public:
    CTableView();
    ~CTableView();

    void SetRect(int x, int y, int iWidth, int iHeight);
    void SetRowRect(int iLeft, int iTop, int iWidth, int iHeight);
    void SetRowHeight(int iHeight);
    int GetRowHeight() const { return iRowHeight; }
    void SetTextScale(float s) { fTextScale = s; }
    void SetTitleScale(float f) { fTitleScale = f; }
    void SetIconScale(float s) { fIconScale = s; }
    float GetIconScale() const { return fIconScale; }
    void SetScrollSpeed(float f) { fScrollSpeed = f; }

    // Clamped to [0, max(0, rows x row height - widget height)].
    void SetScroll(float s);
    float GetScroll() const { return fScroll; }
    float GetMaxScroll() const;

    void SetSelected(int iIndex) { iSelected = iIndex; }
    int GetSelected() const { return iSelected; }
    int GetCount() const { return Items.nCount; }

    // Appends a row; non-empty texts are copied. Null when out of memory.
    tagCTVITEM* AddItem(tagITEXINFO* pIcon, tagITEXINFO* pBackground, const char* szTitle, const char* szText,
                        DWORD dwColour, DWORD dwId, PFNCTVCALLBACK pfnCallback);
    // The same before pBefore (null: at the end).
    tagCTVITEM* InsertItem(tagCTVITEM* pBefore, tagITEXINFO* pIcon, tagITEXINFO* pBackground, const char* szTitle,
                           const char* szText, DWORD dwColour, DWORD dwId, PFNCTVCALLBACK pfnCallback);
    // A null or empty text leaves none. False when the copy fails (the old text is gone then).
    bool SetItemTitle(tagCTVITEM* pItem, const char* szText);
    bool SetItemText(tagCTVITEM* pItem, const char* szText);
    tagCTVITEM* FindItem(DWORD dwId) const;
    tagCTVITEM* GetItem(int iIndex) const { return Items.GetAt(iIndex); }
    void RemoveItem(tagCTVITEM* pItem);
    void Clear();

    // Once per frame: scrolls with pointer A's drag and reports a tapped row
    // (its callback's result when it has one). Null otherwise.
    tagCTVITEM* HandleInput();
    // Inside a 2D bracket in screen pixels. A null font keeps the current one;
    // dim draws the rows other than the selected one at a quarter alpha.
    void Render(tagFONTINFO* pFont, bool bBackdrop, bool bDim);
    // Icons fitted to the row height; the scissor ignores the virtual screen.
    void RenderFitted(tagFONTINFO* pFont, bool bBackdrop, bool bDim);

    int iX, iY, iWidth, iHeight;                      // widget
    int iRowLeft, iRowTop, iRowWidth, iRowHeight;     // rows, offset inside the widget
    float fIconScale;
    float fTextScale;
    float fTitleScale;
    float fScroll;
    float fScrollSpeed;
    int iSelected; // -1 = none
    CLL<tagCTVITEM> Items;

    CTableView(const CTableView&) = delete;
    CTableView& operator=(const CTableView&) = delete;

private:
    void RenderRows(tagFONTINFO* pFont, bool bBackdrop, bool bDim, bool bFitted);
};
