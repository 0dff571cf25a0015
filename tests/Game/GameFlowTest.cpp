/*
 * Steps UpdateGame by a single call from a hand-set OSEnv and checks the state left in dwState.
 * RenderState is a global, so the fixture puts a fresh one in place before and after each test.
 */
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "GameFlow.h"
#include "RenderState.h"

namespace {

class GameFlowTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        RenderState = tagRENDERSTATE();
    }
    void TearDown() override
    {
        RenderState = tagRENDERSTATE();
        GameTest::TearDown();
    }
};

TEST_F(GameFlowTest, TheStartGoesToTheLogos)
{
    UpdateGame();
    EXPECT_EQ(OSEnv.dwState, 1u);
}

TEST_F(GameFlowTest, APauseReturnsToTheRememberedStateAtOnce)
{
    OSEnv.dwState = 32;
    OSEnv.dwPausedState = 5;
    UpdateGame();
    EXPECT_EQ(OSEnv.dwState, 5u);
}

TEST_F(GameFlowTest, NothingMovesInsideAModalLoop)
{
    // Same request as the pause test, so only bModalLoop can hold the state at 32.
    OSEnv.bModalLoop = 1;
    OSEnv.dwState = 32;
    OSEnv.dwPausedState = 5;
    UpdateGame();
    EXPECT_EQ(OSEnv.dwState, 32u);
}

} // namespace
