// The engine's JPEG decoder against libjpeg-turbo on one large photo-like
// image, decoded to RGB by both. libjpeg-turbo runs its scalar code unless
// the first argument is --simd (its SIMD choice is made once per process).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "JpegDecoder.h"

namespace {
constexpr int kWidth = 2048;
constexpr int kHeight = 1536;

// Smooth value noise over a few octaves plus gradients and hard edges: a
// texture with the detail spread of a photograph.
std::vector<unsigned char> MakePhoto()
{
    std::vector<float> lattice(257 * 257);
    unsigned seed = 12345;
    for (float& v : lattice) {
        seed = seed * 1103515245u + 12345u;
        v = (float)((seed >> 16) & 0x7FFF) / 32767.0f;
    }
    auto noise = [&](float x, float y) {
        int ix = (int)x & 255, iy = (int)y & 255;
        float fx = x - std::floor(x), fy = y - std::floor(y);
        fx = fx * fx * (3 - 2 * fx);
        fy = fy * fy * (3 - 2 * fy);
        float a = lattice[iy * 257 + ix], b = lattice[iy * 257 + ix + 1];
        float c = lattice[(iy + 1) * 257 + ix], d = lattice[(iy + 1) * 257 + ix + 1];
        return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
    };
    std::vector<unsigned char> rgb((size_t)kWidth * kHeight * 3);
    unsigned char* p = rgb.data();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x, p += 3) {
            float n = 0, amp = 0.5f, f = 1.0f / 128;
            for (int o = 0; o < 6; ++o, amp *= 0.5f, f *= 2)
                n += amp * noise(x * f, y * f);
            float hue = noise(x / 300.0f + 50, y / 300.0f + 50);
            float edge = ((x / 97 + y / 131) % 5 == 0) ? 0.6f : 1.0f;
            float l = (40 + 200 * n) * edge;
            seed = seed * 1103515245u + 12345u;
            float grain = (float)((seed >> 16) % 9) - 4;
            float r = l * (0.7f + 0.6f * hue) + grain, g = l + grain, b = l * (1.3f - 0.6f * hue) + grain;
            p[0] = (unsigned char)std::fmin(255, std::fmax(0, r));
            p[1] = (unsigned char)std::fmin(255, std::fmax(0, g));
            p[2] = (unsigned char)std::fmin(255, std::fmax(0, b));
        }
    }
    return rgb;
}

// Quality 85, 4:2:0: what a texture pipeline usually writes.
std::vector<unsigned char> EncodeJpeg(const std::vector<unsigned char>& rgb)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = kWidth;
    c.image_height = kHeight;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = (JSAMPROW)&rgb[(size_t)c.next_scanline * kWidth * 3];
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<unsigned char> file(out, out + size);
    free(out);
    return file;
}

const std::vector<unsigned char>& Photo()
{
    static std::vector<unsigned char> file = EncodeJpeg(MakePhoto());
    return file;
}

void BM_KevaDecoder(benchmark::State& state)
{
    const std::vector<unsigned char>& file = Photo();
    for (auto _ : state) {
        if (DecodeJpeg(file.data(), file.size()) != JPEG_OK)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(GetJpegImage());
        ResetJpegDecoder();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * kWidth * kHeight * 3);
}
BENCHMARK(BM_KevaDecoder)->Unit(benchmark::kMillisecond);

// libjpeg-turbo's decode of the file into rgb (kWidth x kHeight x 3).
void DecodeWithTurbo(const std::vector<unsigned char>& file, std::vector<unsigned char>& rgb)
{
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file.data(), file.size());
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = &rgb[(size_t)d.output_scanline * kWidth * 3];
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
}

void BM_LibjpegTurbo(benchmark::State& state)
{
    const std::vector<unsigned char>& file = Photo();
    std::vector<unsigned char> rgb((size_t)kWidth * kHeight * 3);
    for (auto _ : state) {
        DecodeWithTurbo(file, rgb);
        benchmark::DoNotOptimize(rgb.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * kWidth * kHeight * 3);
}
BENCHMARK(BM_LibjpegTurbo)->Unit(benchmark::kMillisecond);

// A decoder that stops early or decodes wrongly must not look fast: both
// outputs are compared once, within the tolerance the decoder's tests allow
// against djpeg for 4:2:0 (largest difference 10, mean 0.7).
bool DecodersAgree()
{
    const std::vector<unsigned char>& file = Photo();
    std::vector<unsigned char> turbo((size_t)kWidth * kHeight * 3);
    DecodeWithTurbo(file, turbo);
    bool ok = DecodeJpeg(file.data(), file.size()) == JPEG_OK && GetJpegWidth() == kWidth &&
              GetJpegHeight() == kHeight && IsJpegColor() && GetJpegImageSize() == turbo.size();
    int maxDiff = 0;
    double sum = 0;
    if (ok) {
        const BYTE* keva = GetJpegImage();
        for (size_t i = 0; i < turbo.size(); ++i) {
            int diff = std::abs((int)keva[i] - (int)turbo[i]);
            maxDiff = diff > maxDiff ? diff : maxDiff;
            sum += diff;
        }
    }
    ResetJpegDecoder();
    double mean = ok ? sum / (double)turbo.size() : 0;
    printf("outputs compared: %s, largest difference %d, mean %.3f\n", ok ? "same size" : "KEVA decode failed",
           maxDiff, mean);
    return ok && maxDiff <= 10 && mean <= 0.7;
}

// The console report plus the ratio of the two decoders' times.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};
} // namespace

int main(int argc, char** argv)
{
    bool simd = argc > 1 && !strcmp(argv[1], "--simd");
    if (simd) {
        --argc;
        ++argv;
    } else {
        setenv("JSIMD_FORCENONE", "1", 1);
    }
    benchmark::Initialize(&argc, argv);
    printf("%dx%d photo-like JPEG of %zu bytes, libjpeg-turbo %s\n", kWidth, kHeight, Photo().size(),
           simd ? "with SIMD" : "scalar");
    if (!DecodersAgree()) {
        fprintf(stderr, "the decoders disagree: no timing\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto keva = reporter.times.find("BM_KevaDecoder"), turbo = reporter.times.find("BM_LibjpegTurbo");
    if (keva != reporter.times.end() && turbo != reporter.times.end() && turbo->second > 0)
        printf("KEVA decoder / libjpeg-turbo (%s): %.2f x the time\n", simd ? "SIMD" : "scalar",
               keva->second / turbo->second);
    return 0;
}
