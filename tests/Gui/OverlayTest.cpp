// The on-screen message on a fake counter and the statistics overlay with
// its texture viewer, drawn by the real scene end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "App.h"
#include "DebugOverlay.h"
#include "FrameFactor.h"
#include "Draw2D.h"
#include "MathLib.h"
#include "OnScreenMessage.h"
#include "RendererFixture.h"
#include "TextFormat.h"
#include "Timer.h"

namespace {

// Time stands still between calls to SetSeconds, so a frame's length in real time has no effect on
// the results.
QWORD qwNow;
QWORD FakeCounter()
{
    return qwNow;
}

void SetSeconds(double s)
{
    // The cast drops any fraction of a counter unit.
    qwNow = (QWORD)(s * COUNTER_FREQUENCY);
}

struct Box {
    // The box starts inverted, so the first matching pixel sets all four edges through min and
    // max, and a box without a match keeps right < left. The edges are inclusive: a width is right
    // - left + 1.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    int maxLevel = 0;
    bool Empty() const { return right < left; }
};

class OverlayTest : public RendererFixture {
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        savedSource = SetCounterSource(FakeCounter);
        SetSeconds(100);
        // The message is a global, so one left over from an earlier test would light pixels in
        // this one.
        std::memset(&OnScreenMessage, 0, sizeof OnScreenMessage);
    }

    void TearDown() override
    {
        SetCounterSource(savedSource);
        std::memset(&OnScreenMessage, 0, sizeof OnScreenMessage);
        RendererFixture::TearDown();
    }

    // Nothing is drawn between the two scene calls, so whatever Find sees afterwards comes from
    // the scene bracket itself.
    void Frame()
    {
        BeginFrame(0);
        BeginScene();
        EndScene();
    }

    // Pixels matching, rows from the top.
    template <typename Pred> Box Find(Pred pred, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const
    {
        // A negative limit stands for the screen size, because a default argument cannot name a
        // non-static member. x1 and y1 themselves are excluded from the search.
        if (x1 < 0)
            x1 = iWidth;
        if (y1 < 0)
            y1 = iHeight;
        std::vector<uint32_t> px = gl->ReadPixels(0, 0, iWidth, iHeight);
        Box b;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // ReadPixels returns GL's bottom row first, so y is flipped: with 400 rows, y 0
                // reads row 399.
                uint32_t c = px[(iHeight - 1 - y) * iWidth + x];
                if (!pred(c))
                    continue;
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
                // Only red is tracked, which is enough as a brightness for white or grey text.
                b.maxLevel = std::max(b.maxLevel, R(c));
            }
        return b;
    }
    static bool Lit(uint32_t c) { return R(c) + G(c) + B(c) > 0; }
    static bool Reddish(uint32_t c) { return R(c) > 200 && G(c) < 60 && B(c) < 60; }
    // Pure red fails on green and white fails on blue, so neither the test textures nor white text
    // count as yellow.
    static bool Yellowish(uint32_t c) { return R(c) > 120 && G(c) > 120 && B(c) < 60; }

    // The list position (1-based) of a texture, as the viewer counts.
    static int ListNumber(const tagITEXINFO* t)
    {
        // A texture that is not in the list gives 0, the value the tests also use to switch the
        // viewer off.
        for (int i = 0; i < GetTextureCount(); ++i)
            if (GetTextureByIndex(i) == t)
                return i + 1;
        return 0;
    }

    PFNCOUNTERSOURCE savedSource = nullptr;
};

TEST_F(OverlayTest, MessageRisesFadesAndExpiresAfterFiveSeconds)
{
    ShowOnScreenMessage("Could NOT load level!");
    Frame();
    EXPECT_TRUE(Find(Lit).Empty()) << "alpha 0 at the start";

    SetSeconds(100.5);
    Frame();
    Box text = Find(Lit);
    ASSERT_FALSE(text.Empty());
    EXPECT_GE(text.maxLevel, 250) << "full at half a second";
    float size[2];
    MeasureText("Could NOT load level!", size, false);
    EXPECT_NEAR((text.left + text.right) / 2.0, iWidth / 2.0, 3) << "centred";
    // The text must begin within 1.25 text heights of the lower edge, with 2 pixels of slack. A
    // height of 16 would put the limit at 400 - 20 - 2 = 378.
    EXPECT_GT(text.top, iHeight - 1.25 * size[1] - 2) << "at the bottom";
    EXPECT_LT(text.bottom, iHeight);

    // The message began at 100, so this is exactly five seconds and the limit is inclusive.
    // bActive changes while a frame is drawn, so each check needs its own Frame first.
    SetSeconds(105.0);
    Frame();
    EXPECT_EQ(OnScreenMessage.bActive, 1u) << "five seconds are still shown";
    SetSeconds(105.02);
    Frame();
    EXPECT_EQ(OnScreenMessage.bActive, 0u);
    EXPECT_TRUE(Find(Lit).Empty());
}

TEST_F(OverlayTest, TextEntryKeepsTheMessageAndASecondOneRestartsIt)
{
    ShowOnScreenMessage("Type a name");
    OSEnv.bTextInput = 1;
    // The message is now ten seconds old, twice its normal life, and stays only because text entry
    // is on.
    SetSeconds(110);
    Frame();
    EXPECT_EQ(OnScreenMessage.bActive, 1u);
    OSEnv.bTextInput = 0;

    SetSeconds(200);
    ShowOnScreenMessage("First");
    SetSeconds(203);
    ShowOnScreenMessage("Second %d", 2);
    // This is 7 seconds after the first message but 4 after the second, so it is still active only
    // if the second call restarted the time. At 208.1 the second is 5.1 seconds old.
    SetSeconds(207);
    Frame();
    EXPECT_EQ(OnScreenMessage.bActive, 1u);
    EXPECT_STREQ(OnScreenMessage.szText, "Second 2");
    SetSeconds(208.1);
    Frame();
    EXPECT_EQ(OnScreenMessage.bActive, 0u);
}

TEST_F(OverlayTest, ThumbnailSitsAtTheBottomRightAndModeThreeFillsTheScreen)
{
    // Packed as 0xAABBGGRR, this is opaque red.
    std::vector<DWORD> red(16 * 16, 0xFF0000FF);
    tagITEXINFO* t = CreateFilledTexture(GL_RGBA, 16, 16, 0, "red", red.data());
    ASSERT_NE(t, nullptr);
    OSEnv.iShowTexture = ListNumber(t);

    Frame();
    Box thumb = Find(Reddish);
    // The margin is 8 pixels and the edge inclusive: 640 - 1 - 8 = 631 across and 400 - 1 - 8 =
    // 391 down.
    EXPECT_EQ(thumb.right, iWidth - 1 - 8);
    EXPECT_EQ(thumb.bottom, iHeight - 1 - 8);
    EXPECT_EQ(thumb.bottom - thumb.top + 1, 256);
    EXPECT_EQ(thumb.right - thumb.left + 1, 256) << "square texture, square thumbnail";

    OSEnv.iShowInfo = 3;
    Frame();
    // The search covers the lower half only, so the top edge is left unchecked while the other
    // three must reach the screen's edges.
    Box full = Find(Reddish, 0, iHeight / 2);
    EXPECT_EQ(full.left, 0);
    EXPECT_EQ(full.right, iWidth - 1);
    EXPECT_EQ(full.bottom, iHeight - 1);

    // Past the end of the list: no texture, the text as before.
    OSEnv.iShowInfo = 1;
    // The numbers are 1-based, so the count itself is still valid and count + 1 is the first one
    // past the end.
    OSEnv.iShowTexture = GetTextureCount() + 1;
    Frame();
    EXPECT_TRUE(Find(Reddish).Empty());
    EXPECT_FALSE(Find(Yellowish, 0, 0, iWidth / 2, iHeight / 4).Empty());
    OSEnv.iShowInfo = OSEnv.iShowTexture = 0;
    ReleaseTexture(t);
}

TEST_F(OverlayTest, RenderTargetsShowUpright)
{
    // Rows 0 and 1 (GL's bottom) red, 2 and 3 green: a file texture shows
    // its first rows on top, a generated one (drawn with GL's rows) its last.
    DWORD rows[16];
    for (int i = 0; i < 16; ++i)
        rows[i] = i < 8 ? 0xFF0000FF : 0xFF00FF00;
    for (DWORD usage : {0u, TEXUSAGE_GENERATED}) {
        SCOPED_TRACE(usage);
        tagITEXINFO* t = CreateFilledTexture(GL_RGBA, 4, 4, usage, "rows", rows);
        ASSERT_NE(t, nullptr);
        OSEnv.iShowTexture = ListNumber(t);
        Frame();
        // A quarter down the thumbnail: between the top two rows, clear of
        // the filtering at the seams.
        uint32_t top = At(iWidth - 8 - 128, iHeight - 8 - 256 + 64);
        // The sample is at (504, 200). Each of the four rows is 64 pixels tall in the thumbnail,
        // so it lies on the seam between two rows of the same colour: red from the first rows, or
        // green from the last.
        EXPECT_TRUE(NearColour(top, usage ? 0xFF00FF00 : 0xFF0000FF));
        // The number is a list position, so the next pass looks it up afresh for its new texture.
        OSEnv.iShowTexture = 0;
        ReleaseTexture(t);
    }
}

TEST_F(OverlayTest, ShortFormIsYellowAtTheTopLeft)
{
    OSEnv.iShowInfo = 1;
    Frame();
    Box text = Find(Yellowish);
    ASSERT_FALSE(text.Empty());
    EXPECT_LT(text.left, 8);
    EXPECT_LT(text.top, 8);
    OSEnv.iShowInfo = 0;
}

TEST_F(OverlayTest, TextWrappersPlaceTheirFormattedText)
{
    // A '%' in the text stays a '%' when passed as an argument.
    const char* text = "50% done";
    float size[2];
    MeasureText(text, size, false);
    const struct {
        const char* name;
        // Lambdas without captures convert to this plain pointer, which lets both wrappers share
        // one loop despite their different parameters.
        void (*draw)(const char*);
        // Counted from the top-left: (320, 100) for the fractions, and (10, 370) for 30 pixels up
        // from the bottom of 400.
        int left, top; // where the line begins
    } cases[] = {
        {"fractions of the screen", [](const char* s) { DrawTextAt(0.5f, 0.25f, 0, 0xFFFFFFFF, "%s", s); },
         iWidth / 2, iHeight / 4},
        {"a point measured from the bottom", [](const char* s) { DrawTextAtPoint(10, 30, 0, 0, "%s", s); }, 10,
         iHeight - 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Frame() will not do here, as the text has to be drawn inside the scene.
        BeginFrame(0);
        BeginScene();
        c.draw(text);
        EndScene();
        Box b = Find(Lit);
        ASSERT_FALSE(b.Empty());
        EXPECT_NEAR(b.left, c.left, 3);
        EXPECT_GE(b.top, c.top - 1);
        EXPECT_LT(b.bottom, c.top + size[1] + 1);
        // A '%' taken for a format would change the width, which is why it is compared with the
        // measured one.
        EXPECT_NEAR(b.right - b.left + 1, size[0], 4) << "the whole text, drawn as it stands";
        // The second case passes 0 where the first passes 0xFFFFFFFF, and must come out white too.
        EXPECT_EQ(b.maxLevel, 255) << "opaque white";
    }
}

TEST_F(OverlayTest, FormatsNameTheFigures)
{
    char text[1024];
    RenderState.dwTriangles = 1234;
    FormatDebugOverlay(1, text, sizeof text);
    // Searching backwards from position 0 can match only at the very start, so 0 means the text
    // begins with this.
    EXPECT_EQ(std::string(text).rfind("fps: ", 0), 0u);
    EXPECT_NE(std::string(text).find("tris: 1234"), std::string::npos);
    EXPECT_NE(std::string(text).find("\nTime: "), std::string::npos);

    LastFrameStats = {};
    LastFrameStats.llMain = 8000;
    LastFrameStats.llFlip = 1000;
    LastFrameStats.iAllocs = 7;
    fFps = 50.0f; // a 20000-microsecond frame
    FormatDebugOverlay(2, text, sizeof text);
    std::string s = text;
    EXPECT_NE(s.find("allocs: 7\n"), std::string::npos);
    // The share is taken of the whole frame: 8000 / 20000 is 40.0% and 1000 / 20000 is 5.0%.
    EXPECT_NE(s.find("main: 8000 (40.0%)"), std::string::npos) << s;
    EXPECT_NE(s.find("flip: 1000 (5.0%)"), std::string::npos) << s;
    // With no rate there is no frame length to divide by, so the share has to print as 0.0 and not
    // as infinity.
    fFps = 0.0f;
    FormatDebugOverlay(3, text, sizeof text);
    EXPECT_NE(std::string(text).find("main: 8000 (0.0%)"), std::string::npos) << "unknown rate";
    LastFrameStats = {};
}

} // namespace
