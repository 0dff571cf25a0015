// Any bytes as a WebP file through the file layer into CRawImage::LoadWebp;
// the name has "_b." so that the mask rule runs too on every other input.
#include "ImageFileFuzzer.h"

namespace {
std::string g_Path, g_MaskPath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_Path = InitImageFileFuzzer(".wep");
    g_MaskPath = g_Path.substr(0, g_Path.size() - 4) + "_b.wep";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzImageFile(size & 1 ? g_MaskPath : g_Path, &CRawImage::LoadWebp, data, size);
}
