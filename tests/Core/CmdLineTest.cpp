/*
 * Checks how a command line is cut into name and value pairs, how a name is looked up among them,
 * and which scan code a virtual key gets. The parser tests turn the pairs into "name|value"
 * strings, so that a whole list can be compared at once. Parsing replaces what the object held
 * before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CmdLine.h"
#include "Input.h"
#include "Window.h"

namespace {
// A missing part is a null pointer, from which a std::string must not be built. The marker also
// keeps it apart from an empty string.
std::string Show(const char* s)
{
    return s ? s : "<none>";
}

std::vector<std::string> Pairs(const CCmdLine& c)
{
    std::vector<std::string> out;
    for (int i = 0; i < c.Count(); ++i)
        out.push_back(Show(c.Get(i).szName) + "|" + Show(c.Get(i).szValue));
    return out;
}
} // namespace

TEST(CmdLine, SplitsTokensIntoPairs)
{
    // Names keep their dash, and the first '=' splits: "-a=b=c" has the value "b=c". Nothing after
    // '=' counts as no value, not as an empty one.
    struct Case {
        const char* text;
        std::vector<std::string> pairs;
    } cases[] = {
        {"", {}},
        {"   \r\n ", {}},
        {"-w=640 -h=480", {"-w|640", "-h|480"}},
        {"-f=1\r\n-w=800", {"-f|1", "-w|800"}},
        {"\t-child=1\r", {"-child|1"}},
        {"-info", {"-info|<none>"}},
        {"-w=", {"-w|<none>"}},
        {"=5", {"<none>|5"}},
        {"-a=b=c", {"-a|b=c"}},
    };
    for (const Case& c : cases) {
        CCmdLine line;
        ASSERT_TRUE(line.Parse(c.text)) << c.text;
        EXPECT_EQ(Pairs(line), c.pairs) << "text: " << c.text;
    }
}

TEST(CmdLine, FindTakesTheLastCompletePairIgnoringCase)
{
    CCmdLine line;
    ASSERT_TRUE(line.Parse("-w=100 -W=200 -w= -h=1"));
    // "-w=" comes last but has no value, so the search falls back to "-W=200".
    EXPECT_STREQ(line.Find("-w"), "200");
    EXPECT_STREQ(line.Find("-H"), "1");
    EXPECT_EQ(line.Find("-d"), nullptr);
}

TEST(CmdLine, ParsingAgainReplacesTheList)
{
    CCmdLine line;
    ASSERT_TRUE(line.Parse("-a=1 -b=2 -c=3"));
    ASSERT_TRUE(line.Parse("-z=9"));
    EXPECT_EQ(Pairs(line), std::vector<std::string>{"-z|9"});
    // Null text is accepted and leaves an empty list.
    ASSERT_TRUE(line.Parse(nullptr));
    EXPECT_EQ(line.Count(), 0);
}

TEST(KeyTable, ScanCodesOfVirtualKeys)
{
    // The generic control and shift keys share the left key's code. Right control is 29 + 128 =
    // 157. A result of 0 means that the key has no code here, as for VK_MENU.
    struct Case {
        DWORD vk;
        DWORD scan;
    } cases[] = {
        {VK_ESCAPE, 1},   {'1', 2},          {'0', 11},         {VK_BACK, 14},    {VK_TAB, 15},
        {'Q', 16},        {VK_RETURN, 28},   {VK_LCONTROL, 29}, {VK_CONTROL, 29}, {VK_RCONTROL, 157},
        {VK_LSHIFT, 42},  {VK_SHIFT, 42},    {VK_RSHIFT, 54},   {VK_SPACE, 57},   {VK_F1, 59},
        {VK_F1 + 11, 88}, {VK_NUMPAD0, 82},  {VK_DIVIDE, 181},  {VK_HOME, 199},   {VK_UP, 200},
        {VK_LEFT, 203},   {VK_RIGHT, 205},   {VK_DOWN, 208},    {VK_DELETE, 211}, {VK_MENU, 0},
        {VK_CAPITAL, 0},  {VK_SNAPSHOT, 0},  {0, 0},            {255, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyToScanCode(c.vk), c.scan) << "virtual key " << c.vk;
}
