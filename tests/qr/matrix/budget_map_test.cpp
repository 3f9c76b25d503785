// The logo budget's module map of QR Code symbols against the placement walk
// and the codeword assembly, and the largest centred area against a
// module-by-module count.
#include "qr/matrix/budget_map.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/allocation.h"
#include "base/bit_string.h"
#include "qr/ecc/codewords.h"
#include "qr/ecc/version_tables.h"
#include "qr/matrix/placement.h"
#include "qr/matrix/matrix_test_util.h"

namespace {

using qrsym::BudgetMap;

// Checks the budget map against three other sources: the placement walk, the error-correction
// block table with the assembled codewords, and a direct count of covered modules. The tests get
// their maps through MapOf, and Name supplies the version and level for failure messages. Codeword
// positions are recovered by placing bit patterns and reading the cells back, and block membership
// by assembling data codewords with known values. The area search is checked by marking and
// counting its result again, then doing the same for the next larger area.
std::string Name(int v, int level) {
    // The level indexes the letters directly, so it must be 0 to 3: version 7 with level 2 gives
    // "7-Q".
    return std::to_string(v) + "-" + "LMQH"[level];
}

// A failed build is recorded but the map is still returned, because the ASSERT macros cannot be
// used in a function that returns a value.
std::unique_ptr<BudgetMap> MapOf(int version, int level) {
    auto map = std::make_unique<BudgetMap>();
    EXPECT_TRUE(qrsym::QRCodeBudgetMap(version, level, map.get())) << Name(version, level);
    return map;
}

// Placing codewords whose bits spell bit k of their own index, for every k,
// spells each data module's codeword index out of the walk itself.
TEST(QrBudgetMap, EveryModuleCarriesTheCodewordThePlacementPutsThere) {
    for (int v = 1; v <= 40; ++v) {
        auto map = MapOf(v, qrsym::LEVEL_M);
        const int side = matrix_test::SymbolSize(v);
        const int total = matrix_test::kTotalCodewords[v - 1];
        ASSERT_EQ(map->codewords, total);
        std::vector<int> index(size_t(side) * side, 0);
        std::vector<int> kind(size_t(side) * side, 0);
        // One placement per bit of the largest index: version 1 has 26 codewords, so k runs from 0
        // to 4, and the 3706 of version 40 take 12 passes.
        for (int k = 0; (1 << k) < total; ++k) {
            auto m = matrix_test::InitSymbol(v);
            std::vector<int> codewords(total);
            // All eight bits of a codeword are equal, so the order of bits within it plays no
            // part. Codeword 5, binary 101, is dark in passes 0 and 2 and light in the others.
            for (int c = 0; c < total; ++c) codewords[c] = ((c >> k) & 1) ? 0xFF : 0;
            qrsym::QRCodePlaceCodewords(m.get(), codewords.data(), total);
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    const int32_t cell = m->cells[x][y];
                    // Overwritten in each pass. Later it matters just whether the cell is data,
                    // empty or a function module, so either data colour from the last pass will
                    // do.
                    kind[y * side + x] = cell;
                    if (cell == qrsym::DATA_DARK) index[y * side + x] |= 1 << k;
                }
        }
        int remainder = 0;
        for (int i = 0; i < side * side; ++i) {
            const int16_t got = map->module[i];
            const std::string at =
                Name(v, 1) + " module " + std::to_string(i % side) + "," + std::to_string(i / side);
            if (kind[i] == qrsym::DATA_DARK || kind[i] == qrsym::DATA_LIGHT) {
                EXPECT_EQ(got, index[i]) << at;
            } else if (kind[i] == qrsym::MODULE_EMPTY) {
                // A cell still empty after the placement was reached by no codeword, which makes
                // it a remainder module.
                EXPECT_EQ(got, qrsym::kBudgetRemainder) << at;
                ++remainder;
            } else if (got == qrsym::kBudgetAlignment) {
                // Alignment modules are function modules of the 5 x 5 patterns.
                EXPECT_TRUE(kind[i] == qrsym::ALIGNMENT_DARK || (kind[i] & 0xF0) == 0) << at;
            } else {
                EXPECT_EQ(got, qrsym::kBudgetProtected) << at;
            }
        }
        EXPECT_EQ(remainder, matrix_test::kRemainderBits[v - 1]) << Name(v, 1);
    }
}

TEST(QrBudgetMap, AlignmentPatternsOffTheTimingLinesAreMarked) {
    // Version 1 has none; version 2 one (25 modules); from version 7 on the
    // patterns on the timing lines stay protected with the timing (version
    // 7: 4 of its 6).
    const int expected[][2] = {{1, 0}, {2, 25}, {7, 4 * 25}, {14, 9 * 25}, {40, 36 * 25}};
    // A version with n alignment centres along a side has (n - 1) x (n - 1) patterns off the
    // timing lines: 3 centres give 4 in version 7, 4 give 9 in version 14, 7 give 36 in version
    // 40.
    for (const auto& row : expected) {
        auto map = MapOf(row[0], qrsym::LEVEL_L);
        int n = 0;
        for (int i = 0; i < map->width * map->height; ++i)
            n += map->module[i] == qrsym::kBudgetAlignment;
        EXPECT_EQ(n, row[1]) << "version " << row[0];
    }
}

// Data codewords 0, 1, 2, .. carry their own index, so the interleaved
// sequence says which data codeword, and so which block, sits at each place.
TEST(QrBudgetMap, CodewordsBelongToTheBlocksTheAssemblyInterleaves) {
    for (int v = 1; v <= 40; ++v)
        for (int level = 0; level < 4; ++level) {
            auto map = MapOf(v, level);
            const int32_t* cap = qrsym::CapacityRow(v, level);
            const int data = cap[qrsym::CAPACITY_DATA_CODEWORDS];
            // The first block of each size starts at these data indexes.
            std::vector<int> blockOfData(data);
            std::vector<int> size(map->blocks, 0);
            std::vector<int> capacity;
            int b = 0;
            int at = 0;
            // The table keeps eight rows for a version, of which the first EcBlockRowCount(v) are
            // read here.
            const int32_t(*rows)[8] = qrsym::ecBlockTable + (v - 1) * 8;
            for (int r = 0; r < qrsym::EcBlockRowCount(v); ++r) {
                if (rows[r][qrsym::EC_BLOCK_LEVEL] != level) continue;
                // b runs on across the rows, so a level with two block sizes numbers its blocks in
                // one sequence, in table order.
                for (int n = 0; n < rows[r][qrsym::EC_BLOCK_COUNT]; ++n, ++b) {
                    // With blocks of 15, 15, 16 and 16 data codewords, indexes 0 to 14 go to block
                    // 0, 15 to 29 to block 1, 30 to 45 to block 2 and 46 to 61 to block 3.
                    for (int k = 0; k < rows[r][qrsym::EC_BLOCK_DATA_CODEWORDS]; ++k)
                        blockOfData[at++] = b;
                    capacity.push_back(rows[r][qrsym::EC_BLOCK_EC_CAPACITY]);
                    size[b] = rows[r][qrsym::EC_BLOCK_CODEWORDS];
                }
            }
            ASSERT_EQ(b, map->blocks) << Name(v, level);
            for (int k = 0; k < b; ++k)
                EXPECT_EQ(map->correctable[k], capacity[k]) << Name(v, level) << " block " << k;
            std::vector<int> counted(b, 0);
            // Counts data and error-correction codewords alike, so the result must equal the full
            // size of each block.
            for (int c = 0; c < map->codewords; ++c) ++counted[map->blockOf[c]];
            EXPECT_EQ(counted, size) << Name(v, level);

            if (data > 255) continue;  // indexes must fit a codeword
            auto bits = std::make_unique<qrsym::BitString>();
            qrsym::BitStringClear(bits.get());
            for (int k = 0; k < data; ++k) qrsym::BitStringAppend(bits.get(), k, 8);
            auto scratch = std::make_unique<qrsym::CodewordScratch>();
            int32_t count = 0;
            int* out = qrsym::QRCodeCreateCodewords(bits.get(), v, level, scratch.get(),
                                                    qrsym::NoDiagnostics(), &count);
            ASSERT_NE(out, nullptr) << Name(v, level);
            // Data codewords fill the first places of the interleaved sequence, so out[i] is
            // itself a data index here. The error-correction codewords after them are covered by
            // the counts above.
            for (int i = 0; i < data; ++i)
                EXPECT_EQ(map->blockOf[i], blockOfData[out[i]]) << Name(v, level) << " at " << i;
            qrsym::ReleaseBlock(out);
        }
}

// The largest area holds by a module-by-module count of its mask, and the
// next size does not (or leaves the symbol): the search is exact.
TEST(QrBudgetMap, LargestCentredAreaIsTheLastThatHolds) {
    const qrsym::LogoShape shapes[] = {qrsym::LogoShape::kRectangle, qrsym::LogoShape::kCircle};
    for (int v = 1; v <= 40; ++v)
        for (int level = 0; level < 4; ++level) {
            auto map = MapOf(v, level);
            const size_t n = size_t(map->width) * map->height;
            for (qrsym::LogoShape shape : shapes)
                for (double aspect : {1.0, 2.5, 0.5})
                    for (int margin : {0, 30, 100}) {
                        if (shape == qrsym::LogoShape::kCircle && aspect != 1.0) continue;
                        const std::string name =
                            Name(v, level) + " shape " + std::to_string(int(shape)) + " aspect " +
                            std::to_string(aspect) + " margin " + std::to_string(margin);
                        const qrsym::CentredArea a = qrsym::LargestCentredArea(
                            *map, shape, aspect, 1, margin, qrsym::AlignmentRule::kKept);
                        auto count = std::make_unique<qrsym::BudgetCount>();
                        std::vector<uint8_t> covered(n, 0);
                        // Two modules more on the longer side keep the area centred in a symbol of
                        // odd width: after 7 x 3 comes side 9. Width 0 means that nothing held, so
                        // side 1 must fail as well.
                        const int side =
                            a.width == 0 ? 1 : (a.width > a.height ? a.width : a.height) + 2;
                        if (a.width > 0) {
                            ASSERT_TRUE(qrsym::MarkArea(*map, a, qrsym::AlignmentRule::kKept,
                                                        covered.data()))
                                << name;
                            qrsym::CountRegion(*map, covered.data(), count.get());
                            EXPECT_TRUE(qrsym::RegionHolds(*map, *count, margin,
                                                           qrsym::AlignmentRule::kKept))
                                << name;
                        }
                        const qrsym::CentredArea next =
                            qrsym::CentredBox(*map, shape, aspect, side, 1);
                        // The mask still holds the accepted area, which must not be counted
                        // together with the next one.
                        std::fill(covered.begin(), covered.end(), 0);
                        // A false return means the next size cannot be laid at all, so there is
                        // nothing to count.
                        if (qrsym::MarkArea(*map, next, qrsym::AlignmentRule::kKept,
                                            covered.data())) {
                            qrsym::CountRegion(*map, covered.data(), count.get());
                            EXPECT_FALSE(qrsym::RegionHolds(*map, *count, margin,
                                                            qrsym::AlignmentRule::kKept))
                                << name;
                        }
                    }
        }
}

}  // namespace
