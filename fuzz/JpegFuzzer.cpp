// Any bytes into the JPEG decoder: it must return one of its codes without
// touching memory outside its blocks, a decoded image must be readable, and
// the SIMD and worker paths must give exactly the scalar path's result.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "JpegDecoder.h"

namespace {
struct Result {
    int rc;
    std::vector<BYTE> pixels;
};

Result DecodeOn(int path, const uint8_t* data, size_t size)
{
    SetJpegDecoderPath(path);
    Result r{DecodeJpeg(data, size), {}};
    if (r.rc == JPEG_OK) {
        const BYTE* p = GetJpegImage();
        r.pixels.assign(p, p + GetJpegImageSize());
    } else if (r.rc != JPEG_NOT_JPEG && r.rc != JPEG_UNSUPPORTED && r.rc != JPEG_OUT_OF_MEMORY &&
               r.rc != JPEG_SYNTAX_ERROR) {
        __builtin_trap();
    }
    ResetJpegDecoder();
    return r;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Result scalar = DecodeOn(JPEG_PATH_SCALAR, data, size);
    for (int path : {JPEG_PATH_ONE_THREAD, JPEG_PATH_WORKERS}) {
        Result fast = DecodeOn(path, data, size);
        // Running out of memory may differ between paths; nothing else may.
        if (scalar.rc != JPEG_OUT_OF_MEMORY && fast.rc != JPEG_OUT_OF_MEMORY &&
            (fast.rc != scalar.rc || fast.pixels != scalar.pixels))
            __builtin_trap();
    }
    SetJpegDecoderPath(JPEG_PATH_BEST);
    return 0;
}
