// Menu and how-to layouts without GL: the kinds a name gives, the pressed
// look while the finger is down, a tap passed down, FindElement, and the
// how-to page order.
#include <string>

#include "FileLayer.h"
#include "Menu2D.h"
#include "RenderState.h"
#include "SceneFixture.h"
#include "StringUtil.h"

namespace {

class MenuScene : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The constructor registers the object as pFile, which the next line checks.
        new CXFile("", "");
        ASSERT_NE(pFile, nullptr);
    }
    void TearDown() override
    {
        // The tests point pMenu at menus on their own stack, which are gone by now, so it is
        // cleared before the rest is torn down.
        pMenu = nullptr;
        delete pFile;
        SceneTest::TearDown();
    }
    // A layout of "key=rect" lines.
    std::string Layout(const std::string& name, const std::string& lines)
    {
        // Counts the lines that are not blank; the file's NumFiles entry must match, so the header
        // is put in front only after the loop.
        int n = 0;
        std::string body;
        for (size_t at = 0; at < lines.size();) {
            size_t end = lines.find('\n', at);
            // On a last line without a line break, end is npos; substr then stops at the end of
            // the text, and the next line ends the loop.
            std::string line = lines.substr(at, end - at);
            at = end == std::string::npos ? lines.size() : end + 1;
            if (line.empty())
                continue;
            const std::string key = line.substr(0, line.find('='));
            // Fills each entry up to a full record: four rectangle numbers, seven zeros, then the
            // key again as the name. "x_b10=500, 100, 560, 160" thus ends in ", 0, 0, 0, 0, 0, 0,
            // 0, x_b10".
            body += line + ", 0, 0, 0, 0, 0, 0, 0, " + key + "\r\n";
            ++n;
        }
        const std::string path = name + "/Level.ini";
        EXPECT_TRUE(tmp.Write(path, "[Level]\r\nNumFiles=" + std::to_string(n) + "\r\n" + body));
        return tmp.File(path);
    }
    // Only feeds the input state; the test must call the menu's Update afterwards for the press to
    // have an effect.
    void Press(int x, int y)
    {
        pInput->RawA = {1, x, y};
        pInput->Update();
    }
    void Release(int x, int y)
    {
        pInput->RawA = {0, x, y};
        pInput->Update();
    }
};

// The number is read from the last '2', or else the last '1', or else the last '0', and one is
// added. x_20_1 reads 20 and gives 21, h01_play0 reads 1 and gives 2, and a name without these
// digits gives 0.
TEST_F(MenuScene, TheKindComesFromTheLastTwoElseOneElseZeroInTheName)
{
    struct {
        const char* name;
        int kind;
    } const names[] = {
        {"x_play0", 1}, {"x_play1", 2}, {"h1_2_sound", 3}, {"h01_play0", 2}, {"x_b10", 11},
        {"mm_bkgd", 0}, {"x_20_1", 21},  {"a0b1c", 2},
    };
    for (const auto& n : names)
        EXPECT_EQ(MenuKindOf(n.name), n.kind) << n.name;
}

TEST_F(MenuScene, AButtonSwapsToItsPressedLookWhileTheFingerIsOnIt)
{
    CMenu2D menu;
    pMenu = &menu;
    ASSERT_TRUE(menu.Load(SCENE_MENU, Layout("menu", "m_bkgd=0, 0, 1136, 640\n"
                                                     "x_play0=100, 100, 300, 160\n"
                                                     "x_play1=100, 100, 300, 160\n"
                                                     "h1_2_sound=400, 100, 460, 160\n"
                                                     "x_b10=500, 100, 560, 160\n")
                                          .c_str(),
                          "menu"));
    ASSERT_EQ(menu.nElements, 5u);
    EXPECT_EQ(menu.pElements[1].iMenuKind, 1);
    EXPECT_EQ(menu.pElements[2].iMenuKind, 2);
    EXPECT_EQ(menu.pElements[3].iMenuKind, 3 + 4) << "the last '2' gives 3, the sound toggle adds 4";
    EXPECT_EQ(menu.pElements[4].iMenuKind, 11);
    // The layout's last column held "x_play0", so the label was replaced during loading.
    EXPECT_STREQ(menu.pElements[1].szDisplayName, "PLAY") << "labels come from the menu code";
    // Set by hand, to show that Update does not touch this flag on kind 11.
    menu.pElements[4].bFound = 1;
    menu.Update();
    // With no finger down, kind 1 is shown and its partner of kind 2 is hidden; the press below
    // swaps the two.
    EXPECT_EQ(menu.pElements[1].bFound, 0u);
    EXPECT_EQ(menu.pElements[2].bFound, 1u);
    EXPECT_EQ(menu.pElements[3].bFound, 1u);
    EXPECT_EQ(menu.pElements[4].bFound, 1u) << "kind 11 is left as it is";
    // The point lies inside 100..300 by 100..160, where both looks of the button are.
    Press(150, 130);
    menu.Update();
    EXPECT_EQ(menu.pElements[1].bFound, 1u);
    EXPECT_EQ(menu.pElements[2].bFound, 0u);
    Release(150, 130);
    menu.Update();
    EXPECT_EQ(menu.pElements[1].bFound, 0u);
    EXPECT_EQ(menu.pElements[2].bFound, 1u);
    menu.Unload();
}

TEST_F(MenuScene, FindElementContinuesAfterTheLastMatch)
{
    CMenu2D menu;
    pMenu = &menu;
    ASSERT_TRUE(menu.Load(SCENE_MENU, Layout("find", "m_bkgd=0, 0, 1136, 640\n"
                                                     "a_sound0=10, 10, 20, 20\n"
                                                     "a_music0=30, 10, 40, 20\n"
                                                     "a_sound1=50, 10, 60, 20\n")
                                          .c_str(),
                          "find"));
    // The actions are overwritten with mixed case, so the searches below also show that case is
    // ignored.
    StrCopy(menu.pElements[1].szAction, "sound");
    StrCopy(menu.pElements[2].szAction, "music");
    StrCopy(menu.pElements[3].szAction, "Sound");
    EXPECT_EQ(CMenu2D::FindElement("SOUND"), &menu.pElements[1]);
    // A null name repeats the last search from behind its last match: from element 1 it passes
    // "music" and reaches element 3. At the end it gives null and does not start over.
    EXPECT_EQ(CMenu2D::FindElement(nullptr), &menu.pElements[3]);
    EXPECT_EQ(CMenu2D::FindElement(nullptr), nullptr);
    EXPECT_EQ(CMenu2D::FindElement(nullptr), nullptr);
    // A new name searches from the front again; element 2 lies before the last match and would be
    // missed otherwise.
    EXPECT_EQ(CMenu2D::FindElement("music"), &menu.pElements[2]);
    menu.Unload();
}

TEST_F(MenuScene, ATapThatAnElementDoesNotTakeGoesToTheElementBelow)
{
    // "End" under an element of the same place: what ends the menu's scene
    // shows whether the tap reached it.
    struct {
        const char* szTop;
        bool bPassed;
    } cases[] = {
        {"x_label0", true},   // a button without an action
        {"x_b10", true},      // a tappable kind without an action
        {"x_resume0", false}, // taken: the tap ends there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szTop);
        CMenu2D menu;
        pMenu = &menu;
        // The element under test comes after "End" in the layout, which puts it on top, so it is
        // offered the tap first.
        ASSERT_TRUE(menu.Load(SCENE_MENU,
                              Layout("under", std::string("m_bkgd=0, 0, 1136, 640\n"
                                                          "x_end0=100, 100, 300, 160\n") +
                                                  c.szTop + "=100, 100, 300, 160\n")
                                  .c_str(),
                              "under"));
        ASSERT_STREQ(menu.pElements[1].szAction, "end");
        // Result and state are set again for each row, because the row before may have changed
        // either.
        dwResult = 0;
        OSEnv.dwState = STATE_PAUSE_MENU;
        // A tap is a press and a release, each followed by an Update; the point is inside both
        // elements.
        Press(200, 130);
        menu.Update();
        Release(200, 130);
        menu.Update();
        // 4 is what "End" leaves in dwResult, so it shows that the tap got through; 0 means it
        // stopped at the top element.
        EXPECT_EQ(dwResult, c.bPassed ? 4u : 0u);
        EXPECT_EQ(OSEnv.dwState, c.bPassed ? (DWORD)STATE_PAUSE_MENU : (DWORD)STATE_PLAY);
        menu.Unload();
        // The menu belongs to this pass of the loop, so the global must not outlive it.
        pMenu = nullptr;
    }
    // This state is global too and is put back to its defaults for the tests that follow.
    RenderState = tagRENDERSTATE();
}

TEST_F(MenuScene, TheFirstPictureInTheLayoutIsTheLastPage)
{
    CHowTo howto;
    ASSERT_TRUE(howto.Load(SCENE_MENU, Layout("howto", "ht_bkgd=0, 0, 1136, 640\n"
                                                       "ht_text=200, 80, 900, 160\n"
                                                       "ht_pc_picture=268, 170, 868, 500\n"
                                                       "ht_pb_picture_body=268, 170, 868, 500\n"
                                                       "ht_pa_picture=268, 170, 868, 500\n")
                                           .c_str(),
                           "howto"));
    // The three names with "picture" count as pages; the background and the text do not.
    EXPECT_EQ(howto.nPages, 3u);
    // ht_text supplies the rectangle for the page's text.
    EXPECT_EQ(howto.rcHud[HUDR_TEXT].left, 200);
    EXPECT_EQ(howto.rcHud[HUDR_TEXT].bottom, 160);
    EXPECT_EQ(howto.pElements[3].bText, 1u);
    for (DWORD page : {0u, 1u, 2u}) {
        // Update works out the hidden flags from dwPage alone. For page 0, elements 2 and 3 get
        // bFound 1 and element 4, the last picture, stays visible.
        howto.dwPage = page;
        howto.Update();
        // Elements 2, 3, 4 are pages 2, 1, 0.
        for (DWORD i = 2; i <= 4; ++i)
            EXPECT_EQ(howto.pElements[i].bFound, (4 - i) != page ? 1u : 0u) << "page " << page << " element " << i;
    }
    howto.Unload();
}

} // namespace
