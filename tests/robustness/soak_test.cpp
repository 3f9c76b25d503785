// Soak test: a long run of mixed requests in one process (QR Code and Micro
// QR, every export, failures and injected allocation failures among them).
// Every request must give the outcome it should, no heap block may stay
// behind, the resident size must stay flat after the first thousand
// requests, and a sampled subset of the symbols must decode to their data.
//
// QRSYM_SOAK_REQUESTS sets the number of requests: 100000 by default, 10000
// in a sanitizer build (ten times slower, and its allocator's quarantine
// makes the resident size meaningless, so the bound is not checked there;
// LeakSanitizer and the live block count watch leaks instead).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "api/allocation.h"
#include "api/library_state.h"
#include "qrsym/workspace.h"
#include "robustness/scratch_dir.h"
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
constexpr long kDefaultRequests = 10000;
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

// Redirects standard output to /dev/null for the soak's lifetime: the mask
// scores of a hundred thousand QR Code symbols would fill the test log.
class QuietStdout {
   public:
    QuietStdout() {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }

   private:
    int saved_;
};

enum class Kind {
    kMicroBitmap,
    kMicroFile,
    kMicroTwice,
    kMicroLevelH,
    kMicroTooLong,
    kMicroNoDirectory,
};

struct Outcome {
    bool ok = false;        // the export reported success
    bool expectOk = false;  // what it should report
    bool injected = false;  // an allocation failure was armed (either is right)
    bool micro = false;     // symbol kind, for decoding
    HBITMAP bitmap = nullptr;
    std::string file;  // written file, if any
    std::string data;  // what the symbol must decode to
    int moduleSize = 0;
};

struct Soak {
    Random random{0x5EED5EED};
    ScratchDir dir;

    Kind PickKind() {
        int roll = random.Below(100);
        if (roll < 45) return Kind::kMicroBitmap;
        if (roll < 75) return Kind::kMicroFile;
        if (roll < 85) return Kind::kMicroTwice;
        if (roll < 90) return Kind::kMicroLevelH;
        if (roll < 95) return Kind::kMicroTooLong;
        return Kind::kMicroNoDirectory;
    }

    void Drawing(WorkSpace* ws) {
        ws->nMargin = uint8_t(random.Between(0, 12));
        ws->nModuleSize = uint8_t(random.Between(1, 4));
    }

    // Micro QR data that fits an M4 symbol at every level but H.
    std::string MicroData(int* level) {
        *level = random.Between(0, 2);
        int kind = random.Below(4);
        int longest = kind == 0 ? 21 : kind == 1 ? 13 : kind == 2 ? 9 : 8;
        return MakeData(random, kind, random.Between(1, longest));
    }

    Outcome Run(Kind kind, bool inject) {
        Outcome o;
        WorkSpace ws;
        InitWorkSpace(&ws);
        Drawing(&ws);
        o.moduleSize = ws.nModuleSize;
        o.micro = true;
        o.expectOk = true;
        int level = 0;
        o.data = MicroData(&level);
        ws.nEcLevel = level;
        ws.nMode = random.Below(2) == 0 ? 4 : random.Between(0, 3);
        if (kind == Kind::kMicroLevelH) {
            ws.nEcLevel = 3;
            o.expectOk = false;
        } else if (kind == Kind::kMicroTooLong) {
            o.data = MakeData(random, 0, 36);
            o.expectOk = false;
        }
        std::snprintf(ws.szData, sizeof(ws.szData), "%s", o.data.c_str());
        const std::string path =
            kind == Kind::kMicroNoDirectory ? dir.File("missing/out.bmp") : dir.File("out.bmp");
        if (kind == Kind::kMicroNoDirectory) o.expectOk = false;

        if (inject) {
            qrsym::SetAllocationFailureCountdown(random.Between(1, 12));
            o.injected = true;
        }
        switch (kind) {
            case Kind::kMicroBitmap:
            case Kind::kMicroLevelH:
            case Kind::kMicroTooLong:
                o.bitmap = MicroQREncode2Bitmap(&ws);
                o.ok = o.bitmap != nullptr;
                break;
            case Kind::kMicroTwice: {
                HBITMAP first = MicroQREncode2Bitmap(&ws);
                o.bitmap = MicroQREncode2Bitmap(&ws);
                BITMAP info{};
                if (first != nullptr && GetObjectW(first, sizeof(info), &info) != 0)
                    ADD_FAILURE() << "the first Micro QR bitmap outlived the second encode";
                o.ok = o.bitmap != nullptr;
                break;
            }
            case Kind::kMicroFile:
            case Kind::kMicroNoDirectory:
                o.ok = MicroQREncode2File(&ws, path.c_str()) == 1;
                if (o.ok) o.file = path;
                break;
        }
        qrsym::SetAllocationFailureCountdown(0);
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
        QuietStdout quiet;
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
                GrayImage image = o.file.empty() ? qrsym_test::BitmapToImage(qrsym::g_hBitmap)
                                                 : qrsym_test::ReadBmpFile(o.file);
                qrsym_test::Decoded d =
                    qrsym_test::DecodeZxing(Readable(image, o.moduleSize), o.micro);
                ASSERT_TRUE(d.ok) << "request " << i << " does not decode";
                ASSERT_EQ(d.bytes, o.data) << "request " << i;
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
