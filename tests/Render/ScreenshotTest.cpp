/*
 * Paints a known pattern into the window, has it saved as a PNG either by a direct call or by
 * PresentFrame, and loads the file back to compare pixels. GL counts rows from the bottom and the
 * image from the top, so the painting and the checks use opposite row orders, and a flipped or
 * shifted picture fails. The files go into a temporary folder that belongs to the fixture.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <filesystem>
#include <string>

#include "Env.h"
#include "FileLayer.h"
#include "HostFakes.h"
#include "RawImage.h"
#include "RenderFixture.h"
#include "RenderState.h"
#include "Renderer.h"
#include "Screenshot.h"
#include "StringUtil.h"
#include "TempDir.h"

namespace {

class ScreenshotTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // Constructing the object sets the global pFile, which TearDown deletes and clears.
        new CXFile("", "");
        ASSERT_NE(pFile, nullptr);
        Host.nPresents = 0;
        // Red above, blue below, one green pixel at the top-left corner.
        glEnable(GL_SCISSOR_TEST);
        Fill(0, kHeight / 2, kWidth, kHeight / 2, 1, 0, 0);
        Fill(0, 0, kWidth, kHeight / 2, 0, 0, 1);
        // Comes last because the pixel lies inside the red half, which would paint over it.
        Fill(0, kHeight - 1, 1, 1, 0, 1, 0);
        glDisable(GL_SCISSOR_TEST);
    }
    void TearDown() override
    {
        delete pFile;
        pFile = nullptr;
        RenderTest::TearDown();
    }
    static void Fill(int x, int y, int w, int h, float r, float g, float b)
    {
        glScissor(x, y, w, h);
        glClearColor(r, g, b, 0.5f); // the file is opaque whatever the alpha
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    static void ExpectTopDown(CRawImage& png)
    {
        ASSERT_EQ(png.dwWidth, (DWORD)kWidth);
        ASSERT_EQ(png.dwHeight, (DWORD)kHeight);
        ASSERT_EQ(png.dwBitsPerPixel, 32u);
        EXPECT_EQ(png.GetPixel(0, 0), Rgba(0, 255, 0, 255));
        EXPECT_EQ(png.GetPixel(1, 0), Rgba(255, 0, 0, 255));
        // Rows kHeight / 2 - 1 and kHeight / 2 lie on either side of the seam, so a shift by one
        // row is caught.
        EXPECT_EQ(png.GetPixel(kWidth - 1, kHeight / 2 - 1), Rgba(255, 0, 0, 255));
        EXPECT_EQ(png.GetPixel(0, kHeight / 2), Rgba(0, 0, 255, 255));
        EXPECT_EQ(png.GetPixel(kWidth - 1, kHeight - 1), Rgba(0, 0, 255, 255));
    }
    TempDir tmp;
};

TEST_F(ScreenshotTest, TheFirstRowIsTheTopOfTheScreenAndEveryPixelIsOpaque)
{
    std::string path = tmp.File("shots/new/frame.png");
    ASSERT_EQ(SaveScreenshot(path.c_str(), kWidth, kHeight), 1) << "the folders are made";
    CRawImage png;
    ASSERT_TRUE(png.LoadPng(path.c_str()));
    ExpectTopDown(png);
    for (DWORD y = 0; y < png.dwHeight; ++y)
        for (DWORD x = 0; x < png.dwWidth; ++x)
            ASSERT_EQ(png.GetPixel((int)x, (int)y) >> 24, 0xFFu) << x << "," << y;
}

TEST_F(ScreenshotTest, TheScreenshotKeyWritesThePresentedFrameIntoTheLocalFolder)
{
    StrCopy(OSEnv.szLocalDir, tmp.Path().c_str());
    RenderState.bScreenshot = 1;
    PresentFrame();
    // PresentFrame clears the request itself, so the second present below adds no file.
    EXPECT_EQ(RenderState.bScreenshot, 0u);
    EXPECT_EQ(Host.nPresents, 1);
    std::string found;
    for (const auto& e : std::filesystem::directory_iterator(tmp.Path()))
        found = e.path().filename().string();
    // "YYYYMMDDhhmmss__" and four hexadecimal groups.
    ASSERT_EQ(found.size(), 32u + 4u) << found;
    // The date and time take 14 characters, the underscores 2 and the four groups of four digits
    // 16, so the extension starts at 14 + 2 + 16 = 32.
    EXPECT_EQ(found.substr(14, 2), "__");
    EXPECT_EQ(found.substr(32), ".png");
    CRawImage png;
    // Path() is joined to the name directly, so it has to end in a separator.
    ASSERT_TRUE(png.LoadPng((tmp.Path() + found).c_str()));
    ExpectTopDown(png);

    // One frame, one file.
    PresentFrame();
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(tmp.Path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(ScreenshotTest, NothingIsWrittenWithoutAPathOrAnImage)
{
    EXPECT_EQ(SaveScreenshot(nullptr, kWidth, kHeight), 0);
    std::string path = tmp.File("empty.png");
    // An empty image must be refused without leaving a file behind.
    EXPECT_EQ(SaveScreenshot(path.c_str(), 0, kHeight), 0);
    EXPECT_FALSE(tmp.Exists("empty.png"));
}

} // namespace
