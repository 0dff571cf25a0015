// The GUI main menus of KEVA, WUDA and the launcher on small dialog files of
// this test, their callbacks answering what the dialogs report.
#include <string>

#include "GameStates.h"
#include "GuiDialog.h"
#include "IniFile.h"
#include "LevelTable.h"
#include "MainMenu.h"
#include "PlayFixture.h"
#include "RenderState.h"
#include "TableView.h"

namespace {

// Calls the menu callbacks directly on a dialog built from one small file, then reads what they
// did from its elements and from the globals. No frames run in between, so a requested state shows
// up in OSEnv.dwNextState and is not carried out. One dialog file serves all three menus, as the
// callbacks go by element ids and give them meanings of their own.
class GuiMenus : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        // 9001 has to be a Table, as List() casts it to CImageTable. In the level list 9002 plays,
        // 9003 changes the kind, 9004 reads the level table again and 9009 quits.
        ASSERT_TRUE(tmp.Write("dlg/Menu.ini", "[Canvas]\nCanvas=1136 640\n[Dialog]\n"
                                              "Table=9001 0 100 100 400 400 0 0 1 - List\n"
                                              "Button=9002 0 600 100 0 0 0 0 1 Play Btn\n"
                                              "Button=9003 0 600 200 0 0 0 0 1 Kind Btn\n"
                                              "Button=9004 0 600 300 0 0 0 0 1 More Btn\n"
                                              "Button=9009 0 600 400 0 0 0 0 1 Quit Btn\n"));
        BeginVirtualScreen();
        dialog = std::make_unique<CGuiDialog>(tmp.File("dlg/Menu.ini").c_str(), nullptr);
        EndVirtualScreen();
        StrCopy(Levels[0].szPath, "Data/H01/0640/Level.ini");
        StrCopy(Levels[1].szPath, "Data/H02/0640/Level.ini");
        OSEnv.dwLvlCount = 2;
        pLevel->dwType = 0;
    }
    void TearDown() override
    {
        // The dialog goes first, while the base fixture is still up. The quit and fade requests
        // that the callbacks leave in globals are cleared before it shuts down.
        dialog.reset();
        OSEnv.bQuit = 0;
        RenderState.dwFadeState = FADE_NONE;
        PlayTest::TearDown();
    }

    // Hands the callback an input event for one element, with no pointer position involved. The
    // name hides the Click(x, y) of the other play tests.
    int Click(PFNGUICALLBACK pfn, DWORD dwId, DWORD dwFlags = GUIIN_CLICK)
    {
        return pfn(dialog.get(), dialog->FindElement(dwId), GUIEVENT_INPUT, dwFlags, 0);
    }
    int Event(PFNGUICALLBACK pfn, DWORD dwEvent) { return pfn(dialog.get(), nullptr, dwEvent, 0, 0); }
    DWORD State(DWORD dwId) { return dialog->FindElement(dwId)->dwState; }
    std::string Text(DWORD dwId) { return dialog->FindElement(dwId)->szText; }
    CTableView* List() { return dynamic_cast<CImageTable*>(dialog->FindElement(9001))->pTable; }

    std::unique_ptr<CGuiDialog> dialog;
};

} // namespace

TEST_F(GuiMenus, TheEngineDemosLevelList)
{
    EXPECT_EQ(Event(OnLevelListMenuEvent, GUIEVENT_SHOWN), 1);
    ASSERT_EQ(List()->GetCount(), 2);
    EXPECT_STREQ(List()->GetItem(1)->szTitle, "Data/H02/0640/Level.ini");
    EXPECT_EQ(List()->GetItem(1)->dwId, 1u);
    EXPECT_EQ(State(9001), (DWORD)GUISTATE_NORMAL);
    EXPECT_EQ(State(9002), (DWORD)GUISTATE_DISABLED) << "nothing chosen yet";
    EXPECT_EQ(State(9003), (DWORD)GUISTATE_DISABLED);
    EXPECT_EQ(Text(9003), "IDS_LABEL_WORDS");

    EXPECT_EQ(Click(OnLevelListMenuEvent, 9002), 1) << "no level chosen: nothing to play";
    // The row is chosen on the table itself, so a click on 9001 follows to run the callback that
    // enables play.
    List()->SetSelected(1);
    Click(OnLevelListMenuEvent, 9001);
    EXPECT_EQ(State(9002), (DWORD)GUISTATE_NORMAL) << "a chosen level enables play";

    EXPECT_EQ(Click(OnLevelListMenuEvent, 9003, GUIIN_DOWN), 1);
    EXPECT_EQ(pLevel->dwType, 0u) << "only a release over the button counts";
    Click(OnLevelListMenuEvent, 9003);
    EXPECT_EQ(pLevel->dwType, 1u);
    EXPECT_EQ(Text(9003), "IDS_LABEL_PICTURES");
    // The kind is 1 by now and two more clicks bring it to 0, so the cycle has three steps, not
    // two.
    Click(OnLevelListMenuEvent, 9003);
    Click(OnLevelListMenuEvent, 9003);
    EXPECT_EQ(pLevel->dwType, 0u);

    // The return value tells the two clicks on play apart: 1 above, with no row selected, and 0
    // here, where a level starts. dwLvlNo takes the selected row.
    EXPECT_EQ(Click(OnLevelListMenuEvent, 9002), 0);
    EXPECT_EQ(OSEnv.dwLvlNo, 1u);
    EXPECT_EQ(OSEnv.dwNextState, (DWORD)STATE_LOAD_LEVEL);
    EXPECT_EQ(RenderState.dwFadeState, (DWORD)FADE_OUT);

    Click(OnLevelListMenuEvent, 9004);
    EXPECT_EQ(List()->GetCount(), (int)OSEnv.dwLvlCount) << "the demo table, read again";
    EXPECT_EQ(State(9002), (DWORD)GUISTATE_DISABLED) << "the choice is gone with the old rows";

    OSEnv.dwLvlCount = 0;
    Event(OnLevelListMenuEvent, GUIEVENT_SHOWN);
    EXPECT_EQ(List()->GetCount(), 0);
    EXPECT_EQ(State(9001), (DWORD)GUISTATE_DISABLED) << "an empty list";

    // Cleared before each way of quitting, or the state left by the step before could pass for the
    // result of this one.
    OSEnv.dwNextState = 0;
    EXPECT_EQ(Click(OnLevelListMenuEvent, 9009), 0);
    EXPECT_EQ(OSEnv.dwNextState, (DWORD)STATE_QUIT);
    OSEnv.dwNextState = 0;
    EXPECT_EQ(Event(OnLevelListMenuEvent, GUIEVENT_BACK), 0);
    EXPECT_EQ(OSEnv.dwNextState, (DWORD)STATE_QUIT);
}

TEST_F(GuiMenus, TheProductsMainMenu)
{
    dialog->SetElementText(9003, "Kind");
    EXPECT_EQ(Event(OnMainMenuDlgEvent, GUIEVENT_SHOWN), 1);
    EXPECT_EQ(Text(9003), "Kind") << "without a text-table entry the old text stays";

    // Kinds 0 and 1 have an entry and kind 2 has none, so the second click below changes the kind
    // but finds no new label.
    const std::string table = "[en]\r\nIDS_LABEL_WORDS=Words\r\nIDS_LABEL_PICS=Pictures\r\n";
    CIniFile* pSaved = pTexts;
    CIniFile texts;
    // Checked before pTexts points to the local table: a failing ASSERT leaves the test at once
    // and would skip the restore below. The checks in between are EXPECTs, which carry on.
    ASSERT_TRUE(texts.Parse(table.c_str(), (DWORD)table.size()));
    pTexts = &texts;
    Event(OnMainMenuDlgEvent, GUIEVENT_SHOWN);
    EXPECT_EQ(Text(9003), "Words");
    EXPECT_EQ(Click(OnMainMenuDlgEvent, 9003), 0);
    EXPECT_EQ(Text(9003), "Pictures");
    EXPECT_EQ(Click(OnMainMenuDlgEvent, 9003), 0);
    EXPECT_EQ(pLevel->dwType, 2u);
    EXPECT_EQ(Text(9003), "Pictures") << "no entry for shapes: the text stays";
    pTexts = pSaved;

    EXPECT_EQ(Click(OnMainMenuDlgEvent, 9002), 0);
    EXPECT_EQ(OSEnv.dwNextState, (DWORD)STATE_LOAD_LEVEL);
    EXPECT_EQ(Click(OnMainMenuDlgEvent, 9009), 0);
    EXPECT_EQ(OSEnv.dwNextState, (DWORD)STATE_QUIT);
    OSEnv.dwNextState = 0;
    EXPECT_EQ(Event(OnMainMenuDlgEvent, GUIEVENT_BACK), 0);
    EXPECT_EQ(OSEnv.dwNextState, (DWORD)STATE_QUIT);
}

TEST_F(GuiMenus, TheLauncherStartsItsSiblingsAndNeverConsumes)
{
    EXPECT_EQ(Event(OnLauncherMenuEvent, GUIEVENT_SHOWN), 1);
    const struct {
        DWORD dwId;
        const char* szTail;
    } cases[] = {{9001, "TELU/TELU.exe -child=1"}, {9002, "BIRO/BIRO.exe -child=1"}, {9003, "FEPK/FEPK.exe -child=1"}};
    for (const auto& c : cases) {
        OSEnv.szChildCmdLine[0] = 0;
        EXPECT_EQ(Click(OnLauncherMenuEvent, c.dwId), 1);
        const std::string line = OSEnv.szChildCmdLine;
        // A line shorter than the tail would wrap the unsigned difference below, and substr would
        // throw.
        ASSERT_GE(line.size(), strlen(c.szTail));
        EXPECT_EQ(line.substr(line.size() - strlen(c.szTail)), c.szTail) << "'\\' read as '/'";
    }
    EXPECT_EQ(Click(OnLauncherMenuEvent, 9009), 1);
    EXPECT_EQ(OSEnv.bQuit, 1u);
    OSEnv.bQuit = 0;
    // Back asks for STATE_QUIT through dwNextState, while the quit button sets bQuit itself. Both
    // return 1 here, where the other two menus return 0.
    EXPECT_EQ(Event(OnLauncherMenuEvent, GUIEVENT_BACK), 1);
    EXPECT_EQ(OSEnv.dwNextState, (DWORD)STATE_QUIT);
}
