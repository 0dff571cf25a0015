// The credits roller on the whole engine (its lines are measured in the menu
// font): splitting files into lines, the band's opacity, placement and the
// start's search.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Credits.h"
#include "FileLayer.h"
#include "GameHooks.h"
#include "PlayFixture.h"
#include "SceneView.h"

namespace {

CCredits* pShown;

void RenderCreditsOnly()
{
    BeginFrame(0);
    BeginScene();
    if (pShown)
        pShown->Render(0xffffffffu);
    EndScene();
    PresentFrame();
}

class Credits : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        roller = std::make_unique<CCredits>(); // after the start: the app code sets its scale
        BeginVirtualScreen();
        roller->LoadConfig();
        EndVirtualScreen();
    }
    void TearDown() override
    {
        pShown = nullptr;
        roller.reset();
        PlayTest::TearDown();
    }

    // Loads the text from files of this test in place of the demo tree's.
    bool LoadFrom(const std::string& rel, const std::string& text)
    {
        static int n;
        const std::string dir = "credits" + std::to_string(++n) + "/";
        EXPECT_TRUE(tmp.Write(dir + "Data/Res/Cfg/" + rel, text));
        const std::string saved = pFile->GetBaseFolder();
        pFile->SetBaseFolder(tmp.File(dir).c_str());
        const bool b = roller->LoadText();
        pFile->SetBaseFolder(saved.c_str());
        return b;
    }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        for (const _CLLE<char*>* p = roller->Lines.pFirst; p; p = p->pNext)
            out.push_back(p->Value);
        return out;
    }

    // As the flow starts the roll: inside the frame's virtual screen.
    void Start()
    {
        BeginVirtualScreen();
        roller->Start();
        EndVirtualScreen();
    }

    // Frames that draw the running roll alone.
    void ShowOnly()
    {
        roller->bRunning = 1;
        pShown = roller.get();
        OSEnv.pfnRender = RenderCreditsOnly;
        OSEnv.pfnUpdate = [] {};
    }

    // The brightest red of the first line's box on the next frame, with the
    // roll's top at scene height y.
    int Brightest(float y)
    {
        roller->fY = y;
        CRawImage shot;
        Screenshot(shot);
        int best = 0;
        const int ox = VirtualScreen.iOffsetX, oy = VirtualScreen.iOffsetY;
        for (int yy = (int)y; yy < (int)(y + roller->fStep) && yy + oy < (int)shot.dwHeight; ++yy)
            for (int x = (int)roller->fX; x < (int)(roller->fX + roller->fWidest); ++x)
                best = std::max(best, (int)(shot.GetPixel(x + ox, yy + oy) & 0xff));
        return best;
    }

    std::unique_ptr<CCredits> roller;
};

} // namespace

TEST_F(Credits, TheDemoConfigurationAndText)
{
    EXPECT_FLOAT_EQ(roller->fCenter, 0.6f * 640.0f);
    EXPECT_FLOAT_EQ(roller->fRange, 0.225f * 640.0f) << "a missing key keeps its default";
    EXPECT_FLOAT_EQ(roller->fScale, 0.8f);
    ASSERT_TRUE(roller->LoadText());
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[0], "TBKN\n") << "no byte-order mark in the first line";
    EXPECT_EQ(lines[1], "\n");
    EXPECT_GT(roller->fWidest, 0.0f);
    EXPECT_NEAR(roller->fHeight, 20.0f * roller->fStep, 0.01f) << "an empty line takes one step too";
}

TEST_F(Credits, LineBreaksOfEveryKind)
{
    const struct {
        const char* szName;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF", "a\r\nb\r\n", {"a\n", "b\n"}},
        {"LF", "a\nb\n", {"a\n", "b\n"}},
        {"CR", "a\rb\r", {"a\n", "b\n"}},
        {"mixed, empty lines", "a\r\n\nb\r\rc", {"a\n", "\n", "b\n", "\n", "c"}},
        {"no final break", "a\r\nlast", {"a\n", "last"}},
        {"BOM", "\xef\xbb\xbf" "a\r\n", {"a\n"}},
        {"only a break", "\r\n", {"\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        EXPECT_TRUE(LoadFrom("Creditsen.txt", c.text));
        EXPECT_EQ(Lines(), c.lines);
    }
    EXPECT_FALSE(LoadFrom("Creditsen.txt", "")) << "no lines";
    EXPECT_FALSE(LoadFrom("Other.txt", "a\n")) << "no file";
    EXPECT_TRUE(LoadFrom("Credits.txt", "fallback\n")) << "the file without language code";
    EXPECT_EQ(Lines(), std::vector<std::string>{"fallback\n"});
}

TEST_F(Credits, TheBandOnA720PixelScreen)
{
    roller->fCenter = 0.7f * 720.0f;
    roller->fRange = 0.225f * 720.0f;
    EXPECT_FLOAT_EQ(roller->fCenter, 504.0f);
    EXPECT_GE(roller->BandAlpha(504.0f), 1.0f) << "opaque at the centre";
    EXPECT_GT(roller->BandAlpha(400.0f), 0.0f);
    EXPECT_EQ(roller->BandAlpha(666.0f), 0.0f);
    EXPECT_EQ(roller->BandAlpha(342.0f), 0.0f);
    EXPECT_EQ(roller->BandAlpha(700.0f), 0.0f);
}

// The scenes chosen for a 1280 x 720 screen: the band's centre and edges as
// the drawn line's brightness shows them.
TEST_F(Credits, LineAlphaReadFromPixelsOnA720PixelScreen)
{
    struct tagRESTORE {
        ~tagRESTORE() { ResetResolutions(); }
    } restore;
    for (tagRESOLUTION& r : Resolutions)
        r.bEnabled = r.dwHeight == 720;
    ResizeScenes(1280, 720, 1280.0f / 720.0f);
    ASSERT_EQ(VirtualScreen.dwHeight, 720u);
    roller = std::make_unique<CCredits>();
    roller->LoadConfig();
    EXPECT_FLOAT_EQ(roller->fRange, 0.225f * 720.0f) << "the band in the screen's height";
    roller->fCenter = 0.7f * 720.0f;
    ASSERT_TRUE(LoadFrom("Creditsen.txt", "WWWWWWWW\r\n"));
    Start();
    ShowOnly();
    const struct {
        float y;
        int iLeast, iMost;
    } cases[] = {
        {504.0f, 250, 255}, // the centre: opaque
        {342.0f, 0, 8},     // the upper edge
        {666.0f, 0, 8},     // the lower edge
    };
    for (const auto& c : cases) {
        const int b = Brightest(c.y);
        EXPECT_GE(b, c.iLeast) << c.y;
        EXPECT_LE(b, c.iMost) << c.y;
    }
    // Near the upper edge, where the band is half open, the line shows the
    // band's own opacity.
    float y = 342.0f;
    while (y < 504.0f && roller->BandAlpha(y) < 0.5f)
        ++y;
    const float a = roller->BandAlpha(y);
    ASSERT_TRUE(a >= 0.5f && a < 0.9f) << y << ": " << a;
    EXPECT_NEAR(Brightest(y), 255.0f * a, 12.0f) << y;
}

TEST_F(Credits, LinesFadeOutsideTheBandOnScreen)
{
    ASSERT_TRUE(LoadFrom("Creditsen.txt", "WWWWWWWW\r\n"));
    roller->fCenter = 320.0f;
    roller->fRange = 144.0f;
    roller->fShift = 0.0f;
    Start();
    ShowOnly();
    EXPECT_GT(Brightest(320.0f - roller->fStep / 2), 200) << "opaque in the band";
    EXPECT_EQ(roller->nVisible, 1u);
    EXPECT_LT(Brightest(470.0f), 16) << "below the band";
    EXPECT_EQ(roller->nVisible, 0u);
    EXPECT_LT(Brightest(150.0f), 16) << "above it";
}

TEST_F(Credits, PlacementAndTheStartsSearch)
{
    ASSERT_TRUE(roller->LoadText());
    const float W = 1136.0f, H = 640.0f;
    roller->fShift = -0.5f;
    Start();
    EXPECT_FLOAT_EQ(roller->fX, 0.0f) << "left aligned";
    roller->fShift = 0.5f;
    Start();
    EXPECT_FLOAT_EQ(roller->fX, W - roller->fWidest) << "right aligned";
    EXPECT_FLOAT_EQ(roller->fY, roller->fCenter + roller->fRange - 2.0f) << "just inside the lower edge";

    // A band that no y on the screen opens leaves the roll at the bottom.
    for (float fCenter : {2.0f * H, -H, NAN}) {
        roller->fCenter = fCenter;
        Start();
        EXPECT_EQ(roller->fY, H) << fCenter;
    }
    roller->fCenter = 300.0f;
    for (float fRange : {0.0f, -5.0f}) {
        roller->fRange = fRange;
        Start();
        EXPECT_EQ(roller->fY, H) << fRange;
    }
    roller->fRange = 100.0f;
    roller->fCurve = 0.0f;
    Start();
    EXPECT_EQ(roller->fY, H) << "no curve";
}

TEST_F(Credits, TheRollMovesOnlyWhileRunning)
{
    ASSERT_TRUE(roller->LoadText());
    Start();
    const float y = roller->fY;
    roller->Update();
    EXPECT_EQ(roller->fY, y);
    roller->bRunning = 1;
    roller->Update();
    EXPECT_FLOAT_EQ(roller->fY, y - fFI);
}
