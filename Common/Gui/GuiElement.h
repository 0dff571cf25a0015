#pragma once
// The elements of an ini-defined dialog: pictures, buttons, check boxes,
// radio buttons, progress bars and lists. Positions are normalised screen
// units, 0 to 1 across and down, y growing downwards.
#include <cstddef>

#include "Types.h"

struct tagITEXINFO;
class CGuiDialog;
class CTableView;

// Animation time per frame unit; the profile dialog runs it backwards.
extern float fGuiTimeSpeed;

enum : DWORD {
    GUITYPE_PICTURE = 0, // also lists
    GUITYPE_BUTTON = 1,
    GUITYPE_CHECK = 2,
    GUITYPE_RADIO = 3,
    GUITYPE_PROGRESS = 4,
};

enum : DWORD {
    GUISTATE_NORMAL = 0,
    GUISTATE_PRESSED = 1, // a pointer is down over it this frame
    GUISTATE_DISABLED = 2,
};

// Flags, given in hex by the dialog files.
enum : DWORD {
    GUIF_NO_ASPECT = 0x1,          // aspect factor 1
    GUIF_SCREEN_ASPECT = 0x2,      // screen aspect / design aspect, even with GUIF_NO_ASPECT
    GUIF_ASPECT_POSITION = 0x10,   // buttons: the position is aspect-scaled too
    GUIF_FAR_CORNER = 0x20,        // buttons: placed by the far corner
    GUIF_CENTRE_X = 0x100,
    GUIF_CENTRE_Y = 0x200,
    GUIF_NO_WRAP = 0x8000,
    GUIF_SHADOW = 0x100000,        // not while disabled
    GUIF_CARET = 0x200000,         // blinking "_" after the text
    GUIF_HIDDEN = 0x800000,        // neither drawn nor given input
    GUIF_POP_IN = 0x1000000,       // grows from nothing when first drawn
    GUIF_SCROLL = 0x2000000,       // the texture slides horizontally
    GUIF_RADIO_GROUP = 0xF0000000,
};

// Button input flags (the parameter of GUIEVENT_INPUT).
enum : DWORD {
    GUIIN_DOWN = 0x1,         // pointer A down over it
    GUIIN_CLICK = 0x2,        // pointer A released over it
    GUIIN_RIGHT_DOWN = 0x4,   // pointer B
    GUIIN_RIGHT_CLICK = 0x8,
    GUIIN_DOUBLE_TAP = 0x10,
};

// Dialog events (the callback's third argument).
enum : DWORD {
    GUIEVENT_SHOWN = 1,
    GUIEVENT_INPUT = 2,
    GUIEVENT_CHAR = 3,
    GUIEVENT_BACK = 4,
    GUIEVENT_COVERED = 5, // covered by another dialog, or closing
};

// The dialog's callback; 0 stops an element's input pass.
class CImage;
typedef int (*PFNGUICALLBACK)(CGuiDialog* pDialog, CImage* pElement, DWORD dwEvent, DWORD dwParam, DWORD dwReserved);

enum { GUIIMG_NORMAL = 0, GUIIMG_ACTIVE = 1, GUIIMG_DISABLED = 2, GUIIMG_COUNT = 3 };

struct tagGUIIMAGE {
    float fX, fY, fWidth, fHeight; // normalised
    tagITEXINFO* pTexture;         // null: skipped in layout, moves and drawing
    float fUMax, fVMax;            // the used part of the texture
};

constexpr size_t GUI_TEXT_SIZE = 256;

// Aspect correction by a factor a: a >= 1 divides x (or the width) by a,
// a < 1 multiplies y (or the height) by a.
void AdjustAspectPosition(float& x, float& y, float a);
void AdjustAspectSize(float& w, float& h, float a);

// Drawn-size factor of a pop-in element at animation time t: 1.1 t e^(1-t),
// never below 0 and, once t reaches 1, never below 1.
float GetPopInScale(float t);

class CImage {
public:
    CImage();
    virtual ~CImage();

    // The text comes already looked up; empty texture names load nothing.
    virtual void Create(DWORD dwId, DWORD dwFlags, DWORD dwType, float fTextX, float fTextY, float fTextScale,
                        const char* szText, const char* szNormal, const char* szActive, const char* szDisabled);
    // Gives the textures back and resets the fields; the animation time stays.
    virtual void Release();
    // 0 stops the dialog's input pass.
    virtual int HandleInput(CGuiDialog* pDialog);
    // Inside the normalised 2D projection; colour 0xAABBGGRR.
    virtual void Render(DWORD dwColour);

    void Layout(float x, float y, float a);
    void AdjustImagePositions(float a);
    void Move(float dx, float dy);
    tagGUIIMAGE* GetStateImage();
    void Scale(float s);
    void GetImageRect(float* pX0, float* pY0, float* pX1, float* pY1);
    void SetTime(float t) { fTime = t; }
    float GetTime() const { return fTime; }
    DWORD GetType() const { return dwType; }
    void ClearMarks() { bTicked = bPressed = 0; }
    // Left and top inclusive, right and bottom exclusive.
    bool Contains(float x, float y) const { return x >= fX && x < fRight && y >= fY && y < fBottom; }

    DWORD dwId;
    DWORD dwType;  // GUITYPE_*
    DWORD dwFlags; // GUIF_*
    DWORD dwState; // GUISTATE_*
    DWORD bTicked;
    DWORD bPressed; // set while the click is reported to the dialog
    float fX, fY;
    float fRight, fBottom;
    float fTextX, fTextY; // text box start, fractions of the drawn image
    float fTextScale;
    DWORD dwTextColour;
    char szText[GUI_TEXT_SIZE];
    float fTime;
    CImage* pPrev;
    CImage* pNext;
    tagGUIIMAGE Images[GUIIMG_COUNT];

    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;
};

class CImageButton : public CImage {
public:
    int HandleInput(CGuiDialog* pDialog) override;
};

class CImageProgress : public CImage {
public:
    void Render(DWORD dwColour) override;

    DWORD dwValue = 0;
    DWORD dwMax = 100;
    DWORD dwBarColour = 0xFFFFFFFF;
};

class CImageTable : public CImage {
public:
    ~CImageTable() override;
    void Create(DWORD dwId, DWORD dwFlags, DWORD dwType, float fTextX, float fTextY, float fTextScale,
                const char* szText, const char* szNormal, const char* szActive, const char* szDisabled) override;
    void Release() override;
    int HandleInput(CGuiDialog* pDialog) override;
    void Render(DWORD dwColour) override;

    CTableView* pTable = nullptr;
};
