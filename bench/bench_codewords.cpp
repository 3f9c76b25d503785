// Codeword assembly (padding, Reed-Solomon blocks, interleaving) of
// full-capacity streams.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "base/allocation.h"
#include "core/reed_solomon.h"
#include "qr/ecc/codewords.h"
#include "qr/ecc/version_tables.h"

namespace {

void BM_CreateCodewords(benchmark::State& state) {
    const int version = static_cast<int>(state.range(0));
    const int level = static_cast<int>(state.range(1));
    const int dataBits = qrsym::capacityTable[(version - 1) * 4 + level][3];

    auto bits = std::make_unique<qrsym::BitString>();
    qrsym::BitStringClear(bits.get());
    std::mt19937 rng(static_cast<unsigned>(version * 4 + level));
    for (int i = 0; i < dataBits / 8; ++i)
        qrsym::BitStringAppend(bits.get(), static_cast<int>(rng() & 0xFF), 8);

    for (auto _ : state) {
        // The assembly reads the bytes in place and only resets the
        // counters, so restoring them re-arms the same stream.
        bits->nFront = 0;
        bits->nLength = dataBits;
        int* codewords = qrsym::QRCodeCreateCodewords(bits.get(), version, level);
        benchmark::DoNotOptimize(codewords);
        if (codewords == nullptr) {
            state.SkipWithError("assembly failed");
            break;
        }
        qrsym::ReleaseBlock(codewords);
    }
    state.SetItemsProcessed(state.iterations() * qrsym::versionTable[version - 1][5]);
    state.SetLabel("codewords " + std::to_string(qrsym::versionTable[version - 1][5]));
}
BENCHMARK(BM_CreateCodewords)
    ->ArgNames({"version", "level"})
    ->ArgsProduct({{1, 10, 25, 40}, {qrsym::LEVEL_L, qrsym::LEVEL_H}});

// One block of the largest kind: 118 data and 30 EC codewords (40-L).
void BM_RsComputeRemainder(benchmark::State& state) {
    int block[148];
    std::mt19937 rng(148);
    for (int i = 0; i < 118; ++i) block[i] = static_cast<int>(rng() & 0xFF);
    for (auto _ : state) {
        qrsym::RsEncoder e;
        qrsym::RsInit(&e);
        qrsym::RsComputeRemainder(&e, block, 118, 30);
        benchmark::DoNotOptimize(block);
    }
    state.SetItemsProcessed(state.iterations() * 118);
}
BENCHMARK(BM_RsComputeRemainder);

}  // namespace

BENCHMARK_MAIN();
