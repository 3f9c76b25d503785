// Soak test: a long run of mixed requests in one process (QR Code and Micro
// QR, every export, failures and injected allocation failures among them).
// Every request must give the outcome it should, no heap block may stay
// behind, the resident size must stay flat after the first thousand
// requests, and a sampled subset of the symbols must decode to their data.
//
// QRSYM_SOAK_REQUESTS sets the number of requests: 100000 by default, 25000
// in a sanitizer build (ten times slower, and its allocator's quarantine
// makes the resident size meaningless, so the bound is not checked there;
// LeakSanitizer and the live block count watch leaks instead).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "api/library_state.h"
#include "base/allocation.h"
#include "qrsym/qrsym.h"
#include "qrsym/workspace.h"
#include "robustness/quiet_stdout.h"
#include "robustness/scratch_dir.h"
#include "support/api_symbols.h"
#include "support/symbol_images.h"

#if defined(__SANITIZE_ADDRESS__)
#define QRSYM_SOAK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QRSYM_SOAK_SANITIZED 1
#endif
#endif

namespace {

using qrsym_test::GrayImage;
using qrsym_test::ScratchDir;

#ifdef QRSYM_SOAK_SANITIZED
constexpr long kDefaultRequests = 25000;
constexpr bool kCheckResidentSize = false;
#else
constexpr long kDefaultRequests = 100000;
constexpr bool kCheckResidentSize = true;
#endif
constexpr long kWarmUp = 1000;
constexpr long kResidentBoundBytes = 4L << 20;  // growth allowed after the warm-up
constexpr long kDecodeEvery = 97;               // one request in 97 is decoded

long RequestCount() {
    const char* text = std::getenv("QRSYM_SOAK_REQUESTS");
    long n = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return n > 0 ? n : kDefaultRequests;
}

long ResidentBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    long size = 0, resident = 0;
    if (f != nullptr) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// splitmix64: a fixed sequence, so that a failure can be replayed.
struct Random {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Below(int n) { return int(Next() % uint64_t(n)); }
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
};

// Data of one character class: 0 digits, 1 alphanumeric, 2 any byte but 0,
// 3 Shift JIS Kanji pairs (length counts bytes, made even).
std::string MakeData(Random& r, int kind, int length) {
    static const char alnum[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    std::string s;
    if (kind == 3) {
        for (int i = 0; i + 1 < length || i == 0; i += 2) {
            int first = r.Below(2) == 0 ? r.Between(0x89, 0x97) : r.Between(0xE0, 0xE9);
            s += char(first);
            int second = r.Between(0x40, 0xFC);
            s += char(second == 0x7F ? 0x80 : second);
        }
        return s;
    }
    for (int i = 0; i < length; ++i) {
        if (kind == 0)
            s += char('0' + r.Below(10));
        else if (kind == 1)
            s += alnum[r.Below(45)];
        else
            s += char(r.Between(1, 255));
    }
    return s;
}

// The symbol at three or more pixels a module with a quiet zone of four
// modules, as readers expect; the library's own margin may be 0.
GrayImage Readable(const GrayImage& in, int moduleSize) {
    const int scale = moduleSize >= 3 ? 1 : moduleSize == 2 ? 2 : 3;
    const int pad = 4 * moduleSize * scale;
    GrayImage out;
    out.width = in.width * scale + 2 * pad;
    out.height = in.height * scale + 2 * pad;
    out.pixels.assign(size_t(out.width) * out.height, 255);
    for (int y = 0; y < in.height * scale; ++y)
        for (int x = 0; x < in.width * scale; ++x)
            out.pixels[size_t(y + pad) * out.width + x + pad] = in.at(x / scale, y / scale);
    return out;
}

enum class Kind {
    kQrBitmap,
    kQrFile,
    kQrTwice,
    kQrTilde,
    kEncode2File,
    kQrTooLongForVersion,
    kQrBadLevel,
    kMicroBitmap,
    kMicroFile,
    kMicroTwice,
    kMicroLevelH,
    kMicroTooLong,
    kNoDirectory,
    kApiSymbol,
    kApiFile,
    kApiTooLong,
};

// The mix, in percent: mostly symbols that must succeed, one request in
// eight a deliberate failure, and (chosen apart) one in fifty with an
// injected allocation failure.
struct Share {
    Kind kind;
    int percent;
};
constexpr Share kMix[] = {
    {Kind::kQrBitmap, 18},   {Kind::kQrFile, 10},     {Kind::kQrTwice, 5},
    {Kind::kQrTilde, 3},     {Kind::kEncode2File, 5}, {Kind::kMicroBitmap, 17},
    {Kind::kMicroFile, 10},  {Kind::kMicroTwice, 5},  {Kind::kQrTooLongForVersion, 3},
    {Kind::kQrBadLevel, 3},  {Kind::kMicroLevelH, 3}, {Kind::kMicroTooLong, 3},
    {Kind::kNoDirectory, 3}, {Kind::kApiSymbol, 8},   {Kind::kApiFile, 3},
    {Kind::kApiTooLong, 1},
};

const char* KindName(Kind kind) {
    static const char* const names[] = {
        "QR bitmap",    "QR file",      "QR twice",        "QR tilde",
        "Encode2File",  "QR too long",  "QR level 5",      "Micro bitmap",
        "Micro file",   "Micro twice",  "Micro level H",   "Micro too long",
        "no directory", "qrsym_encode", "qrsym_write_bmp", "qrsym_encode too long",
    };
    return names[int(kind)];
}

struct Outcome {
    bool ok = false;        // the export reported success
    bool expectOk = false;  // what it should report
    bool injected = false;  // an allocation failure was armed (either outcome is right)
    bool micro = false;     // symbol kind, for decoding
    std::string file;       // written file, if any
    std::string data;       // what the symbol must decode to
    int moduleSize = 0;
    std::vector<std::string> rows;  // a qrsym_encode symbol's modules ('1' dark)
};

// The qrsym API's options for the request a WorkSpace makes.
qrsym_options ApiOptions(const WorkSpace& ws, bool micro) {
    static const int kModes[] = {QRSYM_MODE_ALPHANUMERIC, QRSYM_MODE_BYTE, QRSYM_MODE_NUMERIC,
                                 QRSYM_MODE_KANJI, QRSYM_MODE_AUTO};
    qrsym_options o;
    qrsym_options_init(&o);
    o.kind = micro ? QRSYM_KIND_MICRO : QRSYM_KIND_QR;
    o.level = ws.nEcLevel;
    if (micro) return o;  // automatic mode and version
    o.mode = ws.nMode >= 0 && ws.nMode <= 4 ? kModes[ws.nMode] : QRSYM_MODE_AUTO;
    o.version = ws.nVersion > 0 ? ws.nVersion : 0;
    o.fixed_version = ws.bAutoVersion == 0 ? 1 : 0;
    o.tilde = ws.bTilde;
    return o;
}

bool IsBitmap(HBITMAP bitmap) {
    BITMAP info{};
    return bitmap != nullptr && GetObjectW(bitmap, sizeof(info), &info) != 0;
}

struct Soak {
    Random random{0x5EED5EED};
    ScratchDir dir;

    Kind PickKind() {
        int roll = random.Below(100);
        for (const Share& share : kMix) {
            if (roll < share.percent) return share.kind;
            roll -= share.percent;
        }
        return Kind::kQrBitmap;
    }

    // Micro QR data that fits an M4 symbol at every level but H.
    std::string MicroData() {
        int kind = random.Below(4);
        int longest = kind == 0 ? 21 : kind == 1 ? 13 : kind == 2 ? 9 : 8;
        return MakeData(random, kind, random.Between(1, longest));
    }

    // QR Code data of one class in a mode that carries it: mostly short,
    // one in ten up to 600 bytes (which every level holds by version 40).
    std::string QrData(int* mode) {
        int kind = random.Below(4);
        int length = random.Below(10) == 0 ? random.Between(61, 600) : random.Between(1, 60);
        static const int modes[4][3] = {{4, 2, 1}, {4, 0, 1}, {4, 1, 1}, {4, 1, 3}};
        *mode = modes[kind][random.Below(3)];
        std::string data = MakeData(random, kind, length);
        if (kind == 2 && random.Below(4) == 0) data[random.Below(int(data.size()))] = '\0';
        return data;
    }

    Outcome Run(Kind kind, bool inject) {
        Outcome o;
        WorkSpace ws;
        InitWorkSpace(&ws);
        ws.nMargin = uint8_t(random.Between(0, 12));
        ws.nModuleSize = uint8_t(random.Between(1, 4));
        o.moduleSize = ws.nModuleSize;
        o.expectOk = true;
        const bool micro = kind >= Kind::kMicroBitmap && kind <= Kind::kMicroTooLong;
        const bool api = kind >= Kind::kApiSymbol;
        o.micro =
            micro ||
            ((kind == Kind::kNoDirectory || kind == Kind::kApiSymbol || kind == Kind::kApiFile) &&
             random.Below(2) == 0);
        if (o.micro) {
            o.data = MicroData();
            ws.nEcLevel = random.Between(0, 2);
            ws.nMode = random.Below(2) == 0 || api ? 4 : random.Between(0, 3);
            if (kind == Kind::kMicroLevelH) ws.nEcLevel = 3;
            if (kind == Kind::kMicroTooLong) o.data = MakeData(random, 0, 36);
            std::snprintf(ws.szData, sizeof(ws.szData), "%s", o.data.c_str());
        } else {
            int mode = 4;
            o.data = QrData(&mode);
            ws.nMode = mode;
            ws.nEcLevel = random.Between(0, 3);
            ws.bAutoVersion = 1;
            ws.nVersion = random.Below(8) == 0 ? random.Between(1, 40) : -1;
            if (random.Below(10) == 0) {  // a fixed version that holds any of the data
                ws.bAutoVersion = 0;
                ws.nVersion = 40;
            }
            if (kind == Kind::kQrTilde) {
                ws.bTilde = 1;
                ws.nMode = 4;
                o.data = "TILDE~~" + MakeData(random, 1, random.Between(0, 20)) + "~d065";
            }
            if (kind == Kind::kQrTooLongForVersion || kind == Kind::kApiTooLong) {
                ws.bAutoVersion = 0;
                ws.nVersion = 1;
                ws.nMode = 1;
                o.data = MakeData(random, 2, random.Between(18, 200));
            }
            if (kind == Kind::kQrBadLevel) ws.nEcLevel = 5;
            std::memcpy(ws.szData, o.data.data(), o.data.size());
            ws.nDataLength = int32_t(o.data.size());
            if (kind == Kind::kQrTilde)
                o.data = "TILDE~" + o.data.substr(7, o.data.size() - 12) + "A";
        }
        o.expectOk = kind != Kind::kQrTooLongForVersion && kind != Kind::kQrBadLevel &&
                     kind != Kind::kMicroLevelH && kind != Kind::kMicroTooLong &&
                     kind != Kind::kNoDirectory && kind != Kind::kApiTooLong;
        const std::string path =
            kind == Kind::kNoDirectory ? dir.File("missing/out.bmp") : dir.File("out.bmp");

        if (inject) {
            qrsym::SetAllocationFailureCountdown(random.Between(1, 12));
            o.injected = true;
        }
        switch (kind) {
            case Kind::kQrBitmap:
            case Kind::kQrTilde:
            case Kind::kQrTooLongForVersion:
            case Kind::kQrBadLevel:
                o.ok = QRCodeEncode2Bitmap(&ws) != nullptr;
                break;
            case Kind::kQrTwice: {
                // The first bitmap passes to the host, which deletes it.
                HBITMAP first = QRCodeEncode2Bitmap(&ws);
                HBITMAP second = first != nullptr ? QRCodeEncode2Bitmap(&ws) : nullptr;
                o.ok = first != nullptr && second != nullptr;
                if (o.ok) {
                    EXPECT_TRUE(IsBitmap(first)) << "the host's bitmap was deleted";
                    EXPECT_NE(first, second);
                    DeleteObject(first);
                } else if (first != nullptr) {
                    // A failure in the encoder leaves the first bitmap held; one in
                    // drawing hands it to the host and holds nothing.
                    EXPECT_TRUE(IsBitmap(first)) << "a failed export deleted the held bitmap";
                    if (qrsym::g_hBitmap != first) {
                        EXPECT_EQ(qrsym::g_hBitmap, nullptr);
                        DeleteObject(first);
                    }
                }
                break;
            }
            case Kind::kQrFile:
                o.ok = QRCodeEncode2File(&ws, path.c_str()) == 1;
                break;
            case Kind::kEncode2File: {
                for (char& c : o.data)
                    if (c == '\0') c = '0';  // a zero-terminated text
                o.ok = Encode2File(o.data.c_str(), ws.nEcLevel, ws.nMargin, ws.nModuleSize,
                                   path.c_str()) == 1;
                if (qrsym::g_hBitmap != nullptr) ADD_FAILURE() << "Encode2File left a bitmap";
                break;
            }
            case Kind::kMicroBitmap:
            case Kind::kMicroLevelH:
            case Kind::kMicroTooLong:
                o.ok = MicroQREncode2Bitmap(&ws) != nullptr;
                break;
            case Kind::kMicroTwice: {
                HBITMAP first = MicroQREncode2Bitmap(&ws);
                o.ok = MicroQREncode2Bitmap(&ws) != nullptr;
                if (IsBitmap(first)) ADD_FAILURE() << "the first Micro QR bitmap outlived the next";
                break;
            }
            case Kind::kMicroFile:
                o.ok = MicroQREncode2File(&ws, path.c_str()) == 1;
                break;
            case Kind::kNoDirectory:
                o.ok = (o.micro ? MicroQREncode2File(&ws, path.c_str())
                                : QRCodeEncode2File(&ws, path.c_str())) == 1;
                break;
            case Kind::kApiSymbol:
            case Kind::kApiFile:
            case Kind::kApiTooLong: {
                const qrsym_options options = ApiOptions(ws, o.micro);
                const std::string data = o.micro ? std::string(ws.szData) : o.data;
                qrsym_error_details details;
                details.size = sizeof details;
                qrsym_symbol* s = nullptr;
                const int code =
                    qrsym_encode_detailed(&options, data.data(), data.size(), &s, &details);
                o.ok = code == QRSYM_OK;
                const int natural = kind == Kind::kApiTooLong ? QRSYM_ERR_TOO_LONG : QRSYM_OK;
                if (code != natural) {
                    // Only an injected failure may change the outcome.
                    EXPECT_TRUE(o.injected && code == QRSYM_ERR_NO_MEMORY)
                        << KindName(kind) << ": code " << code << ", " << details.message;
                } else if (code == QRSYM_ERR_TOO_LONG) {
                    static const int kVersion1Bytes[4] = {17, 14, 11, 7};
                    EXPECT_EQ(details.capacity, kVersion1Bytes[ws.nEcLevel & 3]) << details.message;
                }
                if (o.ok && kind == Kind::kApiFile) {
                    qrsym_bmp_style style;
                    qrsym_bmp_style_init(&style);
                    style.module_size = ws.nModuleSize;
                    style.quiet_zone = random.Between(0, 4);
                    const int written = qrsym_write_bmp(s, &style, path.c_str());
                    o.ok = written == QRSYM_OK;
                    if (!o.injected) {
                        EXPECT_EQ(written, QRSYM_OK);
                    }
                } else if (o.ok) {
                    o.rows = qrsym_test::SymbolRows(s);
                    o.moduleSize = 1;
                }
                qrsym_symbol_free(s);
                break;
            }
        }
        qrsym::SetAllocationFailureCountdown(0);
        const bool writes = kind == Kind::kQrFile || kind == Kind::kEncode2File ||
                            kind == Kind::kMicroFile || kind == Kind::kApiFile;
        if (o.ok && writes) o.file = path;
        return o;
    }
};

TEST(Soak, MixedRequestsKeepMemoryFlatAndSymbolsReadable) {
    const long requests = RequestCount();
    Soak soak;
    long live = -1;
    long residentAfterWarmUp = 0;
    long residentPeak = 0;
    long decoded = 0, failures = 0, injected = 0;
    const auto start = std::chrono::steady_clock::now();
    {
        qrsym_test::QuietStdout quiet;
        for (long i = 0; i < requests; ++i) {
            const Kind kind = soak.PickKind();
            const bool inject = soak.random.Below(50) == 0;
            Outcome o = soak.Run(kind, inject);
            injected += inject ? 1 : 0;
            failures += o.ok ? 0 : 1;
            if (!o.injected) {
                ASSERT_EQ(o.ok, o.expectOk)
                    << "request " << i << " (kind " << int(kind) << ") data \"" << o.data << "\"";
            } else if (o.ok && !o.expectOk) {
                FAIL() << "request " << i << " succeeded with an injected failure, but should fail";
            }
            if (o.ok && (i % kDecodeEvery == 0 || (o.injected && i % 7 == 0))) {
                GrayImage image = !o.rows.empty()  ? qrsym_test::RowsToImage(o.rows, 1, 0)
                                  : o.file.empty() ? qrsym_test::BitmapToImage(qrsym::g_hBitmap)
                                                   : qrsym_test::ReadBmpFile(o.file);
                qrsym_test::Decoded d =
                    qrsym_test::DecodeZxing(Readable(image, o.moduleSize), o.micro);
                ASSERT_TRUE(d.ok) << "request " << i << " (" << KindName(kind)
                                  << ") does not decode";
                ASSERT_EQ(d.bytes, o.data) << "request " << i << " (" << KindName(kind) << ")";
                ++decoded;
            }
            FreeWorkSpace();
            if (!o.file.empty()) std::remove(o.file.c_str());
            if (live < 0) live = qrsym::LiveBlockCount();
            ASSERT_EQ(qrsym::LiveBlockCount(), live) << "blocks leaked by request " << i;
            if (i + 1 == kWarmUp) residentAfterWarmUp = ResidentBytes();
            if (i + 1 > kWarmUp && (i + 1) % 256 == 0) {
                long now = ResidentBytes();
                if (now > residentPeak) residentPeak = now;
            }
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "soak: %ld requests in %.1f s, %ld failed as they should or by injection "
        "(%ld injected), %ld decoded; resident %ld KiB after %ld, peak %ld KiB\n",
        requests, seconds, failures, injected, decoded, residentAfterWarmUp / 1024, kWarmUp,
        residentPeak / 1024);
    EXPECT_GT(decoded, 0);
    EXPECT_TRUE(soak.dir.Listing().empty()) << "files left behind";
    if (kCheckResidentSize && requests > kWarmUp) {
        EXPECT_LE(residentPeak - residentAfterWarmUp, kResidentBoundBytes)
            << "resident size grew after the first " << kWarmUp << " requests";
    }
}

}  // namespace
