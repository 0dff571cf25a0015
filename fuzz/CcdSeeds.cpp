// ccd_seeds <file>: the valid cache of the ".ccd" fuzz target's meshes, its seed.
#include <cstdio>
#include <vector>

#include "CcdMeshes.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ccd_seeds <file>\n");
        return 2;
    }
    std::vector<uint8_t> out;
    for (const CcdGrid& g : CcdMeshes()) {
        CollisionKit::Model m;
        if (!m.Build(g.Mesh()))
            return 1;
        m.Save(out);
    }
    FILE* f = std::fopen(argv[1], "wb");
    if (!f)
        return 1;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok ? 0 : 1;
}
