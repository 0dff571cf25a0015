// The sky: its settings, the sun or moon sprite, the turning dome and the
// water texture slots; billboards cut from sprite sheets.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "Actor.h"
#include "CameraSet.h"
#include "Env.h"
#include "FrameFactor.h"
#include "IniFile.h"
#include "Memory.h"
#include "RawImage.h"
#include "RenderMatrices.h"
#include "SceneFixture.h"
#include "ShaderPrograms.h"
#include "FileLayer.h"
#include "ScreenRect.h"
#include "Sky.h"

namespace {

// A texture of cols x rows cells of 4 x 4 pixels, cell (c, r) coloured CellColour(c, r).
uint32_t CellColour(int c, int r) { return 0xFF000000u | (uint32_t)(40 + 60 * c) | (uint32_t)(80 + 120 * r) << 8; }

// Each cell has its own colour, so one pixel tells which cell was drawn: cell (1, 1) has red 100
// and green 200. Only columns 0 to 3 and rows 0 to 1 fit; a further one would overflow its byte
// into the next channel.
bool WriteSheet(const std::string& path, int cols, int rows)
{
    CRawImage image;
    image.dwWidth = cols * 4;
    image.dwHeight = rows * 4;
    image.dwBitsPerPixel = 32;
    image.dwSize = image.dwWidth * image.dwHeight * 4;
    image.pPixels = static_cast<BYTE*>(AllocMemory(image.dwSize));
    for (DWORD y = 0; y < image.dwHeight; ++y)
        for (DWORD x = 0; x < image.dwWidth; ++x) {
            uint32_t c = CellColour((int)x / 4, (int)y / 4);
            std::memcpy(image.pPixels + (y * image.dwWidth + x) * 4, &c, 4);
        }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    return image.SavePng(path.c_str());
}

} // namespace

// Runs each test in a temporary "root" folder with a fresh scene ini, because the sky reads its
// settings from pSceneIni and finds its files by relative path.
class SkyTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(tmp.MakeDir("root"));
        cwd = std::make_unique<ScopedCurrentDir>(tmp.File("root"));
        pSceneIni = new CIniFile;
    }
    void TearDown() override
    {
        delete pSceneIni;
        pSceneIni = nullptr;
        cwd.reset();
        SceneTest::TearDown();
    }
    // The assertion returns only from this helper; the calling test carries on after a failed
    // parse.
    void Settings(const std::string& text) { ASSERT_TRUE(pSceneIni->Parse(text.c_str(), (DWORD)text.size())); }
    void WriteTex(const std::string& rel, uint32_t colour = kWall) const
    {
        std::filesystem::create_directories(std::filesystem::path(tmp.File("root/" + rel)).parent_path());
        EXPECT_TRUE(WriteSolidPng(tmp.File("root/" + rel), colour));
    }
    // Looks at every second pixel in both directions, so the result is about a quarter of the lit
    // area. Lit means anything other than the opaque black that Clear leaves.
    int LitPixels() const
    {
        int n = 0;
        for (int y = 0; y < kHeight; y += 2)
            for (int x = 0; x < kWidth; x += 2)
                n += gl->ReadPixel(x, y) != 0xFF000000u;
        return n;
    }
    std::unique_ptr<ScopedCurrentDir> cwd;
};

TEST_F(SkyTest, FrameFiveOfAFourByTwoSheetIsColumnOneRowOne)
{
    ASSERT_TRUE(WriteSheet(tmp.File("root/sheet.png"), 4, 2));
    CBillboard b("sheet.png", 4, 2, 0);
    ASSERT_NE(b.pTexture, nullptr);
    EXPECT_EQ(b.nFrames, 8);
    // Frames count along the rows: 5 % 4 = column 1 and 5 / 4 = row 1. Frame 2 below is column 2
    // of row 0.
    b.iFrame = 5;
    b.vPosition = {32, 32, 0, 1};
    b.fWidth = b.fHeight = 40;
    Begin2DScreen();
    b.DrawScreen(0xFFFFFFFF, 0);
    EXPECT_EQ(Centre(), CellColour(1, 1));
    Clear();
    b.iFrame = 2;
    b.DrawScreen(0xFFFFFFFF, 1);
    EXPECT_EQ(Centre(), CellColour(2, 0));
}

TEST_F(SkyTest, BillboardsCountEmptySheetsAsOneCellAndShareTexturesSafely)
{
    ASSERT_TRUE(WriteSheet(tmp.File("root/sheet.png"), 1, 1));
    CBillboard a;
    // Zero and negative cell counts both become 1, which keeps the inverse sizes finite.
    ASSERT_TRUE(a.Load("sheet.png", 0, -3, 0));
    EXPECT_EQ(a.nColumns, 1);
    EXPECT_EQ(a.nFrames, 1);
    EXPECT_EQ(a.fInvRows, 1.0f);
    // A frame beyond the single cell must still draw without a fault.
    a.iFrame = 3;
    a.vPosition = {32, 32, 0, 1};
    a.fWidth = a.fHeight = 20;
    Begin2DScreen();
    a.DrawScreen(0xFFFFFFFF, 0); // no division by zero
    const int refs = a.pTexture->nRefCount;
    {
        // The inner scope destroys b, and its reference must then be given back, which the count
        // after the block confirms.
        CBillboard b;
        b.CopyFrom(&a);
        EXPECT_EQ(b.pTexture, a.pTexture);
        EXPECT_EQ(a.pTexture->nRefCount, refs + 1) << "the copy holds its own reference";
        b.CopyFrom(&a);
        EXPECT_EQ(a.pTexture->nRefCount, refs + 1) << "and gives up its old one";
    }
    EXPECT_EQ(a.pTexture->nRefCount, refs);
    // Copying from null drops the texture and puts the billboard back to its defaults, width 1
    // among them.
    a.CopyFrom(nullptr);
    EXPECT_EQ(a.pTexture, nullptr);
    EXPECT_EQ(a.fWidth, 1.0f);
}

TEST_F(SkyTest, APartialBillboardKeepsTheBottomOfItsCell)
{
    ASSERT_TRUE(WriteSheet(tmp.File("root/sheet.png"), 1, 2));
    // The sheet has two coloured rows but is loaded as one cell, so the colour shows which part of
    // the cell survived.
    CBillboard b("sheet.png", 1, 1, 0);
    b.vPosition = {32, 32, 0, 1};
    b.fWidth = b.fHeight = 40;
    Begin2DScreen();
    // Half of 40 wide gives x from 22 to 42, and a quarter of 40 high gives the strip from y = 42
    // to 52. Of the pixels read, (32, 49) lies inside, y = 30 is above the strip and x = 19 is
    // left of it. ReadPixel counts y from the bottom, hence 64 - y.
    b.DrawPartial(0xFFFFFFFF, 0.5f, 0.25f);
    // Screen y down: the kept quarter is the bottom strip, the sheet's last row.
    EXPECT_EQ(gl->ReadPixel(32, 64 - 49), CellColour(0, 1));
    EXPECT_EQ(gl->ReadPixel(32, 64 - 30), 0xFF000000u) << "the top three quarters are cut";
    EXPECT_EQ(gl->ReadPixel(19, 64 - 49), 0xFF000000u) << "half the width, centred";
}

TEST_F(SkyTest, ASpriteBehindTheCameraIsNotDrawn)
{
    ASSERT_TRUE(WriteSheet(tmp.File("root/sheet.png"), 1, 1));
    CBillboard b("sheet.png", 1, 1, 0);
    tagMATRIX P, V;
    MakePerspective(P, 0.1f, 100, 1.0f, 1.0f);
    SetIdentityMatrix(V);
    SetViewMatrix(V);
    SetProjectionMatrix(P);
    b.fWidth = b.fHeight = 1;
    SetScreenRect(kWidth / 2.0f, kHeight / 2.0f, (float)kWidth, (float)kHeight, 1);
    SetCurrentProgram(&prog);
    // The engine's projection looks along +z.
    b.vPosition = {0, 0, 2, 1};
    b.Draw(0xFFFFFFFF, 0);
    EXPECT_GT(LitPixels(), 20) << "in front";
    Clear();
    // A point behind the eye has a negative w, and the division by it could still put the sprite
    // in mid-screen, so it has to be rejected before that.
    b.vPosition = {0, 0, -2, 1};
    b.Draw(0xFFFFFFFF, 0);
    EXPECT_EQ(LitPixels(), 0) << "behind";
}

TEST_F(SkyTest, SunTwoPicksTheSunOnAboutThreeLoadsOfFour)
{
    Settings("[Globals]\nSun=2\n");
    CSky sky;
    int suns = 0;
    // A fixed seed makes the count repeatable. Three in four of 400 is 300, and the bounds leave
    // 40 on either side.
    SeedRandom(1234);
    for (int i = 0; i < 400; ++i) {
        ASSERT_EQ(sky.Load(), 1);
        // Comparing the two null tests with != is an exclusive or: exactly one sprite may exist.
        EXPECT_NE(sky.pSun == nullptr, sky.pMoon == nullptr) << "only the one chosen is made";
        suns += sky.bSun;
    }
    sky.Unload();
    EXPECT_GT(suns, 260);
    EXPECT_LT(suns, 340);
    Settings("[Globals]\nSun=0\n");
    sky.Load();
    EXPECT_EQ(sky.bSun, 0);
    sky.Unload();
}

TEST_F(SkyTest, TheSunTextureIsFoundWhateverItsExtensionAndCase)
{
    WriteTex("Data/Res/Tex/sun.png");
    Settings("[Globals]\nSun=1\n");
    CSky sky;
    sky.Load();
    ASSERT_NE(sky.pSun, nullptr);
    EXPECT_NE(sky.pSun->pTexture, nullptr);
    sky.Load(); // a loaded sky is unloaded first
    sky.Unload();
    EXPECT_EQ(sky.pSun, nullptr);
}

TEST_F(SkyTest, WaterSlotsKeepTheirPlacesAndFallBackToTheSharedFolder)
{
    WriteTex("Data/Lvl/GFX/tex/water01.png");
    WriteTex("Data/Res/Tex/water02.png", kGold);
    WriteTex("Data/Res/Tex/water04.png", kWater);
    // The folder is given in lower case while the files lie under Data/Lvl, so the lookup must
    // ignore case. The first texture is in the level's folder; the other two exist only in the
    // shared one.
    Settings("[Globals]\nDataDir=data/lvl/\n");
    CSky sky;
    sky.LoadWaterTextures();
    // The count is of textures found, not of the highest slot: slot 3 is filled although the count
    // is 3. A loop over the slots must therefore not stop at nWaterTextures.
    EXPECT_EQ(sky.nWaterTextures, 3);
    EXPECT_NE(sky.pWaterTextures[0], nullptr);
    EXPECT_NE(sky.pWaterTextures[1], nullptr);
    EXPECT_EQ(sky.pWaterTextures[2], nullptr) << "a gap stays a gap";
    EXPECT_NE(sky.pWaterTextures[3], nullptr);
    sky.ReleaseWaterTextures();
    // With nothing loaded the count is 1, not 0, so code using it must still check the slot for
    // null.
    EXPECT_EQ(sky.nWaterTextures, 1);
    EXPECT_EQ(sky.pWaterTextures[0], nullptr);
    std::filesystem::remove_all(tmp.File("root/data"));
    std::filesystem::remove_all(tmp.File("root/Data"));
    // Found paths are cached, so the cache is emptied after the folders go; the next load then
    // looks at the disk again.
    FlushPathCache();
    sky.LoadWaterTextures();
    EXPECT_EQ(sky.nWaterTextures, 1) << "none found: still one";
    sky.Unload();
}

TEST_F(SkyTest, TheDomeTurnsInPlayAndItsAngleWraps)
{
    ASSERT_TRUE(tmp.MakeDir("root/data/sky/msh"));
    ASSERT_TRUE(meshwriter::WriteFile(tmp.File("root/data/sky/msh/dome.m3s"), meshwriter::WriteM3s(meshwriter::Cube())));
    Settings("[Globals]\nSky=dome.m3s\nSpace=dome.m3s\nSun=1\n");
    // This set is local, so the globals pointing to it are cleared at the end, after the sky has
    // been unloaded.
    CCameraSet cameras;
    pCameraSet = &cameras;
    pCamera = &cameras.Cameras[0];
    pCamera->fNear = 1;
    pCamera->fFar = 1000;
    pCamera->fFov = 1;
    pCamera->vEye = {0, 0, 0, 1};
    pCamera->vTarget = {0, 0, -1, 1};
    pCamera->vUp = {0, 1, 0, 1};
    CSky sky;
    ASSERT_EQ(sky.Load(), 1);
    ASSERT_NE(sky.pSkyActor, nullptr);
    ASSERT_NE(sky.pSpace, nullptr);
    const DWORD state = OSEnv.dwState;
    const float fi = fFI;
    fFI = 1;
    OSEnv.dwState = 17;
    // Starts 0.0005 short of a full turn. One step at frame factor 1 is 0.001, so the wrapped
    // angle is 0.0005.
    fSkyAngle = 6.2831855f - 0.0005f;
    cameras.ApplyCamera();
    const tagCAMERA before = cameras.Cameras[0];
    sky.Render();
    EXPECT_NEAR(fSkyAngle, 0.0005f, 1e-5f) << "wrapped";
    EXPECT_EQ(std::memcmp(&before, &cameras.Cameras[0], sizeof(before)), 0) << "camera given back";
    EXPECT_EQ(sky.pSkyActor->fScale, 180000.0f);
    // The angle moves only in the first call, with state 17 and camera mode 0. Changing either one
    // holds it still, though the dome is still rendered.
    OSEnv.dwState = 5;
    sky.Render();
    EXPECT_NEAR(fSkyAngle, 0.0005f, 1e-5f) << "still outside play";
    OSEnv.dwState = 17;
    cameras.iCameraMode = 1;
    sky.Render();
    EXPECT_NEAR(fSkyAngle, 0.0005f, 1e-5f) << "still under manual camera control";
    // State, frame factor and angle are globals that outlive the test, so they are put back.
    OSEnv.dwState = state;
    fFI = fi;
    fSkyAngle = 0;
    sky.Unload();
    pCamera = nullptr;
    pCameraSet = nullptr;
}
