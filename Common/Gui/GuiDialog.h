#pragma once
// CGuiDialog: a screen of GUI elements described by an ini file (a design
// canvas and one line per element). Dialogs form a stack whose top is
// OSEnv.pDialog; every reaction goes to the dialog's one callback as a
// numbered event (GUIEVENT_*).
#include "GuiElement.h"
#include "LinkList.h"
#include "Types.h"

// Set by every load; the last loaded dialog's values apply to all dialogs.
extern float fDlgCanvasW, fDlgCanvasH; // design size
extern int iDlgCanvasW, iDlgCanvasH;
extern float fDlgAspect;    // screen aspect / design aspect
extern float fDlgTextScale; // the smaller screen / design ratio, at least 1

class CGuiDialog {
public:
    // Loads the file when one is given; the dialog is not shown yet.
    CGuiDialog(const char* szFile, PFNGUICALLBACK pfnCallback);
    // The top dialog gets GUIEVENT_COVERED and its next becomes the top.
    ~CGuiDialog();

    int Load(const char* szFile);
    // Pushes the dialog (the old top gets GUIEVENT_COVERED, this one
    // GUIEVENT_SHOWN); the callback's result, 0 without one.
    int Show();
    // Pops it (GUIEVENT_COVERED) without deleting it.
    void Close();
    // Once per frame on the top dialog.
    int HandleInput();
    void Render(DWORD dwColour);
    void Clear();

    // Elements of type button get t0, t0 + dt, t0 + 2 dt... in list order.
    void StaggerButtons(float t0, float dt);

    // The by-id operations do nothing when no element has the id.
    CImage* FindElement(DWORD dwId);
    void SetElementState(DWORD dwId, DWORD dwState);
    void SetElementText(DWORD dwId, const char* szText);
    void SetElementFlags(DWORD dwId, DWORD dwBits);
    void ClearElementFlags(DWORD dwId, DWORD dwBits);
    // A radio button first unticks the radio buttons of its group.
    void SetElementChecked(DWORD dwId, DWORD bValue);
    DWORD GetElementChecked(DWORD dwId);
    void SetElementColourText(DWORD dwId, DWORD dwColour, const char* szText);
    void SetElementTextLayout(DWORD dwId, float fTextX, float fTextY, float fScale, DWORD dwColour,
                              const char* szText);
    void SetElementColour(DWORD dwId, BYTE r, BYTE g, BYTE b, BYTE a);
    // Progress bars only.
    void SetProgress(DWORD dwId, DWORD dwValue, DWORD dwMax);
    void SetProgressColour(DWORD dwId, DWORD dwValue, DWORD dwMax, DWORD dwColour);

    // The callback's answer to an event, iDefault without a callback.
    int Notify(CImage* pElement, DWORD dwEvent, DWORD dwParam, int iDefault);

    CLL<CImage> Elements; // file order
    PFNGUICALLBACK pfnCallback;
    CGuiDialog* pNext; // the dialog below on the stack

    CGuiDialog(const CGuiDialog&) = delete;
    CGuiDialog& operator=(const CGuiDialog&) = delete;

private:
    CImageProgress* FindProgress(DWORD dwId);
};
