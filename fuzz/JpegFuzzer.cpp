// Any bytes into the JPEG decoder: it must return one of its codes without
// touching memory outside its blocks, and a decoded image must be readable.
#include <cstddef>
#include <cstdint>

#include "JpegDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int rc = DecodeJpeg(data, size);
    if (rc == JPEG_OK) {
        const BYTE* p = GetJpegImage();
        size_t n = GetJpegImageSize();
        volatile BYTE sink = 0;
        for (size_t i = 0; i < n; i += 61)
            sink = sink ^ p[i];
        if (n)
            sink = sink ^ p[n - 1];
    } else if (rc != JPEG_NOT_JPEG && rc != JPEG_UNSUPPORTED && rc != JPEG_OUT_OF_MEMORY && rc != JPEG_SYNTAX_ERROR) {
        __builtin_trap();
    }
    ResetJpegDecoder();
    return 0;
}
