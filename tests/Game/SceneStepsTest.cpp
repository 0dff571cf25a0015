// The per-frame rules of the drawing passes, stepped without GL: item takes,
// popups, the payout after a win, the score roll, the overlay fade, the
// timer's blink and the win text.
#include <cmath>

#include "Env.h"
#include "IniFile.h"
#include "RenderState.h"
#include "SceneFixture.h"
#include "StringUtil.h"

namespace {

using SceneSteps = SceneTest;

// Steps a take until it ends; the step it ended on and its highest scale.
struct TakeRun {
    int nSteps = 0;
    float fPeak = 0.0f;
    int iPeakStep = 0;
};

// A take runs for as long as fTakeScale is not 0, so an item that is not being taken gives 0
// steps. The scale is divided by the view's zoom to make peaks comparable between zooms, while
// StepTake gets the undivided value. The cap of 1000 keeps a take that never ends from hanging the
// test.
TakeRun RunTake(CLevel2D& s, int i)
{
    TakeRun r;
    while (s.pElements[i].fTakeScale != 0.0f && r.nSteps < 1000) {
        const float o = s.TakeZoom(i) / cv.fScale;
        if (o > r.fPeak) {
            r.fPeak = o;
            r.iPeakStep = r.nSteps;
        }
        s.StepTake(i, s.TakeZoom(i));
        ++r.nSteps;
    }
    return r;
}

// During the take the element holds the emitter and automatic deletion is off. At the end the
// pointer is cleared, emission stops and automatic deletion is switched on, so the particle
// manager frees the emitter after its last sparkles have faded.
TEST_F(SceneSteps, ATakeSwellsShrinksAndEndsLaterWhenZoomedIn)
{
    for (float fZoom : {1.0f, 2.0f}) {
        level = std::make_unique<CLevel2D>();
        pLevel = level.get();
        Build(SCENE_WORDS, Row(2));
        cv.fScale = fZoom;
        const int i = InPlay(1);
        level->TakeItem(i);
        CSingleEmitter* p = level->pElements[i].pEmitter;
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->bAutoDelete, 0);
        EXPECT_EQ(p->bScreenSpace, 1);
        const TakeRun r = RunTake(*level, i);
        EXPECT_NEAR(r.fPeak, 1.25f, 0.001f);
        EXPECT_NEAR(r.iPeakStep, 9, 1) << "the peak at about 9.4 frame units";
        EXPECT_EQ(r.nSteps, fZoom == 1.0f ? 39 : 48) << "zoom " << fZoom;
        EXPECT_EQ(level->nItemsLeft, 1u);
        EXPECT_EQ(level->pElements[i].pEmitter, nullptr) << "handed over";
        // This has to hold before p is read again: the element has given the emitter up, and only
        // the manager's list tells whether it still exists.
        ASSERT_TRUE(pParticleManager->Contains(p));
        EXPECT_EQ(p->bAutoDelete, 1);
        EXPECT_EQ(p->bActive, 1);
        EXPECT_EQ(p->bEmitting, 0);
        EXPECT_FLOAT_EQ(p->fDecay, GameCfg.fParticleDecay * GameCfg.fParticleDecayBoost);
        // The emitter works in screen space, so the point 30 pixels in from the item's left edge
        // is multiplied by the zoom.
        EXPECT_FLOAT_EQ(p->vPosition.x, (float)(level->pElements[i].rc.left + 30) * fZoom) << "fed at the take point";
    }
}

// The end of a take must not depend on its emitter, which may never have been made or may be gone
// before the take is over.
TEST_F(SceneSteps, ATakeEndsWithoutSparklesAndItemsLeftStaysAtZero)
{
    Build(SCENE_WORDS, Row(2));
    delete pParticleManager;
    pParticleManager = nullptr;
    level->TakeItem(InPlay(1));
    EXPECT_EQ(level->pElements[InPlay(1)].pEmitter, nullptr);
    EXPECT_EQ(RunTake(*level, InPlay(1)).nSteps, 39) << "the take ends all the same";
    EXPECT_EQ(level->nItemsLeft, 1u);

    pParticleManager = new CParticleManager;
    level->TakeItem(InPlay(2));
    pParticleManager->Clear(); // the level's effects cleared mid-take
    // The counter is unsigned, so a take that ends after the cheat must not lower it: 0 - 1 would
    // wrap to 4294967295.
    level->nItemsLeft = 0;     // the win cheat
    RunTake(*level, InPlay(2));
    EXPECT_EQ(level->nItemsLeft, 0u);
    EXPECT_EQ(level->pElements[InPlay(2)].pEmitter, nullptr);
}

// The return value is the number of takes running in this frame, not a running total. The 41 steps
// outlast the 39 that a take needs at zoom 1, so both end and 3 items become 1.
TEST_F(SceneSteps, TakesInFlightAreRecountedEveryFrame)
{
    Build(SCENE_WORDS, Row(3));
    level->TakeItem(InPlay(1));
    level->TakeItem(InPlay(2));
    EXPECT_EQ(level->StepTakes(false), 2);
    for (int n = 0; n < 40; ++n)
        level->StepTakes(false);
    EXPECT_EQ(level->nTakesInFlight, 0);
    EXPECT_EQ(level->nItemsLeft, 1u);
}

// The thresholds apply to the eased value, not to time. Cubic ease-out is 1 - (1 - t)^3, which
// passes 0.5 at t = 0.206, about 37 of the 180 units, and 0.75 at t = 0.37, about 67 units. Both
// therefore come well before half of the popup's time is over.
TEST_F(SceneSteps, APopupLivesThreeSecondsRisingFromItsMiddleOn)
{
    Build(SCENE_WORDS, Row(1));
    level->AddSplash(300, 200, 0xffffffff, "+100");
    const tagSPLASH* s = level->pSplashes->pFirst;
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->Tween.fDuration, 180.0f) << "3 seconds in frame units";
    int iRise = -1, iFade = -1, nFrames = 0;
    while (level->pSplashes->nCount && nFrames < 1000) {
        const float y = s->vPos.y;
        if (iFade < 0 && Ease(s->Tween, EASE_CUBIC | EASE_OUT) >= 0.75f)
            iFade = nFrames;
        StepSplashes(level->pSplashes, false, false);
        // The count is tested first because the step may have freed the popup that s points to.
        if (level->pSplashes->nCount && iRise < 0 && s->vPos.y < y)
            iRise = nFrames;
        ++nFrames;
    }
    EXPECT_EQ(iRise, 38) << "rises once its eased value passes 0.5";
    EXPECT_EQ(iFade, 67) << "fades during its last quarter";
    EXPECT_EQ(nFrames, 182) << "freed once its time has passed the duration";
}

// Each frame trades time for 10 points. The 2.5 seconds last for three frames, so the score gains
// 30, and the two calls after that add nothing.
TEST_F(SceneSteps, AWinPaysOutTheSecondsLeft)
{
    Build(SCENE_WORDS, Row(1));
    OSEnv.dwState = STATE_WON;
    OSEnv.dwScore = 500;
    level->fTimeLeft = 2.5f;
    for (int n = 0; n < 5; ++n)
        level->StepPayout();
    EXPECT_EQ(level->fTimeLeft, 0.0f);
    EXPECT_EQ(OSEnv.dwScore, 530u) << "a tenth of the item score a frame while time is left";
}

// The shown score moves by 10 a step and lands exactly on the target: from 20 it goes to 25, not
// 30. Going from 5 to 0 checks that the unsigned value does not wrap below zero.
TEST_F(SceneSteps, TheShownScoreRollsOntoTheScore)
{
    struct {
        DWORD dwFrom, dwTo;
        DWORD steps[4];
    } const cases[] = {{0, 25, {10, 20, 25, 25}}, {47, 25, {37, 27, 25, 25}}, {5, 0, {0, 0, 0, 0}}};
    for (const auto& c : cases) {
        DWORD shown = c.dwFrom;
        for (DWORD expected : c.steps) {
            CLevel2D::StepScoreRoll(shown, c.dwTo);
            EXPECT_EQ(shown, expected) << c.dwFrom << " towards " << c.dwTo;
        }
    }
}

// Each step moves the fade by 0.25 and stops at its goal without overshooting. In the failed state
// it rises to 1; back in play it falls from 1 to the target of 0.5 and stays there.
TEST_F(SceneSteps, TheOverlayFadesInWhileShownAndTowardsItsTargetOtherwise)
{
    RenderState.fFadeSpeed = 0.25f;
    OSEnv.dwState = STATE_FAILED;
    float fFade = 0.0f;
    for (float expected : {0.25f, 0.5f, 0.75f, 1.0f, 1.0f}) {
        CLevel2D::StepLevelFade(fFade, 1.0f);
        EXPECT_FLOAT_EQ(fFade, expected);
    }
    OSEnv.dwState = STATE_PLAY;
    for (float expected : {0.75f, 0.5f, 0.5f}) {
        CLevel2D::StepLevelFade(fFade, 0.5f);
        EXPECT_FLOAT_EQ(fFade, expected);
    }
    // RenderState is global, so the changed fade speed would otherwise reach later tests.
    RenderState = tagRENDERSTATE();
}

// fTake holds the blink's phase. It advances by 0.125 a step below a quarter of the time and by
// 0.25 below an eighth, hence 0.125 and then 0.375. The returned value belongs to the phase before
// the step: 0.75 at phase 0 and 1 at a quarter turn.
TEST_F(SceneSteps, TheTimerBlinksBelowAQuarterAndFasterBelowAnEighth)
{
    tagELEMENT timer = {};
    EXPECT_EQ(CLevel2D::StepTimerBlink(timer, 0.3f), 1.0f);
    EXPECT_EQ(timer.fTake, 0.0f);
    EXPECT_FLOAT_EQ(CLevel2D::StepTimerBlink(timer, 0.2f), 0.75f);
    EXPECT_FLOAT_EQ(timer.fTake, 0.125f);
    CLevel2D::StepTimerBlink(timer, 0.1f);
    EXPECT_FLOAT_EQ(timer.fTake, 0.375f);
    timer.fTake = MATH_HALF_PI;
    EXPECT_FLOAT_EQ(CLevel2D::StepTimerBlink(timer, 0.1f), 1.0f);
}

// The key is built from dwLvlNo + 1 with at least two digits, so 0 reads Level01Won and 10 reads
// Level11Won. Only the first %d is replaced; used as a format, the leftover %s and %n would fetch
// arguments that nobody passes.
TEST_F(SceneSteps, TheWinTextGetsTheScoreForItsFirstNumberAndIsNeverAFormat)
{
    StrCopy(OSEnv.szLangCode, "en");
    pTexts = new CIniFile;
    // The text begins with a UTF-8 byte order mark, which the parser has to skip to recognise the
    // [en] section.
    const std::string table = "\xef\xbb\xbf[en]\r\n"
                              "Level01Won=You scored %d points!\r\n"
                              "Level02Won=%d of %d, %s and 100%%\r\n"
                              "Level03Won=Well done, %s%s%n\r\n"
                              "Level11Won=Scene eleven: %d\r\n";
    ASSERT_TRUE(pTexts->Parse(table.c_str(), (DWORD)table.size()));
    struct {
        DWORD dwLvlNo, dwScore;
        bool bFound;
        const char* szText;
    } cases[] = {
        {0, 1234, true, "You scored 1234 points!"},
        {1, 7, true, "7 of %d, %s and 100%%"}, // only the first, the rest as written
        {2, 5, true, "Well done, %s%s%n"},     // no number: the text as it is
        {10, 5, true, "Scene eleven: 5"},      // two digits in the key
        {3, 5, false, ""},                     // no entry for the level
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dwLvlNo);
        OSEnv.dwLvlNo = c.dwLvlNo;
        OSEnv.dwScore = c.dwScore;
        // Emptied for each case, so that text from the case before cannot satisfy the check.
        char szText[64] = "";
        EXPECT_EQ(CLevel2D::LevelWonText(szText, sizeof szText), c.bFound);
        if (c.bFound) {
            EXPECT_STREQ(szText, c.szText);
        }
    }
    delete pTexts;
    pTexts = nullptr;
}

} // namespace
