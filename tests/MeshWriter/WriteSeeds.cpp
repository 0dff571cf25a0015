// Writes the fuzz seeds of the mesh targets: <dir>/<format>/<name>, the stock
// descriptions and a few variants (strides, turned axes, a cut file).
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "MeshWriter.h"

using namespace meshwriter;

namespace {

bool Put(const std::string& dir, const char* szFormat, const char* szName, const Bytes& b)
{
    std::string folder = dir + "/" + szFormat;
    // The result is ignored because the folder exists already after the first Put of a format; a
    // folder that is really missing shows when WriteFile fails.
    mkdir(folder.c_str(), 0755);
    std::string path = folder + "/" + szName;
    if (WriteFile(path, b))
        return true;
    std::fprintf(stderr, "mesh_seeds: cannot write %s\n", path.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mesh_seeds <folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    // Makes one level only, so the parent of the given folder must exist.
    mkdir(dir.c_str(), 0755);
    M3s turned = Cube();
    turned.H.dwFlags = 0x80000000;
    turned.H.fScale = 2;
    M5s rigid = Strip();
    rigid.Objects[0].dwFlags = 0;
    Msh once = Scene(32);
    once.Nodes[1].dwFlags = 0x10000 | 0x20000 | 0x10000000;
    // Kept in a variable because it is written whole and also cut to its first half, rounded down
    // for an odd size.
    Bytes cube = WriteM3s(Cube());
    // The chain stops at the first failure: later seeds are not written, and the exit status is 1.
    bool ok = Put(dir, "m3s", "cube", cube) && Put(dir, "m3s", "turned", WriteM3s(turned)) &&
              Put(dir, "m3s", "strip-and-list", WriteM3s(StripAndList())) &&
              Put(dir, "m3s", "cut", Cut(cube, cube.size() / 2)) && Put(dir, "m2s", "cube", WriteM2s(Cube())) &&
              Put(dir, "m2s", "turned", WriteM2s(turned)) && Put(dir, "m5s", "strip", WriteM5s(Strip())) &&
              Put(dir, "m5s", "rigid", WriteM5s(rigid)) && Put(dir, "msh", "scene24", WriteMsh(Scene(24))) &&
              Put(dir, "msh", "scene32", WriteMsh(Scene(32))) && Put(dir, "msh", "play-once", WriteMsh(once));
    return ok ? 0 : 1;
}
