// The story dialogs. The layout's elements are sorted once into bubble text
// areas, bubbles (position elements) and persons; a conversation is a
// section of the Scenes table read one line per tap.
#include "StoryDialog.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Draw2D.h"
#include "Env.h"
#include "FrameFactor.h"
#include "GameConfig.h"
#include "GameHooks.h"
#include "IniFile.h"
#include "Input.h"
#include "Memory.h"
#include "RenderState.h"
#include "StringUtil.h"
#include "Text.h"

CDialog* pDialog;

namespace {

bool IsEmpty(const tagRECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The position is dropped: a tap anywhere moves the conversation on.
bool Tapped()
{
    tagPOINT pt;
    return GetTap(pt);
}

float FadeStep() { return RenderState.fFadeSpeed * fFI; }

} // namespace

CDialog::CDialog()
    : dwShowState(0), rcLeftBubble(), rcRightBubble(), iLeftPos(0), iRightPos(0), fCrossFade(1.0f),
      pScenes(nullptr), iLine(0), szSection(), szSpeaker(), szLine(), szPrevSpeaker(), szPrevLine(), pSides(nullptr)
{
}

CDialog::~CDialog()
{
    CDialog::Unload();
}

int CDialog::Load(DWORD dwKind, const char* szPath, const char* szName)
{
    CDialog::Unload();
    const int iResult = CLevel2D::Load(dwKind, szPath, szName);
    if (!iResult)
        return 0;
    // Zeroed, since the loop below writes only the persons' entries.
    pSides = (DWORD*)AllocZeroedMemory(nElements * sizeof(DWORD));
    // Substring tests in this order: a person named with "left" or "right"
    // counts as a position element.
    for (DWORD i = 0; i < nElements; ++i) {
        tagELEMENT& e = pElements[i];
        // "leftdummy" also contains "left", so it must be tested first, or the text area would be
        // taken for the bubble. The same holds on the right.
        if (strstr(e.szDisplayName, "leftdummy"))
            rcLeftBubble = e.rc;
        else if (strstr(e.szDisplayName, "left"))
            iLeftPos = (int)i;
        else if (strstr(e.szDisplayName, "rightdummy"))
            rcRightBubble = e.rc;
        else if (strstr(e.szDisplayName, "right"))
            iRightPos = (int)i;
        else if (pSides && i > 0)
            pSides[i] = DIALOG_RIGHT;
        // Comes after the tests, which are case-sensitive and look for lower case, and before
        // LoadScenes, which looks the persons up by the changed name.
        CapitalizeName(e.szDisplayName);
    }
    LoadScenes();
    return iResult;
}

// Can run again on a loaded layout, as ReloadTexts does: the old table is deleted and the sides
// are worked out anew. Without a file for the language pScenes stays null, and Open then refuses.
void CDialog::LoadScenes()
{
    delete pScenes;
    pScenes = new CIniFile;
    char szPath[64];
    StrFormat(szPath, sizeof szPath, "Data/Res/Cfg/Scenes%s.ini", OSEnv.szLangCode);
    if (pScenes && !pScenes->Load(szPath)) {
        delete pScenes;
        pScenes = nullptr;
    }
    if (!pSides)
        return;
    // A person without a "Persons" line stands on the right, as any value
    // but "Left" puts it.
    for (DWORD i = 0; i < nElements; ++i) {
        if (pSides[i] == DIALOG_NOT_PERSON)
            continue;
        char szSide[32];
        pSides[i] = DIALOG_RIGHT;
        if (pScenes && pScenes->GetString("Persons", pElements[i].szDisplayName, "", szSide, sizeof szSide) &&
            StrICmp(szSide, "Left") == 0)
            pSides[i] = DIALOG_LEFT;
    }
}

void CDialog::Unload()
{
    delete pScenes;
    pScenes = nullptr;
    FreeMemory(pSides);
    pSides = nullptr;
    // An empty rectangle and index 0 both mean "none" to RenderSpeaker.
    rcLeftBubble = rcRightBubble = tagRECT();
    iLeftPos = iRightPos = 0;
    CLevel2D::Unload();
}

// Restarts an open conversation at its first line in the new texts. Whether it was the winning one
// is read from szSection before Open overwrites it, and dwShowState is cleared because Open
// refuses while one is showing.
void CDialog::ReloadTexts()
{
    LoadScenes();
    if (!dwShowState)
        return;
    const bool bWon = strstr(szSection, "Won") != nullptr;
    dwShowState = 0;
    Open(bWon);
}

// An entry's key is the speaker and its value the text; an empty key means there is no line i. The
// buffers must be as large as szSpeaker and szLine, whose sizes are used here.
bool CDialog::ReadLine(int i, char* szKey, char* szText)
{
    szText[0] = 0;
    pScenes->GetEntry(szSection, szKey, sizeof szSpeaker, i, "", szText, sizeof szLine);
    return szKey[0] != 0;
}

int CDialog::Open(bool bWon)
{
    if (!pScenes || dwShowState)
        return 0;
    const DWORD dwLevel = OSEnv.dwLvlNo + 1;
    iLine = 0;
    StrFormat(szSection, sizeof szSection, bWon ? "%02uWon" : "%02u", (unsigned)dwLevel);
    if (!ReadLine(0, szSpeaker, szLine))
        return 0;
    // Counted from 1, so even the first level gives a value other than 0, which marks the dialog
    // as open.
    dwShowState = dwLevel;
    szPrevSpeaker[0] = szPrevLine[0] = 0;
    fLevelFade = FadeStep();
    fFadeTarget = 1.0f;
    fCrossFade = 1.0f;
    OSEnv.dwNextState = bWon ? STATE_WON : STATE_PLAY;
    return 1;
}

int CDialog::StartIntro() { return Open(false); }

int CDialog::StartWon() { return Open(true); }

void CDialog::Update()
{
    // Taps while the last line fades out would only restart the fade.
    if (!dwShowState || !pScenes || fFadeTarget <= 0.0f || !Tapped())
        return;
    PlaySfx(pSfxSelect);
    ++iLine;
    StrCopy(szPrevSpeaker, szSpeaker);
    StrCopy(szPrevLine, szLine);
    if (!ReadLine(iLine, szSpeaker, szLine)) {
        // Reading past the end has emptied the current line, but it must stay visible while it
        // fades, so it is put back. The fade runs from -1 up to 0, and its absolute value is the
        // opacity.
        StrCopy(szSpeaker, szPrevSpeaker);
        StrCopy(szLine, szPrevLine);
        fLevelFade = -1.0f;
        fFadeTarget = 0.0f;
    } else if (StrICmp(szSpeaker, szPrevSpeaker) != 0) {
        // A new speaker fades in from 0 while the previous one fades out by the remainder.
        fCrossFade = 0.0f;
    } else {
        fCrossFade = 1.0f;
        // The same speaker's text changes at once; an empty previous name makes FindPerson return
        // -1, so nothing old is drawn.
        szPrevSpeaker[0] = szPrevLine[0] = 0;
    }
}

// Gives the first match regardless of case, or -1 for an empty or unknown name, in which case
// Render draws nothing for that speaker.
int CDialog::FindPerson(const char* szName) const
{
    if (!szName[0] || !pSides)
        return -1;
    for (DWORD i = 0; i < nElements; ++i) {
        if (pSides[i] != DIALOG_NOT_PERSON && StrICmp(pElements[i].szDisplayName, szName) == 0)
            return (int)i;
    }
    return -1;
}

void CDialog::Render()
{
    const float W = (float)OSEnv.dwWidth, H = (float)OSEnv.dwHeight;
    Begin2D(0.0f, W, 0.0f, H);
    Set2DView(0.5f, 0.5f, 1.0f, 1.0f);
    DrawTexturedRect(nullptr, 0.0f, 0.0f, W, H, 0, 0, 1, 1, WithAlpha(0, (BYTE)(int)(std::fabs(fLevelFade) * 192.0f)));
    SelectFont(pFontDialog);
    const int iCur = FindPerson(szSpeaker);
    if (iCur >= 0)
        RenderSpeaker(pElements[iCur], szLine, fCrossFade);
    const int iPrev = FindPerson(szPrevSpeaker);
    if (iPrev >= 0)
        RenderSpeaker(pElements[iPrev], szPrevLine, 1.0f - fCrossFade);
    SelectFont(nullptr);
    End2D();

    const float s = FadeStep();
    // Both fades only rise and stop at their targets. They move after drawing, so the frame shows
    // the values before this step.
    fLevelFade = fLevelFade + s < fFadeTarget ? fLevelFade + s : fFadeTarget;
    fCrossFade = fCrossFade + s < 1.0f ? fCrossFade + s : 1.0f;
}

void CDialog::RenderSpeaker(const tagELEMENT& e, const char* szText, float fFactor)
{
    // Written this way round, the test also stops a factor that is not a number.
    if (!(fFactor > 0.0f) || !pSides)
        return;
    // At full level a cross-fade of 0.25 gives the new speaker alpha 63 and the old one 191.
    const float a = std::fabs(fLevelFade * fFactor);
    const BYTE b = (BYTE)(int)(a * 255.0f);
    const DWORD dwWhite = WithAlpha(0xffffffffu, b);
    auto drawAt = [dwWhite](const tagELEMENT& el) {
        DrawTexturedRect(el.pImage, (float)el.rc.left, (float)el.rc.top, (float)(el.rc.right - el.rc.left),
                         (float)(el.rc.bottom - el.rc.top), 0.0f, 0.0f, el.fU, el.fV, dwWhite);
    };
    drawAt(e);

    // The index comes from the address, so e must be an element of pElements itself, never a copy.
    const bool bLeft = pSides[&e - pElements] == DIALOG_LEFT;
    // A side the layout gives no bubble or text area draws nothing there.
    const int iPos = bLeft ? iLeftPos : iRightPos;
    if (iPos > 0 && (DWORD)iPos < nElements)
        drawAt(pElements[iPos]);
    const tagRECT& rc = bLeft ? rcLeftBubble : rcRightBubble;
    float size[2] = {0.0f, 0.0f};
    if (!IsEmpty(rc)) {
        // WrapText changes the buffer it is given, so it works on a copy and the line stays intact
        // for the next frame.
        char szWrapped[sizeof szLine];
        StrCopy(szWrapped, szText);
        const float w = (float)(rc.right - rc.left), h = (float)(rc.bottom - rc.top);
        // Wrapping at 90 percent leaves a margin: text in an area 400 wide is at most 360, so
        // about 20 stay free on each side.
        WrapText(szWrapped, 0.9f * w);
        MeasureText(szWrapped, size, false);
        DrawText((float)rc.left + (w - size[0]) / 2.0f, (float)rc.top + (h - size[1]) / 2.0f, 0.0f,
                 WithAlpha(dwColorDialog, b), szWrapped);
    }

    char szHint[1024];
    StrCopy(szHint, GetText("Tap to continue...", 1));
    const float W = (float)OSEnv.dwWidth, H = (float)OSEnv.dwHeight;
    WrapText(szHint, 0.9f * W);
    MeasureText(szHint, size, false);
    // The hint goes opposite the speaker: for one on the left it is centred at three quarters of
    // the width. It ends a quarter of its own height above the bottom edge.
    const float cx = (bLeft ? 0.75f : 0.25f) * W;
    DrawText(cx - size[0] / 2.0f, H - 1.25f * size[1], 0.0f, dwWhite, szHint);
}
