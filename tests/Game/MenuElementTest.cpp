// The menu handler's init, placement and toggle modes on elements made here:
// what a name gives under each DIP and platform setting, the extra screen
// width, dummies, and the welcome label's text.
#include <cstring>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "IniFile.h"
#include "Level2D.h"
#include "MainMenu.h"
#include "ProductLinks.h"
#include "Menu2D.h"
#include "StringUtil.h"

namespace {

// The braces zero every other field, so no flag or placement request is set before the handler
// runs. The kind is passed in by hand because these tests call OnMenuElement directly, without
// loading a layout. The default rectangle is 100 wide and 40 high, which the expected shifts below
// rely on.
tagELEMENT Element(const char* szName, int iKind, tagRECT rc = {100, 100, 200, 140})
{
    tagELEMENT e{};
    StrCopy(e.szName, szName);
    e.iMenuKind = iKind; // as the menu scene reads it from the digits
    e.rc = e.rcHit = rc;
    return e;
}

// Each test starts with the screen as wide as the menu, so nothing is shifted for extra width
// unless the test raises OSEnv.dwWidth itself.
class MenuElements : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        cv.dwMenuWidth = 1136;
        OSEnv.dwWidth = 1136;
        // Must match the section name that Texts writes, or the translations given there would not
        // be looked up.
        StrCopy(OSEnv.szLangCode, "en");
    }
    void TearDown() override
    {
        // The text table is a global, so it is freed and cleared here; a table left behind would
        // change the labels of the next test.
        delete pTexts;
        pTexts = nullptr;
        GameTest::TearDown();
    }
    // Replaces the whole text table, so entries from an earlier call are gone. Each entry is an
    // English label, "=", its translation and a line end. The text gets a UTF-8 byte order mark
    // and the [en] section in front.
    void Texts(const std::string& lines)
    {
        delete pTexts;
        pTexts = new CIniFile;
        const std::string text = "\xef\xbb\xbf[en]\r\n" + lines;
        ASSERT_TRUE(pTexts->Parse(text.c_str(), (DWORD)text.size()));
    }
};

// One row holds the name, the kind and the switches that go in, then what MENU_INIT must leave in
// the element.
struct tagINITCASE {
    const char* szName;
    int iKind;        // from the digits
    DWORD dwDip;
    DWORD dwPlatform;
    const char* szAction;
    const char* szLabel;
    // -1 marks a button that its switch turns off. A hidden element may still keep a live kind, as
    // mm_fullscreen1 does with 6.
    int iWantKind;
    // Compared with bFound, which menu elements use as their hidden flag.
    DWORD bHidden;
    // With both DIP bits set, 3/4 of the width 100 is 75: the upsell button's left edge goes from
    // 100 to 25 and the book button's from 100 to 175.
    int iShift; // of rectangle and hit rectangle
};

} // namespace

TEST_F(MenuElements, InitByNameUnderEachSwitch)
{
    const tagINITCASE cases[] = {
        {"mm_play0", 1, 0, 0, "play", "PLAY", 1, 0, 0},
        {"mm_quit1", 2, 0, 0, "quit", "Quit", 2, 0, 0},
        {"mm_followus0", 1, 0, 0, "followus", "Authors", 1, 0, 0},
        {"mm_settings", 0, 0, 0, "settings", "", 4, 0, 0},
        {"mm_howto0", 1, 0, 0, "howto", "", 1, 0, 0},
        {"mm_reset0", 1, 0, 0, "reset", "", 1, 0, 0},
        {"mm_end0", 1, 0, 0, "end", "End", 1, 0, 0},
        {"mm_resume0", 1, 0, 0, "resume", "Resume", 1, 0, 0},
        {"ht_left", 0, 0, 0, "left", "", 4, 0, 0},
        {"ht_right", 0, 0, 0, "right", "", 4, 0, 0},
        {"ht_close", 0, 0, 0, "close", "", 4, 0, 0},
        {"ht_b_picture", 0, 0, 0, "picture", "", 0, 1, 0},
        {"mm_welcome", 0, 0, 0, "welcome", "Welcome, Ann!", 256, 0, 0},
        // Store and book buttons by DIP bits 0x2 and 0x4; the pair moves apart by 3/4 width each.
        {"mm_moregames0", 1, 0x0, 0, "moregames", "", -1, 1, 0},
        {"mm_moregames0", 1, 0x2, 0, "moregames", "More Games", 1, 0, 0},
        {"mp_upsell0", 1, 0x0, 0, "upsell", "", -1, 1, 0},
        {"mp_upsell0", 1, 0x2, 0, "upsell", "", 1, 0, 0},
        {"mp_upsell0", 1, 0x4, 0, "upsell", "", -1, 1, 0},
        {"mp_upsell0", 1, 0x6, 0, "upsell", "", 1, 0, -75},
        {"mp_book0", 1, 0x0, 0, "book", "", -1, 1, 0},
        {"mp_book0", 1, 0x2, 0, "book", "", -1, 1, 0},
        {"mp_book0", 1, 0x4, 0, "book", "", 1, 0, 0},
        {"mp_book0", 1, 0x6, 0, "book", "", 1, 0, 75},
        // The full-screen toggle only where a command file keeps the choice.
        {"mm_fullscreen0", 1, 0, 0x0, "fullscreen", "", -1, 1, 0},
        {"mm_fullscreen0", 1, 0, 0x1, "fullscreen", "", 5, 0, 0},
        {"mm_fullscreen1", 2, 0, 0x1, "fullscreen", "", 6, 1, 0},
        {"mm_bkgd", 0, 0x6, 0x1, "", "", 0, 0, 0},
    };
    // The welcome row expects this name in its label.
    StrCopy(OSEnv.Slots[0].szName, "Ann");
    for (const tagINITCASE& c : cases) {
        SCOPED_TRACE(std::string(c.szName) + " dip " + std::to_string(c.dwDip) + " platform " +
                     std::to_string(c.dwPlatform));
        // Both switches are written for every row, so no row depends on the one before it.
        OSEnv.dwDipSwitch = c.dwDip;
        OSEnv.dwPlatform = c.dwPlatform;
        tagELEMENT e = Element(c.szName, c.iKind);
        EXPECT_EQ(OnMenuElement(&e, MENU_INIT), 0);
        EXPECT_STREQ(e.szAction, c.szAction);
        EXPECT_STREQ(e.szDisplayName, c.szLabel);
        EXPECT_EQ(e.iMenuKind, c.iWantKind);
        EXPECT_EQ(e.bFound, c.bHidden);
        // The left edge of one rectangle and the right edge of the other are checked, so a shift
        // applied to only one of them fails.
        EXPECT_EQ(e.rc.left, 100 + c.iShift);
        EXPECT_EQ(e.rcHit.right, 200 + c.iShift);
        EXPECT_EQ(e.dwWarnings, 0u) << "placement requests are used up";
    }
}

TEST_F(MenuElements, TheExtraScreenWidthIsSharedOutByPlacement)
{
    // 1336 - 1136 leaves 200 extra; half of it, 100, is the shift, so a left edge of 100 ends at
    // 200 or at 0.
    OSEnv.dwWidth = 1336;
    // Without these two switches the more-games and full-screen rows would be hidden buttons of
    // kind -1.
    OSEnv.dwDipSwitch = DIPSW_MORE_GAMES;
    OSEnv.dwPlatform = PLATFORM_CMD_FILE;
    // In the last row the action "sound" alone would give +100, as mm_sound0 shows, and the name
    // asks for -100. The result is -100 and not 0, so one request replaces the other instead of
    // being added to it.
    const struct {
        const char* szName;
        int iShift;
    } cases[] = {
        {"mm_play0", 0},          {"mm_sound0", 100},        {"mm_howto0", 100}, {"mm_reset0", 100},
        {"mm_moregames0", -100},  {"mm_fullscreen0", -100},  {"mm_adjl_logo", 100},
        {"mm_adjr_logo", -100},   {"mm_adjr_sound0", -100}, // the name's request wins over the table's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        tagELEMENT e = Element(c.szName, 1);
        OnMenuElement(&e, MENU_INIT);
        EXPECT_EQ(e.rc.left, 100 + c.iShift);
        EXPECT_EQ(e.rcHit.left, 100 + c.iShift);
    }
    // A screen narrower than the menu moves nothing.
    OSEnv.dwWidth = 1000;
    // This name moved by 100 on the wide screen, so it does react to the width. Here 1000 - 1136
    // is below zero, and the difference must not be used as a shift.
    tagELEMENT e = Element("mm_adjl_logo", 0);
    OnMenuElement(&e, MENU_INIT);
    EXPECT_EQ(e.rc.left, 100);
}

TEST_F(MenuElements, ADummyWidensTheFirstTwoShownButtonsOfItsAction)
{
    CMenu2D menu;
    // The dummy comes last on purpose: MENU_INIT fills in szAction, so the buttons have their
    // action "play" by the time the dummy looks for them. Its rectangle reaches 20 further to each
    // side and 10 further up and down than theirs.
    std::vector<tagELEMENT> elements = {
        Element("mm_bkgd", 0, {0, 0, 1136, 640}),      Element("mm_play0", 1),
        Element("mm_play1", 2),                        Element("mm_b_play0", 1), // a third one keeps its area
        Element("mm_a_dummy_play", 0, {80, 90, 220, 150}),
    };
    elements[4].bNotDrawn = 1;
    menu.pElements = elements.data();
    menu.nElements = (DWORD)elements.size();
    // The handler gets only one element, so it reaches the dummy's buttons through this global.
    pMenu = &menu;
    for (tagELEMENT& e : elements)
        OnMenuElement(&e, MENU_INIT);
    // The vector owns the array and the menu only borrows it. Both links are cut before the locals
    // are destroyed, so the menu does not end holding memory it did not allocate and pMenu does
    // not point at a dead object.
    pMenu = nullptr;
    menu.pElements = nullptr;
    menu.nElements = 0;

    const tagRECT widened = {80, 90, 220, 150};
    for (int i : {1, 2}) {
        EXPECT_EQ(elements[i].rcHit.left, widened.left) << i;
        EXPECT_EQ(elements[i].rcHit.bottom, widened.bottom) << i;
        EXPECT_EQ(elements[i].rc.left, 100) << "the drawn rectangle stays";
    }
    EXPECT_EQ(elements[3].rcHit.left, 100);
    // Once its area is handed over, the dummy is hidden and no longer acts as a button.
    EXPECT_EQ(elements[4].bFound, 1u);
    EXPECT_EQ(elements[4].iMenuKind, -1);
}

TEST_F(MenuElements, TheWelcomeLabelTakesTheNameInItsFirstPlaceOnly)
{
    // The name is made of conversion specifiers, so it would come out changed if it were ever used
    // as a format string.
    StrCopy(OSEnv.Slots[1].szName, "%s%n");
    OSEnv.dwSlot = 1;
    tagELEMENT e = Element("mm_welcome", 0);
    OnMenuElement(&e, MENU_INIT);
    EXPECT_STREQ(e.szDisplayName, "Welcome, %s%n!") << "the name is text, not a format";

    // The part before "=" is the English label with its placeholder, which serves as the key. In
    // the translation the first %s becomes the name, while %d and the second %s stay as they are.
    Texts("Welcome, %s!=%d %s, %s\r\n");
    StrCopy(OSEnv.Slots[1].szName, "Ann");
    // A fresh element is needed because MENU_INIT has already written its label and kind into the
    // old one.
    e = Element("mm_welcome", 0);
    OnMenuElement(&e, MENU_INIT);
    EXPECT_STREQ(e.szDisplayName, "%d Ann, %s") << "a translation is no format either";

    // A translation without a placeholder is taken whole, and the name is left out.
    Texts("Welcome, %s!=Hello!\r\n");
    e = Element("mm_welcome", 0);
    OnMenuElement(&e, MENU_INIT);
    EXPECT_STREQ(e.szDisplayName, "Hello!");
}

TEST_F(MenuElements, ALongLabelIsCutOnAWholeCharacter)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "\xc3\xa9"; // é
    // The text is 200 characters of two bytes, 400 bytes in all. 129 characters make 258 bytes; a
    // 259th byte would be half a character, so it is dropped.
    Texts("PLAY=" + text + "\r\n");
    tagELEMENT e = Element("mm_play0", 1);
    OnMenuElement(&e, MENU_INIT);
    EXPECT_EQ(strlen(e.szDisplayName), 258u);
    EXPECT_EQ(std::string(e.szDisplayName), text.substr(0, 258));

    // The one-byte x shifts the character borders: 1 + 129 * 2 = 259 bytes now end on a whole
    // character, so all 259 are kept.
    Texts("PLAY=x" + text + "\r\n");
    e = Element("mm_play0", 1);
    OnMenuElement(&e, MENU_INIT);
    EXPECT_EQ(strlen(e.szDisplayName), 259u);
}

TEST_F(MenuElements, StoreLinks)
{
    char szUrl[256];
    StrCopy(OSEnv.szAppCode, "KEVA");
    GetStoreLink(szUrl, sizeof szUrl);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(std::string(szUrl).rfind("https://", 0), 0u);
    // The slash and the question mark would change the link's structure, so they are dropped and
    // TBKN is left. The slash in the expected ending shows that nothing else stands before the
    // code in the last part of the link.
    StrCopy(OSEnv.szAppCode, "TB/K?N");
    GetStoreLink(szUrl, sizeof szUrl);
    EXPECT_EQ(std::string(szUrl).substr(std::string(szUrl).size() - 5), "/TBKN") << "only letters and digits";
}

TEST_F(MenuElements, StoreAndBookTapsOpenTheProductsLinks)
{
    StrCopy(OSEnv.szAppCode, "TBKN");
    OSEnv.dwDipSwitch = DIPSW_MORE_GAMES | DIPSW_BOOK;
    tagELEMENT more = Element("mm_moregames0", 1), upsell = Element("mp_upsell0", 1), book = Element("mp_book0", 1);
    for (tagELEMENT* e : {&more, &upsell, &book})
        OnMenuElement(e, MENU_INIT);
    // Forgets whatever the host recorded up to here, so that the comparison below sees the taps
    // alone.
    Host.calls.clear();
    // 0 means the element took the tap; 1 lets it go on.
    EXPECT_EQ(OnMenuElement(&more, MENU_TAP), 0);
    EXPECT_EQ(OnMenuElement(&upsell, MENU_TAP), 0);
    EXPECT_EQ(OnMenuElement(&book, MENU_TAP), 1) << "the book tap goes on to the elements below";
    char szStore[256];
    GetStoreLink(szStore, sizeof szStore);
    // Host.calls collects the calls in order, each followed by a space, so this checks the order
    // and the number of links too.
    EXPECT_EQ(Host.calls, std::string("url=") + szStore + " url=" + szStore + " url=" + BOOK_LINK_URL + " ");

    Host.calls.clear();
    // The book element was set up with its switch on and is not set up again, so this shows that
    // the switch is read at the tap itself.
    OSEnv.dwDipSwitch = DIPSW_MORE_GAMES;
    EXPECT_EQ(OnMenuElement(&book, MENU_TAP), 1);
    EXPECT_EQ(Host.calls, "") << "no book link without its switch";
}
