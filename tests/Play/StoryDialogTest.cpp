// The story dialogs on the whole engine: the demo "Scenes" layout with the
// demo conversations, and tables of this test read in their place through a
// language reload.
#include <cstdlib>
#include <cstring>
#include <string>

#include "Cheats.h"
#include "FileLayer.h"
#include "PlayFixture.h"
#include "RenderState.h"
#include "StoryDialog.h"

namespace {

// Stands in for the game flow's update. While a conversation shows, only the dialog moves on, so
// the level below it stands still until dwShowState is 0 again.
void UpdateDialogOrLevel()
{
    if (pDialog && pDialog->dwShowState)
        pDialog->Update();
    else if (pLevel)
        pLevel->Update();
}

// The level is drawn first and the dialog second, so the bubbles and persons lie over the level
// picture. Unlike the update, the level is rendered even while a conversation is open.
void RenderDialogOrLevel()
{
    BeginFrame(0);
    BeginScene();
    if (pLevel)
        pLevel->Render();
    if (pDialog && pDialog->dwShowState)
        pDialog->Render();
    EndScene();
    PresentFrame();
}

class StoryDialogs : public PlayTest {
protected:
    // The engine has to be started first, since its start makes pDialog. The layout is then loaded
    // between BeginVirtualScreen and EndVirtualScreen, and last the two frame callbacks are
    // replaced, so that each later Pass runs the dialog or the level directly.
    void SetUp() override
    {
        PlayTest::SetUp();
        ASSERT_NE(pDialog, nullptr) << "made by the game's start";
        char szPath[260] = "Scenes";
        ASSERT_TRUE(FindLayout(szPath));
        BeginVirtualScreen();
        ASSERT_TRUE(pDialog->Load(SCENE_DIALOG, szPath, "Scenes"));
        EndVirtualScreen();
        OSEnv.pfnUpdate = UpdateDialogOrLevel;
        OSEnv.pfnRender = RenderDialogOrLevel;
    }

    // The table of this test in place of the language's.
    void UseTable(const std::string& text)
    {
        // The file name carries the current language code, so a test that changes szLangCode must
        // do so before calling this.
        ASSERT_TRUE(tmp.Write("scenes/Data/Res/Cfg/Scenes" + std::string(OSEnv.szLangCode) + ".ini", text));
        // The base folder points at the temporary tree only for the reload. The old path is copied
        // into a string first and put back afterwards, otherwise later reads of the demo data
        // would look in the test's folder.
        const std::string saved = pFile->GetBaseFolder();
        pFile->SetBaseFolder(tmp.File("scenes/").c_str());
        pDialog->ReloadTexts();
        pFile->SetBaseFolder(saved.c_str());
    }

    int Person(const char* szName) const { return pDialog->FindPerson(szName); }

    // The middle of the 1136 x 640 scene. Click runs two frames with the button down and one after
    // its release, so fades have moved on by three frames when this returns.
    void TapAnywhere() { Click(568, 320); }

    // The conversation of the level opened and faded in, then on screen.
    void ShootOpened(DWORD dwLvlNo)
    {
        // The thirty frames let the fade-in finish, so colours are measured at full strength. An
        // ASSERT in here only leaves this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        OSEnv.dwLvlNo = dwLvlNo;
        ASSERT_TRUE(pDialog->StartIntro());
        Passes(30);
        Screenshot(shot);
        ASSERT_GT(shot.dwWidth, 0u);
    }

    // The shot's pixel at scene coordinates.
    DWORD Pixel(int x, int y) { return shot.GetPixel(x + VirtualScreen.iOffsetX, y + VirtualScreen.iOffsetY); }

    CRawImage shot;
};

} // namespace

TEST_F(StoryDialogs, TheLayoutIsSortedIntoBubblesAndPersons)
{
    // FindPerson returns an index that is valid for both pElements and pSides, or -1. Check it
    // before using it as an index, as the two ASSERT_GE lines do.
    const CDialog& d = *pDialog;
    EXPECT_EQ(d.rcLeftBubble.left, 300);
    EXPECT_EQ(d.rcRightBubble.left, 406);
    EXPECT_STREQ(d.pElements[d.iLeftPos].szName, "sc_left");
    EXPECT_STREQ(d.pElements[d.iRightPos].szName, "sc_right");
    ASSERT_GE(Person("fox"), 0) << "names compare ignoring case";
    ASSERT_GE(Person("OWL"), 0);
    EXPECT_STREQ(d.pElements[Person("Fox")].szDisplayName, "Fox");
    EXPECT_EQ(d.pSides[Person("Fox")], DIALOG_LEFT);
    EXPECT_EQ(d.pSides[Person("Owl")], DIALOG_RIGHT);
    EXPECT_EQ(Person("left"), -1) << "position elements are no persons";
}

TEST_F(StoryDialogs, SidesFromThePersonsSection)
{
    // The side value is compared without regard to case, and a value other than left, such as "x",
    // means the right side.
    UseTable("[Persons]\r\nFox=LEFT\r\nOwl=x\r\n");
    EXPECT_EQ(pDialog->pSides[Person("Fox")], DIALOG_LEFT);
    EXPECT_EQ(pDialog->pSides[Person("Owl")], DIALOG_RIGHT);
    // Fox is missing from this second table. Its left side from the first one must not survive the
    // reload.
    UseTable("[Persons]\r\nOwl=left\r\n");
    EXPECT_EQ(pDialog->pSides[Person("Owl")], DIALOG_LEFT);
    EXPECT_EQ(pDialog->pSides[Person("Fox")], DIALOG_RIGHT) << "an unlisted person stands on the right";
}

TEST_F(StoryDialogs, TheDemoConversationsOfTheFirstLevel)
{
    // Level numbers count from 0 and section names from 1 with two digits: level 0 reads "01",
    // level 8 reads "09". The conversation after a win adds "Won" to the same name.
    OSEnv.dwLvlNo = 0;
    ASSERT_TRUE(pDialog->StartIntro());
    EXPECT_EQ(pDialog->dwShowState, 1u);
    EXPECT_STREQ(pDialog->szSection, "01");
    EXPECT_STREQ(pDialog->szSpeaker, "Fox");
    EXPECT_STREQ(pDialog->szLine, "Welcome! Find the listed items.");
    EXPECT_EQ(OSEnv.dwNextState, STATE_PLAY);
    // No frame has run yet, so StartIntro itself takes the first fade step.
    EXPECT_FLOAT_EQ(pDialog->fLevelFade, RenderState.fFadeSpeed * fFI);
    EXPECT_FALSE(pDialog->StartWon()) << "one conversation at a time";

    Passes(30);
    EXPECT_FLOAT_EQ(pDialog->fLevelFade, 1.0f);
    TapAnywhere();
    EXPECT_STREQ(pDialog->szSpeaker, "Owl");
    EXPECT_STREQ(pDialog->szPrevSpeaker, "Fox") << "a new speaker cross-fades over the last";
    EXPECT_LT(pDialog->fCrossFade, 1.0f);
    Passes(30);
    EXPECT_FLOAT_EQ(pDialog->fCrossFade, 1.0f);

    // The second tap finds no third line. It turns the fade round instead: fLevelFade is negative
    // during the fade-out and climbs to 0, which marks the end.
    TapAnywhere();
    EXPECT_STREQ(pDialog->szLine, "Quick finds score combos.") << "the last line stays while fading out";
    EXPECT_EQ(pDialog->fFadeTarget, 0.0f);
    EXPECT_LT(pDialog->fLevelFade, 0.0f);
    TapAnywhere();
    EXPECT_EQ(pDialog->iLine, 2) << "taps during the fade-out do not restart it";
    Passes(30);
    EXPECT_FLOAT_EQ(pDialog->fLevelFade, 0.0f) << "where the flow ends the conversation";

    // The callbacks of this fixture leave out the game flow that closes a finished conversation.
    // The test clears the state by hand, because StartWon refuses while one is open.
    pDialog->dwShowState = 0;
    ASSERT_TRUE(pDialog->StartWon());
    EXPECT_STREQ(pDialog->szSection, "01Won");
    EXPECT_STREQ(pDialog->szLine, "Well found!");
    EXPECT_EQ(OSEnv.dwNextState, STATE_WON);
}

TEST_F(StoryDialogs, LinesSpeakersAndSections)
{
    // The bar in a value becomes a line break. The key Fox appears twice in one section and both
    // entries must be kept, in file order, since here keys are speakers and not unique names.
    UseTable("[Persons]\r\nFox=Left\r\n"
             "[09]\r\nFox=First|second row\r\nFox=Again\r\nNobody=Unseen\r\nOwl=Last\r\n"
             "[09Won]\r\nOwl=Only line\r\n");
    OSEnv.dwLvlNo = 8;
    ASSERT_TRUE(pDialog->StartIntro());
    EXPECT_STREQ(pDialog->szSection, "09");
    EXPECT_STREQ(pDialog->szLine, "First\nsecond row");
    Passes(2);
    TapAnywhere();
    EXPECT_STREQ(pDialog->szLine, "Again");
    EXPECT_EQ(pDialog->fCrossFade, 1.0f) << "the same speaker: no cross-fade";
    EXPECT_STREQ(pDialog->szPrevSpeaker, "");
    TapAnywhere();
    EXPECT_STREQ(pDialog->szSpeaker, "Nobody") << "a speaker without a picture still takes a step";
    TapAnywhere();
    EXPECT_STREQ(pDialog->szSpeaker, "Owl");
    // The fourth entry has index 3, so the unseen speaker was counted and not skipped.
    EXPECT_EQ(pDialog->iLine, 3);

    pDialog->dwShowState = 0;
    ASSERT_TRUE(pDialog->StartWon());
    EXPECT_STREQ(pDialog->szSection, "09Won");
    Passes(2);
    TapAnywhere();
    EXPECT_STREQ(pDialog->szLine, "Only line");
    EXPECT_EQ(pDialog->fFadeTarget, 0.0f) << "one line: the first tap fades out";

    pDialog->dwShowState = 0;
    // Level 1 asks for section "02", which this table lacks. A refused start must leave
    // dwShowState at 0, or the level would stay frozen behind an empty dialog.
    OSEnv.dwLvlNo = 1;
    EXPECT_FALSE(pDialog->StartIntro()) << "no section, no conversation";
    EXPECT_EQ(pDialog->dwShowState, 0u);
}

TEST_F(StoryDialogs, ALanguageReloadRestartsTheOpenConversation)
{
    OSEnv.dwLvlNo = 0;
    ASSERT_TRUE(pDialog->StartIntro());
    Passes(2);
    TapAnywhere();
    ASSERT_EQ(pDialog->iLine, 1);
    UseTable("[01]\r\nOwl=Hello again\r\nFox=Bye\r\n");
    EXPECT_EQ(pDialog->dwShowState, 1u);
    EXPECT_EQ(pDialog->iLine, 0);
    EXPECT_STREQ(pDialog->szSection, "01");
    EXPECT_STREQ(pDialog->szLine, "Hello again");

    UseTable("[02]\r\nOwl=Elsewhere\r\n");
    EXPECT_EQ(pDialog->dwShowState, 0u) << "the section is gone in the new language";
}

TEST_F(StoryDialogs, WithoutATableNothingOpens)
{
    StrCopy(OSEnv.szLangCode, "zz"); // the demo tree has no table for this language
    // With no table found, pScenes is null, and both starts have to cope with that by returning
    // false.
    pDialog->ReloadTexts();
    EXPECT_EQ(pDialog->pScenes, nullptr);
    EXPECT_FALSE(pDialog->StartIntro());
    EXPECT_FALSE(pDialog->StartWon());
    StrCopy(OSEnv.szLangCode, "en");
}

TEST_F(StoryDialogs, AWonConversationEndsTheLevelsFrame)
{
    PlayLevel("H01", SCENE_WORDS, 0);
    OSEnv.dwLvlNo = 0;
    Passes(2);
    // The level's own update notices the empty count in the next pass and opens the conversation,
    // rather than going to the won state at once.
    pLevel->nItemsLeft = 0; // as the win cheat leaves it
    Pass();
    EXPECT_EQ(pDialog->dwShowState, 1u);
    EXPECT_STREQ(pDialog->szSection, "01Won");
    EXPECT_EQ(OSEnv.dwState, STATE_PLAY) << "the conversation leads to the won state itself";
    EXPECT_EQ(OSEnv.dwNextState, STATE_WON);
    EXPECT_NE(dwResult, 1u);
}

TEST_F(StoryDialogs, TheSpeakerAndBubbleAreDrawn)
{
    ASSERT_NO_FATAL_FAILURE(ShootOpened(0));
    auto at = [&](int x, int y) { return Pixel(x, y); };
    // The demo bubble's dark blue, within the main target's 16-bit colour.
    auto bubble = [](DWORD c) {
        // Red is the lowest byte, then green, then blue. The margin of 12 allows for the rounding
        // of 16-bit colour, where a five-bit channel moves in steps of about 8.
        return std::abs((int)(c & 0xFF) - 35) < 12 && std::abs((int)(c >> 8 & 0xFF) - 45) < 12 &&
               std::abs((int)(c >> 16 & 0xFF) - 80) < 12;
    };
    EXPECT_TRUE(bubble(at(700, 110))) << "the left bubble: " << std::hex << at(700, 110);
    const DWORD fox = at(150, 400);
    EXPECT_GT(fox & 0xff, 0xa0u) << "the fox's orange";
    EXPECT_LT((fox >> 16) & 0xff, 0x60u);
    EXPECT_FALSE(bubble(at(800, 110))) << "no right bubble while only the fox speaks: " << std::hex << at(800, 110);
}

// A layout without a side's bubble picture or text area: that side draws
// nothing of it, in particular not the layout's first element (the
// background, index 0) in the bubble's place.
TEST_F(StoryDialogs, ASideWithoutBubbleOrTextAreaDrawsNothingThere)
{
    // Without its picture the right bubble is missing. Without its text area the picture is still
    // drawn and only the text has no place.
    struct {
        const char* szLacking;
        bool bBubbleDrawn;
    } const rows[] = {{"sc_right", false}, {"sc_rightdummy", true}};
    // Every element gets the same white picture, so anything drawn by mistake shows up as a bright
    // pixel.
    const std::string png = WhitePng();
    ASSERT_FALSE(png.empty());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.szLacking);
        // The numbers are left, top, right and bottom. Leaving out one of the six gives the five
        // that NumFiles announces, and sc_bkgd comes first so that it takes index 0.
        const char* const lines[][2] = {{"sc_bkgd", "0, 0, 1136, 640"},       {"sc_leftdummy", "300, 90, 730, 250"},
                                        {"sc_rightdummy", "406, 90, 836, 250"}, {"sc_left", "285, 70, 745, 290"},
                                        {"sc_right", "391, 70, 851, 290"},      {"sc_a_owl", "856, 200, 1116, 620"}};
        const std::string dir = std::string("lacking_") + row.szLacking;
        std::string ini = "[Level]\r\nNumFiles=5\r\n";
        for (const auto& l : lines) {
            if (strcmp(l[0], row.szLacking) == 0)
                continue;
            ini += std::string(l[0]) + "=" + l[1] + ", 0, 0, 0, 0, 1, 0, 0, " + l[0] + "\r\n";
            ASSERT_TRUE(tmp.Write(dir + "/" + l[0] + ".png", png));
        }
        ASSERT_TRUE(tmp.Write(dir + "/Level.ini", ini));
        // The previous row left its conversation open, and StartIntro would refuse a second one.
        pDialog->dwShowState = 0;
        BeginVirtualScreen();
        ASSERT_TRUE(pDialog->Load(SCENE_DIALOG, tmp.File(dir + "/Level.ini").c_str(), "Scenes"));
        EndVirtualScreen();
        ASSERT_EQ(pDialog->nElements, 5u);
        // There is no Persons section, so the owl falls to the right, the side that lacks
        // something.
        UseTable("[09]\r\nOwl=Hi\r\n");
        ASSERT_GE(Person("Owl"), 0);
        ASSERT_EQ(pDialog->pSides[Person("Owl")], DIALOG_RIGHT);
        ASSERT_NO_FATAL_FAILURE(ShootOpened(8));
        auto bright = [&](int x, int y) { return (Pixel(x, y) & 0xFF) > 0xC0; };
        EXPECT_TRUE(bright(1000, 400)) << "the owl is drawn";
        // This point and the next lie outside both bubbles and the owl. Only the full-scene
        // background could make them bright.
        EXPECT_FALSE(bright(150, 100)) << "the background is not drawn as a bubble";
        EXPECT_FALSE(bright(568, 20));
        // The point is inside sc_right (from 391, 70) but outside the text area (from 406, 90), so
        // text cannot light it. It also lies within sc_left, which stays hidden while the owl
        // speaks.
        EXPECT_EQ(bright(395, 75), row.bBubbleDrawn) << "the bubble's own edge";
        // A text area of nothing would centre the line on the scene's corner.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 24; ++x)
                ASSERT_FALSE(bright(x, y)) << x << "," << y;
    }
}
