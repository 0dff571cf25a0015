/*
 * Checks the conversions between UTF-8, UTF-16 and the code page named in OSEnv.szEncoding, then
 * the count of processor cores taken from a sysfs-like folder. Conversion tests prefill the output
 * with a marker, so that they can tell what was written from what was left alone, and compare both
 * the returned length and the text. The code page is global state, which EncodingTest saves and
 * restores around each of its tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "Env.h"
#include "TempDir.h"
#include "StringUtil.h"
#include "TextEncoding.h"

namespace {
// Keeps OSEnv.szEncoding as the test found it.
struct EncodingTest : ::testing::Test {
    char szSaved[sizeof(OSEnv.szEncoding)];
    void SetUp() override { memcpy(szSaved, OSEnv.szEncoding, sizeof(szSaved)); }
    void TearDown() override { memcpy(OSEnv.szEncoding, szSaved, sizeof(szSaved)); }
    void Use(const char* szCodePage) { StrCopy(OSEnv.szEncoding, szCodePage); }
};

std::string Bytes(const char* p) { return std::string(p); }
} // namespace

// The room is given in bytes, while the result counts UTF-16 units without the terminator. A room
// of 8 bytes is 4 units, so "abcdef" yields 3 and the terminator.
TEST_F(EncodingTest, Utf8ToUtf16)
{
    struct Case {
        const char* szIn;
        int nOutBytes;
        std::u16string expected;
    } cases[] = {
        {"\xC3\xA9", 16, u"\u00E9"},                 // one two-byte character: one unit
        {"", 16, u""},
        {"\xF0\x9F\x98\x80", 16, u"\U0001F600"},     // surrogate pair
        {"abcdef", 8, u"abc"},                       // room for three units and the terminator
        {"ab\xFF" "cd", 16, u"ab"},                  // invalid input ends the text
    };
    for (const Case& c : cases) {
        char16_t out[8];
        // No unit starts out as zero, so the loop below proves that the whole remaining room is
        // cleared, not just one terminator written.
        memset(out, 0xFF, sizeof(out));
        int n = Utf8ToUtf16(c.szIn, out, c.nOutBytes);
        EXPECT_EQ(n, (int)c.expected.size()) << c.szIn;
        EXPECT_EQ(std::u16string(out), c.expected) << c.szIn;
        for (int i = n; i < c.nOutBytes / 2; ++i)
            EXPECT_EQ(out[i], 0) << c.szIn << " unit " << i;
    }
    char16_t out[4];
    EXPECT_EQ(Utf8ToUtf16(nullptr, out, sizeof(out)), 0);
    EXPECT_EQ(Utf8ToUtf16("a", nullptr, 8), 0);
}

TEST_F(EncodingTest, Utf16ToUtf8)
{
    // The two characters need 2 + 3 bytes and a terminator, 6 in all. With a room of 5 the second
    // is left out whole, not split, and the result is 2.
    struct Case {
        const char16_t* wszIn;
        int nOutBytes;
        const char* szExpected;
    } cases[] = {
        {u"\u00E9\u20AC", 16, "\xC3\xA9\xE2\x82\xAC"},
        {u"\u00E9\u20AC", 5, "\xC3\xA9"}, // the euro sign does not fit beside the terminator
        {u"", 4, ""},
        {u"x", 1, ""},                     // room for the terminator only
    };
    for (const Case& c : cases) {
        char out[16];
        memset(out, 0x7F, sizeof(out));
        int n = Utf16ToUtf8(c.wszIn, out, c.nOutBytes);
        EXPECT_EQ(n, (int)strlen(c.szExpected));
        EXPECT_EQ(Bytes(out), c.szExpected);
    }
}

TEST_F(EncodingTest, CodePageRoundTrips)
{
    // Some literals are split, as in "\xB3" "d", because a hexadecimal escape would otherwise take
    // the following d as another digit.
    struct Case {
        const char* szCodePage;
        const char* szUtf8;
        const char* szNative;
    } cases[] = {
        {"windows-1251", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xCF\xF0\xE8\xE2\xE5\xF2"}, // Привет
        {"gb2312", "\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4"},                                    // 中文
        {"windows-1250", "\xC5\x81\xC3\xB3" "d\xC5\xBA", "\xA3\xF3" "d\x9F"},                              // Łódź
        {"windows-1252", "caf\xC3\xA9 \xE2\x80\xA6", "caf\xE9 \x85"},
    };
    for (const Case& c : cases) {
        Use(c.szCodePage);
        char native[64], back[64];
        EXPECT_EQ(Utf8ToCodePage(c.szUtf8, native, sizeof(native)), (int)strlen(c.szNative)) << c.szCodePage;
        EXPECT_EQ(Bytes(native), c.szNative) << c.szCodePage;
        // Converts the output of the first call back, so the pair must agree in both directions.
        EXPECT_EQ(CodePageToUtf8(native, back, sizeof(back)), (int)strlen(c.szUtf8)) << c.szCodePage;
        EXPECT_EQ(Bytes(back), c.szUtf8) << c.szCodePage;
    }
}

// The output must hold 2 x length + 1 bytes; a text that still does not fit
// (cp1252 0x80-0x9F become three bytes of UTF-8) fails whole, never cut.
TEST_F(EncodingTest, CodePageToUtf8OutputRoom)
{
    Use("windows-1252");
    std::string ellipses(10, '\x85'), threeBytes;
    for (int i = 0; i < 10; ++i)
        threeBytes += "\xE2\x80\xA6";
    // Ten input bytes need a room of at least 2 * 10 + 1 = 21, even when the result would be
    // shorter. Ten ellipses become 30 bytes, so they fit only from a room of 31 on, though 21
    // satisfies the rule.
    struct {
        const char* what;
        std::string in;
        int room;
        int result;
        std::string out; // empty: untouched
    } cases[] = {
        {"below the rule", "0123456789", 20, 0, ""},
        {"at the rule", "0123456789", 21, 10, "0123456789"},
        {"two-byte letters at the rule", std::string(10, '\xE9'), 21, 20, [] {
             std::string s;
             for (int i = 0; i < 10; ++i)
                 s += "\xC3\xA9";
             return s;
         }()},
        {"three-byte letters that do not fit", ellipses, 21, 0, ""},
        {"three-byte letters one short", ellipses, 30, 0, ""},
        {"three-byte letters that fit", ellipses, 31, 30, threeBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        char out[40];
        memset(out, 'x', sizeof(out));
        EXPECT_EQ(CodePageToUtf8(c.in.c_str(), out, c.room), c.result);
        // Compares the whole array, not a C string, so even a lone terminator written on failure
        // would show.
        if (c.out.empty())
            EXPECT_EQ(std::string(out, sizeof(out)), std::string(sizeof(out), 'x')) << "the output is untouched";
        else
            EXPECT_EQ(Bytes(out), c.out);
    }
}

TEST_F(EncodingTest, Utf8ToCodePageDropsWhatTheCodePageLacks)
{
    Use("windows-1252");
    char out[16];
    // The character between a and b has no place in windows-1252; it vanishes without a substitute
    // and the text after it is still converted.
    EXPECT_EQ(Utf8ToCodePage("a\xE4\xB8\xAD" "b", out, sizeof(out)), 2);
    EXPECT_EQ(Bytes(out), "ab");

    // Far more dropped characters than the converter takes in one pass.
    std::string in;
    for (int i = 0; i < 5000; ++i)
        in += "a\xE4\xB8\xAD";
    // The input has 5000 * 4 = 20000 bytes, and the room is one more, which meets the strlen + 1
    // rule although only 5000 bytes come out.
    std::string big(in.size() + 1, '\x7F');
    EXPECT_EQ(Utf8ToCodePage(in.c_str(), big.data(), (int)big.size()), 5000);
    EXPECT_EQ(std::string(big.c_str()), std::string(5000, 'a'));

    memset(out, 'x', sizeof(out));
    // "abcd" needs 5 bytes with its terminator; with 4 the call fails whole instead of cutting the
    // text.
    EXPECT_EQ(Utf8ToCodePage("abcd", out, 4), 0) << "below strlen + 1";
    EXPECT_EQ(out[0], 'x');
}

TEST_F(EncodingTest, EmptyEncodingMeansWindows1252AndStays)
{
    Use("");
    char out[8];
    EXPECT_EQ(CodePageToUtf8("\xE9", out, sizeof(out)), 2);
    EXPECT_EQ(Bytes(out), "\xC3\xA9");
    EXPECT_STREQ(OSEnv.szEncoding, "windows-1252");

    // Cleared again because the call above has filled in the name, and the other direction must do
    // so by itself.
    Use("");
    EXPECT_EQ(Utf8ToCodePage("\xC3\xA9", out, sizeof(out)), 1);
    EXPECT_STREQ(OSEnv.szEncoding, "windows-1252");
}

TEST_F(EncodingTest, ConvertTextByName)
{
    char out[16];
    // The length of 99 is only an upper limit: conversion ends at the terminator after two bytes,
    // and each letter becomes two bytes of UTF-8.
    EXPECT_EQ(ConvertText("\xCF\xF0", 99, "windows-1251", out, sizeof(out), "UTF-8"), 4);
    EXPECT_EQ(Bytes(out), "\xD0\x9F\xD1\x80");
    // An encoding that is unknown or null gives 0, the same result as other failures.
    EXPECT_EQ(ConvertText("abc", 3, "no-such-encoding", out, sizeof(out), "UTF-8"), 0);
    EXPECT_EQ(ConvertText("abc", 3, nullptr, out, sizeof(out), "UTF-8"), 0);
}

TEST(WideText, LengthAndNarrowing)
{
    EXPECT_EQ(WideStrLen(u"abc"), 3);
    EXPECT_EQ(WideStrLen(u""), 0);
    EXPECT_EQ(WideStrLen(nullptr), 0);

    char out[8];
    // Narrowing keeps the low byte of each unit and does no conversion: U+0142 becomes 0x42, the
    // letter B.
    EXPECT_EQ(WideToNarrow(u"A\u0142z", out, sizeof(out)), 3);
    EXPECT_EQ(Bytes(out), "AB" "z") << "low 8 bits of U+0142";
    // A room of 3 bytes leaves two characters and the terminator.
    EXPECT_EQ(WideToNarrow(u"abcdef", out, 3), 2);
    EXPECT_EQ(Bytes(out), "ab");
    EXPECT_EQ(WideToNarrow(nullptr, out, 3), 0);
}

namespace {
// A cpu folder laid out like /sys/devices/system/cpu.
struct CpuTree : TempDir {
    explicit CpuTree(const char* szOnline) { Write("cpu/online", szOnline); }
    std::string Dir() const { return File("cpu"); }
    // Writes the two ids that identify a core. A core id is unique only within its package, so
    // both are needed to tell cores apart.
    void Cpu(int iCpu, int iPackage, int iCore)
    {
        std::string topo = "cpu/cpu" + std::to_string(iCpu) + "/topology/";
        Write(topo + "physical_package_id", std::to_string(iPackage) + "\n");
        Write(topo + "core_id", std::to_string(iCore) + "\n");
    }
};
} // namespace

TEST(CpuCores, CountsDistinctCoresOfOnlineProcessors)
{
    // The list expands to processors 0, 1, 2, 3 and 6. Their package and core pairs are 0/0 twice,
    // 0/1 twice and 1/0, which makes three distinct cores.
    CpuTree tree("0-3,6\n");
    // Two packages; cpus 0/1 and 2/3 are hyper-threads of one core each.
    tree.Cpu(0, 0, 0);
    tree.Cpu(1, 0, 0);
    tree.Cpu(2, 0, 1);
    tree.Cpu(3, 0, 1);
    tree.Cpu(5, 1, 0); // offline: not listed
    tree.Cpu(6, 1, 0); // same core id as cpu 0, other package
    EXPECT_EQ(CountCpuCores(tree.Dir().c_str()), 3u);
}

TEST(CpuCores, IncompleteTopologyIsNotCounted)
{
    CpuTree tree("0-1\n");
    tree.Cpu(0, 0, 0);
    // One listed processor without topology makes the whole count 0, not 1, so a partial number is
    // never taken for the real one.
    EXPECT_EQ(CountCpuCores(tree.Dir().c_str()), 0u) << "cpu1 has no topology";
    EXPECT_EQ(CountCpuCores((tree.Dir() + "/missing").c_str()), 0u);
}

TEST(CpuCores, SystemCountIsBetweenOneAndTheProcessorCount)
{
    DWORD n = GetCpuCoreCount();
    EXPECT_GE(n, 1u);
    unsigned nLogical = std::thread::hardware_concurrency();
    // The standard library may return 0 when it cannot tell the number, so the upper bound is
    // checked only when one is known.
    if (nLogical) {
        EXPECT_LE(n, nLogical);
    }
}
