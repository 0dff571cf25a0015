/*
 * Isolates each test by resetting the global records and switching to its own folder before the
 * body runs, then undoing both afterwards. Tests choose the program's name through sProgramPath,
 * which the installed hook reads.
 */
#pragma once
// A fresh environment record and product description in a temporary current
// folder, for the start-up readers that look at files relative to it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "Env.h"
#include "Language.h"
#include "MetaData.h"
#include "StringUtil.h"
#include "TempDir.h"

class StartupTest : public ::testing::Test {
protected:
    // Static because the hook is a plain function pointer with no access to the fixture object.
    static inline std::string sProgramPath;

    static bool FakeProgramPath(char* szPath, size_t cap)
    {
        // Fails unless the path and its terminator fit in cap bytes.
        if (sProgramPath.empty() || sProgramPath.size() >= cap)
            return false;
        memcpy(szPath, sProgramPath.c_str(), sProgramPath.size() + 1);
        return true;
    }

    static void ResetStartup()
    {
        OSEnv = {};
        AppInfo = AppInfoDefaults;
        ResetMetaData();
        pfnProgramPath = nullptr;
        pfnReadLanguages = nullptr;
    }

    void SetUp() override
    {
        ASSERT_FALSE(tmp.Path().empty());
        cwd = std::make_unique<ScopedCurrentDir>(tmp.Path());
        ResetStartup();
        sProgramPath = "/opt/games/TBKN.exe";
        // Must follow ResetStartup, which clears the hook.
        pfnProgramPath = FakeProgramPath;
    }

    void TearDown() override
    {
        ResetStartup();
        // Lets go of the current folder while tmp still exists.
        cwd.reset();
    }

    void WriteFile(const std::string& rel, const std::string& bytes) { ASSERT_TRUE(tmp.Write(rel, bytes)) << rel; }
    void RemoveFile(const std::string& rel) { std::filesystem::remove_all(tmp.File(rel)); }

    TempDir tmp;
    std::unique_ptr<ScopedCurrentDir> cwd;
};
