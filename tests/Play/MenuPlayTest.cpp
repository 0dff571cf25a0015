// The demo menu and how-to layouts drawn on the whole engine: a button's
// pressed look while the mouse is down on it, and the how-to pages (a
// picture page, and the page that shows its body text instead).
#include "Env.h"
#include "Input.h"
#include "Menu2D.h"
#include "PlayFixture.h"
#include "StringUtil.h"

namespace {

class MenuPlay : public PlayTest {
protected:
    // The tests load their own menu scenes in place of the game's.
    void SetUp() override
    {
        PlayTest::SetUp();
        delete pMenu;
        pMenu = nullptr;
        delete pHowTo;
        pHowTo = nullptr;
    }
    void TearDown() override
    {
        delete pMenu;
        pMenu = nullptr;
        delete pHowTo;
        pHowTo = nullptr;
        PlayTest::TearDown();
    }

    static CMenu2D* Shown() { return pHowTo ? pHowTo : pMenu; }
    static void MenuUpdate()
    {
        if (Shown())
            Shown()->Update();
    }
    static void MenuRender()
    {
        BeginFrame(0);
        BeginScene();
        if (Shown())
            Shown()->Render();
        EndScene();
        PresentFrame();
    }

    template <typename T> T* LoadMenu(const char* szName)
    {
        // In place of the menu scenes the game's start made.
        delete pMenu;
        pMenu = nullptr;
        delete pHowTo;
        pHowTo = nullptr;
        char szPath[260];
        StrCopy(szPath, szName);
        EXPECT_TRUE(FindLayout(szPath)) << szName;
        T* p = new T;
        BeginVirtualScreen();
        EXPECT_TRUE(p->Load(SCENE_MENU, szPath, szName));
        p->Start();
        EndVirtualScreen();
        OSEnv.pfnUpdate = MenuUpdate;
        OSEnv.pfnRender = MenuRender;
        return p;
    }

    DWORD PixelAt(const CRawImage& img, int x, int y) const { return img.GetPixel(x + VirtualScreen.iOffsetX, y); }
    static int R(DWORD c) { return (int)(c & 0xFF); }
    static int G(DWORD c) { return (int)(c >> 8 & 0xFF); }
    static int B(DWORD c) { return (int)(c >> 16 & 0xFF); }
};

TEST_F(MenuPlay, TheMainMenusPlayButtonShowsItsPressedLookWhileHeld)
{
    pMenu = LoadMenu<CMenu2D>("MenuMainPC");
    Passes(20);
    CRawImage up, down;
    Screenshot(up);
    // Left part of the play button (448..688, 200..264), clear of its label:
    // the normal plate's blue is 80, the pressed one's 150.
    EXPECT_NEAR(B(PixelAt(up, 462, 232)), 80, 16);
    const int cx = 568 + VirtualScreen.iOffsetX, cy = 232 + VirtualScreen.iOffsetY;
    Send(WM_MOUSEMOVE, 0, At(cx, cy));
    Send(WM_LBUTTONDOWN, 1, At(cx, cy));
    Passes(2);
    Screenshot(down);
    EXPECT_NEAR(B(PixelAt(down, 462, 232)), 150, 16) << "the pressed look";
    Send(WM_LBUTTONUP, 0, At(cx, cy));
    Passes(2);
    ASSERT_STREQ(pMenu->pElements[3].szName, "mm_play1");
    EXPECT_EQ(pMenu->pElements[3].bFound, 1u) << "the pressed look hidden again";
    EXPECT_EQ(pMenu->pElements[2].bFound, 0u);
}

TEST_F(MenuPlay, HowToPagesShowTheirPictureOrTheirBodyText)
{
    pHowTo = LoadMenu<CHowTo>("HowToPC");
    ASSERT_EQ(pHowTo->nPages, 5u);
    pHowTo->dwPage = 4; // the bonus page: the layout's first picture
    Passes(20);
    CRawImage picture, body;
    Screenshot(picture);
    // The pages (268..868, 170..470) over the dark backdrop.
    const DWORD p = PixelAt(picture, 300, 440);
    EXPECT_GT(R(p), 200) << "the page picture's cream";
    EXPECT_GT(G(p), 180);
    pHowTo->dwPage = 2; // the page with a body text
    Passes(2);
    Screenshot(body);
    const DWORD q = PixelAt(body, 300, 440);
    EXPECT_LT(R(q), 100) << "no picture where the body text is shown";
    int nLight = 0;
    for (int y = 170; y < 300; ++y)
        for (int x = 300; x < 840; ++x)
            nLight += G(PixelAt(body, x, y)) > 150 ? 1 : 0;
    EXPECT_GT(nLight, 50) << "the body text at the page's top";
}

} // namespace
