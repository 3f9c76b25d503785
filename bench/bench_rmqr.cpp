// rMQR symbols beside QR Code symbols of about as many modules, and beside
// zint's rMQR encoder (its library, in the same process), on rotating byte
// payloads that fill each symbol at level M.
//
//  - "rmqr/<size>": RmqrEncode, request to finished module matrix.
//  - "qr/<version>": QRCodeEncodeSymbol at the version, request to finished
//    matrix (mask selection included; its score lines go to a file).
//  - "zint_rmqr/<size>": ZBarcode_Clear and ZBarcode_Encode at the same size
//    and level.
//  - "api_rmqr/<size>", "api_qr/<version>": qrsym_encode and
//    qrsym_symbol_free of the same requests through the qrsym API.
// The counter "per_module" is the time per module of the symbol, so that
// rows of different sizes compare. The table goes to standard error. Before timing, every rMQR
// payload is encoded by both rMQR encoders and the sizes must agree.
#include <benchmark/benchmark.h>
#include <zint.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "base/allocation.h"
#include "qr/driver.h"
#include "qrsym/qrsym.h"
#include "rmqr/rmqr_encode.h"

namespace {

using namespace qrsym;

constexpr int kPayloads = 64;

std::vector<std::string> Payloads(size_t length, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::string> out;
    for (int k = 0; k < kPayloads; ++k) {
        // Lower case letters and Latin-1 bytes: byte mode for both encoders.
        std::string s(length, '\0');
        for (char& c : s)
            c = static_cast<char>(rng() % 4 == 0 ? 0xE0 + rng() % 32 : 'a' + rng() % 26);
        out.push_back(s);
    }
    return out;
}

struct RmqrRow {
    const char* name;
    int version;  // 1..32
    int bytes;    // byte capacity at M
};

const RmqrRow kRmqrRows[] = {{"R7x43", 1, 5}, {"R13x77", 20, 51}, {"R17x139", 32, 150}};

struct QrRow {
    int version;
    int bytes;  // byte capacity at M
};

// QR Code versions of about the modules of the rMQR rows: 21 x 21 = 441,
// 33 x 33 = 1089, 49 x 49 = 2401 (R7x43 301, R13x77 1001, R17x139 2363).
const QrRow kQrRows[] = {{1, 14}, {4, 62}, {8, 152}};

void SetModules(benchmark::State& state, int modules) {
    state.counters["per_module"] = benchmark::Counter(
        static_cast<double>(modules),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Rmqr(benchmark::State& state, const RmqrRow* row) {
    const std::vector<std::string> payloads = Payloads(static_cast<size_t>(row->bytes), 3);
    RmqrRequest r;
    RmqrRequestInit(&r);
    r.nVersion = row->version;
    RmqrSymbol* symbol = new RmqrSymbol;
    RmqrFailure failure;
    size_t k = 0;
    for (auto _ : state) {
        const std::string& p = payloads[k++ % kPayloads];
        r.pData = reinterpret_cast<const uint8_t*>(p.data());
        r.nLength = static_cast<int32_t>(p.size());
        if (RmqrEncode(&r, symbol, &failure) != RMQR_OK) state.SkipWithError("rMQR encode failed");
        benchmark::DoNotOptimize(symbol->matrix.cell[0]);
    }
    SetModules(state, symbol->matrix.nHeight * symbol->matrix.nWidth);
    delete symbol;
}

void BM_Qr(benchmark::State& state, const QrRow* row) {
    const std::vector<std::string> payloads = Payloads(static_cast<size_t>(row->bytes), 5);
    QrRequest* r = new QrRequest;
    size_t k = 0;
    int size = 0;
    for (auto _ : state) {
        const std::string& p = payloads[k++ % kPayloads];
        std::memset(r, 0, sizeof *r);
        r->nVersion = row->version;
        r->nEcLevel = 1;
        r->nMode = 1;  // byte
        r->nEci = -1;
        std::memcpy(r->szData, p.data(), p.size());
        r->nDataLength = static_cast<int32_t>(p.size());
        ModuleMatrix* m = QRCodeEncodeSymbol(r);
        if (m == nullptr) {
            state.SkipWithError("QR Code encode failed");
            break;
        }
        size = m->nWidth;
        ReleaseBlock(m);
    }
    SetModules(state, size * size);
    delete r;
}

void BM_Zint(benchmark::State& state, const RmqrRow* row) {
    const std::vector<std::string> payloads = Payloads(static_cast<size_t>(row->bytes), 3);
    zint_symbol* symbol = ZBarcode_Create();
    size_t k = 0;
    for (auto _ : state) {
        const std::string& p = payloads[k++ % kPayloads];
        ZBarcode_Clear(symbol);
        symbol->symbology = BARCODE_RMQR;
        symbol->option_1 = 2;  // level M
        symbol->option_2 = row->version;
        symbol->input_mode = DATA_MODE;
        if (ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(p.data()),
                            static_cast<int>(p.size())) >= ZINT_ERROR)
            state.SkipWithError(symbol->errtxt);
    }
    SetModules(state, symbol->rows * symbol->width);
    ZBarcode_Delete(symbol);
}

// Through the qrsym API: request to symbol record, freed after each call.
void BM_Api(benchmark::State& state, int kind, int version, int bytes, unsigned seed) {
    const std::vector<std::string> payloads = Payloads(static_cast<size_t>(bytes), seed);
    qrsym_options o;
    qrsym_options_init(&o);
    o.kind = kind;
    o.level = QRSYM_LEVEL_M;
    o.version = version;
    o.fixed_version = 1;
    size_t k = 0;
    int modules = 0;
    for (auto _ : state) {
        const std::string& p = payloads[k++ % kPayloads];
        qrsym_symbol* s = nullptr;
        if (qrsym_encode(&o, p.data(), p.size(), &s) != QRSYM_OK) {
            state.SkipWithError("qrsym_encode failed");
            break;
        }
        modules = qrsym_symbol_width(s) * qrsym_symbol_height(s);
        qrsym_symbol_free(s);
    }
    SetModules(state, modules);
}

void BM_ApiRmqr(benchmark::State& state, const RmqrRow* row) {
    BM_Api(state, QRSYM_KIND_RMQR, row->version, row->bytes, 3);
}

void BM_ApiQr(benchmark::State& state, const QrRow* row) {
    BM_Api(state, QRSYM_KIND_QR, row->version, row->bytes, 5);
}

// Both rMQR encoders take every payload at the row's size.
bool SameSizes() {
    for (const RmqrRow& row : kRmqrRows) {
        zint_symbol* z = ZBarcode_Create();
        RmqrSymbol* s = new RmqrSymbol;
        bool ok = true;
        for (const std::string& p : Payloads(static_cast<size_t>(row.bytes), 3)) {
            ZBarcode_Clear(z);
            z->symbology = BARCODE_RMQR;
            z->option_1 = 2;
            z->option_2 = row.version;
            z->input_mode = DATA_MODE;
            RmqrRequest r;
            RmqrRequestInit(&r);
            r.nVersion = row.version;
            r.pData = reinterpret_cast<const uint8_t*>(p.data());
            r.nLength = static_cast<int32_t>(p.size());
            RmqrFailure f;
            const bool ours = RmqrEncode(&r, s, &f) == RMQR_OK;
            const bool theirs = ZBarcode_Encode(z, reinterpret_cast<const unsigned char*>(p.data()),
                                                static_cast<int>(p.size())) < ZINT_ERROR;
            if (!ours || !theirs || z->rows != s->matrix.nHeight || z->width != s->matrix.nWidth) {
                std::fprintf(stderr, "%s: the encoders disagree on a payload\n", row.name);
                ok = false;
                break;
            }
        }
        delete s;
        ZBarcode_Delete(z);
        if (!ok) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // QR Code mask selection prints its scores; the table goes to stderr.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    if (!SameSizes()) return 1;
    for (const RmqrRow& row : kRmqrRows) {
        benchmark::RegisterBenchmark((std::string("rmqr/") + row.name).c_str(), BM_Rmqr, &row);
        benchmark::RegisterBenchmark((std::string("zint_rmqr/") + row.name).c_str(), BM_Zint, &row);
    }
    for (const QrRow& row : kQrRows)
        benchmark::RegisterBenchmark(("qr/version_" + std::to_string(row.version)).c_str(), BM_Qr,
                                     &row);
    for (const RmqrRow& row : kRmqrRows)
        benchmark::RegisterBenchmark((std::string("api_rmqr/") + row.name).c_str(), BM_ApiRmqr,
                                     &row);
    for (const QrRow& row : kQrRows)
        benchmark::RegisterBenchmark(("api_qr/version_" + std::to_string(row.version)).c_str(),
                                     BM_ApiQr, &row);
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
