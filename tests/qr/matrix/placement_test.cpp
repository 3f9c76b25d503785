/*
 * Checks where QRCodePlaceCodewords puts each bit, using literal cells for versions 1 and 2,
 * counts over all versions, a zigzag order rebuilt from a fresh symbol, and a reference walk of
 * two cursors. AdvanceCursor, which drives that reference, is tested first by itself. Every
 * placement goes through Place, which hands the codeword count over in the global
 * g_nCodewordCount. The matrix must be prepared beforehand, because its MODULE_EMPTY cells are the
 * ones that receive bits.
 */
#include "qr/matrix/placement.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "matrix_test_util.h"
#include "qr/ecc/codewords.h"
#include "qr/matrix/placement_reference.h"

using namespace qrsym;
using matrix_test::InitSymbol;

namespace {

void Place(ModuleMatrix* m, const std::vector<int>& codewords) {
    // The call below passes only a pointer, so the length travels in this global and has to be set
    // first.
    g_nCodewordCount = static_cast<int32_t>(codewords.size());
    QRCodePlaceCodewords(m, codewords.data());
}

TEST(AdvanceCursor, TurnsAtTheEdgesAndJumpsTheTimingColumn) {
    auto m = InitSymbol(1);
    struct Case {
        const char* name;
        PlacementCursor from, to;
    };
    // A step past an edge is pulled back to the edge row while column and direction change: {20,
    // 0, -1} reaches y = -1 and becomes {18, 0, 1}. Starting at y = 21, one row below the symbol,
    // makes the first step land on the bottom row without a turn.
    const Case cases[] = {
        {"step up", {20, 10, -1}, {20, 9, -1}},
        {"step down", {20, 10, 1}, {20, 11, 1}},
        {"start below the symbol", {20, 21, -1}, {20, 20, -1}},
        {"top turn", {20, 0, -1}, {18, 0, 1}},
        {"bottom turn", {18, 20, 1}, {16, 20, -1}},
        {"top turn over timing, right", {8, 0, -1}, {5, 0, 1}},
        {"top turn over timing, left", {7, 0, -1}, {4, 0, 1}},
        {"bottom turn at 8", {8, 20, 1}, {5, 20, -1}},
        {"turn at 5", {5, 20, 1}, {3, 20, -1}},
    };
    for (const Case& c : cases) {
        PlacementCursor cursor = c.from;
        AdvanceCursor(m.get(), &cursor);
        EXPECT_EQ(cursor.nX, c.to.nX) << c.name;
        EXPECT_EQ(cursor.nY, c.to.nY) << c.name;
        EXPECT_EQ(cursor.nDir, c.to.nDir) << c.name;
    }
}

TEST(QRCodePlaceCodewords, Version1FirstCodewords) {
    auto m = InitSymbol(1);
    std::vector<int> codewords(26, 0);
    codewords[0] = 0xB2;  // 10110010
    codewords[1] = 0x80;
    Place(m.get(), codewords);
    const std::pair<int, int> first[8] = {{20, 20}, {19, 20}, {20, 19}, {19, 19},
                                          {20, 18}, {19, 18}, {20, 17}, {19, 17}};
    for (int b = 0; b < 8; ++b) {
        const bool dark = (0xB2 >> (7 - b)) & 1;
        EXPECT_EQ(m->cells[first[b].first][first[b].second], dark ? DATA_DARK : DATA_LIGHT)
            << "bit " << b;
    }
    // The second codeword carries on up the same column pair, its leading one at (20, 16) and the
    // following zero beside it.
    EXPECT_EQ(m->cells[20][16], DATA_DARK);
    EXPECT_EQ(m->cells[19][16], DATA_LIGHT);
    EXPECT_EQ(matrix_test::CountCells(*m, MODULE_EMPTY), 0);
    EXPECT_EQ(matrix_test::CountCells(*m, DATA_DARK), 5);
}

TEST(QRCodePlaceCodewords, Version2LastBitAndRemainder) {
    auto m = InitSymbol(2);
    std::vector<int> codewords(44, 0);
    // Only the last of the 352 bits is set, so the single dark cell marks where the codewords end.
    // The final column pair runs down rows 9 to 16; its ninth cell is (1, 13), which leaves seven.
    codewords[43] = 0x01;
    Place(m.get(), codewords);
    EXPECT_EQ(m->cells[1][13], DATA_DARK);
    EXPECT_EQ(matrix_test::CountCells(*m, DATA_DARK), 1);
    const std::pair<int, int> remainder[7] = {{0, 13}, {0, 14}, {1, 14}, {0, 15},
                                              {1, 15}, {0, 16}, {1, 16}};
    for (const auto& r : remainder) {
        EXPECT_EQ(m->cells[r.first][r.second], MODULE_EMPTY)
            << "(" << r.first << ", " << r.second << ")";
    }
    EXPECT_EQ(matrix_test::CountCells(*m, MODULE_EMPTY), 7);
}

// Every version: all codeword bits land on free cells, in order, function
// patterns stay as they were, only the remainder cells stay free.
TEST(QRCodePlaceCodewords, EveryVersionFillsTheFreeCells) {
    std::mt19937 rng(7);
    for (int v = 1; v <= 40; ++v) {
        // An untouched twin is needed to tell function cells from free ones once placement has
        // overwritten the free cells of m.
        auto fresh = InitSymbol(v);
        auto m = InitSymbol(v);
        const std::vector<int> codewords =
            matrix_test::RandomCodewords(matrix_test::kTotalCodewords[v - 1], rng);
        Place(m.get(), codewords);
        int changed = 0, wrong = 0, dark = 0;
        for (int x = 0; x < m->nWidth; ++x) {
            for (int y = 0; y < m->nHeight; ++y) {
                const int32_t before = fresh->cells[x][y], after = m->cells[x][y];
                if (before != MODULE_EMPTY) {
                    wrong += after != before;
                } else if (after != MODULE_EMPTY) {
                    ++changed;
                    wrong += after != DATA_DARK && after != DATA_LIGHT;
                    dark += after == DATA_DARK;
                }
            }
        }
        int ones = 0;
        for (int c : codewords) ones += __builtin_popcount(c);
        EXPECT_EQ(wrong, 0) << "version " << v;
        EXPECT_EQ(changed, 8 * matrix_test::kTotalCodewords[v - 1]) << "version " << v;
        EXPECT_EQ(dark, ones) << "version " << v;
        EXPECT_EQ(matrix_test::CountCells(*m, MODULE_EMPTY), matrix_test::kRemainderBits[v - 1])
            << "version " << v;
    }
}

// The walk reads back in the same order it was written: following the free
// cells of a fresh symbol pair by pair, rows alternately upward and downward,
// right module first, yields the codeword bits in sequence.
TEST(QRCodePlaceCodewords, ZigzagOrder) {
    std::mt19937 rng(11);
    for (int v : {1, 2, 7, 14, 40}) {
        auto fresh = InitSymbol(v);
        auto m = InitSymbol(v);
        const std::vector<int> codewords =
            matrix_test::RandomCodewords(matrix_test::kTotalCodewords[v - 1], rng);
        Place(m.get(), codewords);
        const int s = m->nWidth;
        std::vector<std::pair<int, int>> order;
        bool upward = true;
        for (int right = s - 1; right > 0; right -= 2) {
            // s is odd, so right stays even until it would reach 6 and is moved to 5, which skips
            // column 6. Version 1 visits 20, 18, ... 8, 5, 3, 1, and the direction still flips
            // once per pair.
            if (right == 6) right = 5;
            for (int i = 0; i < s; ++i) {
                const int y = upward ? s - 1 - i : i;
                for (int x : {right, right - 1}) {
                    if (fresh->cells[x][y] == MODULE_EMPTY) order.emplace_back(x, y);
                }
            }
            upward = !upward;
        }
        // An assertion that stops the test, because the loop below indexes order by bit number and
        // would run past the end of a shorter list.
        ASSERT_EQ(order.size(), 8 * codewords.size() + matrix_test::kRemainderBits[v - 1]);
        int wrong = 0;
        for (size_t b = 0; b < 8 * codewords.size(); ++b) {
            const bool bit = (codewords[b / 8] >> (7 - b % 8)) & 1;
            wrong += m->cells[order[b].first][order[b].second] != (bit ? DATA_DARK : DATA_LIGHT);
        }
        EXPECT_EQ(wrong, 0) << "version " << v;
    }
}

// The walk as two cursors advanced in turn by AdvanceCursor, each writing
// the next bit where its cell is free, until the bits run out or a cursor
// leaves the symbol.
void ReferencePlace(ModuleMatrix* m, const std::vector<int>& codewords) {
    // Both cursors start one row below the symbol, since each is advanced before it writes; the
    // first advance brings them to the bottom row.
    PlacementCursor cursors[2] = {{m->nWidth - 1, m->nHeight, -1}, {m->nWidth - 2, m->nHeight, -1}};
    size_t bit = 0;
    // The turn passes on even when a cell is occupied and no bit is used, which keeps the two
    // cursors in step.
    for (int turn = 0; bit < 8 * codewords.size(); turn ^= 1) {
        PlacementCursor& c = cursors[turn];
        AdvanceCursor(m, &c);
        // Leaving before the lookup keeps the column index from going negative. At width 20 the
        // left cursor reaches column -1 just after the right one enters column 0, so only one cell
        // of column 0 is visited.
        if (c.nX < 0) return;
        if (m->cells[c.nX][c.nY] != MODULE_EMPTY) continue;
        const bool dark = (codewords[bit / 8] >> (7 - bit % 8)) & 1;
        m->cells[c.nX][c.nY] = dark ? DATA_DARK : DATA_LIGHT;
        ++bit;
    }
}

// Odd and even widths, scattered occupied cells, too few and too many
// codewords: the same cells as the two cursors of the reference walk.
TEST(QRCodePlaceCodewords, SameAsTheTwoCursorWalk) {
    std::mt19937 rng(5);
    const struct {
        const char* name;
        int width, height, codewords;
    } kShapes[] = {{"21 x 21, exact", 21, 21, 50},    {"21 x 21, too many", 21, 21, 70},
                   {"20 x 20, too many", 20, 20, 60}, {"20 x 9, too many", 20, 9, 30},
                   {"9 x 14, too few", 9, 14, 5},     {"2 x 3, too many", 2, 3, 2}};
    for (const auto& shape : kShapes) {
        auto m = std::make_unique<ModuleMatrix>();
        m->nWidth = shape.width;
        m->nHeight = shape.height;
        // Cells outside the shape are marked occupied, and the comparison below covers the full
        // stride, so a stray data value there would show up.
        for (int x = 0; x < kMatrixStride; ++x)
            for (int y = 0; y < kMatrixStride; ++y)
                m->cells[x][y] = x < shape.width && y < shape.height && rng() % 5 != 0
                                     ? MODULE_EMPTY
                                     : FINDER_DARK;
        // Copied before either walk runs, so both start from the same scattered obstacles.
        auto want = std::make_unique<ModuleMatrix>(*m);
        const std::vector<int> codewords = matrix_test::RandomCodewords(shape.codewords, rng);
        ReferencePlace(want.get(), codewords);
        Place(m.get(), codewords);
        int wrong = 0;
        for (int x = 0; x < kMatrixStride; ++x)
            for (int y = 0; y < kMatrixStride; ++y) wrong += m->cells[x][y] != want->cells[x][y];
        EXPECT_EQ(wrong, 0) << shape.name;
    }
}

TEST(QRCodePlaceCodewords, TooManyCodewordsStayInsideTheSymbol) {
    auto m = InitSymbol(1);
    // Column 21 is the first one outside the symbol and gets a marker value. The 40 codewords
    // bring 320 bits for 208 free cells, and as all bits are ones, the dark count equals the
    // number of cells written.
    for (int y = 0; y < kMatrixStride; ++y) m->cells[21][y] = 0x7777;
    std::vector<int> codewords(40, 0xFF);
    Place(m.get(), codewords);
    EXPECT_EQ(matrix_test::CountCells(*m, DATA_DARK), 208);
    for (int y = 0; y < kMatrixStride; ++y) EXPECT_EQ(m->cells[21][y], 0x7777) << y;
}

}  // namespace
