/*
 * Checks the arithmetic and the character rules that segments are built on. Capacities are tested
 * against SegmentDataBits as its inverse, the modes' character sets by the index of the first byte
 * they cannot carry, and ECI designators by width and value together. The tests share no state and
 * call plain functions, so they can run in any order.
 */
#include "core/segment_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "core/capacity.h"
#include "core/stream_rules.h"

namespace qrsym {
namespace {

// Every kind's capacities come from CharactersInBits: it must be the largest
// count whose data bits fit, for every mode and every budget.
TEST(CharactersInBits, LargestCountWhoseDataBitsFit) {
    for (int mode : {MODE_NUMERIC, MODE_ALPHANUMERIC, MODE_BYTE, MODE_KANJI}) {
        EXPECT_EQ(CharactersInBits(mode, -1), 0) << "mode " << mode;
        for (int bits = 0; bits <= 400; ++bits) {
            const int n = CharactersInBits(mode, bits);
            EXPECT_LE(SegmentDataBits(mode, n), bits) << "mode " << mode << ", bits " << bits;
            // One more character must not fit, which makes n the largest count. In numeric mode 13
            // bits hold 3 digits, since a fourth would need 14.
            EXPECT_GT(SegmentDataBits(mode, n + 1), bits) << "mode " << mode << ", bits " << bits;
        }
    }
}

struct UncarriedCase {
    const char* name;
    int mode;
    std::string data;
    bool fnc1;
    // Under FNC1 a GS is written as a single % and a data % as two. GS followed by % would become
    // %%%, which reads back as % and then GS, so that row stops at index 1.
    int first;  // -1: carried whole
};

TEST(FirstUncarried, FirstByteEachModeCannotCarry) {
    const UncarriedCase cases[] = {
        {"digits", MODE_NUMERIC, "0123456789", false, -1},
        {"letter after digits", MODE_NUMERIC, "12A4", false, 2},
        {"alphanumeric set", MODE_ALPHANUMERIC, "AZ09 $%*+-./:", false, -1},
        {"lower case", MODE_ALPHANUMERIC, "ABc", false, 2},
        {"GS without FNC1", MODE_ALPHANUMERIC,
         "A\x1D"
         "B",
         false, 1},
        {"GS under FNC1", MODE_ALPHANUMERIC,
         "A\x1D"
         "B",
         true, -1},
        {"GS before % under FNC1", MODE_ALPHANUMERIC, "A\x1D%", true, 1},
        {"byte carries all", MODE_BYTE, std::string("\x00\xFF\x80", 3), false, -1},
        {"Kanji pairs", MODE_KANJI, "\x93\xFA\x96\x7B", false, -1},
        {"second pair no Kanji", MODE_KANJI, "\x93\xFA\x82\x00", false, 2},
        {"lone last byte", MODE_KANJI, "\x93\xFA\x93", false, 2},
        {"empty Kanji", MODE_KANJI, "", false, -1},
    };
    for (const UncarriedCase& c : cases) {
        const auto* data = reinterpret_cast<const unsigned char*>(c.data.data());
        EXPECT_EQ(FirstUncarried(c.mode, data, static_cast<int>(c.data.size()), c.fnc1), c.first)
            << c.name;
    }
}

// The designator's width and prefix at each width's ends.
TEST(EciDesignator, WidthAndPrefixAtTheBoundaries) {
    // The prefixes are the bits 0, 10 and 110 on top of the number: 16383 is 0x3FFF and gives
    // 0xBFFF, and 16384 is 0x4000 and gives 0xC04000.
    const struct {
        int eci;
        int bits;
        uint32_t value;
    } cases[] = {{0, 8, 0x00},        {127, 8, 0x7F},        {128, 16, 0x8080},
                 {16383, 16, 0xBFFF}, {16384, 24, 0xC04000}, {kMaxEci, 24, 0xCF423F}};
    for (const auto& c : cases) {
        EXPECT_EQ(EciDesignatorBits(c.eci), c.bits) << c.eci;
        EXPECT_EQ(EciDesignator(c.eci), c.value) << c.eci;
    }
}

}  // namespace
}  // namespace qrsym
