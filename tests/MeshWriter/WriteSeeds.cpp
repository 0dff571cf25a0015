// Writes the fuzz seeds of the mesh and sequence targets: <dir>/<format>/<name>,
// the stock descriptions and a few variants (strides, turned axes, a cut file).
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "MeshWriter.h"
#include "SequenceWriter.h"

using namespace meshwriter;

namespace {

bool Put(const std::string& dir, const char* szFormat, const char* szName, const Bytes& b)
{
    std::string folder = dir + "/" + szFormat;
    mkdir(folder.c_str(), 0755);
    std::string path = folder + "/" + szName;
    if (WriteFile(path, b))
        return true;
    std::fprintf(stderr, "mesh_seeds: cannot write %s\n", path.c_str());
    return false;
}

// A camera track with close and far keys, an empty object and a sound object.
Seq SeedSequence()
{
    Seq d;
    d.fEnd = 12;
    SeqTrack camera;
    camera.CameraKeys = {{0, {}}, {0.8f, {}}, {10, {}}};
    camera.CameraKeys[2].second.fFov = 2;
    SeqTrack marker;
    marker.iType = 1;
    marker.szPath = "marker";
    marker.Record.dwFlags = 0x200000;
    marker.ObjectKeys.resize(3);
    marker.ObjectKeys[1].fTime = 5;
    marker.ObjectKeys[1].fAnimTime = 3;
    marker.ObjectKeys[2].fTime = 5.5f;
    SeqTrack sound = marker;
    sound.szPath = "Data\\Sfx\\Wind.wav";
    sound.Record.dwFlags = 0x100000;
    for (SeqObjectKey& k : sound.ObjectKeys)
        k.dwFlags = 0x100000;
    d.Tracks = {camera, marker, sound};
    return d;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mesh_seeds <folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    mkdir(dir.c_str(), 0755);
    M3s turned = Cube();
    turned.H.dwFlags = 0x80000000;
    turned.H.fScale = 2;
    M5s rigid = Strip();
    rigid.Objects[0].dwFlags = 0;
    Msh once = Scene(32);
    once.Nodes[1].dwFlags = 0x10000 | 0x20000 | 0x10000000;
    Bytes cube = WriteM3s(Cube());
    bool ok = Put(dir, "m3s", "cube", cube) && Put(dir, "m3s", "turned", WriteM3s(turned)) &&
              Put(dir, "m3s", "strip-and-list", WriteM3s(StripAndList())) &&
              Put(dir, "m3s", "cut", Cut(cube, cube.size() / 2)) && Put(dir, "m2s", "cube", WriteM2s(Cube())) &&
              Put(dir, "m2s", "turned", WriteM2s(turned)) && Put(dir, "m5s", "strip", WriteM5s(Strip())) &&
              Put(dir, "m5s", "rigid", WriteM5s(rigid)) && Put(dir, "msh", "scene24", WriteMsh(Scene(24))) &&
              Put(dir, "msh", "scene32", WriteMsh(Scene(32))) && Put(dir, "msh", "play-once", WriteMsh(once));
    ok = ok && Put(dir, "sequence", "camera-and-objects", WriteSequence(SeedSequence()));
    return ok ? 0 : 1;
}
