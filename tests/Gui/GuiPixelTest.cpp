/*
 * Renders single elements, a dialog and a scrolling list, then reads pixels back to check edges,
 * clipping, wrapping and dimming. Most tests make flat-coloured textures, lay elements out in
 * screen fractions, draw them, and probe with At or take the bounding box of the matching pixels
 * from InkBox. The canvas is 200 by 100 pixels, so a fraction of 0.1 is 20 pixels across but 10
 * down. Where one test probes several drawings, Clear goes between them, or old ink would count in
 * the next probe.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GuiDialog.h"
#include "GuiFixture.h"
#include "TableView.h"

namespace {
// Red sits in the lowest byte and alpha in the highest, so 0xFF0000FF is opaque red and 0xFFFF0000
// opaque blue; R and G below rely on that order.
constexpr DWORD RED = 0xFF0000FF, GREEN = 0xFF00FF00, BLUE = 0xFFFF0000, GREY = 0xFF404040, WHITE = 0xFFFFFFFF;
constexpr DWORD BLACK = 0xFF000000;

int R(DWORD c) { return c & 0xFF; }
int G(DWORD c) { return (c >> 8) & 0xFF; }
// Alpha is masked off, so the opaque black background counts as unlit.
bool Lit(uint32_t c) { return (c & 0x00FFFFFF) != 0; }

// The design canvas is the screen, so design pixels are screen pixels.
class GuiPixelTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // A canvas equal to the screen and a text scale of 1 keep layouts unscaled, which the
        // pixel positions worked out in the tests depend on.
        fDlgCanvasW = W;
        fDlgCanvasH = H;
        fDlgTextScale = 1;
    }

    // Draws one element in a 2D bracket of its own, with both axes running from 0 to 1 to match
    // the fractions given to Layout.
    void Draw(CImage& e, DWORD colour = WHITE)
    {
        Begin2D(0, 1, 0, 1);
        e.Render(colour);
        End2D();
    }
};

TEST_F(GuiPixelTest, ProgressBarEndsWhereTheInsetSays)
{
    MakeTexture("Track", 180, 30, GREY);
    // Track: x 20..200, y 20..50; bar inset 1.6 px across, 4 down: x from 21.6
    // over 176.8 px at full, y 24..46.
    struct Case {
        DWORD dwValue, dwMax;
        int iLastBar; // last bar column, -1 for none
    };
    // At 50 of 100 the bar covers 88.4 px and ends at x 110.0, so column 109 is its last. At full
    // it ends at 198.4: the centre of column 197 is inside, that of 198 is not. A value over the
    // maximum stops at the full bar, and a maximum of 0 gives no bar.
    const Case cases[] = {{0, 100, -1}, {50, 100, 109}, {100, 100, 197}, {150, 100, 197}, {5, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dwValue << "/" << c.dwMax);
        Clear();
        CImageProgress p;
        p.Create(1, 0, GUITYPE_PROGRESS, 0, 0, 1, "", "Track", "", "");
        p.Layout(0.1f, 0.2f, 1);
        p.dwBarColour = GREEN;
        p.dwValue = c.dwValue;
        p.dwMax = c.dwMax;
        Draw(p);
        EXPECT_EQ(At(20, 35), GREY);
        EXPECT_EQ(At(199, 35), GREY) << "no bar past its track";
        EXPECT_EQ(At(110, 22), GREY) << "above the bar";
        EXPECT_EQ(At(110, 47), GREY) << "below the bar";
        if (c.iLastBar < 0) {
            EXPECT_EQ(At(23, 35), GREY);
        } else {
            EXPECT_EQ(At(22, 35), GREEN);
            EXPECT_EQ(At(c.iLastBar, 35), GREEN);
            // Two columns on leaves one spare for rounding; for the full bar this is x 199, the
            // last column of the track.
            EXPECT_EQ(At(c.iLastBar + 2, 35), GREY);
        }
    }
    // Disabled: the track at a quarter alpha.
    Clear();
    CImageProgress p;
    // The texture name stands in the last argument here, the picture drawn in the disabled state.
    p.Create(1, 0, GUITYPE_PROGRESS, 0, 0, 1, "", "", "", "Track");
    p.Layout(0.1f, 0.2f, 1);
    p.dwState = GUISTATE_DISABLED;
    Draw(p);
    // Grey 0x40 is 64, and a quarter of it over black leaves 16.
    EXPECT_NEAR(R(At(20, 35)), 0x40 / 4, 1);
}

TEST_F(GuiPixelTest, PopInGrowsFromTheCentreAndSettles)
{
    MakeTexture("Box", 40, 40, RED);
    struct Case {
        float t;
        float k;
    };
    // At 0.5 the factor is about 0.907, or 36 of the 40 px; at 1 it reaches 1.1, or 44 px, and
    // later it settles at 1. A negative time gives size 0.
    const Case cases[] = {{-0.5f, 0}, {0.5f, 0.5f * 1.1f * std::exp(0.5f)}, {1, 1.1f}, {1.5f, 1}, {5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        Clear();
        CImage e;
        e.Create(1, GUIF_POP_IN, GUITYPE_PICTURE, 0, 0, 1, "", "Box", "", "");
        e.Layout(0.4f, 0.3f, 1); // 80..120 across, 30..70 down
        e.SetTime(c.t);
        Draw(e);
        // One render moves the element's clock on by 0.05.
        EXPECT_FLOAT_EQ(e.GetTime(), c.t + 0.05f);
        int l, t, r, b;
        InkBox(Lit, l, t, r, b);
        if (c.k == 0) {
            // InkBox leaves the right edge below the left one when no pixel matches.
            EXPECT_LT(r, l) << "drawn at size 0";
            continue;
        }
        EXPECT_NEAR(r - l + 1, 40 * c.k, 1.5);
        EXPECT_NEAR(b - t + 1, 40 * c.k, 1.5);
        // r is the last lit column, so the far edge is r + 1: columns 80 to 119 give a centre of
        // 100.
        EXPECT_NEAR((l + r + 1) / 2.0, 100, 1);
        EXPECT_NEAR((t + b + 1) / 2.0, 50, 1);
    }
}

TEST_F(GuiPixelTest, DialogSkipsHiddenAndDimsDisabled)
{
    MakeTexture("Box", 40, 40, WHITE);
    CGuiDialog dialog(nullptr, nullptr);
    // These put the 40 px boxes at x 0, 60 and 120, so each probe below lies ten pixels inside its
    // box.
    const float xs[] = {0.0f, 0.3f, 0.6f};
    const DWORD flags[] = {0, GUIF_HIDDEN, 0};
    for (int i = 0; i < 3; ++i) {
        CImage* e = dialog.Elements.AddTail(new CImage());
        e->Create((DWORD)i, flags[i], GUITYPE_PICTURE, 0, 0, 1, "", "Box", "", "Box");
        e->Layout(xs[i], 0, 1);
    }
    dialog.Elements.GetAt(2)->dwState = GUISTATE_DISABLED;
    // Called without the Begin2D and End2D pair that Draw puts around a single element.
    dialog.Render(WHITE);
    EXPECT_EQ(At(10, 10), WHITE);
    EXPECT_EQ(At(70, 10), BLACK) << "hidden";
    EXPECT_NEAR(R(At(130, 10)), 0x7F, 1) << "disabled: halved";
    EXPECT_NEAR(G(At(130, 10)), 0x7F, 1);
}

TEST_F(GuiPixelTest, CaretAloneBlinksAfterAnEmptyLabel)
{
    MakeTexture("Box", 40, 40, BLACK);
    CImage e;
    e.Create(1, GUIF_CARET | GUIF_NO_WRAP, GUITYPE_CHECK, 1.15f, 0, 1, "", "Box", "", "");
    e.Layout(0.1f, 0.2f, 1);
    e.dwTextColour = GREEN;
    e.SetTime(3.14159265f / 2); // full alpha
    Draw(e);
    int l, t, r, b;
    // The box is black, so only the green caret or text can pass.
    InkBox([](uint32_t c) { return G(c) > 0x80; }, l, t, r, b);
    ASSERT_LE(l, r) << "the caret is drawn";
    // The anchor, 1.15 of the 40 px box, is 46 px from its left edge at 20; one pixel is allowed
    // for rounding.
    EXPECT_GE(l, 20 + 46 - 1) << "right of the box";
    EXPECT_LT(r - l, 16) << "only the caret";

    // With a label the text ends where the caret begins.
    Clear();
    // Set again because the first Draw moved the clock, and the caret's alpha depends on it.
    e.SetTime(3.14159265f / 2);
    StrCopy(e.szText, "Hi");
    Draw(e);
    int l2, t2, r2, b2;
    InkBox([](uint32_t c) { return G(c) > 0x80; }, l2, t2, r2, b2);
    EXPECT_NEAR(l2, l, 2);
    EXPECT_GT(r2, r);
}

TEST_F(GuiPixelTest, CheckLabelRightOfItsBoxBreaksAtEverySpace)
{
    // Anchor x 1.15 leaves a negative box width: each word on its own line.
    MakeTexture("Box", 20, 20, BLACK);
    int heights[2] = {};
    // The wrapped height goes to heights[0], the one with GUIF_NO_WRAP to heights[1].
    for (DWORD flags : {0u, (DWORD)GUIF_NO_WRAP}) {
        Clear();
        CImage e;
        e.Create(1, flags, GUITYPE_CHECK, 1.15f, 0, 1, "a b c", "Box", "", "");
        e.Layout(0.05f, 0.05f, 1);
        e.dwTextColour = GREEN;
        Draw(e);
        int l, t, r, b;
        InkBox([](uint32_t c) { return G(c) > 0x80; }, l, t, r, b);
        ASSERT_LE(l, r);
        // The box starts at 0.05 of 200, which is 10, and 1.15 of its 20 px adds 23.
        EXPECT_GE(l, 10 + 23 - 1) << "the label starts right of the box";
        heights[flags ? 1 : 0] = b - t + 1;
    }
    EXPECT_GT(heights[0], 2 * heights[1]) << "three lines against one";
}

TEST_F(GuiPixelTest, ListClipsToItsRectangleAndDimsOtherRows)
{
    tagITEXINFO* red = MakeTexture("Red", 4, 4, RED);
    tagITEXINFO* green = MakeTexture("Green", 4, 4, GREEN);
    tagITEXINFO* blue = MakeTexture("Blue", 4, 4, BLUE);
    tagITEXINFO* icon = MakeTexture("Icon", 10, 10, WHITE);
    CTableView list;
    list.SetRect(20, 10, 100, 60);
    list.SetRowRect(0, 0, 100, 25);
    for (tagITEXINFO* bg : {red, green, blue, red})
        list.AddItem(nullptr, bg, nullptr, nullptr, WHITE, 0, nullptr);
    list.SetScroll(10); // rows at y 0, 25, 50, 75
    Begin2D(0, W, 0, H);
    list.Render(nullptr, true, false);
    End2D();
    // A scissor test left on would also clip whatever is drawn after the list.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(At(50, 5), BLACK) << "row 0 above the widget is clipped";
    EXPECT_EQ(At(50, 12), RED);
    EXPECT_EQ(At(50, 30), GREEN);
    EXPECT_EQ(At(50, 60), BLUE);
    // y 72 is still within the row spanning 50 to 75, but past the widget's bottom edge at 70.
    EXPECT_EQ(At(50, 72), BLACK) << "row 3 below the widget is clipped";
    EXPECT_EQ(At(10, 30), BLACK) << "left of the widget";
    EXPECT_EQ(At(125, 30), BLACK) << "right of the widget";

    // Icons at their own size, a tenth of it in from the row corner; the
    // rows other than the selected one at a quarter alpha.
    Clear();
    // The call above wipes the screen; this one empties the list of its rows.
    list.Clear();
    list.SetScroll(0);
    for (int i = 0; i < 2; ++i)
        list.AddItem(icon, nullptr, nullptr, nullptr, WHITE, 0, nullptr);
    list.SetSelected(1);
    Begin2D(0, W, 0, H);
    list.Render(nullptr, false, true);
    End2D();
    // The 10 px icon starts 1 px in from the row corner at (20, 10) and covers columns 21 to 30,
    // so 20 and 32 stay black. Row 1 begins at y 35.
    EXPECT_NEAR(R(At(25, 15)), 0xFF / 4, 2) << "row 0 dimmed";
    EXPECT_EQ(At(25, 40), WHITE) << "row 1 selected";
    EXPECT_EQ(At(20, 15), BLACK);
    EXPECT_EQ(At(32, 15), BLACK);
}

TEST_F(GuiPixelTest, ListScissorFollowsTheVirtualScreenUnlessFitted)
{
    CTableView list;
    list.SetRect(20, 10, 100, 60);
    VirtualScreen.bActive = 1;
    VirtualScreen.iOffsetX = 5;
    VirtualScreen.iOffsetY = 7;
    struct Case {
        bool bFitted;
        GLint box[4];
    };
    // GL counts the scissor's y from the bottom: 100 - (10 + 60) is 30. Render adds the virtual
    // screen's offsets, giving 25 and 37; RenderFitted leaves them out.
    for (const Case& c : {Case{false, {25, 37, 100, 60}}, Case{true, {20, 30, 100, 60}}}) {
        Begin2D(0, W, 0, H);
        if (c.bFitted)
            list.RenderFitted(nullptr, false, false);
        else
            list.Render(nullptr, false, false);
        End2D();
        GLint box[4] = {};
        // GL keeps the box while the scissor test is off, so it can be read after drawing.
        glGetIntegerv(GL_SCISSOR_BOX, box);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(box[i], c.box[i]) << c.bFitted << " " << i;
    }
}

} // namespace
