// The bounded string helpers where their cut matters.
#include <gtest/gtest.h>

#include <cstring>

#include "StringUtil.h"

TEST(StrReplaceFirst, FillsTheFirstTokenOnlyAndStaysInsideItsBuffer)
{
    struct {
        const char* szText;
        const char* szToken;
        const char* szValue;
        size_t cap;
        const char* szWant;
    } const cases[] = {
        {"Score %d, best %d", "%d", "120", 64, "Score 120, best %d"},
        {"%s%n", "%s", "Ann", 64, "Ann%n"},              // the text is never a format
        {"no token", "%d", "1", 64, "no token"},
        {"Welcome, %s!", "%s", "Bartholomew", 12, "Welcome, Ba"}, // cut inside the value
        {"Long head %d", "%d", "7", 6, "Long "},           // cut inside the head
        {"end %d", "%d", "9", 64, "end 9"},
        {"x%d", "", "9", 64, "x%d"},                       // an empty token replaces nothing
    };
    for (const auto& c : cases) {
        char out[64];
        const size_t n = StrReplaceFirst(out, c.cap, c.szText, c.szToken, c.szValue);
        EXPECT_STREQ(out, c.szWant) << c.szText << " / " << c.cap;
        EXPECT_EQ(n, strlen(c.szWant));
    }
}

TEST(PathFileName, TakesThePartAfterEitherSeparator)
{
    EXPECT_STREQ(PathFileName("Data/Music/Menu"), "Menu");
    EXPECT_STREQ(PathFileName("Data\\Res/Sfx\\Bad.wav"), "Bad.wav");
    EXPECT_STREQ(PathFileName("Menu"), "Menu");
    EXPECT_STREQ(PathFileName("Data/"), "");
}
