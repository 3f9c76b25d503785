// Logos against real readers: a logo drawn exactly over the largest area the
// library calls safe reads, one a module larger mostly does not.
//
// The test runs a representative set of versions; QRSYM_LOGO_FULL=1 in the
// environment runs every version 1-40 at every level with many payloads and
// prints the read rates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "qr/ecc/version_tables.h"
#include "qrsym/qrsym.h"
#include "support/api_symbols.h"
#include "support/symbol_images.h"

namespace qrsym_test {
namespace {

constexpr int kScale = 4;
constexpr int kQuiet = 4;

// Solid dark, random noise, or the worst logo of all: every module the area
// clears turned over instead, border included, so that every codeword it
// touches is an error.
enum class Fill { kSolid, kNoise, kInverse };

bool FullRun() {
    const char* v = std::getenv("QRSYM_LOGO_FULL");
    return v != nullptr && v[0] == '1';
}

// The symbol with the area's modules cleared to light and the logo drawn
// over its box: solid dark, or noise of random dark and light pixels; a
// circle takes the pixels whose centres lie in the disc inscribed in the box.
// The symbol's modules the area leaves in the box are drawn over the logo.
GrayImage DrawWithLogo(const qrsym_symbol* symbol, const qrsym_logo_area& area, Fill fill,
                       std::mt19937* rng) {
    GrayImage image = SymbolToImage(symbol, kScale, kQuiet);
    const int w = qrsym_symbol_width(symbol);
    const int h = qrsym_symbol_height(symbol);
    std::vector<uint8_t> covered(size_t(w) * h, 0);
    EXPECT_EQ(qrsym_logo_mask(qrsym_symbol_kind(symbol), qrsym_symbol_version(symbol), &area,
                              covered.data(), covered.size()),
              QRSYM_OK);
    auto pixel = [&](int px, int py) -> uint8_t& {
        return image.pixels[size_t(py) * image.width + px];
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (covered[size_t(y) * w + x])
                for (int dy = 0; dy < kScale; ++dy)
                    for (int dx = 0; dx < kScale; ++dx)
                        pixel((x + kQuiet) * kScale + dx, (y + kQuiet) * kScale + dy) = 255;
    if (fill == Fill::kInverse) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (covered[size_t(y) * w + x])
                    for (int dy = 0; dy < kScale; ++dy)
                        for (int dx = 0; dx < kScale; ++dx)
                            pixel((x + kQuiet) * kScale + dx, (y + kQuiet) * kScale + dy) =
                                qrsym_symbol_module(symbol, x, y) ? 255 : 0;
        return image;
    }
    const int x0 = (area.x + kQuiet) * kScale;
    const int y0 = (area.y + kQuiet) * kScale;
    const int pw = area.width * kScale;
    const int ph = area.height * kScale;
    for (int py = 0; py < ph; ++py)
        for (int px = 0; px < pw; ++px) {
            if (area.shape == QRSYM_LOGO_CIRCLE) {
                const double dx = px + 0.5 - pw / 2.0;
                const double dy = py + 0.5 - ph / 2.0;
                if (dx * dx + dy * dy >= pw * pw / 4.0) continue;
            }
            pixel(x0 + px, y0 + py) = fill == Fill::kSolid ? 0 : ((*rng)() & 1) * 255;
        }
    // What the area leaves in its box (alignment patterns, the corners of a
    // circle's box) shows over the logo.
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            if (!covered[size_t(y) * w + x])
                for (int dy = 0; dy < kScale; ++dy)
                    for (int dx = 0; dx < kScale; ++dx)
                        pixel((x + kQuiet) * kScale + dx, (y + kQuiet) * kScale + dy) =
                            qrsym_symbol_module(symbol, x, y) ? 0 : 255;
    return image;
}

// The area one module larger on every side.
qrsym_logo_area Larger(qrsym_logo_area a) {
    a.x -= 1;
    a.y -= 1;
    a.width += 2;
    a.height += 2;
    return a;
}

bool FitsSymbol(const qrsym_logo_area& a, int side) {
    return a.x - a.border >= 0 && a.y - a.border >= 0 && a.x + a.width + a.border <= side &&
           a.y + a.height + a.border <= side;
}

struct Tally {
    int cases = 0;
    int read = 0;
    void Add(bool ok) {
        ++cases;
        read += ok ? 1 : 0;
    }
    double Share() const { return cases ? 100.0 * read / cases : 0; }
};

struct ReadRates {
    Tally exactZxing, exactZbar, largerZxing, largerZbar;
    Tally defaultZxing, defaultZbar;
};

// Random bytes that fill between a quarter and all of the version's byte
// capacity at the level, the same for every run.
std::string Payload(std::mt19937* rng, int version, int level) {
    const int capacity = qrsym::CapacityRow(version, level)[qrsym::CAPACITY_BYTE];
    std::uniform_int_distribution<int> length(1 + capacity / 4, capacity);
    std::string data(size_t(length(*rng)), '\0');
    for (char& c : data) c = static_cast<char>((*rng)() & 0xFF);
    return data;
}

bool Reads(Decoded d, const std::string& data) {
    return d.ok && d.bytes == data;
}

void RunCase(int version, int level, int shape, Fill fill, std::mt19937* rng, ReadRates* run,
             bool checkEach) {
    const std::string data = Payload(rng, version, level);
    qrsym_options o;
    qrsym_options_init(&o);
    o.version = version;
    o.fixed_version = 1;
    o.level = level;
    o.mode = QRSYM_MODE_BYTE;
    SymbolPtr symbol = Encode(o, data);
    ASSERT_TRUE(symbol) << "version " << version << " level " << level;
    const int side = qrsym_symbol_width(symbol.get());
    const std::string name = "version " + std::to_string(version) + " level " +
                             std::to_string(level) + (shape ? " circle" : " square") +
                             (fill == Fill::kSolid ? " solid" : " noise");

    qrsym_logo_request request;
    qrsym_logo_request_init(&request);
    request.shape = shape;
    request.margin = 0;
    qrsym_logo_area area;
    area.size = sizeof area;
    ASSERT_EQ(qrsym_logo_largest(QRSYM_KIND_QR, version, level, &request, &area), QRSYM_OK);
    if (area.width > 0) {
        const GrayImage image = DrawWithLogo(symbol.get(), area, fill, rng);
        const bool zx = Reads(DecodeZxing(image), data);
        run->exactZxing.Add(zx);
        run->exactZbar.Add(Reads(DecodeZbar(image), data));
        if (checkEach) {
            EXPECT_TRUE(zx) << name << ": the largest area at margin 0 does not read";
        }
    }
    const qrsym_logo_area larger = Larger(area);
    if (FitsSymbol(larger, side)) {
        const GrayImage image = DrawWithLogo(symbol.get(), larger, fill, rng);
        run->largerZxing.Add(Reads(DecodeZxing(image), data));
        run->largerZbar.Add(Reads(DecodeZbar(image), data));
    }

    request.margin = QRSYM_LOGO_MARGIN_DEFAULT;
    ASSERT_EQ(qrsym_logo_largest(QRSYM_KIND_QR, version, level, &request, &area), QRSYM_OK);
    if (area.width > 0) {
        const GrayImage image = DrawWithLogo(symbol.get(), area, fill, rng);
        const bool zx = Reads(DecodeZxing(image), data);
        const bool zb = Reads(DecodeZbar(image), data);
        run->defaultZxing.Add(zx);
        run->defaultZbar.Add(zb);
        if (checkEach) {
            EXPECT_TRUE(zx) << name << ": zxing-cpp, default margin";
            EXPECT_TRUE(zb) << name << ": zbar, default margin";
        }
    }
}

void Print(const char* what, const Tally& t) {
    std::printf("  %-34s %5d of %5d  %6.2f %%\n", what, t.read, t.cases, t.Share());
}

TEST(LogoRoundTrip, LargestAreaReadsAndOneModuleMoreMostlyFails) {
    const bool full = FullRun();
    const std::vector<int> versions =
        full ? [] {
            std::vector<int> all;
            for (int v = 1; v <= 40; ++v) all.push_back(v);
            return all;
        }()
             : std::vector<int>{2, 7, 15, 25};
    const int rounds = full ? 6 : 1;
    std::mt19937 rng(22);
    ReadRates run;
    for (int round = 0; round < rounds; ++round)
        for (int v : versions)
            for (int level = 0; level < 4; ++level)
                for (int shape : {QRSYM_LOGO_RECTANGLE, QRSYM_LOGO_CIRCLE})
                    for (Fill fill : {Fill::kSolid, Fill::kNoise})
                        RunCase(v, level, shape, fill, &rng, &run, true);
    std::printf("logo read rates over %d payloads:\n", run.exactZxing.cases);
    Print("zxing-cpp, margin 0", run.exactZxing);
    Print("zbar, margin 0", run.exactZbar);
    Print("zxing-cpp, one module larger", run.largerZxing);
    Print("zbar, one module larger", run.largerZbar);
    Print("zxing-cpp, default margin", run.defaultZxing);
    Print("zbar, default margin", run.defaultZbar);
    // Tight, not merely safe: most logos one module larger lose the data.
    EXPECT_LT(run.largerZxing.Share(), 50.0);
}

// With the worst logo the prediction is exact: the largest area reads, and
// the area one module larger on every side, where it takes a block past its
// count (not where it stops at a function pattern), never does.
TEST(LogoRoundTrip, WithTheWorstLogoThePredictionIsExact) {
    const bool full = FullRun();
    std::mt19937 rng(23);
    Tally exact, larger;
    for (int v = 1; v <= 40; v += full ? 1 : 6)
        for (int level = 0; level < 4; ++level)
            for (int shape : {QRSYM_LOGO_RECTANGLE, QRSYM_LOGO_CIRCLE}) {
                const std::string data = Payload(&rng, v, level);
                qrsym_options o;
                qrsym_options_init(&o);
                o.version = v;
                o.fixed_version = 1;
                o.level = level;
                o.mode = QRSYM_MODE_BYTE;
                SymbolPtr symbol = Encode(o, data);
                ASSERT_TRUE(symbol);
                const std::string name = "version " + std::to_string(v) + " level " +
                                         std::to_string(level) + (shape ? " circle" : " square");
                qrsym_logo_request request;
                qrsym_logo_request_init(&request);
                request.shape = shape;
                request.margin = 0;
                qrsym_logo_area area;
                area.size = sizeof area;
                ASSERT_EQ(qrsym_logo_largest(QRSYM_KIND_QR, v, level, &request, &area), QRSYM_OK);
                if (area.width > 0) {
                    const bool ok = Reads(
                        DecodeZxing(DrawWithLogo(symbol.get(), area, Fill::kInverse, &rng)), data);
                    exact.Add(ok);
                    EXPECT_TRUE(ok) << name << ": the largest area";
                }
                const qrsym_logo_area next = Larger(area);
                const int side = qrsym_symbol_width(symbol.get());
                if (!FitsSymbol(next, side)) continue;
                std::vector<uint8_t> covered(size_t(side) * side, 0);
                ASSERT_EQ(qrsym_logo_mask(QRSYM_KIND_QR, v, &next, covered.data(), covered.size()),
                          QRSYM_OK);
                qrsym_budget budget;
                budget.size = sizeof budget;
                ASSERT_EQ(qrsym_budget_check(QRSYM_KIND_QR, v, level, covered.data(), 0, &budget,
                                             nullptr, 0),
                          QRSYM_OK);
                if (budget.protected_covered > 0) continue;
                EXPECT_EQ(budget.holds, 0) << name;
                const bool ok = Reads(
                    DecodeZxing(DrawWithLogo(symbol.get(), next, Fill::kInverse, &rng)), data);
                larger.Add(ok);
                EXPECT_FALSE(ok) << name << ": one module larger still reads";
            }
    Print("zxing-cpp, worst logo, margin 0", exact);
    Print("zxing-cpp, worst logo, one larger", larger);
}

// A Gaussian blur of sigma pixels, rows then columns, edges repeated.
GrayImage Blur(const GrayImage& in, double sigma) {
    const int radius = int(std::ceil(3 * sigma));
    std::vector<double> kernel(size_t(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[size_t(i + radius)] = std::exp(-i * i / (2 * sigma * sigma));
    for (double& k : kernel) k /= sum;
    auto pass = [&](const GrayImage& src, bool across) {
        GrayImage out = src;
        for (int y = 0; y < src.height; ++y)
            for (int x = 0; x < src.width; ++x) {
                double v = 0;
                for (int i = -radius; i <= radius; ++i) {
                    int sx = across ? x + i : x;
                    int sy = across ? y : y + i;
                    sx = sx < 0 ? 0 : sx >= src.width ? src.width - 1 : sx;
                    sy = sy < 0 ? 0 : sy >= src.height ? src.height - 1 : sy;
                    v += kernel[size_t(i + radius)] * src.at(sx, sy);
                }
                out.pixels[size_t(y) * out.width + x] = static_cast<uint8_t>(v + 0.5);
            }
        return out;
    };
    return pass(pass(in, true), false);
}

// The largest logo at the default margin, the picture blurred by 0.3
// module, and perMille of the modules outside the logo's box and border
// flipped first. Returns the share read; with expectRead every case must read.
Tally BlurredAndFlipped(int cases, int perMille, bool expectRead) {
    std::mt19937 rng(2022);
    Tally tally;
    for (int i = 0; i < cases; ++i) {
        const int version = 1 + int(rng() % 40);
        const int level = int(rng() % 4);
        const int shape = int(rng() % 2);
        const Fill fill = (rng() & 1) ? Fill::kNoise : Fill::kSolid;
        const std::string data = Payload(&rng, version, level);
        qrsym_options o;
        qrsym_options_init(&o);
        o.version = version;
        o.fixed_version = 1;
        o.level = level;
        o.mode = QRSYM_MODE_BYTE;
        SymbolPtr symbol = Encode(o, data);
        EXPECT_TRUE(symbol);
        if (!symbol) continue;
        qrsym_logo_request request;
        qrsym_logo_request_init(&request);
        request.shape = shape;
        qrsym_logo_area area;
        area.size = sizeof area;
        EXPECT_EQ(qrsym_logo_largest(QRSYM_KIND_QR, version, level, &request, &area), QRSYM_OK);
        GrayImage image = DrawWithLogo(symbol.get(), area, fill, &rng);
        const int side = qrsym_symbol_width(symbol.get());
        const int b = area.border;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const bool inLogo = area.width > 0 && x >= area.x - b &&
                                    x < area.x + area.width + b && y >= area.y - b &&
                                    y < area.y + area.height + b;
                if (inLogo || int(rng() % 1000) >= perMille) continue;
                for (int dy = 0; dy < kScale; ++dy)
                    for (int dx = 0; dx < kScale; ++dx) {
                        uint8_t& p = image.pixels[size_t((y + kQuiet) * kScale + dy) * image.width +
                                                  (x + kQuiet) * kScale + dx];
                        p = static_cast<uint8_t>(255 - p);
                    }
            }
        const bool ok = Reads(DecodeZxing(Blur(image, 0.3 * kScale)), data);
        tally.Add(ok);
        if (expectRead) {
            EXPECT_TRUE(ok) << "case " << i << ": version " << version << " level " << level
                            << (shape ? " circle" : " square")
                            << (fill == Fill::kSolid ? " solid" : " noise");
        }
    }
    return tally;
}

// A blur of 0.3 module on top of the largest logo at the default margin
// always reads. Random flips of 2 % of the modules put errors into about 15 %
// of the codewords, more than a 30 % margin keeps free at any level: the full
// run reports that rate but cannot expect it to reach 100 %.
TEST(LogoRoundTrip, DefaultMarginAbsorbsBlur) {
    const bool full = FullRun();
    Print("zxing-cpp, blur 0.3 module", BlurredAndFlipped(full ? 1000 : 40, 0, true));
    if (full) {
        for (int perMille : {1, 5, 20}) {
            const std::string what =
                "zxing-cpp, blur and " + std::to_string(perMille / 10.0).substr(0, 3) + " % flips";
            Print(what.c_str(), BlurredAndFlipped(1000, perMille, false));
        }
    }
}

}  // namespace
}  // namespace qrsym_test
