// The rules of an attempt, played as taps through the input state: score and
// combos, bonus hints, bad clicks and their penalties, the countdown zones,
// the win and the failure, the HUD buttons and the bonus offer.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "Env.h"
#include "SceneFixture.h"
#include "SoundManager.h"

namespace {

using ScenePlay = SceneTest;

// The slip limit is checked per axis. A drag of 17 pixels along x alone or y alone is no tap and
// not even a miss, while 16 on both axes, some 22.6 pixels diagonally, still counts.
TEST_F(ScenePlay, ATapIsAReleaseWithin16PixelsOfThePressOutsideTheHud)
{
    Build(SCENE_WORDS, Row(3));
    const int i = InPlay(1);
    const tagRECT& r = level->pElements[i].rc;
    const int x = r.left + 20, y = r.top + 20;
    Tap(x, y, 17, 0);
    Tap(x, y, 0, -17);
    EXPECT_EQ(level->pElements[i].bFound, 0u) << "drags are no taps";
    EXPECT_EQ(level->nBadClicks, 0u);
    Tap(x, y, 16, -16);
    EXPECT_EQ(level->pElements[i].bFound, 1u);
    for (int n = 0; n < 5; ++n)
        Tap(600, 600); // the HUD panel
    EXPECT_EQ(level->nBadClicks, 0u) << "taps on the HUD never miss";
}

// A hit pays 100 times the combo count, and at least 100. A hit more than two seconds after the
// last one resets the count to 0 rather than 1, so the hits at 5.0 s and 5.5 s both pay 100.
TEST_F(ScenePlay, CombosScoreWithinTwoSecondsOfTheLastHit)
{
    Build(SCENE_WORDS, Row(6));
    struct {
        float fAt;
        DWORD dwPoints, dwCombo;
    } const hits[] = {{0.0f, 100, 1}, {1.0f, 200, 2}, {2.0f, 300, 3}, {5.0f, 100, 0}, {5.5f, 100, 1}};
    int n = 1;
    for (const auto& h : hits) {
        // Scene time is set directly in frames, 60 to the second, from a start at frame 600: the
        // hit at 5.5 s falls on frame 930.
        g_qwSceneFrames = 600 + (QWORD)(h.fAt * 60.0f);
        const DWORD before = OSEnv.dwScore;
        // An item can be found only once, so n moves on with each hit.
        TapItem(InPlay(n++));
        EXPECT_EQ(OSEnv.dwScore - before, h.dwPoints) << "hit at " << h.fAt << " s";
        EXPECT_EQ(level->nCombo, h.dwCombo) << "hit at " << h.fAt << " s";
        ASSERT_NE(LastSplash(), nullptr);
        EXPECT_EQ(std::string(LastSplash()->szText), "+" + std::to_string(h.dwPoints));
        EXPECT_EQ(LastSplash()->dwColor, 0xffffffffu);
    }
}

// Twelve items allow one full run of seven hits and five more. The first run turns 3 hints into 4
// and sets the count back to 0, so the second count ends at 5.
TEST_F(ScenePlay, SevenCleanHitsEarnAHintUpToTheMaximum)
{
    Build(SCENE_WORDS, Row(12));
    OSEnv.dwHints = 3;
    for (int n = 1; n <= 7; ++n)
        TapItem(InPlay(n));
    EXPECT_EQ(OSEnv.dwHints, 4u);
    EXPECT_EQ(level->nCleanHits, 0u);
    ASSERT_NE(LastSplash(), nullptr);
    EXPECT_STREQ(LastSplash()->szText, "+1");
    EXPECT_EQ(LastSplash()->vPos.x, 112.0f) << "at the hint button's centre";
    EXPECT_EQ(LastSplash()->vPos.y, 600.0f);

    OSEnv.dwHints = 5;
    for (int n = 8; n <= 12; ++n)
        TapItem(InPlay(n));
    EXPECT_EQ(OSEnv.dwHints, 5u) << "no more than the maximum";
    EXPECT_EQ(level->nCleanHits, 5u) << "the count keeps growing";
}

// The first two misses of a run are free. From the third on, each costs 50 points and 10 seconds:
// 120 becomes 70 and 300 s becomes 290 s.
TEST_F(ScenePlay, MissesFromTheThirdCostPointsAndTime)
{
    Build(SCENE_WORDS, Row(3));
    OSEnv.dwScore = 120;
    Tap(1100, 20);
    Tap(1100, 20);
    EXPECT_EQ(OSEnv.dwScore, 120u);
    EXPECT_EQ(level->nBadClicks, 2u);
    Tap(1100, 20);
    EXPECT_EQ(OSEnv.dwScore, 70u);
    EXPECT_FLOAT_EQ(level->fTimeLeft, 290.0f);
    ASSERT_NE(LastSplash(), nullptr);
    EXPECT_STREQ(LastSplash()->szText, "-50");
    EXPECT_EQ(LastSplash()->dwColor, 0xff0000ffu) << "red";
    Tap(1100, 20);
    Tap(1100, 20);
    // The fifth miss finds only 20 points left. The score is unsigned, so taking 50 off without a
    // clamp would wrap to a huge number.
    EXPECT_EQ(OSEnv.dwScore, 0u) << "never below 0";
    EXPECT_FLOAT_EQ(level->fTimeLeft, 270.0f);
    // Five misses with no hit between them are one run. The series counts runs, nBadClicks the
    // misses.
    EXPECT_EQ(level->nBadClickSeries, 1u);
    EXPECT_EQ(level->nCombo, 0u);
}

// A hit normally forgives the misses before it by setting nBadClicks to 0. From the third run on
// it sets 2 instead, which uses up both free misses, so the very next miss costs 50 points.
TEST_F(ScenePlay, AfterThreeMissRunsAHitLeavesTheNextMissPenalised)
{
    Build(SCENE_WORDS, Row(4));
    for (int run = 1; run <= 3; ++run) {
        Tap(1100, 20);
        EXPECT_EQ(level->nBadClickSeries, (DWORD)run);
        TapItem(InPlay(run));
        EXPECT_EQ(level->nBadClicks, run < 3 ? 0u : 2u) << "run " << run;
    }
    OSEnv.dwScore = 500;
    Tap(1100, 20);
    EXPECT_EQ(OSEnv.dwScore, 450u) << "penalised at once";
}

// dwZones[z] is the level number, counted from 1, at which zone z begins, and a 0 entry begins
// nothing. With {0, 2, 4, 6}, dwLvlNo 3 is level 4 and so zone 2; with {0, 0, 0, 6}, level 6 goes
// straight to zone 3.
TEST_F(ScenePlay, TheZoneSetsTheCountdownAndZoneThreeEarnsNoHints)
{
    struct {
        int zones[4];
        DWORD dwLevel;
        DWORD dwZone;
    } const cases[] = {
        {{0, 0, 0, 0}, 9, 0}, {{0, 2, 0, 0}, 0, 0}, {{0, 2, 0, 0}, 1, 1},
        {{0, 2, 4, 6}, 3, 2}, {{0, 2, 4, 6}, 5, 3}, {{0, 0, 0, 6}, 5, 3},
    };
    for (const auto& c : cases) {
        // A new level per case starts the clock at 300 again. The assignment destroys the old
        // level, so pLevel has to be pointed at the new one before anything uses it.
        level = std::make_unique<CLevel2D>();
        pLevel = level.get();
        std::copy(c.zones, c.zones + 4, GameCfg.dwZones);
        OSEnv.dwLvlNo = c.dwLevel;
        Build(SCENE_WORDS, Row(8));
        EXPECT_EQ(level->CountZone(), c.dwZone) << "level " << c.dwLevel + 1;
        Frames(60);
        // Sixty frames are one second, so zone 3 leaves 297 s and zone 0 leaves the clock standing
        // at 300.
        EXPECT_NEAR(level->fTimeLeft, 300.0f - (float)c.dwZone, 1e-3) << "zone seconds per second";
    }
    // The last case is still set up here: zone 3 with eight fresh items. Seven hits would earn a
    // hint in a lower zone, but here they are not even counted.
    OSEnv.dwHints = 0;
    for (int n = 1; n <= 7; ++n)
        TapItem(InPlay(n));
    EXPECT_EQ(OSEnv.dwHints, 0u) << "zone 3";
    EXPECT_EQ(level->nCleanHits, 0u);
}

TEST_F(ScenePlay, TheLastTakeEndingWinsAndTimeRunningOutFails)
{
    Build(SCENE_WORDS, Row(2));
    TapItem(InPlay(1));
    TapItem(InPlay(2));
    EXPECT_EQ(OSEnv.dwState, 0u) << "not while the takes fly";
    // The win waits for the take animations, so frames are run until the state changes. The limit
    // of 60 makes a missing win a failed check instead of an endless loop.
    for (int n = 0; n < 60 && OSEnv.dwState == 0; ++n)
        Frame();
    EXPECT_EQ(level->nItemsLeft, 0u);
    EXPECT_EQ(OSEnv.dwState, STATE_WON);
    EXPECT_EQ(dwResult, 1u);

    // Both end conditions are set by hand after a new Start, because play would seldom meet them
    // in the same frame. Failure takes precedence and reports result 2, where a win reports 1.
    OSEnv.dwState = 0;
    level->Start();
    level->nItemsLeft = 0;
    level->fTimeLeft = 0.0f;
    Frame();
    EXPECT_EQ(OSEnv.dwState, STATE_FAILED) << "a frame meeting both tests fails";
    EXPECT_EQ(dwResult, 2u);
}

// Thirty penalties of 10 seconds use up the 300 seconds exactly. The two taps before the loop
// spend the free misses, so every tap in it costs time; before the thirtieth, 10 seconds remain
// and play still goes on.
TEST_F(ScenePlay, ThirtyPenaltiesFailWithoutACountdown)
{
    Build(SCENE_WORDS, Row(3));
    Tap(1100, 20);
    Tap(1100, 20);
    for (int n = 1; n <= 30; ++n) {
        EXPECT_EQ(OSEnv.dwState, 0u) << n;
        Tap(1100, 20);
    }
    EXPECT_EQ(OSEnv.dwState, STATE_FAILED);
    EXPECT_EQ(level->fTimeLeft, 0.0f);
}

TEST_F(ScenePlay, HintButtonAndMenuButton)
{
    Build(SCENE_WORDS, Row(4));
    OSEnv.dwHints = 0;
    Tap(112, 600);
    for (DWORD i = 1; i < level->nElements; ++i)
        EXPECT_EQ(level->pElements[i].bHinted, 0u) << "no hint to spend";
    OSEnv.dwHints = 2;
    Tap(112, 600);
    EXPECT_EQ(OSEnv.dwHints, 1u);
    int last = -1;
    // Later elements lie on top of earlier ones, so the scan runs backwards and stops at the first
    // item in play. Element 0 is left out, as in the loop above.
    for (int i = (int)level->nElements - 1; i >= 1 && last < 0; --i)
        if (level->pElements[i].bInPlay)
            last = i;
    EXPECT_EQ(level->pElements[last].bHinted, 1u) << "the topmost unfound item";
    TapItem(last);
    EXPECT_EQ(level->pElements[last].bHinted, 0u) << "found: no more pulse";

    Tap(40, 600);
    EXPECT_EQ(OSEnv.dwState, STATE_PAUSE_MENU);
    OSEnv.dwState = STATE_PLAY;
    // The back key does the same as the menu button. The frame must also clear the flag, or one
    // press would open the menu again after play resumes.
    OSEnv.dwBackKey = 1;
    Frame();
    EXPECT_EQ(OSEnv.dwState, STATE_PAUSE_MENU);
    EXPECT_EQ(OSEnv.dwBackKey, 0u);
}

// The halves lie 568 pixels apart, so x 730 on the right is x 162 on the left. The hit area
// reaches one element size, here 60 pixels, past each edge: the first element accepts x 640 to 820
// in right-half terms, so 730 + 80 hits and 730 + 100 does not.
TEST_F(ScenePlay, SpotTheDifferenceTakesTapsInTheOtherHalfAndBeside)
{
    Build(SCENE_DIFFERENCES, {{700, 100, 760, 160}, {900, 300, 960, 360}});
    std::string names = std::string(level->pElements[1].szDisplayName) + level->pElements[2].szDisplayName;
    // Sorted because the test does not rely on which difference gets which letter.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, "AB") << "differences are named by letter";
    EXPECT_TRUE(level->HitTest({730 - 568, 130}, level->pElements[1].rc)) << "same place, left half";
    EXPECT_TRUE(level->HitTest({730 - 568 + 80, 130}, level->pElements[1].rc)) << "an element size beside";
    EXPECT_FALSE(level->HitTest({730 - 568 + 100, 130}, level->pElements[1].rc));
    EXPECT_TRUE(level->HitTest({700 - 59, 100 - 59}, level->pElements[1].rc));
    TapItem(2);
    Tap(730 - 568, 130);
    EXPECT_EQ(level->pElements[1].bFound + level->pElements[2].bFound, 2u);
    EXPECT_NE(level->pElements[1].pEmitter2, nullptr) << "sparkles in both halves";
}

// Fourteen candidates exceed both limits. Items stop at 12 and differences at 10, whose letters
// must then be A to J, each used once.
TEST_F(ScenePlay, StartPicksAtMostTwelveItemsAndAtMostTenDifferences)
{
    Build(SCENE_WORDS, Row(14));
    EXPECT_EQ(level->nItemsLeft, 12u);
    level = std::make_unique<CLevel2D>();
    pLevel = level.get();
    Build(SCENE_DIFFERENCES, Row(14));
    EXPECT_EQ(level->nItemsLeft, 10u);
    std::string letters;
    for (DWORD i = 1; i < level->nElements; ++i)
        if (level->pElements[i].bInPlay)
            letters += level->pElements[i].szDisplayName;
        else
            EXPECT_EQ(level->pElements[i].bFound, 1u) << "differences not picked are hidden";
    std::sort(letters.begin(), letters.end());
    EXPECT_EQ(letters, "ABCDEFGHIJ");

    level = std::make_unique<CLevel2D>();
    pLevel = level.get();
    Build(SCENE_WORDS, {});
    Frame();
    EXPECT_EQ(OSEnv.dwState, STATE_WON) << "nothing to find: won at once";
}

// With a frequency of 2 the board is offered on levels 2, 4 and so on, where the level is dwLvlNo
// + 1. The offer also needs blocks to play with and a level whose bonus has not been played; the
// cases break one condition at a time.
TEST_F(ScenePlay, TheBonusBoardFollowsEveryNthLevelOnceAndNeverForMinusOne)
{
    Build(SCENE_WORDS, Row(2));
    setenv("ALSOFT_DRIVERS", "null", 1); // a device on any machine, and silent
    CSoundManager sound;
    pSoundManager = &sound;
    CLevel2D board;
    GameCfg.dwM3Freq = 2;
    struct {
        DWORD dwLevel, nBlocks, bPlayed;
        bool bStarts;
    } const cases[] = {{0, 6, 0, false}, {1, 6, 0, true}, {3, 0, 0, false}, {3, 6, 1, false}};
    for (const auto& c : cases) {
        OSEnv.dwLvlNo = c.dwLevel;
        level->bBonusPlayed = c.bPlayed;
        EXPECT_EQ(level->OfferBonus(&board, c.nBlocks), c.bStarts) << "level " << c.dwLevel + 1;
    }
    // The two refused offers after the accepted one leave its board in place.
    EXPECT_EQ(level->pBonus, &board);
    EXPECT_EQ(level->bBonusPlayed, 1u);
    EXPECT_EQ(OSEnv.dwState, STATE_PLAY);
    EXPECT_EQ(level->iHudOffsetTarget, -60);
    EXPECT_EQ(sound.dwOptions & 1, 0u);
    Frames(40);
    EXPECT_EQ(level->iHudOffset, -60) << "the HUD slid up by the strip's height";
    EXPECT_EQ(level->rcHud[HUDR_SCORE].top, -60);

    GameCfg.dwM3Freq = -1;
    // The played flag is cleared and blocks are given, so only the frequency can refuse the offer.
    level->bBonusPlayed = 0;
    OSEnv.dwLvlNo = 99;
    EXPECT_FALSE(level->OfferBonus(&board, 6)) << "-1 is never";
    // The manager is a local object, so the global pointer must not outlive this test.
    pSoundManager = nullptr;
}

TEST_F(ScenePlay, ReportResultEndsTheRecordWithTheScoreGained)
{
    // The score is set before Build so that the attempt starts from 1000. One hit makes it 1100,
    // and only the 100 gained is reported.
    OSEnv.dwScore = 1000;
    Build(SCENE_WORDS, Row(2));
    EXPECT_EQ(dwTries, 1u);
    TapItem(InPlay(1));
    // Set by hand to stand for a failed attempt; reporting sets it back to 0.
    dwResult = 2;
    level->ReportResult();
    EXPECT_EQ(dwLevelScore, 100u);
    EXPECT_EQ(dwResult, 0u);
}

} // namespace
