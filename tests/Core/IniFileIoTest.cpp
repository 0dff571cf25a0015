/*
 * Checks how a CIniFile table travels to disk and back, as plain text and enciphered, by comparing
 * the exact bytes of files in a temporary folder. The fixture installs a file layer and clears the
 * plain-table flag for each test, then puts the flag word back, since both are global state.
 * Enciphered files are also read by the openssl tool, so the format is checked against a second
 * implementation and not just against the class's own loader.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Env.h"
#include "FileLayer.h"
#include "HexText.h"
#include "IniFile.h"
#include "Md5.h"
#include "TempDir.h"

namespace {
const char kPass[] = "0123456789ABCDEF01234567";

// A file layer over absolute paths in a temporary folder, plain-table flag off.
class IniFileIo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(tmp.Path().empty());
        dwSavedDip = OSEnv.dwDipSwitch;
        OSEnv.dwDipSwitch &= ~DIPSW_PLAIN_INI;
        // The pointer is not kept here: TearDown deletes the object through the global pFile, so
        // the fixture relies on the constructor registering it there.
        ASSERT_NE(new CXFile("", ""), nullptr);
    }

    void TearDown() override
    {
        delete pFile;
        OSEnv.dwDipSwitch = dwSavedDip;
    }

    std::string Path(const char* szName) const { return tmp.File(szName); }

    // The size is passed along, so zero bytes inside the text reach the parser. A failed ASSERT
    // leaves only this helper; the calling test runs on with whatever the table holds.
    static void Parse(CIniFile& ini, const std::string& text)
    {
        ASSERT_EQ(ini.Parse(text.data(), (DWORD)text.size()), 1);
    }

    // Files left in the folder: a save must leave only its target.
    size_t FileCount() const
    {
        size_t n = 0;
        for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(tmp.Path()))
            ++n;
        return n;
    }

    TempDir tmp;
    DWORD dwSavedDip = 0;
};

// Deciphers with the openssl tool: key MD5(pass phrase), vector MD5(key).
std::string OpensslDecipher(const std::string& in, const std::string& out, const char* szPass)
{
    // The key is the digest of the phrase and the vector is the digest of the 16 raw key bytes,
    // not of their hex text. With -nopad the tool keeps the zero fill in its output, so callers
    // must expect it.
    CMD5 key(szPass);
    CMD5 iv;
    iv.Update(key.GetDigest(), 16);
    iv.Final();
    std::string cmd = "openssl enc -d -aes-128-cbc -nopad -K " + HexText(key.GetDigest(), 16) + " -iv " +
                      HexText(iv.GetDigest(), 16) + " -in '" + in + "' -out '" + out + "'";
    // The marker text equals no expected plain text, so a machine without the openssl tool fails
    // the test instead of passing it unnoticed.
    if (std::system(cmd.c_str()) != 0)
        return "<openssl failed>";
    return ReadWholeFile(out);
}

// A table whose saved text is exactly n bytes: "[S]\n" and one "k=..." line.
std::string TextOfLength(size_t n)
{
    // The fixed parts take 4 + 2 + 1 = 7 bytes, so n = 33 gives a value of 26 characters. n must
    // be at least 7, or the unsigned subtraction wraps.
    return "[S]\nk=" + std::string(n - 7, 'v') + "\n";
}
} // namespace

TEST_F(IniFileIo, SaveWritesCrLfLinesWithOneEmptyLineBetweenSections)
{
    // An empty line goes before each section line except one that opens the file. In the third
    // case the leading line ends parse to one empty line; that line and the separator before [A]
    // give the two line ends expected. "[x " is no section line and gets no separator.
    struct Case {
        std::string text;
        std::string saved;
    } cases[] = {
        {"[A]\r\nx=1\r\n\r\n\r\n[B]\r\ny=2\r\n", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"},
        {"\xEF\xBB\xBF[A]\nk=v\n", "[A]\r\nk=v\r\n"}, // no mark is written back
        {"\n\n[A]\nk\n[B]\n[C]", "\r\n\r\n[A]\r\nk\r\n\r\n[B]\r\n\r\n[C]\r\n"},
        {"free=1\n[x \n", "free=1\r\n[x \r\n"},
        // Long lines go out as they came in.
        {"[A]\nk=" + std::string(9000, 'v') + "\n", "[A]\r\nk=" + std::string(9000, 'v') + "\r\n"},
    };
    for (const Case& c : cases) {
        CIniFile ini;
        Parse(ini, c.text);
        ASSERT_EQ(ini.Save(Path("t.ini").c_str()), 1);
        EXPECT_EQ(tmp.Read("t.ini"), c.saved);
        CIniFile again;
        ASSERT_EQ(again.Load(Path("t.ini").c_str()), 1);
        ASSERT_EQ(again.Save(Path("t.ini").c_str()), 1);
        EXPECT_EQ(tmp.Read("t.ini"), c.saved) << "a second round changes nothing";
    }
    EXPECT_EQ(FileCount(), 1u);
}

TEST_F(IniFileIo, EmptyTableOrUnwritablePathSavesNothing)
{
    CIniFile empty;
    EXPECT_EQ(empty.Save(Path("none.ini").c_str()), 0);
    EXPECT_EQ(empty.SaveEncrypted(Path("none.sav").c_str(), kPass), 0);
    EXPECT_FALSE(tmp.Exists("none.ini"));
    EXPECT_FALSE(tmp.Exists("none.sav"));

    // A folder already sitting at the target name makes the final write fail.
    ASSERT_TRUE(tmp.MakeDir("folder"));
    CIniFile ini;
    Parse(ini, "[S]\nk=v\n");
    EXPECT_EQ(ini.Save(Path("folder").c_str()), 0);
    EXPECT_EQ(ini.SaveEncrypted(Path("folder").c_str(), kPass), 0);
}

TEST_F(IniFileIo, LoadRefusesMissingEmptyAndUtf16Files)
{
    ASSERT_TRUE(tmp.Write("empty.ini", ""));
    ASSERT_TRUE(tmp.Write("wide.ini", std::string("\xFF\xFE[\0S\0]\0", 8)));
    ASSERT_TRUE(tmp.Write("crlf.ini", "[S]\r\nk=v\r\n"));
    CIniFile ini;
    Parse(ini, "[Kept]\nk=1\n");
    // A refused file must leave the table as it was: the count stays at the two lines of [Kept].
    for (const char* szName : {"missing.ini", "empty.ini", "wide.ini"}) {
        EXPECT_EQ(ini.Load(Path(szName).c_str()), 0) << szName;
        EXPECT_EQ(ini.Lines.nCount, 2) << szName;
    }
    EXPECT_EQ(ini.Load(Path("crlf.ini").c_str()), 1);
    EXPECT_EQ(ini.GetInt("Kept", "k", 0), 1) << "loading appends";
    char buf[8];
    ini.GetString("S", "k", "", buf, sizeof(buf));
    EXPECT_STREQ(buf, "v");

    CIniFile byName(Path("crlf.ini").c_str());
    EXPECT_EQ(byName.Lines.nCount, 2);
}

TEST_F(IniFileIo, EncipheredFileIsAesCbcOfTheLineFeedText)
{
    CIniFile ini;
    Parse(ini, "[Profile]\r\nname=Anna\r\n[Game]\r\nlevel=3\r\n");
    ASSERT_EQ(ini.SaveEncrypted(Path("p.sav").c_str(), kPass), 1);
    // This count has to come before the openssl call, which adds p.txt to the folder.
    EXPECT_EQ(FileCount(), 1u) << "neither plain text nor temporary file left behind";

    std::string plain = "[Profile]\nname=Anna\n\n[Game]\nlevel=3\n";
    // The text is 36 bytes, so 12 zero bytes fill the third block of 16.
    std::string expected = plain + std::string(48 - plain.size(), '\0');
    EXPECT_EQ(tmp.Read("p.sav").size(), 48u);
    EXPECT_EQ(tmp.Read("p.sav").find("Anna"), std::string::npos);
    EXPECT_EQ(OpensslDecipher(Path("p.sav"), Path("p.txt"), kPass), expected);
}

TEST_F(IniFileIo, FileLengthIsTheTextRoundedUpToBlocks)
{
    // A text that already fills its last block gets no further one: 16 stays 16, while 33 grows to
    // 48.
    struct Case {
        size_t nText;
        size_t nFile;
    } cases[] = {{8, 16}, {16, 16}, {32, 32}, {33, 48}, {47, 48}};
    for (const Case& c : cases) {
        CIniFile ini;
        Parse(ini, TextOfLength(c.nText));
        ASSERT_EQ(ini.SaveEncrypted(Path("s.sav").c_str(), kPass), 1);
        EXPECT_EQ(tmp.Read("s.sav").size(), c.nFile) << c.nText;
    }
}

TEST_F(IniFileIo, RepeatedSaveAndLoadKeepsTheFileLength)
{
    // These lengths lie around a block boundary and give files of 32, 32 and 48 bytes. Each cycle
    // loads what the last one saved, so fill taken for text would pile up.
    for (size_t nText : {31u, 32u, 33u}) {
        CIniFile first;
        Parse(first, TextOfLength(nText));
        ASSERT_EQ(first.SaveEncrypted(Path("c.sav").c_str(), kPass), 1);
        size_t nFile = tmp.Read("c.sav").size();
        for (int cycle = 0; cycle < 3; ++cycle) {
            CIniFile ini;
            ASSERT_EQ(ini.LoadEncrypted(Path("c.sav").c_str(), kPass), 1);
            char buf[64];
            EXPECT_EQ(ini.GetString("S", "k", "", buf, sizeof(buf)), (int)nText - 7);
            ASSERT_EQ(ini.SaveEncrypted(Path("c.sav").c_str(), kPass), 1);
            EXPECT_EQ(tmp.Read("c.sav").size(), nFile) << nText << " cycle " << cycle;
        }
    }
}

TEST_F(IniFileIo, WrongPassPhraseLoadsIntoDefaults)
{
    CIniFile ini;
    Parse(ini, "[Profile]\nname=Anna\nlevel=3\n");
    ASSERT_EQ(ini.SaveEncrypted(Path("p.sav").c_str(), kPass), 1);

    CIniFile wrong;
    // A result of 1 means the file was read and parsed, not that the phrase fitted; the caller
    // notices only because its keys are not found.
    EXPECT_EQ(wrong.LoadEncrypted(Path("p.sav").c_str(), "another phrase"), 1);
    EXPECT_EQ(wrong.GetInt("Profile", "level", -1), -1);
    char buf[16];
    wrong.GetString("Profile", "name", "dflt", buf, sizeof(buf));
    EXPECT_STREQ(buf, "dflt");

    CIniFile missing;
    EXPECT_EQ(missing.LoadEncrypted(Path("none.sav").c_str(), kPass), 0);
    EXPECT_EQ(missing.Lines.nCount, 0);
}

TEST_F(IniFileIo, PlainFlagMakesEncipheredCallsPlain)
{
    CIniFile ini;
    Parse(ini, "[S]\nk=v\n[T]\nn=1\n");
    OSEnv.dwDipSwitch |= DIPSW_PLAIN_INI;
    ASSERT_EQ(ini.SaveEncrypted(Path("plain.sav").c_str(), kPass), 1);
    EXPECT_EQ(tmp.Read("plain.sav"), "[S]\r\nk=v\r\n\r\n[T]\r\nn=1\r\n");

    CIniFile back;
    ASSERT_EQ(back.LoadEncrypted(Path("plain.sav").c_str(), kPass), 1);
    EXPECT_EQ(back.GetInt("T", "n", 0), 1);
    ASSERT_TRUE(tmp.Write("wide.sav", std::string("\xFF\xFE[\0", 4)));
    EXPECT_EQ(back.LoadEncrypted(Path("wide.sav").c_str(), kPass), 0);

    // Without the flag the plain file is taken as cipher text.
    OSEnv.dwDipSwitch &= ~DIPSW_PLAIN_INI;
    CIniFile asCipher;
    // The result is left unchecked. The file has 22 bytes, which is no whole number of blocks, and
    // all that matters is that its keys cannot be read.
    asCipher.LoadEncrypted(Path("plain.sav").c_str(), kPass);
    EXPECT_EQ(asCipher.GetInt("T", "n", 0), 0);
}
