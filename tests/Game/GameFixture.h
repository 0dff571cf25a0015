#pragma once
// A fresh environment, product description, resolution table and game view in
// a temporary current folder, where the meta file KEVA.mta.txt gives the
// manifest values.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Env.h"
#include "HostFakes.h"
#include "MetaData.h"
#include "SceneView.h"
#include "TempDir.h"

class GameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(tmp.Path().empty());
        cwd = std::make_unique<ScopedCurrentDir>(tmp.Path());
        Reset();
        Host = HostFakes();
        Host.localDir = tmp.File("local/");
    }

    void TearDown() override
    {
        Reset();
        cwd.reset();
    }

    static void Reset()
    {
        OSEnv = tagOSENV();
        AppInfo = AppInfoDefaults;
        ResetMetaData();
        pfnProgramPath = nullptr;
        ResetResolutions();
        cv = tagVIEW();
    }

    // The meta file's lines, each "Name value".
    void Meta(const std::string& lines) { ASSERT_TRUE(tmp.Write("KEVA.mta.txt", lines)); }

    TempDir tmp;
    std::unique_ptr<ScopedCurrentDir> cwd;
};
