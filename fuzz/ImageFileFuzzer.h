#pragma once
// The body of the targets that feed bytes to a CRawImage loader through the
// file layer: the bytes become a temporary file, the loader reads it, and a
// loaded image must be 24 or 32 bits of the size it claims.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "Env.h"
#include "FileLayer.h"
#include "RawImage.h"

// The temporary file's path, with the extension given; opens the file layer.
inline std::string InitImageFileFuzzer(const char* szExtension)
{
    const char* dir = getenv("TMPDIR");
    pFile = new CXFile("", "");
    return std::string(dir && *dir ? dir : "/tmp") + "/keva-fuzz-" + std::to_string(std::random_device()()) +
           szExtension;
}

inline int FuzzImageFile(const std::string& path, bool (CRawImage::*pfnLoad)(const char*), const uint8_t* data,
                         size_t size)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    CRawImage image;
    const bool loaded = (image.*pfnLoad)(path.c_str());
    // Gone after every run: a fuzzing process runs for hours, many at a time.
    remove(path.c_str());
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
