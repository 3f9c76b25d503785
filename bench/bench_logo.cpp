// The largest safe logo area of a version-40 symbol beside one encode of a
// version-40 symbol through the qrsym API: working out the budget must cost
// less than the encode it plans.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "qrsym/qrsym.h"

namespace {

// Random bytes that fill version 40 at the level.
std::string Payload(int level) {
    static const int kBytes[4] = {2953, 2331, 1663, 1273};
    std::mt19937 rng(40);
    std::string data(size_t(kBytes[level]), '\0');
    for (char& c : data) c = static_cast<char>(rng() & 0xFF);
    return data;
}

void BM_Encode40(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const std::string data = Payload(level);
    qrsym_options o;
    qrsym_options_init(&o);
    o.level = level;
    o.mode = QRSYM_MODE_BYTE;
    for (auto _ : state) {
        qrsym_symbol* s = nullptr;
        if (qrsym_encode(&o, data.data(), data.size(), &s) != QRSYM_OK ||
            qrsym_symbol_version(s) != 40)
            state.SkipWithError("encode failed");
        qrsym_symbol_free(s);
    }
}

void BM_LargestArea40(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    qrsym_logo_request r;
    qrsym_logo_request_init(&r);
    r.shape = static_cast<int>(state.range(1));
    qrsym_logo_area a;
    a.size = sizeof a;
    for (auto _ : state) {
        if (qrsym_logo_largest(QRSYM_KIND_QR, 40, level, &r, &a) != QRSYM_OK || a.width == 0)
            state.SkipWithError("no area");
        benchmark::DoNotOptimize(a.width);
    }
}

}  // namespace

BENCHMARK(BM_Encode40)->ArgName("level")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LargestArea40)
    ->ArgNames({"level", "circle"})
    ->ArgsProduct({{0, 3}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
