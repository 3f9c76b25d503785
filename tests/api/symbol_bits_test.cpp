// qrsym_symbol_data_bits and qrsym_symbol_capacity_bits: the stream's bits
// (every header and segment) and what the version and level hold, for each
// kind, counted by hand from the segment sizes.
#include <gtest/gtest.h>

#include <string>

#include "qrsym/qrsym.h"
#include "support/api_symbols.h"

namespace {

struct BitsCase {
    const char* name;
    int kind;
    int eci;
    std::string data;
    int used;
    int capacity;
};

TEST(SymbolBits, UsedAndCapacityByKind) {
    const BitsCase cases[] = {
        // mode 4 + count 10 + 5 digits 17; version 1-L holds 19 codewords.
        {"QR Code numeric", QRSYM_KIND_QR, QRSYM_ECI_NONE, "12345", 31, 152},
        // ECI header 4 + 8, byte 4 + 8 + 5 * 8.
        {"QR Code ECI and bytes", QRSYM_KIND_QR, QRSYM_ECI_AUTO, u8"café", 64, 152},
        // M1: no mode indicator, count 3, 17 data bits; 20 bits in all.
        {"Micro QR M1", QRSYM_KIND_MICRO, QRSYM_ECI_NONE, "12345", 20, 20},
        // R11x27 at M: mode 3 + count 4 + 17; 7 data codewords.
        {"rMQR", QRSYM_KIND_RMQR, QRSYM_ECI_NONE, "12345", 24, 56},
    };
    for (const BitsCase& c : cases) {
        qrsym_options o;
        qrsym_options_init(&o);
        o.kind = c.kind;
        o.eci = c.eci;
        qrsym_test::SymbolPtr s = qrsym_test::Encode(o, c.data);
        ASSERT_TRUE(s) << c.name;
        EXPECT_EQ(qrsym_symbol_data_bits(s.get()), c.used) << c.name;
        EXPECT_EQ(qrsym_symbol_capacity_bits(s.get()), c.capacity) << c.name;
    }
    EXPECT_EQ(qrsym_symbol_data_bits(nullptr), 0);
    EXPECT_EQ(qrsym_symbol_capacity_bits(nullptr), 0);
}

}  // namespace
