// The engine's JPEG decoder against libjpeg-turbo, both decoding to RGB, on
// three kinds of file: 1600x1200 4:2:0 quality 75, 1600x1200 4:4:4 quality
// 75 and a 4000x3000 photo-like picture at quality 85, 4:2:0. The engine is
// timed on one thread and with its workers; libjpeg-turbo on its default
// (SIMD) path, and on its scalar path in a child run of this program (it
// reads JSIMD_FORCENONE once per process).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <jpeglib.h>

#include "ChildProcess.h"
#include "JpegDecoder.h"

namespace {
// One test picture. The name doubles as the benchmark label and as the key that joins engine, SIMD
// and scalar times, so names must differ from each other and hold no spaces: the child's lines are
// split at white space.
struct FileKind {
    const char* name;
    int width, height, quality;
    bool subsampled;
};
const FileKind kFiles[] = {
    {"1600x1200_420_q75", 1600, 1200, 75, true},
    {"1600x1200_444_q75", 1600, 1200, 75, false},
    {"4000x3000_420_q85", 4000, 3000, 85, true},
};
// Must equal the number of entries in kFiles: it sizes the cache in File and bounds the benchmark
// arguments and the check in main.
constexpr int kFileCount = 3;

// Smooth value noise over a few octaves plus gradients and hard edges: a
// texture with the detail spread of a photograph.
std::vector<unsigned char> MakePhoto(int width, int height)
{
    // Cells wrap to 0..255, but interpolation also reads the next column and row, hence 257 values
    // a side.
    std::vector<float> lattice(257 * 257);
    // A fixed seed gives the same picture in each process, so the child run times the same files
    // as its parent.
    unsigned seed = 12345;
    for (float& v : lattice) {
        seed = seed * 1103515245u + 12345u;
        v = (float)((seed >> 16) & 0x7FFF) / 32767.0f;
    }
    auto noise = [&](float x, float y) {
        int ix = (int)x & 255, iy = (int)y & 255;
        float fx = x - std::floor(x), fy = y - std::floor(y);
        // Smoothstep flattens the slope at cell borders, which plain linear weights would show as
        // creases. A fraction of 0.25 becomes 0.0625 * 2.5 = 0.156.
        fx = fx * fx * (3 - 2 * fx);
        fy = fy * fy * (3 - 2 * fy);
        float a = lattice[iy * 257 + ix], b = lattice[iy * 257 + ix + 1];
        float c = lattice[(iy + 1) * 257 + ix], d = lattice[(iy + 1) * 257 + ix + 1];
        return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
    };
    std::vector<unsigned char> rgb((size_t)width * height * 3);
    unsigned char* p = rgb.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, p += 3) {
            // Six octaves, with cells from 128 pixels down to 4 and weights from 0.5 down to 1/64.
            // The weights add up to 0.984, so n stays below 1 and l below 237.
            float n = 0, amp = 0.5f, f = 1.0f / 128;
            for (int o = 0; o < 6; ++o, amp *= 0.5f, f *= 2)
                n += amp * noise(x * f, y * f);
            float hue = noise(x / 300.0f + 50, y / 300.0f + 50);
            // Integer division cuts the picture into blocks of 97x131 pixels. Those whose column
            // and row numbers add up to a multiple of 5 are darkened, which gives the hard edges.
            float edge = ((x / 97 + y / 131) % 5 == 0) ? 0.6f : 1.0f;
            float l = (40 + 200 * n) * edge;
            seed = seed * 1103515245u + 12345u;
            // Grain runs from -4 to 4 and is the same for all three channels, so it varies
            // brightness and hardly touches colour.
            float grain = (float)((seed >> 16) % 9) - 4;
            float r = l * (0.7f + 0.6f * hue) + grain, g = l + grain, b = l * (1.3f - 0.6f * hue) + grain;
            // Clamping has to come before the cast: red can reach about 237 * 1.3 + 4 = 312, and
            // converting an out-of-range float to unsigned char is undefined.
            p[0] = (unsigned char)std::fmin(255, std::fmax(0, r));
            p[1] = (unsigned char)std::fmin(255, std::fmax(0, g));
            p[2] = (unsigned char)std::fmin(255, std::fmax(0, b));
        }
    }
    return rgb;
}

std::vector<unsigned char> EncodeJpeg(const FileKind& k, const std::vector<unsigned char>& rgb)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The standard handler prints a message and exits the process on a fatal error, which is why
    // the calls below have no error paths.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Given a null buffer, the library allocates and grows its own, and the caller frees it.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = (JDIMENSION)k.width;
    c.image_height = (JDIMENSION)k.height;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first. They store RGB input as YCbCr
    // with 2x2 luma sampling, which is 4:2:0.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, k.quality, TRUE);
    // Luma factors of 1x1 equal those of the chroma components, so nothing is subsampled (4:4:4).
    // This has to follow the defaults, which would overwrite it, and precede the start of
    // compression.
    if (!k.subsampled)
        c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = (JSAMPROW)&rgb[(size_t)c.next_scanline * k.width * 3];
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // out and size are final only after jpeg_finish_compress, which flushes the last bytes and
    // updates both.
    std::vector<unsigned char> file(out, out + size);
    free(out);
    return file;
}

const std::vector<unsigned char>& File(int i)
{
    // Each file is built on first use and kept, with an empty vector meaning not built yet.
    // Callers fetch the file before their timing loop, so that neither drawing nor encoding is
    // measured.
    static std::vector<unsigned char> files[kFileCount];
    if (files[i].empty())
        files[i] = EncodeJpeg(kFiles[i], MakePhoto(kFiles[i].width, kFiles[i].height));
    return files[i];
}

size_t RgbSize(int i)
{
    return (size_t)kFiles[i].width * kFiles[i].height * 3;
}

void KevaDecode(benchmark::State& state, int path)
{
    int i = (int)state.range(0);
    const std::vector<unsigned char>& file = File(i);
    // The path is a setting of the decoder that outlasts this function, so it is put back to
    // JPEG_PATH_BEST after the loop for whichever benchmark or check comes next.
    SetJpegDecoderPath(path);
    for (auto _ : state) {
        if (DecodeJpeg(file.data(), file.size()) != JPEG_OK)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(GetJpegImage());
        ResetJpegDecoder();
    }
    SetJpegDecoderPath(JPEG_PATH_BEST);
    // Throughput counts decoded RGB bytes, not compressed ones, as the libjpeg-turbo benchmarks
    // do.
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)RgbSize(i));
    state.SetLabel(kFiles[i].name);
}

void BM_KevaThreads(benchmark::State& state)
{
    KevaDecode(state, JPEG_PATH_BEST);
}
void BM_KevaOneThread(benchmark::State& state)
{
    KevaDecode(state, JPEG_PATH_ONE_THREAD);
}
void BM_KevaScalar(benchmark::State& state)
{
    KevaDecode(state, JPEG_PATH_SCALAR);
}

// libjpeg-turbo's decode of file i into rgb.
void DecodeWithTurbo(int i, unsigned char* rgb)
{
    const std::vector<unsigned char>& file = File(i);
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file.data(), file.size());
    jpeg_read_header(&d, TRUE);
    // Reading the header picks a default output space and starting the decoder fixes it, so the
    // override belongs between the two.
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    while (d.output_scanline < d.output_height) {
        // Rows are packed without padding, so rgb must hold RgbSize(i) bytes. jpeg_read_scanlines
        // advances output_scanline, which ends the loop.
        JSAMPROW row = rgb + (size_t)d.output_scanline * kFiles[i].width * 3;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
}

// Into a block allocated for each image, as DecodeJpeg gives one: what a
// caller of either gets. A large block comes fresh from the system each time.
void BM_LibjpegTurbo(benchmark::State& state)
{
    int i = (int)state.range(0);
    File(i); // made before the clock starts
    for (auto _ : state) {
        unsigned char* rgb = (unsigned char*)malloc(RgbSize(i));
        DecodeWithTurbo(i, rgb);
        benchmark::DoNotOptimize(rgb);
        free(rgb);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)RgbSize(i));
    state.SetLabel(kFiles[i].name);
}

// Into one block kept over all decodes (no fresh pages to fault in).
void BM_LibjpegTurboSameBlock(benchmark::State& state)
{
    int i = (int)state.range(0);
    File(i);
    std::vector<unsigned char> rgb(RgbSize(i));
    for (auto _ : state) {
        DecodeWithTurbo(i, rgb.data());
        benchmark::DoNotOptimize(rgb.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)RgbSize(i));
    state.SetLabel(kFiles[i].name);
}

void Files(benchmark::internal::Benchmark* b)
{
    // The range includes both ends, here 0 to 2. Real time is used because CPU time of the calling
    // thread would leave out work done on the engine's worker threads.
    b->DenseRange(0, kFileCount - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_KevaThreads)->Apply(Files);
BENCHMARK(BM_KevaOneThread)->Apply(Files);
BENCHMARK(BM_KevaScalar)->Apply(Files);
BENCHMARK(BM_LibjpegTurbo)->Apply(Files);
BENCHMARK(BM_LibjpegTurboSameBlock)->Apply(Files);

// A decoder that stops early or decodes wrongly must not look fast: both
// outputs are compared once, within the tolerance the decoder's tests allow
// against djpeg for 4:2:0 (largest difference 10, mean 0.7).
bool DecodersAgree(int i)
{
    std::vector<unsigned char> turbo(RgbSize(i));
    DecodeWithTurbo(i, turbo.data());
    const std::vector<unsigned char>& file = File(i);
    // The size and format tests run only after a successful decode, and the comparison below
    // relies on them: equal sizes keep the index inside both images.
    bool ok = DecodeJpeg(file.data(), file.size()) == JPEG_OK && GetJpegWidth() == kFiles[i].width &&
              GetJpegHeight() == kFiles[i].height && IsJpegColor() && GetJpegImageSize() == turbo.size();
    int maxDiff = 0;
    double sum = 0;
    if (ok) {
        const BYTE* keva = GetJpegImage();
        for (size_t n = 0; n < turbo.size(); ++n) {
            int diff = std::abs((int)keva[n] - (int)turbo[n]);
            maxDiff = diff > maxDiff ? diff : maxDiff;
            sum += diff;
        }
    }
    // Comes after the last read through keva, and also runs when the decode failed.
    ResetJpegDecoder();
    double mean = ok ? sum / (double)turbo.size() : 0;
    printf("%s, %zu bytes: outputs compared: %s, largest difference %d, mean %.3f\n", kFiles[i].name, file.size(),
           ok ? "same size" : "KEVA decode failed", maxDiff, mean);
    return ok && maxDiff <= 10 && mean <= 0.7;
}

// The console report, keeping each run's real time by benchmark and file
// (with --benchmark_repetitions, the median).
class TimesReporter : public benchmark::ConsoleReporter {
public:
    // Files each time under the function name and then the label, for example
    // times["BM_KevaThreads"]["1600x1200_420_q75"]. The values are milliseconds per iteration, the
    // unit set in Files. A median arriving after its single runs replaces them, as it has the same
    // keys.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // One run each, or the median of repetitions.
        for (const Run& r : runs)
            if (!r.error_occurred && (r.run_type == Run::RT_Iteration || r.aggregate_name == "median"))
                times[r.run_name.function_name][r.report_label] = r.GetAdjustedRealTime();
    }
    std::map<std::string, std::map<std::string, double>> times;
};

// The child run: libjpeg-turbo's scalar path only, one "file ms" line each.
int TurboScalarChild(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The tag lets the parent pick these lines out of the console report that shares the output.
    for (auto& [file, ms] : reporter.times["BM_LibjpegTurbo"])
        printf("@scalar %s %.3f\n", file.c_str(), ms);
    for (auto& [file, ms] : reporter.times["BM_LibjpegTurboSameBlock"])
        printf("@scalar %s-sameblock %.3f\n", file.c_str(), ms);
    return 0;
}

// Runs this program again with libjpeg-turbo forced onto its scalar code.
std::map<std::string, double> TurboScalarTimes(const char* self)
{
    std::map<std::string, double> times;
    ChildRun run;
    // The filter is a regular expression that matches anywhere in a name, so it selects
    // BM_LibjpegTurboSameBlock as well. Flags given to the parent are not passed on.
    run.Args = {self, "--scalar-child", "--benchmark_color=false", "--benchmark_filter=BM_LibjpegTurbo"};
    run.Env = {"JSIMD_FORCENONE=1"};
    std::istringstream lines(RunChild(run).Output);
    std::string line, tag, name;
    while (std::getline(lines, line)) {
        const size_t at = line.find("@scalar ");
        if (at == std::string::npos)
            continue;
        std::istringstream fields(line.substr(at));
        double ms;
        // "@scalar 1600x1200_420_q75 12.345" stores 12.345 under the file name. A line that does
        // not parse is dropped, and a child that prints none leaves the map empty, so the report
        // goes without scalar ratios.
        if (fields >> tag >> name >> ms)
            times[name] = ms;
    }
    return times;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && !strcmp(argv[1], "--scalar-child")) {
        // Drops the private flag by moving the program name over it: {self, --scalar-child,
        // --benchmark_filter=...} is passed on as {self, --benchmark_filter=...}.
        argv[1] = argv[0];
        return TurboScalarChild(argc - 1, argv + 1);
    }
    benchmark::Initialize(&argc, argv);
    bool agree = true;
    // DecodersAgree stands on the left of && so that later files are still compared and printed
    // after one has failed.
    for (int i = 0; i < kFileCount; ++i)
        agree = DecodersAgree(i) && agree;
    if (!agree) {
        fprintf(stderr, "the decoders disagree: no timing\n");
        return 1;
    }
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    char self[4096];
    // readlink does not terminate the string, so one byte is held back for the zero.
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    std::map<std::string, double> scalar;
    if (n > 0) {
        self[n] = 0;
        scalar = TurboScalarTimes(self);
    }
    // Indexing creates an empty map for a benchmark that was filtered out, and the loops below
    // then print nothing for it.
    auto& turbo = reporter.times["BM_LibjpegTurbo"];
    auto& same = reporter.times["BM_LibjpegTurboSameBlock"];
    printf("\nengine time / libjpeg-turbo time, its default (SIMD) path into a fresh block per image\n"
           "[its scalar path; its default path into one block kept over all decodes]\n");
    for (const char* bench : {"BM_KevaThreads", "BM_KevaOneThread", "BM_KevaScalar"}) {
        for (auto& [file, ms] : reporter.times[bench]) {
            // Testing with count first avoids dividing by the zero that indexing a missing file
            // would insert.
            if (!turbo.count(file))
                continue;
            // Below 1 the engine is faster: 12 ms against 16 ms prints 0.75 x. Adding 3 skips the
            // "BM_" prefix.
            printf("%-17s %-18s %6.2f x", bench + 3, file.c_str(), ms / turbo[file]);
            if (scalar.count(file))
                printf("  [scalar %.2f x", ms / scalar[file]);
            else
                printf("  [");
            if (same.count(file))
                printf("; same block %.2f x", ms / same[file]);
            printf("]\n");
        }
    }
    // A time that was not measured prints as 0.00.
    for (auto& [file, ms] : turbo)
        printf("libjpeg-turbo %s: default path %.2f ms (same block %.2f ms), scalar %.2f ms (same block %.2f ms)\n",
               file.c_str(), ms, same.count(file) ? same[file] : 0.0, scalar.count(file) ? scalar[file] : 0.0,
               scalar.count(file + "-sameblock") ? scalar[file + "-sameblock"] : 0.0);
    return 0;
}
