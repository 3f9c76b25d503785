/*
 * Checks the format and version information tables against published values, then checks where the
 * two writers put those bits in a symbol. Blank fills a matrix with a marker value, the writer
 * under test runs once, and Touched lists the cells that no longer hold the marker. That way a
 * test sees wrong values as well as cells written by mistake. Expected totals are 31 cells for
 * format information (two copies of 15 bits and the dark module) and 36 for version information
 * (two copies of 18 bits). ReadFormatCopy collects one format copy as text that can be compared
 * directly with a table entry.
 */
#include "qr/matrix/format_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "matrix_test_util.h"

using namespace qrsym;
using matrix_test::SymbolSize;

namespace {

// ISO/IEC 18004 Annex C, Table C.1, in table order (level bits << 3 | mask):
// M, L, H, Q, masks 0..7 each.
const char* const kPublishedFormat[32] = {
    "101010000010010", "101000100100101", "101111001111100", "101101101001011", "100010111111001",
    "100000011001110", "100111110010111", "100101010100000", "111011111000100", "111001011110011",
    "111110110101010", "111100010011101", "110011000101111", "110001100011000", "110110001000001",
    "110100101110110", "001011010001001", "001001110111110", "001110011100111", "001100111010000",
    "000011101100010", "000001001010101", "000110100001100", "000100000111011", "011010101011111",
    "011000001101000", "011111100110001", "011101000000110", "010010010110100", "010000110000011",
    "010111011011010", "010101111101101",
};

// ISO/IEC 18004 Annex D, Table D.1, versions 7..40.
const int32_t kPublishedVersion[34] = {
    0x07C94, 0x085BC, 0x09A99, 0x0A4D3, 0x0BBF6, 0x0C762, 0x0D847, 0x0E60D, 0x0F928,
    0x10B78, 0x1145D, 0x12A17, 0x13532, 0x149A6, 0x15683, 0x168C9, 0x177EC, 0x18EC4,
    0x191E1, 0x1AFAB, 0x1B08E, 0x1CC1A, 0x1D33F, 0x1ED75, 0x1F250, 0x209D5, 0x216F0,
    0x228BA, 0x2379F, 0x24B0B, 0x2542E, 0x26A64, 0x27541, 0x28C69,
};

TEST(FormatInfoTables, EqualPublishedValues) {
    for (int i = 0; i < 32; ++i) {
        // The length is checked on its own so that a truncated or overlong entry is reported as
        // such.
        EXPECT_EQ(std::strlen(formatInfoStrings[i]), 15u) << "entry " << i;
        EXPECT_STREQ(formatInfoStrings[i], kPublishedFormat[i]) << "entry " << i;
    }
    for (int v = 7; v <= 40; ++v) {
        EXPECT_EQ(versionInfoWords[v - 7], kPublishedVersion[v - 7]) << "version " << v;
        // The upper 6 of the 18 bits are the version number itself: 0x07C94 >> 12 = 7. This ties
        // each word to its index v - 7 without relying on the published list.
        EXPECT_EQ(versionInfoWords[v - 7] >> 12, v) << "version " << v;
    }
}

// A symbol whose cells all hold a value no writer uses, so that every cell a
// writer touches shows.
constexpr int32_t kUntouched = 0x7777;

// Gives a matrix with the size and version of a real symbol but no module values in it.
std::unique_ptr<ModuleMatrix> Blank(int version) {
    auto m = matrix_test::NewMatrix();
    m->nWidth = m->nHeight = SymbolSize(version);
    m->nVersion = version;
    // Fills the full stride and not just the symbol, so a write beyond the symbol's edge but
    // inside the array shows up in Touched too.
    for (int x = 0; x < kMatrixStride; ++x) {
        for (int y = 0; y < kMatrixStride; ++y) m->cells[x][y] = kUntouched;
    }
    return m;
}

// A cell written twice is listed once, so the size of the result counts distinct cells. Two bits
// that landed on the same cell would therefore make the total too small.
std::vector<std::pair<int, int>> Touched(const ModuleMatrix& m) {
    std::vector<std::pair<int, int>> cells;
    for (int x = 0; x < kMatrixStride; ++x) {
        for (int y = 0; y < kMatrixStride; ++y) {
            if (m.cells[x][y] != kUntouched) cells.emplace_back(x, y);
        }
    }
    return cells;
}

// Reads a copy of the format information as table text (character 0 first).
std::string ReadFormatCopy(const ModuleMatrix& m, int copy) {
    const int s = m.nWidth;
    std::vector<std::pair<int, int>> order;
    // Copy 1 runs along row 8 and then up column 8, with the corner (8, 8) taken once. Column 6
    // and row 6 are left out because the timing patterns cross there, which leaves 8 + 7 = 15
    // cells.
    if (copy == 1) {
        for (int x : {0, 1, 2, 3, 4, 5, 7, 8}) order.emplace_back(x, 8);
        for (int y : {7, 5, 4, 3, 2, 1, 0}) order.emplace_back(8, y);
    } else {
        // Copy 2 takes seven cells up column 8 and eight along row 8. It stops at s - 7 in the
        // column because (8, s - 8) is the dark module and carries no format bit.
        for (int y = s - 1; y >= s - 7; --y) order.emplace_back(8, y);
        for (int x = s - 8; x <= s - 1; ++x) order.emplace_back(x, 8);
    }
    std::string text;
    for (const auto& p : order) {
        const int32_t v = m.cells[p.first][p.second];
        // Only the two format values count as bits. An untouched cell, or one holding another kind
        // of module, gives '?' and so can never match a table entry.
        text += v == FORMAT_DARK ? '1' : v == FORMAT_LIGHT ? '0' : '?';
    }
    return text;
}

// Spells out the cells for index 0, text 101010000010010, without going through ReadFormatCopy, so
// an error in that helper's order cannot hide one in the writer. The smallest and the largest
// symbol show that copy 1 stays put while copy 2 moves with the far edges.
TEST(QRCodeWriteFormatInfo, LevelMMask0Cells) {
    for (int version : {1, 40}) {
        const int s = SymbolSize(version);
        auto m = Blank(version);
        QRCodeWriteFormatInfo(m.get(), 0);
        const struct {
            int x, y;
            bool dark;
        } cells[] = {// Along row 8 on the left, then up column 8.
                     {0, 8, true},
                     {1, 8, false},
                     {2, 8, true},
                     {3, 8, false},
                     {4, 8, true},
                     {5, 8, false},
                     {7, 8, false},
                     {8, 8, false},
                     {8, 7, false},
                     {8, 5, false},
                     {8, 4, true},
                     {8, 3, false},
                     {8, 2, false},
                     {8, 1, true},
                     {8, 0, false},
                     // Up column 8 from the bottom, then along row 8 on the right.
                     {8, s - 1, true},
                     {8, s - 2, false},
                     {8, s - 3, true},
                     {8, s - 4, false},
                     {8, s - 5, true},
                     {8, s - 6, false},
                     {8, s - 7, false},
                     {s - 8, 8, false},
                     {s - 7, 8, false},
                     {s - 6, 8, false},
                     {s - 5, 8, true},
                     {s - 4, 8, false},
                     {s - 3, 8, false},
                     {s - 2, 8, true},
                     {s - 1, 8, false},
                     // The dark module.
                     {8, s - 8, true}};
        for (const auto& c : cells) {
            EXPECT_EQ(m->cells[c.x][c.y], c.dark ? FORMAT_DARK : FORMAT_LIGHT)
                << "version " << version << " (" << c.x << ", " << c.y << ")";
        }
        EXPECT_EQ(Touched(*m).size(), 31u) << "version " << version;
        // The timing cells between the copy-1 cells are left alone.
        EXPECT_EQ(m->cells[8][6], kUntouched);
        EXPECT_EQ(m->cells[6][8], kUntouched);
    }
}

TEST(QRCodeWriteFormatInfo, EveryEntryReadsBackFromBothCopies) {
    for (int version : {1, 2, 7, 40}) {
        // Index -1 is the reserving form: it writes fifteen light bits to both copies, so the
        // wanted text is all zeros.
        for (int index = -1; index < 32; ++index) {
            auto m = Blank(version);
            QRCodeWriteFormatInfo(m.get(), index);
            const std::string want = index < 0 ? std::string(15, '0') : kPublishedFormat[index];
            EXPECT_EQ(ReadFormatCopy(*m, 1), want) << "version " << version << " index " << index;
            EXPECT_EQ(ReadFormatCopy(*m, 2), want) << "version " << version << " index " << index;
            // The dark module is set for every index, the reserving form included.
            EXPECT_EQ(m->cells[8][m->nHeight - 8], FORMAT_DARK) << "index " << index;
            EXPECT_EQ(Touched(*m).size(), 31u) << "version " << version << " index " << index;
        }
    }
}

TEST(QRCodeWriteFormatInfo, ReservingFormIsAllLightButTheDarkModule) {
    auto m = Blank(3);
    QRCodeWriteFormatInfo(m.get(), -1);
    int light = 0;
    // Each comparison adds 0 or 1. Two copies of 15 light cells make 30, and the dark module is
    // the one remaining touched cell.
    for (const auto& p : Touched(*m)) light += m->cells[p.first][p.second] == FORMAT_LIGHT;
    EXPECT_EQ(light, 30);
    // A version 3 symbol is 29 modules wide, so the dark module is at row 21.
    EXPECT_EQ(m->cells[8][29 - 8], FORMAT_DARK);
}

// Version information begins with version 7; below that neither the writing nor the reserving form
// may change a cell.
TEST(QRCodeWriteVersionInfo, SmallVersionsTouchNothing) {
    for (int v = 1; v <= 6; ++v) {
        for (int reserve : {0, 1}) {
            auto m = Blank(v);
            QRCodeWriteVersionInfo(m.get(), v, reserve);
            EXPECT_TRUE(Touched(*m).empty()) << "version " << v << " reserve " << reserve;
        }
    }
}

TEST(QRCodeWriteVersionInfo, Version7Cells) {
    auto m = Blank(7);
    QRCodeWriteVersionInfo(m.get(), 7, 0);
    // The word 0x07C94 has bits 2, 4, 7, 10, 11, 12, 13 and 14 set. Bit k goes to column k / 3 and
    // row 34 + k % 3, where 34 is 45 - 11: bit 7 lands on (2, 35) and bit 14 on (4, 36).
    const std::vector<std::pair<int, int>> dark = {{0, 36}, {1, 35}, {2, 35}, {3, 35},
                                                   {3, 36}, {4, 34}, {4, 35}, {4, 36}};
    for (int x = 0; x < 6; ++x) {
        for (int y = 34; y <= 36; ++y) {
            bool isDark = false;
            for (const auto& d : dark) isDark |= d.first == x && d.second == y;
            const int32_t want = isDark ? VERSION_DARK : VERSION_LIGHT;
            EXPECT_EQ(m->cells[x][y], want) << "lower-left (" << x << ", " << y << ")";
            // The upper-right block is the lower-left one with x and y exchanged, so one list of
            // dark cells serves both.
            EXPECT_EQ(m->cells[y][x], want) << "upper-right (" << y << ", " << x << ")";
        }
    }
    EXPECT_EQ(Touched(*m).size(), 36u);
}

TEST(QRCodeWriteVersionInfo, EveryVersionReadsBack) {
    for (int v = 7; v <= 40; ++v) {
        const int s = SymbolSize(v);
        for (int reserve : {0, 1}) {
            auto m = Blank(v);
            QRCodeWriteVersionInfo(m.get(), v, reserve);
            // When reserving, all 18 bits must come out light, whatever the version's word is.
            const int32_t word = reserve ? 0 : kPublishedVersion[v - 7];
            // Bit k sits in column k / 3 of the lower-left block, row S-11 + k % 3,
            // and transposed in the upper-right block.
            for (int k = 0; k < 18; ++k) {
                const int32_t want = (word >> k) & 1 ? VERSION_DARK : VERSION_LIGHT;
                EXPECT_EQ(m->cells[k / 3][s - 11 + k % 3], want) << "version " << v << " bit " << k;
                EXPECT_EQ(m->cells[s - 11 + k % 3][k / 3], want) << "version " << v << " bit " << k;
            }
            EXPECT_EQ(Touched(*m).size(), 36u) << "version " << v;
        }
    }
    // The corners of the blocks named by bit: 0, 2 and 17.
    auto m = Blank(40);
    // Bit 17 sits at column 17 / 3 = 5 and row s - 11 + 17 % 3 = s - 9. Naming such cells directly
    // checks the loop's index arithmetic as well.
    QRCodeWriteVersionInfo(m.get(), 40, 0);
    const int s = SymbolSize(40);
    EXPECT_EQ(m->cells[0][s - 11], VERSION_DARK);  // 0x28C69: bit 0 set
    EXPECT_EQ(m->cells[s - 11][0], VERSION_DARK);
    EXPECT_EQ(m->cells[0][s - 9], VERSION_LIGHT);  // bit 2 clear
    EXPECT_EQ(m->cells[5][s - 9], VERSION_DARK);   // bit 17 set
    EXPECT_EQ(m->cells[s - 9][5], VERSION_DARK);
}

}  // namespace
