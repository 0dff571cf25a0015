// Any bytes as a PNG file through the file layer into CRawImage::LoadPng.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "Env.h"
#include "FileLayer.h"
#include "RawImage.h"

namespace {
std::string g_Path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* dir = getenv("TMPDIR");
    g_Path = std::string(dir && *dir ? dir : "/tmp") + "/keva-fuzz-png-" + std::to_string(std::random_device()()) + ".png";
    pFile = new CXFile("", "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = fopen(g_Path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    CRawImage image;
    bool loaded = image.LoadPng(g_Path.c_str());
    // Gone after every run: a fuzzing process runs for hours, many at a time.
    remove(g_Path.c_str());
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
