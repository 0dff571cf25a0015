/*
 * Builds dialogs from ini files and runs them as a stack linked through pNext, with OSEnv.pDialog
 * on top. Load turns each usable line of the "Dialog" section into an element, converting canvas
 * units to fractions of the screen, the space in which Render draws. Events go to the owner's
 * callback through Notify, and the setters at the end change elements by id. The canvas globals
 * belong to the most recently loaded dialog, not to the one on top.
 */
#include "GuiDialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "Draw2D.h"
#include "Env.h"
#include "IniFile.h"
#include "Log.h"
#include "StringUtil.h"
#include "TableView.h"
#include "TextTable.h"

float fDlgCanvasW, fDlgCanvasH;
int iDlgCanvasW, iDlgCanvasH;
float fDlgAspect = 1.0f;
float fDlgTextScale = 1.0f;

namespace {
constexpr size_t kNameSize = 260;
constexpr size_t kTextIdSize = 256;

void LogMessage(const char* szFormat, const char* szA, const char* szB = "")
{
    if (pLog)
        pLog->Print(LOG_MESSAGE, szFormat, szA, szB);
}

// The next white-space delimited word into szOut. A word that does not fit
// is passed over and gives false with szOut empty.
bool NextWord(const char*& p, char* szOut, size_t cap)
{
    while (*p && isspace((unsigned char)*p))
        ++p;
    // At the end of the text the word is empty and the result true, so a missing word is not an
    // error.
    const char* start = p;
    while (*p && !isspace((unsigned char)*p))
        ++p;
    size_t n = (size_t)(p - start);
    if (n >= cap) {
        szOut[0] = 0;
        return false;
    }
    memcpy(szOut, start, n);
    szOut[n] = 0;
    return true;
}

// The text of the id in the current language as UTF-8; empty when the table
// lacks it (LookupText would give the key back).
void FindDialogText(const char* szId, char* szOut, size_t cap)
{
    szOut[0] = 0;
    if (!pTexts || !szId[0])
        return;
    // The lookup runs twice with different fallbacks. Only a missing id can answer "a" and then
    // "b"; a stored text gives the same answer both times, even if it is "a" itself.
    char a[2], b[2];
    pTexts->GetString(OSEnv.szLangCode, szId, "a", a, sizeof a);
    pTexts->GetString(OSEnv.szLangCode, szId, "b", b, sizeof b);
    if (a[0] == 'a' && b[0] == 'b' && !a[1] && !b[1])
        return;
    LookupText(szId, 1, szOut, cap);
}

// The design size from the "Canvas" line; a missing or unusable one keeps the
// last dialog's size (the screen's before any), since every position divides by it.
void ReadCanvas(CIniFile& ini, const char* szFile)
{
    char value[64];
    ini.GetString("Canvas", "Canvas", "", value, sizeof value);
    int w = 0, h = 0;
    if (sscanf(value, "%d %d", &w, &h) == 2 && w > 0 && h > 0) {
        iDlgCanvasW = w;
        iDlgCanvasH = h;
    } else {
        LogMessage("Dialog %s: Canvas \"%s\" is not a positive width and height, keeping the last size", szFile,
                   value);
        if (iDlgCanvasW <= 0 || iDlgCanvasH <= 0) {
            iDlgCanvasW = OSEnv.dwWidth ? (int)OSEnv.dwWidth : 1;
            iDlgCanvasH = OSEnv.dwHeight ? (int)OSEnv.dwHeight : 1;
        }
    }
    fDlgCanvasW = (float)iDlgCanvasW;
    fDlgCanvasH = (float)iDlgCanvasH;
    // How much wider the screen is than the canvas: an OSEnv.fAspect of 1.78 over a 1024x768
    // canvas (1.33) gives about 1.33.
    fDlgAspect = OSEnv.fAspect / (fDlgCanvasW / fDlgCanvasH);
    // Text grows with the tighter of the two directions and never shrinks below 1: 1920x1080 over
    // 1024x768 gives min(1.875, 1.406) = 1.406, while 800x600 gives 1.
    fDlgTextScale = std::max(1.0f, std::min((float)OSEnv.dwWidth / fDlgCanvasW, (float)OSEnv.dwHeight / fDlgCanvasH));
}

struct tagKIND {
    const char* szKey;
    DWORD dwType;
    int iClass; // 0 CImage, 1 CImageButton, 2 CImageProgress, 3 CImageTable
};
// Bkgd and Table share GUITYPE_PICTURE, so only iClass tells them apart. GUITYPE_PROGRESS must
// stay paired with class 2 alone, since Load and FindProgress cast to CImageProgress on the type.
const tagKIND kKinds[] = {
    {"Bkgd", GUITYPE_PICTURE, 0},  {"Button", GUITYPE_BUTTON, 1},     {"Check", GUITYPE_CHECK, 1},
    {"Radio", GUITYPE_RADIO, 1},   {"Progress", GUITYPE_PROGRESS, 2}, {"Table", GUITYPE_PICTURE, 3},
};

CImage* MakeElement(int iClass)
{
    switch (iClass) {
    case 1:
        return new CImageButton();
    case 2:
        return new CImageProgress();
    case 3:
        return new CImageTable();
    default:
        return new CImage();
    }
}

// The label of a check box, radio button or progress bar sits right of a box
// twice as wide as its image.
void WidenForLabel(CImage* e)
{
    // The left edge stays: from 0.1 to 0.2 becomes 0.1 to 0.3, so the label belongs to the hit
    // area too.
    e->fRight = e->fX + 2 * (e->fRight - e->fX);
    e->fTextX = 1.15f;
}

void PlaceTable(CImageTable* e)
{
    if (!e->pTable)
        return;
    const tagGUIIMAGE* img = e->GetStateImage();
    float W = (float)OSEnv.dwWidth, H = (float)OSEnv.dwHeight;
    // The list sits inside its image with margins of 5% left and right and 10% above and below.
    // Image sizes are fractions of the screen but the table wants pixels: an image 0.5 wide on a
    // 1000 pixel screen gives a list about 450 wide. A quarter of the height per row shows four
    // rows.
    float x = img->fX + 0.05f * img->fWidth, y = img->fY + 0.1f * img->fHeight;
    float w = 0.9f * img->fWidth, h = 0.8f * img->fHeight;
    int iW = (int)(w * W), iH = (int)(h * H);
    e->pTable->SetRect((int)(x * W), (int)(y * H), iW, iH);
    e->pTable->SetRowRect(0, 0, iW, iH / 4);
    e->pTable->SetTextScale(0.75f);
    e->pTable->SetTitleScale(1.25f);
}
} // namespace

CGuiDialog::CGuiDialog(const char* szFile, PFNGUICALLBACK pfn) : pfnCallback(pfn), pNext(nullptr)
{
    if (szFile)
        Load(szFile);
}

// The callback hears of the end while the elements still exist, and Clear comes last. Only the top
// dialog sends the event, and the one below it becomes top without being notified.
CGuiDialog::~CGuiDialog()
{
    if (OSEnv.pDialog == this) {
        Notify(nullptr, GUIEVENT_COVERED, 0, 0);
        OSEnv.pDialog = pNext;
    } else {
        // Deleted out of order: the dialog above must not keep pointing here.
        for (CGuiDialog* d = OSEnv.pDialog; d; d = d->pNext)
            if (d->pNext == this) {
                d->pNext = pNext;
                break;
            }
    }
    Clear();
}

// iDefault is the answer of a dialog without a callback; with one, the callback's answer counts
// alone.
int CGuiDialog::Notify(CImage* pElement, DWORD dwEvent, DWORD dwParam, int iDefault)
{
    return pfnCallback ? pfnCallback(this, pElement, dwEvent, dwParam, 0) : iDefault;
}

// New elements are added behind those already in the list, so Clear has to come first when a file
// is to replace another.
int CGuiDialog::Load(const char* szFile)
{
    CIniFile ini;
    if (!szFile || !ini.Load(szFile)) {
        LogMessage("Could NOT load dialog %s", szFile ? szFile : "(null)");
        return 1;
    }
    ReadCanvas(ini, szFile);

    // The folder, separator included; data may use '\\' too.
    char folder[kNameSize] = "";
    const char* slash = nullptr;
    for (const char* p = szFile; *p; ++p)
        if (*p == '/' || *p == '\\')
            slash = p;
    // For "ui/main.ini" this copies the three characters "ui/"; the zeroed array supplies the
    // terminator. Without a separator, or with a folder too long for the buffer, texture names are
    // used as they stand.
    if (slash && (size_t)(slash - szFile) + 1 < sizeof folder)
        memcpy(folder, szFile, (size_t)(slash - szFile) + 1);

    char key[64], value[4096];
    for (int i = 0; ini.GetLine("Dialog", i); ++i) {
        ini.GetEntry("Dialog", key, sizeof key, i, "", value, sizeof value);
        const tagKIND* kind = nullptr;
        for (const tagKIND& k : kKinds)
            if (!StrICmp(key, k.szKey))
                kind = &k;
        if (!kind)
            continue;

        int id = 0, used = 0;
        unsigned flags = 0;
        float x, y, w, h, tx, ty, scale;
        // %n is not counted in the result, so nine means that all the numbers were read, and used
        // then tells where the words begin. In "7 0 100 200 64 32 0.5 0.5 1 ok up" they start
        // after the 1: "ok" is the text id, "up" the first texture, and the other names are empty.
        if (sscanf(value, "%d %x %f %f %f %f %f %f %f%n", &id, &flags, &x, &y, &w, &h, &tx, &ty, &scale, &used) <
                9 ||
            !used) {
            LogMessage("Dialog %s: line \"%s\" has fewer than nine numbers, skipped", szFile, value);
            continue;
        }
        const char* p = value + used;
        char textId[kTextIdSize], names[GUIIMG_COUNT][kNameSize], paths[GUIIMG_COUNT][kNameSize];
        if (!NextWord(p, textId, sizeof textId))
            LogMessage("Dialog %s: text id too long in \"%s\"", szFile, value);
        // A name that is missing or too long leaves an empty path, and the element is created all
        // the same.
        for (int n = 0; n < GUIIMG_COUNT; ++n) {
            paths[n][0] = 0;
            if (!NextWord(p, names[n], sizeof names[n]) ||
                (names[n][0] && !StrFormat(paths[n], sizeof paths[n], "%s%s", folder, names[n]))) {
                LogMessage("Dialog %s: texture name too long in \"%s\"", szFile, value);
                paths[n][0] = 0;
            }
        }
        char text[1024];
        FindDialogText(textId, text, sizeof text);

        float a = fDlgAspect;
        // GUIF_SCREEN_ASPECT wins when both flags are set.
        if ((flags & GUIF_NO_ASPECT) && !(flags & GUIF_SCREEN_ASPECT))
            a = 1.0f;

        CImage* e = MakeElement(kind->iClass);
        if (!e)
            continue;
        e->Create((DWORD)id, flags, kind->dwType, tx, ty, scale, text, paths[0], paths[1], paths[2]);
        // Canvas units become fractions here: x = 512 on a 1024 wide canvas is 0.5.
        e->Layout(x / fDlgCanvasW, y / fDlgCanvasH, a);

        switch (kind->dwType) {
        case GUITYPE_BUTTON:
            if (flags & GUIF_ASPECT_POSITION) {
                e->AdjustImagePositions(a);
                // The hit rectangle keeps its size and follows the images.
                float nx = e->fX, ny = e->fY;
                AdjustAspectPosition(nx, ny, a);
                // The far edges move by the same shift as the near ones and must be changed first,
                // while fX and fY still hold the old position. With fX 0.2, fRight 0.4 and nx 0.25
                // the right edge becomes 0.45 and the width stays 0.2.
                e->fRight += nx - e->fX;
                e->fBottom += ny - e->fY;
                e->fX = nx;
                e->fY = ny;
            }
            // Moves the button until its right and bottom edges lie at x + w and y + h. It has to
            // follow the aspect shift, which changes fRight and fBottom.
            if (flags & GUIF_FAR_CORNER)
                e->Move((x + w) / fDlgCanvasW - e->fRight, (y + h) / fDlgCanvasH - e->fBottom);
            break;
        case GUITYPE_CHECK:
        case GUITYPE_RADIO:
            WidenForLabel(e);
            break;
        case GUITYPE_PROGRESS: {
            CImageProgress* bar = static_cast<CImageProgress*>(e);
            bar->dwValue = 0;
            bar->dwMax = 100;
            bar->dwBarColour = 0xFFFFFFFF;
            WidenForLabel(e);
            break;
        }
        default:
            if (kind->iClass == 3)
                PlaceTable(static_cast<CImageTable*>(e));
            break;
        }
        // File order is both drawing and input order: later lines are painted over earlier ones,
        // but earlier ones are asked for input first.
        Elements.AddTail(e);
    }
    return 1;
}

// Expects a dialog that is either on top already or not in the stack. For one on top pNext is left
// alone, as it would otherwise point at the dialog itself.
int CGuiDialog::Show()
{
    if (OSEnv.pDialog && OSEnv.pDialog != this)
        OSEnv.pDialog->Notify(nullptr, GUIEVENT_COVERED, 0, 0);
    if (OSEnv.pDialog != this)
        pNext = OSEnv.pDialog;
    OSEnv.pDialog = this;
    return Notify(nullptr, GUIEVENT_SHOWN, 0, 0);
}

void CGuiDialog::Close()
{
    // Sent before the unlinking, so the callback still finds the dialog in its place. The object
    // and its elements survive, so it can be shown again.
    Notify(nullptr, GUIEVENT_COVERED, 0, 0);
    if (OSEnv.pDialog == this)
        OSEnv.pDialog = pNext;
    pNext = nullptr;
}

int CGuiDialog::HandleInput()
{
    int r = 1;
    for (CImage* e = Elements.pFirst; e; e = e->pNext) {
        if ((e->dwFlags & GUIF_HIDDEN) || e->dwState == GUISTATE_DISABLED)
            continue;
        // A 0 ends the pass before e->pNext is read. An element that gets removed while it handles
        // input must therefore return 0.
        r = e->HandleInput(this);
        if (!r)
            break;
    }
    if (OSEnv.dwTypedChar) {
        DWORD c = OSEnv.dwTypedChar;
        // Cleared before the callback runs, so the character is delivered once. Without a callback
        // r passes through unchanged.
        OSEnv.dwTypedChar = 0;
        r = Notify(nullptr, GUIEVENT_CHAR, c, r);
    }
    if (OSEnv.dwBackKey == 1) {
        OSEnv.dwBackKey = 0;
        // The answer to the back key replaces whatever the elements returned.
        return Notify(nullptr, GUIEVENT_BACK, 0, 1);
    }
    return r;
}

void CGuiDialog::Render(DWORD dwColour)
{
    Begin2D(0, 1, 0, 1);
    for (CImage* e = Elements.pFirst; e; e = e->pNext)
        if (!(e->dwFlags & GUIF_HIDDEN))
            e->Render(dwColour);
    End2D();
}

void CGuiDialog::Clear()
{
    Elements.RemoveAll();
}

void CGuiDialog::StaggerButtons(float t0, float dt)
{
    int n = 0;
    for (CImage* e = Elements.pFirst; e; e = e->pNext)
        if (e->dwType == GUITYPE_BUTTON)
            e->fTime = t0 + (float)n++ * dt;
}

CImage* CGuiDialog::FindElement(DWORD dwId)
{
    // The first match wins, so with duplicate ids the setters reach only the earliest element.
    // They ignore an id that is not found.
    for (CImage* e = Elements.pFirst; e; e = e->pNext)
        if (e->dwId == dwId)
            return e;
    return nullptr;
}

CImageProgress* CGuiDialog::FindProgress(DWORD dwId)
{
    CImage* e = FindElement(dwId);
    // An element of another type gives null, which makes the progress setters do nothing for it.
    return e && e->dwType == GUITYPE_PROGRESS ? static_cast<CImageProgress*>(e) : nullptr;
}

void CGuiDialog::SetElementState(DWORD dwId, DWORD dwState)
{
    if (CImage* e = FindElement(dwId))
        e->dwState = dwState;
}

void CGuiDialog::SetElementText(DWORD dwId, const char* szText)
{
    if (CImage* e = FindElement(dwId))
        StrCopyUtf8(e->szText, sizeof e->szText, szText);
}

void CGuiDialog::SetElementFlags(DWORD dwId, DWORD dwBits)
{
    if (CImage* e = FindElement(dwId))
        e->dwFlags |= dwBits;
}

void CGuiDialog::ClearElementFlags(DWORD dwId, DWORD dwBits)
{
    if (CImage* e = FindElement(dwId))
        e->dwFlags &= ~dwBits;
}

void CGuiDialog::SetElementChecked(DWORD dwId, DWORD bValue)
{
    CImage* e = FindElement(dwId);
    if (!e)
        return;
    // The whole group is cleared first, this button included, wherever its members stand in the
    // list. Passing 0 therefore leaves the group with nothing ticked.
    if (e->dwType == GUITYPE_RADIO) {
        DWORD group = e->dwFlags & GUIF_RADIO_GROUP;
        for (CImage* r = Elements.pFirst; r; r = r->pNext)
            if (r->dwType == GUITYPE_RADIO && (r->dwFlags & GUIF_RADIO_GROUP) == group)
                r->bTicked = 0;
    }
    e->bTicked = bValue;
}

DWORD CGuiDialog::GetElementChecked(DWORD dwId)
{
    CImage* e = FindElement(dwId);
    return e ? e->bTicked : 0;
}

void CGuiDialog::SetElementColourText(DWORD dwId, DWORD dwColour, const char* szText)
{
    if (CImage* e = FindElement(dwId)) {
        e->dwTextColour = dwColour;
        StrCopyUtf8(e->szText, sizeof e->szText, szText);
    }
}

void CGuiDialog::SetElementTextLayout(DWORD dwId, float fTextX, float fTextY, float fScale, DWORD dwColour,
                                      const char* szText)
{
    if (CImage* e = FindElement(dwId)) {
        e->fTextX = fTextX;
        e->fTextY = fTextY;
        e->fTextScale = fScale;
        e->dwTextColour = dwColour;
        StrCopyUtf8(e->szText, sizeof e->szText, szText);
    }
}

void CGuiDialog::SetElementColour(DWORD dwId, BYTE r, BYTE g, BYTE b, BYTE a)
{
    // Red goes into the lowest byte: 255, 128, 0, 255 gives 0xFF0080FF. The casts keep the shift
    // by 24 unsigned, as an alpha of 128 or more would reach the sign bit of an int.
    if (CImage* e = FindElement(dwId))
        e->dwTextColour = (DWORD)r | ((DWORD)g << 8) | ((DWORD)b << 16) | ((DWORD)a << 24);
}

void CGuiDialog::SetProgress(DWORD dwId, DWORD dwValue, DWORD dwMax)
{
    if (CImageProgress* p = FindProgress(dwId)) {
        p->dwValue = dwValue;
        p->dwMax = dwMax;
    }
}

void CGuiDialog::SetProgressColour(DWORD dwId, DWORD dwValue, DWORD dwMax, DWORD dwColour)
{
    if (CImageProgress* p = FindProgress(dwId)) {
        p->dwValue = dwValue;
        p->dwMax = dwMax;
        p->dwBarColour = dwColour;
    }
}
