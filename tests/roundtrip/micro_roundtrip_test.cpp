// Micro QR symbols read back by zxing-cpp: the text, the symbol size and the
// error correction level must come back as encoded.
#include <gtest/gtest.h>

#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "microqr/micro_qr.h"
#include "microqr/micro_versions.h"
#include "support/symbol_images.h"

namespace qrsym {
namespace {

constexpr int kAuto = -1;
constexpr int kModeAuto = 5;
constexpr int kModeKanji = 4;

struct Case {
    std::string name;
    std::string data;
    int level;    // one-based, as the request holds it
    int modeReq;  // one-based
    int version;  // requested; kAuto for the automatic choice
    int size;     // expected modules per side
};

const char* LevelName(int level) {
    return level == 2 ? "M" : level == 3 ? "Q" : "L";
}

// Mixed data of the mode: digits, the whole alphanumeric set, bytes of every
// range, Kanji pairs of both ranges and their ends.
std::string DataOf(int mode, int length) {
    static const std::string units[4] = {
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:",
        "Micro qr \x01\x7F\x80\xC3\xA9\xFF~",
        "50041913827364",
        "\x93\x5F\xE4\xAA\x81\x40\x9F\xFC\xE0\x40\xEB\xBF\x88\x9F",
    };
    std::string s;
    while (static_cast<int>(s.size()) < length) s += units[mode];
    s.resize(static_cast<size_t>(length));
    if (mode == MICRO_MODE_BYTE && length > 0) s[0] = 'b';  // never classed otherwise
    if (mode == MICRO_MODE_ALPHANUMERIC && length > 0) s[0] = 'A';
    return s;
}

int ModeRequest(int mode) {
    return mode == MICRO_MODE_KANJI ? kModeKanji : kModeAuto;
}

void ExpectReadBack(const Case& c) {
    SCOPED_TRACE(c.name);
    auto request = std::make_unique<MicroQrRequest>();
    std::memset(request.get(), 0, sizeof(MicroQrRequest));
    request->nLevel = c.level;
    request->nModeReq = c.modeReq;
    request->nVersion = c.version;
    ASSERT_EQ(MicroQREncodeSymbol(request.get(), c.data.c_str()), MICRO_OK);
    ASSERT_EQ(request->nRows, c.size);
    qrsym_test::Decoded d;
    try {
        d = qrsym_test::DecodeZxing(qrsym_test::MicroRowsToImage(*request), true);
    } catch (const std::exception& e) {
        // The reader throws on some streams it cannot parse.
        FAIL() << "reader failed: " << e.what();
    }
    ASSERT_TRUE(d.ok) << "not read";
    EXPECT_EQ(d.bytes, c.data);
    EXPECT_EQ(d.ecLevel, LevelName(request->nLevel));
}

TEST(MicroRoundTrip, NamedSymbols) {
    const Case cases[] = {
        // Final 4-bit data codewords that are not 0000 (M1 and M3).
        {"M1 full capacity 50041", "50041", 1, kModeAuto, kAuto, 11},
        {"M1 12345", "12345", 1, kModeAuto, kAuto, 11},
        {"M1 99999", "99999", 1, kModeAuto, kAuto, 11},
        {"M1 01234", "01234", 1, kModeAuto, kAuto, 11},
        {"M1 one digit", "7", 1, kModeAuto, kAuto, 11},
        {"M1 empty text", "", 1, kModeAuto, kAuto, 11},
        {"M2-M empty text", "", 2, kModeAuto, kAuto, 13},
        {"M4-Q empty text", "", 3, kModeAuto, kAuto, 17},
        {"M2-L 01234567", "01234567", 1, kModeAuto, kAuto, 13},
        {"M3-M ABCDEFGHIJK", "ABCDEFGHIJK", 2, kModeAuto, kAuto, 15},
        {"M3-L 23 digits ending in 9", "12345678901234567890129", 1, kModeAuto, kAuto, 15},
        {"M3-L 20 digits", "12345678901234567890", 1, kModeAuto, kAuto, 15},
        {"M3-M 18 digits", "987654321098765432", 2, kModeAuto, kAuto, 15},
        {"M4-L lower case", "hello world", 1, kModeAuto, kAuto, 17},
        {"M3 one Kanji", "\x93\x5F", 1, kModeKanji, kAuto, 15},
        {"M3 Kanji pair as bytes", "\x93\x5F", 1, kModeAuto, kAuto, 15},
        {"M3 empty Kanji text", "", 1, kModeKanji, kAuto, 15},
        {"level 0 read as L", "HELLO", 0, kModeAuto, kAuto, 13},
        {"numeric asked for letters", "QR:42", 1, 3, kAuto, 13},
        {"Kanji asked for an odd byte count", "\x93\x5F\x93", 1, kModeKanji, kAuto, 15},
        {"M4 asked for three digits", "123", 1, kModeAuto, 4, 17},
        {"M4-Q one digit", "1", 3, kModeAuto, kAuto, 17},
    };
    for (const Case& c : cases) ExpectReadBack(c);
}

// Both ends of every threshold of the automatic version choice, by level and
// mode: the largest length of each version, and one character more.
TEST(MicroRoundTrip, AutomaticVersionThresholds) {
    std::vector<Case> cases;
    for (int level = 1; level <= 3; ++level)
        for (int mode = 0; mode < 4; ++mode) {
            const int unit = mode == MICRO_MODE_KANJI ? 2 : 1;
            int previous = 0;  // largest length of the versions tried so far
            for (int version = level == 1 ? 1 : 2; version <= 4; ++version) {
                const int largest = MicroCapacity(version, level, mode);
                if (largest < 0) continue;
                for (int length : {previous + unit, largest}) {
                    if (length < previous + unit || length > largest) continue;
                    cases.push_back({"level " + std::string(LevelName(level)) + " mode " +
                                         std::to_string(mode) + " length " +
                                         std::to_string(length) + " in M" + std::to_string(version),
                                     DataOf(mode, length), level, ModeRequest(mode), kAuto,
                                     9 + 2 * version});
                }
                previous = largest;
            }
        }
    for (const Case& c : cases) ExpectReadBack(c);
}

// Every symbol kind filled to capacity in every mode it carries, asked by
// version.
TEST(MicroRoundTrip, FullCapacityOfEveryVersion) {
    for (int version = 1; version <= 4; ++version)
        for (int level = 1; level <= 3; ++level)
            for (int mode = 0; mode < 4; ++mode) {
                const int capacity = MicroCapacity(version, level, mode);
                if (capacity < 0) continue;
                ExpectReadBack({"M" + std::to_string(version) + "-" + LevelName(level) + " mode " +
                                    std::to_string(mode) + " full",
                                DataOf(mode, capacity), level, ModeRequest(mode), version,
                                9 + 2 * version});
            }
}

}  // namespace
}  // namespace qrsym
