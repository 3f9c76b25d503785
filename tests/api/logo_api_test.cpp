// The logo calls of the qrsym API, and encoding with a logo reserved and
// with the level boosted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qrsym/qrsym.h"
#include "support/api_symbols.h"

namespace {

using qrsym_test::Encode;
using qrsym_test::SymbolPtr;

// Asks the API for the largest logo area of a QR Code version and level, as the yardstick for the
// other tests. The size member has to be set before the call. A width of 0 comes with QRSYM_OK too
// and means that no area qualifies, so callers look at the width before they use the position.
qrsym_logo_area Largest(int version, int level, int margin, int shape = QRSYM_LOGO_RECTANGLE) {
    qrsym_logo_request r;
    qrsym_logo_request_init(&r);
    r.margin = margin;
    r.shape = shape;
    qrsym_logo_area a;
    a.size = sizeof a;
    EXPECT_EQ(qrsym_logo_largest(QRSYM_KIND_QR, version, level, &r, &a), QRSYM_OK);
    return a;
}

TEST(LogoApi, LargestAreaIsCentredAndGrowsWithTheLevelAndShrinksWithTheMargin) {
    for (int v : {1, 7, 15, 40}) {
        // Version 1 has 21 modules a side and version 40 has 177; the side is odd in every
        // version.
        const int side = 17 + 4 * v;
        for (int level = 0; level < 4; ++level) {
            const qrsym_logo_area a = Largest(v, level, QRSYM_LOGO_MARGIN_DEFAULT);
            const std::string name =
                "version " + std::to_string(v) + " level " + std::to_string(level);
            // On an odd side just an odd width leaves equal space on both sides, so an area is odd
            // or absent (0). A width of 3 in version 1 has to start at x = 9, since 2 * 9 + 3 =
            // 21.
            EXPECT_EQ(a.width % 2, a.width ? 1 : 0) << name;
            EXPECT_EQ(a.width, a.height) << name;
            if (a.width > 0) {
                EXPECT_EQ(2 * a.x + a.width, side) << name;
                EXPECT_DOUBLE_EQ(a.share, double(a.width) / side) << name;
            }
            EXPECT_GE(Largest(v, level, 0).width, a.width) << name;
            // At margin 100 no codeword may be touched: at most an area
            // within the centre alignment pattern (versions 7-13) remains.
            EXPECT_LE(Largest(v, level, 100).width, 3) << name;
        }
    }
    // Level H of version 40 holds a logo of about a quarter of the width.
    const qrsym_logo_area h = Largest(40, QRSYM_LEVEL_H, 0);
    // The bounds are loose on purpose of the ratio alone: on a side of 177 they admit odd widths
    // from 37 to 105.
    EXPECT_GT(h.share, 0.2);
    EXPECT_LT(h.share, 0.6);
    // A higher level is not always a larger logo: in version 15 a centred
    // square reaches H's 18 short blocks harder than Q's 12 long ones.
    EXPECT_LT(Largest(15, QRSYM_LEVEL_H, QRSYM_LOGO_MARGIN_DEFAULT).width,
              Largest(15, QRSYM_LEVEL_Q, QRSYM_LOGO_MARGIN_DEFAULT).width);
}

// Runs the budget check on three coverings of the same version 10 symbol: the area the API itself
// calls largest, which must hold, then all modules, then a single finder module, which must both
// fail.
TEST(LogoApi, BudgetCheckReportsEveryBlockOfTheLargestAreaAndOfARegionTooLarge) {
    const int v = 10;
    const int side = 17 + 4 * v;
    const qrsym_logo_area a = Largest(v, QRSYM_LEVEL_Q, QRSYM_LOGO_MARGIN_DEFAULT);
    // One byte per module, 57 * 57 for version 10; nonzero means covered. The mask call fills it
    // and the budget check reads it.
    std::vector<uint8_t> covered(size_t(side) * side, 0);
    ASSERT_EQ(qrsym_logo_mask(QRSYM_KIND_QR, v, &a, covered.data(), covered.size()), QRSYM_OK);
    qrsym_budget budget;
    budget.size = sizeof budget;
    std::vector<qrsym_budget_block> blocks(8);
    ASSERT_EQ(qrsym_budget_check(QRSYM_KIND_QR, v, QRSYM_LEVEL_Q, covered.data(),
                                 QRSYM_LOGO_MARGIN_DEFAULT, &budget, blocks.data(), blocks.size()),
              QRSYM_OK);
    EXPECT_EQ(budget.holds, 1);
    EXPECT_EQ(budget.blocks, 8);  // 10-Q: 6 blocks of 19 and 2 of 20 data codewords
    EXPECT_EQ(budget.protected_covered, 0);
    EXPECT_EQ(budget.alignment_covered, 0);
    EXPECT_GE(budget.least_reserve, 0);
    for (const qrsym_budget_block& b : blocks) {
        EXPECT_EQ(b.correctable, 12);
        // The margin keeps part of the correction back: 24 EC codewords repair 12 wrong ones, and
        // 12 * 70 / 100 in integers leaves 8 that the logo may touch.
        EXPECT_EQ(b.allowed, 12 * 70 / 100);
        EXPECT_EQ(b.holds, 1);
        EXPECT_LE(b.touched, b.allowed);
    }
    // The whole symbol covers finders and every block beyond its count.
    std::fill(covered.begin(), covered.end(), 1);
    // Margin 0 frees all 12 correctable codewords of a block, so the failure expected here does
    // not come from the margin.
    ASSERT_EQ(qrsym_budget_check(QRSYM_KIND_QR, v, QRSYM_LEVEL_Q, covered.data(), 0, &budget,
                                 blocks.data(), blocks.size()),
              QRSYM_OK);
    EXPECT_EQ(budget.holds, 0);
    // Three finders of 7 by 7 make 147 modules; the count must exceed that, so it takes in other
    // protected modules as well.
    EXPECT_GT(budget.protected_covered, 3 * 49);
    // Version 10 has six alignment patterns of 25 modules, two of them lying across the timing
    // lines. The expected count is that of the other four, 100.
    EXPECT_EQ(budget.alignment_covered, 4 * 25);
    // The reserve is the allowed count less the touched one, taken from the worst block. With all
    // 44 codewords of a long block touched it is -32; a short block of 43 would give -31.
    EXPECT_EQ(budget.least_reserve, 12 - 44);  // a block of 20 + 24 codewords
    for (const qrsym_budget_block& b : blocks) EXPECT_EQ(b.holds, 0);
    // One finder module alone is never safe, whatever the margin.
    std::fill(covered.begin(), covered.end(), 0);
    // Index 0 is the top left module, a corner of a finder. Null with a capacity of 0 asks for the
    // totals without the per-block results; null with a capacity of 1 is an error, as the next
    // test checks.
    covered[0] = 1;
    ASSERT_EQ(
        qrsym_budget_check(QRSYM_KIND_QR, v, QRSYM_LEVEL_H, covered.data(), 0, &budget, nullptr, 0),
        QRSYM_OK);
    EXPECT_EQ(budget.holds, 0);
    EXPECT_EQ(budget.protected_covered, 1);
}

TEST(LogoApi, RefusesWhatItCannotAnswer) {
    qrsym_logo_area a;
    a.size = sizeof a;
    qrsym_logo_request r;
    qrsym_logo_request_init(&r);
    // Sized for version 1. The "mask capacity" case asks for version 2, whose 25 * 25 = 625
    // modules do not fit in these 441 bytes.
    std::vector<uint8_t> covered(21 * 21, 0);
    qrsym_budget budget;
    budget.size = sizeof budget;
    // The calls run while the table is being built, so got already holds the returned status and
    // the loop below just compares. The cases share one area and one budget, whose contents are
    // not looked at.
    struct Case {
        const char* name;
        int got;
        int code;
    };
    // Each bad request is a copy of the defaults with one field out of range, so a refusal can be
    // traced to that field.
    qrsym_logo_request badMargin = r;
    badMargin.margin = 101;
    qrsym_logo_request badAspect = r;
    badAspect.aspect = 0;
    qrsym_logo_request badShape = r;
    badShape.shape = 2;
    // This size is the byte size of the caller's structure, not of the logo: 4 bytes cannot hold
    // an area.
    qrsym_logo_area small = a;
    small.size = 4;
    // A valid area moved to column 20, the last of 21, so that anything wider than one module runs
    // off the right edge.
    qrsym_logo_area outside = Largest(1, QRSYM_LEVEL_H, 0);
    outside.x = 20;
    const Case cases[] = {
        {"null area", qrsym_logo_largest(0, 1, 0, &r, nullptr), QRSYM_ERR_ARGUMENT},
        {"area too small", qrsym_logo_largest(0, 1, 0, &r, &small), QRSYM_ERR_ARGUMENT},
        {"margin 101", qrsym_logo_largest(0, 1, 0, &badMargin, &a), QRSYM_ERR_ARGUMENT},
        {"aspect 0", qrsym_logo_largest(0, 1, 0, &badAspect, &a), QRSYM_ERR_ARGUMENT},
        {"shape 2", qrsym_logo_largest(0, 1, 0, &badShape, &a), QRSYM_ERR_ARGUMENT},
        {"version 41", qrsym_logo_largest(0, 41, 0, &r, &a), QRSYM_ERR_OPTION},
        {"level 4", qrsym_logo_largest(0, 1, 4, &r, &a), QRSYM_ERR_OPTION},
        {"kind 3", qrsym_logo_largest(3, 1, 0, &r, &a), QRSYM_ERR_OPTION},
        {"Micro QR", qrsym_logo_largest(QRSYM_KIND_MICRO, 4, 0, &r, &a), QRSYM_ERR_UNSUPPORTED},
        {"rMQR level L", qrsym_logo_largest(QRSYM_KIND_RMQR, 1, 0, &r, &a), QRSYM_ERR_OPTION},
        {"rMQR version 33", qrsym_logo_largest(QRSYM_KIND_RMQR, 33, 1, &r, &a), QRSYM_ERR_OPTION},
        {"mask capacity", qrsym_logo_mask(0, 2, &a, covered.data(), covered.size()),
         QRSYM_ERR_ARGUMENT},
        {"mask outside", qrsym_logo_mask(0, 1, &outside, covered.data(), covered.size()),
         QRSYM_ERR_ARGUMENT},
        {"check null mask", qrsym_budget_check(0, 1, 0, nullptr, 0, &budget, nullptr, 0),
         QRSYM_ERR_ARGUMENT},
        {"check margin -1", qrsym_budget_check(0, 1, 0, covered.data(), -1, &budget, nullptr, 0),
         QRSYM_ERR_ARGUMENT},
        {"check blocks null", qrsym_budget_check(0, 1, 0, covered.data(), 0, &budget, nullptr, 1),
         QRSYM_ERR_ARGUMENT},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.code) << c.name;
    // NULL takes the defaults.
    EXPECT_EQ(qrsym_logo_largest(0, 5, 3, nullptr, &a), QRSYM_OK);
}

// Fresh defaults by value. The tests assign the result again between cases to clear what an
// earlier case had set.
qrsym_options Options() {
    qrsym_options o;
    qrsym_options_init(&o);
    return o;
}

// Boost uses room left in the version already chosen and must not enlarge the symbol. Version 1
// holds 17, 14, 11 and 7 bytes at L, M, Q and H, so the 11 bytes of "example.com" rise from L
// exactly to Q.
TEST(LogoApi, BoostRaisesTheLevelAsFarAsTheVersionAllows) {
    qrsym_options o = Options();
    SymbolPtr plain = Encode(o, "example.com");
    ASSERT_TRUE(plain);
    EXPECT_EQ(qrsym_symbol_level(plain.get()), QRSYM_LEVEL_L);
    qrsym_logo_area none;
    none.size = sizeof none;
    // A symbol encoded without a logo still answers with QRSYM_OK, and a width of 0 tells that
    // nothing was reserved.
    ASSERT_EQ(qrsym_symbol_logo(plain.get(), &none), QRSYM_OK);
    EXPECT_EQ(none.width, 0);
    o.boost = 1;
    SymbolPtr boosted = Encode(o, "example.com");
    ASSERT_TRUE(boosted);
    EXPECT_EQ(qrsym_symbol_version(boosted.get()), 1);
    EXPECT_EQ(qrsym_symbol_level(boosted.get()), QRSYM_LEVEL_Q);
    // 14 bytes fit version 1 at L and M only.
    SymbolPtr longer = Encode(o, "example.com/ab");
    ASSERT_TRUE(longer);
    EXPECT_EQ(qrsym_symbol_version(longer.get()), 1);
    EXPECT_EQ(qrsym_symbol_level(longer.get()), QRSYM_LEVEL_M);
    // The level given is the lowest; Micro QR boosts within its levels.
    o.level = QRSYM_LEVEL_H;
    // Boost is still on here. Eleven bytes exceed the 7 of version 1 at H, so the symbol has to
    // grow rather than fall below the level given.
    SymbolPtr high = Encode(o, "example.com");
    ASSERT_TRUE(high);
    EXPECT_EQ(qrsym_symbol_level(high.get()), QRSYM_LEVEL_H);
    o = Options();
    o.kind = QRSYM_KIND_MICRO;
    o.boost = 1;
    SymbolPtr micro = Encode(o, "123456");  // M2: 10 digits at L, 8 at M
    ASSERT_TRUE(micro);
    EXPECT_EQ(qrsym_symbol_version(micro.get()), 2);
    EXPECT_EQ(qrsym_symbol_level(micro.get()), QRSYM_LEVEL_M);
}

// Encodes one text with several logo sizes, then checks the chosen symbol from three sides:
// against the largest area of its version and level, by decoding it with the logo modules light,
// and, without boost, against the next smaller version.
TEST(LogoApi, EncodeChoosesTheSmallestSymbolInWhichTheLogoIsSafe) {
    const std::string data = "https://example.com/a/logo/that/still/scans";
    for (int boost : {0, 1})
        for (int size : {10, 15, 20}) {
            qrsym_options o = Options();
            o.logo_size = size;
            o.boost = boost;
            SymbolPtr s = Encode(o, data);
            const std::string name =
                "boost " + std::to_string(boost) + " size " + std::to_string(size);
            ASSERT_TRUE(s) << name;
            const int v = qrsym_symbol_version(s.get());
            const int level = qrsym_symbol_level(s.get());
            const int side = qrsym_symbol_width(s.get());
            // The percentage of the side is rounded up, then an even result is raised to the next
            // odd one so that the logo can be centred. For 20 % of 29 modules, (580 + 99) / 100
            // gives 6, and | 1 makes it 7.
            const int wanted = (size * side + 99) / 100 | 1;
            EXPECT_GE(Largest(v, level, QRSYM_LOGO_MARGIN_DEFAULT).width, wanted) << name;
            // The area reserved is the size asked for, its modules light, and
            // the symbol with them cleared reads.
            qrsym_logo_area area;
            area.size = sizeof area;
            ASSERT_EQ(qrsym_symbol_logo(s.get(), &area), QRSYM_OK);
            EXPECT_EQ(area.width, wanted) << name;
            EXPECT_EQ(2 * area.y + area.height, side) << name;
            std::vector<uint8_t> covered(size_t(side) * side, 0);
            ASSERT_EQ(qrsym_logo_mask(QRSYM_KIND_QR, v, &area, covered.data(), covered.size()),
                      QRSYM_OK);
            const uint8_t* modules = qrsym_symbol_modules(s.get());
            for (size_t i = 0; i < covered.size(); ++i)
                EXPECT_TRUE(covered[i] == 0 || modules[i] == 0) << name << " module " << i;
            // Dark modules cleared for the logo reach the decoder as errors, so a correct read
            // shows that error correction really repairs them.
            const qrsym_test::Decoded d =
                qrsym_test::DecodeZxing(qrsym_test::SymbolToImage(s.get()));
            EXPECT_TRUE(d.ok && d.bytes == data) << name;
            // Without boost both versions are compared at level L. With it, the smaller version
            // might have been tried at another level, so this comparison would prove nothing.
            if (boost == 0) {
                EXPECT_EQ(level, QRSYM_LEVEL_L) << name;
                if (v > 3) {  // 3 is the data's own version at L
                    // The version below is 4 modules narrower, and the percentage is taken of that
                    // side: 15 % of 33 gives 5. If this width fitted there, the encoder should
                    // have stopped at that version.
                    const int below = (size * (side - 4) + 99) / 100 | 1;
                    EXPECT_LT(Largest(v - 1, level, QRSYM_LOGO_MARGIN_DEFAULT).width, below)
                        << name;
                }
            }
        }
}

// Checks the details of a logo failure: given repeats the size asked for, while capacity is the
// widest logo, in modules, of the version and level named.
TEST(LogoApi, ALogoThatFitsNoSymbolAllowedFailsWithTheLargestThatWould) {
    qrsym_options o = Options();
    o.logo_size = 9;
    o.logo_unit = QRSYM_LOGO_UNIT_MODULES;
    o.version = 2;
    o.fixed_version = 1;
    qrsym_error_details d;
    qrsym_error_details_init(&d);
    qrsym_symbol* s = nullptr;
    ASSERT_EQ(qrsym_encode_detailed(&o, "hello", 5, &s, &d), QRSYM_ERR_LOGO);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(d.field, QRSYM_FIELD_LOGO);
    EXPECT_EQ(d.version, 2);
    EXPECT_EQ(d.given, 9);
    EXPECT_EQ(d.capacity, Largest(2, QRSYM_LEVEL_L, QRSYM_LOGO_MARGIN_DEFAULT).width);
    EXPECT_NE(std::string(d.message).find("not safe in QR Code version 2"), std::string::npos)
        << d.message;
    // 100 % of the width is safe nowhere: the details name version 40.
    o = Options();
    o.logo_size = 100;
    // With boost the level may climb to H, which is why the details are expected to name H and not
    // the default L.
    o.boost = 1;
    ASSERT_EQ(qrsym_encode_detailed(&o, "hello", 5, &s, &d), QRSYM_ERR_LOGO);
    EXPECT_EQ(d.version, 40);
    EXPECT_EQ(d.level, QRSYM_LEVEL_H);
    // The request was in percent, yet the capacity is compared with a width in modules.
    EXPECT_EQ(d.capacity, Largest(40, QRSYM_LEVEL_H, QRSYM_LOGO_MARGIN_DEFAULT).width);
    // Options out of range, and kinds without a logo budget.
    struct Case {
        const char* name;
        int size;
        int unit;
        int kind;
        int code;
    } const cases[] = {
        {"101 %", 101, QRSYM_LOGO_UNIT_PERCENT, QRSYM_KIND_QR, QRSYM_ERR_OPTION},
        {"-1", -1, QRSYM_LOGO_UNIT_PERCENT, QRSYM_KIND_QR, QRSYM_ERR_OPTION},
        {"178 modules", 178, QRSYM_LOGO_UNIT_MODULES, QRSYM_KIND_QR, QRSYM_ERR_OPTION},
        {"unit 2", 10, 2, QRSYM_KIND_QR, QRSYM_ERR_OPTION},
        {"Micro QR", 10, QRSYM_LOGO_UNIT_PERCENT, QRSYM_KIND_MICRO, QRSYM_ERR_UNSUPPORTED},
    };
    // Each case starts from fresh options, and the logo field must be named both for values out of
    // range and for a kind that has no logo support.
    for (const Case& c : cases) {
        o = Options();
        o.logo_size = c.size;
        o.logo_unit = c.unit;
        o.kind = c.kind;
        EXPECT_EQ(qrsym_encode_detailed(&o, "hello", 5, &s, &d), c.code) << c.name;
        EXPECT_EQ(d.field, QRSYM_FIELD_LOGO) << c.name;
    }
}

}  // namespace
