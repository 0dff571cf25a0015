// The whole game played by a player's input alone on the whole engine: taps,
// keys, typed characters and focus changes as window messages, at the places
// the loaded layouts give, from the logos on. Items are found by tapping them,
// the bonus board by swapping its blocks; the score is checked against the
// rules with the tuning the game loaded, the states against the flow, the
// analytics lines and the save file against what was played.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Cipher.h"
#include "Credits.h"
#include "GameConfig.h"
#include "GameEngineFixture.h"
#include "GameHooks.h"
#include "IniFile.h"
#include "Language.h"
#include "Input.h"
#include "Match3.h"
#include "Memory.h"
#include "Menu2D.h"
#include "Profiles.h"
#include "RenderState.h"
#include "SaveText.h"
#include "SoundManager.h"
#include "StoryDialog.h"
#include "TableView.h"
#include "TextLines.h"
#include "WMFile.h"

namespace {

// Every state of the flow that TBKN reaches, by name.
struct tagSTATENAME {
    DWORD dwState;
    const char* szName;
};
constexpr tagSTATENAME kStates[] = {
    {STATE_START, "start"},
    {STATE_LOGOS, "logos"},
    {STATE_TITLE, "title"},
    {STATE_LOADING, "loading"},
    {STATE_LOADED, "loaded"},
    {STATE_MAIN_MENU, "main menu"},
    {STATE_CREDITS, "credits from the menu"},
    {STATE_MAP, "map"},
    {STATE_LOAD_LEVEL, "load level"},
    {STATE_PLAY, "play"},
    {STATE_WON, "won"},
    {STATE_FAILED, "failed"},
    {STATE_PAUSE_MENU, "pause menu"},
    {STATE_LEAVE_LEVEL, "leave level"},
    {STATE_CREDITS_END, "credits after the last level"},
    {STATE_PAUSED, "paused"},
    {STATE_DEBUG_MENU, "debug menu"},
    {STATE_QUIT, "quit"},
};

std::string StateName(DWORD dwState)
{
    for (const tagSTATENAME& s : kStates)
        if (s.dwState == dwState)
            return s.szName;
    return "state " + std::to_string(dwState);
}

// The states each game update began and ended in, and what went on screen as
// a message (a level-0 log line shows there too).
std::vector<DWORD> g_seen;
std::vector<std::string> g_shown;
PFNONSCREENMESSAGE g_pfnShow;

void Note(DWORD dwState)
{
    if (g_seen.empty() || g_seen.back() != dwState)
        g_seen.push_back(dwState);
}

void NotingUpdate()
{
    Note(OSEnv.dwState);
    UpdateGame();
    Note(OSEnv.dwState);
}

void NotingMessage(const char* szFormat, ...)
{
    char szText[1024];
    va_list args;
    va_start(args, szFormat);
    vsnprintf(szText, sizeof szText, szFormat, args);
    va_end(args);
    g_shown.push_back(szText);
    if (g_pfnShow)
        g_pfnShow("%s", szText);
}

// The score and hints of a hidden-object attempt as the rules give them,
// with the tuning the game loaded.
struct tagRULES {
    DWORD dwScore, dwHints, nMaxHints;
    DWORD nCombo = 0, nClean = 0, nBad = 0, nSeries = 0;
    float fLastHit = 0.0f, fTimeLeft;
    DWORD nPenalties = 0;

    void Hit(float fNow)
    {
        const tagGAMECFG& g = GameCfg;
        if (nCombo == 0)
            nCombo = 1;
        else if (fNow - fLastHit <= g.fComboSpeed)
            ++nCombo;
        else
            nCombo = 0;
        fLastHit = fNow;
        const int n = (int)nCombo >= g.dwComboHits ? (int)nCombo - g.dwComboHits + 2 : 1;
        dwScore += (DWORD)(g.dwScorePerItem * n);
        if (++nClean >= (DWORD)g.dwBonusHits && dwHints < nMaxHints) {
            nClean = 0;
            ++dwHints;
        }
        nBad = (int)nSeries < g.dwMaxBadClickSeries ? 0 : (DWORD)(g.dwMaxBadClicks - 1);
    }

    void Miss()
    {
        const tagGAMECFG& g = GameCfg;
        if ((int)++nBad >= g.dwMaxBadClicks) {
            dwScore = dwScore > (DWORD)g.dwScoreBadClick ? dwScore - (DWORD)g.dwScoreBadClick : 0;
            fTimeLeft -= g.fTimeBadClick;
            ++nPenalties;
        }
        if (nBad == 1)
            ++nSeries;
        fLastHit = 0.0f;
        nCombo = nClean = 0;
    }
};

class Playthrough : public GameEngineTest {
protected:
    void SetUp() override
    {
        GameEngineTest::SetUp();
        g_seen.clear();
        g_shown.clear();
    }

    // The engine started with the flow's update and the message hook noted.
    void Begin()
    {
        Start();
        OSEnv.pfnUpdate = NotingUpdate;
        g_pfnShow = OSEnv.pfnOnScreenMessage;
        OSEnv.pfnOnScreenMessage = NotingMessage;
    }

    // Quit as the window's close does; the log then holds the whole run.
    std::vector<std::string> End()
    {
        Stop();
        g_pfnShow = nullptr;
        return TextLines(ReadWholeFile(logPath));
    }

    static bool Idle() { return RenderState.dwFadeState == FADE_NONE; }
    // The scene's size (between frames OSEnv holds the output's).
    static int W() { return (int)VirtualScreen.dwWidth; }
    static int H() { return (int)VirtualScreen.dwHeight; }

    // The states visited since the start, by name.
    static std::vector<std::string> Visited()
    {
        std::vector<std::string> v;
        for (DWORD s : g_seen)
            v.push_back(StateName(s));
        return v;
    }

    // The logos, each tapped away once it may be, up to the menu answering taps.
    void ReachMainMenu()
    {
        for (int i = 0; i < 8 && OSEnv.dwState != STATE_MAIN_MENU; ++i) {
            ASSERT_TRUE(RunUntil([] { return OSEnv.dwState >= STATE_TITLE || (pSplashTex && Idle()); }, 300));
            if (OSEnv.dwState == STATE_LOGOS)
                TapScene(W() / 2, H() / 2, 32); // released past half a second
            ASSERT_TRUE(RunUntil([] { return OSEnv.dwState != STATE_LOGOS || !Idle(); }, 300));
            ASSERT_TRUE(RunUntil([] { return OSEnv.dwState != STATE_LOGOS || Idle(); }, 300));
        }
        ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_MAIN_MENU && Idle() && pMenu && pMenu->nElements; }));
        Passes(20);
    }

    // A tap on a menu element's hit area (menus take screen pixels).
    void TapMenu(const CLevel2D* pScene, const char* szName, QWORD qwDelay = 0)
    {
        const tagELEMENT* e = Named(pScene, szName);
        ASSERT_NE(e, nullptr) << szName;
        TapScene((e->rcHit.left + e->rcHit.right) / 2, (e->rcHit.top + e->rcHit.bottom) / 2, qwDelay);
    }

    // A tap whose press and release go through one pass after another.
    void TapAndWait(int x, int y, int nPasses = 4)
    {
        TapScene(x, y);
        Passes(nPasses);
    }

    static tagPOINT Centre(const tagRECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

    // A scene point on screen through the game's view.
    static tagPOINT OnScreen(tagPOINT p)
    {
        return {(int)(((float)p.x - cv.vOrigin.x * (float)W()) * cv.fScale),
                (int)(((float)p.y - cv.vOrigin.y * (float)H()) * cv.fScale)};
    }

    // The items the strip lists: findable, in play, not found yet.
    static std::vector<int> Listed()
    {
        std::vector<int> v;
        for (DWORD i = 1; i < pLevel->nElements; ++i) {
            const tagELEMENT& e = pLevel->pElements[i];
            if (!e.bStatic && e.bInPlay && !e.bFound)
                v.push_back((int)i);
        }
        return v;
    }

    // A place on screen that shows no listed item and lies outside the HUD.
    static tagPOINT Background()
    {
        for (int y = 8; y < H(); y += 16) {
            for (int x = 8; x < W(); x += 16) {
                const tagPOINT p = {x, y};
                if (PointInRect(p, pLevel->rcHud[HUDR_ALL]))
                    continue;
                const tagPOINT s = {(int)((float)x / cv.fScale + cv.vOrigin.x * (float)W()),
                                    (int)((float)y / cv.fScale + cv.vOrigin.y * (float)H())};
                bool bItem = false;
                for (DWORD i = 1; i < pLevel->nElements; ++i) {
                    const tagELEMENT& e = pLevel->pElements[i];
                    bItem = bItem || (!e.bStatic && e.bInPlay && PointInRect(s, e.rc));
                }
                if (!bItem)
                    return p;
            }
        }
        return {-1, -1};
    }

    // A tap on a listed item; the rules are told the release time.
    void TakeItem(int i, tagRULES& rules, int nPasses = 20)
    {
        const tagPOINT p = OnScreen(Centre(pLevel->pElements[i].rc));
        TapScene(p.x, p.y);
        Passes(2);
        const DWORD dwBefore = OSEnv.dwScore;
        rules.Hit(GetTimeSeconds());
        Passes(1);
        EXPECT_TRUE(pLevel->pElements[i].bFound) << pLevel->pElements[i].szName;
        EXPECT_GT(OSEnv.dwScore, dwBefore);
        Passes(nPasses - 3);
    }

    void MissOnce(tagRULES& rules)
    {
        const tagPOINT p = Background();
        ASSERT_GE(p.x, 0);
        TapAndWait(p.x, p.y);
        rules.Miss();
    }

    // Each line of a shown story dialog read with a tap; how many there were.
    int ReadStory()
    {
        int nTaps = 0;
        for (int i = 0; i < 20; ++i) {
            EXPECT_TRUE(RunUntil(
                [] { return !pDialog->dwShowState || (pDialog->fFadeTarget > 0.0f && pDialog->fLevelFade >= 1.0f); },
                200));
            if (!pDialog->dwShowState)
                break;
            TapAndWait(W() / 2, H() / 2);
            ++nTaps;
        }
        return nTaps;
    }

    // The how-to pages, open over play or the menu, closed with their button.
    void CloseHowTo()
    {
        ASSERT_TRUE(RunUntil([] { return pHowTo->dwMenuState == MENU_HOWTO && pHowTo->fLevelFade >= 1.0f; }, 200));
        TapMenu(pHowTo, "ht_close");
        ASSERT_TRUE(RunUntil([] { return pHowTo->dwMenuState == MENU_NONE; }, 200));
    }

    // On the map, once its view has settled, the marker of the next scene.
    void PlayFromMap(int nMarker)
    {
        ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_MAP && pMap->bViewSwapped && Idle(); }, 600));
        Passes(120); // the zoom's tap delay and the pan to the next scene
        const tagPOINT p = MarkerOnScreen(nMarker);
        ASSERT_TRUE(p.x >= 0 && p.x < W() && p.y >= 0 && p.y < H()) << "marker " << nMarker;
        TapScene(p.x, p.y);
        ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_PLAY && Idle(); }, 600)) << OSEnv.dwState;
        EXPECT_EQ(OSEnv.dwLvlNo, (DWORD)(nMarker - 1));
    }

    // Play answers taps: no conversation, no pages over it.
    static bool Playing()
    {
        return OSEnv.dwState == STATE_PLAY && Idle() && !pDialog->dwShowState && !pHowTo->dwMenuState;
    }

    // Play reached: its first tap counts at once, though the scene's start
    // undid the map's zoom while the conversation held the camera still.
    bool UntilPlaying(int nMax) { return RunUntil(Playing, nMax); }

    tagRULES RulesNow() const
    {
        tagRULES r;
        r.dwScore = OSEnv.dwScore;
        r.dwHints = OSEnv.dwHints;
        r.nMaxHints = pLevel->nMaxHints;
        r.fTimeLeft = pLevel->fTimeLimit;
        return r;
    }

    // Every listed item tapped in turn, quickly enough for a combo.
    void FindAll(tagRULES& rules)
    {
        for (int i : Listed())
            TakeItem(i, rules);
    }

    // A tap on the result screen once its first second has passed.
    void LeaveResult(DWORD dwNext)
    {
        // The engine notes the state's time at the frame after the change;
        // a won scene's time left is paid out first, as the player watches.
        ASSERT_TRUE(RunUntil(
            [] {
                return Idle() && OSEnv.dwLastState == OSEnv.dwState &&
                       pTimer->dwTick - OSEnv.dwStateTime > pTimer->dwRate &&
                       (OSEnv.dwState != STATE_WON || pLevel->pBonus || pLevel->fTimeLeft <= 0.0f);
            },
            400));
        TapScene(W() / 2, H() / 2);
        ASSERT_TRUE(RunUntil([dwNext] { return OSEnv.dwState == dwNext; }, 400)) << StateName(OSEnv.dwState);
    }

    // The profile dialog's button of an element id, on screen, from its file.
    tagPOINT DialogButton(DWORD dwId) const
    {
        std::istringstream in(ReadWholeFile(src + "/TBKN/Droid/assets/" + PROFILE_DIALOG_FILE));
        std::string line;
        float fCanvasW = 1, fCanvasH = 1;
        while (std::getline(in, line)) {
            unsigned id, flags;
            float x, y, w, h;
            if (sscanf(line.c_str(), "Canvas=%f %f", &x, &y) == 2) {
                fCanvasW = x;
                fCanvasH = y;
            } else if (sscanf(line.c_str(), "Button=%u %u %f %f %f %f", &id, &flags, &x, &y, &w, &h) == 6 &&
                       id == dwId) {
                const float sx = (float)VirtualScreen.dwWidth / fCanvasW, sy = (float)VirtualScreen.dwHeight / fCanvasH;
                return {(int)((x + w / 2) * sx), (int)((y + h / 2) * sy)};
            }
        }
        ADD_FAILURE() << "no button " << dwId;
        return {0, 0};
    }

    // The board's cell centre on screen through the board's view.
    static tagPOINT CellOnScreen(int c, int r)
    {
        const CMatch3& m = *pMatch3;
        const float bx = (float)c * m.fCellW + m.fBoardX + m.fCellW / 2;
        const float by = (float)r * m.fCellH + m.fBoardY + m.fCellH / 2;
        return {(int)((bx / (float)W() - cvBonus.vOrigin.x) * cvBonus.fScale * (float)W()),
                (int)((by / (float)H() - cvBonus.vOrigin.y) * cvBonus.fScale * (float)H())};
    }

    // A line of three of a kind through (c, r) on the board with its kinds.
    static bool LineAt(const std::vector<int>& k, int c, int r)
    {
        const CMatch3& m = *pMatch3;
        auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= m.nColumns || y >= m.nRows ? -1 : k[x + y * m.nColumns]; };
        const int kind = at(c, r);
        for (int d = -2; d <= 0; ++d) {
            if (at(c + d, r) == kind && at(c + d + 1, r) == kind && at(c + d + 2, r) == kind)
                return true;
            if (at(c, r + d) == kind && at(c, r + d + 1) == kind && at(c, r + d + 2) == kind)
                return true;
        }
        return false;
    }

    // As a player who looks at the board: two neighbours whose exchange lines up three.
    static bool FindSwap(tagPOINT& a, tagPOINT& b)
    {
        const CMatch3& m = *pMatch3;
        std::vector<int> kinds;
        for (int i = 0; i < m.nColumns * m.nRows; ++i)
            kinds.push_back(m.Cells[i].iKind);
        for (int r = 0; r < m.nRows; ++r) {
            for (int c = 0; c < m.nColumns; ++c) {
                for (const tagPOINT d : {tagPOINT{1, 0}, tagPOINT{0, 1}}) {
                    const int c2 = c + d.x, r2 = r + d.y;
                    if (c2 >= m.nColumns || r2 >= m.nRows)
                        continue;
                    std::vector<int> t = kinds;
                    std::swap(t[c + r * m.nColumns], t[c2 + r2 * m.nColumns]);
                    if (LineAt(t, c, r) || LineAt(t, c2, r2)) {
                        a = {c, r};
                        b = {c2, r2};
                        return true;
                    }
                }
            }
        }
        return false;
    }

    static bool BoardAtRest()
    {
        for (int i = 0; i < pMatch3->nColumns * pMatch3->nRows; ++i)
            if (pMatch3->Cells[i].dwFlags & (CELL_BUSY | CELL_MOVING | CELL_LOCKED))
                return false;
        return true;
    }

    // The lead-in counted down, a scoring swap tapped; the points it gave.
    DWORD SwapThatScores()
    {
        EXPECT_TRUE(RunUntil([] { return pMatch3->fTimeLeft <= pMatch3->fTimeLimit && BoardAtRest(); }, 600));
        tagPOINT a, b;
        if (!FindSwap(a, b)) {
            ADD_FAILURE() << "a dealt board has a move";
            return 0;
        }
        const DWORD dwBefore = OSEnv.dwScore;
        const tagPOINT pa = CellOnScreen(a.x, a.y), pb = CellOnScreen(b.x, b.y);
        TapAndWait(pa.x, pa.y);
        TapAndWait(pb.x, pb.y);
        EXPECT_TRUE(RunUntil([dwBefore] { return OSEnv.dwScore > dwBefore; }, 120)) << "the swap scored";
        EXPECT_TRUE(RunUntil(BoardAtRest, 300));
        return OSEnv.dwScore - dwBefore;
    }

    // The bonus board skipped with its button.
    void SkipBonus()
    {
        const tagPOINT p = Centre(pMatch3->rcSkip);
        TapScene(p.x, p.y);
        ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_WON; }, 30));
    }

    std::string Saved(const std::string& text, const char* szSection, const char* szKey)
    {
        CIniFile ini;
        ini.Parse(text.data(), (DWORD)text.size());
        char v[256];
        ini.GetString(szSection, szKey, "<none>", v, sizeof v);
        return v;
    }

    // The analytics lines of an event ("Level", "Bonus") in order.
    static std::vector<std::string> Events(const std::vector<std::string>& log, const char* szEvent)
    {
        const std::string key = std::string(">>> TBKN_") + szEvent + " (";
        std::vector<std::string> v;
        for (const std::string& line : log) {
            if (line.rfind(key, 0) != 0)
                continue;
            const size_t at = line.find(") ");
            v.push_back(at == std::string::npos ? line : line.substr(at + 2, line.find(", Time Left") - at - 2));
        }
        return v;
    }

    static void ExpectCleanLog(const std::vector<std::string>& log)
    {
        ASSERT_FALSE(log.empty());
        for (const std::string& line : log)
            EXPECT_EQ(line.find("Could NOT"), std::string::npos) << line;
        EXPECT_EQ(log.back().rfind("--- Log stopped on", 0), 0u) << log.back();
    }
};

// Points a second left on the clock is worth once the scene is won.
DWORD kPaidPerSecond() { return (DWORD)(GameCfg.dwScorePerItem / 10); }

std::string Result(int nLevel, int nTries, const char* szResult, long lScore)
{
    return "No: " + std::to_string(nLevel) + ", Tries: " + std::to_string(nTries) + ", Result: " + szResult +
           ", Score: " + std::to_string(lScore);
}

// A new player: the profile typed in, the first scene played to a win with
// a combo, a hint and bad clicks, the second lost to the bad-click penalty,
// retried and won, the bonus board after it with a swap that scores, skipped.
// The save holds it all and a second start reads it back.
TEST_F(Playthrough, ANewPlayerWinsTheFirstScenesLosesOnceAndPlaysTheBonus)
{
    Begin();
    ReachMainMenu();
    Key(VK_TAB);
    Passes(5);
    EXPECT_EQ(OSEnv.dwState, (DWORD)STATE_MAIN_MENU) << "no debug menu without its switch";

    // The welcome line opens the profiles: a new one in the free second row.
    TapMenu(pMenu, "mm_welcome");
    const tagPOINT pNew = DialogButton(4);
    TapScene(pNew.x, pNew.y, 60);
    Type(75, u"Zo\u00eb");
    input->qwModalUntil = Now() + 1000;
    ASSERT_TRUE(RunUntil([] { return pProfileDlg == nullptr && OSEnv.dwSlot == 1; }, 400));
    EXPECT_FALSE(input->bModalTimedOut) << "the dialog closed on Enter";
    EXPECT_STREQ(OSEnv.Slots[1].szName, "Zo\xc3\xab");
    EXPECT_NE(std::string(Named(pMenu, "mm_welcome")->szDisplayName).find("Zo\xc3\xab"), std::string::npos);
    EXPECT_EQ(OSEnv.dwHints, 5u);
    Passes(10);

    // Play: the map, the first scene with its conversation and first how-to page.
    TapMenu(pMenu, "mm_play0");
    PlayFromMap(1);
    ASSERT_NE(pDialog->dwShowState, 0u) << "the first scene opens with a conversation";
    EXPECT_EQ(ReadStory(), 2);
    ASSERT_TRUE(RunUntil([] { return pHowTo->dwMenuState == MENU_HOWTO; }, 10)) << "the first tutorial";
    EXPECT_EQ(pHowTo->dwPage, 0u);
    CloseHowTo();
    ASSERT_TRUE(UntilPlaying(60));
    // Three quick finds, three misses (the third costs), a hint followed to
    // its item, two more quick finds and, after a pause, the last.
    tagRULES rules = RulesNow();
    std::vector<int> items = Listed();
    ASSERT_EQ(items.size(), 6u);
    for (int k = 0; k < 3; ++k)
        TakeItem(items[k], rules);
    for (int k = 0; k < 3; ++k)
        MissOnce(rules);
    EXPECT_EQ(OSEnv.dwScore, rules.dwScore) << "after the misses";
    ASSERT_EQ(rules.nPenalties, 1u);
    const std::vector<int> left = Listed();
    ASSERT_EQ(left.size(), 3u);
    const tagPOINT hint = Centre(pLevel->rcHud[HUDR_HINT]);
    TapAndWait(hint.x, hint.y);
    --rules.dwHints;
    EXPECT_EQ(OSEnv.dwHints, rules.dwHints);
    ASSERT_TRUE(pLevel->pElements[left.back()].bHinted) << "the topmost item left pulses";
    TakeItem(left.back(), rules);
    TakeItem(left[0], rules);
    Passes((int)std::lround(GameCfg.fComboSpeed * 60.0f) + 30); // longer than a combo lasts
    TakeItem(left[1], rules);
    EXPECT_EQ(OSEnv.dwScore, rules.dwScore);

    // The last take flies into the strip, the won conversation, the result.
    ASSERT_TRUE(RunUntil([] { return pDialog->dwShowState != 0 || OSEnv.dwState == STATE_WON; }, 300));
    EXPECT_EQ(ReadStory(), 1);
    ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_WON; }, 60));
    // No countdown in the first scene: the time left is the limit less the
    // penalty, paid out on the won screen one second a frame.
    EXPECT_EQ(rules.fTimeLeft, pLevel->fTimeLimit - GameCfg.fTimeBadClick);
    const DWORD dwFound = rules.dwScore;
    const DWORD dwFirst = dwFound + (DWORD)std::ceil(rules.fTimeLeft) * kPaidPerSecond();
    EXPECT_EQ(OSEnv.dwHints, rules.dwHints);
    LeaveResult(STATE_MAP);
    EXPECT_EQ(OSEnv.dwScore, dwFirst);

    // The second scene counts down; misses until the penalties use up the time.
    PlayFromMap(2);
    ASSERT_TRUE(UntilPlaying(60));
    EXPECT_EQ(pLevel->CountZone(), 1u);
    rules = RulesNow();
    const float fPlayFrom = GetTimeSeconds();
    int nMisses = 0;
    while (OSEnv.dwState == STATE_PLAY && nMisses < 40) {
        MissOnce(rules);
        ++nMisses;
    }
    ASSERT_EQ(OSEnv.dwState, (DWORD)STATE_FAILED);
    const float fCounted = GetTimeSeconds() - fPlayFrom;
    EXPECT_EQ(rules.nPenalties, (DWORD)std::ceil((pLevel->fTimeLimit - fCounted) / GameCfg.fTimeBadClick))
        << "the penalty that took the time to 0 ended it";
    EXPECT_EQ(OSEnv.dwScore, rules.dwScore);
    EXPECT_EQ(pLevel->fTimeLeft, 0.0f);
    const DWORD dwAfterFail = OSEnv.dwScore;

    // A tap retries; every item found in a row, too few for a hint back.
    LeaveResult(STATE_PLAY);
    ASSERT_TRUE(UntilPlaying(120));
    rules = RulesNow();
    ASSERT_LT(Listed().size(), (size_t)GameCfg.dwBonusHits);
    FindAll(rules);
    EXPECT_EQ(OSEnv.dwHints, rules.dwHints);
    EXPECT_EQ(OSEnv.dwScore, rules.dwScore);
    const DWORD dwSecond = OSEnv.dwScore - dwAfterFail;

    // Won, the bonus board takes over with its own how-to page first.
    ASSERT_TRUE(RunUntil([] { return pLevel->pBonus != nullptr; }, 300));
    ASSERT_EQ(pLevel->pBonus, pMatch3);
    ASSERT_TRUE(RunUntil([] { return pHowTo->dwMenuState == MENU_HOWTO; }, 10));
    EXPECT_EQ(pHowTo->dwPage, 4u);
    CloseHowTo();
    const DWORD dwGain = SwapThatScores();
    EXPECT_GE(dwGain, (DWORD)(3 * pMatch3->fCost));
    EXPECT_EQ(dwGain % (DWORD)pMatch3->fCost, 0u);
    SkipBonus();
    LeaveResult(STATE_MAP);
    EXPECT_EQ(OSEnv.dwLvlNo, 2u);
    const DWORD dwScore = OSEnv.dwScore, dwHints = OSEnv.dwHints;

    const std::vector<std::string> log = End();
    const std::vector<std::string> path = {
        "start", "logos", "title", "loading", "loaded", "main menu", "map", "load level", "play", "won", "map",
        "load level", "play", "failed", "play", "won", "play", "won", "map"};
    EXPECT_EQ(Visited(), path);
    ExpectCleanLog(log);
    EXPECT_EQ(g_shown, std::vector<std::string>{}) << "nothing went to the screen as an error";
    const std::vector<std::string> levels = {
        // Each won scene reports after its first frame of payout.
        Result(1, 1, "Won", dwFound + kPaidPerSecond()), Result(2, 1, "Failed", (long)dwAfterFail - (long)dwFirst),
        Result(2, 2, "Won", dwSecond + kPaidPerSecond())};
    EXPECT_EQ(Events(log, "Level"), levels);
    EXPECT_EQ(Events(log, "Bonus"), std::vector<std::string>{Result(2, 2, "Skipped", dwGain)});

    // The save deciphered with OpenSSL's own cipher.
    const std::string saved = DecipherFile(localDir + "TBKN.sav", DEMO_PASS);
    EXPECT_EQ(Saved(saved, "Config", "OSEnv.dwSlot"), "1");
    EXPECT_EQ(Saved(saved, "Config", "OSEnv.Slots[0].szName"), "Player");
    EXPECT_EQ(Saved(saved, "Config", "OSEnv.Slots[1].szName"), "Zo\xc3\xab");
    EXPECT_EQ(Saved(saved, "1", "OSEnv.dwLvlNo"), "2");
    EXPECT_EQ(Saved(saved, "1", "OSEnv.dwScore"), std::to_string(dwScore));
    EXPECT_EQ(Saved(saved, "1", "OSEnv.dwHints"), std::to_string(dwHints));
    EXPECT_EQ(Saved(saved, "1", "Tutorial"), "1");
    EXPECT_EQ(Saved(saved, "1", "TutorialExt"), "1");

    OSEnv = tagOSENV();
    AppInfo = AppInfoDefaults;
    ResetMetaData();
    Begin();
    EXPECT_EQ(OSEnv.dwSlot, 1u);
    EXPECT_STREQ(OSEnv.Slots[1].szName, "Zo\xc3\xab");
    EXPECT_STREQ(OSEnv.Slots[0].szName, "Player");
    EXPECT_EQ(OSEnv.dwLvlNo, 2u);
    EXPECT_EQ(OSEnv.dwMaxLvlNo, 2u);
    EXPECT_EQ(OSEnv.dwScore, dwScore);
    EXPECT_EQ(OSEnv.dwHints, dwHints);
}

// Around the play: the how-to pages, the toggles, the credits, the debug
// menu, the back key; in play the focus lost and back, the pause menu
// resumed and ended; quit through the question box.
TEST_F(Playthrough, TheMenusThePauseMenuAndTheQuitQuestion)
{
    SetMeta("Features", "80000000");
    Begin();
    ReachMainMenu();
    ASSERT_NE(OSEnv.dwDipSwitch & DIPSW_DEBUG_MENU, 0u);

    TapMenu(pMenu, "mm_howto0");
    ASSERT_TRUE(RunUntil([] { return pHowTo->dwMenuState == MENU_HOWTO && pHowTo->fLevelFade >= 1.0f; }, 60));
    for (const char* szButton : {"ht_right", "ht_right", "ht_left"}) {
        TapMenu(pHowTo, szButton);
        Passes(6);
    }
    EXPECT_EQ(pHowTo->dwPage, 1u);
    CloseHowTo();

    const float fSound = pSoundManager->fMasterGain;
    ASSERT_EQ(pMusicPlayer[0]->fVolume, 1.0f);
    TapMenu(pMenu, "mm_music0");
    Passes(6);
    EXPECT_EQ(pMusicPlayer[0]->fVolume, 0.0f);
    TapMenu(pMenu, "mm_sound0");
    Passes(6);
    TapMenu(pMenu, "mm_sound0");
    Passes(6);
    EXPECT_EQ(pSoundManager->fMasterGain, fSound) << "sound off and on again";

    TapMenu(pMenu, "mm_followus0");
    ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_CREDITS && pSplashTex && Idle(); }, 200));
    Passes(30);
    TapScene(W() / 2, H() / 2);
    ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_MAIN_MENU && Idle() && pMenu->nElements; }, 200));
    Passes(20);

    Key(VK_TAB);
    ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_DEBUG_MENU; }, 10));
    EXPECT_EQ(OSEnv.dwMenuState, (DWORD)STATE_MAIN_MENU);
    Passes(10);
    Key(VK_TAB);
    ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_MAIN_MENU; }, 10));

    Key(VK_ESCAPE);
    Passes(10);
    EXPECT_EQ(OSEnv.bQuit, 0u) << "one back press only warns";
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0], std::string(GetText("IDS_BACK_QUIT_GAME", 0)));
    Passes(3 * 60 + 10); // the warning's three seconds over

    TapMenu(pMenu, "mm_play0");
    PlayFromMap(1);
    ReadStory();
    CloseHowTo();
    ASSERT_TRUE(UntilPlaying(60));

    // The window loses the focus and gets it back: the pause menu is up.
    input->At(Now(), {WM_KILLFOCUS, 0, 0});
    input->At(Now() + 10, {WM_SETFOCUS, 0, 0});
    ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_PAUSE_MENU && pMenu->fLevelFade >= 1.0f; }, 120));
    TapMenu(pMenu, "mp_resume0");
    ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_PLAY && pMenu->dwMenuState == MENU_NONE; }, 120));
    // The back key in play opens it too; "end" leaves for the menu.
    Key(VK_ESCAPE);
    ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_PAUSE_MENU && pMenu->fLevelFade >= 1.0f; }, 120));
    TapMenu(pMenu, "mp_end0");
    ReachMainMenu();

    TapMenu(pMenu, "mm_quit0");
    AnswerBox(true, 50);
    EXPECT_TRUE(RunUntil([] { return OSEnv.bQuit != 0; }, 300));
    EXPECT_FALSE(Pass()) << "the engine stops";

    const std::vector<std::string> log = End();
    const std::vector<std::string> path = {
        "start",      "logos",      "title",     "loading", "loaded",     "main menu", "credits from the menu",
        "main menu",  "debug menu", "main menu", "map",     "load level", "play",      "paused",
        "play",       "pause menu", "play",      "pause menu", "leave level", "main menu", "quit"};
    EXPECT_EQ(Visited(), path);
    ExpectCleanLog(log);
    EXPECT_EQ(Events(log, "Level"), std::vector<std::string>{Result(1, 1, "Aborted", 0)});
    const std::string saved = DecipherFile(localDir + "TBKN.sav", DEMO_PASS);
    EXPECT_EQ(Saved(saved, "0", "MusicVolume"), "0.000000");
    EXPECT_EQ(g_shown.size(), 1u) << "the back key's warning only";

    OSEnv = tagOSENV();
    AppInfo = AppInfoDefaults;
    ResetMetaData();
    Begin();
    EXPECT_EQ(pMusicPlayer[0]->fVolume, 0.0f) << "music stays off";
}

// A player who has reached the last scene: spot the differences (one found
// on the other half of the picture), the bonus skipped, the credits after the
// last level, which take a tap only after five seconds.
TEST_F(Playthrough, TheLastSceneWonRollsTheCredits)
{
    const char* szSave = "[Config]\nOSEnv.dwSlot=0\nOSEnv.Slots[0].szName=Ann\n[0]\nOSEnv.dwLvlNo=3\n"
                         "OSEnv.dwScore=2000\nOSEnv.dwHints=2\nTutorial=1\nTutorialExt=1\n";
    DWORD n = (DWORD)strlen(szSave);
    BYTE* p = EncryptBuffer(szSave, &n, DEMO_PASS);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(tmp.Write("home/.local/share/PLX/TBKN/TBKN.sav", std::string((const char*)p, n)));
    FreeMemory(p);
    Begin();
    ReachMainMenu();
    TapMenu(pMenu, "mm_play0");
    PlayFromMap(4);
    ASSERT_TRUE(UntilPlaying(60));
    ASSERT_EQ(pLevel->dwType, (DWORD)SCENE_DIFFERENCES);
    tagRULES rules = RulesNow();
    std::vector<int> items = Listed();
    ASSERT_EQ(items.size(), 6u);
    // The first difference tapped on the other half of the picture.
    const tagELEMENT& e = pLevel->pElements[items[0]];
    const int dx = e.rc.left < W() / 2 ? W() / 2 : -W() / 2;
    const tagPOINT twin = OnScreen({(e.rc.left + e.rc.right) / 2 + dx, (e.rc.top + e.rc.bottom) / 2});
    TapScene(twin.x, twin.y);
    Passes(2);
    rules.Hit(GetTimeSeconds());
    Passes(18);
    EXPECT_TRUE(e.bFound);
    EXPECT_TRUE(e.szDisplayName[0] >= 'A' && e.szDisplayName[0] < 'A' + 6 && !e.szDisplayName[1]) << "named by letter";
    for (size_t k = 1; k < items.size(); ++k)
        TakeItem(items[k], rules);
    EXPECT_EQ(OSEnv.dwScore, rules.dwScore);
    ASSERT_TRUE(RunUntil([] { return pLevel->pBonus != nullptr; }, 300)) << "the fourth scene is followed by the bonus";
    Passes(30);
    SkipBonus();
    LeaveResult(STATE_CREDITS_END);
    EXPECT_EQ(OSEnv.dwLvlNo, 3u);

    ASSERT_TRUE(RunUntil([] { return pSplashTex && Idle(); }, 100));
    const float fRoll = pCredits->fStartTime;
    TapScene(W() / 2, H() / 2);
    ASSERT_TRUE(RunUntil([fRoll] { return GetTimeSeconds() - fRoll > 5.1f; }, 400));
    EXPECT_EQ(OSEnv.dwState, (DWORD)STATE_CREDITS_END) << "a tap within five seconds";
    EXPECT_TRUE(Idle());
    TapScene(W() / 2, H() / 2);
    ReachMainMenu();
    EXPECT_TRUE(input->urls.empty()) << "no book link without its switch";

    TapMenu(pMenu, "mm_quit0");
    AnswerBox(false, 50);
    Passes(80);
    EXPECT_EQ(OSEnv.dwState, (DWORD)STATE_MAIN_MENU) << "no: the game goes on";
    TapMenu(pMenu, "mm_quit0");
    AnswerBox(true, 50);
    EXPECT_TRUE(RunUntil([] { return OSEnv.bQuit != 0; }, 300));

    const std::vector<std::string> log = End();
    const std::vector<std::string> path = {"start", "logos", "title", "loading", "loaded", "main menu", "map",
                                           "load level", "play", "won", "play", "won",
                                           "credits after the last level", "main menu", "quit"};
    EXPECT_EQ(Visited(), path);
    ExpectCleanLog(log);
    EXPECT_EQ(Events(log, "Level"),
              std::vector<std::string>{Result(4, 1, "Won", rules.dwScore + kPaidPerSecond() - 2000)});
    EXPECT_EQ(Events(log, "Bonus"), std::vector<std::string>{Result(4, 1, "Skipped", 0)});
    const std::string saved = DecipherFile(localDir + "TBKN.sav", DEMO_PASS);
    EXPECT_EQ(Saved(saved, "0", "OSEnv.dwLvlNo"), "3");
    // The bonus board takes over the won screen after its first frame, and
    // with it the payout: the board's clock is the one shown then.
    EXPECT_EQ(Saved(saved, "0", "OSEnv.dwScore"), std::to_string(rules.dwScore + kPaidPerSecond()));
}

// The cheat rows of the debug menu (DIP bit 31), opened with Tab in play and
// tapped where the menu draws them in output pixels: the hints, the current
// and highest level stepped up and back on the row halves and stopping at
// the ends, a second language chosen and kept in the engine settings for the
// next start, and the win row closing the menu on a won scene.
TEST_F(Playthrough, TheCheatRowsOfTheDebugMenuTappedInPlay)
{
    SetMeta("Features", "80000000");
    SetMeta("Languages", "en, windows-1252, de, windows-1252");
    // A second language: the English tables under "de", one text changed.
    const std::string cfg = "game/TBKN/Droid/assets/Data/Res/Cfg/";
    for (const char* szName : {"Texts%sPC.ini", "Names%s.ini", "Scenes%s.ini", "Credits%s.txt"}) {
        char en[64], de[64];
        snprintf(en, sizeof en, szName, "en");
        snprintf(de, sizeof de, szName, "de");
        std::string text = ReadWholeFile(tmp.File(cfg + en));
        if (const size_t at = text.find("[en]"); at != std::string::npos)
            text.replace(at, 4, "[de]");
        if (const size_t at = text.find("\nPLAY=PLAY"); at != std::string::npos)
            text.replace(at, 10, "\nPLAY=SPIELEN");
        ASSERT_TRUE(tmp.Write(cfg + de, text));
    }
    // The language table from the manifest, as the program's start sets it.
    struct tagREADER {
        tagREADER() { pfnReadLanguages = ReadLanguages; }
        ~tagREADER() { pfnReadLanguages = nullptr; }
    } reader;
    Begin();
    ReachMainMenu();
    TapMenu(pMenu, "mm_play0");
    PlayFromMap(1);
    ReadStory();
    CloseHowTo();
    ASSERT_TRUE(UntilPlaying(60));
    ASSERT_STREQ(OSEnv.szLangCode, "en");
    ASSERT_EQ(AppInfo.nLanguages, 2u) << "the manifest's languages";
    OSEnv.dwHints = 0;

    Key(VK_TAB);
    ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_DEBUG_MENU && pDebugMenu; }, 10));
    Passes(4);
    CTableView& menu = *pDebugMenu;
    const char* kFirst[] = {"Cheat: Win",       "Cheat: Fail",     "Cheat: Hints", "Cheat: Current 1",
                            "Cheat: Advance 1", "Safe Frame: Off", "Cheat: en"};
    ASSERT_GT(menu.GetCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(menu.GetItem(i)->szTitle, kFirst[i]) << "row " << i;
    EXPECT_GT(menu.iHeight, 0);
    EXPECT_LE(menu.iY + menu.iHeight, (int)OSEnv.dwHeight) << "the list lies on the output";

    // Row i's left or right half, where the list shows it now.
    auto tapRow = [&](int i, bool bLeft) {
        const CTableView& m = *pDebugMenu;
        const int top = m.iY + m.iRowTop - (int)m.GetScroll() + i * m.iRowHeight;
        const int y = top + m.iRowHeight / 2;
        ASSERT_TRUE(y > m.iY && y < m.iY + m.iHeight) << m.GetItem(i)->szTitle << " on screen";
        const int x = m.iX + m.iRowLeft + m.iRowWidth * (bLeft ? 1 : 3) / 4;
        TapAt(x, y);
        Passes(4);
    };
    auto title = [](int i) { return std::string(pDebugMenu->GetItem(i)->szTitle); };

    tapRow(2, false);
    EXPECT_EQ(OSEnv.dwHints, pLevel->nMaxHints) << "the hints filled";
    EXPECT_EQ(title(2), "Cheat: Hints");
    ASSERT_GE(OSEnv.dwLvlCount, 2u);
    struct tagSTEP {
        bool bLeft;
        DWORD dwLvlNo;
        const char* szTitle;
    };
    const tagSTEP kCurrent[] = {
        {false, 1, "Cheat: Current 2"}, {true, 0, "Cheat: Current 1"}, {true, 0, "Cheat: Current 1"}};
    for (const tagSTEP& s : kCurrent) {
        tapRow(3, s.bLeft);
        EXPECT_EQ(OSEnv.dwLvlNo, s.dwLvlNo) << s.szTitle;
        EXPECT_EQ(title(3), s.szTitle);
    }
    EXPECT_EQ(OSEnv.dwState, (DWORD)STATE_DEBUG_MENU) << "stepping rows keep the menu open";

    // The rows below, as a drag would bring them up.
    menu.SetScroll((float)(3 * menu.iRowHeight));
    Passes(2);
    const DWORD dwMax = OSEnv.dwMaxLvlNo;
    tapRow(4, false);
    EXPECT_EQ(OSEnv.dwMaxLvlNo, dwMax + 1);
    EXPECT_EQ(title(4), "Cheat: Advance " + std::to_string(dwMax + 2));
    tapRow(4, true);
    EXPECT_EQ(OSEnv.dwMaxLvlNo, dwMax);

    for (bool bLeft : {false, false}) {
        tapRow(6, bLeft);
        EXPECT_STREQ(OSEnv.szLangCode, "de") << "the last language stays";
        EXPECT_EQ(title(6), "Cheat: de");
    }
    EXPECT_STREQ(GetText("PLAY", 0), "SPIELEN") << "the text table of the new language";
    ASSERT_NE(pConfig, nullptr);
    char szLang[16];
    pConfig->GetString("Config", "LangID", "", szLang, sizeof szLang);
    EXPECT_STREQ(szLang, "de");

    // Closed and opened again: the rows are built anew with the state.
    Key(VK_TAB);
    ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_PLAY; }, 10));
    Passes(4);
    Key(VK_TAB);
    ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_DEBUG_MENU && pDebugMenu; }, 10));
    Passes(4);
    EXPECT_EQ(title(6), "Cheat: de");
    EXPECT_EQ(title(3), "Cheat: Current 1");
    pDebugMenu->SetScroll(0.0f);
    Passes(2);
    tapRow(0, true);
    EXPECT_EQ(pDebugMenu, nullptr) << "the win row closes the menu";
    EXPECT_EQ(OSEnv.bDebugMenu, 0u);
    EXPECT_EQ(pLevel->nItemsLeft, 0u);
    // The scene's won conversation comes first, then the won state.
    ASSERT_TRUE(RunUntil([] { return pDialog->dwShowState != 0; }, 30));
    EXPECT_EQ(ReadStory(), 1);
    ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_WON; }, 120)) << StateName(OSEnv.dwState);

    const std::vector<std::string> log = End();
    ExpectCleanLog(log);
    const std::vector<std::string> path = {"start", "logos",       "title",      "loading", "loaded",
                                           "main menu", "map",      "load level", "play",    "debug menu",
                                           "play",  "debug menu", "play",       "won"};
    EXPECT_EQ(Visited(), path);
    EXPECT_NE(LocalFile("TBKN.cfg.txt").find("LangID=de"), std::string::npos) << "kept in the engine settings";

    OSEnv = tagOSENV();
    AppInfo = AppInfoDefaults;
    ResetMetaData();
    Begin();
    EXPECT_STREQ(OSEnv.szLangCode, "de") << "the next start speaks the chosen language";
}

} // namespace
