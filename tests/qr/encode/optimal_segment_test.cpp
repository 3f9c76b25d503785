// The optimal segmentation: equal to an exhaustive search on short mixed
// strings, never longer than the look-ahead rules or a single mode, and the
// stream it writes as long as it says, in the driver too (version groups,
// ECI parts, FNC1, Structured Append).
#include "qr/encode/optimal_encode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "qr/encode/auto_segment.h"
#include "qr/encode/bit_stream.h"
#include "qr/encode/segments.h"

using namespace qrsym;

namespace {

// Bits of one segment under costs: mode indicator, count indicator and data,
// with the characters its count indicator holds (digits, alphanumeric
// characters with '%' twice under FNC1, bytes, Kanji characters).
int SegmentBits(const int* values, const DataSegment& segment, const SegmentCosts& costs) {
    int n = segment.nLength;
    if (segment.nMode == MODE_KANJI) n = segment.nLength / 2;
    if (segment.nMode == MODE_ALPHANUMERIC)
        n = QRCodeAlphanumericChars(values, segment.nStart, segment.nLength, costs.bFnc1);
    return costs.nModeBits + costs.nCountBits[segment.nMode] + SegmentDataBits(segment.nMode, n);
}

std::vector<int> Values(const std::string& s) {
    std::vector<int> v;
    for (unsigned char c : s) v.push_back(c);
    return v;
}

// Pieces of the random strings: digits, upper and lower case, '%' and GS
// (one and two alphanumeric characters under FNC1, bytes otherwise), Kanji
// pairs at the ends of both ranges, a pair just outside them, and lone lead
// bytes that pair with whatever follows.
std::string RandomMixed(std::mt19937& rng, int pieces) {
    static const char* const kKanji[] = {"\x93\xFA", "\x81\x40", "\x9F\xFC", "\xE0\x40",
                                         "\xEB\xBF", "\xEB\xC0", "\x82\x3F"};
    std::string s;
    for (int k = 0; k < pieces; ++k) {
        switch (rng() % 7) {
            case 0:
            case 1:
                s += static_cast<char>('0' + rng() % 10);
                break;
            case 2:
                s += static_cast<char>('A' + rng() % 26);
                break;
            case 3:
                s += static_cast<char>('a' + rng() % 26);
                break;
            case 4:
                s += rng() % 2 == 0 ? '%' : '\x1D';
                break;
            case 5:
                s += kKanji[rng() % 7];
                break;
            default:
                s += rng() % 2 == 0 ? '\x93' : '\xE4';
                break;
        }
    }
    return s;
}

// Every labelling of the bytes with a mode that carries them (Kanji on whole
// valid pairs), each run of one label one segment. Segmentations with two
// segments of one mode side by side are left out: merging them never costs
// more.
struct Exhaustive {
    const std::vector<int>& v;
    const SegmentCosts& costs;
    std::vector<int> labels;
    int best = -1;

    bool Carries(int mode, int i) const {
        if (costs.nCountBits[mode] == 0) return false;
        switch (mode) {
            case MODE_NUMERIC:
                return IsNumeric(v[i]);
            case MODE_ALPHANUMERIC:
                return costs.bFnc1 && costs.bFnc1Gs
                           ? Fnc1AlphanumericAt(v.data(), i, static_cast<int>(v.size()))
                           : IsAlphanumeric(v[i]);
            case MODE_BYTE:
                return true;
            default:
                return costs.bKanji && i + 1 < static_cast<int>(v.size()) &&
                       IsKanji(v[i] * 256 + v[i + 1]);
        }
    }

    void Walk(int i) {
        const int n = static_cast<int>(v.size());
        if (i == n) {
            int total = 0;
            for (int a = 0; a < n;) {
                int b = a;
                while (b < n && labels[b] == labels[a]) ++b;
                total += SegmentBits(v.data(), DataSegment{labels[a], a, b - a}, costs);
                a = b;
            }
            if (best < 0 || total < best) best = total;
            return;
        }
        for (int mode = 0; mode < 4; ++mode) {
            if (!Carries(mode, i)) continue;
            const int width = mode == MODE_KANJI ? 2 : 1;
            for (int k = 0; k < width; ++k) labels[i + k] = mode;
            Walk(i + width);
        }
    }

    int Run() {
        labels.assign(v.size(), -1);
        Walk(0);
        return best;
    }
};

int Optimal(const std::vector<int>& v, const SegmentCosts& costs,
            std::vector<DataSegment>* segments = nullptr) {
    std::vector<DataSegment> out(v.size() + 1);
    int bits = -1;
    const int n = OptimalSegments(v.data(), static_cast<int>(v.size()), costs, out.data(), &bits);
    EXPECT_GE(n, 0);
    if (segments != nullptr) segments->assign(out.begin(), out.begin() + (n > 0 ? n : 0));
    return bits;
}

TEST(OptimalSegmentTest, EqualsExhaustiveSearchOnShortMixedStrings) {
    std::mt19937 rng(2024);
    for (int round = 0; round < 3000; ++round) {
        const std::string s = RandomMixed(rng, 1 + static_cast<int>(rng() % 10));
        const std::vector<int> v = Values(s);
        for (int version : {1, 10, 27}) {
            for (bool fnc1 : {false, true}) {
                const SegmentCosts costs = QRCodeSegmentCosts(version, fnc1, round % 5 != 0);
                std::vector<DataSegment> segments;
                const int bits = Optimal(v, costs, &segments);
                Exhaustive search{v, costs, {}, -1};
                ASSERT_EQ(bits, search.Run())
                    << "round " << round << " version " << version << " fnc1 " << fnc1;
                // The segments cover the data in order and cost what was said.
                int at = 0;
                int sum = 0;
                for (const DataSegment& g : segments) {
                    ASSERT_EQ(g.nStart, at);
                    at += g.nLength;
                    sum += SegmentBits(v.data(), g, costs);
                }
                ASSERT_EQ(at, static_cast<int>(v.size()));
                ASSERT_EQ(sum, bits);
            }
        }
    }
}

// Micro QR sizes: modes missing, short mode indicators, bytes no mode takes.
TEST(OptimalSegmentTest, EqualsExhaustiveSearchWithModesLeftOut) {
    struct Widths {
        const char* name;
        SegmentCosts costs;
    };
    const Widths kWidths[] = {
        {"numeric only, no indicator", {0, {0, 0, 3, 0}, false, true, false, nullptr}},
        {"numeric and alphanumeric", {1, {3, 0, 4, 0}, false, true, false, nullptr}},
        {"all four, two-bit indicator", {2, {4, 4, 5, 3}, false, true, false, nullptr}},
    };
    std::mt19937 rng(77);
    for (int round = 0; round < 1000; ++round) {
        const std::string s = RandomMixed(rng, 1 + static_cast<int>(rng() % 8));
        const std::vector<int> v = Values(s);
        for (const Widths& w : kWidths) {
            Exhaustive search{v, w.costs, {}, -1};
            const int expected = search.Run();
            std::vector<DataSegment> out(v.size());
            int bits = 0;
            const int n =
                OptimalSegments(v.data(), static_cast<int>(v.size()), w.costs, out.data(), &bits);
            if (expected < 0) {
                EXPECT_EQ(n, SEGMENTS_UNREPRESENTABLE) << w.name << " round " << round;
            } else {
                ASSERT_GT(n, 0) << w.name << " round " << round;
                EXPECT_EQ(bits, expected) << w.name << " round " << round;
            }
        }
    }
}

int StreamBits(const std::vector<int>& v, int version, bool optimal) {
    auto bits = std::make_unique<BitString>();
    BitStringClear(bits.get());
    const int n = static_cast<int>(v.size());
    const bool ok =
        optimal ? QRCodeEncodeOptimal(v.data(), n, version, false, true, nullptr, bits.get())
                : QRCodeEncodeAuto(v.data(), n, version, false, bits.get());
    EXPECT_TRUE(ok);
    return bits->nLength;
}

// Bits of one segment of the mode for all of v, or -1 when the mode cannot
// carry it.
int SingleModeBits(const std::vector<int>& v, int mode, int version) {
    const SegmentCosts costs = QRCodeSegmentCosts(version, false, true);
    const int n = static_cast<int>(v.size());
    for (int i = 0; i < n; ++i) {
        if (mode == MODE_NUMERIC && !IsNumeric(v[i])) return -1;
        if (mode == MODE_ALPHANUMERIC && !IsAlphanumeric(v[i])) return -1;
        if (mode == MODE_KANJI && (n % 2 != 0 || (i % 2 == 0 && !IsKanji(v[i] * 256 + v[i + 1]))))
            return -1;
    }
    return SegmentBits(v.data(), DataSegment{mode, 0, n}, costs);
}

// Long inputs of every kind: the written stream is as long as the search
// said, and never longer than the look-ahead rules' stream or one segment of
// any mode that carries the data.
TEST(OptimalSegmentTest, NeverLongerThanLookAheadOrSingleMode) {
    const std::string alnum = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    std::mt19937 rng(5);
    std::vector<std::string> inputs = {
        "PN:86605-KIW SN:665580587452 QTY:763",
        "A1BCDEFGHIJKLMNOPQRSTUVWX",
        "https://example.com/01/09506000134352/10/ABC123?x=1",
        "WIFI:T:WPA;S:Home Net;P:s3cr3t-PASS;;",
        "\x93\xFA\x96\x7B\x8C\xEA 2024",
    };
    for (int round = 0; round < 300; ++round) {
        const int kind = round % 3;
        const int length = 1 + static_cast<int>(rng() % 400);
        std::string s;
        if (kind == 2) s = RandomMixed(rng, length);
        for (int k = 0; kind != 2 && k < length; ++k)
            s += kind == 0 ? alnum[rng() % 45] : static_cast<char>('0' + rng() % 10);
        inputs.push_back(s);
    }
    for (size_t k = 0; k < inputs.size(); ++k) {
        const std::vector<int> v = Values(inputs[k]);
        for (int version : {1, 10, 27}) {
            const int bits = Optimal(v, QRCodeSegmentCosts(version, false, true));
            EXPECT_EQ(StreamBits(v, version, true), bits) << "input " << k;
            EXPECT_LE(bits, StreamBits(v, version, false)) << "input " << k << " v" << version;
            for (int mode : {MODE_NUMERIC, MODE_ALPHANUMERIC, MODE_BYTE, MODE_KANJI}) {
                const int single = SingleModeBits(v, mode, version);
                if (single >= 0) {
                    EXPECT_LE(bits, single) << "input " << k << " mode " << mode;
                }
            }
        }
    }
}

struct DriverRun {
    bool ok;
    int version;
    int bits;
};

DriverRun Build(const std::string& data, int level, bool optimal, int version = 0,
                void (*adjust)(QrRequest*) = nullptr) {
    auto request = std::make_unique<QrRequest>();
    std::memset(request.get(), 0, sizeof(QrRequest));
    request->nEcLevel = level;
    request->nMode = MODE_AUTOMATIC;
    request->nEci = -1;
    request->nVersion = version == 0 ? 1 : version;
    request->bAutoVersion = version == 0 ? 1 : 0;
    request->bOptimalSegments = optimal ? 1 : 0;
    std::memcpy(request->szData, data.data(), data.size());
    request->nDataLength = static_cast<int32_t>(data.size());
    if (adjust != nullptr) adjust(request.get());
    auto bits = std::make_unique<BitString>();
    EncodeFailure failure;
    ClearFailure(&failure);
    const bool ok = QRCodeBuildBitStream(request.get(), bits.get(), FixedQrSettings(), &failure);
    return {ok, request->nVersion, bits->nLength};
}

// The cases the look-ahead rules make larger than needed.
TEST(OptimalSegmentTest, SmallerVersionsThanTheLookAheadRules) {
    struct Case {
        const char* data;
        int level;
        int classic;
        int optimal;
    };
    const Case kCases[] = {
        {"PN:86605-KIW SN:665580587452 QTY:763", 1, 3, 2},
        {"A1BCDEFGHIJKLMNOPQRSTUVWX", 0, 2, 1},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Build(c.data, c.level, false).version, c.classic) << c.data;
        EXPECT_EQ(Build(c.data, c.level, true).version, c.optimal) << c.data;
    }
}

// The driver adds the headers to the segments' bits, counts the widths of
// the version it builds for (fixed, or where the search lands), and lets
// Kanji mode take pairs only where no ECI or ECI 20 is in effect.
TEST(OptimalSegmentTest, DriverCountsHeadersGroupsAndEciParts) {
    const std::string kanji =
        "\x93\xFA\x96\x7B"
        "1234567ABCDEFG";
    auto bits = [&](const std::string& s, int version, bool fnc1, bool k) {
        return Optimal(Values(s), QRCodeSegmentCosts(version, fnc1, k));
    };
    // Fixed versions of each group.
    for (int version : {1, 9, 10, 26, 27, 40})
        EXPECT_EQ(Build(kanji, 0, true, version).bits, bits(kanji, version, false, true))
            << version;
    // The search: 1200 mixed bytes land in the middle group.
    std::mt19937 rng(3);
    const std::string long_data = RandomMixed(rng, 900);
    const DriverRun run = Build(long_data, 0, true);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.bits, bits(long_data, run.version, false, true));
    EXPECT_GE(run.version, 10);

    // Structured Append (20 bits), ECI 26 (12 bits, no Kanji), FNC1 first (4
    // bits, '%' doubled), FNC1 second (12 bits).
    const std::string pct =
        "AB%12%CD"
        "\x93\xFA";
    EXPECT_EQ(Build(pct, 0, true, 0,
                    [](QrRequest* r) {
                        r->bStructuredAppend = 1;
                        r->nSaIndex = 1;
                        r->nSaTotal = 2;
                    })
                  .bits,
              20 + bits(pct, 1, false, true));
    EXPECT_EQ(Build(pct, 0, true, 0, [](QrRequest* r) { r->nEci = 26; }).bits,
              12 + bits(pct, 1, false, false));
    EXPECT_EQ(Build(pct, 0, true, 0, [](QrRequest* r) { r->nEci = 20; }).bits,
              12 + bits(pct, 1, false, true));
    EXPECT_EQ(Build(pct, 0, true, 0, [](QrRequest* r) { r->nFnc1 = 1; }).bits,
              4 + bits(pct, 1, true, true));
    EXPECT_EQ(Build(pct, 0, true, 0, [](QrRequest* r) { r->nFnc1 = 2; }).bits,
              12 + bits(pct, 1, true, true));

    // Escapes cut the data into parts, each segmented on its own under its
    // ECI: a Kanji pair before ~e000026 stays Kanji, the one after goes to
    // bytes, and a pair cut by an escape is not joined.
    const std::string escaped =
        std::string("12\x93\xFA~e000026") + "\x93\xFA" + "AB\x93~e000020\xFA";
    const DriverRun parts = Build(escaped, 0, true, 0, [](QrRequest* r) { r->bTilde = 1; });
    ASSERT_TRUE(parts.ok);
    EXPECT_EQ(parts.bits, bits("12\x93\xFA", 1, false, true) + 12 +
                              bits("\x93\xFA"
                                   "AB\x93",
                                   1, false, false) +
                              12 + bits("\xFA", 1, false, true));
}

}  // namespace
