// The menu layout's rebuild: inside a modal loop only the profile dialog is
// built anew; the menu waits for the next main-menu frame.
#include <gtest/gtest.h>

#include "FileLayer.h"
#include "GameFixture.h"
#include "GameStart.h"
#include "GuiDialog.h"
#include "Menu2D.h"
#include "Profiles.h"
#include "StringUtil.h"

namespace {

// Serves as a mark: a dialog that still carries this callback is the old one.
int OldCallback(CGuiDialog*, CImage*, DWORD, DWORD, DWORD) { return 1; }

class MenuLayoutTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        StrCopy(OSEnv.szAppCode, "TBKN");
        StrCopy(cv.szResolution, "0640");
        // The pointer is not kept here because the constructor stores the object in pFile, which
        // TearDown deletes.
        new CXFile("", "");
        pMenu = new CMenu2D;
    }
    void TearDown() override
    {
        DeleteGuiDialog(pProfileDlg);
        pProfileDlg = nullptr;
        delete pMenu;
        pMenu = nullptr;
        delete pFile;
        GameTest::TearDown();
    }
};

TEST_F(MenuLayoutTest, InsideAModalLoopOnlyTheProfileDialogIsRebuilt)
{
    OSEnv.dwState = 5;
    pMenu->dwMenuState = MENU_MAIN;
    pProfileDlg = new CGuiDialog(nullptr, OldCallback);
    OSEnv.bModalLoop = 1;
    OSEnv.bRelayout = 1;
    LoadMenuLayout();
    ASSERT_NE(pProfileDlg, nullptr);
    // The callback is compared rather than the address, since a new dialog may be allocated where
    // the old one was.
    EXPECT_EQ(pProfileDlg->pfnCallback, OnProfileDialogEvent) << "built anew";
    EXPECT_EQ(OSEnv.pDialog, pProfileDlg) << "and shown";
    EXPECT_EQ(pMenu->dwMenuState, (DWORD)MENU_MAIN) << "the menu a handler may hold stays";
    EXPECT_EQ(OSEnv.bRelayout, 1u) << "left for the next main-menu frame";

    // With the dialog gone, the second call has only the menu left to deal with.
    DeleteGuiDialog(pProfileDlg);
    pProfileDlg = nullptr;
    // bRelayout is still 1 from the first call, so lowering the modal flag is enough for the
    // put-off rebuild to run.
    OSEnv.bModalLoop = 0;
    LoadMenuLayout();
    EXPECT_EQ(OSEnv.bRelayout, 0u);
    EXPECT_EQ(pMenu->dwMenuState, (DWORD)MENU_NONE) << "unloaded; the demo data has no menu layout";
}

} // namespace
