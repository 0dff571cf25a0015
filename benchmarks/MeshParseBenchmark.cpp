// The mesh loaders' parse (field-by-field bounded reads, ranges checked) of
// a large ".m3s" and ".msh" against copying the same file image, the least a
// loader that took its records straight from the file would do.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "M3sModel.h"
#include "MeshWriter.h"
#include "MshModel.h"

namespace {

using namespace meshwriter;

// The cube repeated n times in one batch: 24n vertices, 36n indices.
Bytes ManyCubes(int n)
{
    M3s one = Cube(), d = Cube();
    d.Vertices.clear();
    d.Indices.clear();
    for (int k = 0; k < n; ++k) {
        const uint16_t base = (uint16_t)(d.Vertices.size() / 8);
        d.Vertices.insert(d.Vertices.end(), one.Vertices.begin(), one.Vertices.end());
        for (uint16_t i : one.Indices)
            d.Indices.push_back((uint16_t)(base + i));
    }
    d.Batches[0].nIndices = (uint32_t)d.Indices.size();
    return WriteM3s(d);
}

// The .msh scene's nodes repeated n times (groups shared, indices per node).
Bytes ManyNodes(int n)
{
    Msh one = Scene(32), d = Scene(32);
    d.Nodes.clear();
    d.CollisionIndices.clear();
    d.nAnimated = 0;
    for (int k = 0; k < n; ++k)
        for (const MshNode& node : one.Nodes) {
            d.Nodes.push_back(node);
            d.nAnimated += (node.dwFlags & 0x10000) != 0;
            d.CollisionIndices.insert(d.CollisionIndices.end(), {0, 1, 2, 0, 2, 3});
        }
    return WriteMsh(d);
}

void CopyImage(benchmark::State& state, const Bytes& b)
{
    std::vector<uint8_t> out(b.size());
    for (auto _ : state) {
        std::memcpy(out.data(), b.data(), b.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)b.size());
}

void BM_ParseM3s(benchmark::State& state)
{
    const Bytes b = ManyCubes((int)state.range(0));
    for (auto _ : state) {
        tagM3SMODEL* m = ParseM3sModel(b.data(), b.size(), "bench/m/cubes.m3s");
        benchmark::DoNotOptimize(m);
        FreeM3sModel(m);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)b.size());
}

void BM_CopyM3sImage(benchmark::State& state) { CopyImage(state, ManyCubes((int)state.range(0))); }

void BM_ParseMsh(benchmark::State& state)
{
    const Bytes b = ManyNodes((int)state.range(0));
    for (auto _ : state) {
        tagMSHMODEL* m = ParseMshModel(b.data(), b.size(), "bench/m/scene.msh");
        benchmark::DoNotOptimize(m);
        FreeMshModel(m);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)b.size());
}

void BM_CopyMshImage(benchmark::State& state) { CopyImage(state, ManyNodes((int)state.range(0))); }

} // namespace

// 2700 cubes: 64800 vertices, the most 16-bit indices reach.
BENCHMARK(BM_ParseM3s)->Arg(100)->Arg(2700);
BENCHMARK(BM_CopyM3sImage)->Arg(100)->Arg(2700);
BENCHMARK(BM_ParseMsh)->Arg(100)->Arg(1000);
BENCHMARK(BM_CopyMshImage)->Arg(100)->Arg(1000);

BENCHMARK_MAIN();
