// qrsym against libqrencode on identical payloads, measured in one run.
//
// Every workload is a set of 64 different payloads of one kind and size;
// each timed iteration takes the next payload of the set, so that neither
// encoder's branches are learned from one payload repeated. Every workload is
// timed for both encoders in turn, round after round, so that both see the
// same machine load; per workload the ratios qrsym / libqrencode of the
// rounds are reported as minimum, median and maximum.
//
//  - "bitmap" rows: qrsym through QRCodeEncode2Bitmap / MicroQREncode2Bitmap at
//    module size 1 and margin 0 (FreeWorkSpace included), libqrencode through
//    its encode call including QRcode_free.
//  - "api" rows: qrsym through qrsym_encode (qrsym_symbol_free included)
//    against the same libqrencode call; beside them qrsym_encode against
//    qrsym's own bitmap export, which it must not exceed.
//  - "threads" rows: sixteen threads encoding the workload's payloads at
//    once, qrsym through qrsym_encode and libqrencode through its encode
//    call, in symbols per second.
//  - "floor" rows (QR Code workloads): four passes of memset and memcpy over
//    the 32-bit pixel array of the workload's symbol at module size 1, the
//    least any encoder that draws such a symbol must spend; qrsym_encode is
//    reported as a multiple of it.
//  - "file" rows (QR Code workloads): both to a 24-bit BMP file at module size
//    3 and margin 10, qrsym through QRCodeEncode2File, libqrencode through a
//    row-wise BMP writer of its matrix whose files are byte for byte qrsym's
//    for the same modules (checked before timing).
//
// Before timing, both symbols of every payload, and both files of the first
// payload of every file row, are decoded with zxing-cpp and must give back the
// payload; the versions are printed. The closing table marks each median
// ratio against its target: for QR Code bitmaps 0.07 up to version 3, 0.03
// at version 40 and 0.05 between; 0.25 for Micro QR bitmaps; 0.67 for files
// of version 7 and above (smaller files, where the file system dominates,
// have none); qrsym_encode within 8 times the floor at version 40.
#include <benchmark/benchmark.h>
#include <qrencode.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <ZXing/ReadBarcode.h>

#include <chrono>
#include <thread>

#include "qrsym/qrsym.h"
#include "qrsym/workspace.h"

namespace {

// Payloads per workload: the timed loops go round them.
constexpr size_t kPayloads = 64;

struct Workload {
    std::string name;
    std::vector<std::string> payloads;  // kPayloads of one kind and size
    int level;                          // 0 L, 1 M, 2 Q, 3 H
    bool micro;
    int microVersion;           // libqrencode needs the Micro QR version
    bool binary;                // byte data (may hold any byte)
    int ourVersion = 0;         // smallest of the payloads', found by the check before timing
    std::string versions = "";  // qrsym's and libqrencode's, "7/7" or "7-8/7"
};

// n characters drawn from set.
std::string RandomFrom(const char* set, size_t n, std::mt19937* rng) {
    const size_t size = std::strlen(set);
    std::string s(n, '\0');
    for (char& c : s) c = set[(*rng)() % size];
    return s;
}

std::string RandomBytes(size_t n, std::mt19937* rng) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>((*rng)() & 0xFF);
    return s;
}

// Order-like text of n characters: words, numbers and punctuation, the
// words drawn at random so that the segments differ from payload to payload.
std::string MixedText(size_t n, std::mt19937* rng) {
    const char* words[] = {"Order ", "No. ",     "4711",           ", qty: ", "12",
                           "; ",     "ship-to ", "Baker St. 221b", "! ",      "(urgent) ",
                           "x3 ",    "total=",   "99.95",          "EUR "};
    std::string s;
    while (s.size() < n) s += words[(*rng)() % (sizeof(words) / sizeof(words[0]))];
    s.resize(n);
    return s;
}

template <typename Make>
std::vector<std::string> Payloads(Make make) {
    std::vector<std::string> out;
    for (size_t i = 0; i < kPayloads; ++i) out.push_back(make());
    return out;
}

std::vector<Workload> Workloads() {
    std::mt19937 rng(7);
    const char* digits = "0123456789";
    const char* alnum = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    const char* lower = "abcdefghijklmnopqrstuvwxyz";
    return {
        {"url_M", Payloads([&] {
             return "https://example.com/" + RandomFrom(lower, 3, &rng) +
                    "/b?c=" + RandomFrom(digits, 2, &rng);
         }),
         1, false, 0, false},
        {"mixed100_Q", Payloads([&] { return MixedText(100, &rng); }), 2, false, 0, false},
        {"bytes1000_L", Payloads([&] { return RandomBytes(1000, &rng); }), 0, false, 0, true},
        {"bytes2953_L", Payloads([&] { return RandomBytes(2953, &rng); }), 0, false, 0, true},
        {"digits7089_L", Payloads([&] { return RandomFrom(digits, 7089, &rng); }), 0, false, 0,
         false},
        {"alnum500_H", Payloads([&] { return RandomFrom(alnum, 500, &rng); }), 3, false, 0, false},
        {"micro_digits8_L", Payloads([&] { return RandomFrom(digits, 8, &rng); }), 0, true, 2,
         false},
        {"micro_bytes15_L",
         Payloads([&] { return RandomFrom(lower, 7, &rng) + " " + RandomFrom(lower, 7, &rng); }), 0,
         true, 4, true},
    };
}

// ---- qrsym side -------------------------------------------------------------

void FillWorkSpace(const Workload& w, const std::string& payload, WorkSpace* ws, int margin,
                   int moduleSize) {
    InitWorkSpace(ws);
    ws->nEcLevel = w.level;
    ws->nMargin = static_cast<uint8_t>(margin);
    ws->nModuleSize = static_cast<uint8_t>(moduleSize);
    std::memcpy(ws->szData, payload.data(), payload.size());
    if (w.micro) {
        ws->nMode = w.binary ? 1 : 4;
        ws->nVersion = -1;
    } else {
        ws->bAutoVersion = 1;
        ws->nMode = w.binary ? 1 : 4;
        ws->nDataLength = static_cast<int32_t>(payload.size());
    }
}

// One WorkSpace per payload, made before timing.
std::vector<WorkSpace> WorkSpaces(const Workload& w, int margin, int moduleSize) {
    std::vector<WorkSpace> spaces(w.payloads.size());
    for (size_t i = 0; i < spaces.size(); ++i)
        FillWorkSpace(w, w.payloads[i], &spaces[i], margin, moduleSize);
    return spaces;
}

HBITMAP OursBitmap(const Workload& w, const WorkSpace& ws) {
    return w.micro ? MicroQREncode2Bitmap(&ws) : QRCodeEncode2Bitmap(&ws);
}

// The qrsym API's options for the workload: the same request as its
// WorkSpace.
qrsym_options ApiOptions(const Workload& w) {
    qrsym_options o;
    qrsym_options_init(&o);
    o.kind = w.micro ? QRSYM_KIND_MICRO : QRSYM_KIND_QR;
    o.level = w.level;
    if (w.binary && !w.micro) o.mode = QRSYM_MODE_BYTE;
    return o;
}

qrsym_symbol* OursApi(const qrsym_options& o, const std::string& payload) {
    qrsym_symbol* symbol = nullptr;
    qrsym_encode(&o, payload.data(), payload.size(), &symbol);
    return symbol;
}

// ---- libqrencode side -------------------------------------------------------

QRcode* TheirsEncode(const Workload& w, const std::string& payload) {
    QRecLevel level = static_cast<QRecLevel>(w.level);
    const auto* data = reinterpret_cast<const unsigned char*>(payload.data());
    int size = static_cast<int>(payload.size());
    if (w.micro)
        return w.binary
                   ? QRcode_encodeDataMQR(size, data, w.microVersion, level)
                   : QRcode_encodeStringMQR(payload.c_str(), w.microVersion, level, QR_MODE_8, 1);
    return w.binary ? QRcode_encodeData(size, data, 0, level)
                    : QRcode_encodeString(payload.c_str(), 0, level, QR_MODE_8, 1);
}

// A 24-bit bottom-up BMP of a module matrix (bit 0 of each byte: dark; white
// margin, black modules), the same bytes as qrsym's file export: the 54-byte
// header without resolution or palette, rows padded with zeros. Each module
// row is filled once and written moduleSize times.
bool WriteMatrixBmp(const unsigned char* modules, int width, int margin, int moduleSize,
                    const char* path) {
    const int side = 2 * margin + moduleSize * width;
    const size_t stride = (static_cast<size_t>(side) * 3 + 3) & ~size_t(3);
    unsigned char header[54] = {'B', 'M'};
    auto le32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) header[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    le32(2, static_cast<uint32_t>(54 + stride * side));
    le32(10, 54);
    le32(14, 40);
    le32(18, static_cast<uint32_t>(side));
    le32(22, static_cast<uint32_t>(side));
    header[26] = 1;
    header[28] = 24;
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
    std::vector<unsigned char> row(stride, 0);
    std::memset(row.data(), 0xFF, static_cast<size_t>(side) * 3);
    for (int i = 0; ok && i < margin; ++i) ok = std::fwrite(row.data(), 1, stride, f) == stride;
    for (int my = width - 1; ok && my >= 0; --my) {  // bottom row first
        const unsigned char* m = modules + static_cast<size_t>(my) * width;
        unsigned char* p = row.data() + 3 * static_cast<size_t>(margin);
        for (int mx = 0; mx < width; ++mx) {
            const unsigned char v = (m[mx] & 1) ? 0x00 : 0xFF;
            for (int k = 0; k < 3 * moduleSize; ++k) *p++ = v;
        }
        for (int k = 0; ok && k < moduleSize; ++k)
            ok = std::fwrite(row.data(), 1, stride, f) == stride;
    }
    std::memset(row.data(), 0xFF, static_cast<size_t>(side) * 3);
    for (int i = 0; ok && i < margin; ++i) ok = std::fwrite(row.data(), 1, stride, f) == stride;
    return std::fclose(f) == 0 && ok;
}

bool WriteQrcodeBmp(const QRcode* code, int margin, int moduleSize, const char* path) {
    return WriteMatrixBmp(code->data, code->width, margin, moduleSize, path);
}

// ---- checks -------------------------------------------------------------------

std::string g_fileDir;

std::string Decode(const std::vector<uint8_t>& grey, int width, int height, bool micro) {
    ZXing::DecodeHints hints;
    hints.setFormats(micro ? ZXing::BarcodeFormat::MicroQRCode : ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    ZXing::Result r = ZXing::ReadBarcode(
        ZXing::ImageView(grey.data(), width, height, ZXing::ImageFormat::Lum), hints);
    if (!r.isValid()) return "<no symbol>";
    return std::string(r.bytes().begin(), r.bytes().end());
}

std::vector<uint8_t> Scaled(int modules, int quiet, int scale, const std::vector<bool>& dark) {
    int side = (modules + 2 * quiet) * scale;
    std::vector<uint8_t> grey(static_cast<size_t>(side) * side, 255);
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            if (dark[static_cast<size_t>(y) * modules + x])
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        grey[static_cast<size_t>((y + quiet) * scale + dy) * side +
                             (x + quiet) * scale + dx] = 0;
    return grey;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return bytes;
    unsigned char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), f)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return bytes;
}

// Decodes a 24-bit bottom-up BMP file; "<no file>" when it is not one.
std::string DecodeBmpFile(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    auto le32 = [&](size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || bytes[28] != 24)
        return "<no file>";
    int width = static_cast<int>(le32(18));
    int height = static_cast<int>(le32(22));
    size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
    if (width <= 0 || height <= 0 || bytes.size() != 54 + stride * height) return "<no file>";
    std::vector<uint8_t> grey(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &bytes[54 + stride * (height - 1 - y) + 3 * x];
            grey[static_cast<size_t>(y) * width + x] =
                static_cast<uint8_t>((p[0] * 114 + p[1] * 587 + p[2] * 299) / 1000);
        }
    return Decode(grey, width, height, false);
}

std::string FilePath(const char* who, const Workload& w) {
    return g_fileDir + "/" + who + "_" + w.name + ".bmp";
}

// qrsym's modules of a bitmap drawn at module size 1 and margin 0, one byte
// per module (1 dark), and the side; 0 when there is no bitmap.
int OurModules(HBITMAP bitmap, std::vector<unsigned char>* dark) {
    BITMAP info{};
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof(info), &info) == 0) return 0;
    const int modules = info.bmWidth;
    dark->assign(static_cast<size_t>(modules) * modules, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            (*dark)[static_cast<size_t>(y) * modules + x] = GetPixel(dc, x, y) == 0;
    SelectObject(dc, old);
    DeleteDC(dc);
    return modules;
}

std::string DecodeModules(const std::vector<unsigned char>& modules, int width, bool micro) {
    std::vector<bool> dark(modules.size());
    for (size_t i = 0; i < dark.size(); ++i) dark[i] = modules[i] & 1;
    const int side = (width + 8) * 4;
    return Decode(Scaled(width, 4, 4, dark), side, side, micro);
}

// "7" when every payload gave that version, "7-8" for a spread.
std::string VersionText(const std::vector<int>& versions, bool micro) {
    const auto [lo, hi] = std::minmax_element(versions.begin(), versions.end());
    std::string prefix = micro ? "M" : "";
    std::string text = prefix + std::to_string(*lo);
    if (*hi != *lo) text += "-" + std::to_string(*hi);
    return text;
}

// Encodes every payload of the workload with both libraries and reads each
// symbol back; for QR Code writes the first payload's files with both and
// decodes them, and checks that the peer's BMP writer gives qrsym's file byte
// for byte when handed qrsym's modules. Records the versions chosen.
bool CheckBoth(Workload& w) {
    std::vector<int> ours, theirs;
    int wrong = 0;
    std::vector<unsigned char> firstModules;
    int firstWidth = 0;
    for (const std::string& payload : w.payloads) {
        WorkSpace ws;
        FillWorkSpace(w, payload, &ws, 0, 1);
        std::vector<unsigned char> dark;
        const int modules = OurModules(OursBitmap(w, ws), &dark);
        FreeWorkSpace();
        if (modules == 0) {
            std::fprintf(stderr, "%s: qrsym made no symbol\n", w.name.c_str());
            return false;
        }
        if (firstWidth == 0) {
            firstModules = dark;
            firstWidth = modules;
        }
        ours.push_back(w.micro ? (modules - 9) / 2 : (modules - 17) / 4);
        wrong += DecodeModules(dark, modules, w.micro) != payload;
        // qrsym_encode gives the bitmap export's modules.
        qrsym_symbol* symbol = OursApi(ApiOptions(w), payload);
        const uint8_t* m = qrsym_symbol_modules(symbol);
        wrong += symbol == nullptr || qrsym_symbol_width(symbol) != modules ||
                 !std::equal(dark.begin(), dark.end(), m);
        qrsym_symbol_free(symbol);

        QRcode* code = TheirsEncode(w, payload);
        if (code == nullptr) {
            std::fprintf(stderr, "%s: libqrencode made no symbol\n", w.name.c_str());
            return false;
        }
        theirs.push_back(code->version);
        std::vector<unsigned char> theirModules(code->data, code->data + code->width * code->width);
        wrong += DecodeModules(theirModules, code->width, w.micro) != payload;
        QRcode_free(code);
    }
    w.ourVersion = *std::min_element(ours.begin(), ours.end());
    w.versions = VersionText(ours, w.micro) + "/" + VersionText(theirs, w.micro);
    std::fprintf(stderr, "%-16s %zu payloads: qrsym %s  libqrencode %s  %s", w.name.c_str(),
                 w.payloads.size(), VersionText(ours, w.micro).c_str(),
                 VersionText(theirs, w.micro).c_str(), wrong == 0 ? "all decode" : "WRONG");
    bool ok = wrong == 0;

    if (!w.micro) {
        WorkSpace ws;
        FillWorkSpace(w, w.payloads[0], &ws, 10, 3);
        const std::string ourPath = FilePath("qrsym", w);
        bool written = QRCodeEncode2File(&ws, ourPath.c_str()) == 1;
        FreeWorkSpace();
        bool ourFile = written && DecodeBmpFile(ourPath) == w.payloads[0];
        const std::string samePath = FilePath("peer_writer", w);
        bool same = WriteMatrixBmp(firstModules.data(), firstWidth, 10, 3, samePath.c_str()) &&
                    ReadWholeFile(samePath) == ReadWholeFile(ourPath);
        std::remove(samePath.c_str());
        QRcode* code = TheirsEncode(w, w.payloads[0]);
        bool theirFile = code != nullptr &&
                         WriteQrcodeBmp(code, 10, 3, FilePath("libqrencode", w).c_str()) &&
                         DecodeBmpFile(FilePath("libqrencode", w)) == w.payloads[0];
        QRcode_free(code);
        std::fprintf(stderr, "  files: qrsym %s, libqrencode %s, writers %s",
                     ourFile ? "decodes" : "WRONG", theirFile ? "decodes" : "WRONG",
                     same ? "byte-identical" : "DIFFER");
        ok = ok && ourFile && theirFile && same;
    }
    std::fprintf(stderr, "\n");
    return ok;
}

// ---- timing -------------------------------------------------------------------

void BM_OursBitmap(benchmark::State& state, const Workload* w) {
    const std::vector<WorkSpace> spaces = WorkSpaces(*w, 0, 1);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(OursBitmap(*w, spaces[i]));
        FreeWorkSpace();
        i = i + 1 == spaces.size() ? 0 : i + 1;
    }
}

void BM_TheirsBitmap(benchmark::State& state, const Workload* w) {
    size_t i = 0;
    for (auto _ : state) {
        QRcode* code = TheirsEncode(*w, w->payloads[i]);
        benchmark::DoNotOptimize(code);
        QRcode_free(code);
        i = i + 1 == w->payloads.size() ? 0 : i + 1;
    }
}

void BM_OursApi(benchmark::State& state, const Workload* w) {
    const qrsym_options options = ApiOptions(*w);
    size_t i = 0;
    for (auto _ : state) {
        qrsym_symbol* symbol = OursApi(options, w->payloads[i]);
        benchmark::DoNotOptimize(symbol);
        qrsym_symbol_free(symbol);
        i = i + 1 == w->payloads.size() ? 0 : i + 1;
    }
}

void BM_OursFile(benchmark::State& state, const Workload* w) {
    const std::vector<WorkSpace> spaces = WorkSpaces(*w, 10, 3);
    const std::string path = FilePath("qrsym", *w);
    size_t i = 0;
    for (auto _ : state) {
        if (QRCodeEncode2File(&spaces[i], path.c_str()) != 1) state.SkipWithError("write failed");
        FreeWorkSpace();
        i = i + 1 == spaces.size() ? 0 : i + 1;
    }
}

void BM_TheirsFile(benchmark::State& state, const Workload* w) {
    const std::string path = FilePath("libqrencode", *w);
    size_t i = 0;
    for (auto _ : state) {
        QRcode* code = TheirsEncode(*w, w->payloads[i]);
        if (!WriteQrcodeBmp(code, 10, 3, path.c_str())) state.SkipWithError("write failed");
        QRcode_free(code);
        i = i + 1 == w->payloads.size() ? 0 : i + 1;
    }
}

// The floor of a workload: side x side 32-bit pixels (the symbol at module
// size 1) set and copied four times, the fill value taking the next payload's
// place so that the passes cannot be merged across iterations.
void BM_Floor(benchmark::State& state, const Workload* w) {
    const size_t side = 17 + 4 * static_cast<size_t>(w->ourVersion);
    std::vector<uint32_t> pixels(side * side), copy(side * side);
    const size_t bytes = pixels.size() * sizeof(uint32_t);
    size_t i = 0;
    for (auto _ : state) {
        for (int pass = 0; pass < 4; ++pass) {
            std::memset(pixels.data(), static_cast<int>(i + pass), bytes);
            std::memcpy(copy.data(), pixels.data(), bytes);
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(copy.data());
        i = i + 1 == w->payloads.size() ? 0 : i + 1;
    }
}

// Keeps the real time per iteration of every run, by benchmark name; prints
// the machine context once rather than before every single run.
class CollectingReporter : public benchmark::ConsoleReporter {
   public:
    std::map<std::string, std::vector<double>> times;
    bool ReportContext(const Context& context) override {
        if (contextShown_) return true;
        contextShown_ = true;
        return ConsoleReporter::ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times[r.benchmark_name()].push_back(r.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }

   private:
    bool contextShown_ = false;
};

constexpr int kThreads = 16;

// Symbols per second of kThreads threads, each encoding `each` payloads of
// the workload (from a place of its own in the set) with encode(payload).
template <typename Encode>
double SymbolsPerSecond(const Workload& w, long each, Encode encode) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            size_t i = size_t(t) * 5 % w.payloads.size();
            for (long k = 0; k < each; ++k) {
                encode(w.payloads[i]);
                i = i + 1 == w.payloads.size() ? 0 : i + 1;
            }
        });
    for (auto& thread : threads) thread.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return double(kThreads) * double(each) / seconds;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

// The ratio a row must stay within, or 0 when it has none.
double Target(const Workload& w, const std::string& kind) {
    if (kind == "bitmap") {
        if (w.micro) return 0.25;
        return w.ourVersion <= 3 ? 0.07 : w.ourVersion >= 40 ? 0.03 : 0.05;
    }
    if (kind == "api") return 0;  // measured against the bitmap export below
    return w.ourVersion >= 7 ? 0.67 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 11;
    const char* dir = std::getenv("QRSYM_BENCH_DIR");
    g_fileDir = dir ? dir : "/dev/shm";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));

    // The library's diagnostics (mask scores) go to a file, as in production.
    std::string log = g_fileDir + "/qrsym_bench_stdout.txt";
    if (std::freopen(log.c_str(), "w", stdout) == nullptr) return 1;

    std::vector<Workload> workloads = Workloads();
    bool allDecode = true;
    for (Workload& w : workloads) allDecode = CheckBoth(w) && allDecode;
    if (!allDecode) {
        std::fprintf(stderr, "a check failed: no timing\n");
        return 1;
    }

    for (const Workload& w : workloads) {
        benchmark::RegisterBenchmark((w.name + "/bitmap/qrsym").c_str(), BM_OursBitmap, &w);
        benchmark::RegisterBenchmark((w.name + "/bitmap/libqrencode").c_str(), BM_TheirsBitmap, &w);
        benchmark::RegisterBenchmark((w.name + "/api/qrsym").c_str(), BM_OursApi, &w);
        benchmark::RegisterBenchmark((w.name + "/api/libqrencode").c_str(), BM_TheirsBitmap, &w);
        if (!w.micro) {
            benchmark::RegisterBenchmark((w.name + "/file/qrsym").c_str(), BM_OursFile, &w);
            benchmark::RegisterBenchmark((w.name + "/file/libqrencode").c_str(), BM_TheirsFile, &w);
            benchmark::RegisterBenchmark((w.name + "/floor/memory").c_str(), BM_Floor, &w);
        }
    }
    benchmark::Initialize(&argc, argv);

    // Google Benchmark prints to stdout, which now holds the library's lines:
    // the table goes to stderr instead. Within a round the two encoders of a
    // row run back to back, the one going first alternating between rounds.
    CollectingReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    for (int round = 0; round < rounds; ++round)
        for (const Workload& w : workloads)
            for (const char* kind : {"bitmap", "api", "file"}) {
                if (std::strcmp(kind, "file") == 0 && w.micro) continue;
                const char* order[2] = {"qrsym", "libqrencode"};
                if (round % 2 == 1) std::swap(order[0], order[1]);
                for (const char* who : order)
                    benchmark::RunSpecifiedBenchmarks(&reporter,
                                                      "^" + w.name + "/" + kind + "/" + who + "$");
                // The floor runs in the round of the API row it is set against.
                if (std::strcmp(kind, "api") == 0 && !w.micro)
                    benchmark::RunSpecifiedBenchmarks(&reporter, "^" + w.name + "/floor/memory$");
            }

    std::fprintf(stderr,
                 "\npaired ratios qrsym / libqrencode over %d rounds, %zu payloads per workload\n",
                 rounds, kPayloads);
    std::fprintf(stderr, "%-16s %-6s %-8s %11s %12s %7s %7s %7s %s\n", "workload", "kind",
                 "versions", "qrsym", "libqrencode", "min", "median", "max", "target");
    bool allMet = true;
    for (const Workload& w : workloads)
        for (const char* kind : {"bitmap", "api", "file"}) {
            std::string base = w.name + "/" + kind + "/";
            auto& ours = reporter.times[base + "qrsym"];
            auto& theirs = reporter.times[base + "libqrencode"];
            if (ours.empty() || ours.size() != theirs.size()) continue;
            std::vector<double> ratios;
            for (size_t i = 0; i < ours.size(); ++i) ratios.push_back(ours[i] / theirs[i]);
            const double ratio = Median(ratios);
            const double target = Target(w, kind);
            char verdict[16] = "-";
            if (target > 0) {
                std::snprintf(verdict, sizeof(verdict), "%.2f %s", target,
                              ratio <= target ? "met" : "MISSED");
                allMet = allMet && ratio <= target;
            }
            std::fprintf(stderr, "%-16s %-6s %-8s %9.1fus %10.1fus %7.3f %7.3f %7.3f %s\n",
                         w.name.c_str(), kind, w.versions.c_str(), Median(ours) / 1000.0,
                         Median(theirs) / 1000.0, *std::min_element(ratios.begin(), ratios.end()),
                         ratio, *std::max_element(ratios.begin(), ratios.end()), verdict);
        }

    // qrsym_encode against qrsym's own bitmap export at module size 1: the
    // API must cost no more (paired by round).
    std::fprintf(stderr, "\nqrsym_encode / QRCodeEncode2Bitmap (module size 1) over %d rounds\n",
                 rounds);
    std::fprintf(stderr, "%-16s %-8s %11s %11s %7s %7s %7s %s\n", "workload", "versions", "api",
                 "bitmap", "min", "median", "max", "target");
    for (const Workload& w : workloads) {
        auto& api = reporter.times[w.name + "/api/qrsym"];
        auto& bitmap = reporter.times[w.name + "/bitmap/qrsym"];
        if (api.empty() || api.size() != bitmap.size()) continue;
        std::vector<double> ratios;
        for (size_t i = 0; i < api.size(); ++i) ratios.push_back(api[i] / bitmap[i]);
        const double ratio = Median(ratios);
        allMet = allMet && ratio <= 1.0;
        std::fprintf(stderr, "%-16s %-8s %9.1fus %9.1fus %7.3f %7.3f %7.3f 1.00 %s\n",
                     w.name.c_str(), w.versions.c_str(), Median(api) / 1000.0,
                     Median(bitmap) / 1000.0, *std::min_element(ratios.begin(), ratios.end()),
                     ratio, *std::max_element(ratios.begin(), ratios.end()),
                     ratio <= 1.0 ? "met" : "MISSED");
    }

    // qrsym_encode against the memory floor of its symbol (paired by round):
    // within 8 times at version 40.
    std::fprintf(stderr,
                 "\nqrsym_encode / floor (4 x memset + memcpy of the symbol's 32-bit pixels) "
                 "over %d rounds\n",
                 rounds);
    std::fprintf(stderr, "%-16s %-8s %11s %11s %7s %7s %7s %s\n", "workload", "versions", "api",
                 "floor", "min", "median", "max", "target");
    for (const Workload& w : workloads) {
        auto& api = reporter.times[w.name + "/api/qrsym"];
        auto& floor = reporter.times[w.name + "/floor/memory"];
        if (api.empty() || api.size() != floor.size()) continue;
        std::vector<double> ratios;
        for (size_t i = 0; i < api.size(); ++i) ratios.push_back(api[i] / floor[i]);
        const double ratio = Median(ratios);
        char verdict[16] = "-";
        if (w.ourVersion >= 40) {
            std::snprintf(verdict, sizeof(verdict), "8.0 %s", ratio <= 8.0 ? "met" : "MISSED");
            allMet = allMet && ratio <= 8.0;
        }
        std::fprintf(stderr, "%-16s %-8s %9.1fus %9.1fus %7.2f %7.2f %7.2f %s\n", w.name.c_str(),
                     w.versions.c_str(), Median(api) / 1000.0, Median(floor) / 1000.0,
                     *std::min_element(ratios.begin(), ratios.end()), ratio,
                     *std::max_element(ratios.begin(), ratios.end()), verdict);
    }

    // Sixteen threads at once: about a quarter of a second of work per
    // thread for each encoder, three rounds, medians of symbols per second.
    std::fprintf(stderr, "\n%d threads, symbols per second (median of 3 rounds)\n", kThreads);
    std::fprintf(stderr, "%-16s %-8s %12s %12s %9s\n", "workload", "versions", "qrsym",
                 "libqrencode", "ratio");
    for (const Workload& w : workloads) {
        const double single = Median(reporter.times[w.name + "/api/qrsym"]);
        if (single <= 0) continue;
        const long each = std::max(10L, std::min(200000L, long(0.25e9 / single)));
        const qrsym_options options = ApiOptions(w);
        std::vector<double> ours, theirs;
        for (int round = 0; round < 3; ++round) {
            ours.push_back(SymbolsPerSecond(w, each, [&](const std::string& payload) {
                qrsym_symbol* symbol = OursApi(options, payload);
                benchmark::DoNotOptimize(symbol);
                qrsym_symbol_free(symbol);
            }));
            theirs.push_back(SymbolsPerSecond(w, each, [&](const std::string& payload) {
                QRcode* code = TheirsEncode(w, payload);
                benchmark::DoNotOptimize(code);
                QRcode_free(code);
            }));
        }
        std::fprintf(stderr, "%-16s %-8s %12.0f %12.0f %9.2f\n", w.name.c_str(), w.versions.c_str(),
                     Median(ours), Median(theirs), Median(ours) / Median(theirs));
    }
    std::fprintf(stderr, "%s\n", allMet ? "every target met" : "some target MISSED");
    benchmark::Shutdown();
    return 0;
}
