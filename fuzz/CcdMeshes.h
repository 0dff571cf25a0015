#pragma once
// The fixed meshes the ".ccd" fuzz target reads its fuzzed cache image for:
// two grids of squares, the second bent out of its plane, and a single
// triangle (no tree, no blob).
#include <cstdint>
#include <vector>

#include "AabbTree.h"

struct CcdGrid {
    std::vector<float> Positions;
    std::vector<uint32_t> Indices;

    CcdGrid(int cells, float bend)
    {
        const int side = cells + 1;
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c)
                Positions.insert(Positions.end(), {(float)c, (float)r, bend * (float)(c * r % 3)});
        for (int r = 0; r < cells; ++r)
            for (int c = 0; c < cells; ++c) {
                uint32_t a = r * side + c, b = a + 1, e = a + side, f = e + 1;
                Indices.insert(Indices.end(), {a, b, f, a, f, e});
            }
        if (cells == 0) {
            Positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
            Indices = {0, 1, 2};
        }
    }
    CollisionKit::MeshInterface Mesh() const
    {
        return {(uint32_t)Indices.size() / 3, (uint32_t)Positions.size() / 3, Indices.data(), Positions.data()};
    }
};

inline const std::vector<CcdGrid>& CcdMeshes()
{
    static const std::vector<CcdGrid> meshes = {CcdGrid(4, 0), CcdGrid(0, 0), CcdGrid(3, 0.25f)};
    return meshes;
}
