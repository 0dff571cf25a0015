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

constexpr const char* kMiniTtf = "Data/Res/Fnt/Mini.ttf";

class FontFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(tmp.Path().empty());
        ASSERT_NE(getenv("KEVA_SOURCE_DIR"), nullptr) << "KEVA_SOURCE_DIR names the source tree";
        log = new CLog(tmp.File("log.txt").c_str(), 4);
        pFile = new CXFile("", "");
        ASSERT_NE(pFile, nullptr);
        pFile->SetBaseFolder(DemoData().c_str());
    }

    // The demo data folder, with a trailing '/'.
    static std::string DemoData() { return std::string(getenv("KEVA_SOURCE_DIR")) + "/TBKN/Droid/assets/"; }
    // The bytes of the demo font file.
    static const std::string& MiniTtfBytes()
    {
        static const std::string ttf = ReadWholeFile(DemoData() + kMiniTtf);
        return ttf;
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
