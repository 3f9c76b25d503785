// Timings of the symbol matrix stages: laying down the function patterns and
// placing the codewords, and the mask stage (scoring eight masks, format and
// version information, the final mask).
//
// The mask stage prints eight score lines per symbol. Standard output is sent
// to the null device for the whole run so that those lines cost what a
// redirected output costs; the benchmark table goes to standard error.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "base/allocation.h"
#include "qr/ecc/codewords.h"
#include "qr/matrix/masking.h"
#include "qr/matrix/masking_reference.h"
#include "qr/matrix/module_matrix.h"
#include "qr/matrix/placement.h"

namespace {

using namespace qrsym;

// ISO/IEC 18004 Table 1: total codewords of the benchmarked versions.
int TotalCodewords(int version) {
    switch (version) {
        case 1:
            return 26;
        case 10:
            return 346;
        case 25:
            return 1588;
        default:
            return 3706;  // version 40
    }
}

struct Symbol {
    std::unique_ptr<ModuleMatrix> matrix = std::make_unique<ModuleMatrix>();
    std::vector<int> codewords;
};

Symbol PlacedSymbol(int version) {
    Symbol s;
    std::mt19937 rng(static_cast<unsigned>(version));
    s.codewords.resize(TotalCodewords(version));
    for (int& c : s.codewords) c = static_cast<int>(rng() & 0xFF);
    const int size = 17 + 4 * version;
    QRCodeInitMatrix(s.matrix.get(), size, size, version);
    g_nCodewordCount = static_cast<int32_t>(s.codewords.size());
    QRCodePlaceCodewords(s.matrix.get(), s.codewords.data());
    return s;
}

void SetModules(benchmark::State& state, int version) {
    const int size = 17 + 4 * version;
    state.counters["modules"] = size * size;
    state.SetItemsProcessed(state.iterations());
}

// The whole mask stage. Masking a finished symbol again costs the same as the
// first time (the scoring and masking do not depend on the data), so the
// symbol is not restored between iterations.
void BM_MaskSymbol(benchmark::State& state) {
    const int version = static_cast<int>(state.range(0));
    Symbol s = PlacedSymbol(version);
    for (auto _ : state) {
        const bool ok = QRCodeMaskSymbol(s.matrix.get(), 1);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    SetModules(state, version);
}
BENCHMARK(BM_MaskSymbol)->Arg(1)->Arg(10)->Arg(25)->Arg(40);

// Scoring and choosing only.
void BM_SelectMask(benchmark::State& state) {
    const int version = static_cast<int>(state.range(0));
    Symbol s = PlacedSymbol(version);
    for (auto _ : state) benchmark::DoNotOptimize(QRCodeSelectMask(s.matrix.get()));
    SetModules(state, version);
}
BENCHMARK(BM_SelectMask)->Arg(1)->Arg(10)->Arg(25)->Arg(40);

// Scoring with the bit counts done in software, as on processors without a
// count instruction.
void BM_SelectMaskSoftwareCount(benchmark::State& state) {
    const int version = static_cast<int>(state.range(0));
    Symbol s = PlacedSymbol(version);
    SetSoftwareBitCount(true);
    for (auto _ : state) benchmark::DoNotOptimize(QRCodeSelectMask(s.matrix.get()));
    SetSoftwareBitCount(false);
    SetModules(state, version);
}
BENCHMARK(BM_SelectMaskSoftwareCount)->Arg(1)->Arg(40);

// For comparison: scoring the eight masks cell by cell with the scoring tests.
void BM_SelectMaskCellByCell(benchmark::State& state) {
    const int version = static_cast<int>(state.range(0));
    Symbol s = PlacedSymbol(version);
    const ModuleMatrix* m = s.matrix.get();
    for (auto _ : state) {
        int best = 0, bestTotal = 0;
        for (int mask = 0; mask < 8; ++mask) {
            int* grid = QRCodeApplyMask(m, mask);
            int total = 0;
            long dark = 0;
            for (int x = 0; x < m->nWidth; ++x) {
                for (int y = 0; y < m->nHeight; ++y) {
                    dark += IsDarkModule(grid[x * m->nHeight + y]);
                    int r = RunLengthAlongX(x, y, m, grid);
                    if (r > 5) total += r - 2;
                    r = RunLengthAlongY(x, y, m, grid);
                    if (r > 5) total += r - 2;
                    total +=
                        40 * (FinderLikeAlongX(x, y, m, grid) + FinderLikeAlongY(x, y, m, grid));
                    total += 3 * IsUniformBlock(x, y, m, grid);
                }
            }
            int d = std::abs(static_cast<int>(dark * 100 / (m->nWidth * m->nHeight)) - 50);
            if (d > 0 && d % 5 == 0) --d;
            total += d / 5 * 10;
            ReleaseBlock(grid);
            if (mask == 0 || total < bestTotal) best = mask, bestTotal = total;
        }
        benchmark::DoNotOptimize(best);
    }
    SetModules(state, version);
}
BENCHMARK(BM_SelectMaskCellByCell)->Arg(1)->Arg(40);

// A fresh matrix: function patterns, reserved areas and the codewords placed.
void BM_InitAndPlace(benchmark::State& state) {
    const int version = static_cast<int>(state.range(0));
    Symbol s = PlacedSymbol(version);
    const int size = 17 + 4 * version;
    for (auto _ : state) {
        QRCodeInitMatrix(s.matrix.get(), size, size, version);
        g_nCodewordCount = static_cast<int32_t>(s.codewords.size());
        QRCodePlaceCodewords(s.matrix.get(), s.codewords.data());
        benchmark::ClobberMemory();
    }
    SetModules(state, version);
}
BENCHMARK(BM_InitAndPlace)->Arg(1)->Arg(10)->Arg(25)->Arg(40);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
#ifdef _WIN32
    const char* nullDevice = "NUL";
#else
    const char* nullDevice = "/dev/null";
#endif
    std::cout.flush();
    if (std::freopen(nullDevice, "w", stdout) == nullptr) return 1;
#ifdef _WIN32
    const bool colour = false;
#else
    const bool colour = isatty(fileno(stderr)) != 0;
#endif
    benchmark::ConsoleReporter reporter(colour ? benchmark::ConsoleReporter::OO_Defaults
                                               : benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
