// The packed rows the encoder works on against the cell matrix and its named
// operations: the same layout, placement, scores, mask and modules for every
// version.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "qr/matrix/masking.h"
#include "qr/matrix/placement.h"
#include "qr/matrix/symbol_rows.h"
#include "matrix_test_util.h"

namespace {

using namespace qrsym;
using matrix_test::InitSymbol;
using matrix_test::kRemainderBits;
using matrix_test::kTotalCodewords;
using matrix_test::RandomCodewords;
using matrix_test::SymbolSize;

// The context is the std::string named in the DiagnosticSink, and each message is appended to it,
// so two runs can be compared by their whole text. The kind is dropped: such a comparison sees
// wording and order, not kinds.
void Collect(void* context, DiagnosticKind, const char* text) {
    *static_cast<std::string*>(context) += text;
}

// Row by row, 1 dark; a free cell (only in a partly placed matrix) is light.
std::vector<uint8_t> Bytes(const ModuleMatrix& m) {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < m.nHeight; ++y)
        for (int x = 0; x < m.nWidth; ++x) bytes.push_back(IsDarkModule(m.cells[x][y]));
    return bytes;
}

// Gives the packed rows the same shape as the overload above, side * side bytes, so that the two
// results can be compared directly.
std::vector<uint8_t> Bytes(const SymbolRows& rows) {
    std::vector<uint8_t> bytes(size_t(rows.side) * rows.side);
    ModuleRowsToBytes(rows.View(), bytes.data());
    return bytes;
}

TEST(SymbolLayout, MatchesTheCellMatrixOfEveryVersion) {
    for (int version = 1; version <= 40; ++version) {
        const SymbolLayout* layout = QRCodeSymbolLayout(version);
        ASSERT_NE(layout, nullptr) << version;
        ASSERT_EQ(layout, QRCodeSymbolLayout(version)) << "made once";
        EXPECT_EQ(layout->side, SymbolSize(version));
        // A symbol's data modules are 8 per codeword plus the remainder bits that fill the last
        // places. Version 2 has 44 codewords and 7 remainder bits: 8 * 44 + 7 = 359.
        EXPECT_EQ(layout->dataModules,
                  8 * kTotalCodewords[version - 1] + kRemainderBits[version - 1])
            << version;
        // The runs, module by module, are the placement walk.
        std::vector<std::pair<int, int>> walk, runs;
        auto m = InitSymbol(version);
        // The walk reads the matrix before any codeword is placed, while the data modules are
        // still MODULE_EMPTY. Returning true lets it go on to the next cell.
        ForEachFreeCell(*m, [&](int x, int y) {
            walk.emplace_back(x, y);
            return true;
        });
        for (int r = 0; r < layout->runCount; ++r) {
            const PlacementRun& run = layout->runs[r];
            // A run starts at row first and moves one row per step. A pair run also takes the
            // column to the left, right module first: column 20, first 20, rows 2, upward, gives
            // (20,20), (19,20), (20,19), (19,19). The order matters, since it decides which
            // codeword bit lands where.
            const int step = (run.kind & kRunDownward) ? 1 : -1;
            for (int t = 0; t < run.rows; ++t) {
                runs.emplace_back(run.column, run.first + step * t);
                if (run.kind & kRunPair) runs.emplace_back(run.column - 1, run.first + step * t);
            }
        }
        EXPECT_EQ(runs, walk) << version;
        EXPECT_LT(layout->runCount, kMaxPlacementRuns) << version;
        for (int y = 0; y < layout->side; ++y)
            for (int x = 0; x < layout->side; ++x) {
                const int32_t cell = m->cells[x][y];
                // Cells are indexed column first, the packed rows row first with 64 modules to a
                // word, lowest bit leftmost: x = 70 is bit 6 of word 1. A light function module
                // has its bit clear in both data and function.
                const bool data = (layout->data[y][x >> 6] >> (x & 63)) & 1;
                const bool dark = (layout->function[y][x >> 6] >> (x & 63)) & 1;
                ASSERT_EQ(data, cell == MODULE_EMPTY) << version << " " << x << "," << y;
                ASSERT_EQ(dark, IsDarkModule(cell)) << version << " " << x << "," << y;
            }
    }
    EXPECT_EQ(QRCodeSymbolLayout(0), nullptr);
    EXPECT_EQ(QRCodeSymbolLayout(41), nullptr);
}

// Placement, scoring and masking of both forms over every version, chosen
// and forced masks, every level.
TEST(SymbolRows, EncodeLikeTheCellMatrix) {
    // A fixed seed draws the same codewords on each run, so a failure can be repeated.
    std::mt19937 rng(16);
    // One object serves all versions and masks, so placement has to overwrite whatever the
    // previous symbol left in it.
    auto rows = std::make_unique<SymbolRows>();
    for (int version = 1; version <= 40; ++version) {
        const SymbolLayout& layout = *QRCodeSymbolLayout(version);
        const std::vector<int> codewords = RandomCodewords(kTotalCodewords[version - 1], rng);
        const int level = version % 4;
        // -1 leaves the choice of mask to the scoring; the other value forces one. Version 13 runs
        // at level 1, first with a chosen mask and then with mask 5.
        for (int forced : {-1, version % 8}) {
            auto m = InitSymbol(version);
            QRCodePlaceCodewords(m.get(), codewords.data(), int(codewords.size()));
            std::string matrixLines, rowLines;
            int matrixMask = -1, rowMask = -1;
            ASSERT_TRUE(QRCodeMaskSymbol(m.get(), level, forced,
                                         DiagnosticSink{Collect, &matrixLines}, &matrixMask));
            QRCodePlaceCodewordRows(rows.get(), layout, codewords.data(), int(codewords.size()));
            ASSERT_TRUE(QRCodeMaskSymbolRows(rows.get(), layout, level, forced,
                                             DiagnosticSink{Collect, &rowLines}, &rowMask));
            EXPECT_EQ(rowLines, matrixLines) << version;
            EXPECT_EQ(rowMask, matrixMask) << version;
            EXPECT_EQ(Bytes(*rows), Bytes(*m)) << version << " mask " << matrixMask;

            auto back = InitSymbol(version);
            // The bytes above compare only dark and light. Turning the rows back into cells also
            // compares the kind of each cell, which takes a freshly initialised matrix and the
            // format index of the level and the mask really used.
            RowsToModuleMatrix(*rows, layout, QRCodeFormatIndex(level, rowMask), back.get());
            bool same = true;
            for (int x = 0; x < m->nWidth; ++x)
                for (int y = 0; y < m->nHeight; ++y)
                    same = same && back->cells[x][y] == m->cells[x][y];
            EXPECT_TRUE(same) << "cell kinds of version " << version;
        }
    }
}

// Fewer codewords leave the rest of the data modules light; more are cut at
// the data modules' end.
TEST(SymbolRows, PlacementCountsAtTheEdges) {
    std::mt19937 rng(3);
    auto rows = std::make_unique<SymbolRows>();
    const SymbolLayout& layout = *QRCodeSymbolLayout(2);
    // Version 2 holds 44 codewords: none, one, one short, exactly full, and 16 too many.
    for (int count : {0, 1, 43, 44, 60}) {
        // For a count of 0 one codeword is still drawn, so that data() points at an element; the
        // placements below are told 0 all the same.
        const std::vector<int> codewords = RandomCodewords(count > 0 ? count : 1, rng);
        auto m = InitSymbol(2);
        QRCodePlaceCodewords(m.get(), codewords.data(), count);
        QRCodePlaceCodewordRows(rows.get(), layout, codewords.data(), count);
        EXPECT_EQ(Bytes(*rows), Bytes(*m)) << count;
    }
}

}  // namespace
