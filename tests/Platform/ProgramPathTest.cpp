/*
 * Checks that the running program finds its own absolute path and name, and refuses a buffer too
 * small.
 */
#include <gtest/gtest.h>

#include "MetaData.h"

TEST(ProgramPath, NamesThisTestProgram)
{
    char szPath[4096];
    ASSERT_TRUE(GetProgramPath(szPath, sizeof(szPath)));
    EXPECT_EQ(szPath[0], '/');
    char szName[64];
    GetProgramName(szPath, szName, sizeof(szName));
    EXPECT_STREQ(szName, "test_platform");

    char szTiny[4];
    EXPECT_FALSE(GetProgramPath(szTiny, sizeof(szTiny)));
}
