// The credits roller. The text file is split into lines once; each line gets
// a block of its own holding its text and, when the file had a break there,
// one line feed, so an empty line still measures one line height.
#include "Credits.h"

#include <cmath>
#include <cstring>

#include "Env.h"
#include "FileLayer.h"
#include "FrameFactor.h"
#include "GameConfig.h"
#include "IniFile.h"
#include "Level2D.h"
#include "MathLib.h"
#include "Memory.h"
#include "Text.h"
#include "Timer.h"
#include "VirtualScreen.h"

CCredits* pCredits;

namespace {

constexpr const char* kConfigFile = "Data/Res/Cfg/Credits.cfg.txt";
constexpr const char* kTextBase = "Data/Res/Cfg/Credits";

} // namespace

float CreditsDefaultScale() { return IsApp(APP_TBKN) ? 0.8f : 1.0f; }

CCredits::CCredits()
    : fWidest(0.0f), fHeight(0.0f), fX(0.0f), fY(0.0f), fStep(0.0f), fStartTime(0.0f), pFont(nullptr),
      fScale(CreditsDefaultScale()), fShift(0.0f), fCenter(0.7f), fRange(0.225f), fCurve(16.0f), bRunning(0),
      nVisible(0), pText(nullptr), dwTextSize(0)
{
}

CCredits::~CCredits()
{
    Reset();
}

void CCredits::FreeLines()
{
    for (_CLLE<char*>* p = Lines.pFirst; p; p = p->pNext)
        FreeMemory(p->Value);
    Lines.RemoveAll();
}

void CCredits::Reset()
{
    FreeLines();
    FreeMemory(pText);
    pText = nullptr;
    dwTextSize = 0;
    pFont = nullptr;
    bRunning = 0;
    nVisible = 0;
    fScale = CreditsDefaultScale();
}

void CCredits::LoadConfig()
{
    pFont = pFontMenu;
    const bool bEnter = !VirtualScreen.bActive;
    if (bEnter)
        BeginVirtualScreen();
    CIniFile ini;
    if (ini.Load(kConfigFile)) {
        fScale = ini.GetFloat("Credits", "fScale", fScale);
        fShift = ini.GetFloat("Credits", "fShift", fShift);
        fCenter = ini.GetFloat("Credits", "fCenter", fCenter);
        fRange = ini.GetFloat("Credits", "fRange", fRange);
        fCurve = ini.GetFloat("Credits", "fCurve", fCurve);
    }
    fCenter *= (float)OSEnv.dwHeight;
    fRange *= (float)OSEnv.dwHeight;
    if (bEnter)
        EndVirtualScreen();
}

bool CCredits::LoadText()
{
    FreeLines();
    FreeMemory(pText);
    pText = nullptr;
    dwTextSize = 0;

    char szPath[260];
    snprintf(szPath, sizeof szPath, "%s%s.txt", kTextBase, OSEnv.szLangCode);
    DWORD dwSize = 0;
    if (pFile)
        pText = (char*)pFile->Load(szPath, &dwSize);
    if (!pText && pFile) {
        snprintf(szPath, sizeof szPath, "%s.txt", kTextBase);
        pText = (char*)pFile->Load(szPath, &dwSize);
    }
    if (!pText)
        return false;
    dwTextSize = dwSize;

    SelectFont(pFont);
    SetTextScale(fScale);
    fWidest = fHeight = 0.0f;
    const char* p = pText;
    if (dwTextSize >= 3 && (BYTE)p[0] == 0xEF && (BYTE)p[1] == 0xBB && (BYTE)p[2] == 0xBF)
        p += 3;
    while (p < pText + dwTextSize)
        AddLine(p);
    SetTextScale(1.0f);
    SelectFont(nullptr);
    return Lines.nCount > 0;
}

void CCredits::AddLine(const char*& pCursor)
{
    const char* pEnd = pText + dwTextSize;
    const char* q = pCursor;
    while (q < pEnd && *q != '\r' && *q != '\n')
        ++q;
    const size_t nText = (size_t)(q - pCursor);
    const bool bBreak = q < pEnd;
    if (bBreak)
        q += (q[0] == '\r' && q + 1 < pEnd && q[1] == '\n') ? 2 : 1;

    char* szLine = (char*)AllocMemory(nText + 2);
    _CLLE<char*>* pNode = szLine ? new _CLLE<char*>() : nullptr;
    if (!pNode) {
        FreeMemory(szLine);
        pCursor = pEnd; // out of memory: the rest is not shown
        return;
    }
    memcpy(szLine, pCursor, nText);
    size_t n = nText;
    if (bBreak)
        szLine[n++] = '\n';
    szLine[n] = 0;
    pNode->Value = szLine;
    Lines.AddTail(pNode);
    pCursor = q;

    float size[2] = {0.0f, 0.0f};
    MeasureText(szLine, size, false);
    if (size[0] > fWidest)
        fWidest = size[0];
    fHeight += size[1];
    fStep = size[1];
}

float CCredits::BandAlpha(float y) const
{
    if (!(fRange > 0.0f))
        return 0.0f;
    return fCurve * CubicFalloff(y, fCenter, fRange);
}

void CCredits::Start()
{
    fX = ((float)OSEnv.dwWidth - fWidest) * (fShift + 0.5f);
    // From the screen's bottom up to the band's lower edge; a band that no y
    // on the screen opens leaves the roll at the bottom.
    const float fBottom = (float)OSEnv.dwHeight;
    fY = fBottom;
    for (DWORD i = 0; i < OSEnv.dwHeight; ++i) {
        const float y = fBottom - (float)i;
        if (BandAlpha(y) > 0.0f) {
            fY = y - 1.0f;
            break;
        }
    }
    fStartTime = GetTimeSeconds();
}

void CCredits::Update()
{
    if (bRunning)
        fY -= fFI;
}

void CCredits::Render(DWORD dwColor)
{
    if (!bRunning)
        return;
    SelectFont(pFont);
    SetTextScale(fScale);
    SetTextPixelSnap(0);
    nVisible = 0;
    float y = fY;
    for (_CLLE<char*>* p = Lines.pFirst; p; p = p->pNext, y += fStep) {
        float a = BandAlpha(y);
        a = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
        const BYTE b = FloatToByte(a);
        if (!b)
            continue;
        ++nVisible;
        DrawText(fX, y, 0.0f, WithAlpha(dwColor, b), p->Value);
    }
    SetTextPixelSnap(1);
    SetTextScale(1.0f);
    SelectFont(nullptr);
}
