/*
 * Checks the QR version, capacity and error-correction block tables against two constant arrays
 * and against arithmetic redone here. Total codewords settle the version rows, data codewords
 * settle the capacity rows, and the block rows must then add up to both. Capacities are tested by
 * costing a segment of the stored length and one a character longer. The tests that walk all 40
 * versions look for contradictions between tables, while those with literal rows pin single
 * values.
 */
#include "qr/ecc/version_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qrsym::capacityTable;
using qrsym::EcBlockRowCount;
using qrsym::ecBlockTable;
using qrsym::versionTable;

// The level is an index into the letters, so it must be 0 to 3: Name(5, 2) gives "5-Q".
std::string Name(int v, int level) {
    return std::to_string(v) + "-" + "LMQH"[level];
}

// ISO/IEC 18004 Table 1, total codewords per version, written out
// independently of the geometry the library computes them from.
constexpr int kTotalCodewords[40] = {26,   44,   70,   100,  134,  172,  196,  242,  292,  346,
                                     404,  466,  532,  581,  655,  733,  815,  901,  991,  1085,
                                     1156, 1258, 1364, 1474, 1588, 1706, 1828, 1921, 2051, 2185,
                                     2323, 2465, 2611, 2761, 2876, 3034, 3196, 3362, 3532, 3706};

// ISO/IEC 18004 Table 7, data codewords per version for L, M, Q, H.
constexpr int kDataCodewords[40][4] = {
    {19, 16, 13, 9},          {34, 28, 22, 16},         {55, 44, 34, 26},
    {80, 64, 48, 36},         {108, 86, 62, 46},        {136, 108, 76, 60},
    {156, 124, 88, 66},       {194, 154, 110, 86},      {232, 182, 132, 100},
    {274, 216, 154, 122},     {324, 254, 180, 140},     {370, 290, 206, 158},
    {428, 334, 244, 180},     {461, 365, 261, 197},     {523, 415, 295, 223},
    {589, 453, 325, 253},     {647, 507, 367, 283},     {721, 563, 397, 313},
    {795, 627, 445, 341},     {861, 669, 485, 385},     {932, 714, 512, 406},
    {1006, 782, 568, 442},    {1094, 860, 614, 464},    {1174, 914, 664, 514},
    {1276, 1000, 718, 538},   {1370, 1062, 754, 596},   {1468, 1128, 808, 628},
    {1531, 1193, 871, 661},   {1631, 1267, 911, 701},   {1735, 1373, 985, 745},
    {1843, 1455, 1033, 793},  {1955, 1541, 1115, 845},  {2071, 1631, 1171, 901},
    {2191, 1725, 1231, 961},  {2306, 1812, 1286, 986},  {2434, 1914, 1354, 1054},
    {2566, 1992, 1426, 1096}, {2702, 2102, 1502, 1142}, {2812, 2216, 1582, 1222},
    {2956, 2334, 1666, 1276}};

// The count field can change width at versions 10 and 27. Version 10 in column 6 reads
// widths[1][2], which is 16 bits where version 9 has 8.
int CountWidth(int v, int column) {
    // columns 4..7: numeric, alphanumeric, byte, Kanji
    static const int widths[3][4] = {{10, 9, 8, 8}, {12, 11, 16, 10}, {14, 13, 16, 12}};
    return widths[v <= 9 ? 0 : v <= 26 ? 1 : 2][column - 4];
}

// Bits of one segment of n characters in the mode of capacity column 4..7.
int SegmentBits(int v, int column, int n) {
    int bits = 4 + CountWidth(v, column);
    switch (column) {
        case 4:
            // Three digits take 10 bits, one left over takes 4 and two take 7. At version 1, 41
            // digits cost 14 + 130 + 7 = 151 bits and 42 cost 154, against 152 in level L.
            return bits + 10 * (n / 3) + (n % 3 == 1 ? 4 : n % 3 == 2 ? 7 : 0);
        case 5:
            // A pair takes 11 bits and an odd last character 6: 25 characters at version 1 cost 13
            // + 132 + 6 = 151 bits.
            return bits + 11 * (n / 2) + 6 * (n % 2);
        case 6:
            return bits + 8 * n;
        default:
            return bits + 13 * n;
    }
}

TEST(VersionTable, GeometryAndPublishedTotals) {
    for (int v = 1; v <= 40; ++v) {
        const int32_t* r = versionTable[v - 1];
        SCOPED_TRACE("version " + std::to_string(v));
        EXPECT_EQ(r[0], v);
        EXPECT_EQ(r[1], 17 + 4 * v);
        EXPECT_EQ(r[3], v < 7 ? 31 : 67);
        // The three module counts must share out the whole square. Columns 5 and 6 below fix
        // column 4, so this sum fixes column 2 too: for version 1, 441 - 31 - 208 = 202.
        EXPECT_EQ(r[2] + r[3] + r[4], r[1] * r[1]);
        EXPECT_EQ(r[5], kTotalCodewords[v - 1]);
        EXPECT_EQ(r[5], r[4] / 8);
        EXPECT_EQ(r[6], r[4] % 8);
        // Written out by range, because comparing r[6] with r[4] % 8 alone would let a wrong data
        // area confirm itself.
        int remainder = v == 1    ? 0
                        : v <= 6  ? 7
                        : v <= 13 ? 0
                        : v <= 20 ? 3
                        : v <= 27 ? 4
                        : v <= 34 ? 3
                                  : 0;
        EXPECT_EQ(r[6], remainder);
    }
    const int32_t rows[3][7] = {{1, 21, 202, 31, 208, 26, 0},
                                {7, 45, 390, 67, 1568, 196, 0},
                                {40, 177, 1614, 67, 29648, 3706, 0}};
    for (const auto& row : rows)
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(versionTable[row[0] - 1][c], row[c])
                << "version " << row[0] << " column " << c;
}

TEST(CapacityTable, RowsMatchDataCodewordsAndSegmentCosts) {
    for (int v = 1; v <= 40; ++v) {
        for (int level = 0; level < 4; ++level) {
            // Four rows per version, in level order: 5-Q is row 4 * 4 + 2 = 18.
            const int32_t* r = capacityTable[(v - 1) * 4 + level];
            SCOPED_TRACE(Name(v, level));
            EXPECT_EQ(r[0], v);
            EXPECT_EQ(r[1], level);
            EXPECT_EQ(r[2], kDataCodewords[v - 1][level]);
            EXPECT_EQ(r[3], 8 * r[2]);
            // Each capacity is the largest count whose segment fits the data
            // bits.
            for (int column = 4; column < 8; ++column) {
                // SegmentBits grows with each added character, so testing the stored count and the
                // next one proves the maximum. For 1-L in bytes, 17 cost 148 bits and 18 cost 156,
                // against 152.
                EXPECT_LE(SegmentBits(v, column, r[column]), r[3]) << "column " << column;
                EXPECT_GT(SegmentBits(v, column, r[column] + 1), r[3]) << "column " << column;
            }
        }
    }
}

// Literal values do not pass through SegmentBits, so a mistake shared by it and the table still
// shows. Versions 9, 10 and 27 sit at the edges of the count-width groups.
TEST(CapacityTable, PublishedRows) {
    const int32_t rows[][8] = {
        {1, 0, 19, 152, 41, 25, 17, 10},
        {1, 1, 16, 128, 34, 20, 14, 8},
        {1, 2, 13, 104, 27, 16, 11, 7},
        {1, 3, 9, 72, 17, 10, 7, 4},
        {5, 2, 62, 496, 144, 87, 60, 37},
        {9, 0, 232, 1856, 552, 335, 230, 141},
        {10, 0, 274, 2192, 652, 395, 271, 167},
        {27, 0, 1468, 11744, 3517, 2132, 1465, 902},
        {40, 0, 2956, 23648, 7089, 4296, 2953, 1817},
        {40, 1, 2334, 18672, 5596, 3391, 2331, 1435},
        {40, 2, 1666, 13328, 3993, 2420, 1663, 1024},
        {40, 3, 1276, 10208, 3057, 1852, 1273, 784},
    };
    for (const auto& row : rows)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(capacityTable[(row[0] - 1) * 4 + row[1]][c], row[c])
                << Name(row[0], row[1]) << " column " << c;
}

TEST(EcBlockTable, LevelsAgreeWithTotalsAndDataCodewords) {
    for (int v = 1; v <= 40; ++v) {
        const int32_t(*slots)[8] = ecBlockTable + (v - 1) * 8;
        const int rows = EcBlockRowCount(v);
        // Counted from the table itself, up to the first zero version, so the checks below do not
        // rest on EcBlockRowCount.
        int filled = 0;
        while (filled < 8 && slots[filled][0] != 0) ++filled;
        EXPECT_EQ(rows, v == 11 ? filled + 1 : filled) << "version " << v;
        for (int s = filled; s < 8; ++s)
            for (int c = 0; c < 8; ++c)
                EXPECT_EQ(slots[s][c], 0) << "version " << v << " slot " << s;

        int slot = 0;
        for (int level = 0; level < 4; ++level) {
            SCOPED_TRACE(Name(v, level));
            // Fatal, because the reads below would otherwise take an empty slot or another
            // version's row for this level.
            ASSERT_LT(slot, filled);
            const int32_t* first = slots[slot];
            // A level has a second row when its blocks come in two sizes. The bound comes first:
            // an empty slot has 0 in column 2 and would pass for level 0, and after eight filled
            // slots the next belongs to another version.
            int levelRows = slot + 1 < filled && slots[slot + 1][2] == level ? 2 : 1;
            int sumBC = 0, sumBK = 0, sumEc = 0, blocks = 0;
            for (int i = 0; i < levelRows; ++i) {
                const int32_t* r = slots[slot + i];
                EXPECT_EQ(r[0], v);
                EXPECT_EQ(r[1], versionTable[v - 1][5]);
                EXPECT_EQ(r[2], level);
                EXPECT_EQ(r[3], first[3]);
                EXPECT_GT(r[4], 0);
                EXPECT_GT(r[6], 0);
                // Every block of a level has the same number of EC codewords.
                EXPECT_EQ(r[5] - r[6], first[5] - first[6]);
                int ec = r[5] - r[6];
                // Half the EC codewords are correctable, except in three symbols that reserve some
                // for detecting misdecodes: 1-L has 7 and corrects 2, not 3.
                int r7 = v == 1 && level == 0   ? 2
                         : v == 1 && level == 1 ? 4
                         : v == 2 && level == 0 ? 4
                                                : ec / 2;
                EXPECT_EQ(r[7], r7);
                // For 5-Q, two blocks of 33 and two of 34 give 134 codewords; their data parts of
                // 15 and 16 give 62, and 4 * 18 = 72 are EC.
                sumBC += r[4] * r[5];
                sumBK += r[4] * r[6];
                sumEc += r[4] * ec;
                blocks += r[4];
            }
            // The longer blocks come second. Their extra codeword is data, so the EC part stays
            // equal.
            if (levelRows == 2) {
                EXPECT_EQ(slots[slot + 1][5], first[5] + 1);
                EXPECT_EQ(slots[slot + 1][6], first[6] + 1);
            }
            EXPECT_EQ(sumBC, kTotalCodewords[v - 1]);
            EXPECT_EQ(sumBK, kDataCodewords[v - 1][level]);
            EXPECT_EQ(sumBK, capacityTable[(v - 1) * 4 + level][2]);
            EXPECT_EQ(sumEc, first[3]);
            // 40-H reaches this limit with 20 + 61 blocks.
            EXPECT_LE(blocks, 81);
            slot += levelRows;
        }
        EXPECT_EQ(slot, filled) << "version " << v;
    }
}

TEST(EcBlockTable, PublishedRows) {
    struct Case {
        int slot;
        int32_t row[8];
    };
    const Case cases[] = {
        {0, {1, 26, 0, 7, 1, 26, 19, 2}},
        {1, {1, 26, 1, 10, 1, 26, 16, 4}},
        {2, {1, 26, 2, 13, 1, 26, 13, 6}},
        {3, {1, 26, 3, 17, 1, 26, 9, 8}},
        {8, {2, 44, 0, 10, 1, 44, 34, 4}},
        {9, {2, 44, 1, 16, 1, 44, 28, 8}},
        {32, {5, 134, 0, 26, 1, 134, 108, 13}},
        {33, {5, 134, 1, 48, 2, 67, 43, 12}},
        {34, {5, 134, 2, 72, 2, 33, 15, 9}},
        {35, {5, 134, 2, 72, 2, 34, 16, 9}},
        {36, {5, 134, 3, 88, 2, 33, 11, 11}},
        {37, {5, 134, 3, 88, 2, 34, 12, 11}},
        {312, {40, 3706, 0, 750, 19, 148, 118, 15}},
        {313, {40, 3706, 0, 750, 6, 149, 119, 15}},
        {314, {40, 3706, 1, 1372, 18, 75, 47, 14}},
        {315, {40, 3706, 1, 1372, 31, 76, 48, 14}},
        {316, {40, 3706, 2, 2040, 34, 54, 24, 15}},
        {317, {40, 3706, 2, 2040, 34, 55, 25, 15}},
        {318, {40, 3706, 3, 2430, 20, 45, 15, 15}},
        {319, {40, 3706, 3, 2430, 61, 46, 16, 15}},
    };
    for (const Case& c : cases)
        for (int col = 0; col < 8; ++col)
            EXPECT_EQ(ecBlockTable[c.slot][col], c.row[col])
                << "slot " << c.slot << " column " << col;
}

// The loop runs past both ends of 1 to 40, where the count must be 0. Version 5 has one row each
// for L and M and two each for Q and H, giving 6.
TEST(EcBlockRowCount, PublishedCounts) {
    for (int v = -1; v <= 42; ++v) {
        int expected = 8;
        if (v < 1 || v > 40)
            expected = 0;
        else if (v <= 4 || v == 6)
            expected = 4;
        else if (v == 5 || v == 7 || v == 22)
            expected = 6;
        else if (v == 8 || v == 9 || v == 13 || v == 21 || v == 32)
            expected = 7;
        EXPECT_EQ(EcBlockRowCount(v), expected) << "version " << v;
    }
    // Version 11 scans a zero eighth slot.
    for (int c = 0; c < 8; ++c) EXPECT_EQ(ecBlockTable[10 * 8 + 7][c], 0) << "column " << c;
}

}  // namespace
