/*
 * Feeds UTF-16 units to OnChar one at a time and checks the UTF-8 text, the character count and
 * the on/off flag held in the global OSEnv. The fixture turns entry on before the test body and
 * installs a callback that records the texts it is given, so the buffer can be compared with the
 * last notification.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Window.h"

namespace {
std::vector<std::string> received;

void Receive(const char* szText)
{
    received.push_back(szText);
}

class TextEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        OSEnv = tagOSENV();
        received.clear();
        OSEnv.pfnTextInput = Receive;
        OSEnv.nTextMax = 255;
        BeginTextInput();
    }
    void TearDown() override { OSEnv = tagOSENV(); }

    static void Type(const char16_t* units)
    {
        // U+1F600 arrives as two surrogate units in two calls, so OnChar has to join them across
        // calls.
        for (; *units; ++units)
            OnChar(*units);
    }
};
} // namespace

TEST_F(TextEntry, EditingKeys)
{
    struct Case {
        const char16_t* typed;
        const char* text;
        bool stillOn;
    } cases[] = {
        {u"abc", "abc", true},
        {u"abc\b", "ab", true},
        {u"\b\b", "", true},
        {u"ab\x1b", "ab", true},
        {u"ab\rcd", "ab", false},
        {u"a\tb\x01\n", "ab", true},
        {u"h\u00e9\u20ac", "h\xc3\xa9\xe2\x82\xac", true},
        {u"x\U0001F600", "x\xf0\x9f\x98\x80", true},
        {u"x\U0001F600\b", "x", true},
    };
    for (const Case& c : cases) {
        // Enter switches entry off, so without a fresh start the cases after that one would type
        // into nothing.
        SetUp();
        Type(c.typed);
        EXPECT_STREQ(OSEnv.szTextInput, c.text);
        EXPECT_EQ(OSEnv.bTextInput != 0, c.stillOn);
        // back() needs at least one notification, so even backspaces on empty text must call back.
        EXPECT_EQ(received.back(), c.text);
    }
}

TEST_F(TextEntry, NothingHappensWhileEntryIsOff)
{
    EndTextInput();
    OnChar('a');
    EXPECT_STREQ(OSEnv.szTextInput, "");
    EXPECT_TRUE(received.empty());
}

TEST_F(TextEntry, CapacityCutsTheTextAtWholeCharacters)
{
    OSEnv.nTextMax = 31;
    for (int i = 0; i < 32; ++i)
        OnChar('a');
    EXPECT_EQ(std::string(OSEnv.szTextInput), std::string(31, 'a'));
    EXPECT_EQ(OSEnv.nTextInput, 31);
    EXPECT_EQ(received.back(), std::string(31, 'a'));

    // Two-byte characters: 15 fit in 31 bytes, the 16th is not split.
    SetUp();
    OSEnv.nTextMax = 31;
    for (int i = 0; i < 16; ++i)
        OnChar(0xE9);
    std::string text = OSEnv.szTextInput;
    EXPECT_EQ(text.size(), 30u);
    // Counts characters, not bytes: 15 of two bytes each fill 30.
    EXPECT_EQ(OSEnv.nTextInput, 15);
}

TEST_F(TextEntry, CapacityBeyondTheBufferIsClamped)
{
    OSEnv.nTextMax = 100000;
    for (int i = 0; i < 300; ++i)
        OnChar('z');
    EXPECT_EQ(std::string(OSEnv.szTextInput), std::string(255, 'z'));
    EXPECT_EQ(OSEnv.nTextInput, 255);
}

TEST_F(TextEntry, BeginTakesTheCurrentText)
{
    SetTextInput("na\xc3\xafve", 0);
    EXPECT_EQ(OSEnv.bTextInput, 0u);
    BeginTextInput();
    // The 6 bytes hold 5 characters, because the accented letter takes two.
    EXPECT_EQ(OSEnv.nTextInput, 5);
    OnChar('!');
    EXPECT_STREQ(OSEnv.szTextInput, "na\xc3\xafve!");
}
