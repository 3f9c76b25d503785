/*
 * Checks mask scoring, mask choice and the finishing of a symbol against a slow reference that
 * looks at one cell at a time. Select captures what QRCodeSelectMask prints and parses it into one
 * Scores per mask; ExpectMatchesReference compares these with ReferenceScores for each way of
 * counting. Input ranges from random matrices and placed symbols to small grids made so that the
 * expected score can be worked out by hand. Later tests check the masked cells, the format and
 * version information written with them, and the results when an allocation fails. Grids returned
 * by QRCodeApplyMask are blocks to be given back with ReleaseBlock.
 */
#include "qr/matrix/masking.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/allocation.h"
#include "matrix_test_util.h"
#include "qr/ecc/codewords.h"
#include "qr/matrix/format_info.h"
#include "qr/matrix/masking_reference.h"
#include "qr/matrix/placement.h"

using namespace qrsym;
using matrix_test::InitSymbol;
using matrix_test::NewMatrix;

namespace {

// The four penalty parts of one mask in the order they are printed: n1 for long runs, n2 for
// blocks of one colour, n3 for finder-like sequences and n4 for the balance of dark and light.
struct Scores {
    int n1 = 0, n2 = 0, n3 = 0, n4 = 0;
    int Total() const { return n1 + n2 + n3 + n4; }
    // Compares part by part, since two errors that cancel out in the total would otherwise go
    // unseen.
    bool operator==(const Scores& o) const {
        return n1 == o.n1 && n2 == o.n2 && n3 == o.n3 && n4 == o.n4;
    }
};

// Lets a failed comparison print the scores. It has to stay in the namespace of Scores, where
// argument-dependent lookup finds it for gtest.
std::ostream& operator<<(std::ostream& os, const Scores& s) {
    return os << s.n1 << " " << s.n2 << " " << s.n3 << " " << s.n4;
}

// The conditions written out once more, i = row, j = column.
bool Condition(int mask, int i, int j) {
    // The row comes first, so callers pass y as i and x as j. Swapping them would still agree for
    // masks that are symmetric in i and j, such as 0 and 3, but not for 1, 2 or 4.
    switch (mask) {
        case 0:
            return (i + j) % 2 == 0;
        case 1:
            return i % 2 == 0;
        case 2:
            return j % 3 == 0;
        case 3:
            return (i + j) % 3 == 0;
        case 4:
            return (i / 2 + j / 3) % 2 == 0;
        case 5:
            // The sum of two remainders is 0 only when both are, that is when i * j is divisible
            // by 6.
            return (i * j) % 2 + (i * j) % 3 == 0;
        case 6:
            return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
        default:
            return ((i * j) % 3 + (i + j) % 2) % 2 == 0;
    }
}

// Straightforward scoring of one mask from the cell-by-cell tests.
Scores ReferenceScores(const ModuleMatrix& m, int mask) {
    // The masking itself comes from the library, so this reference is independent only in its
    // scoring; the masked cells are checked separately against Condition.
    int* grid = QRCodeApplyMask(&m, mask);
    Scores s;
    long dark = 0;
    for (int x = 0; x < m.nWidth; ++x) {
        for (int y = 0; y < m.nHeight; ++y) {
            if (IsDarkModule(grid[x * m.nHeight + y])) ++dark;
            int r = RunLengthAlongX(x, y, &m, grid);
            // Runs of up to 5 cost nothing and longer ones their length less 2: 6 cells give 4, 7
            // give 5. The run functions return 0 away from a run's first cell, so no run is added
            // twice.
            if (r > 5) s.n1 += r - 2;
            r = RunLengthAlongY(x, y, &m, grid);
            if (r > 5) s.n1 += r - 2;
            if (FinderLikeAlongX(x, y, &m, grid)) s.n3 += 40;
            if (FinderLikeAlongY(x, y, &m, grid)) s.n3 += 40;
            if (IsUniformBlock(x, y, &m, grid)) s.n2 += 3;
        }
    }
    // The dark share is cut to a whole percentage before its distance from 50 is taken.
    int d = std::abs(static_cast<int>(dark * 100 / (static_cast<long>(m.nWidth) * m.nHeight)) - 50);
    // A distance that is an exact multiple of 5 belongs to the lower step. At 55% d goes from 5 to
    // 4 and scores 0; at 56% d is 6 and scores 10; at 60% d goes from 10 to 9 and still scores 10.
    if (d > 0 && d % 5 == 0) --d;
    s.n4 = (d / 5) * 10;
    ReleaseBlock(grid);
    return s;
}

// The outcome of one Select call. wellFormed stays false unless the whole output parsed as exactly
// eight lines; the raw text is kept for failure messages.
struct Selection {
    int mask = -1;
    std::string output;
    std::vector<Scores> lines;
    bool wellFormed = false;
};

// Reads a non-negative decimal number at text[*pos], or returns false.
bool ReadNumber(const std::string& text, size_t* pos, int* value) {
    const size_t start = *pos;
    *value = 0;
    // Takes digits only, with no sign and no leading blank, so a changed print format is reported
    // instead of being skipped over.
    while (*pos < text.size() && text[*pos] >= '0' && text[*pos] <= '9') {
        *value = *value * 10 + (text[(*pos)++] - '0');
    }
    // An unmoved position means there was no digit at all, which sets a missing number apart from
    // a printed 0.
    return *pos > start;
}

// Moves the position only on a match, so chained calls stop at the first character that differs.
bool ReadChar(const std::string& text, size_t* pos, char c) {
    if (*pos >= text.size() || text[*pos] != c) return false;
    ++*pos;
    return true;
}

// Runs QRCodeSelectMask and parses the printed lines, each exactly
// "N1 N2 N3 N4\t\n".
Selection Select(const ModuleMatrix& m) {
    Selection sel;
    // The scores are available only as printed text, so standard output is captured around the
    // call. The capture has to end before anything is parsed or reported.
    testing::internal::CaptureStdout();
    sel.mask = QRCodeSelectMask(&m);
    sel.output = testing::internal::GetCapturedStdout();
    size_t pos = 0;
    while (pos < sel.output.size()) {
        Scores s;
        if (!ReadNumber(sel.output, &pos, &s.n1) || !ReadChar(sel.output, &pos, ' ') ||
            !ReadNumber(sel.output, &pos, &s.n2) || !ReadChar(sel.output, &pos, ' ') ||
            !ReadNumber(sel.output, &pos, &s.n3) || !ReadChar(sel.output, &pos, ' ') ||
            !ReadNumber(sel.output, &pos, &s.n4) || !ReadChar(sel.output, &pos, '\t') ||
            !ReadChar(sel.output, &pos, '\n')) {
            // Lines read so far are kept, but wellFormed is still false, and callers assert on it
            // before they index lines.
            return sel;
        }
        sel.lines.push_back(s);
    }
    sel.wellFormed = sel.lines.size() == 8;
    return sel;
}

// Compares the printed scores and the choice with the reference, scoring on
// vectors (where the processor has them), on words counting bits with the
// processor's instruction (where there is one) and in software.
void ExpectMatchesReference(const ModuleMatrix& m, const std::string& name) {
    Scores want[8];
    int best = 0;
    for (int mask = 0; mask < 8; ++mask) {
        want[mask] = ReferenceScores(m, mask);
        // The strict comparison keeps the earlier mask when totals are equal, which is the tie
        // rule expected of the library.
        if (want[mask].Total() < want[best].Total()) best = mask;
    }
    for (const char* way : {"vectors", "words", "software count"}) {
        // For "words" both switches are off: no vectors, and no forced software count.
        SetVectorScoring(std::string(way) == "vectors");
        SetSoftwareBitCount(std::string(way) == "software count");
        const Selection sel = Select(m);
        // Both switches go back to their normal state before the assertion below, which leaves the
        // function on failure; otherwise a failed case would change how later tests score.
        SetSoftwareBitCount(false);
        SetVectorScoring(true);
        const std::string label = name + " (" + way + ")";
        ASSERT_TRUE(sel.wellFormed) << label << ": output '" << sel.output << "'";
        for (int mask = 0; mask < 8; ++mask) {
            EXPECT_EQ(sel.lines[mask], want[mask]) << label << " mask " << mask;
        }
        EXPECT_EQ(sel.mask, best) << label;
    }
}

// Random matrix: cells dark with probability pDark, of a random kind.
std::unique_ptr<ModuleMatrix> RandomMatrix(int w, int h, double pDark, std::mt19937& rng) {
    // Nothing checks w and h against kMatrixStride, so callers must keep both within it.
    auto m = NewMatrix();
    m->nWidth = w;
    m->nHeight = h;
    m->nVersion = 1;
    std::bernoulli_distribution darkDist(pDark);
    // Every module value, data values (remainder cells among them) weighted up.
    static const int32_t lights[8] = {DATA_LIGHT,      DATA_LIGHT,   MODULE_EMPTY, TIMING_LIGHT,
                                      SEPARATOR_LIGHT, FINDER_LIGHT, FORMAT_LIGHT, VERSION_LIGHT};
    static const int32_t darks[8] = {DATA_DARK,      DATA_DARK,   DATA_DARK,   TIMING_DARK,
                                     ALIGNMENT_DARK, FINDER_DARK, FORMAT_DARK, VERSION_DARK};
    std::uniform_int_distribution<int> kind(0, 7);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            const bool dark = darkDist(rng);
            const int k = kind(rng);
            // The masks later invert data and empty cells but not function modules, so the dark
            // share of a masked grid can be well away from pDark.
            m->cells[x][y] = dark ? darks[k] : lights[k];
        }
    }
    return m;
}

// Plants finder-like sequences (function modules, so every mask keeps them)
// along rows and columns, often against an edge, and sometimes with a dark
// module right before or after.
void PlantFinderLike(ModuleMatrix* m, int count, std::mt19937& rng) {
    // The seven cells of the sequence with a light cell on either side; entries 0 and 8 are those
    // outer cells.
    static const bool pattern[9] = {false, true, false, true, true, true, false, true, false};
    for (int i = 0; i < count; ++i) {
        const bool alongX = rng() % 2;
        const int length = alongX ? m->nWidth : m->nHeight;
        const int across = alongX ? m->nHeight : m->nWidth;
        // A line shorter than seven cells cannot hold the sequence. Drawing such a direction ends
        // the whole call, as along y in a 13 x 5 matrix.
        if (length < 7) return;
        int start;  // position of the cell before the pattern
        switch (rng() % 4) {
            case 0:
                // The sequence itself starts one cell after start, here at cell 0, and its outer
                // light cell falls off the edge.
                start = -1;
                break;  // at the leading edge
            case 1:
                // The sequence then covers length - 7 to length - 1, so the outer cell behind it
                // is beyond the edge.
                start = length - 8;
                break;  // at the trailing edge
            default:
                // Gives -1 to length - 8, so the seven inner cells always fit: with length 21 the
                // sequence starts somewhere from 0 to 14.
                start = static_cast<int>(rng() % (length - 6)) - 1;
        }
        const int line = static_cast<int>(rng() % across);
        for (int k = 0; k < 9; ++k) {
            const int pos = start + k;
            if (pos < 0 || pos >= length) continue;
            bool dark = pattern[k];
            // In about one case in four an outer cell turns dark, which makes a near miss that
            // must not be scored.
            if ((k == 0 || k == 8) && rng() % 4 == 0) dark = true;
            int32_t& cell = alongX ? m->cells[pos][line] : m->cells[line][pos];
            cell = dark ? FINDER_DARK : FINDER_LIGHT;
        }
    }
}

// Builds an unmasked symbol with random codewords, the state in which the mask functions take it
// over.
std::unique_ptr<ModuleMatrix> PlacedSymbol(int version, std::mt19937& rng) {
    auto m = InitSymbol(version);
    const std::vector<int> codewords =
        matrix_test::RandomCodewords(matrix_test::kTotalCodewords[version - 1], rng);
    // QRCodePlaceCodewords receives a bare pointer without a length, so the number of codewords
    // goes into this global before the call.
    g_nCodewordCount = static_cast<int32_t>(codewords.size());
    QRCodePlaceCodewords(m.get(), codewords.data());
    return m;
}

// Many sizes lie on and next to multiples of 64 (63 to 65, 127 to 129, 191 to 193, 255 to 257),
// where scoring on packed words has to carry runs and patterns across a word boundary. Others are
// smaller than a pattern or not square, which shows up exchanged axes. One generator with a fixed
// seed feeds all cases in turn, so adding a size changes the matrices after it.
TEST(MaskScoring, RandomMatricesMatchTheReference) {
    std::mt19937 rng(2024);
    const int sizes[][2] = {{1, 1},     {1, 9},     {9, 1},     {2, 2},     {6, 6},
                            {7, 7},     {8, 8},     {13, 5},    {21, 21},   {25, 25},
                            {63, 63},   {64, 64},   {65, 65},   {64, 30},   {30, 64},
                            {100, 37},  {127, 127}, {128, 128}, {129, 129}, {177, 177},
                            {191, 192}, {193, 191}, {255, 256}, {257, 40},  {300, 300}};
    const double biases[] = {0.5, 0.15, 0.85, 0.44, 0.56};
    int round = 0;
    for (const auto& size : sizes) {
        for (double bias : biases) {
            auto m = RandomMatrix(size[0], size[1], bias, rng);
            // Every second matrix gets planted sequences, 1 + 441 / 50 = 9 of them for 21 x 21. As
            // there are five biases, an odd number, the biases that get them alternate from one
            // size to the next.
            if (round % 2 == 0) PlantFinderLike(m.get(), 1 + size[0] * size[1] / 50, rng);
            ExpectMatchesReference(*m, std::to_string(size[0]) + "x" + std::to_string(size[1]) +
                                           " p=" + std::to_string(bias));
            ++round;
        }
    }
}

TEST(MaskScoring, RealSymbolsMatchTheReference) {
    std::mt19937 rng(99);
    for (int v = 1; v <= 40; ++v) {
        auto m = PlacedSymbol(v, rng);
        ExpectMatchesReference(*m, "version " + std::to_string(v));
    }
    // Mostly light and mostly dark data give long runs, many blocks and a far
    // balance.
    for (int v : {1, 3, 10, 27, 40}) {
        for (int fill : {0x00, 0xFF}) {
            auto m = InitSymbol(v);
            // The same byte everywhere leaves the data area in one colour before masking, so the
            // structure of each mask shows up in the scores.
            std::vector<int> codewords(matrix_test::kTotalCodewords[v - 1], fill);
            g_nCodewordCount = static_cast<int32_t>(codewords.size());
            QRCodePlaceCodewords(m.get(), codewords.data());
            ExpectMatchesReference(
                *m, "version " + std::to_string(v) + " fill " + std::to_string(fill));
        }
    }
}

// A matrix of function modules only, so that all masks see the same grid:
// a checkerboard (no runs, blocks or finder-like sequences), with a dark run
// of `run` cells from the left edge of row 10.
std::unique_ptr<ModuleMatrix> CheckerboardWithRun(int run) {
    auto m = NewMatrix();
    m->nWidth = m->nHeight = 21;
    for (int x = 0; x < 21; ++x) {
        for (int y = 0; y < 21; ++y) m->cells[x][y] = (x + y) % 2 == 0 ? FINDER_DARK : FINDER_LIGHT;
    }
    // In odd columns the run joins dark cells above and below into vertical runs of three, too
    // short to score, so n1 comes from row 10 alone.
    for (int x = 0; x < run; ++x) m->cells[x][10] = FINDER_DARK;
    // Ends the run where it should. With run = 6 the cell (6, 10) is dark in the checkerboard, as
    // 6 + 10 is even, and would make the run 7 long. A run of 21 fills the row and needs no end.
    if (run < 21) m->cells[run][10] = FINDER_LIGHT;
    return m;
}

TEST(MaskScoring, RunLengthSteps) {
    // Pairs of run length and expected n1: 5 is the longest run without a penalty, 6 the first
    // with one, and 21 fills the row.
    const int cases[][2] = {{0, 0}, {5, 0}, {6, 4}, {7, 5}, {21, 19}};
    for (const auto& c : cases) {
        auto m = CheckerboardWithRun(c[0]);
        const Selection sel = Select(*m);
        ASSERT_TRUE(sel.wellFormed) << "run " << c[0];
        for (int mask = 0; mask < 8; ++mask) {
            EXPECT_EQ(sel.lines[mask].n1, c[1]) << "run " << c[0] << " mask " << mask;
        }
        EXPECT_EQ(sel.mask, 0) << "equal totals choose mask 0, run " << c[0];
        if (c[0] > 0) {
            // Checks the reference function on the same run: the first cell gives the full length
            // and the second gives 0.
            int* grid = QRCodeApplyMask(m.get(), 0);
            EXPECT_EQ(RunLengthAlongX(0, 10, m.get(), grid), c[0]) << "run " << c[0];
            EXPECT_EQ(RunLengthAlongX(1, 10, m.get(), grid), 0) << "run " << c[0];
            ReleaseBlock(grid);
        }
    }
}

TEST(MaskScoring, BalanceSteps) {
    // Pairs of dark percentage and expected n4. Both sides of 50 are covered, with the values on a
    // step and just past it: 55 still gives 0, 56 gives 10, 60 stays at 10 and 61 gives 20.
    const int cases[][2] = {{50, 0},  {55, 0},  {45, 0},  {56, 10}, {44, 10}, {60, 10},
                            {40, 10}, {61, 20}, {39, 20}, {0, 90},  {100, 90}};
    for (const auto& c : cases) {
        // 10 x 10 function modules, the first c[0] cells (column by column) dark.
        auto m = NewMatrix();
        // With 100 cells the number of dark cells is also the percentage, so no rounding enters.
        // Function modules keep it the same under all masks.
        m->nWidth = m->nHeight = 10;
        for (int i = 0; i < 100; ++i)
            m->cells[i / 10][i % 10] = i < c[0] ? TIMING_DARK : TIMING_LIGHT;
        const Selection sel = Select(*m);
        ASSERT_TRUE(sel.wellFormed) << c[0] << "% dark";
        for (int mask = 0; mask < 8; ++mask) {
            EXPECT_EQ(sel.lines[mask].n4, c[1]) << c[0] << "% dark, mask " << mask;
        }
    }
}

// Builds a grid from text rows ('1' dark), for the cell-by-cell tests.
struct TextGrid {
    // Only the size in m is set; its cells are not filled, because the cell tests read colours
    // from grid.
    std::unique_ptr<ModuleMatrix> m = NewMatrix();
    std::vector<int> grid;
    // The rows must not be empty, and each must be at least as long as the first, which sets the
    // width.
    explicit TextGrid(const std::vector<std::string>& rows) {
        m->nHeight = static_cast<int>(rows.size());
        m->nWidth = static_cast<int>(rows[0].size());
        grid.resize(static_cast<size_t>(m->nWidth) * m->nHeight);
        for (int x = 0; x < m->nWidth; ++x) {
            for (int y = 0; y < m->nHeight; ++y) {
                // Text is indexed row first, while the grid is stored column by column, as
                // CellDark expects.
                grid[x * m->nHeight + y] = rows[y][x] == '1' ? DATA_DARK : DATA_LIGHT;
            }
        }
    }
};

TEST(MaskScoring, FinderLikeAtEdgesAndNeighbours) {
    struct Case {
        const char* name;
        const char* row;
        int x;
        bool want;
    };
    // x is where the seven cells would begin. In "dark after at the edge" the row has 8 cells, so
    // cell 7 is the last one and still has to be light. In "too close to the end" only six cells
    // remain from x = 4.
    const Case cases[] = {
        {"leading edge", "10111010000", 0, true},
        {"trailing edge", "00001011101", 4, true},
        {"light both sides", "01011101000", 1, true},
        {"dark before", "11011101000", 1, false},
        {"dark after", "01011101100", 1, false},
        {"dark after at the edge", "10111011", 0, false},
        {"not the pattern", "01011001000", 1, false},
        {"too close to the end", "0000101110", 4, false},
    };
    for (const Case& c : cases) {
        const std::string row = c.row;
        TextGrid alongX({row});
        EXPECT_EQ(FinderLikeAlongX(c.x, 0, alongX.m.get(), alongX.grid.data()), c.want) << c.name;
        // The same text is turned into a grid one cell wide, so each case also checks the
        // direction along y with the same expected answer.
        std::vector<std::string> column;
        for (char ch : row) column.push_back(std::string(1, ch));
        TextGrid alongY(column);
        EXPECT_EQ(FinderLikeAlongY(0, c.x, alongY.m.get(), alongY.grid.data()), c.want) << c.name;
    }
}

TEST(MaskScoring, RunsAndBlocksCellByCell) {
    // Seven columns by three rows: a dark area six wide and two high, with light cells to its
    // right and below. Column 6 is light all the way down, which gives the vertical run of 3, and
    // the block at (5, 0) already reaches into it.
    TextGrid g({"1111110", "1111110", "0000000"});
    EXPECT_EQ(RunLengthAlongX(0, 0, g.m.get(), g.grid.data()), 6);
    EXPECT_EQ(RunLengthAlongX(3, 0, g.m.get(), g.grid.data()), 0);
    EXPECT_EQ(RunLengthAlongX(6, 0, g.m.get(), g.grid.data()), 1);
    EXPECT_EQ(RunLengthAlongX(0, 2, g.m.get(), g.grid.data()), 7);
    EXPECT_EQ(RunLengthAlongY(0, 0, g.m.get(), g.grid.data()), 2);
    EXPECT_EQ(RunLengthAlongY(0, 1, g.m.get(), g.grid.data()), 0);
    EXPECT_EQ(RunLengthAlongY(6, 0, g.m.get(), g.grid.data()), 3);
    EXPECT_TRUE(IsUniformBlock(0, 0, g.m.get(), g.grid.data()));
    EXPECT_TRUE(IsUniformBlock(4, 0, g.m.get(), g.grid.data()));
    EXPECT_FALSE(IsUniformBlock(5, 0, g.m.get(), g.grid.data()));
    EXPECT_FALSE(IsUniformBlock(0, 1, g.m.get(), g.grid.data()));
    EXPECT_FALSE(IsUniformBlock(6, 0, g.m.get(), g.grid.data())) << "last column";
    EXPECT_FALSE(IsUniformBlock(0, 2, g.m.get(), g.grid.data())) << "last row";
}

TEST(MaskSelection, TiesGoToTheLowerMask) {
    // One data cell at (1, 0) in an otherwise dark top row of a checkerboard of
    // function modules: masks 1, 4, 5 and 6 invert it and break the run of 21,
    // masks 0, 2, 3 and 7 leave it. The four equal best totals choose mask 1.
    auto m = CheckerboardWithRun(21);
    for (int x = 0; x < 21; ++x) m->cells[x][0] = FINDER_DARK;
    // Has to come after the row is darkened, or the data cell would be overwritten. While dark it
    // leaves a run of 21, which scores 19; inverted, it leaves cells 2 to 20, a run of 19, which
    // scores 17.
    m->cells[1][0] = DATA_DARK;
    const Selection sel = Select(*m);
    ASSERT_TRUE(sel.wellFormed);
    EXPECT_EQ(sel.mask, 1);
    for (int mask : {4, 5, 6}) EXPECT_EQ(sel.lines[mask], sel.lines[1]) << "mask " << mask;
    for (int mask : {0, 2, 3, 7}) EXPECT_GT(sel.lines[mask].Total(), sel.lines[1].Total()) << mask;
    ExpectMatchesReference(*m, "tie");
}

// Version 2 is used because it has remainder cells, which are still MODULE_EMPTY after placement.
TEST(QRCodeApplyMask, DataCellsFollowTheConditions) {
    std::mt19937 rng(5);
    auto m = PlacedSymbol(2, rng);
    for (int mask = 0; mask < 8; ++mask) {
        int* grid = QRCodeApplyMask(m.get(), mask);
        ASSERT_NE(grid, nullptr);
        int wrong = 0;
        for (int x = 0; x < m->nWidth; ++x) {
            for (int y = 0; y < m->nHeight; ++y) {
                const int32_t v = m->cells[x][y];
                int32_t want = v;
                // Empty cells are masked like light data, so they turn dark exactly where the
                // condition holds. Any other module must pass through unchanged.
                if (v == MODULE_EMPTY || v == DATA_LIGHT || v == DATA_DARK) {
                    // The inequality of the two truth values works as an exclusive or: the
                    // condition inverts the cell's colour.
                    want = ((v == DATA_DARK) != Condition(mask, y, x)) ? DATA_DARK : DATA_LIGHT;
                }
                // Differences are counted and not asserted one by one, so a wrong mask gives one
                // message instead of hundreds.
                wrong += grid[x * m->nHeight + y] != want;
            }
        }
        EXPECT_EQ(wrong, 0) << "mask " << mask;
        ReleaseBlock(grid);
    }
}

// Forcing a mask gives what the step-by-step sequence gives: final format and
// version information, a masked grid of that matrix, copied back.
TEST(QRCodeApplyChosenMask, EqualsWriteMaskAndCopyBack) {
    std::mt19937 rng(6);
    // Turns the level number 0 to 3 into the two level bits of a format index, for L, M, Q and H
    // in that order. Level 2 with mask 5 gives 3 << 3 | 5 = 29.
    const int levelBits[4] = {1, 0, 3, 2};
    for (int v : {2, 7, 40}) {
        auto m = PlacedSymbol(v, rng);
        for (int level = 0; level < 4; ++level) {
            for (int mask = 0; mask < 8; ++mask) {
                // Both ways start from their own copy of the placed matrix, since masking a second
                // time would invert data that is already masked.
                auto stepwise = std::make_unique<ModuleMatrix>(*m);
                // The information is written before the mask is applied, so the grid that is
                // copied back already holds the final format and version modules.
                QRCodeWriteFormatInfo(stepwise.get(), mask | levelBits[level] << 3);
                QRCodeWriteVersionInfo(stepwise.get(), v, 0);
                int* grid = QRCodeApplyMask(stepwise.get(), mask);
                ASSERT_NE(grid, nullptr);
                CopyMaskedGrid(stepwise.get(), grid);
                auto forced = std::make_unique<ModuleMatrix>(*m);
                QRCodeApplyChosenMask(forced.get(), level, mask);
                int wrong = 0;
                for (int x = 0; x < m->nWidth; ++x) {
                    for (int y = 0; y < m->nHeight; ++y) {
                        wrong += forced->cells[x][y] != stepwise->cells[x][y];
                    }
                }
                EXPECT_EQ(wrong, 0) << "version " << v << " level " << level << " mask " << mask;
            }
        }
    }
}

TEST(QRCodeApplyChosenMask, RemainderCellsTakeTheMaskValue) {
    std::mt19937 rng(8);
    // The seven cells of a version 2 symbol that no codeword bit fills.
    const std::pair<int, int> remainder[7] = {{0, 13}, {0, 14}, {1, 14}, {0, 15},
                                              {1, 15}, {0, 16}, {1, 16}};
    auto placed = PlacedSymbol(2, rng);
    for (int mask = 0; mask < 8; ++mask) {
        auto m = std::make_unique<ModuleMatrix>(*placed);
        QRCodeApplyChosenMask(m.get(), 0, mask);
        for (const auto& r : remainder) {
            const int x = r.first, y = r.second;
            // These cells start as light, so after masking their colour is the condition itself.
            EXPECT_EQ(m->cells[x][y], Condition(mask, y, x) ? DATA_DARK : DATA_LIGHT)
                << "mask " << mask << " (" << x << ", " << y << ")";
        }
        EXPECT_EQ(matrix_test::CountCells(*m, MODULE_EMPTY), 0) << "mask " << mask;
    }
}

// Reads format copy 1 (row 8 left, column 8 top) as table text.
std::string FormatText(const ModuleMatrix& m) {
    std::string text;
    // Follows the order of the table text and leaves out column 6 and row 6, where the timing
    // patterns run.
    for (int x : {0, 1, 2, 3, 4, 5, 7, 8}) text += IsDarkModule(m.cells[x][8]) ? '1' : '0';
    for (int y : {7, 5, 4, 3, 2, 1, 0}) text += IsDarkModule(m.cells[8][y]) ? '1' : '0';
    return text;
}

TEST(QRCodeMaskSymbol, PrintsEightLinesAndFinishesTheSymbol) {
    std::mt19937 rng(12);
    const int levelBits[4] = {1, 0, 3, 2};
    // Pairs each level with one version instead of trying all combinations; all but the first
    // carry version information.
    const int versions[] = {1, 7, 21, 40};
    for (int level = 0; level < 4; ++level) {
        const int v = versions[level];
        auto placed = PlacedSymbol(v, rng);
        // Scores the placed symbol first. QRCodeMaskSymbol then has to print the same text and
        // settle on the same mask for a copy of it.
        const Selection expected = Select(*placed);
        ASSERT_TRUE(expected.wellFormed);
        auto m = std::make_unique<ModuleMatrix>(*placed);
        testing::internal::CaptureStdout();
        const bool ok = QRCodeMaskSymbol(m.get(), level);
        const std::string output = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok) << "version " << v;
        EXPECT_EQ(output, expected.output) << "version " << v;
        const int mask = expected.mask;
        EXPECT_EQ(FormatText(*m), formatInfoStrings[mask | levelBits[level] << 3])
            << "version " << v << " level " << level;
        auto forced = std::make_unique<ModuleMatrix>(*placed);
        // Forcing the chosen mask on another copy must give the same cells, so the automatic and
        // the forced way cannot drift apart.
        QRCodeApplyChosenMask(forced.get(), level, mask);
        int wrong = 0;
        for (int x = 0; x < m->nWidth; ++x) {
            for (int y = 0; y < m->nHeight; ++y) wrong += forced->cells[x][y] != m->cells[x][y];
        }
        EXPECT_EQ(wrong, 0) << "version " << v;
        EXPECT_EQ(matrix_test::CountCells(*m, MODULE_EMPTY), 0);
        if (v >= 7) {
            const int s = m->nWidth;
            int32_t word = 0;
            // Rebuilds the word from bit 17 down to bit 0, so each bit ends up at its own place
            // after the shifts.
            for (int k = 17; k >= 0; --k) {
                word = word << 1 | IsDarkModule(m->cells[k / 3][s - 11 + k % 3]);
            }
            EXPECT_EQ(word, versionInfoWords[v - 7]) << "version " << v;
        }
    }
}

TEST(QRCodeMaskSymbol, AllocationFailureIsAResult) {
    std::mt19937 rng(13);
    auto placed = PlacedSymbol(5, rng);
    auto m = std::make_unique<ModuleMatrix>(*placed);
    // A countdown of 1 makes the next allocation fail, and 0 switches the failures off again. It
    // is set anew before each call that is meant to fail.
    SetAllocationFailureCountdown(1);
    testing::internal::CaptureStdout();
    const bool ok = QRCodeMaskSymbol(m.get(), 1);
    const std::string output = testing::internal::GetCapturedStdout();
    SetAllocationFailureCountdown(0);
    EXPECT_FALSE(ok);
    // Nothing may be printed on failure, not even the scores of some of the masks.
    EXPECT_EQ(output, "");

    SetAllocationFailureCountdown(1);
    EXPECT_EQ(QRCodeApplyMask(placed.get(), 3), nullptr);
    SetAllocationFailureCountdown(1);
    testing::internal::CaptureStdout();
    // -1 cannot be mistaken for a choice, as masks run from 0 to 7.
    EXPECT_EQ(QRCodeSelectMask(placed.get()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    SetAllocationFailureCountdown(0);

    // Afterwards the same symbol finishes normally.
    testing::internal::CaptureStdout();
    // Uses the very matrix of the failed call, so that failure must have left it fit for another
    // attempt.
    EXPECT_TRUE(QRCodeMaskSymbol(m.get(), 1));
    // The text is not needed, but the capture has to be ended.
    testing::internal::GetCapturedStdout();
}

}  // namespace
