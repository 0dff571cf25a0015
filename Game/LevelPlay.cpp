// The rules of a hidden-object attempt: items picked at the start, taps
// turned into finds and misses, combos, bonus hints, penalties, the countdown,
// the win and the failure.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "Env.h"
#include "FrameFactor.h"
#include "GameConfig.h"
#include "Input.h"
#include "Level2D.h"
#include "RenderState.h"
#include "SceneView.h"
#include "SoundManager.h"
#include "StoryDialog.h"
#include "StringUtil.h"
#include "Timer.h"

// Press and release within this many pixels on both axes make a tap.
static constexpr int kTapSlop = 16;

bool GetTap(tagPOINT& pt)
{
    if (!pInput || !pInput->bReleased)
        return false;
    // Both limits are inclusive: a drag of 16 pixels is still a tap, one of 17 is not. pt is
    // written only when the result is true.
    if (abs(pInput->ptPos.x - pInput->ptPress.x) > kTapSlop || abs(pInput->ptPos.y - pInput->ptPress.y) > kTapSlop)
        return false;
    pt = pInput->ptPos;
    return true;
}

// Only dwNextState changes here; dwState keeps its value while the fade runs. GoToPause, by
// contrast, switches the state at once.
void FadeOutTo(DWORD dwState)
{
    OSEnv.dwNextState = dwState;
    RenderState.fFade = 1.0f;
    RenderState.dwFadeState = FADE_OUT;
}

namespace {

// Spot-the-difference layouts name their items by letter.
constexpr DWORD kMaxDifferences = 10;

DWORD Packed(const tagCOLOR& c)
{
    DWORD dw;
    ColorToBytes(c, dw);
    return dw;
}

void GoToPause()
{
    PlaySfx(pSfxPause);
    OSEnv.dwState = STATE_PAUSE_MENU;
}

bool TakeBackKey()
{
    if (OSEnv.dwBackKey != 1)
        return false;
    // Clearing the key makes one press open the pause menu once.
    OSEnv.dwBackKey = 0;
    GoToPause();
    return true;
}

} // namespace

void CLevel2D::AddSplash(int x, int y, DWORD dwColor, const char* szText)
{
    tagSPLASH* s = pSplashes ? pSplashes->NewTail() : nullptr;
    if (!s)
        return;
    s->vPos = {(float)x, (float)y, 0.0f, 1.0f};
    const tagVECTOR4& v = GameCfg.vSplash;
    // The last value is multiplied by the frame rate to get frames: 1.5 at a rate of 60 gives 90.
    s->Tween = {v.x, v.y, v.z, v.w * fFrameRate};
    s->dwColor = dwColor;
    StrCopy(s->szText, szText);
}

// Returns the highest zone whose first level has been reached, skipping zones set to 0. With
// limits {0, 1, 10, 30}, level 12 is in zone 2. Update uses the number as the speed of the
// countdown too, so zone 0 stops the clock, and zone 3 earns no bonus hints.
DWORD CLevel2D::CountZone() const
{
    const DWORD n = OSEnv.dwLvlNo + 1;
    const int* z = GameCfg.dwZones;
    DWORD dwZone = 0;
    for (DWORD i = 1; i < 4; ++i)
        if (z[i] != 0 && n >= (DWORD)z[i])
            dwZone = i;
    return dwZone;
}

// Prepares an attempt: resets the camera and the element flags, picks the items to find at random,
// and clears the counters. A time limit given by the HUD layout takes effect only if LoadHud ran
// earlier, because fTimeLeft is copied from it here.
void CLevel2D::Start()
{
    // Only the hidden-object kinds count as an attempt; the start score kept here is what
    // ReportResult subtracts.
    if (dwType <= SCENE_DIFFERENCES) {
        StartTimedEvent("Level");
        ++dwTries;
        dwLevelStartScore = OSEnv.dwScore;
        dwLevelScore = 0;
        dwResult = 0;
    }
    cv.bPan = 1;
    cv.bZoom = 1;
    cv.fScrollSpeed = 8.0f;
    cv.fZoomMin = 1.0f;
    cv.fZoomMax = 2.0f;
    cv.fScale = 1.0f;
    cv.vCenter = {0.5f, 0.5f};
    cv.vOrigin = {0.0f, 0.0f};
    cv.vScroll = {0.0f, 0.0f};
    // At zoom 1 the whole scene is visible, so the centre has no room to move. UpdateCamera widens
    // the range as the zoom grows.
    cv.fCenterMinX = cv.fCenterMaxX = cv.fCenterMinY = cv.fCenterMaxY = 0.5f;
    if (pInput) {
        SetInputZoom(1.0f);
        pInput->fZoomMin = 1.0f;
        pInput->fZoomMax = 2.0f;
    }
    iHudOffset = iHudOffsetTarget = 0;

    DWORD nFindable = 0;
    for (DWORD i = 0; i < nElements; ++i) {
        tagELEMENT& e = pElements[i];
        // Static elements count as in play from the start, which keeps the random pick below from
        // choosing them.
        e.bInPlay = e.bStatic;
        e.bFound = 0;
        e.fTake = 0.0f;
        e.bHinted = 0;
        if (!e.bInPlay)
            ++nFindable;
    }
    DWORD nItems = nFindable < nMaxItems ? nFindable : nMaxItems;
    if (dwType == SCENE_DIFFERENCES && nItems > kMaxDifferences)
        nItems = kMaxDifferences;
    // Draws again whenever it hits an element already in play. The loop ends because nItems is
    // never more than nFindable, and with no elements it isn't entered, so there is no division by
    // zero.
    for (DWORD nPicked = 0; nPicked < nItems;) {
        tagELEMENT& e = pElements[(DWORD)RandomInt() % nElements];
        if (e.bInPlay)
            continue;
        e.bInPlay = 1;
        if (dwType == SCENE_DIFFERENCES) {
            // The letters follow the order of picking: the first item is "A", the tenth and last
            // possible one "J".
            e.szDisplayName[0] = (char)('A' + nPicked);
            e.szDisplayName[1] = 0;
        }
        ++nPicked;
    }
    // Differences that weren't picked are marked found so that Render leaves them out; otherwise
    // the player would see a difference that no tap can find. In the other kinds, unpicked items
    // stay visible as scenery.
    if (dwType == SCENE_DIFFERENCES)
        for (DWORD i = 0; i < nElements; ++i)
            pElements[i].bFound = !pElements[i].bInPlay;
    nItemsLeft = nItems;

    nBadClicks = 0;
    fTimeLeft = fTimeLimit;
    nBadClickSeries = nCombo = nCleanHits = 0;
    fLastHit = 0.0f;
    // Starts the score display at the real score, so it doesn't roll up from an old value.
    dwShownScore = OSEnv.dwScore;
}

// Moves the HUD up by at most 2 pixels a call until the target is reached; the last step takes the
// 1 pixel that may be left. Menu and text panel stay where they are.
void CLevel2D::SlideHud()
{
    if (iHudOffset <= iHudOffsetTarget)
        return;
    const int d = iHudOffset - iHudOffsetTarget < 2 ? iHudOffset - iHudOffsetTarget : 2;
    for (DWORD i = 0; i < nHud; ++i) {
        if ((int)i == HudIndex[HUD_MENU] || (int)i == HudIndex[HUD_TEXT])
            continue;
        pHud[i].rc.top -= d;
        pHud[i].rc.bottom -= d;
    }
    // The score is drawn from this rectangle and not from its element, so it has to move along.
    rcHud[HUDR_SCORE].top -= d;
    rcHud[HUDR_SCORE].bottom -= d;
    iHudOffset -= d;
}

void CLevel2D::Update()
{
    SlideHud();
    // While a bonus board is set, it alone is played: the taps, countdown and win check of this
    // scene don't run.
    if (pBonus) {
        pBonus->Update();
        UpdateBonusHud();
        return;
    }
    // Has to come before GetTap, because it cancels the release that ends a pinch.
    // Spot-the-difference scenes keep the fixed view set by Start.
    if (dwType != SCENE_DIFFERENCES)
        UpdateCamera();
    const DWORD dwZone = CountZone();

    tagPOINT pt;
    if (GetTap(pt) && !PointInRect(pt, rcHud[HUDR_ALL])) {
        int iHit = -1;
        // Later elements are drawn over earlier ones, so the search runs backwards to find the
        // topmost item. Element 0, the background, is left out.
        for (int i = (int)nElements - 1; i >= 1; --i) {
            const tagELEMENT& e = pElements[i];
            if (!e.bStatic && e.bInPlay && !e.bFound && HitTest(pt, e.rc)) {
                iHit = i;
                break;
            }
        }
        char szText[32];
        if (iHit >= 0) {
            const float fNow = GetTimeSeconds();
            // The first hit makes the combo 1, and each further hit within fComboSpeed adds one. A
            // hit that comes too late sets it to 0, so the one after that starts again at 1.
            if (nCombo == 0)
                nCombo = 1;
            else if (fNow - fLastHit <= GameCfg.fComboSpeed)
                ++nCombo;
            else
                nCombo = 0;
            fLastHit = fNow;
            int nPoints = GameCfg.dwScorePerItem;
            // The bonus starts at double points: with dwComboHits at 3, the third hit pays 2 times
            // the item score, the fourth 3 times.
            if ((int)nCombo >= GameCfg.dwComboHits)
                nPoints = GameCfg.dwScorePerItem * ((int)nCombo - GameCfg.dwComboHits + 2);
            TakeItem(iHit);
            OSEnv.dwScore += (DWORD)nPoints;
            StrFormat(szText, sizeof(szText), "+%d", nPoints);
            AddSplash(pt.x, pt.y, Packed(GameCfg.cSplashGood), szText);
            if (dwZone != 3) {
                ++nCleanHits;
                // The count is kept while the hints are full, so a later hit can pay out as soon
                // as one has been used.
                if ((int)nCleanHits >= GameCfg.dwBonusHits && OSEnv.dwHints < nMaxHints) {
                    nCleanHits = 0;
                    ++OSEnv.dwHints;
                    const tagRECT& r = rcHud[HUDR_HINT];
                    AddSplash((r.left + r.right) / 2, (r.top + r.bottom) / 2, Packed(GameCfg.cSplashGood), "+1");
                    PlaySfx(pSfxHint);
                }
            }
            // A hit normally forgives earlier misses. After too many series of misses it leaves
            // the count one short of the limit, so the very next miss costs points.
            nBadClicks = (int)nBadClickSeries < GameCfg.dwMaxBadClickSeries ? 0 : (DWORD)(GameCfg.dwMaxBadClicks - 1);
            PlaySfx(pSfxClick);
        } else {
            ++nBadClicks;
            // From the limit on, each further miss costs points and time until a hit lowers the
            // count. The score stops at 0 because it is unsigned.
            if ((int)nBadClicks >= GameCfg.dwMaxBadClicks) {
                const DWORD dwCost = (DWORD)GameCfg.dwScoreBadClick;
                OSEnv.dwScore = OSEnv.dwScore > dwCost ? OSEnv.dwScore - dwCost : 0;
                StrFormat(szText, sizeof(szText), "-%d", GameCfg.dwScoreBadClick);
                AddSplash(pt.x, pt.y, Packed(GameCfg.cSplashBad), szText);
                fTimeLeft -= GameCfg.fTimeBadClick;
            }
            // Only the first miss after a reset opens a new series.
            if (nBadClicks == 1)
                ++nBadClickSeries;
            fLastHit = 0.0f;
            nCombo = nCleanHits = 0;
            PlaySfx(pSfxBad);
        }
    }
    UpdateHud();

    // Waits for the running takes too, so the last item finishes its flight before the win.
    if (nItemsLeft == 0 && nTakesInFlight == 0) {
        // A conversation leads to the won state itself; this frame ends under it.
        if (pDialog && pDialog->StartWon())
            return;
        OSEnv.dwState = STATE_WON;
        fLevelFade = 0.0f;
        fFadeTarget = 1.0f;
        dwResult = 1;
    }
    // The zone is the speed: zone 2 takes twice as much time off per frame as zone 1.
    fTimeLeft -= (float)dwZone * fFI / fFrameRate;
    if (fTimeLeft <= 0.0f) {
        fTimeLeft = 0.0f;
        OSEnv.dwState = STATE_FAILED;
        fLevelFade = 0.0f;
        fFadeTarget = 1.0f;
        dwResult = 2;
    }
}

void CLevel2D::UpdateHud()
{
    tagPOINT pt;
    // Takes just the taps Update leaves out, so one tap never acts on both HUD and scene.
    if (GetTap(pt) && PointInRect(pt, rcHud[HUDR_ALL])) {
        if (PointInRect(pt, rcHud[HUDR_MENU])) {
            GoToPause();
        } else if (PointInRect(pt, rcHud[HUDR_HINT]) && OSEnv.dwHints > 0) {
            PlaySfx(pSfxHint);
            // Hints the last item that is in play and neither found nor hinted. If there is none,
            // the loop ends without using up a hint.
            for (int i = (int)nElements - 1; i >= 1 && nElements > 1; --i) {
                tagELEMENT& e = pElements[i];
                if (e.bStatic || !e.bInPlay || e.bFound || e.bHinted)
                    continue;
                e.bHinted = 1;
                e.fPulse = 0.0f;
                // At zoom 1 everything is already in view. When zoomed in, this gives UpdateCamera
                // a target in fractions of the layout: left 512 of 1024 gives 0.5.
                if (cv.fScale > 1.0f && cv.dwWidth && cv.dwHeight)
                    cv.vScroll = {(float)e.rc.left / (float)cv.dwWidth, (float)e.rc.top / (float)cv.dwHeight};
                --OSEnv.dwHints;
                break;
            }
        }
    }
    TakeBackKey();
}

void CLevel2D::UpdateBonusHud()
{
    tagPOINT pt;
    const bool bTap = GetTap(pt);
    if (bTap && PointInRect(pt, rcHud[HUDR_ALL]) && PointInRect(pt, rcHud[HUDR_MENU]))
        GoToPause();
    TakeBackKey();
    if (pBonus && pBonus->pSkipImage && pBonus->pSkipImagePressed) {
        rcSkip = pBonus->rcSkip;
        if (bTap && PointInRect(pt, rcSkip)) {
            PlaySfx(pSfxSelect);
            // Skipping runs the board's clock out. Result 3 makes ReportResult log "Skipped".
            pBonus->fTimeLeft = 0.0f;
            dwResult = 3;
        }
    }
}

// Reverses the camera: at zoom 2 with origin 0.25 on a screen 1000 wide, x = 400 becomes 200 + 250
// = 450. A scale of 0 or less counts as 1.
tagPOINT ViewToScene(const tagVIEW& v, const tagPOINT& pt)
{
    const float fScale = v.fScale > 0.0f ? v.fScale : 1.0f;
    tagPOINT p;
    p.x = (int)((float)pt.x / fScale + v.vOrigin.x * (float)OSEnv.dwWidth);
    p.y = (int)((float)pt.y / fScale + v.vOrigin.y * (float)OSEnv.dwHeight);
    return p;
}

int HitTestView(const tagPOINT& pt, const tagRECT& rc)
{
    return PointInRect(ViewToScene(cv, pt), rc) ? 1 : 0;
}

int CLevel2D::HitTest(const tagPOINT& pt, const tagRECT& rc) const
{
    if (dwType != SCENE_DIFFERENCES)
        return HitTestView(pt, rc);
    // The picture is shown twice, side by side, and a tap on either half counts. On a screen 1024
    // wide, an item at 100..140 is also tested at 612..652.
    const int iHalf = (int)(OSEnv.dwWidth / 2);
    tagRECT other = rc;
    const int dx = rc.left < iHalf ? iHalf : -iHalf;
    other.left += dx;
    other.right += dx;
    for (tagRECT r : {rc, other}) {
        const int w = r.right - r.left, h = r.bottom - r.top;
        // Each side grows by the item's own size, so the target is three times as wide and as
        // high: 100..140 becomes 60..180.
        r = {r.left - w, r.top - h, r.right + w, r.bottom + h};
        if (HitTestView(pt, r))
            return 1;
    }
    return 0;
}

int CLevel2D::ReportResult()
{
    // An attempt that lost points wraps around here, and the cast to int below prints it as a
    // negative number.
    dwLevelScore = OSEnv.dwScore - dwLevelStartScore;
    static const char* const kWords[] = {"Aborted", "Won", "Failed", "Skipped"};
    const char* szWord = dwResult >= 1 && dwResult <= 3 ? kWords[dwResult] : kWords[0];
    EndTimedEvent(pBonus ? "Bonus" : "Level", "No: %d, Tries: %d, Result: %s, Score: %d, Time Left: %.2f",
                  (int)(OSEnv.dwLvlNo + 1), (int)dwTries, szWord, (int)dwLevelScore, (double)fTimeLeft);
    // Without a new outcome, a later report falls back to "Aborted".
    dwResult = 0;
    return 1;
}

bool CLevel2D::OfferBonus(CLevel2D* pBoard, DWORD nBlockKinds)
{
    // bBonusPlayed makes the offer succeed once; when the won state comes round again, the call
    // returns false.
    if (IsApp(APP_KEVA) || IsApp(APP_WUDA) || !pBoard || nBlockKinds == 0 || bBonusPlayed)
        return false;
    // Unsigned, so the stored -1 ("never") matches no level.
    const DWORD dwFreq = (DWORD)GameCfg.dwM3Freq;
    // With a frequency of 5 the board comes after levels 5, 10, 15 and so on.
    if (dwFreq == 0 || (OSEnv.dwLvlNo + 1) % dwFreq != 0)
        return false;
    bBonusPlayed = 1;
    pBonus = pBoard;
    pBoard->Start();
    iHudOffset = 0;
    // Negative, so SlideHud moves the HUD up by the height of the item strip, which isn't drawn
    // during the bonus.
    iHudOffsetTarget = -(rcHud[HUDR_STRIP].bottom - rcHud[HUDR_STRIP].top);
    if (pSoundManager)
        pSoundManager->dwOptions &= ~1u;
    OSEnv.dwState = STATE_PLAY;
    return true;
}
