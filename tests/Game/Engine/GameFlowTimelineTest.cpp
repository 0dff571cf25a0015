// The game flow on the whole engine, timed by the fake counter: logos, the
// level states, results, credits, focus loss and the quit-on-back switch.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "Cipher.h"
#include "Credits.h"
#include "GameConfig.h"
#include "GameEngineFixture.h"
#include "IniFile.h"
#include "Input.h"
#include "Level2D.h"
#include "LevelTable.h"
#include "Memory.h"
#include "Menu2D.h"
#include "OnScreenMessage.h"
#include "RenderState.h"
#include "SaveText.h"
#include "StoryDialog.h"
#include "Texture.h"

namespace {

// The clock reads whole milliseconds: a frame and a little.
constexpr float kFrame = 1.0f / 60.0f + 0.002f;

class GameFlowTimeline : public GameEngineTest {
protected:
    static bool Idle() { return RenderState.dwFadeState == FADE_NONE; }

    // Passes until the logo on screen has faded in.
    void UntilLogoShown()
    {
        ASSERT_TRUE(RunUntil([] { return pSplashTex && Idle(); }));
        ASSERT_NE(pSplashTex, nullptr);
    }

    // Seconds between the logo's showing and the start of its fade-out.
    float LogoFadeOutAfter()
    {
        EXPECT_TRUE(RunUntil([] { return RenderState.dwFadeState == FADE_OUT; }, 600));
        return GetTimeSeconds() - fSplashTime;
    }

    // A tap whose release comes fSeconds after fFrom (GetTimeSeconds).
    void TapReleasedAt(float fFrom, float fSeconds, int x = 500, int y = 300)
    {
        const float fIn = fFrom + fSeconds - GetTimeSeconds();
        const int nPasses = (int)std::lround(fIn * 60.0f);
        ASSERT_GE(nPasses, 2);
        TapAt(x, y, (QWORD)(nPasses - 2));
    }

    // From the main menu into the level of the table's index, played.
    void PlayLevel(DWORD dwIndex)
    {
        ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_MAIN_MENU; }));
        OSEnv.dwLvlNo = dwIndex;
        // The demo data has how-to pages: as a player who has seen them, so
        // the first tutorial does not open over these timelines.
        OSEnv.dwTutorial = 1;
        OSEnv.dwState = STATE_LOAD_LEVEL;
        ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_PLAY && Idle(); }));
        // The demo's first scene opens with a conversation; these timelines follow the play.
        if (pDialog)
            pDialog->dwShowState = 0;
    }

    // The level's update reports a win (as finding the last item does).
    void Win()
    {
        dwResult = 1;
        OSEnv.dwState = STATE_WON;
        Pass();
    }

    std::vector<DWORD> StatesWhile(int nPasses)
    {
        std::vector<DWORD> seen;
        for (int i = 0; i < nPasses && Pass(); ++i)
            if (seen.empty() || seen.back() != OSEnv.dwState)
                seen.push_back(OSEnv.dwState);
        return seen;
    }
};

TEST_F(GameFlowTimeline, LogosShowInTurnAndAMissingOneEndsThem)
{
    SetMeta("Logos", "Keva, Missing, Veltora");
    Start();
    UntilLogoShown();
    EXPECT_STREQ(pSplashTex->szName, "Data/Logos/Keva");
    EXPECT_NEAR(LogoFadeOutAfter(), 2.0f, kFrame);
    // The missing one ends the list: Veltora is never shown.
    ASSERT_TRUE(RunUntil([] { return OSEnv.dwState != STATE_LOGOS; }));
    EXPECT_EQ(pSplashTex, nullptr);
    EXPECT_STREQ(szLogos, "");
    ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_MAIN_MENU; }, 10));
}

TEST_F(GameFlowTimeline, ATapEndsALogoOnlyAfterHalfASecond)
{
    Start();
    ASSERT_TRUE(RunUntil([] { return pSplashTex != nullptr; }));
    EXPECT_STREQ(pSplashTex->szName, "Data/Logos/Veltora");
    TapReleasedAt(fSplashTime, 0.35f);
    ASSERT_TRUE(RunUntil(Idle));
    EXPECT_LT(GetTimeSeconds() - fSplashTime, 0.35f - kFrame) << "the logo has faded in before the tap";
    EXPECT_NEAR(LogoFadeOutAfter(), 2.0f, kFrame) << "a tap at 0.35 s does nothing";
    ASSERT_TRUE(RunUntil([] { return pSplashTex && Idle(); }));
    ASSERT_NE(pSplashTex, nullptr);
    EXPECT_STREQ(pSplashTex->szName, "Data/Logos/Keva");
    TapReleasedAt(fSplashTime, 0.6f);
    EXPECT_NEAR(LogoFadeOutAfter(), 0.6f, kFrame);
}

TEST_F(GameFlowTimeline, AnIndexPastTheTableShowsTheErrorAndTheMenu)
{
    Start();
    ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_MAIN_MENU; }));
    OSEnv.dwLvlNo = OSEnv.dwLvlCount;
    OSEnv.dwState = STATE_LOAD_LEVEL;
    Pass();
    EXPECT_EQ(OSEnv.dwState, (DWORD)STATE_MAIN_MENU);
    EXPECT_STREQ(OnScreenMessage.szText, "Could NOT load level!");
}

TEST_F(GameFlowTimeline, ResultTapsCountOnlyAfterTheFirstSecond)
{
    Start();
    PlayLevel(0);
    EXPECT_EQ(OSEnv.bBackQuits, 0u) << "only the main menu quits on back";
    const float fFailed = GetTimeSeconds();
    dwResult = 2;
    OSEnv.dwState = STATE_FAILED;
    TapReleasedAt(fFailed, 0.5f);
    Passes(50);
    EXPECT_EQ(RenderState.dwFadeState, (DWORD)FADE_NONE) << "a tap within the first second";
    TapReleasedAt(fFailed, 1.2f);
    ASSERT_TRUE(RunUntil([] { return RenderState.dwFadeState == FADE_OUT; }, 60));
    EXPECT_NEAR(GetTimeSeconds() - fFailed, 1.2f, 2 * kFrame);
    ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_PLAY; }, 60)) << "a failed level is played again";

    ASSERT_TRUE(RunUntil(Idle));
    const float fWon = GetTimeSeconds();
    Win();
    TapReleasedAt(fWon, 0.7f);
    Passes(50);
    EXPECT_EQ(RenderState.dwFadeState, (DWORD)FADE_NONE);
    TapReleasedAt(fWon, 1.1f);
    ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_MAP || OSEnv.dwState == STATE_LOAD_LEVEL; }, 120));
    EXPECT_EQ(OSEnv.dwLvlNo, 1u) << "on to the next level";
}

TEST_F(GameFlowTimeline, TheLastLevelWonRollsTheCreditsAndAReplayKeepsTheHighestLevel)
{
    // Reached index 7 before; the table has 4 levels.
    const char* szSave = "[Config]\nOSEnv.dwSlot=0\n[0]\nOSEnv.dwLvlNo=7\nOSEnv.dwScore=10\n";
    DWORD n = (DWORD)strlen(szSave);
    BYTE* p = EncryptBuffer(szSave, &n, DEMO_PASS);
    ASSERT_TRUE(tmp.Write("home/.local/share/PLX/TBKN/TBKN.sav", std::string((const char*)p, n)));
    FreeMemory(p);
    Start();
    EXPECT_EQ(OSEnv.dwLvlNo, 3u);
    EXPECT_EQ(OSEnv.dwMaxLvlNo, 7u);
    PlayLevel(3);
    // The demo offers the bonus board after every second scene, the last too;
    // the board's own path is the map journey's test.
    GameCfg.dwM3Freq = -1;
    Win();
    TapReleasedAt(GetTimeSeconds(), 1.5f);
    ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_CREDITS_END; }, 200));
    EXPECT_EQ(OSEnv.dwLvlNo, 3u) << "stays on the last level";
    const std::string saved = DecipherFile(localDir + "TBKN.sav", DEMO_PASS);
    EXPECT_NE(saved.find("OSEnv.dwLvlNo=7"), std::string::npos) << saved;
    EXPECT_NE(saved.find("OSEnv.dwScore=" + std::to_string(OSEnv.dwScore)), std::string::npos) << saved;
    EXPECT_GT(OSEnv.dwScore, 10u);

    ASSERT_TRUE(RunUntil([] { return pSplashTex && Idle(); }, 100));
    ASSERT_NE(pSplashTex, nullptr);
    EXPECT_STREQ(pSplashTex->szName, "Data/Splash/Outro");
    const float fRoll = GetTimeSeconds();
    TapReleasedAt(fRoll, 3.0f);
    TapReleasedAt(fRoll, 4.5f);
    Passes(300);
    EXPECT_EQ(OSEnv.dwState, (DWORD)STATE_CREDITS_END) << "no tap within 5 s of the roll";
    EXPECT_EQ(RenderState.dwFadeState, (DWORD)FADE_NONE);
    TapReleasedAt(fRoll, 5.5f);
    ASSERT_TRUE(RunUntil([] { return RenderState.dwFadeState == FADE_OUT; }, 60));
    ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_MAIN_MENU; }, 60));
    EXPECT_EQ(OSEnv.bBackQuits, 1u);
}

TEST_F(GameFlowTimeline, CreditsFromTheMenuEndOnTheBackKeyAtOnce)
{
    Start();
    ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_MAIN_MENU; }));
    OSEnv.dwState = STATE_CREDITS;
    ASSERT_TRUE(RunUntil([] { return pSplashTex && Idle(); }, 100));
    EXPECT_STREQ(pSplashTex->szName, "Data/Splash/Outro");
    Key(VK_ESCAPE, 10);
    ASSERT_TRUE(RunUntil([] { return RenderState.dwFadeState == FADE_OUT; }, 30));
    EXPECT_EQ(OSEnv.dwBackKey, 0u) << "taken by the credits";
    ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_MAIN_MENU; }, 60));
    EXPECT_EQ(pSplashTex, nullptr);
    EXPECT_TRUE(input->urls.empty()) << "the book link follows only the last level";
}

TEST_F(GameFlowTimeline, CreditsWithoutTheOutroPictureRollOnceToTheirEnd)
{
    // The splash folder links to the demo's; in its place an empty one.
    const std::string splash = tmp.File("game/TBKN/Droid/assets/Data/Splash");
    ASSERT_TRUE(std::filesystem::is_symlink(splash));
    std::filesystem::remove(splash);
    std::filesystem::create_directory(splash);
    Start();
    ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_MAIN_MENU; }));
    ASSERT_NE(pCredits, nullptr);
    ASSERT_GT(pCredits->fHeight, 0.0f);
    OSEnv.dwState = STATE_CREDITS;
    ASSERT_TRUE(RunUntil([] { return pCredits->bRunning && Idle(); }, 100)) << "a roll started anew every frame never ends its fade-in";
    EXPECT_EQ(pSplashTex, nullptr);
    const float fRollStart = pCredits->fStartTime;
    float fLowest = pCredits->fY;
    int nRises = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (pCredits->bRunning) {
                nRises += pCredits->fY > fLowest;
                fLowest = std::fmin(fLowest, pCredits->fY);
            }
            return OSEnv.dwState == STATE_MAIN_MENU;
        },
        4000));
    EXPECT_EQ(nRises, 0) << "the roll never starts over";
    EXPECT_LE(fLowest, -pCredits->fHeight) << "it ran to its end";
    EXPECT_EQ(pCredits->fStartTime, fRollStart) << "started once";
    EXPECT_FALSE(pCredits->bRunning);
    Passes(120);
    EXPECT_EQ(OSEnv.dwState, (DWORD)STATE_MAIN_MENU) << "and does not come back";
}

TEST_F(GameFlowTimeline, FocusLossInPlayOpensThePauseMenuWhichWithoutItsLayoutReturnsAtOnce)
{
    Start();
    PlayLevel(0);
    ASSERT_NE(pMenu, nullptr);
    pMenu->Unload(); // the demo data has a pause layout
    Send(WM_KILLFOCUS);
    std::vector<DWORD> seen = StatesWhile(3);
    Send(WM_SETFOCUS);
    std::vector<DWORD> after = StatesWhile(3);
    seen.insert(seen.end(), after.begin(), after.end());
    // 32 lasts for the frame run at the focus loss; play sees the back key
    // and opens 22, which the lack of a pause layout ends.
    ASSERT_FALSE(seen.empty());
    EXPECT_NE(std::find(seen.begin(), seen.end(), (DWORD)STATE_PAUSE_MENU), seen.end());
    EXPECT_EQ(OSEnv.dwState, (DWORD)STATE_PLAY);
}

} // namespace
