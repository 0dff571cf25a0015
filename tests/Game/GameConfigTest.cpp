// The tuning file: read, written back as it was read, missing keys added
// once, the "never" bonus frequency kept, and an archived file left alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "FileLayer.h"
#include "GameConfig.h"
#include "GameFixture.h"
#include "StringUtil.h"
#include "ZipFixture.h"

namespace {

// Checks how the tuning file travels from disk into the global GameCfg and back, comparing both
// the parsed values and the exact text written. Most tests put a small file into the temporary
// folder, call Open to create the file layer, then load, save and free, sometimes twice.
// DemoConfig supplies the demo data's real file for the round trip, taken from the source folder
// named by the environment or else from a relative path.
std::string DemoConfig()
{
    const char* source = getenv("KEVA_SOURCE_DIR");
    return ReadWholeFile(std::string(source ? source : "../../..") + "/TBKN/Droid/assets/Data/Res/Cfg/TBKN.cfg.txt");
}

class GameConfigTest : public GameTest {
protected:
    void SetUp() override
    {
        // The base goes first because it resets OSEnv, which would wipe the codes and height set
        // below. The app code matches the TBKN in the config's file name.
        GameTest::SetUp();
        GameCfg = tagGAMECFG();
        StrCopy(OSEnv.szAppCode, "TBKN");
        StrCopy(OSEnv.szLangCode, "en");
        OSEnv.dwHeight = 640;
    }
    void TearDown() override
    {
        // The config is freed while the file layer still exists, and the base comes last because
        // it leaves the temporary folder.
        FreeGameCfg();
        delete pFile;
        GameCfg = tagGAMECFG();
        GameTest::TearDown();
    }
    void Open(const std::string& zip = "")
    {
        // The result of new is not kept: the object is reached through the global pFile, which the
        // next line checks and TearDown deletes.
        new CXFile("", zip.empty() ? "" : tmp.File(zip).c_str());
        ASSERT_NE(pFile, nullptr);
    }
    // Load, save and free, as one run of the game does.
    void Run()
    {
        LoadGameCfg();
        SaveGameCfg();
        FreeGameCfg();
    }
    std::string Cfg() const { return tmp.Read("Data/Res/Cfg/TBKN.cfg.txt"); }
    // Moves on by one character after each hit, so overlapping matches count too: "aa" occurs
    // twice in "aaa".
    static size_t Count(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
};

TEST_F(GameConfigTest, TheDemoConfigIsWrittenBackByteForByte)
{
    const std::string demo = DemoConfig();
    ASSERT_FALSE(demo.empty());
    ASSERT_TRUE(tmp.Write("Data/Res/Cfg/TBKN.cfg.txt", demo));
    Open();
    LoadGameCfg();
    // Sample values prove the file was really parsed; the text comparison alone would also pass if
    // nothing had been read or written.
    EXPECT_EQ(GameCfg.dwM3Freq, 2);
    EXPECT_EQ(GameCfg.dwZones[1], 2);
    EXPECT_FLOAT_EQ(GameCfg.fTakeFactor, 0.85f);
    SaveGameCfg();
    EXPECT_EQ(Cfg(), demo);
}

TEST_F(GameConfigTest, MissingKeysAreAddedToTheTuningSectionOnce)
{
    // "HO" is not the last section: the text keys must still land in it.
    ASSERT_TRUE(tmp.Write("Data/Res/Cfg/TBKN.cfg.txt", "[HO]\r\ndwComboHits=4\r\n[Other]\r\nx=1\r\n"));
    Open();
    Run();
    // The second run meets the keys the first one added and must not add them again, hence a count
    // of exactly one for each below.
    Run();
    const std::string text = Cfg();
    for (const char* key : {"dwMaxBadClicks=3\r\n", "Fonts.Dialog=", "Particles.szTexName=Data/Res/Tex/Particle06\r\n",
                            "dwComboHits=4\r\n", "Colors.Dialog=", "Splash.v=", "dwZones=0,0,0,0\r\n"})
        EXPECT_EQ(Count(text, key), 1u) << key;
    // The one key present from the start serves as the anchor: added numbers go above it, added
    // texts below it. The counts above matter here, since a missing key would give npos, the
    // largest value, and pass the greater-than checks.
    const size_t kept = text.find("dwComboHits=4");
    EXPECT_LT(text.find("dwMaxBadClicks="), kept) << "numbers right after the section line";
    EXPECT_GT(text.find("dwZones="), kept) << "texts after the section's last line";
    EXPECT_GT(text.find("Splash.v="), kept);
    const size_t other = text.find("[Other]");
    ASSERT_NE(other, std::string::npos);
    EXPECT_GT(other, text.find("Fonts.Dialog=")) << "text keys stay inside [HO]";
    EXPECT_GT(other, text.find("Particles.szTexName="));
    EXPECT_EQ(text.substr(other), "[Other]\r\nx=1\r\n");
}

TEST_F(GameConfigTest, BonusFrequencyZeroMeansNeverAndStaysSo)
{
    ASSERT_TRUE(tmp.Write("Data/Res/Cfg/TBKN.cfg.txt", "[HO]\r\ndwM3Freq=0\r\n"));
    Open();
    LoadGameCfg();
    // Zero in the file becomes -1 in memory, is saved as -1 and loads as -1 again, so the meaning
    // survives repeated runs.
    EXPECT_EQ(GameCfg.dwM3Freq, -1);
    SaveGameCfg();
    FreeGameCfg();
    EXPECT_NE(Cfg().find("dwM3Freq=-1\r\n"), std::string::npos);
    LoadGameCfg();
    EXPECT_EQ(GameCfg.dwM3Freq, -1);
}

TEST_F(GameConfigTest, FontValuesWithFourFieldsKeepTheFlags)
{
    ASSERT_TRUE(tmp.Write("Data/Res/Cfg/TBKN.cfg.txt",
                          "[HO]\r\nFonts.Menu=0.1,1,0.25,Data/Res/Fnt/Big\r\nFonts.Hud=0.05,0,0,3,Data/Res/Fnt/Small\r\n"));
    // Four fields are size, outline type, thickness and name; a fifth, the flags, sits before the
    // name. Fonts.Menu has no flags field, so this 7 must outlast the load, while Fonts.Hud brings
    // its own 3.
    GameCfg.FontMenu.iFlags = 7;
    Open();
    LoadGameCfg();
    EXPECT_FLOAT_EQ(GameCfg.FontMenu.fSize, 0.1f);
    EXPECT_EQ(GameCfg.FontMenu.iOutlineType, 1);
    EXPECT_FLOAT_EQ(GameCfg.FontMenu.fOutlineThickness, 0.25f);
    EXPECT_EQ(GameCfg.FontMenu.iFlags, 7);
    EXPECT_STREQ(GameCfg.FontMenu.szName, "Data/Res/Fnt/Big");
    EXPECT_EQ(GameCfg.FontHud.iFlags, 3);
    EXPECT_STREQ(GameCfg.FontHud.szName, "Data/Res/Fnt/Small");
}

TEST_F(GameConfigTest, AFontNameLongerThanItsFieldIsCut)
{
    const std::string name(400, 'n');
    ASSERT_TRUE(tmp.Write("Data/Res/Cfg/TBKN.cfg.txt", "[HO]\r\nFonts.Menu=0.1,1,0.25,0," + name + "\r\n"));
    Open();
    LoadGameCfg();
    // Of the 400 characters 259 remain, which with the closing zero makes 260.
    EXPECT_EQ(std::string(GameCfg.FontMenu.szName), name.substr(0, 259));
}

TEST_F(GameConfigTest, AConfigFoundOnlyInTheArchiveIsNeverWritten)
{
    ASSERT_TRUE(WriteZip(tmp.File("Data.zip"), {{"Data/Res/Cfg/TBKN.cfg.txt", "[HO]\r\ndwBonusHits=9\r\n"}}));
    Open("Data.zip");
    Run();
    EXPECT_FALSE(tmp.Exists("Data/Res/Cfg/TBKN.cfg.txt"));
    // Run has already freed the config, so this also relies on freeing to leave the bonus hits in
    // place.
    EXPECT_EQ(GameCfg.dwBonusHits, 9) << "read all the same";
}

TEST_F(GameConfigTest, FreeingRestoresThePenaltiesAndAMissingKeyKeepsTheEarlierValue)
{
    ASSERT_TRUE(tmp.Write("Data/Res/Cfg/TBKN.cfg.txt", "[HO]\r\ndwComboHits=5\r\nfTimeBadClick=4.5\r\n"));
    Open();
    LoadGameCfg();
    EXPECT_FLOAT_EQ(GameCfg.fTimeBadClick, 4.5f);
    FreeGameCfg();
    // Freeing puts the penalty back from the loaded 4.5 to 10, but leaves the combo hits at 5. The
    // second file lacks that key, so the 5 is still there after loading again.
    EXPECT_FLOAT_EQ(GameCfg.fTimeBadClick, 10.0f);
    ASSERT_TRUE(tmp.Write("Data/Res/Cfg/TBKN.cfg.txt", "[HO]\r\n"));
    LoadGameCfg();
    EXPECT_EQ(GameCfg.dwComboHits, 5);
}

} // namespace
