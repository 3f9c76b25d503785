// The QR Code chain stage by stage: segments into a bit string, codewords,
// matrix, placement and masking, then a real reader. Every mode, every level,
// every mask forced in turn and the mask the symbol chooses itself, over the
// versions at the edges of the count-width and alignment groups and levels
// with several blocks (of one and of two sizes) in each group.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <ZXing/ReadBarcode.h>

#include "base/allocation.h"
#include "base/bit_string.h"
#include "qr/ecc/codewords.h"
#include "qr/ecc/version_tables.h"
#include "qr/encode/segments.h"
#include "qr/matrix/masking.h"
#include "qr/matrix/module_matrix.h"
#include "qr/matrix/placement.h"
#include "support/symbol_images.h"

using namespace qrsym;

namespace {

constexpr int kMixed = -1;  // numeric, alphanumeric, byte and Kanji segments in turn
// Pixels per module. FoundModules divides by the same value, so drawing and measuring have to
// share it.
constexpr int kScale = 3;

// A run of characters in one mode, held as ints because the segment encoders take int arrays.
struct Segment {
    int mode;
    std::vector<int> values;  // one per byte, or one per Kanji pair
};

// One symbol to build. A mixed case must give a length, since 0 is replaced by a capacity only for
// a single mode.
struct ChainCase {
    const char* name;
    int mode;  // MODE_* or kMixed
    int version;
    int level;
    int length;  // characters per segment; 0 = the capacity of the mode
};

const ChainCase kCases[] = {
    {"numeric v1 L full", MODE_NUMERIC, 1, LEVEL_L, 0},
    {"alphanumeric v1 H full", MODE_ALPHANUMERIC, 1, LEVEL_H, 0},
    {"byte v2 M full", MODE_BYTE, 2, LEVEL_M, 0},
    {"kanji v2 Q full", MODE_KANJI, 2, LEVEL_Q, 0},
    {"byte v6 Q, four blocks", MODE_BYTE, 6, LEVEL_Q, 0},
    {"kanji v7 H, two block sizes", MODE_KANJI, 7, LEVEL_H, 0},
    {"mixed v9 Q, last of its count group", kMixed, 9, LEVEL_Q, 20},
    {"alphanumeric v9 H", MODE_ALPHANUMERIC, 9, LEVEL_H, 0},
    {"numeric v10 M, first of its count group", MODE_NUMERIC, 10, LEVEL_M, 0},
    {"byte v10 L, two block sizes", MODE_BYTE, 10, LEVEL_L, 0},
    {"kanji v26 L", MODE_KANJI, 26, LEVEL_L, 0},
    {"mixed v26 H, last of its count group", kMixed, 26, LEVEL_H, 60},
    {"alphanumeric v27 Q, first of its count group", MODE_ALPHANUMERIC, 27, LEVEL_Q, 0},
    {"numeric v27 H", MODE_NUMERIC, 27, LEVEL_H, 0},
    {"byte v40 L full", MODE_BYTE, 40, LEVEL_L, 0},
    {"mixed v40 M", kMixed, 40, LEVEL_M, 400},
    {"numeric v40 H, 81 blocks", MODE_NUMERIC, 40, LEVEL_H, 0},
    {"short byte v40 Q, mostly padding", MODE_BYTE, 40, LEVEL_Q, 10},
};

// The table has four rows per version, in the order L, M, Q, H: version 7 at H is row 6 * 4 + 3 =
// 27. Columns 4 to 7 hold the character capacities, and the default branch serves Kanji.
int Capacity(int version, int level, int mode) {
    const int32_t* row = capacityTable[(version - 1) * 4 + level];
    switch (mode) {
        case MODE_NUMERIC:
            return row[4];
        case MODE_ALPHANUMERIC:
            return row[5];
        case MODE_BYTE:
            return row[6];
        default:
            return row[7];
    }
}

// Draws characters that are valid in the mode, so the encoders should take the whole segment.
Segment RandomSegment(int mode, int length, std::mt19937& rng) {
    static const char kAlnum[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    Segment s{mode, {}};
    for (int i = 0; i < length; ++i) {
        switch (mode) {
            case MODE_NUMERIC:
                s.values.push_back('0' + static_cast<int>(rng() % 10));
                break;
            case MODE_ALPHANUMERIC:
                s.values.push_back(kAlnum[rng() % 45]);
                break;
            case MODE_BYTE:
                // All 256 values, zero included; the lengths are passed as counts, so a zero byte
                // ends nothing.
                s.values.push_back(static_cast<int>(rng() % 256));
                break;
            default: {
                // A Shift JIS double-byte code of one of the two Kanji ranges.
                int first, second;
                // Lead bytes are 0x81-0x9F or 0xE0-0xEB and second bytes 0x40-0xFC. A pair is
                // drawn again when its second byte is 0x7F, which Shift JIS leaves out, or when it
                // lies past the end of the second range, as 0xEBC0 does.
                do {
                    first = (rng() % 2) ? 0x81 + static_cast<int>(rng() % 31)
                                        : 0xE0 + static_cast<int>(rng() % 12);
                    second = 0x40 + static_cast<int>(rng() % 189);
                } while (second == 0x7F || first * 256 + second > 0xEBBF);
                s.values.push_back(first * 256 + second);
            }
        }
    }
    return s;
}

// Turns the values back into the bytes a reader should return. A Kanji value gives two, high byte
// first: 0x935F becomes 0x93 0x5F.
std::string SegmentBytes(const Segment& s) {
    std::string bytes;
    for (int v : s.values) {
        if (s.mode == MODE_KANJI) bytes += static_cast<char>(v >> 8);
        bytes += static_cast<char>(v & 0xFF);
    }
    return bytes;
}

std::vector<Segment> CaseSegments(const ChainCase& c, std::mt19937& rng) {
    if (c.mode != kMixed) {
        // Length 0 fills the symbol exactly, leaving no room for one more character of the mode.
        const int length = c.length > 0 ? c.length : Capacity(c.version, c.level, c.mode);
        return {RandomSegment(c.mode, length, rng)};
    }
    std::vector<Segment> segments;
    // All four segments get the same length and have to fit together. At version 9, 20 characters
    // each take 81 + 123 + 172 + 272 = 648 bits, headers included, of the 1056 that level Q
    // offers.
    for (int mode : {MODE_NUMERIC, MODE_ALPHANUMERIC, MODE_BYTE, MODE_KANJI}) {
        segments.push_back(RandomSegment(mode, c.length, rng));
    }
    return segments;
}

// Each encoder must report that it took all n values, so a segment cut short fails here and not
// later as a misread. The version is passed because it sets the width of the count field.
// ASSERT_EQ needs a void function and leaves only this one; PlacedSymbol carries on after a
// failure.
void AppendSegment(const Segment& s, int version, BitString* bits) {
    const int n = static_cast<int>(s.values.size());
    const int* v = s.values.data();
    switch (s.mode) {
        case MODE_NUMERIC:
            ASSERT_EQ(QRCodeEncodeNumeric(v, 0, n, version, bits), n);
            break;
        case MODE_ALPHANUMERIC:
            ASSERT_EQ(QRCodeEncodeAlphanumeric(v, 0, n, version, bits), n);
            break;
        case MODE_BYTE:
            ASSERT_EQ(QRCodeEncodeByte(v, 0, n, version, bits), n);
            break;
        default:
            ASSERT_EQ(QRCodeEncodeKanji(v, 0, n, version, bits), n);
    }
}

// The placed, unmasked symbol of the segments, or null.
std::unique_ptr<ModuleMatrix> PlacedSymbol(const std::vector<Segment>& segments, int version,
                                           int level) {
    auto bits = std::make_unique<BitString>();
    BitStringClear(bits.get());
    // All segments go into one bit string in order, so the codeword stage sees a single stream.
    for (const Segment& s : segments) AppendSegment(s, version, bits.get());
    // The codewords come as a block the caller has to release. Null means they could not be made,
    // and the test stops on it.
    int* codewords = QRCodeCreateCodewords(bits.get(), version, level);
    if (codewords == nullptr) return nullptr;
    auto m = std::make_unique<ModuleMatrix>();
    const int size = 17 + 4 * version;
    // The matrix has to be set up for its size and version before the codewords are placed,
    // because placement goes around the function patterns.
    QRCodeInitMatrix(m.get(), size, size, version);
    QRCodePlaceCodewords(m.get(), codewords);
    ReleaseBlock(codewords);
    return m;
}

// Modules per side of the symbol the reader found, from its corners.
int FoundModules(const qrsym_test::GrayImage& image) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryRotate(false);
    ZXing::ImageView view(image.pixels.data(), image.width, image.height, ZXing::ImageFormat::Lum);
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    // 0 matches no symbol size, so a failed reading also fails the comparison in the test.
    if (!r.isValid()) return 0;
    const auto& p = r.position();
    // Measures the top edge from corner to corner; the root keeps the length right even if the
    // edge is slightly tilted.
    const double dx = p.topRight().x - p.topLeft().x, dy = p.topRight().y - p.topLeft().y;
    // Rounding absorbs small errors in the corners: an edge of about 63 pixels at 3 per module
    // gives 21, version 1.
    return static_cast<int>(std::lround(std::sqrt(dx * dx + dy * dy) / kScale));
}

TEST(QrChain, EveryModeLevelAndMaskReadsBack) {
    const char* kLevelNames[4] = {"L", "M", "Q", "H"};
    // One generator runs through the whole table, so adding or moving a case changes the random
    // data of those after it.
    std::mt19937 rng(1804);
    bool levelSeen[4] = {}, modeSeen[4] = {};
    for (const ChainCase& c : kCases) {
        const std::vector<Segment> segments = CaseSegments(c, rng);
        std::string want;
        for (const Segment& s : segments) {
            want += SegmentBytes(s);
            modeSeen[s.mode] = true;
        }
        levelSeen[c.level] = true;
        // The costly stages run once per case; the nine masking runs start from this unmasked
        // symbol.
        auto placed = PlacedSymbol(segments, c.version, c.level);
        ASSERT_NE(placed, nullptr) << c.name << ": codewords not made";
        ASSERT_EQ(placed->nWidth, 17 + 4 * c.version) << c.name;

        // mask -1: the symbol's own choice.
        for (int mask = -1; mask < 8; ++mask) {
            const std::string label =
                std::string(c.name) +
                (mask < 0 ? ", chosen mask" : ", mask " + std::to_string(mask));
            // Masking changes the matrix in place, so each run needs its own copy. A second mask
            // on the same matrix would be combined with the first.
            auto m = std::make_unique<ModuleMatrix>(*placed);
            if (mask < 0) {
                // Keeps what the mask choice prints out of the test log. The capture has to end
                // before the assertion, since an early return would leave it open and googletest
                // allows only one at a time.
                testing::internal::CaptureStdout();
                const bool ok = QRCodeMaskSymbol(m.get(), c.level);
                testing::internal::GetCapturedStdout();
                ASSERT_TRUE(ok) << label;
            } else {
                QRCodeApplyChosenMask(m.get(), c.level, mask);
            }
            const qrsym_test::GrayImage image = qrsym_test::MatrixToImage(*m, kScale, 4);
            const qrsym_test::Decoded d = qrsym_test::DecodeZxing(image);
            // Reports the mask and goes on to the next, so one run shows every mask that fails.
            if (!d.ok) {
                ADD_FAILURE() << label << ": not decoded";
                continue;
            }
            EXPECT_EQ(d.bytes, want) << label;
            EXPECT_EQ(d.ecLevel, kLevelNames[c.level]) << label;
            // Compares the size the reader measured, independent of the version the chain was
            // given.
            EXPECT_EQ(FoundModules(image), 17 + 4 * c.version) << label;
        }
    }
    // Guards the table itself: removing the last case of a level or mode fails the test.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(levelSeen[i]) << "level " << i;
        EXPECT_TRUE(modeSeen[i]) << "mode " << i;
    }
}

}  // namespace
