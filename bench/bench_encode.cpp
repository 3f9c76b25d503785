// End-to-end QR Code encode through the exports, and the same workloads
// stage by stage, so that the share of each stage can be read off.
//
//  - "<workload>/bitmap": QRCodeEncode2Bitmap (defaults: margin 10, module 3),
//    the bitmap deleted after each call.
//  - "<workload>/file": QRCodeEncode2File to a BMP file.
//  - "<workload>/stage/<name>": one stage on prepared input: stream (checks,
//    data preparation, segments, version search), codewords (terminator,
//    padding, Reed-Solomon, interleaving), matrix (allocation, function
//    patterns, placement), mask (scoring of the eight masks and the final
//    masking, printing included), render (drawing the bitmap), bmp (writing
//    the file).
//
// The library's diagnostics go to a file (stdout is redirected); the table
// goes to stderr.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "api/workspace_style.h"
#include "base/allocation.h"
#include "qr/ecc/codewords.h"
#include "qr/ecc/version_tables.h"
#include "qr/encode/bit_stream.h"
#include "qr/matrix/masking.h"
#include "qr/matrix/placement.h"
#include "qrsym/workspace.h"
#include "api/qr_drawing.h"

namespace {

using namespace qrsym;

struct Workload {
    std::string name;
    std::string payload;
    int level;
    int mode;
};

// One generator feeds the digits first and then the byte strings in list order, because a braced
// list is evaluated from left to right. Reordering the entries or adding a random one changes the
// payloads that follow.
std::vector<Workload> Workloads() {
    std::mt19937 rng(11);
    auto bytes = [&](size_t n) {
        std::string s(n, '\0');
        for (char& c : s) c = static_cast<char>(rng() & 0xFF);
        return s;
    };
    // 7089 digits, like the 2953 bytes below, are the most that version 40 holds at level L.
    std::string digits(7089, '0');
    for (char& c : digits) c = static_cast<char>('0' + rng() % 10);
    return {
        {"url_M", "https://example.com/a/b?c=1", 1, 4},
        {"bytes1000_L", bytes(1000), 0, 1},
        {"bytes2953_L", bytes(2953), 0, 1},
        {"digits7089_L", digits, 0, 4},
    };
}

// The payload is copied without a length check, so a new workload must fit szData. The longest one
// here has 7089 bytes.
void Fill(const Workload& w, WorkSpace* ws) {
    InitWorkSpace(ws);
    ws->nEcLevel = w.level;
    ws->nMode = w.mode;
    ws->bAutoVersion = 1;
    std::memcpy(ws->szData, w.payload.data(), w.payload.size());
    ws->nDataLength = static_cast<int32_t>(w.payload.size());
}

// Carries the workspace's settings over to the request that the stream stage takes. Fields not
// copied here, such as bOptimalSegments, stay zero from the memset.
QrRequest RequestOf(const WorkSpace& ws) {
    QrRequest r;
    std::memset(&r, 0, sizeof r);
    r.nVersion = ws.nVersion;
    r.nEcLevel = ws.nEcLevel;
    r.nMode = ws.nMode;
    r.nEci = ws.nEci;
    r.bAutoVersion = ws.bAutoVersion;
    // Copies a fixed 7100 bytes whatever nDataLength says, which covers the longest payload of
    // 7089.
    std::memcpy(r.szData, ws.szData, 7100);
    r.nDataLength = ws.nDataLength;
    return r;
}

// Set at the start of main, before the stage paths are built and before BM_File reads it.
std::string g_dir;

// The workspace is filled once and reused for each call. FreeWorkSpace runs inside the timed loop,
// so its cost is part of this row.
void BM_Bitmap(benchmark::State& state, const Workload* w) {
    WorkSpace ws;
    Fill(*w, &ws);
    for (auto _ : state) {
        HBITMAP b = QRCodeEncode2Bitmap(&ws);
        if (b == nullptr) state.SkipWithError("encode failed");
        FreeWorkSpace();
    }
}

// Each iteration writes to the same path, so a run leaves one file per workload.
void BM_File(benchmark::State& state, const Workload* w) {
    WorkSpace ws;
    Fill(*w, &ws);
    const std::string path = g_dir + "/qrsym_encode_" + w->name + ".bmp";
    for (auto _ : state) {
        if (QRCodeEncode2File(&ws, path.c_str()) != 1) state.SkipWithError("encode failed");
        FreeWorkSpace();
    }
}

// Everything a stage needs, made once per workload.
struct Prepared {
    // Kept as it was before the version search. Users work on a copy, because building the stream
    // writes the chosen version into the request.
    QrRequest request;
    std::unique_ptr<BitString> stream;  // as the driver hands it on
    int version = 0;
    std::vector<int> codewords;
    std::unique_ptr<ModuleMatrix> placed;    // before masking
    std::unique_ptr<ModuleMatrix> finished;  // masked
    WorkSpace ws;
    // Shared by the iterations of BM_Bmp and deleted in main after the run.
    HBITMAP bitmap = nullptr;
};

// The stream as the fixed interface builds it.
bool FixedBitStream(QrRequest* request, BitString* bits) {
    EncodeFailure failure;
    ClearFailure(&failure);
    return QRCodeBuildBitStream(request, bits, FixedQrSettings(), &failure);
}

// Runs the stages once in their real order and keeps a copy of what each one hands on, so that a
// benchmark can start from the middle. Returns false at the first stage that fails.
bool Prepare(const Workload& w, Prepared* p) {
    Fill(w, &p->ws);
    p->request = RequestOf(p->ws);
    p->stream = std::make_unique<BitString>();
    QrRequest r = p->request;
    if (!FixedBitStream(&r, p->stream.get())) return false;
    p->version = r.nVersion;
    // Assembly changes the stream it is given, so it gets a copy. The original is still needed by
    // BM_Codewords and for the bit count that main prints.
    auto consumed = std::make_unique<BitString>(*p->stream);
    int* cw = QRCodeCreateCodewords(consumed.get(), p->version, w.level);
    if (cw == nullptr) return false;
    // The returned array carries no length; the count is in the global g_nCodewordCount. Both are
    // read before the block is released.
    p->codewords.assign(cw, cw + g_nCodewordCount);
    ReleaseBlock(cw);
    p->placed = std::make_unique<ModuleMatrix>();
    // Column 1 is the side of the symbol in modules, used for both width and height.
    const int size = versionTable[p->version - 1][1];
    QRCodeInitMatrix(p->placed.get(), size, size, p->version);
    QRCodePlaceCodewords(p->placed.get(), p->codewords.data());
    // Masking works in place, so it gets a copy and the unmasked matrix stays available to
    // BM_Mask.
    p->finished = std::make_unique<ModuleMatrix>(*p->placed);
    if (!QRCodeMaskSymbol(p->finished.get(), w.level)) return false;
    // The renderer gets a block of its own from AllocateBlock, as in BM_Render. The matrix in
    // p->finished belongs to its unique_ptr and must not be passed instead.
    auto* forBitmap = static_cast<ModuleMatrix*>(AllocateBlock(sizeof(ModuleMatrix)));
    if (forBitmap == nullptr) return false;
    std::memcpy(forBitmap, p->finished.get(), sizeof(ModuleMatrix));
    p->bitmap = RenderQRCodeBitmap(WorkSpaceStyle(p->ws), forBitmap);
    return p->bitmap != nullptr;
}

// The request is copied anew on each pass, so the version search starts from the same input. That
// copy is inside the timing.
void BM_Stream(benchmark::State& state, const Prepared* p) {
    auto bits = std::make_unique<BitString>();
    for (auto _ : state) {
        QrRequest r = p->request;
        if (!FixedBitStream(&r, bits.get())) state.SkipWithError("stream failed");
    }
}

void BM_Codewords(benchmark::State& state, const Prepared* p) {
    auto bits = std::make_unique<BitString>();
    for (auto _ : state) {
        state.PauseTiming();
        // The previous pass changed the stream, so it is restored with the clock stopped.
        std::memcpy(bits.get(), p->stream.get(), sizeof(BitString));
        state.ResumeTiming();
        int* cw = QRCodeCreateCodewords(bits.get(), p->version, p->request.nEcLevel);
        ReleaseBlock(cw);
    }
}

void BM_Matrix(benchmark::State& state, const Prepared* p) {
    const int size = versionTable[p->version - 1][1];
    for (auto _ : state) {
        // Placement depends on this global, and by now it holds the count of whichever symbol was
        // encoded last. It must be set to this workload's count before placing.
        g_nCodewordCount = static_cast<int32_t>(p->codewords.size());
        auto* m = static_cast<ModuleMatrix*>(AllocateBlock(sizeof(ModuleMatrix)));
        QRCodeInitMatrix(m, size, size, p->version);
        QRCodePlaceCodewords(m, p->codewords.data());
        benchmark::DoNotOptimize(m->cells[0][0]);
        ReleaseBlock(m);
    }
}

void BM_Mask(benchmark::State& state, const Prepared* p) {
    auto m = std::make_unique<ModuleMatrix>();
    for (auto _ : state) {
        state.PauseTiming();
        // Starts each pass from the unmasked matrix, since the previous pass masked it in place.
        std::memcpy(m.get(), p->placed.get(), sizeof(ModuleMatrix));
        state.ResumeTiming();
        QRCodeMaskSymbol(m.get(), p->request.nEcLevel);
    }
}

void BM_Render(benchmark::State& state, const Prepared* p) {
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh block for each call, filled while the clock is stopped, so that only the drawing
        // is timed.
        auto* m = static_cast<ModuleMatrix*>(AllocateBlock(sizeof(ModuleMatrix)));
        std::memcpy(m, p->finished.get(), sizeof(ModuleMatrix));
        state.ResumeTiming();
        HBITMAP b = RenderQRCodeBitmap(WorkSpaceStyle(p->ws), m);
        state.PauseTiming();
        DeleteObject(b);
        state.ResumeTiming();
    }
}

void BM_Bmp(benchmark::State& state, const Prepared* p, const std::string* path) {
    for (auto _ : state)
        if (WriteBitmapFile(p->bitmap, path->c_str()) != 1) state.SkipWithError("write failed");
}

}  // namespace

int main(int argc, char** argv) {
    const char* dir = std::getenv("QRSYM_BENCH_DIR");
    g_dir = dir != nullptr ? dir : "/tmp";
    const std::string log = g_dir + "/qrsym_bench_encode_stdout.txt";
    // Must come before Prepare, whose mask stage already prints score lines to stdout.
    if (std::freopen(log.c_str(), "w", stdout) == nullptr) return 1;

    // The registered benchmarks keep pointers to the elements of these vectors, so the vectors
    // must not grow or move once registration starts.
    static std::vector<Workload> workloads = Workloads();
    static std::vector<Prepared> prepared(workloads.size());
    static std::vector<std::string> paths;
    for (size_t i = 0; i < workloads.size(); ++i) {
        if (!Prepare(workloads[i], &prepared[i])) {
            std::fprintf(stderr, "%s: could not prepare the stages\n", workloads[i].name.c_str());
            return 1;
        }
        // The bit count is the length that the stream stage produced, before the terminator and
        // padding are added.
        std::fprintf(stderr, "%-14s version %d, %d bits, %zu codewords\n",
                     workloads[i].name.c_str(), prepared[i].version, prepared[i].stream->nLength,
                     prepared[i].codewords.size());
        paths.push_back(g_dir + "/qrsym_stage_" + workloads[i].name + ".bmp");
    }
    // A separate loop, because push_back above may move the strings in paths. Taking &paths[i] is
    // valid only once the vector is complete.
    for (size_t i = 0; i < workloads.size(); ++i) {
        const Workload* w = &workloads[i];
        const Prepared* p = &prepared[i];
        benchmark::RegisterBenchmark((w->name + "/bitmap").c_str(), BM_Bitmap, w);
        benchmark::RegisterBenchmark((w->name + "/file").c_str(), BM_File, w);
        benchmark::RegisterBenchmark((w->name + "/stage/stream").c_str(), BM_Stream, p);
        benchmark::RegisterBenchmark((w->name + "/stage/codewords").c_str(), BM_Codewords, p);
        benchmark::RegisterBenchmark((w->name + "/stage/matrix").c_str(), BM_Matrix, p);
        benchmark::RegisterBenchmark((w->name + "/stage/mask").c_str(), BM_Mask, p);
        benchmark::RegisterBenchmark((w->name + "/stage/render").c_str(), BM_Render, p);
        benchmark::RegisterBenchmark((w->name + "/stage/bmp").c_str(), BM_Bmp, p, &paths[i]);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter;
    // The reporter would otherwise write to stdout, which now goes to the log file.
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Only after the run, since BM_Bmp writes these bitmaps on each iteration.
    for (Prepared& p : prepared) DeleteObject(p.bitmap);
    return 0;
}
