// The menu handler: what each button of a menu layout does, told by the
// element's name when the layout loads and by its action word on a tap.
#include "MainMenu.h"

#include <cstdio>
#include <cstring>

#include "Cheats.h"
#include "Env.h"
#include "FrameFactor.h"
#include "GameHooks.h"
#include "GameStates.h"
#include "IniFile.h"
#include "Level2D.h"
#include "Menu2D.h"
#include "MessageBox.h"
#include "ProductLinks.h"
#include "Profiles.h"
#include "RenderState.h"
#include "SaveFile.h"
#include "SceneView.h"
#include "SoundManager.h"
#include "StringUtil.h"
#include "Timer.h"
#include "WMFile.h"
#include "Window.h"

namespace {

constexpr DWORD kHintsFresh = 5;
constexpr int kHidden = -1;

void Event(const char* szName) { LogEvent(szName, nullptr); }

bool Has(const tagELEMENT* e, const char* szPart) { return strstr(e->szName, szPart) != nullptr; }

void SetLabel(tagELEMENT* e, const char* szKey) { CopyLabel(e->szDisplayName, sizeof e->szDisplayName, GetText(szKey, 1)); }

// Sets bFound as well as the kind, so a dummy's search passes over the element when it hands out
// hit areas.
void Hide(tagELEMENT* e)
{
    e->bFound = 1;
    e->iMenuKind = kHidden;
}

void MoveBy(tagELEMENT* e, int dx)
{
    e->rc.left += dx;
    e->rc.right += dx;
    e->rcHit.left += dx;
    e->rcHit.right += dx;
}

int ThreeQuarterWidth(const tagELEMENT* e) { return (e->rc.right - e->rc.left) * 3 / 4; }

const char* CurrentSlotName() { return OSEnv.Slots[OSEnv.dwSlot < 3 ? OSEnv.dwSlot : 0].szName; }

void SetWelcome(tagELEMENT* e) { FormatWelcome(e->szDisplayName, sizeof e->szDisplayName, CurrentSlotName()); }

// A missing sound manager or music player counts as volume 0, so its toggle shows the off look.
float SoundVolume() { return pSoundManager ? pSoundManager->fMasterGain : 0.0f; }
float MusicVolume() { return pMusicPlayer[0] ? pMusicPlayer[0]->fVolume : 0.0f; }

// The answer comes back through OSEnv.iBoxResult, so it is read right after the call; any value
// but 1 counts as no.
bool Ask(const char* szKey)
{
    ShowMessageBox(GetText(szKey, 1), MSGBOX_TITLE_QUESTION, MSGBOX_YES_NO, PlaySelectSound);
    return OSEnv.iBoxResult == 1;
}

// Decides whether a reset is worth asking about: one non-zero field is enough, or a hint count
// that differs from the level's maximum.
bool HasProgress()
{
    const DWORD dwMaxHints = pLevel ? pLevel->nMaxHints : kHintsFresh;
    return OSEnv.dwLvlNo || OSEnv.dwScore || OSEnv.dwHints != dwMaxHints || OSEnv.dwTutorial;
}

// The values in memory are cleared even without a save; only writing the slot depends on pSave.
void ResetProfile()
{
    Event("MainMenu_Reset");
    OSEnv.dwLvlNo = OSEnv.dwMaxLvlNo = OSEnv.dwScore = 0;
    OSEnv.dwHints = kHintsFresh;
    OSEnv.dwTutorial = OSEnv.dwTutorialExt = 0;
    if (!pSave)
        return;
    // The keys the save's reader and the tutorial check use, as for a new slot.
    WriteFreshSlot(OSEnv.szSlot);
    WriteSaveFile();
}

void OpenStore()
{
    char szUrl[256];
    GetStoreLink(szUrl, sizeof szUrl);
    OpenUrl(szUrl);
}

// Moves the pages; without pages there is nothing to move to.
void TurnPage(int iStep)
{
    if (!pHowTo || pHowTo->nPages == 0)
        return;
    // Wraps at both ends: with 5 pages, left from 0 gives 4 and right from 4 gives 0. From a
    // number past the end, left goes to the last page and right to the first.
    const DWORD n = pHowTo->nPages;
    if (iStep < 0)
        pHowTo->dwPage = pHowTo->dwPage == 0 || pHowTo->dwPage >= n ? n - 1 : pHowTo->dwPage - 1;
    else
        pHowTo->dwPage = pHowTo->dwPage + 1 >= n ? 0 : pHowTo->dwPage + 1;
}

// Init: action word, label, kind and placement requests from the name.
void InitElement(tagELEMENT* e)
{
    // The name tests do not exclude each other: a name with several parts collects the effects of
    // each, and the last match sets the action word. The MENUP flags only request a shift, which
    // PlaceElement applies later.
    const bool bMoreGames = (OSEnv.dwDipSwitch & DIPSW_MORE_GAMES) != 0;
    const bool bBook = (OSEnv.dwDipSwitch & DIPSW_BOOK) != 0;
    struct tagPLAIN {
        const char* szPart;
        const char* szAction;
        const char* szLabel;
    };
    static const tagPLAIN kPlain[] = {
        {"_play", "play", "PLAY"},
        {"_quit", "quit", "Quit"},
        {"_followus", "followus", "Authors"},
    };
    for (const tagPLAIN& p : kPlain) {
        if (Has(e, p.szPart)) {
            StrCopy(e->szAction, p.szAction);
            SetLabel(e, p.szLabel);
        }
    }
    if (Has(e, "_settings")) {
        StrCopy(e->szAction, "settings");
        e->iMenuKind = 4;
        e->dwWarnings |= MENUP_RIGHT;
    }
    if (Has(e, "_sound")) {
        StrCopy(e->szAction, "sound");
        // Adds to the layout's kind instead of replacing it: 0 becomes 4, the on look, and 1
        // becomes 5, the off look that RefreshToggle tests for.
        e->iMenuKind += 4;
        e->dwWarnings |= MENUP_RIGHT;
    }
    if (Has(e, "_music")) {
        StrCopy(e->szAction, "music");
        e->iMenuKind += 4;
        e->dwWarnings |= MENUP_RIGHT;
    }
    if (Has(e, "_reset")) {
        StrCopy(e->szAction, "reset");
        e->dwWarnings |= MENUP_RIGHT;
    }
    if (Has(e, "_howto")) {
        StrCopy(e->szAction, "howto");
        e->dwWarnings |= MENUP_RIGHT;
    }
    if (Has(e, "_moregames")) {
        StrCopy(e->szAction, "moregames");
        if (bMoreGames) {
            SetLabel(e, "More Games");
            e->dwWarnings |= MENUP_LEFT;
        } else {
            Hide(e);
        }
    }
    if (Has(e, "_welcome")) {
        StrCopy(e->szAction, "welcome");
        SetWelcome(e);
        e->iMenuKind = 256;
    }
    if (Has(e, "_fullscreen")) {
        StrCopy(e->szAction, "fullscreen");
        if (OSEnv.dwPlatform & PLATFORM_CMD_FILE) {
            e->iMenuKind += 4;
            e->dwWarnings |= MENUP_LEFT;
        } else {
            Hide(e);
        }
    }
    if (Has(e, "_end")) {
        StrCopy(e->szAction, "end");
        SetLabel(e, "End");
    }
    if (Has(e, "_resume")) {
        StrCopy(e->szAction, "resume");
        SetLabel(e, "Resume");
    }
    if (Has(e, "_upsell")) {
        StrCopy(e->szAction, "upsell");
        // With both extra buttons enabled they move apart by three quarters of their own width,
        // this one left and the book right: a width of 200 gives 150. Alone, the button gets no
        // such shift.
        if (!bMoreGames)
            Hide(e);
        else if (bBook)
            MoveBy(e, -ThreeQuarterWidth(e));
    }
    if (Has(e, "_book")) {
        StrCopy(e->szAction, "book");
        if (!bBook)
            Hide(e);
        else if (bMoreGames)
            MoveBy(e, ThreeQuarterWidth(e));
    }
    static const char* const kPaging[] = {"left", "right", "close"};
    for (const char* szAction : kPaging) {
        char szPart[16];
        StrFormat(szPart, sizeof szPart, "_%s", szAction);
        if (Has(e, szPart)) {
            StrCopy(e->szAction, szAction);
            e->iMenuKind = 4;
        }
    }
    if (Has(e, "_picture")) {
        StrCopy(e->szAction, "picture");
        e->iMenuKind = 0;
        e->bFound = 1;
    }

    // A dummy widens the hit area of its buttons, which the layout lists before it.
    const char* pDummy = strstr(e->szName, "dummy_");
    if (e->bNotDrawn && pDummy) {
        // The dummy is placed first so that its buttons, two at most, get the already shifted
        // rectangle. The search name is what follows the six characters of "dummy_", and a null
        // name continues the search.
        OnMenuElement(e, MENU_PLACE);
        int nWidened = 0;
        for (tagELEMENT* b = CMenu2D::FindElement(pDummy + 6); b && nWidened < 2; b = CMenu2D::FindElement(nullptr)) {
            if (b == e || b->bFound)
                continue;
            b->rcHit = e->rc;
            ++nWidened;
        }
        Hide(e);
    }
    // Placement waits for the last name test because it uses up the request flags; the toggle pass
    // needs the action word and kind set above.
    OnMenuElement(e, MENU_PLACE);
    OnMenuElement(e, MENU_TOGGLES);
}

void PlaceElement(tagELEMENT* e)
{
    // These name parts override a request made by InitElement: adjl moves the element right, adjr
    // left.
    if (strstr(e->szName, "adjl"))
        e->dwWarnings = (e->dwWarnings | MENUP_RIGHT) & ~MENUP_LEFT;
    if (strstr(e->szName, "adjr"))
        e->dwWarnings = (e->dwWarnings | MENUP_LEFT) & ~MENUP_RIGHT;
    // Half the spare width is the shift: 1366 against a menu width of 1024 gives 171. The test
    // also keeps the unsigned difference from wrapping in a narrower window, where nothing moves.
    if (OSEnv.dwWidth >= cv.dwMenuWidth) {
        const int d = (int)(OSEnv.dwWidth - cv.dwMenuWidth) / 2;
        if (e->dwWarnings & MENUP_RIGHT)
            MoveBy(e, d);
        if (e->dwWarnings & MENUP_LEFT)
            MoveBy(e, -d);
    }
    // Cleared so that the same request does not shift the element again on a second placing.
    e->dwWarnings &= ~(MENUP_RIGHT | MENUP_LEFT);
}

void RefreshToggle(tagELEMENT* e)
{
    // Without PLATFORM_CMD_FILE a fullscreen button reaches the return below, so the bFound set by
    // Hide stays.
    bool bOffShown; // the kind-5 ("off") look is the one shown
    if (StrICmp(e->szAction, "sound") == 0)
        bOffShown = SoundVolume() == 0.0f;
    else if (StrICmp(e->szAction, "music") == 0)
        bOffShown = MusicVolume() == 0.0f;
    else if (StrICmp(e->szAction, "fullscreen") == 0 && (OSEnv.dwPlatform & PLATFORM_CMD_FILE))
        bOffShown = !OSEnv.bFullscreen;
    else
        return;
    // The look that does not apply gets bFound: with the sound off, kind 5 gives true != true, so
    // 0, and kind 4 gives false != true, so 1.
    e->bFound = (e->iMenuKind == 5) != bOffShown;
}

// Returns 0 for a tap dealt with here and 1 for an unknown action word; "book" also returns 1.
int TapElement(tagELEMENT* e)
{
    const char* a = e->szAction;
    auto is = [a](const char* s) { return StrICmp(a, s) == 0; };
    int iResult = 0;
    if (is("play")) {
        Event("MainMenu_Play");
        if (pMusicPlayer[0])
            pMusicPlayer[0]->PlayMusic("Game", 1);
        FadeOutTo(STATE_MAP);
    } else if (is("quit")) {
        if (Ask("Do you really want to quit?"))
            OSEnv.bQuit = 1;
    } else if (is("followus")) {
        Event("MainMenu_Authors");
        FadeOutTo(STATE_CREDITS);
    } else if (is("sound")) {
        const float v = SoundVolume();
        // The logged number is the new state, 1 for on. Turning on goes to full volume, so a level
        // of 0.4 comes back as 1.0 after two taps.
        LogEvent("MainMenu_Sound", "%d", v == 0.0f);
        if (pSoundManager)
            pSoundManager->SetMasterVolume(v == 0.0f ? 1.0f : 0.0f);
    } else if (is("music")) {
        const float v = MusicVolume();
        LogEvent("MainMenu_Music", "%d", v == 0.0f);
        if (pMusicPlayer[0])
            pMusicPlayer[0]->SetVolume(v == 0.0f ? 1.0f : 0.0f);
    } else if (is("reset")) {
        // Without progress the question is skipped and nothing is reset.
        if (HasProgress() && Ask("Do you really want to reset your profile?"))
            ResetProfile();
    } else if (is("howto")) {
        // Without pages the pages would never slide out and the menu would stop answering.
        if (pHowTo && pHowTo->dwMenuState != MENU_HOWTO && pHowTo->nPages > 0) {
            StartTimedEvent("MainMenu_HowTo");
            pHowTo->dwMenuState = MENU_HOWTO;
            pHowTo->fLevelFade = RenderState.fFadeSpeed * fFI;
            pHowTo->dwPage = 0;
            pHowTo->fFadeTarget = 1.0f;
        }
    } else if (is("moregames")) {
        Event("MainMenu_Upsell");
        OpenStore();
    } else if (is("fullscreen")) {
        LogEvent("MainMenu_FullScreen", "%d", !OSEnv.bFullscreen);
        ToggleFullscreen();
    } else if (is("welcome")) {
        if (RunProfileDialog()) {
            DestroyProfileDialog();
            SetWelcome(e);
        }
    } else if (is("end")) {
        dwResult = 4;
        RenderState.fFade = 1.0f;
        RenderState.dwFadeState = FADE_OUT;
    } else if (is("resume")) {
        OSEnv.dwState = STATE_PLAY;
    } else if (is("upsell")) {
        Event("PauseMenu_Upsell");
        OpenStore();
    } else if (is("book")) {
        Event("PauseMenu_Book");
        // The link needs both the app and its switch, but the result is 1 either way.
        if (IsApp(APP_TBKN) && (OSEnv.dwDipSwitch & DIPSW_BOOK))
            OpenUrl(BOOK_LINK_URL);
        iResult = 1;
    } else if (is("left")) {
        TurnPage(-1);
    } else if (is("right")) {
        TurnPage(1);
    } else if (is("close")) {
        if (pHowTo) {
            pHowTo->fLevelFade = -1.0f;
            pHowTo->fFadeTarget = 0.0f;
        }
    } else {
        iResult = 1;
    }
    // Checked after the action, so a tap that has just opened the pages also drops a pending back
    // key.
    if ((pMenu && pMenu->dwMenuState == MENU_PAUSE) || (pHowTo && pHowTo->dwMenuState == MENU_HOWTO))
        OSEnv.dwBackKey = 0;
    return iResult;
}

} // namespace

void CopyLabel(char* szOut, size_t cap, const char* szText)
{
    StrCopyUtf8(szOut, cap, szText);
}

// The name goes in by text replacement, so a percent sign in it is not read as a format. A
// translation has to keep its %s for the name to appear.
void FormatWelcome(char* szOut, size_t cap, const char* szName)
{
    char szJoined[1024];
    StrReplaceFirst(szJoined, sizeof szJoined, GetText("Welcome, %s!", 1), "%s", szName);
    CopyLabel(szOut, cap, szJoined);
}

void GetStoreLink(char* szOut, size_t cap)
{
    if (IsApp(APP_KEVA)) {
        StrCopy(szOut, cap, STORE_SEARCH_URL);
        return;
    }
    // The code names a path piece of the address: letters and digits only.
    char szCode[sizeof OSEnv.szAppCode];
    // Other characters are dropped, so "AB-1" becomes "AB1"; the test of n + 1 leaves room for the
    // closing zero.
    size_t n = 0;
    for (const char* p = OSEnv.szAppCode; *p && n + 1 < sizeof szCode; ++p) {
        if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9'))
            szCode[n++] = *p;
    }
    szCode[n] = 0;
    snprintf(szOut, cap, STORE_PAGE_URL, szCode);
}

// MENU_INIT has to come first for an element, since taps and toggles go by the szAction it sets. A
// null element or an unknown mode gives 1.
int OnMenuElement(tagELEMENT* e, int iMode)
{
    if (!e)
        return 1;
    switch (iMode) {
    case MENU_INIT:
        InitElement(e);
        return 0;
    case MENU_TAP:
        return TapElement(e);
    case MENU_TOGGLES:
        RefreshToggle(e);
        return 0;
    case MENU_PLACE:
        PlaceElement(e);
        return 0;
    default:
        return 1;
    }
}
