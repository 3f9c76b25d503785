// The logo budget of rMQR symbols: the map against the placement and the
// interleaving, and the largest area against the zxing-wasm reader.
#include "rmqr/rmqr_budget.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "qrsym/qrsym.h"
#include "rmqr/rmqr_codewords.h"
#include "rmqr/rmqr_matrix.h"
#include "rmqr/rmqr_versions.h"
#include "support/api_symbols.h"
#include "support/rmqr_reader.h"

namespace {

// Every data module holds the bit the placement gives it: random codewords
// placed, each module's bit read back through the map (bit n % 8 of the
// module's codeword counts along the placement order, so here only the
// codeword's identity is checked: flipping one codeword flips exactly the
// modules the map gives it).
TEST(RmqrBudget, EveryCodewordOwnsTheModulesThePlacementGivesIt) {
    std::mt19937 rng(5);
    for (int index = 0; index < qrsym::kRmqrVersionCount; ++index) {
        qrsym::BudgetMap map;
        ASSERT_TRUE(qrsym::RmqrBudgetMap(index, qrsym::RMQR_LEVEL_M, &map)) << index;
        const qrsym::RmqrVersion& v = qrsym::rmqrVersions[index];
        std::vector<uint8_t> codewords(size_t(v.nCodewords), 0);
        qrsym::RmqrMatrix base, flipped;
        qrsym::RmqrInitMatrix(&base, index);
        qrsym::RmqrPlaceCodewords(&base, codewords.data(), v.nCodewords);
        const int c = int(rng() % unsigned(v.nCodewords));
        codewords[size_t(c)] = 0xFF;
        qrsym::RmqrInitMatrix(&flipped, index);
        qrsym::RmqrPlaceCodewords(&flipped, codewords.data(), v.nCodewords);
        int owned = 0;
        for (int i = 0; i < v.nHeight * v.nWidth; ++i) {
            const bool changed = base.cell[i] != flipped.cell[i];
            EXPECT_EQ(changed, map.module[i] == c)
                << "R" << int(v.nHeight) << "x" << int(v.nWidth) << " module " << i;
            owned += map.module[i] == c;
        }
        EXPECT_EQ(owned, 8) << index;
    }
}

// Data codewords carrying their own index show which block the encoder's
// interleaving puts at each place.
TEST(RmqrBudget, CodewordsBelongToTheBlocksTheEncoderInterleaves) {
    for (int index = 0; index < qrsym::kRmqrVersionCount; ++index)
        for (int level : {qrsym::RMQR_LEVEL_M, qrsym::RMQR_LEVEL_H}) {
            qrsym::BudgetMap map;
            ASSERT_TRUE(qrsym::RmqrBudgetMap(index, level, &map));
            const qrsym::RmqrBlocks& b = qrsym::rmqrVersions[index].level[level];
            std::vector<uint8_t> data(size_t(b.nDataCodewords));
            for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
            std::vector<uint8_t> out(size_t(qrsym::rmqrVersions[index].nCodewords));
            ASSERT_TRUE(qrsym::RmqrInterleaveCodewords(data.data(), index, level, out.data()));
            // The block of data codeword i in block order.
            std::vector<int> blockOf;
            const int shortLength = b.nDataCodewords / b.nBlocks;
            const int firstLong = b.nBlocks - b.nDataCodewords % b.nBlocks;
            for (int k = 0; k < b.nBlocks; ++k)
                for (int j = 0; j < shortLength + (k >= firstLong ? 1 : 0); ++j)
                    blockOf.push_back(k);
            for (int i = 0; i < b.nDataCodewords; ++i)
                EXPECT_EQ(map.blockOf[i], blockOf[out[size_t(i)]]) << index << " at " << i;
            EXPECT_EQ(map.correctable[0], qrsym::RmqrEcPerBlock(index, level) / 2);
        }
}

// The largest centred square at margin 0 drawn as the worst logo, every
// module of the box turned over (so that every codeword touched is an
// error), with its border light, reads; one module larger on every side,
// where that takes a block past its count, does not.
TEST(RmqrBudget, LargestAreaReadsInZxing) {
    std::vector<qrsym_test::RmqrInput> exact, larger;
    std::vector<std::string> payloads;
    for (int version = 1; version <= qrsym::kRmqrVersionCount; ++version)
        for (int level : {QRSYM_LEVEL_M, QRSYM_LEVEL_H}) {
            qrsym_options o;
            qrsym_options_init(&o);
            o.kind = QRSYM_KIND_RMQR;
            o.version = version;
            o.fixed_version = 1;
            o.level = level;
            const std::string data = "R" + std::to_string(version);
            qrsym_test::SymbolPtr s = qrsym_test::Encode(o, data);
            ASSERT_TRUE(s) << version;
            qrsym_logo_request r;
            qrsym_logo_request_init(&r);
            r.margin = 0;
            qrsym_logo_area a;
            a.size = sizeof a;
            ASSERT_EQ(qrsym_logo_largest(QRSYM_KIND_RMQR, version, level, &r, &a), QRSYM_OK);
            if (a.width == 0) continue;
            const int w = qrsym_symbol_width(s.get()), h = qrsym_symbol_height(s.get());
            for (int grow = 0; grow < 2; ++grow) {
                qrsym_logo_area b = a;
                b.x -= grow, b.y -= grow, b.width += 2 * grow, b.height += 2 * grow;
                std::vector<uint8_t> covered(size_t(w) * h, 0);
                if (qrsym_logo_mask(QRSYM_KIND_RMQR, version, &b, covered.data(), covered.size()) !=
                    QRSYM_OK)
                    continue;
                // A larger area that stops at a function pattern says
                // nothing of the budget (readers forgive a few timing
                // modules): only those past a block's count are kept.
                qrsym_budget budget;
                budget.size = sizeof budget;
                ASSERT_EQ(qrsym_budget_check(QRSYM_KIND_RMQR, version, level, covered.data(), 0,
                                             &budget, nullptr, 0),
                          QRSYM_OK);
                if (grow && budget.protected_covered > 0) continue;
                EXPECT_EQ(budget.holds, grow ? 0 : 1) << data;
                std::vector<std::string> rows = qrsym_test::SymbolRows(s.get());
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const bool inBox =
                            x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height;
                        if (covered[size_t(y) * w + x])
                            rows[size_t(y)][size_t(x)] = inBox ? '1' : '0';
                    }
                (grow ? larger : exact).push_back({rows, ""});
                if (!grow) payloads.push_back(data);
            }
        }
    ASSERT_GT(exact.size(), 20u);
    const std::vector<qrsym_test::RmqrRead> reads = qrsym_test::DecodeZxingWasmRmqr(exact);
    for (size_t i = 0; i < reads.size(); ++i)
        EXPECT_TRUE(reads[i].ok && reads[i].bytes == payloads[i])
            << payloads[i] << " " << reads[i].reason;
    int lost = 0;
    for (const qrsym_test::RmqrRead& read : qrsym_test::DecodeZxingWasmRmqr(larger))
        lost += read.ok ? 0 : 1;
    std::printf("rMQR: %zu of %zu at margin 0 read; one module larger: %d of %zu lost\n",
                exact.size(), exact.size(), lost, larger.size());
    EXPECT_EQ(lost, int(larger.size()));
}

}  // namespace
