// Any bytes as a PNG file through the file layer into CRawImage::LoadPng.
#include "ImageFileFuzzer.h"

namespace {
std::string g_Path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_Path = InitImageFileFuzzer(".png");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzImageFile(g_Path, &CRawImage::LoadPng, data, size);
}
