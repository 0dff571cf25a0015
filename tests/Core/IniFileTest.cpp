/*
 * Feeds small texts to CIniFile in memory and checks its line list, its section list and what
 * lookups and edits make of them. The helpers flatten both linked lists into string vectors, so a
 * test can compare the whole table at once and catch lines lost or misplaced elsewhere. Lookups
 * move a section cursor inside the object, so the order of calls within a test can be part of what
 * it checks, above all where a section name occurs twice or the current section is deleted.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "IniFile.h"

namespace {
using Lines = std::vector<std::string>;

Lines LinesOf(const CIniFile& ini)
{
    Lines out;
    for (tagLLNODE* l = ini.Lines.pFirst; l; l = l->pNext)
        out.push_back((const char*)l->pData);
    return out;
}

// A section node points to the node of its line, not to text, hence the two steps through pData.
// Whoever removes a bracketed line must remove its section node too, or this walk reads a dead
// node.
Lines SectionsOf(const CIniFile& ini)
{
    Lines out;
    for (tagLLNODE* s = ini.Sections.pFirst; s; s = s->pNext)
        out.push_back((const char*)((tagLLNODE*)s->pData)->pData);
    return out;
}

void Parse(CIniFile& ini, const std::string& text)
{
    ASSERT_EQ(ini.Parse(text.data(), (DWORD)text.size()), 1);
}

std::string Get(CIniFile& ini, const char* szSection, const char* szKey)
{
    char buf[256];
    ini.GetString(szSection, szKey, "<none>", buf, sizeof(buf));
    return buf;
}

// Blanks are part of this data: "Key " and " Lead" are keys with a blank in them, and "[A] " fails
// to be a section line because of its last character.
const char kLookup[] = "[Config]\r\n"
                       "LangID=de\r\n"
                       "Key =1\r\n"
                       " Lead=1\r\n"
                       "Dup=1\r\n"
                       "Dup=2\r\n"
                       "Lang2=x\r\n"
                       "Eq=a=b\r\n"
                       "\r\n"
                       "[Ids]\r\n"
                       "12_DIPSW=0x20000000\r\n"
                       "Plain=7\r\n"
                       "3abc=9\r\n"
                       "[A] \r\n"
                       "hidden=1\r\n"
                       "[Other]\r\n"
                       "Bar=a|b||\r\n"
                       "Num=42\r\n"
                       "Neg= -7\r\n"
                       "Bad=abc\r\n"
                       "F=2.5\r\n";
} // namespace

TEST(IniParse, LinesAndMark)
{
    // A run of line ends counts as one, so empty lines between entries are lost here and only Save
    // puts separators back. Texts with zero bytes need the explicit length: "x=1", zero, "junk",
    // line end and "y=2" make 12.
    struct Case {
        std::string text;
        Lines lines;
        DWORD bBOM;
    } cases[] = {
        {"[A]\r\nx=1\r\n\r\n\r\n[B]\r\ny=2\r\n", {"[A]", "x=1", "[B]", "y=2"}, 0},
        {"a\rb\n\nc", {"a", "b", "c"}, 0},
        {"\r\n\r\nx=1", {"", "x=1"}, 0}, // leading line ends give one empty line
        {"\xEF\xBB\xBF[A]\nx=1\n", {"[A]", "x=1"}, 1},
        {"\xEF\xBB\xBF", {}, 1},
        {"\xEF\xBBx", {"\xEF\xBBx"}, 0},
        {std::string("x=1\0junk\ny=2", 12), {"x=1", "y=2"}, 0}, // a zero byte ends the line's text
        {std::string("k=v\n\0\0\0", 7), {"k=v", ""}, 0},          // zero fill after a deciphered text
        {"  spaced = kept  \n", {"  spaced = kept  "}, 0},
    };
    for (const Case& c : cases) {
        CIniFile ini;
        Parse(ini, c.text);
        EXPECT_EQ(LinesOf(ini), c.lines) << c.text;
        EXPECT_EQ(ini.bBOM, c.bBOM) << c.text;
    }

    CIniFile ini;
    // No text at all is refused, unlike a text holding just the mark, which parses to no lines and
    // returns 1.
    EXPECT_EQ(ini.Parse(nullptr, 5), 0);
    EXPECT_EQ(ini.Parse("x", 0), 0);
    EXPECT_TRUE(LinesOf(ini).empty());
}

TEST(IniParse, SectionListHoldsOnlyBracketedLinesInOrder)
{
    // A section line needs '[' as its first and ']' as its last character. "[]" passes with an
    // empty name; "[B] " and "[D" stay ordinary lines.
    CIniFile ini;
    Parse(ini, "[A]\n[B] \n x\n[]\n[C]\n[D\n");
    EXPECT_EQ(SectionsOf(ini), (Lines{"[A]", "[]", "[C]"}));
}

TEST(IniParse, LongLinesStayWhole)
{
    std::string value(5000, 'v');
    std::string text = "[S]\nk=" + value + "\nnext=1\n";
    CIniFile ini;
    Parse(ini, text);
    Lines lines = LinesOf(ini);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "k=" + value);
    EXPECT_EQ(Get(ini, "S", "next"), "1");
}

TEST(IniParse, AppendsToLinesAlreadyHeldAndClearEmpties)
{
    CIniFile ini;
    Parse(ini, "\xEF\xBB\xBF[A]\nx=1\n");
    Parse(ini, "[A]\nx=2\n");
    EXPECT_EQ(LinesOf(ini), (Lines{"[A]", "x=1", "[A]", "x=2"}));
    EXPECT_EQ(ini.bBOM, 0u) << "the mark belongs to the last parsed text";

    // Both lists have to go together, because the section nodes point into the line list.
    ini.Clear();
    EXPECT_TRUE(LinesOf(ini).empty());
    EXPECT_TRUE(SectionsOf(ini).empty());
    EXPECT_EQ(Get(ini, "A", "x"), "<none>");
}

TEST(IniLookup, Strings)
{
    CIniFile ini;
    Parse(ini, kLookup);
    struct Case {
        const char* szSection;
        const char* szKey;
        const char* szExpected;
    } cases[] = {
        {"config", "langid", "de"},   // case of section and key ignored
        {"CONFIG", "LANGID", "de"},
        {"Config", "Key", "<none>"},  // blank before '='
        {"Config", "Lead", "<none>"}, // blank before the key
        {"Config", "Dup", "1"},       // first of two
        {"Config", "Lang", "<none>"}, // a prefix of LangID is no key
        {"Config", "Eq", "a=b"},
        {"Ids", "12_DIPSW", "0x20000000"},
        {"Ids", "hidden", "<none>"},  // "[A] " ends the section
        {"A", "hidden", "<none>"},    // and is no section line
        {"Other", "Bar", "a\nb\n\n"}, // '|' reads as a line break
        {"Missing", "LangID", "<none>"},
        {"Config", "Missing", "<none>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Get(ini, c.szSection, c.szKey), c.szExpected) << c.szSection << "/" << c.szKey;

    // Section names are passed without their brackets.
    EXPECT_TRUE(ini.HasSection("other"));
    EXPECT_FALSE(ini.HasSection("A"));
}

TEST(IniLookup, Numbers)
{
    CIniFile ini;
    Parse(ini, kLookup);
    // The default is for a missing key or a value with no leading number. "0x20000000" does start
    // with one, the 0, so the result is 0 and not the default 5.
    EXPECT_EQ(ini.GetInt("Other", "Num", -1), 42);
    EXPECT_EQ(ini.GetInt("Other", "Neg", -1), -7);
    EXPECT_EQ(ini.GetInt("Other", "Bad", -1), -1);
    EXPECT_EQ(ini.GetInt("Other", "Missing", 5), 5);
    EXPECT_EQ(ini.GetInt("Ids", "12_DIPSW", 5), 0) << "read with %d: stops at the x";
    EXPECT_FLOAT_EQ(ini.GetFloat("Other", "F", 0.0f), 2.5f);
    EXPECT_FLOAT_EQ(ini.GetFloat("Other", "Bad", 1.25f), 1.25f);
    EXPECT_FLOAT_EQ(ini.GetFloat("Nowhere", "F", 1.25f), 1.25f);
}

// A hand-edited table may hold any digits; they must not wrap into another value.
TEST(IniLookup, IntegersBeyondTheRangeStopAtItsEnds)
{
    CIniFile ini;
    // The values pass the 32-bit range on both sides, and Max sits exactly on its end and must
    // come through unchanged. "+12x" shows that a sign is accepted and reading stops at the first
    // non-digit.
    Parse(ini, "[N]\nBig=99999999999\nSmall=-99999999999\nMax=2147483647\nPlus=+12x\n");
    EXPECT_EQ(ini.GetInt("N", "Big", 0), INT_MAX);
    EXPECT_EQ(ini.GetInt("N", "Small", 0), INT_MIN);
    EXPECT_EQ(ini.GetInt("N", "Max", 0), INT_MAX);
    EXPECT_EQ(ini.GetInt("N", "Plus", 0), 12);
}

TEST(IniLookup, ById)
{
    CIniFile ini;
    Parse(ini, kLookup);
    // An id matches the part after a leading number and underscore, so "12_DIPSW" answers to
    // "DIPSW" but no longer to its full name. "3abc" has digits without an underscore and keeps
    // its whole name.
    struct Case {
        const char* szId;
        const char* szExpected;
    } cases[] = {
        {"DIPSW", "0x20000000"}, {"dipsw", "0x20000000"}, {"12_DIPSW", "<none>"},
        {"DIP", "<none>"},       {"Plain", "7"},          {"3abc", "9"},
    };
    for (const Case& c : cases) {
        char buf[64];
        ini.GetStringById("Ids", c.szId, "<none>", buf, sizeof(buf));
        EXPECT_STREQ(buf, c.szExpected) << c.szId;
    }
}

// The copy always ends in a terminator, whether value or default.
TEST(IniLookup, GetStringStaysInsideTheBuffer)
{
    CIniFile ini;
    Parse(ini, "[S]\nv=abcdef\nbar=a|b\n");
    // nMax counts the terminator: with 4, "abcdef" gives "abc" and the result 3, the length copied
    // and not the length of the full value.
    struct Case {
        const char* szKey;
        const char* szDefault;
        int nMax;
        int nResult;
        const char* szExpected;
    } cases[] = {
        {"v", "", 4, 3, "abc"},
        {"v", "", 7, 6, "abcdef"},
        {"v", "", 1, 0, ""},
        {"bar", "", 3, 2, "a\n"},
        {"none", "xy", 10, 2, "xy"},
        {"none", "xyz", 2, 1, "x"},
        {"none", "a|b", 10, 3, "a|b"}, // defaults are copied as they are
        {"none", nullptr, 10, 0, ""},
    };
    for (const Case& c : cases) {
        char buf[16];
        // The fill makes the byte at index nMax a guard. The largest nMax is 10, so that byte
        // still lies inside buf.
        memset(buf, '#', sizeof(buf));
        EXPECT_EQ(ini.GetString("S", c.szKey, c.szDefault, buf, c.nMax), c.nResult) << c.szKey << " " << c.nMax;
        EXPECT_STREQ(buf, c.szExpected) << c.szKey << " " << c.nMax;
        EXPECT_EQ(buf[c.nMax], '#') << "written past max, " << c.szKey << " " << c.nMax;
    }
    // With no room even for a terminator, nothing may be written at all.
    char buf[4] = "##";
    EXPECT_EQ(ini.GetString("S", "v", "", buf, 0), 0);
    EXPECT_EQ(buf[0], '#');
}

// A name present twice: the one at or just after the last hit wins, else the first.
TEST(IniLookup, RepeatedSectionFollowsTheLastHit)
{
    CIniFile ini;
    // The order of these calls matters. After T the cursor stands on [T], the next section is the
    // second [S], and so a reads 3. After U nothing follows, so the search falls back to the first
    // [S] and reads 1.
    Parse(ini, "[S]\na=1\n[T]\na=2\n[S]\na=3\n[U]\na=4\n");
    EXPECT_EQ(Get(ini, "S", "a"), "1");
    EXPECT_EQ(Get(ini, "T", "a"), "2");
    EXPECT_EQ(Get(ini, "S", "a"), "3");
    EXPECT_EQ(Get(ini, "U", "a"), "4");
    EXPECT_EQ(Get(ini, "S", "a"), "1");
}

TEST(IniEntries, GetEntryByIndex)
{
    CIniFile ini;
    Parse(ini, "[S]\na=1\nlongkey=x|y\nb=\nnoeq\n[T]\nt=1\n");
    // Entries count from 0 at the line after the section line, and the result is the length of the
    // value. "noeq" has no '=' and is all key, with an empty value. Outside the section the key is
    // emptied and the default is copied, which gives 4 for "dflt".
    struct Case {
        int iIndex;
        const char* szKey;
        const char* szValue;
        int nResult;
    } cases[] = {
        {0, "a", "1", 1},      {1, "lon", "x\ny", 3}, // key cut to fit its buffer
        {2, "b", "", 0},       {3, "noe", "", 0},     {4, "", "dflt", 4}, // past the section
        {-1, "", "dflt", 4},
    };
    for (const Case& c : cases) {
        char key[4], value[16];
        // With the buffer filled, the string compare also shows that a terminator was written,
        // even for an index outside the section.
        memset(key, '#', sizeof(key));
        EXPECT_EQ(ini.GetEntry("S", key, sizeof(key), c.iIndex, "dflt", value, sizeof(value)), c.nResult) << c.iIndex;
        EXPECT_STREQ(key, c.szKey) << c.iIndex;
        EXPECT_STREQ(value, c.szValue) << c.iIndex;
    }
    EXPECT_EQ(ini.GetLine("S", 3) ? std::string((const char*)ini.GetLine("S", 3)->pData) : "", "noeq");
    EXPECT_EQ(ini.GetLine("S", 4), nullptr);
    EXPECT_EQ(ini.GetLine("Missing", 0), nullptr);
}

TEST(IniEntries, EnumerateCallsForValuesAndStopsAtAnEmptyEntry)
{
    // The result counts entries passed, not calls made: b and noeq have no value and get no call,
    // yet the first case returns 4. An entry with neither key nor value ends the walk, so c=3
    // after "=" is not reached.
    struct Case {
        const char* szText;
        Lines calls;
        int nResult;
    } cases[] = {
        {"[S]\na=1\nb=\nnoeq\nc=3\n[T]\nd=4\n", {"a:1", "c:3"}, 4},
        {"[S]\na=1\n=\nc=3\n", {"a:1"}, 1},
        {"[S]\n", {}, 0},
        {"[T]\nx=1\n", {}, 0},
    };
    for (const Case& c : cases) {
        CIniFile ini;
        Parse(ini, c.szText);
        Lines calls;
        char key[256], value[1024];
        // The callback is a plain function pointer, so the lambda captures nothing and gets the
        // vector through the user pointer. It copies both strings into a new one, and so holds on
        // to neither argument.
        int n = ini.Enumerate("S", key, sizeof(key), value, sizeof(value), &calls,
                              [](const char* k, const char* v, void* p) {
                                  ((Lines*)p)->push_back(std::string(k) + ":" + v);
                              });
        EXPECT_EQ(n, c.nResult) << c.szText;
        EXPECT_EQ(calls, c.calls) << c.szText;
    }
}

TEST(IniWrite, SetStringPlacesLines)
{
    // Each edit starts from the same five-line table, and the full result is compared, so a change
    // in a neighbouring section shows as well.
    struct Case {
        const char* szName;
        void (*pfnEdit)(CIniFile&);
        Lines expected;
    } cases[] = {
        {"replace in place, caller's spelling",
         [](CIniFile& ini) { ini.SetString("s", "KEY", "new"); },
         {"[S]", "KEY=new", "x=2", "[T]", "y=3"}},
        {"new keys follow the section line, latest first",
         [](CIniFile& ini) {
             // A new key goes directly below the section line, pushing earlier additions down, so
             // b ends above a.
             ini.SetString("S", "a", "1");
             ini.SetString("S", "b", "2");
         },
         {"[S]", "b=2", "a=1", "key=1", "x=2", "[T]", "y=3"}},
        {"new section at the end",
         [](CIniFile& ini) {
             ini.SetString("New", "k", "v");
             ini.SetString("New", "k", "w");
         },
         {"[S]", "key=1", "x=2", "[T]", "y=3", "[New]", "k=w"}},
        {"append goes after the last line of the table",
         [](CIniFile& ini) {
             // Only a key its section lacks is appended; "key" is already in [S] and is replaced
             // where it stands.
             ini.AppendString("S", "a", "1");
             ini.AppendString("S", "key", "9");
         },
         {"[S]", "key=9", "x=2", "[T]", "y=3", "a=1"}},
        {"null value deletes the key",
         [](CIniFile& ini) {
             ini.SetString("S", "x", nullptr);
             // Deleting a key that is not there must leave the table alone and not add a line.
             ini.SetString("S", "missing", nullptr);
         },
         {"[S]", "key=1", "[T]", "y=3"}},
        {"null key deletes the section", [](CIniFile& ini) { ini.SetString("S", nullptr, nullptr); },
         {"[T]", "y=3"}},
        {"numbers",
         [](CIniFile& ini) {
             // Floats are written with six decimals, so 1.5 becomes "1.500000". f is set after i
             // and therefore stands above it.
             ini.SetInt("T", "i", -12);
             ini.SetFloat("T", "f", 1.5f);
         },
         {"[S]", "key=1", "x=2", "[T]", "f=1.500000", "i=-12", "y=3"}},
    };
    for (const Case& c : cases) {
        CIniFile ini;
        Parse(ini, "[S]\nkey=1\nx=2\n[T]\ny=3\n");
        c.pfnEdit(ini);
        EXPECT_EQ(LinesOf(ini), c.expected) << c.szName;
    }
}

TEST(IniWrite, NewSectionIsFoundAgain)
{
    CIniFile ini;
    EXPECT_EQ(ini.SetString("A", "k", "1"), 1);
    EXPECT_EQ(ini.SetString("B", "k", "2"), 1);
    // The lower-case name finds [A], so the value is replaced and the header keeps its first
    // spelling. A missed match would add a third section.
    EXPECT_EQ(ini.SetString("a", "k", "3"), 1);
    EXPECT_EQ(LinesOf(ini), (Lines{"[A]", "k=3", "[B]", "k=2"}));
    EXPECT_EQ(SectionsOf(ini), (Lines{"[A]", "[B]"}));
    EXPECT_EQ(ini.GetInt("B", "k", 0), 2);
}

TEST(IniWrite, DeleteSectionStopsAtAnyBracketLine)
{
    CIniFile ini;
    // "[x " is not in the section list, yet it ends [S] like a real header: deleting S takes "[S]"
    // and "a=1" and leaves "b=2" in place.
    Parse(ini, "[S]\na=1\n[x \nb=2\n[T]\nc=3\n[S2]\nd=4\n");
    EXPECT_EQ(Get(ini, "T", "c"), "3"); // leaves the cursor on T
    // The cursor points at the very section being deleted, so it must be moved off before the next
    // lookup starts from it.
    ini.DeleteSection("T");
    EXPECT_EQ(LinesOf(ini), (Lines{"[S]", "a=1", "[x ", "b=2", "[S2]", "d=4"}));
    EXPECT_EQ(SectionsOf(ini), (Lines{"[S]", "[S2]"}));
    EXPECT_EQ(Get(ini, "S2", "d"), "4");
    EXPECT_EQ(Get(ini, "T", "c"), "<none>");

    ini.DeleteSection("S");
    EXPECT_EQ(LinesOf(ini), (Lines{"[x ", "b=2", "[S2]", "d=4"}));
    ini.DeleteSection("Missing");
    ini.DeleteKey("S2", "d");
    EXPECT_EQ(LinesOf(ini), (Lines{"[x ", "b=2", "[S2]"}));
}

TEST(IniWrite, LongTextStaysWhole)
{
    std::string longName(5000, 'n');
    std::string longValue(5000, 'v');
    CIniFile ini;
    ini.SetString("S", "k", longValue.c_str());
    ini.SetString(longName.c_str(), "k", "1");
    // If names were cut to a fixed length before the compare, this call would hit the first long
    // section and overwrite its k, leaving four lines instead of six.
    ini.SetString((longName + "x").c_str(), "k", "2"); // shares the first 5000 characters
    Lines lines = LinesOf(ini);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], "k=" + longValue);
    EXPECT_EQ(lines[2], "[" + longName + "]");
    EXPECT_EQ(Get(ini, longName.c_str(), "k"), "1");
    EXPECT_EQ(Get(ini, (longName + "x").c_str(), "k"), "2");
}

TEST(IniTables, CharacterPairs)
{
    CIniFile ini;
    // A table value is read as pairs of from and to characters: "aAaZbB" holds a to A, a to Z and
    // b to B. "xyz" gives only x to y, as z has no partner.
    Parse(ini, "[T]\nTable=aAaZbB\nTable2=xyz\nText=abc\n");
    EXPECT_EQ(ini.LoadTable("T"), 3);
    EXPECT_EQ(ini.LoadTable2("T"), 1) << "odd last character ignored";

    char text[16] = "abcab";
    ini.ApplyTable(text);
    EXPECT_STREQ(text, "ABcAB") << "first matching pair wins";

    char buf[16];
    ini.GetText("T", "Text", "", buf, sizeof(buf));
    EXPECT_STREQ(buf, "ABc");
    ini.GetText("T", "Missing", "bad", buf, sizeof(buf));
    EXPECT_STREQ(buf, "BAd") << "the default is substituted too";

    char two[8] = "xyzyx";
    // The reverse run is no undo. Forward turns x into y; backward turns each y into x, including
    // those that were y from the start, so "xyzyx" becomes "xxzxx".
    ini.ApplyTable2(two);
    EXPECT_STREQ(two, "yyzyy");
    char back[8] = "xyzyx";
    ini.ApplyTable2Reverse(back);
    EXPECT_STREQ(back, "xxzxx");

    // A failed load also drops the pairs held before; otherwise "abc" below would still turn into
    // "ABc".
    EXPECT_EQ(ini.LoadTable("Missing"), 0);
    char same[8] = "abc";
    ini.ApplyTable(same);
    EXPECT_STREQ(same, "abc");
}
