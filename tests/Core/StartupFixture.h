#pragma once
// A fresh environment record and product description in a temporary current
// folder, for the start-up readers that look at files relative to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Env.h"
#include "Language.h"
#include "MetaData.h"
#include "StringUtil.h"

class StartupTest : public ::testing::Test {
protected:
    static inline std::string sProgramPath = "/opt/games/TBKN.exe";

    static bool FakeProgramPath(char* szPath, size_t cap)
    {
        if (sProgramPath.empty() || sProgramPath.size() >= cap)
            return false;
        memcpy(szPath, sProgramPath.c_str(), sProgramPath.size() + 1);
        return true;
    }

    void SetUp() override
    {
        namespace fs = std::filesystem;
        oldDir = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "keva-startup-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::current_path(dir);
        OSEnv = {};
        AppInfo = AppInfoDefaults;
        ResetMetaData();
        sProgramPath = "/opt/games/TBKN.exe";
        pfnProgramPath = FakeProgramPath;
        pfnReadLanguages = nullptr;
    }

    void TearDown() override
    {
        namespace fs = std::filesystem;
        fs::current_path(oldDir);
        std::error_code ec;
        fs::remove_all(dir, ec);
        pfnProgramPath = nullptr;
        pfnReadLanguages = nullptr;
        ResetMetaData();
        OSEnv = {};
        AppInfo = AppInfoDefaults;
    }

    // Writes a file below the temporary folder, making its folders.
    void WriteFile(const std::string& relPath, const std::string& bytes)
    {
        namespace fs = std::filesystem;
        fs::path path = dir / relPath;
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }

    std::filesystem::path dir;
    std::filesystem::path oldDir;
};
