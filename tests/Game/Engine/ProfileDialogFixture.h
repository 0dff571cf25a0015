#pragma once
// The profile dialog of the demo data run over the main menu through the
// engine's nested modal loop: its element centres, typed names and the
// question box's answers as scripted input.
#include "GameEngineFixture.h"
#include "GuiDialog.h"
#include "MessageBox.h"
#include "Profiles.h"
#include "RenderState.h"

// Element centres of the demo dialog (canvas = scene pixels): for slot i the
// field, "OK"/"New" and "Delete", and Close.
inline int RowY(int slot) { return 140 + 80 * slot + 30; }
constexpr int kNewX = 588 + 55, kDeleteX = 708 + 55;
constexpr int kCloseX = 513 + 55, kCloseY = 420 + 30;

class ProfileDialogTest : public GameEngineTest {
protected:
    void StartAtMenu()
    {
        Start();
        ASSERT_TRUE(RunUntil([] { return OSEnv.dwState == STATE_MAIN_MENU && RenderState.dwFadeState == 0; }));
    }

    // Runs the dialog over the script queued so far; a close of the window
    // long after it ends a dialog that never closed.
    void RunDialog()
    {
        input->qwModalUntil = Now() + 1000;
        ASSERT_TRUE(RunProfileDialog());
        EXPECT_FALSE(input->bModalTimedOut) << "the dialog closed by itself";
        DestroyProfileDialog();
        EXPECT_EQ(pProfileDlg, nullptr);
    }
};
