#pragma once
// The engine's own baseline JPEG decoder: sequential Huffman, 8-bit samples,
// one or three components with power-of-two sampling, one interleaved scan,
// restart intervals. All state lives in one context for the whole program
// (main thread only); each decode runs start to finish inside one caller.
// Large images share the work with a few worker threads started on first
// use; all of it is done when DecodeJpeg returns.
#include <cstddef>

#include "Types.h"

enum : int {
    JPEG_OK = 0,
    JPEG_NOT_JPEG = 1,
    JPEG_UNSUPPORTED = 2,
    JPEG_OUT_OF_MEMORY = 3,
    JPEG_SYNTAX_ERROR = 5,
};

// Decodes the whole image into the context and returns the result code.
// The size is taken modulo 2^31. ResetJpegDecoder must follow every call.
int DecodeJpeg(const void* pData, size_t size);

// After a successful decode:
int GetJpegWidth();
int GetJpegHeight();
bool IsJpegColor();
// The grey plane (width x height bytes) or the RGB block (width x height x 3),
// rows from the top.
const BYTE* GetJpegImage();
size_t GetJpegImageSize();

// Frees the planes and the RGB block and zeroes the context.
void ResetJpegDecoder();

// Which code does the work. Every path gives the same bytes; the scalar one
// is the reference that tests and benchmarks compare the others with.
enum : int {
    JPEG_PATH_BEST = 0,       // SIMD where the CPU has it, workers for large images
    JPEG_PATH_ONE_THREAD = 1, // SIMD, on the calling thread only
    JPEG_PATH_SCALAR = 2,     // portable code, on the calling thread only
    JPEG_PATH_WORKERS = 3,    // SIMD and workers whatever the image's size
};
void SetJpegDecoderPath(int iPath);
