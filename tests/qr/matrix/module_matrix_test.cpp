/*
 * Checks the alignment table, the drawing primitives, the dark-module rule and the symbols
 * QRCodeInitMatrix lays down for versions 1 to 40. ExpectedCell takes its pattern centres from the
 * library's own alignmentTable through AlignmentCoordinates, so the cell-by-cell comparison is
 * only as good as that table. The table tests, the literal cells in NamedCells and the search for
 * pattern shapes cover what the two would get wrong together. Cells are addressed as cells[x][y],
 * column first, and no matrix is shared between tests.
 */
#include "qr/matrix/module_matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "matrix_test_util.h"

using namespace qrsym;
using matrix_test::InitSymbol;
using matrix_test::SymbolSize;

namespace {

// Slots 0 and 1 of a row hold the version and the pattern count, so centres start at slot 2.
// Version 1 yields an empty vector, on which callers must not use front() or back().
std::vector<int> AlignmentCoordinates(int version) {
    std::vector<int> c;
    for (int k = 2; k < AlignmentCoordinateCount(version); ++k)
        c.push_back(alignmentTable[version][k]);
    return c;
}

TEST(AlignmentTable, RowsAreConsistent) {
    for (int v = 1; v <= 40; ++v) {
        SCOPED_TRACE("version " + std::to_string(v));
        const int32_t* row = alignmentTable[v];
        const int count = AlignmentCoordinateCount(v);
        EXPECT_EQ(row[0], v);
        // Two leading slots plus 2 + v / 7 centres, in integer division: version 13 gives 4 + 1 =
        // 5, version 14 gives 4 + 2 = 6, and version 40 fills all nine slots.
        EXPECT_EQ(count, v == 1 ? 2 : 4 + v / 7);
        for (int k = count; k < 9; ++k) EXPECT_EQ(row[k], 0) << "unused slot " << k;
        const std::vector<int> c = AlignmentCoordinates(v);
        const int n = static_cast<int>(c.size());
        // The centres span an n by n grid, less the three positions that fall on finder patterns:
        // version 7 has n = 3 and 9 - 3 = 6 patterns.
        EXPECT_EQ(row[1], n == 0 ? 0 : n * n - 3) << "pattern count";
        if (v == 1) continue;
        EXPECT_EQ(c.front(), 6);
        EXPECT_EQ(c.back(), SymbolSize(v) - 7);
        // Evenly spaced from the last one down, by an even step; the first gap
        // takes what is left and is never longer, except in version 32
        // (6, 34, 60, ...).
        const int step = c[n - 1] - c[n - 2];
        EXPECT_EQ(step % 2, 0);
        for (int k = 2; k < n; ++k) EXPECT_EQ(c[k] - c[k - 1], step) << "gap " << k;
        EXPECT_GT(c[1] - c[0], 0);
        EXPECT_LE(c[1] - c[0], v == 32 ? step + 2 : step);
        // Starting from 6, even gaps keep every centre on an even coordinate. Timing modules are
        // dark on even coordinates, so a pattern crossed by a timing line keeps its colours.
        EXPECT_EQ((c[1] - c[0]) % 2, 0);
    }
}

TEST(AlignmentTable, PublishedRowsAndCounts) {
    EXPECT_EQ(AlignmentCoordinates(2), (std::vector<int>{6, 18}));
    EXPECT_EQ(AlignmentCoordinates(7), (std::vector<int>{6, 22, 38}));
    EXPECT_EQ(AlignmentCoordinates(32), (std::vector<int>{6, 34, 60, 86, 112, 138}));
    EXPECT_EQ(AlignmentCoordinates(40), (std::vector<int>{6, 30, 58, 86, 114, 142, 170}));
    // Pairs of version and slot count, taken at both ends of each run of equal counts. Row 0
    // counts one slot, and versions outside 0 to 40 give 0.
    const int counts[][2] = {{0, 1},  {1, 2},  {2, 4},  {6, 4},  {7, 5},  {13, 5},
                             {14, 6}, {20, 6}, {21, 7}, {27, 7}, {28, 8}, {34, 8},
                             {35, 9}, {40, 9}, {-1, 0}, {41, 0}, {300, 0}};
    for (const auto& c : counts)
        EXPECT_EQ(AlignmentCoordinateCount(c[0]), c[1]) << "version " << c[0];
}

TEST(ModuleMatrix, DrawingPrimitives) {
    auto m = matrix_test::NewMatrix();
    m->nWidth = m->nHeight = 10;
    FillModuleRect(m.get(), 0, 0, 9, 9, MODULE_EMPTY);
    FillModuleRect(m.get(), 3, 2, 2, 4, DATA_DARK);  // x0 > x1: nothing
    FillModuleRect(m.get(), 2, 4, 3, 3, DATA_DARK);  // y0 > y1: nothing
    DrawModuleLine(m.get(), 5, 1, 4, 1, DATA_DARK);  // x0 > x1 on a row: nothing
    DrawModuleLine(m.get(), 1, 5, 1, 4, DATA_DARK);  // y0 > y1: nothing
    // One count settles two things: the first fill includes its end coordinates, and the four
    // calls with reversed bounds wrote nothing.
    EXPECT_EQ(matrix_test::CountCells(*m, MODULE_EMPTY), 100);
    DrawModuleLine(m.get(), 2, 3, 5, 3, TIMING_DARK);   // row 3, x 2..5
    DrawModuleLine(m.get(), 7, 1, 0, 4, TIMING_LIGHT);  // column 7, y 1..4, x1 ignored
    FillModuleRect(m.get(), 8, 8, 9, 9, DATA_DARK);
    for (int x = 0; x < 10; ++x) {
        for (int y = 0; y < 10; ++y) {
            int32_t want = MODULE_EMPTY;
            if (y == 3 && x >= 2 && x <= 5) want = TIMING_DARK;
            if (x == 7 && y >= 1 && y <= 4) want = TIMING_LIGHT;
            if (x >= 8 && y >= 8) want = DATA_DARK;
            EXPECT_EQ(m->cells[x][y], want) << "(" << x << ", " << y << ")";
        }
    }
}

TEST(ModuleMatrix, ColourRule) {
    EXPECT_FALSE(IsDarkModule(MODULE_EMPTY));
    // Alignment patterns add no light kind of their own here, because their light ring is stored
    // as SEPARATOR_LIGHT.
    for (int32_t v :
         {DATA_LIGHT, TIMING_LIGHT, SEPARATOR_LIGHT, FINDER_LIGHT, FORMAT_LIGHT, VERSION_LIGHT}) {
        EXPECT_FALSE(IsDarkModule(v)) << v;
    }
    for (int32_t v :
         {DATA_DARK, TIMING_DARK, ALIGNMENT_DARK, FINDER_DARK, FORMAT_DARK, VERSION_DARK}) {
        EXPECT_TRUE(IsDarkModule(v)) << v;
    }
}

// The free cells are exactly the data capacity of the version.
TEST(QRCodeInitMatrix, FreeCellsMatchCapacity) {
    // Version 2, for example, must leave 8 * 44 + 7 = 359 cells free.
    for (int v = 1; v <= 40; ++v) {
        auto m = InitSymbol(v);
        EXPECT_EQ(m->nWidth, SymbolSize(v));
        EXPECT_EQ(m->nHeight, SymbolSize(v));
        EXPECT_EQ(m->nVersion, v);
        EXPECT_EQ(matrix_test::CountCells(*m, MODULE_EMPTY),
                  8 * matrix_test::kTotalCodewords[v - 1] + matrix_test::kRemainderBits[v - 1])
            << "version " << v;
    }
}

// What a fresh symbol holds at (x, y), described region by region.
int32_t ExpectedCell(int v, int x, int y) {
    // The regions overlap, so the order of the returns decides who owns a shared cell. Finders
    // come before the 8 by 8 corner squares that contain them, timing before format at (8, 6) and
    // (6, 8), and timing before alignment where a pattern sits on row or column 6.
    const int s = SymbolSize(v);
    const int corners[3][2] = {{0, 0}, {s - 7, 0}, {0, s - 7}};
    for (const auto& c : corners) {
        if (x >= c[0] && x < c[0] + 7 && y >= c[1] && y < c[1] + 7) {
            // d numbers the square rings around the finder's centre: 0 and 1 form the dark 3 by 3
            // core, 2 the light ring, 3 the dark border.
            const int d = std::max(std::abs(x - c[0] - 3), std::abs(y - c[1] - 3));
            return d == 2 ? FINDER_LIGHT : FINDER_DARK;
        }
    }
    if ((x < 8 && y < 8) || (x >= s - 8 && y < 8) || (x < 8 && y >= s - 8)) return SEPARATOR_LIGHT;
    if (y == 6 && x >= 8 && x <= s - 9) return x % 2 == 0 ? TIMING_DARK : TIMING_LIGHT;
    if (x == 6 && y >= 8 && y <= s - 9) return y % 2 == 0 ? TIMING_DARK : TIMING_LIGHT;
    if (x == 8 && y == s - 8) return FORMAT_DARK;
    // With timing already taken out, this leaves two groups of 15 cells: one around the top-left
    // finder, the other split into 8 cells of row 8 and 7 of column 8.
    if ((y == 8 && (x <= 8 || x >= s - 8)) || (x == 8 && (y <= 8 || y >= s - 7))) {
        return FORMAT_LIGHT;
    }
    if (v >= 7 && ((x < 6 && y >= s - 11 && y <= s - 9) || (y < 6 && x >= s - 11 && x <= s - 9))) {
        return VERSION_LIGHT;
    }
    // For version 1 the vector is empty and the loops do not run, so c.back() is evaluated only
    // when a centre exists.
    const std::vector<int> c = AlignmentCoordinates(v);
    for (int cx : c) {
        for (int cy : c) {
            const bool onFinder =
                (cx == 6 && cy == 6) || (cx == 6 && cy == c.back()) || (cx == c.back() && cy == 6);
            if (onFinder || std::abs(x - cx) > 2 || std::abs(y - cy) > 2) continue;
            return std::max(std::abs(x - cx), std::abs(y - cy)) == 1 ? SEPARATOR_LIGHT
                                                                     : ALIGNMENT_DARK;
        }
    }
    return MODULE_EMPTY;
}

TEST(QRCodeInitMatrix, EveryCellOfEveryVersion) {
    for (int v = 1; v <= 40; ++v) {
        auto m = InitSymbol(v);
        int wrong = 0;
        for (int x = 0; x < m->nWidth; ++x) {
            for (int y = 0; y < m->nHeight; ++y) {
                const int32_t want = ExpectedCell(v, x, y);
                // The increment runs for every mismatch, so wrong holds the full count although at
                // most five cells per version are printed.
                if (m->cells[x][y] != want && ++wrong <= 5) {
                    ADD_FAILURE() << "version " << v << " (" << x << ", " << y << "): got "
                                  << m->cells[x][y] << ", want " << want;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "version " << v;
    }
}

TEST(QRCodeInitMatrix, NamedCells) {
    struct Case {
        int version, x, y;
        int32_t value;
    };
    // Literal values, since ExpectedCell would follow an error in alignmentTable. The fields run
    // version, x, y: {1, 8, 13} is column 8, row 13.
    const Case cases[] = {
        // Version 1: dark module, timing 8..12, separator corners.
        {1, 8, 13, FORMAT_DARK},
        {1, 8, 6, TIMING_DARK},
        {1, 6, 8, TIMING_DARK},
        {1, 12, 6, TIMING_DARK},
        {1, 11, 6, TIMING_LIGHT},
        {1, 13, 6, SEPARATOR_LIGHT},
        {1, 7, 7, SEPARATOR_LIGHT},
        {1, 13, 7, SEPARATOR_LIGHT},
        {1, 7, 13, SEPARATOR_LIGHT},
        {1, 14, 14, MODULE_EMPTY},
        // Version 2: one alignment pattern spanning 16..20.
        {2, 16, 16, ALIGNMENT_DARK},
        {2, 20, 20, ALIGNMENT_DARK},
        {2, 17, 17, SEPARATOR_LIGHT},
        {2, 18, 18, ALIGNMENT_DARK},
        {2, 15, 18, MODULE_EMPTY},
        {2, 18, 21, MODULE_EMPTY},
        // Version 7: patterns on the timing lines take timing values.
        {7, 22, 6, TIMING_DARK},
        {7, 21, 6, TIMING_LIGHT},
        {7, 22, 4, ALIGNMENT_DARK},
        {7, 22, 5, SEPARATOR_LIGHT},
        {7, 22, 8, ALIGNMENT_DARK},
        {7, 6, 22, TIMING_DARK},
        {7, 6, 21, TIMING_LIGHT},
        {7, 4, 22, ALIGNMENT_DARK},
        {7, 5, 22, SEPARATOR_LIGHT},
        {7, 7, 21, SEPARATOR_LIGHT},
        {7, 38, 38, ALIGNMENT_DARK},
        {7, 0, 34, VERSION_LIGHT},
        {7, 5, 36, VERSION_LIGHT},
        {7, 34, 0, VERSION_LIGHT},
        {7, 36, 5, VERSION_LIGHT},
        {7, 8, 37, FORMAT_DARK},
        // Version 40: the last centres.
        {40, 170, 170, ALIGNMENT_DARK},
        {40, 170, 6, FINDER_DARK},
        {40, 142, 6, TIMING_DARK},
        {40, 142, 4, ALIGNMENT_DARK},
        {40, 6, 142, TIMING_DARK},
        {40, 8, 169, FORMAT_DARK},
    };
    for (const Case& c : cases) {
        auto m = InitSymbol(c.version);
        EXPECT_EQ(m->cells[c.x][c.y], c.value)
            << "version " << c.version << " (" << c.x << ", " << c.y << ")";
    }
}

TEST(QRCodeInitMatrix, AlignmentPatternCounts) {
    for (int v : {1, 2, 6, 7, 14, 21, 28, 35, 40}) {
        auto m = InitSymbol(v);
        // A dark centre, a light ring, a dark ring; the timing lines may pass
        // through a pattern, so colours are compared, not kinds.
        auto light = [&](int x, int y) {
            // IsDarkModule is false for an empty cell too, so without the first test free cells
            // could pass for a light ring.
            return m->cells[x][y] != MODULE_EMPTY && !IsDarkModule(m->cells[x][y]);
        };
        int patterns = 0;
        for (int x = 2; x + 2 < m->nWidth; ++x) {
            for (int y = 2; y + 2 < m->nHeight; ++y) {
                // Tries each centre whose 5 by 5 window fits in the symbol. A window centred on a
                // finder fails, because the cells at distance 1 are dark there.
                bool match = IsDarkModule(m->cells[x][y]);
                for (int dx = -2; dx <= 2 && match; ++dx) {
                    for (int dy = -2; dy <= 2 && match; ++dy) {
                        const int d = std::max(std::abs(dx), std::abs(dy));
                        if (d == 1) match = light(x + dx, y + dy);
                        if (d == 2) match = IsDarkModule(m->cells[x + dx][y + dy]);
                    }
                }
                patterns += match;
            }
        }
        EXPECT_EQ(patterns, alignmentTable[v][1]) << "version " << v;
    }
}

}  // namespace
