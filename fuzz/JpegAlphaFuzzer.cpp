// Any bytes as a colour JPEG and its "_a.jpg" alpha companion through
// LoadJpegImage: the first two bytes give the colour file's length, the rest
// after it is the companion. Exercises the merge of the two images.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "Env.h"
#include "FileLayer.h"
#include "RawImage.h"

namespace {
std::string g_Stem;

bool WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(data, 1, size, f) == size;
    return fclose(f) == 0 && ok;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* dir = getenv("TMPDIR");
    g_Stem = std::string(dir && *dir ? dir : "/tmp") + "/keva-fuzz-jpega-" + std::to_string(std::random_device()());
    pFile = new CXFile("", "");
    bJpegAlphaCompanion = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    size_t colour = (size_t)data[0] | (size_t)data[1] << 8;
    data += 2;
    size -= 2;
    if (colour > size)
        colour = size;
    if (!WriteFile(g_Stem + ".jpg", data, colour) || !WriteFile(g_Stem + "_a.jpg", data + colour, size - colour)) {
        remove((g_Stem + ".jpg").c_str());
        return 0;
    }
    CRawImage image;
    bool loaded = LoadJpegImage(image, (g_Stem + ".jpg").c_str());
    // Gone after every run: a fuzzing process runs for hours, many at a time.
    remove((g_Stem + ".jpg").c_str());
    remove((g_Stem + "_a.jpg").c_str());
    if (loaded) {
        if (image.dwSize != image.dwWidth * image.dwHeight * (image.dwBitsPerPixel / 8) ||
            (image.dwBitsPerPixel != 24 && image.dwBitsPerPixel != 32))
            __builtin_trap();
        volatile BYTE sink = image.pPixels[0] ^ image.pPixels[image.dwSize - 1];
        (void)sink;
    }
    if (pFile->Handles.nCount)
        __builtin_trap(); // a handle left open
    return 0;
}
