// qrsym against libqrencode on identical payloads, measured in one run.
//
// Every workload is timed for both encoders in turn, round after round, so
// that both see the same machine load; the figure reported per workload is
// the median over the rounds of the ratio qrsym / libqrencode.
//
//  - "bitmap" rows: qrsym through QRCodeEncode2Bitmap / MicroQREncode2Bitmap at
//    module size 1 and margin 0 (FreeWorkSpace included), libqrencode through
//    its encode call including QRcode_free.
//  - "file" rows (QR Code workloads): both to a 24-bit BMP file at module size
//    3 and margin 10, qrsym through QRCodeEncode2File, libqrencode with a
//    plain BMP writer of its matrix.
//
// Before timing, both symbols of every workload, and both files of every file
// row, are decoded with zxing-cpp and must give back the payload; the versions
// are printed. The closing table marks each ratio against its target: 0.5 for
// QR Code bitmaps, 0.67 for Micro QR bitmaps and for files of version 7 and
// above; smaller files, where the file system dominates, have none.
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

#include "qrsym/workspace.h"

namespace {

struct Workload {
    std::string name;
    std::string payload;
    int level;  // 0 L, 1 M, 2 Q, 3 H
    bool micro;
    int microVersion;    // libqrencode needs the Micro QR version
    bool binary;         // byte data (may hold any byte)
    int ourVersion = 0;  // found by the check before timing
};

std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

std::string MixedText(size_t n) {
    const char* words[] = {"Order ", "No. ",     "4711",           ", qty: ", "12",
                           "; ",     "ship-to ", "Baker St. 221b", "! ",      "(urgent) ",
                           "x3 ",    "total=",   "99.95",          "EUR "};
    std::string s;
    for (size_t i = 0; s.size() < n; ++i) s += words[i % (sizeof(words) / sizeof(words[0]))];
    s.resize(n);
    return s;
}

std::vector<Workload> Workloads() {
    std::string digits(7089, '0');
    std::mt19937 rng(7);
    for (char& c : digits) c = static_cast<char>('0' + rng() % 10);
    std::string alnum;
    const char* set = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    for (int i = 0; i < 500; ++i) alnum += set[rng() % 45];
    return {
        {"url_M", "https://example.com/a/b?c=1", 1, false, 0, false},
        {"mixed100_Q", MixedText(100), 2, false, 0, false},
        {"bytes1000_L", RandomBytes(1000, 1), 0, false, 0, true},
        {"bytes2953_L", RandomBytes(2953, 2), 0, false, 0, true},
        {"digits7089_L", digits, 0, false, 0, false},
        {"alnum500_H", alnum, 3, false, 0, false},
        {"micro_digits8_L", "01234567", 0, true, 2, false},
        {"micro_bytes15_L", "micro qr bytes!", 0, true, 4, true},
    };
}

// ---- qrsym side -------------------------------------------------------------

void FillWorkSpace(const Workload& w, WorkSpace* ws, int margin, int moduleSize) {
    InitWorkSpace(ws);
    ws->nEcLevel = w.level;
    ws->nMargin = static_cast<uint8_t>(margin);
    ws->nModuleSize = static_cast<uint8_t>(moduleSize);
    std::memcpy(ws->szData, w.payload.data(), w.payload.size());
    if (w.micro) {
        ws->nMode = w.binary ? 1 : 4;
        ws->nVersion = -1;
    } else {
        ws->bAutoVersion = 1;
        ws->nMode = w.binary ? 1 : 4;
        ws->nDataLength = static_cast<int32_t>(w.payload.size());
    }
}

HBITMAP OursBitmap(const Workload& w, const WorkSpace& ws) {
    return w.micro ? MicroQREncode2Bitmap(&ws) : QRCodeEncode2Bitmap(&ws);
}

// ---- libqrencode side -------------------------------------------------------

QRcode* TheirsEncode(const Workload& w) {
    QRecLevel level = static_cast<QRecLevel>(w.level);
    const auto* data = reinterpret_cast<const unsigned char*>(w.payload.data());
    int size = static_cast<int>(w.payload.size());
    if (w.micro)
        return w.binary
                   ? QRcode_encodeDataMQR(size, data, w.microVersion, level)
                   : QRcode_encodeStringMQR(w.payload.c_str(), w.microVersion, level, QR_MODE_8, 1);
    return w.binary ? QRcode_encodeData(size, data, 0, level)
                    : QRcode_encodeString(w.payload.c_str(), 0, level, QR_MODE_8, 1);
}

// A plain 24-bit BMP writer of a libqrencode matrix (white margin, black modules).
bool WriteQrcodeBmp(const QRcode* code, int margin, int moduleSize, const char* path) {
    int side = 2 * margin + moduleSize * code->width;
    size_t stride = (static_cast<size_t>(side) * 3 + 3) & ~size_t(3);
    std::vector<unsigned char> file(54 + stride * side, 0);
    auto le32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    le32(2, static_cast<uint32_t>(file.size()));
    le32(10, 54);
    le32(14, 40);
    le32(18, static_cast<uint32_t>(side));
    le32(22, static_cast<uint32_t>(side));
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < side; ++y) {
        unsigned char* row = &file[54 + stride * (side - 1 - y)];
        int my = (y - margin) / (moduleSize ? moduleSize : 1);
        bool inY = y >= margin && y < margin + moduleSize * code->width;
        for (int x = 0; x < side; ++x) {
            int mx = (x - margin) / (moduleSize ? moduleSize : 1);
            bool dark = inY && x >= margin && x < margin + moduleSize * code->width &&
                        (code->data[my * code->width + mx] & 1);
            std::memset(row + 3 * x, dark ? 0x00 : 0xFF, 3);
        }
    }
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && ok;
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

// Decodes a 24-bit bottom-up BMP file; "<no file>" when it is not one.
std::string DecodeBmpFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return "<no file>";
    std::vector<uint8_t> bytes;
    unsigned char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), f)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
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

// Encodes the workload with both libraries, bitmap and (QR Code) file, and
// reads every result back; records the version qrsym chose.
bool CheckBoth(Workload& w) {
    WorkSpace ws;
    FillWorkSpace(w, &ws, 0, 1);
    HBITMAP bitmap = OursBitmap(w, ws);
    BITMAP info{};
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof(info), &info) == 0) {
        std::fprintf(stderr, "%s: qrsym made no symbol\n", w.name.c_str());
        return false;
    }
    int modules = info.bmWidth;
    std::vector<bool> dark(static_cast<size_t>(modules) * modules);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            dark[static_cast<size_t>(y) * modules + x] = GetPixel(dc, x, y) == 0;
    SelectObject(dc, old);
    DeleteDC(dc);
    FreeWorkSpace();
    int side = (modules + 8) * 4;
    std::string ours = Decode(Scaled(modules, 4, 4, dark), side, side, w.micro);
    w.ourVersion = w.micro ? (modules - 9) / 2 : (modules - 17) / 4;

    QRcode* code = TheirsEncode(w);
    if (code == nullptr) {
        std::fprintf(stderr, "%s: libqrencode made no symbol\n", w.name.c_str());
        return false;
    }
    std::vector<bool> theirDark(static_cast<size_t>(code->width) * code->width);
    for (size_t i = 0; i < theirDark.size(); ++i) theirDark[i] = code->data[i] & 1;
    side = (code->width + 8) * 4;
    std::string theirs = Decode(Scaled(code->width, 4, 4, theirDark), side, side, w.micro);
    std::fprintf(stderr, "%-16s qrsym %s%d (%s)  libqrencode %s%d (%s)", w.name.c_str(),
                 w.micro ? "M" : "", w.ourVersion, ours == w.payload ? "decodes" : "WRONG",
                 w.micro ? "M" : "", code->version, theirs == w.payload ? "decodes" : "WRONG");
    bool ok = ours == w.payload && theirs == w.payload;

    if (!w.micro) {
        FillWorkSpace(w, &ws, 10, 3);
        bool written = QRCodeEncode2File(&ws, FilePath("qrsym", w).c_str()) == 1;
        FreeWorkSpace();
        bool ourFile = written && DecodeBmpFile(FilePath("qrsym", w)) == w.payload;
        bool theirFile = WriteQrcodeBmp(code, 10, 3, FilePath("libqrencode", w).c_str()) &&
                         DecodeBmpFile(FilePath("libqrencode", w)) == w.payload;
        std::fprintf(stderr, "  files: qrsym %s, libqrencode %s", ourFile ? "decodes" : "WRONG",
                     theirFile ? "decodes" : "WRONG");
        ok = ok && ourFile && theirFile;
    }
    std::fprintf(stderr, "\n");
    QRcode_free(code);
    return ok;
}

// ---- timing -------------------------------------------------------------------

void BM_OursBitmap(benchmark::State& state, const Workload* w) {
    WorkSpace ws;
    FillWorkSpace(*w, &ws, 0, 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(OursBitmap(*w, ws));
        FreeWorkSpace();
    }
}

void BM_TheirsBitmap(benchmark::State& state, const Workload* w) {
    for (auto _ : state) {
        QRcode* code = TheirsEncode(*w);
        benchmark::DoNotOptimize(code);
        QRcode_free(code);
    }
}

void BM_OursFile(benchmark::State& state, const Workload* w) {
    WorkSpace ws;
    FillWorkSpace(*w, &ws, 10, 3);
    std::string path = FilePath("qrsym", *w);
    for (auto _ : state) {
        if (QRCodeEncode2File(&ws, path.c_str()) != 1) state.SkipWithError("write failed");
        FreeWorkSpace();
    }
}

void BM_TheirsFile(benchmark::State& state, const Workload* w) {
    std::string path = FilePath("libqrencode", *w);
    for (auto _ : state) {
        QRcode* code = TheirsEncode(*w);
        if (!WriteQrcodeBmp(code, 10, 3, path.c_str())) state.SkipWithError("write failed");
        QRcode_free(code);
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

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

// The ratio a row must stay within, or 0 when it has none.
double Target(const Workload& w, const std::string& kind) {
    if (kind == "bitmap") return w.micro ? 0.67 : 0.5;
    return w.ourVersion >= 7 ? 0.67 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    const char* dir = std::getenv("QRSYM_BENCH_DIR");
    g_fileDir = dir ? dir : "/dev/shm";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::atoi(argv[i] + 9);

    // The library's diagnostics (mask scores) go to a file, as in production.
    std::string log = g_fileDir + "/qrsym_bench_stdout.txt";
    if (std::freopen(log.c_str(), "w", stdout) == nullptr) return 1;

    std::vector<Workload> workloads = Workloads();
    bool allDecode = true;
    for (Workload& w : workloads) allDecode = CheckBoth(w) && allDecode;
    if (!allDecode) {
        std::fprintf(stderr, "a symbol does not decode to its payload: no timing\n");
        return 1;
    }

    for (const Workload& w : workloads) {
        benchmark::RegisterBenchmark((w.name + "/bitmap/qrsym").c_str(), BM_OursBitmap, &w);
        benchmark::RegisterBenchmark((w.name + "/bitmap/libqrencode").c_str(), BM_TheirsBitmap, &w);
        if (!w.micro) {
            benchmark::RegisterBenchmark((w.name + "/file/qrsym").c_str(), BM_OursFile, &w);
            benchmark::RegisterBenchmark((w.name + "/file/libqrencode").c_str(), BM_TheirsFile, &w);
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
            for (const char* kind : {"bitmap", "file"}) {
                if (std::strcmp(kind, "file") == 0 && w.micro) continue;
                const char* order[2] = {"qrsym", "libqrencode"};
                if (round % 2 == 1) std::swap(order[0], order[1]);
                for (const char* who : order)
                    benchmark::RunSpecifiedBenchmarks(&reporter,
                                                      "^" + w.name + "/" + kind + "/" + who + "$");
            }

    std::fprintf(stderr, "\nmedian of paired ratios qrsym / libqrencode over %d rounds\n", rounds);
    std::fprintf(stderr, "%-16s %-6s %-8s %11s %12s %7s %7s\n", "workload", "kind", "versions",
                 "qrsym", "libqrencode", "ratio", "target");
    bool allMet = true;
    for (const Workload& w : workloads)
        for (const char* kind : {"bitmap", "file"}) {
            std::string base = w.name + "/" + kind + "/";
            auto& ours = reporter.times[base + "qrsym"];
            auto& theirs = reporter.times[base + "libqrencode"];
            if (ours.empty() || ours.size() != theirs.size()) continue;
            std::vector<double> ratios;
            for (size_t i = 0; i < ours.size(); ++i) ratios.push_back(ours[i] / theirs[i]);
            double ratio = Median(ratios);
            double target = Target(w, kind);
            char versions[16];
            QRcode* code = TheirsEncode(w);
            std::snprintf(versions, sizeof(versions), "%s%d/%s%d", w.micro ? "M" : "", w.ourVersion,
                          w.micro ? "M" : "", code != nullptr ? code->version : 0);
            if (code != nullptr) QRcode_free(code);
            char verdict[16] = "-";
            if (target > 0) {
                std::snprintf(verdict, sizeof(verdict), "%.2f %s", target,
                              ratio <= target ? "met" : "MISSED");
                allMet = allMet && ratio <= target;
            }
            std::fprintf(stderr, "%-16s %-6s %-8s %9.1fus %10.1fus %7.3f %s\n", w.name.c_str(),
                         kind, versions, Median(ours) / 1000.0, Median(theirs) / 1000.0, ratio,
                         verdict);
        }
    std::fprintf(stderr, "%s\n", allMet ? "every target met" : "some target MISSED");
    benchmark::Shutdown();
    return 0;
}
