#pragma once
// The GL render fixture with the file layer on the demo data (so
// "Data/Shaders/..." finds the engine's shader sources), a log to read back,
// and the standard programs and shader globals cleared before and after.
#include <memory>
#include <string>

#include "FileLayer.h"
#include "Log.h"
#include "RenderFixture.h"
#include "TempDir.h"

class ShaderTest : public RenderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The log so far, without the CR of its line ends.
    std::string LogText() const;
    // Writes a file under the temporary folder and returns its full path.
    std::string WriteFile(const std::string& name, const std::string& text) const;
    // A uniform of a program as four floats (unused components stay -1).
    static void ReadUniform(const tagPROGRAM& prog, int iLocation, float out[4]);
    // The source text GL holds for the program's shader of that type.
    static std::string AttachedSource(DWORD dwProgram, DWORD dwType);

    TempDir tmp;
    std::unique_ptr<CXFile> file;
    CLog* log = nullptr;
};
