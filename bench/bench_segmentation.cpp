// The stream stage with the look-ahead segmentation and with the optimal
// one, side by side on the same 7,000-byte mixed input (runs of digits, upper
// case, lower case text, punctuation and Kanji pairs): checks, data
// preparation, segmentation and the bits, for version 40 at level L.
//
// The table goes to stderr, with the stream lengths of both segmentations.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <random>
#include <string>

#include "qr/encode/bit_stream.h"
#include "qr/encode/segments.h"

namespace {

using namespace qrsym;

// Compares the two segmentations on one input: main builds the mixed text once, wraps it in two
// requests that differ only in bOptimalSegments, and times the same function on both. Each request
// is first built once outside the timing, which proves that it encodes and gives the stream length
// to set against the speed. The benchmarks hold plain pointers to the requests, so these are
// static in main.
std::string MixedInput(size_t length) {
    std::mt19937 rng(14);
    std::string s;
    while (s.size() < length) {
        // Runs are 1 to 24 steps long and keep one kind throughout, which gives the segmentation
        // real stretches to choose modes for.
        const int run = 1 + static_cast<int>(rng() % 24);
        const unsigned kind = rng() % 5;
        for (int k = 0; k < run; ++k) {
            switch (kind) {
                case 0:
                    s += static_cast<char>('0' + rng() % 10);
                    break;
                case 1:
                    s += static_cast<char>('A' + rng() % 26);
                    break;
                case 2:
                    s += static_cast<char>('a' + rng() % 26);
                    break;
                case 3:
                    // The modulus is the number of characters in the literal. The first nine
                    // belong to QR Code's alphanumeric set, the last five do not and need byte
                    // mode.
                    s += " $%*+-./:,;=?&"[rng() % 14];
                    break;
                default:
                    // Adds two bytes per step, so a run of 24 gives 48 bytes.
                    s += "\x93\xFA";
                    break;
            }
        }
    }
    // The last run may overshoot, and the cut can split a pair: a pair begun at size 6999 leaves
    // only its first byte.
    s.resize(length);
    return s;
}

// bAutoVersion stays zero from the memset, so version 40 holds for both requests. The data must
// fit szData, as the copy is not bounded here.
std::unique_ptr<QrRequest> Request(const std::string& data, bool optimal) {
    auto r = std::make_unique<QrRequest>();
    std::memset(r.get(), 0, sizeof(QrRequest));
    r->nVersion = 40;
    r->nEcLevel = 0;
    r->nMode = MODE_AUTOMATIC;
    r->nEci = -1;
    r->bOptimalSegments = optimal ? 1 : 0;
    std::memcpy(r->szData, data.data(), data.size());
    r->nDataLength = static_cast<int32_t>(data.size());
    return r;
}

// The stream as the fixed interface builds it.
bool FixedBitStream(QrRequest* request, BitString* bits) {
    EncodeFailure failure;
    ClearFailure(&failure);
    return QRCodeBuildBitStream(request, bits, FixedQrSettings(), &failure);
}

void BM_Stream(benchmark::State& state, const QrRequest* request) {
    auto bits = std::make_unique<BitString>();
    auto r = std::make_unique<QrRequest>();
    for (auto _ : state) {
        std::memcpy(r.get(), request, sizeof(QrRequest));
        if (!FixedBitStream(r.get(), bits.get())) state.SkipWithError("stream failed");
        benchmark::DoNotOptimize(bits->nLength);
    }
}

}  // namespace

int main(int argc, char** argv) {
    static const std::string data = MixedInput(7000);
    static const auto classic = Request(data, false);
    static const auto optimal = Request(data, true);
    for (const QrRequest* r : {classic.get(), optimal.get()}) {
        auto copy = std::make_unique<QrRequest>(*r);
        auto bits = std::make_unique<BitString>();
        if (!FixedBitStream(copy.get(), bits.get())) {
            std::fprintf(stderr, "the stream could not be built\n");
            return 1;
        }
        std::fprintf(stderr, "%s: %d bits\n", r->bOptimalSegments != 0 ? "optimal" : "classic",
                     bits->nLength);
    }
    benchmark::RegisterBenchmark("mixed7000/stream/classic", BM_Stream, classic.get());
    benchmark::RegisterBenchmark("mixed7000/stream/optimal", BM_Stream, optimal.get());
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
