#pragma once
// The shader fixture with the engine's standard programs linked, a mesh tree
// under the temporary folder ("data/m/" with its "Tex/" textures), identity
// view and projection (clip space is the scene), culling of clockwise faces.
#include <string>

#include "MeshWriter.h"
#include "ShaderFixture.h"

class SceneTest : public ShaderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes data/m/<name> and returns its full path.
    std::string WriteMesh(const std::string& name, const meshwriter::Bytes& bytes) const;
    // A 2 x 2 texture of one colour (0xAABBGGRR) at data/m/Tex/<name>.
    void WriteTexture(const std::string& name, uint32_t dwColor) const;
    void Clear() const;
    uint32_t Centre() const { return gl->ReadPixel(kWidth / 2, kHeight / 2); }
};

// Colours of the stock textures.
constexpr uint32_t kWall = 0xFF0000FFu;  // red
constexpr uint32_t kGold = 0xFF00FFFFu;  // yellow
constexpr uint32_t kWater = 0xFFFF0000u; // blue
