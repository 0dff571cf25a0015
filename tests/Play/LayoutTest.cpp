// Scene layouts read from small fixture trees (8 x 8 PNGs): the special
// words, plane markers, missing images, element counts, the device folder
// tried first, item names and the two warnings.
#include <string>
#include <vector>

#include "Env.h"
#include "IniFile.h"
#include "PlayFixture.h"
#include "Texture.h"

namespace {

// Writes a layout file and its images into a temporary folder, loads it through pLevel and
// compares the elements that come out with the lines that went in. Tree builds the folder from
// lines made by Line, and Load reads it inside a virtual screen. The tests share the one pLevel,
// so a further Load within a test replaces what the one before it read.
class Layouts : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        png = WhitePng();
        ASSERT_FALSE(png.empty());
    }

    // A layout folder with one image per key (unless listed as missing) and
    // the lines as given.
    std::string Tree(const std::string& dir, const std::string& lines, const std::vector<std::string>& keys,
                     const std::vector<std::string>& missing = {})
    {
        // A key listed as missing loses both its images, yet its line stays in Level.ini. That is
        // how a test gets a line without a picture.
        for (const std::string& k : keys) {
            bool bMissing = false;
            for (const std::string& m : missing)
                bMissing |= m == k;
            if (!bMissing) {
                EXPECT_TRUE(tmp.Write(dir + "/" + k + ".png", png));
                EXPECT_TRUE(tmp.Write(dir + "/" + k + "_b.png", png));
            }
        }
        EXPECT_TRUE(tmp.Write(dir + "/Level.ini", "[Level]\r\n" + lines));
        return tmp.File(dir + "/Level.ini");
    }

    // The key also serves as the name, the last of the twelve fields; the ninth is the static
    // flag. Key k with the rect "1, 2, 3, 4" gives "k=1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, k".
    static std::string Line(const std::string& key, const std::string& rect, int bStatic = 0)
    {
        return key + "=" + rect + ", 0, 0, 0, 0, " + std::to_string(bStatic) + ", 0, 0, " + key + "\r\n";
    }

    int Load(DWORD dwKind, const std::string& path)
    {
        BeginVirtualScreen();
        int r = pLevel->Load(dwKind, path.c_str(), "test");
        EndVirtualScreen();
        return r;
    }

    std::string png;
};

TEST_F(Layouts, WordsMarkersAndMissingImages)
{
    // NumFiles says 9, there are 8 lines, and the lighting line yields no element, which leaves 7.
    // The order of the lines matters: the 3plane marker puts itself and what follows on the
    // parallax plane until the 2plane marker ends it, so far_tree is on that plane and red_apple
    // is not.
    const std::string lines = "NumFiles=9\r\n" + Line("a_bkgd", "0, 0, 1136, 640") +
                              Line("a_00_lighting", "0, 0, 10, 10") + Line("a_00_darken", "0, 300, 1136, 640") +
                              Line("a_00_dummy_3plane", "0, 0, 0, 0") + Line("a_01_far_tree", "200, 50, 300, 150") +
                              Line("a_00_dummy_2plane", "0, 0, 0, 0", 1) + Line("a_02_red_apple", "400, 50, 460, 110") +
                              Line("a_03_lost_ring", "500, 50, 560, 110");
    const std::string path =
        Tree("words", lines,
             {"a_bkgd", "a_00_lighting", "a_00_darken", "a_01_far_tree", "a_02_red_apple", "a_03_lost_ring"},
             {"a_03_lost_ring"});
    ASSERT_TRUE(Load(SCENE_PICTURES, path));
    ASSERT_EQ(pLevel->nElements, 7u) << "the lighting line is dropped";
    const tagELEMENT* e = pLevel->pElements;
    // bStatic is what the loader decides, not just what the line says: darken, far_tree and
    // lost_ring are written with 0 and still come out static. The plane scale is the inverse of
    // the parallax, 1 / 0.75 or about 1.33.
    struct {
        const char* szDisplay;
        DWORD bStatic, bNotDrawn, dwPlaneMode;
        float fParallax, fScale, fAlpha;
        bool bImage, bShape;
    } const expected[] = {
        {"bkgd", 1, 0, PLANE_NORMAL, 1, 1, 1, true, false},
        {"darken", 1, 0, PLANE_DARKEN, 1, 1, 0.55f, true, true},
        {"dummy 3plane", 1, 1, PLANE_PARALLAX, 0.75f, 1 / 0.75f, 1, false, false},
        {"far tree", 1, 0, PLANE_PARALLAX, 0.75f, 1 / 0.75f, 1, true, true},
        {"dummy 2plane", 1, 1, PLANE_NORMAL, 1, 1, 1, false, false},
        {"red apple", 0, 0, PLANE_NORMAL, 1, 1, 1, true, true},
        {"lost ring", 1, 0, PLANE_MISSING, 1, 1, 1, false, false},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& x = expected[i];
        SCOPED_TRACE(x.szDisplay);
        EXPECT_STREQ(e[i].szDisplayName, x.szDisplay);
        EXPECT_EQ(e[i].bStatic, x.bStatic);
        EXPECT_EQ(e[i].bNotDrawn, x.bNotDrawn);
        EXPECT_EQ(e[i].dwPlaneMode, x.dwPlaneMode);
        EXPECT_FLOAT_EQ(e[i].fParallax, x.fParallax);
        EXPECT_FLOAT_EQ(e[i].fPlaneScale, x.fScale);
        EXPECT_FLOAT_EQ(e[i].fPlaneAlpha, x.fAlpha);
        EXPECT_EQ(e[i].pImage != nullptr, x.bImage);
        EXPECT_EQ(e[i].pShape != nullptr, x.bShape) << "outlines for what was findable when read";
    }
    EXPECT_FLOAT_EQ(e[5].fU, 1.0f);
    EXPECT_EQ(e[5].rcHit.right, 460);
}

TEST_F(Layouts, AnImagePathTooLongIsMissingAndALongNameIsCut)
{
    // Key and name fit their fields; folder and key together do not fit a path.
    const std::string key = "l_01_" + std::string(250, 'k');
    const std::string name = "l_02_" + std::string(400, 'n');
    // Line would use the key as the name too, so the third line is written out by hand: a short
    // key that has an image, and a name of 405 characters of which the first 259 are kept.
    const std::string lines = "NumFiles=3\r\n" + Line("l_bkgd", "0, 0, 1136, 640") + Line(key, "300, 100, 360, 160") +
                              "l_02_ring=400, 100, 460, 160, 0, 0, 0, 0, 0, 0, 0, " + name + "\r\n";
    ASSERT_TRUE(Load(SCENE_WORDS, Tree("long", lines, {"l_bkgd", "l_02_ring"})));
    ASSERT_EQ(pLevel->nElements, 3u);
    const tagELEMENT* e = pLevel->pElements;
    // A line whose image path does not fit still gives an element, static and marked
    // PLANE_MISSING, just like one whose file is absent.
    EXPECT_EQ(e[1].pImage, nullptr);
    EXPECT_EQ(e[1].bStatic, 1u);
    EXPECT_EQ(e[1].dwPlaneMode, (DWORD)PLANE_MISSING);
    EXPECT_NE(e[2].pImage, nullptr) << "the image is named by the key";
    EXPECT_EQ(std::string(e[2].szName), name.substr(0, 259));
}

TEST_F(Layouts, ElementCounts)
{
    const std::string two = Line("c_bkgd", "0, 0, 1136, 640") + Line("c_01_cup", "300, 100, 360, 160");
    // The count is an upper limit: 1 stops after the background, while 5 and 1000000000 both end
    // at the 2 lines there are. Zero, a negative count or no count fails the load. The cases for 0
    // and -3 come right after a load that worked, so they also show that no elements of the
    // earlier level stay behind.
    struct {
        const char* szCount;
        bool bPutFirst;
        int iResult;
        DWORD nElements;
    } const cases[] = {
        {"NumFiles=1\r\n", true, 1, 1},          {"NumFiles=5\r\n", true, 1, 2},
        {"NumFiles=5\r\n", false, 1, 2},         {"NumFiles=0\r\n", true, 0, 0},
        {"NumFiles=1000000000\r\n", true, 1, 2}, {"NumFiles=-3\r\n", true, 0, 0},
        {"", true, 0, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.szCount) + (c.bPutFirst ? " first" : " last"));
        const std::string dir = "count" + std::to_string(n++);
        const std::string path =
            Tree(dir, c.bPutFirst ? c.szCount + two : two + c.szCount, {"c_bkgd", "c_01_cup"});
        EXPECT_EQ(Load(SCENE_WORDS, path), c.iResult);
        EXPECT_EQ(pLevel->nElements, c.nElements);
        EXPECT_EQ(pLevel->pElements == nullptr, c.nElements == 0);
    }
    EXPECT_EQ(Load(SCENE_WORDS, tmp.File("nowhere/Level.ini")), 0) << "no file";
}

TEST_F(Layouts, TheDeviceFolderIsTriedFirst)
{
    char szName[260] = "H01";
    ASSERT_TRUE(FindLayout(szName));
    EXPECT_STREQ(szName, "Data/H01/0640/Level.ini");
    StrCopy(szDeviceRoot, tmp.File("sdcard/").c_str());
    // The device layout lists no items, since FindLayout is asked only where the file is.
    ASSERT_TRUE(tmp.Write("sdcard/Data/H01/0640/Level.ini", "[Level]\r\n"));
    // FindLayout wrote the path it found over the name, so the name has to be set again before the
    // next call.
    StrCopy(szName, "H01");
    ASSERT_TRUE(FindLayout(szName));
    EXPECT_EQ(std::string(szName), tmp.File("sdcard/Data/H01/0640/Level.ini"));
    StrCopy(szName, "H99");
    EXPECT_FALSE(FindLayout(szName));
    EXPECT_STREQ(szName, "H99") << "left as it was";
}

TEST_F(Layouts, WordItemsAreNamedFromTheNamesTableOrTitleCased)
{
    // The same file is loaded as two kinds. Both drop the leading "n_01_" and turn underscores
    // into spaces; as words the result is then looked up or title-cased, as pictures it stays in
    // lower case.
    const std::string path = Tree("names",
                                  "NumFiles=3\r\n" + Line("n_bkgd", "0, 0, 1136, 640") +
                                      Line("n_01_blue_cup", "300, 100, 360, 160") +
                                      Line("n_02_red_apple", "400, 100, 460, 160"),
                                  {"n_bkgd", "n_01_blue_cup", "n_02_red_apple"});
    ASSERT_TRUE(Load(SCENE_WORDS, path));
    EXPECT_STREQ(pLevel->pElements[1].szDisplayName, "Blue Teacup") << "the demo Names table";
    EXPECT_STREQ(pLevel->pElements[2].szDisplayName, "Red Apple");
    ASSERT_TRUE(Load(SCENE_PICTURES, path));
    EXPECT_STREQ(pLevel->pElements[1].szDisplayName, "blue cup") << "only words are translated";
}

TEST_F(Layouts, WarningsForTheSafeFrameAndForTinyItems)
{
    // 1/40 of the screen is 28 x 16 pixels: both sides must be below it.
    const std::string path = Tree("warn",
                                  "NumFiles=5\r\n" + Line("w_bkgd", "0, 0, 1136, 640") +
                                      Line("w_01_edge", "100, 100, 200, 200") + Line("w_02_tiny", "300, 100, 327, 115") +
                                      Line("w_03_thin", "400, 100, 427, 140") + Line("w_04_fine", "500, 100, 560, 160"),
                                  {"w_bkgd", "w_01_edge", "w_02_tiny", "w_03_thin", "w_04_fine"});
    for (DWORD dwKind : {SCENE_WORDS, SCENE_DIFFERENCES}) {
        ASSERT_TRUE(Load(dwKind, path));
        const tagELEMENT* e = pLevel->pElements;
        // A spot-the-difference scene gets neither warning, so the same file has to give 0
        // throughout.
        const bool bChecked = dwKind != SCENE_DIFFERENCES;
        EXPECT_EQ(e[1].dwWarnings, bChecked ? (DWORD)ELEMW_NOT_SAFE : 0u);
        EXPECT_EQ(e[2].dwWarnings, bChecked ? (DWORD)ELEMW_SMALL : 0u);
        EXPECT_EQ(e[3].dwWarnings, 0u);
        EXPECT_EQ(e[4].dwWarnings, 0u);
    }
}

TEST_F(Layouts, LoadingTwiceAndUnloadingTwiceKeepsNoTexture)
{
    // The baseline is whatever the engine holds already, so the counts are compared with it and
    // not with zero.
    const int nBefore = GetTextureCount();
    char szPath[260] = "H02";
    ASSERT_TRUE(FindLayout(szPath));
    ASSERT_TRUE(Load(SCENE_PICTURES, szPath));
    const int nLoaded = GetTextureCount();
    EXPECT_GT(nLoaded, nBefore);
    // Loading over a loaded level has to release the old textures, or the count would grow past
    // nLoaded.
    ASSERT_TRUE(Load(SCENE_PICTURES, szPath));
    EXPECT_EQ(GetTextureCount(), nLoaded);
    pLevel->Unload();
    // The second call finds nothing left to free. Releasing the textures again could take the
    // count below nBefore.
    pLevel->Unload();
    EXPECT_EQ(GetTextureCount(), nBefore);
    EXPECT_EQ(pLevel->pElements, nullptr);
    EXPECT_EQ(pLevel->nMaxItems, 12u);
}

} // namespace
