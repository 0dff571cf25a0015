#pragma once
// The file layer over the game's demo data (the default font lives at
// "Data/Res/Fnt/Mini.ttf" there) and a log in a temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Env.h"
#include "FileLayer.h"
#include "Log.h"
#include "TempDir.h"

class FontFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(tmp.Path().empty());
        const char* szSource = getenv("KEVA_SOURCE_DIR");
        ASSERT_NE(szSource, nullptr) << "KEVA_SOURCE_DIR names the source tree";
        log = new CLog(tmp.File("log.txt").c_str(), 4);
        pFile = new CXFile("", "");
        ASSERT_NE(pFile, nullptr);
        pFile->SetBaseFolder((std::string(szSource) + "/TBKN/Droid/assets/").c_str());
    }

    void TearDown() override
    {
        delete pFile;
        pFile = nullptr;
        delete log;
    }

    std::string LogText() const { return tmp.Read("log.txt"); }

    TempDir tmp;
    CLog* log = nullptr;
};

constexpr const char* kMiniTtf = "Data/Res/Fnt/Mini.ttf";
