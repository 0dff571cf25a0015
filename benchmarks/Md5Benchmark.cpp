// The engine's MD5 against OpenSSL's on one 256 MB buffer, the size of a
// large data archive. Both digests are compared once before any timing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <openssl/evp.h>

#include "Md5.h"

namespace {
constexpr size_t kSize = 256u << 20;

const std::vector<unsigned char>& Data()
{
    // Filled once, on the first call. main makes that call for its comparison, so the fill is
    // never timed.
    static std::vector<unsigned char> data = [] {
        std::vector<unsigned char> v(kSize);
        // The xorshift steps below need a non-zero start, since a state of zero would stay zero
        // for good.
        unsigned seed = 2463534242u;
        for (unsigned char& b : v) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            b = (unsigned char)seed;
        }
        return v;
    }();
    return data;
}

void EngineDigest(const std::vector<unsigned char>& data, unsigned char* out)
{
    // A new object for each call, because the hash state builds up over Update calls. Final has to
    // run before the digest is read.
    CMD5 md5;
    // Update takes a 32-bit count, so large buffers go in slices.
    for (size_t off = 0; off < data.size(); off += 1u << 30) {
        // At kSize the loop runs once, with n = 268435456. Only a buffer above 1 GiB takes a
        // second slice.
        size_t n = std::min(data.size() - off, (size_t)1 << 30);
        md5.Update(data.data() + off, (DWORD)n);
    }
    md5.Final();
    memcpy(out, md5.GetDigest(), 16);
}

void OpenSslDigest(const std::vector<unsigned char>& data, unsigned char* out)
{
    unsigned len = 0;
    EVP_Digest(data.data(), data.size(), out, &len, EVP_md5(), nullptr);
}

// Both libraries run through this one loop, so they differ only in digestOf, which must write 16
// bytes. One indirect call per 256 MB costs nothing measurable.
void BM_Md5(benchmark::State& state, void (*digestOf)(const std::vector<unsigned char>&, unsigned char*))
{
    const auto& data = Data();
    unsigned char digest[16];
    for (auto _ : state) {
        digestOf(data, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}

BENCHMARK_CAPTURE(BM_Md5, Engine, EngineDigest)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Md5, OpenSsl, OpenSslDigest)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    unsigned char a[16], b[16];
    // Fails before any benchmark runs, so a wrong digest never gets a speed.
    EngineDigest(Data(), a);
    OpenSslDigest(Data(), b);
    if (memcmp(a, b, 16) != 0) {
        fprintf(stderr, "bench_md5: the two digests differ\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
