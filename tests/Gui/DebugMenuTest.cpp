// The debug menu through the real input state on the real renderer: the
// select key, clicks on a row's halves, the labels and the closing paths.
#include <gtest/gtest.h>

#include <string>

#include "CollisionManager.h"
#include "DebugMenu.h"
#include "HostFakes.h"
#include "Input.h"
#include "RendererFixture.h"
#include "TableView.h"
#include "Window.h"

namespace {

// The tests act through Tick, so a key or pointer change takes effect at the next update, as it
// would in a running frame. Row and Label cope with a closed menu; Click needs an open one.
class DebugMenuTest : public RendererFixture {
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        // Selection and scroll are globals that outlive the menu, so values left by an earlier
        // test would change what this one opens with.
        iDebugMenuSel = -1;
        fDebugMenuScroll = 0;
        OSEnv.dwDipSwitch = DIPSW_DEBUG_MENU;
        // 17 marks the state before opening; the tests look for it again after closing.
        OSEnv.dwState = 17;
        Host.nSystemBoxes = 0;
        Host.systemBoxText.clear();
    }

    void TearDown() override
    {
        // A test may end with its menu still open, and deleting null does nothing. The menu goes
        // before the base fixture is torn down.
        delete pDebugMenu;
        pDebugMenu = nullptr;
        RendererFixture::TearDown();
    }

    // One frame of the tick: input, then the menu.
    void Tick()
    {
        pInput->Update();
        UpdateDebugMenu();
    }

    void PressSelect()
    {
        // The update clears the key, so one call toggles the menu once: a closed menu opens, an
        // open one closes.
        OSEnv.dwSelectKey = 1;
        Tick();
    }

    tagCTVITEM* Row(DWORD id) { return pDebugMenu ? pDebugMenu->FindItem(id) : nullptr; }
    std::string Label(DWORD id)
    {
        // A closed menu, a missing row and a null title all give "", so a comparison fails instead
        // of reading through null.
        tagCTVITEM* row = Row(id);
        return row && row->szTitle ? row->szTitle : "";
    }

    // Scrolls the row into the top of the list and taps its left or right half.
    void Click(DWORD id, bool bRight)
    {
        int index = 0;
        // Counts the rows ahead of the wanted one; an id that is not in the list leaves the index
        // at the row count.
        for (tagCTVITEM* r = pDebugMenu->Items.pFirst; r && r->dwId != id; r = r->pNext)
            ++index;
        pDebugMenu->SetScroll((float)(index * pDebugMenu->iRowHeight));
        // With a row 400 pixels wide the right tap lands at iX + 380 and the left one at iX + 100.
        int x = pDebugMenu->iX + pDebugMenu->iRowWidth / (bRight ? 1 : 4) - (bRight ? 20 : 0);
        // Near the bottom the scroll stops at its end: the row lies lower.
        int y = pDebugMenu->iY + index * pDebugMenu->iRowHeight - (int)pDebugMenu->GetScroll() +
                pDebugMenu->iRowHeight / 2;
        // Press and release take a frame each. The position is worked out beforehand, because the
        // tapped row may close the menu and leave pDebugMenu null.
        SetPointer(1, x, y, 0, 0, 0);
        Tick();
        SetPointer(0, x, y, 0, 0, 0);
        Tick();
    }
};

TEST_F(DebugMenuTest, SelectKeyOpensOnlyWithTheDipBit)
{
    // Without the bit the key press is still used up, but no menu appears and the state stays.
    OSEnv.dwDipSwitch = 0;
    PressSelect();
    EXPECT_EQ(pDebugMenu, nullptr);
    EXPECT_EQ(OSEnv.dwSelectKey, 0u);
    EXPECT_EQ(OSEnv.dwState, 17u);

    OSEnv.dwDipSwitch = DIPSW_DEBUG_MENU;
    PressSelect();
    ASSERT_NE(pDebugMenu, nullptr);
    EXPECT_EQ(OSEnv.bDebugMenu, 1u);
    EXPECT_EQ(OSEnv.dwState, 36u);
    // Opening puts the old state aside here; closing takes it back from here, whatever dwState
    // holds by then.
    EXPECT_EQ(OSEnv.dwMenuState, 17u);
    // Four rows of three line heights at the bottom left, 8 pixels in.
    int r = (int)(GetLineHeight(GetDefaultFont()) * 3);
    EXPECT_EQ(pDebugMenu->iRowHeight, r);
    EXPECT_EQ(pDebugMenu->iX, 8);
    // On a 400-pixel-high screen with rows of 48 the list starts at 400 - 192 - 8 = 200.
    EXPECT_EQ(pDebugMenu->iY, iHeight - 4 * r - 8);
    EXPECT_EQ(pDebugMenu->iWidth, iWidth / 2);
    EXPECT_EQ(pDebugMenu->iHeight, 4 * r);
    EXPECT_EQ(pDebugMenu->GetItem(0)->dwId, 176u);
    EXPECT_EQ(Label(176), "Show Info: 0");
    EXPECT_EQ(Row(34), nullptr) << "Mesa has no multisampled render targets";

    // The game moves on meanwhile; closing returns to the state it came from
    // and takes a pending back press with it.
    OSEnv.dwState = 5;
    OSEnv.dwBackKey = 1;
    PressSelect();
    EXPECT_EQ(pDebugMenu, nullptr);
    EXPECT_EQ(OSEnv.bDebugMenu, 0u);
    EXPECT_EQ(OSEnv.dwState, 17u);
    EXPECT_EQ(OSEnv.dwBackKey, 0u);

    // The row list is built on opening, so the new capability shows up in the menu opened next.
    RenderState.dwCaps |= RCAPS_FBO_MSAA;
    PressSelect();
    EXPECT_EQ(Label(34), "Multisample Off");
}

TEST_F(DebugMenuTest, RowHalvesCountUpAndDown)
{
    PressSelect();
    // The value runs from 0 to 2 and wraps both ways: right takes 2 to 0, left takes 0 back to 2.
    RenderState.iBloom = 2;
    Click(32, true);
    EXPECT_EQ(RenderState.iBloom, 0);
    EXPECT_EQ(Label(32), "Bloom: 0");
    Click(32, false);
    EXPECT_EQ(RenderState.iBloom, 2);
    EXPECT_EQ(Label(32), "Bloom: 2");
    EXPECT_EQ(pDebugMenu->GetSelected(), 12) << "the clicked row";

    // Selection and scroll survive the next opening.
    float scroll = pDebugMenu->GetScroll();
    // The first press closes the menu, the second builds a new one.
    PressSelect();
    PressSelect();
    ASSERT_NE(pDebugMenu, nullptr);
    EXPECT_EQ(pDebugMenu->GetSelected(), 12);
    EXPECT_EQ(pDebugMenu->GetScroll(), scroll);

    Click(208, true);
    EXPECT_EQ(pDebugMenu, nullptr) << "Exit Menu";
    EXPECT_EQ(OSEnv.dwState, 17u);
}

TEST_F(DebugMenuTest, SwitchesNameTheirNewState)
{
    // Both start off, so that the first switch in the table has to name the "On" state.
    RenderState.bLighting = 0;
    bFog = 0;
    PressSelect();
    ASSERT_NE(pDebugMenu, nullptr);
    const struct {
        DWORD id;
        bool right;
        const char* label;
    } cases[] = {
        {176, false, "Show Info: 3"}, {176, true, "Show Info: 0"}, {96, true, "Sync On"},
        {96, true, "Sync Off"},       {192, true, "Debug On"},     {16, true, "Lighting On"},
        {18, true, "Pixel Lighting"}, {18, true, "Vertex Lighting"}, {19, true, "Specular On"},
        {20, true, "Fresnel On"},     {22, true, "Alpha Test On"},  {8, true, "Texture Off"},
        {12, true, "Compressed Only On"}, {12, true, "Compressed Only Off"}, {24, true, "Fog On"},
        {24, true, "Fog Off"},        {40, false, "Blur: 4"},      {162, true, "Pad Mode: 0x00000001"},
        {162, false, "Pad Mode: 0x00000000"}, {162, false, "Pad Mode: 0x00000003"},
        {152, true, "CCD Optimize Off"}, {202, true, "Reload Shaders"},
    };
    // The cases run in order on shared state, so a row listed twice continues from its earlier
    // result. Pad Mode goes 0, right to 1, left to 0, left again to 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        tagCTVITEM* row = Row(c.id);
        ASSERT_NE(row, nullptr);
        // Sets the tapped half by hand and calls the handler directly, which leaves pointer and
        // scrolling out of this test.
        row->dwState = c.right ? CTV_RIGHT : CTV_LEFT;
        EXPECT_EQ(OnDebugMenuItem(row), 1);
        EXPECT_EQ(Label(c.id), c.label);
    }
    EXPECT_EQ(pInput->Pad.dwPadFlags, 3u);
    EXPECT_EQ(bCcdOptimize, 0u);
    // This is a global rather than part of the menu, so it is switched back on for whatever runs
    // next.
    bCcdOptimize = 1;
    bFog = 0;

    // Ids no row carries still switch their values; a record that is not
    // the menu's keeps its own title.
    char title[] = "not the menu's";
    // A record outside the menu's list: the handler must work from its id and half alone.
    tagCTVITEM other = {};
    other.szTitle = title;
    other.dwState = CTV_RIGHT;
    const struct {
        DWORD id;
        const char* label;
    } hidden[] = {{48, "Mirrors: 1"}, {70, "S-Flags: 40000000"}, {97, "Render: 0x00000001"}, {94, "Reduced View"},
                  {68, "PSM On"}, {86, "Lightmaps On"}};
    char label[300];
    for (const auto& h : hidden) {
        SCOPED_TRACE(h.label);
        other.dwId = h.id;
        EXPECT_EQ(OnDebugMenuItem(&other), 1);
        // The label is written into the caller's buffer; the result is false for an id without a
        // label.
        ASSERT_TRUE(FormatDebugMenuLabel(h.id, label, sizeof label));
        EXPECT_STREQ(label, h.label);
    }
    // Compares the pointers, not the characters: the title must not have been replaced.
    EXPECT_EQ(other.szTitle, title);
    other.dwId = 12345;
    EXPECT_EQ(OnDebugMenuItem(&other), 1) << "unknown ids stay open";
    EXPECT_FALSE(FormatDebugMenuLabel(12345, label, sizeof label));
}

TEST_F(DebugMenuTest, TextureRowCyclesThroughTheListAndNamesTheTexture)
{
    PressSelect();
    tagCTVITEM* row = Row(177);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Label(177), "Texture: 0\n");
    const int n = GetTextureCount();
    ASSERT_GE(n, 3) << "the default textures at least";
    row->dwState = CTV_RIGHT;
    // The cycle has n + 1 positions, 0 for no texture and i for list index i - 1. With three
    // textures, right gives 1, 2, 3, 0 and left from 0 gives 3.
    for (int i = 1; i <= n; ++i) {
        OnDebugMenuItem(row);
        EXPECT_EQ(OSEnv.iShowTexture, i);
        EXPECT_EQ(Label(177), "Texture: " + std::to_string(i) + "\n" + GetTextureName(GetTextureByIndex(i - 1)));
    }
    OnDebugMenuItem(row);
    EXPECT_EQ(OSEnv.iShowTexture, 0) << "wraps after the last";
    row->dwState = CTV_LEFT;
    OnDebugMenuItem(row);
    EXPECT_EQ(OSEnv.iShowTexture, n);
    OSEnv.iShowTexture = 0;
}

TEST_F(DebugMenuTest, GameRowsComeFirstAndMayCloseTheMenu)
{
    // The hook runs while the menu is being built. It adds through pDebugMenu, so that pointer
    // must already be set, and its rows land ahead of the built-in ones.
    OSEnv.pfnDebugMenuItems = [] {
        pDebugMenu->AddItem(nullptr, nullptr, "Win Level", nullptr, 0xFFFFFFFF, 1000, [](tagCTVITEM* item) {
            // Clearing the flag is enough: the menu update then closes the menu and restores the
            // state.
            OSEnv.bDebugMenu = 0; // as the game's win row does
            return item;
        });
    };
    PressSelect();
    ASSERT_NE(pDebugMenu, nullptr);
    EXPECT_EQ(pDebugMenu->GetItem(0)->dwId, 1000u);
    EXPECT_EQ(pDebugMenu->GetItem(1)->dwId, 176u);
    Click(1000, true);
    EXPECT_EQ(pDebugMenu, nullptr);
    EXPECT_EQ(OSEnv.dwState, 17u);
    // A hook left in place would put its row first in menus opened later.
    OSEnv.pfnDebugMenuItems = nullptr;
}

TEST_F(DebugMenuTest, ShowLogShowsTheLastLines)
{
    std::string log;
    for (int i = 0; i < 60; ++i)
        log += "line " + std::to_string(i) + "\r\n";
    ASSERT_TRUE(tmp.Write("app.log.txt", log));
    StrCopy(OSEnv.szLogPath, tmp.File("app.log.txt").c_str());
    PressSelect();
    tagCTVITEM* row = Row(206);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(OnDebugMenuItem(row), 1);
    ASSERT_EQ(Host.nSystemBoxes, 1);
    EXPECT_EQ(Host.systemBoxText.rfind("line 10\nline 11\n", 0), 0u) << Host.systemBoxText;
    EXPECT_EQ(Host.systemBoxText.substr(Host.systemBoxText.size() - 8), "\nline 59");
    EXPECT_EQ(Host.systemBoxText.find('\r'), std::string::npos);

    StrCopy(OSEnv.szLogPath, tmp.File("missing.log.txt").c_str());
    OnDebugMenuItem(row);
    EXPECT_EQ(Host.nSystemBoxes, 1) << "nothing without a log";
}

TEST(LastLines, KeepsAtMostTheLastLinesWithoutCarriageReturns)
{
    const struct {
        const char* text;
        int n;
        const char* tail;
    } cases[] = {
        {"a\r\nb\r\nc", 2, "b\nc"}, {"a\nb\nc", 5, "a\nb\nc"}, {"a\nb\nc", 1, "c"},
        {"", 3, ""},                {"\n\n", 1, ""},          {"only", 1, "only"},
    };
    for (const auto& c : cases) {
        // LastLines gets a writable buffer, so each case works on its own copy of the constant
        // text.
        std::string buf = c.text;
        EXPECT_STREQ(LastLines(buf.data(), c.n), c.tail) << c.text;
    }
}

TEST_F(DebugMenuTest, DrawnOverTheBottomLeft)
{
    PressSelect();
    ASSERT_NE(pDebugMenu, nullptr);
    // On a white screen any darker pixel must come from the menu.
    Clear(1, 1, 1);
    DrawDebugMenu();
    int r = pDebugMenu->iRowHeight;
    // This point is a quarter row above the list's lower edge and halfway across its width.
    EXPECT_LT(R(At(iWidth / 4, iHeight - 8 - r / 4)), 128) << "the backdrop darkens the list";
    EXPECT_EQ(R(At(iWidth - 20, 20)), 255) << "outside untouched";
    EXPECT_EQ(R(At(4, iHeight - 20)), 255) << "the 8-pixel margin";
}

} // namespace
