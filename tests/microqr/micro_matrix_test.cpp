/*
 * Checks the placement tables, the finder pattern, the format words and MicroQRBuildSymbol.
 * Streams come either from real data through Stream or from RandomStream, which needs only a
 * version and a seed. The built rows are then held against the character grids of the reference
 * functions, against symbols written out in full and against the rules of the layout. ReadFormat
 * takes the format word back out of a finished symbol, so the mask and symbol number it carries
 * can be compared with the table.
 */
#include "microqr/micro_matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "microqr/micro_codewords.h"
#include "microqr/micro_matrix_reference.h"
#include "microqr/micro_qr.h"

namespace qrsym {
namespace {

// The request is large; tests keep it on the heap, zeroed as the exports do.
std::unique_ptr<MicroQrRequest> NewRequest(int level) {
    auto request = std::make_unique<MicroQrRequest>();
    std::memset(request.get(), 0, sizeof(MicroQrRequest));
    // MicroQRBuildSymbol has no level argument and takes it from here. nMaskRequest stays 0, which
    // leaves the choice of mask to the builder.
    request->nLevel = level;
    return request;
}

// Format word as the symbol shows it: bit 0 at row 1 of column 8, down to
// row 8, then bits 8 to 14 leftward along row 8 from column 7.
int ReadFormat(const MicroQrRequest& r) {
    int word = 0;
    for (int b = 0; b < 15; ++b) {
        // Bit 7 is read at row 8 of column 8, bit 8 at column 7 of row 8 and bit 14 at column 1.
        // Row 0 and column 0 are left out, as they carry timing.
        char module = b < 8 ? r.szRows[b + 1][8] : r.szRows[8][15 - b];
        if (module == '1') word |= 1 << b;
    }
    return word;
}

std::string Stream(const char* data, int version, int mode, int level) {
    char stream[kMicroStreamCapacity];
    EXPECT_EQ(MicroQRCreateCodewords(stream, data, version, mode, level), MICRO_OK) << data;
    // The array becomes a string up to its first zero byte, so this relies on
    // MicroQRCreateCodewords ending the stream with one.
    return stream;
}

// A pseudo-random stream of the version's length.
std::string RandomStream(int version, uint32_t seed) {
    std::string s(static_cast<size_t>(MicroDataModules(version)), '0');
    // A linear congruential generator that wraps at 32 bits, so a seed gives the same stream on
    // every run. Bit 16 is used because the lowest bits of such a generator repeat after very few
    // steps.
    for (char& c : s) c = ((seed = seed * 1103515245u + 12345u) >> 16) & 1 ? '1' : '0';
    return s;
}

TEST(MicroPlacement, EveryStreamBitExactlyOnce) {
    for (int version = 1; version <= 4; ++version) {
        const int n = microVersionTable[version - 1].nSize;
        // The expected count is (n - 1) * (n - 1) less the 8 x 8 block of finder, separator and
        // format modules: 36, 80, 132 and 192 for M1 to M4.
        const int bits = MicroDataModules(version);
        const MicroPlacementTable& table = microPlacementTables[version - 1];
        std::vector<int> seen(static_cast<size_t>(bits), 0);
        int dataModules = 0;
        // Covers the full 17 x 17 grid rather than n x n, so cells outside a small symbol must
        // also be no data modules and hold 0.
        for (int i = 0; i < kMicroGridSide; ++i)
            for (int j = 0; j < kMicroGridSide; ++j) {
                int bit = table.nBit[i * kMicroGridSide + j];
                if (!MicroIsDataModule(i, j, n)) {
                    // 0 is also a real bit number, so the table alone cannot tell a function cell
                    // from the module of bit 0; callers have to ask MicroIsDataModule first.
                    EXPECT_EQ(bit, 0) << "M" << version << " function cell " << i << "," << j;
                    continue;
                }
                ++dataModules;
                // These two checks stop the test, because the value is used as an index into seen
                // just below.
                ASSERT_GE(bit, 0) << "M" << version;
                ASSERT_LT(bit, bits) << "M" << version;
                ++seen[static_cast<size_t>(bit)];
            }
        EXPECT_EQ(dataModules, bits) << "M" << version;
        for (int b = 0; b < bits; ++b) EXPECT_EQ(seen[b], 1) << "M" << version << " bit " << b;
        // Bit 0 bottom right, 1 to its left, 2 above bit 0.
        EXPECT_EQ(table.nBit[(n - 1) * kMicroGridSide + n - 1], 0) << "M" << version;
        EXPECT_EQ(table.nBit[(n - 1) * kMicroGridSide + n - 2], 1) << "M" << version;
        EXPECT_EQ(table.nBit[(n - 2) * kMicroGridSide + n - 1], 2) << "M" << version;
    }
}

// M1: the first column pair runs upward over rows 10 to 1 (bits 0 to 19),
// the second downward, where only rows 9 and 10 hold data modules.
TEST(MicroPlacement, ColumnPairsAlternateDirection) {
    const MicroPlacementTable& m1 = microPlacementTables[0];
    // In the first pair row i holds bits 2 * (10 - i) and the one after it, so row 1 has 18 and
    // 19. The second pair adds only four bits, 20 to 23, and the third starts at 24.
    auto at = [&](int i, int j) { return m1.nBit[i * kMicroGridSide + j]; };
    EXPECT_EQ(at(1, 10), 18);
    EXPECT_EQ(at(1, 9), 19);
    EXPECT_EQ(at(9, 8), 20);
    EXPECT_EQ(at(9, 7), 21);
    EXPECT_EQ(at(10, 8), 22);
    EXPECT_EQ(at(10, 7), 23);
    EXPECT_EQ(at(10, 6), 24);  // third pair upward again
    // The fifth pair, columns 2 and 1, runs upward from bit 32 at row 10, so row 9 holds 34 and
    // 35, the last of the 36 bits.
    EXPECT_EQ(at(9, 1), 35);
}

TEST(MicroFinderPattern, RingsOfSevenFiveAndThree) {
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j) {
            // The larger of the two distances from the centre (3,3) numbers the square rings: 0
            // and 1 form the dark core, 2 is the light ring and 3 the dark border.
            int ring = std::max(std::abs(i - 3), std::abs(j - 3));
            EXPECT_EQ(microFinderPattern[i][j], ring == 2 ? 0 : 1) << i << "," << j;
        }
}

TEST(MicroFormatInfo, BchWordsUnderTheMask) {
    EXPECT_EQ(microFormatInfo[0], 0x4445);
    EXPECT_EQ(microFormatInfo[31], 0x3BBA);
    // Entries are indexed by symbol number * 4 + mask, so this is symbol number 1 with mask 1.
    EXPECT_EQ(microFormatInfo[1 * 4 + 1], 0x5099);
    for (int i = 0; i < 32; ++i) {
        // Removing the fixed mask leaves the plain code word, whose top five bits are the entry's
        // index: 0x5099 becomes 0x14DC, and shifted right by 10 that is 5.
        int word = microFormatInfo[i] ^ 0x4445;
        EXPECT_EQ(word >> 10, i) << "entry " << i;
        // Polynomial division by the generator 0x537, which has degree 10. Each step clears the
        // highest bit still set, and a valid code word leaves no remainder.
        int remainder = word;
        for (int bit = 14; bit >= 10; --bit)
            if (remainder & (1 << bit)) remainder ^= 0x537 << (bit - 10);
        EXPECT_EQ(remainder, 0) << "entry " << i;
        // The (15,5) BCH code corrects three errors: words differ in 7 bits or more.
        for (int k = 0; k < i; ++k)
            EXPECT_GE(__builtin_popcount(microFormatInfo[i] ^ microFormatInfo[k]), 7)
                << "entries " << k << " and " << i;
    }
}

TEST(MicroBuildSymbol, M2LevelLDigits01234567) {
    const std::string stream = Stream("01234567", 2, MICRO_MODE_NUMERIC, 1);
    char grid[kMicroGridCells];
    MicroQRPlaceStream(stream.c_str(), 2, grid);
    int scores[4];
    EXPECT_EQ(MicroQRChooseMask(grid, 13, scores), 1);
    // Each score is 16 * min + max of the two edge sums: 72 comes from 4 and 8, 136 from 8 and 8.
    // Masks 1 and 2 tie at 136, so the lower one is chosen.
    EXPECT_EQ(std::vector<int>(scores, scores + 4), (std::vector<int>{72, 136, 136, 68}));

    auto request = NewRequest(1);
    ASSERT_EQ(MicroQRBuildSymbol(request.get(), stream.c_str(), 2, 13), MICRO_OK);
    EXPECT_EQ(request->nRows, 13);
    EXPECT_EQ(request->nCols, 13);
    // Symbol number 1 and mask 1 select entry 5 of the format table.
    EXPECT_EQ(ReadFormat(*request), 0x5099);
    // Rows written out in full, so this check depends on neither the reference functions nor the
    // placement table.
    const char* rows[13] = {
        "1111111010101", "1000001011101", "1011101001101", "1011101001111", "1011101011100",
        "1000001010001", "1111111001111", "0000000001100", "1101000010001", "0110101010101",
        "1110011111110", "0001010000110", "1110100110111",
    };
    for (int r = 0; r < 13; ++r) EXPECT_EQ(std::string(request->szRows[r]), rows[r]) << "row " << r;
}

TEST(MicroBuildSymbol, M1Digits01234) {
    const std::string stream = Stream("01234", 1, MICRO_MODE_NUMERIC, 1);
    char grid[kMicroGridCells];
    MicroQRPlaceStream(stream.c_str(), 1, grid);
    int scores[4];
    EXPECT_EQ(MicroQRChooseMask(grid, 11, scores), 1);
    EXPECT_EQ(std::vector<int>(scores, scores + 4), (std::vector<int>{40, 103, 69, 56}));
    auto request = NewRequest(1);
    ASSERT_EQ(MicroQRBuildSymbol(request.get(), stream.c_str(), 1, 11), MICRO_OK);
    EXPECT_EQ(ReadFormat(*request), microFormatInfo[0 * 4 + 1]);
    // Seven finder modules, the light separator at column 7, then timing that is dark on even
    // columns. Column 0 reads the same from top to bottom.
    EXPECT_EQ(std::string(request->szRows[0]), "11111110101");
    std::string column;
    for (int r = 0; r < 11; ++r) column += request->szRows[r][0];
    EXPECT_EQ(column, "11111110101");
}

// With symbol number 0 and mask 0 the format modules show 0x4445.
TEST(MicroBuildSymbol, FormatWordPlacement) {
    std::string stream;
    int scores[4];
    char grid[kMicroGridCells];
    // The mask follows from the data, so seeds are tried until one stream scores best with mask 0.
    // The word is then entry 0, which is the bare 0x4445.
    for (uint32_t seed = 1; seed < 1000 && stream.empty(); ++seed) {
        std::string candidate = RandomStream(1, seed);
        MicroQRPlaceStream(candidate.c_str(), 1, grid);
        if (MicroQRChooseMask(grid, 11, scores) == 0) stream = candidate;
    }
    ASSERT_FALSE(stream.empty());
    auto request = NewRequest(1);
    ASSERT_EQ(MicroQRBuildSymbol(request.get(), stream.c_str(), 1, 11), MICRO_OK);
    std::string column;
    for (int r = 1; r <= 8; ++r) column += request->szRows[r][8];
    // The low byte of 0x4445 is 01000101, and reading it from bit 0 downward in the column
    // reverses it. Row 8 runs from bit 14 at column 1 to bit 8 at column 7, so it shows the upper
    // bits in their written order.
    EXPECT_EQ(column, "10100010");
    EXPECT_EQ(std::string(request->szRows[8] + 1, 7), "1000100");
}

// For every symbol kind: finder, separator and timing in place, bit 0 of the
// stream (masked) at the bottom right, the format word of the symbol number
// and the chosen mask, the data modules the masked stream.
TEST(MicroBuildSymbol, LayoutOfEverySymbolKind) {
    // Pairs of version and level: the eight combinations that exist. With four masks each they
    // account for the 32 format words.
    const int kinds[][2] = {{1, 1}, {2, 1}, {2, 2}, {3, 1}, {3, 2}, {4, 1}, {4, 2}, {4, 3}};
    for (const auto& kind : kinds) {
        const int version = kind[0];
        const int level = kind[1];
        const int n = 9 + 2 * version;
        const std::string name = "M" + std::to_string(version) + " level " + std::to_string(level);
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            const std::string stream = RandomStream(version, seed * 7919u + version);
            char grid[kMicroGridCells];
            MicroQRPlaceStream(stream.c_str(), version, grid);
            int scores[4];
            const int mask = MicroQRChooseMask(grid, n, scores);
            for (int m = 0; m < 4; ++m) EXPECT_LE(scores[m], scores[mask]) << name;
            // Lower masks must score strictly less, which is how a tie going to the lowest mask
            // shows.
            for (int m = 0; m < mask; ++m) EXPECT_LT(scores[m], scores[mask]) << name;
            char masked[kMicroGridCells];
            for (int m = 0; m < 4; ++m) {
                MicroQRApplyMask(grid, n, m, masked);
                EXPECT_EQ(scores[m], MicroQRScoreMask(masked, n)) << name << " mask " << m;
            }
            // The loop above left mask 3 in the buffer, so the chosen mask is applied again before
            // the modules are compared.
            MicroQRApplyMask(grid, n, mask, masked);

            auto request = NewRequest(level);
            ASSERT_EQ(MicroQRBuildSymbol(request.get(), stream.c_str(), version, n), MICRO_OK)
                << name;
            const MicroQrRequest& r = *request;
            EXPECT_EQ(ReadFormat(r), microFormatInfo[MicroSymbolNumber(version, level) * 4 + mask])
                << name;
            EXPECT_EQ(
                r.szRows[1][8],
                (microFormatInfo[MicroSymbolNumber(version, level) * 4 + mask] & 1) ? '1' : '0')
                << name;
            bool bit0 = stream[0] == '1';
            // Tells whether the chosen mask inverts the bottom right corner, so that stream bit 0
            // can be followed to its final colour.
            bool flip =
                masked[(n - 1) * kMicroGridSide + n - 1] != grid[(n - 1) * kMicroGridSide + n - 1];
            EXPECT_EQ(r.szRows[n - 1][n - 1], (bit0 != flip) ? '1' : '0') << name;
            for (int i = 0; i < n; ++i) {
                // The row length is settled first because the next loop reads n characters of the
                // row.
                ASSERT_EQ(std::strlen(r.szRows[i]), static_cast<size_t>(n)) << name;
                for (int j = 0; j < n; ++j) {
                    char module = r.szRows[i][j];
                    // The order of the branches matters: finder and separator also touch row 0 and
                    // column 0, so they are tested before timing. Format modules match no branch
                    // and are covered by ReadFormat above.
                    if (i < 7 && j < 7) {
                        EXPECT_EQ(module, microFinderPattern[i][j] ? '1' : '0') << name;
                    } else if ((i == 7 && j <= 7) || (j == 7 && i <= 7)) {
                        EXPECT_EQ(module, '0') << name << " separator " << i << "," << j;
                    } else if (i == 0 || j == 0) {
                        EXPECT_EQ(module, (i + j) % 2 == 0 ? '1' : '0') << name << " timing";
                    } else if (MicroIsDataModule(i, j, n)) {
                        EXPECT_EQ(module, masked[i * kMicroGridSide + j]) << name;
                    }
                }
            }
            // A requested mask is applied as the grid operation applies it.
            for (int m = 0; m < 4; ++m) {
                auto forced = NewRequest(level);
                // The request counts masks from 1, since 0 leaves the choice to the builder, while
                // nMaskUsed counts from 0.
                forced->nMaskRequest = m + 1;
                ASSERT_EQ(MicroQRBuildSymbol(forced.get(), stream.c_str(), version, n), MICRO_OK);
                EXPECT_EQ(forced->nMaskUsed, m) << name;
                MicroQRApplyMask(grid, n, m, masked);
                for (int i = 1; i < n; ++i)
                    for (int j = 1; j < n; ++j) {
                        if (!MicroIsDataModule(i, j, n)) continue;
                        EXPECT_EQ(forced->szRows[i][j], masked[i * kMicroGridSide + j])
                            << name << " mask " << m << " at " << i << "," << j;
                    }
            }
        }
    }
}

TEST(MicroBuildSymbol, RefusesSymbolsThatDoNotExist) {
    struct Case {
        const char* name;
        int version, size, level;
        int streamLength;
    };
    // Apart from the last case, the streams have the full length for their version, or that of the
    // nearest one, so length is not what is wrong. Versions 0 and 5 come with the size 9 + 2 *
    // version would give, which leaves the version number itself as the reason. The last stream is
    // one short of the 192 modules of M4.
    const Case cases[] = {
        {"M2 level Q", 2, 13, 3, 80},     {"M3 level Q", 3, 15, 3, 132},
        {"size mismatch", 3, 13, 1, 132}, {"version 0", 0, 9, 1, 36},
        {"version 5", 5, 19, 1, 192},     {"short stream", 4, 17, 1, 191},
    };
    for (const Case& c : cases) {
        std::string stream(static_cast<size_t>(c.streamLength), '1');
        auto request = NewRequest(c.level);
        EXPECT_EQ(MicroQRBuildSymbol(request.get(), stream.c_str(), c.version, c.size),
                  MICRO_TOO_LONG)
            << c.name;
        // A refused build must leave the zeroed request without rows.
        EXPECT_EQ(request->nRows, 0) << c.name;
        EXPECT_EQ(request->szRows[0][0], '\0') << c.name;
    }
}

// Builds a 17-wide symbol and then an 11-wide one in the same request. Each row of the second must
// end with its own zero byte, or strlen would run on into modules left from the first.
TEST(MicroBuildSymbol, RowsHoldExactlyTheSymbolWidth) {
    auto request = NewRequest(1);
    const std::string big = RandomStream(4, 3);
    ASSERT_EQ(MicroQRBuildSymbol(request.get(), big.c_str(), 4, 17), MICRO_OK);
    const std::string small = RandomStream(1, 3);
    ASSERT_EQ(MicroQRBuildSymbol(request.get(), small.c_str(), 1, 11), MICRO_OK);
    EXPECT_EQ(request->nRows, 11);
    for (int r = 0; r < 11; ++r) EXPECT_EQ(std::strlen(request->szRows[r]), 11u) << "row " << r;
}

}  // namespace
}  // namespace qrsym
