// Drawing beside encoding: a version-10 QR Code symbol drawn at module size
// 4 as PNG and as SVG into memory, next to the encode of the same symbols,
// on rotating payloads so that no call sees the previous one's data.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "qrsym/qrsym.h"

namespace {

// Call number 64 wraps round to payload 0, since the loops index with i++ modulo the vector's
// size.
constexpr int kPayloads = 64;

// The fixed seed gives the same strings on each call, so Encode and Draw work on equal data. The
// prefix has 25 characters, so 175 random letters bring each payload to 200 bytes.
std::vector<std::string> Payloads() {
    std::mt19937 rng(21);
    std::vector<std::string> payloads;
    for (int i = 0; i < kPayloads; ++i) {
        std::string s = "https://example.com/item/";
        while (s.size() < 200) s += static_cast<char>('a' + rng() % 26);
        payloads.push_back(s);
    }
    return payloads;
}

// Version 10 at level M holds 213 bytes in byte mode, so the 200-byte payloads fit. Each symbol is
// 57 modules a side.
qrsym_options Version10() {
    qrsym_options o;
    qrsym_options_init(&o);
    o.version = 10;
    o.fixed_version = 1;
    o.level = QRSYM_LEVEL_M;
    return o;
}

// Encodes the payloads before the timed loop starts, so Draw measures drawing alone. It owns the
// handles and frees them in the destructor, so it must outlive the loop and must not be copied.
struct Symbols {
    std::vector<qrsym_symbol*> all;
    Symbols() {
        const qrsym_options o = Version10();
        for (const std::string& p : Payloads()) {
            qrsym_symbol* s = nullptr;
            if (qrsym_encode(&o, p.data(), p.size(), &s) != QRSYM_OK) std::abort();
            all.push_back(s);
        }
    }
    ~Symbols() {
        for (qrsym_symbol* s : all) qrsym_symbol_free(s);
    }
};

void Encode(benchmark::State& state) {
    const std::vector<std::string> payloads = Payloads();
    const qrsym_options o = Version10();
    size_t i = 0;
    for (auto _ : state) {
        const std::string& p = payloads[i++ % payloads.size()];
        qrsym_symbol* s = nullptr;
        qrsym_encode(&o, p.data(), p.size(), &s);
        benchmark::DoNotOptimize(s);
        // Freeing inside the loop makes the release part of the encode time.
        qrsym_symbol_free(s);
    }
}

void Draw(benchmark::State& state, int format) {
    Symbols symbols;
    qrsym_style style;
    qrsym_style_init(&style);
    style.module_size = 4;
    // One buffer of 1 MiB serves the whole run, which keeps its allocation out of the timing.
    std::vector<uint8_t> buffer(1 << 20);
    size_t i = 0, bytes = 0;
    for (auto _ : state) {
        size_t size = 0;
        if (qrsym_draw(symbols.all[i++ % symbols.all.size()], &style, format, buffer.data(),
                       buffer.size(), &size, nullptr) != QRSYM_OK)
            state.SkipWithError("draw failed");
        bytes += size;
        benchmark::DoNotOptimize(buffer.data());
    }
    // Mean output size per call: 30000 bytes over 10 iterations show as 3000. The inner test
    // avoids dividing by zero when no iteration ran.
    state.counters["bytes"] =
        benchmark::Counter(double(bytes) / double(state.iterations() ? state.iterations() : 1));
}

void Png(benchmark::State& state) {
    Draw(state, QRSYM_FORMAT_PNG);
}

void Svg(benchmark::State& state) {
    Draw(state, QRSYM_FORMAT_SVG);
}

BENCHMARK(Encode)->Name("v10_module4/encode");
BENCHMARK(Png)->Name("v10_module4/png_to_memory");
BENCHMARK(Svg)->Name("v10_module4/svg_to_memory");

}  // namespace

BENCHMARK_MAIN();
