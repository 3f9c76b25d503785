#include "microqr/micro_rs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/allocation.h"
#include "core/reed_solomon.h"
#include "microqr/micro_rs_reference.h"

namespace qrsym {
namespace {

using Bytes = std::vector<uint8_t>;

// Runs the coder over data as a stream builder does.
Bytes Remainder(const Bytes& data, int n) {
    Bytes ec(static_cast<size_t>(n), 0xFF);
    EXPECT_TRUE(MicroRsInitField(285));
    EXPECT_TRUE(MicroRsMakeGenerator(n, 0));
    MicroRsRemainder(static_cast<int>(data.size()), data.data(), ec.data());
    MicroRsFree();
    return ec;
}

TEST(MicroRsField, TablesOfGf256) {
    ASSERT_TRUE(MicroRsInitField(285));
    const MicroRsState& s = g_microRs;
    EXPECT_EQ(s.nSymbolBits, 8);
    EXPECT_EQ(s.nFieldMax, 255);
    EXPECT_EQ(s.nPolynomial, 285);
    EXPECT_EQ(s.pExp[0], 1);
    EXPECT_EQ(s.pExp[8], 0x1D);
    EXPECT_EQ(s.pExp[254], 0x8E);
    EXPECT_EQ(s.pLog[2], 1);
    // alpha generates the whole multiplicative group: log and exp invert.
    std::vector<bool> seen(256, false);
    for (int e = 0; e < 255; ++e) {
        int x = s.pExp[e];
        ASSERT_GE(x, 1);
        ASSERT_LE(x, 255);
        EXPECT_FALSE(seen[x]) << "alpha^" << e;
        seen[x] = true;
        EXPECT_EQ(s.pLog[x], e);
    }
    MicroRsFree();
}

TEST(MicroRsField, RejectsUnusablePolynomials) {
    EXPECT_FALSE(MicroRsInitField(0));
    EXPECT_FALSE(MicroRsInitField(1));
    EXPECT_FALSE(MicroRsInitField(0x1100B));  // degree 16: codewords would not be bytes
    EXPECT_EQ(g_microRs.pLog, nullptr);
    EXPECT_FALSE(MicroRsMakeGenerator(2, 0));  // no field
}

TEST(MicroRsGenerator, PublishedPolynomials) {
    struct Case {
        int n;
        std::vector<int> coefficients;  // x^0 first
    };
    const Case cases[] = {
        {2, {2, 3, 1}},
        {5, {116, 147, 63, 198, 31, 1}},
        {7, {117, 68, 11, 164, 154, 122, 127, 1}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(MicroRsInitField(285));
        ASSERT_TRUE(MicroRsMakeGenerator(c.n, 0));
        EXPECT_EQ(g_microRs.nEcCount, c.n);
        std::vector<int> g(g_microRs.pGenerator, g_microRs.pGenerator + c.n + 1);
        EXPECT_EQ(g, c.coefficients) << "n = " << c.n;
        MicroRsFree();
        EXPECT_EQ(g_microRs.pGenerator, nullptr);
    }
    EXPECT_FALSE(MicroRsMakeGenerator(0, 0));
}

TEST(MicroRsRemainder, CodewordExamples) {
    struct Case {
        const char* name;
        Bytes data;
        Bytes ec;
    };
    const Case cases[] = {
        {"all zero", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {"M2-L 01234567", {0x40, 0x18, 0xAC, 0xC3, 0x00}, {0x86, 0x0D, 0x22, 0xAE, 0x30}},
        {"M1 low-half final codeword", {0xA0, 0x62, 0x02}, {0x1B, 0xDB}},
        {"M1 01234, final 0010 as high half", {0xA0, 0x62, 0x20}, {0x7D, 0x9F}},
        {"M1 empty text", {0x00, 0xEC, 0x00}, {0xBE, 0x52}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Remainder(c.data, static_cast<int>(c.ec.size())), c.ec) << c.name;
}

// Evaluates the codeword polynomial (data then ec, highest power first) at x.
int Evaluate(const Bytes& codeword, int x) {
    int value = 0;
    for (uint8_t c : codeword) {
        int product = 0;
        if (value != 0 && x != 0)
            product = g_microRs.pExp[(g_microRs.pLog[value] + g_microRs.pLog[x]) % 255];
        value = product ^ c;
    }
    return value;
}

// Every codeword the coder completes vanishes at the generator's roots, for
// all the data and error correction sizes of the Micro QR versions.
TEST(MicroRsRemainder, CodewordsVanishAtTheRoots) {
    const int sizes[][2] = {{3, 2}, {5, 5}, {4, 6}, {11, 6}, {9, 8}, {16, 8}, {14, 10}, {10, 14}};
    uint32_t seed = 12345;
    for (const auto& size : sizes) {
        Bytes data(static_cast<size_t>(size[0]));
        for (uint8_t& d : data)
            d = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
        Bytes codeword = data;
        Bytes ec = Remainder(data, size[1]);
        codeword.insert(codeword.end(), ec.begin(), ec.end());
        ASSERT_TRUE(MicroRsInitField(285));
        for (int root = 0; root < size[1]; ++root)
            EXPECT_EQ(Evaluate(codeword, g_microRs.pExp[root]), 0)
                << size[0] << "+" << size[1] << " at alpha^" << root;
        MicroRsFree();
    }
}

// The library's field tables and generators, which the stream builders use,
// are the ones the coder builds at run time (x^n divided by the generator
// leaves its coefficients below x^n), and both codings agree for every error
// correction count up to 14 and data lengths around the Micro QR sizes.
TEST(MicroRsEncode, MatchesTheRunTimeCoder) {
    ASSERT_TRUE(MicroRsInitField(285));
    for (int e = 0; e < 255; ++e) {
        EXPECT_EQ(gfExp[e], g_microRs.pExp[e]) << "exp " << e;
        EXPECT_EQ(gfLog[g_microRs.pExp[e]], e) << "log of alpha^" << e;
    }
    for (int n = 1; n <= kMicroMaxEcCodewords; ++n) {
        ASSERT_TRUE(MicroRsMakeGenerator(n, 0));
        const uint8_t one = 1;
        Bytes ec(static_cast<size_t>(n), 0xFF);
        ASSERT_TRUE(MicroRsEncode(n, 1, &one, ec.data()));
        for (int j = 0; j < n; ++j)
            EXPECT_EQ(ec[static_cast<size_t>(n - 1 - j)], g_microRs.pGenerator[j])
                << "n " << n << " x^" << j;
    }
    MicroRsFree();
    uint32_t seed = 99;
    for (int n = 1; n <= kMicroMaxEcCodewords; ++n)
        for (int k : {1, 3, 5, 11, 16}) {
            Bytes data(static_cast<size_t>(k));
            for (uint8_t& d : data)
                d = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
            if (k == 5) data[1] = data[2] = 0;  // zero feedback steps
            Bytes ec(static_cast<size_t>(n), 0xFF);
            ASSERT_TRUE(MicroRsEncode(n, k, data.data(), ec.data()));
            EXPECT_EQ(ec, Remainder(data, n)) << n << " codewords of " << k;
        }
    EXPECT_EQ(g_microRs.pLog, nullptr);
}

TEST(MicroRsAllocation, FailuresLeaveNothingHeld) {
    for (long failing = 1; failing <= 2; ++failing) {
        SetAllocationFailureCountdown(failing);
        EXPECT_FALSE(MicroRsInitField(285)) << "allocation " << failing;
        EXPECT_EQ(g_microRs.pLog, nullptr);
        EXPECT_EQ(g_microRs.pExp, nullptr);
        SetAllocationFailureCountdown(0);
    }
    ASSERT_TRUE(MicroRsInitField(285));
    SetAllocationFailureCountdown(1);
    EXPECT_FALSE(MicroRsMakeGenerator(5, 0));
    SetAllocationFailureCountdown(0);
    EXPECT_EQ(g_microRs.pGenerator, nullptr);
    EXPECT_NE(g_microRs.pExp, nullptr);  // the field stays for MicroRsFree
    MicroRsFree();
    EXPECT_EQ(g_microRs.pExp, nullptr);
    MicroRsFree();  // harmless twice
}

TEST(MicroRsAllocation, ReinitialisingReleasesTheOldTables) {
    // The sanitizer build reports a leak if the first tables were dropped.
    ASSERT_TRUE(MicroRsInitField(285));
    ASSERT_TRUE(MicroRsMakeGenerator(2, 0));
    ASSERT_TRUE(MicroRsMakeGenerator(5, 0));
    ASSERT_TRUE(MicroRsInitField(285));
    EXPECT_EQ(g_microRs.pGenerator, nullptr);
    MicroRsFree();
}

// A count outside 1..14 is refused and nothing is written: 0 and 19 have no
// generator, 15 has one (QR Code's) but would overrun a Micro QR store.
TEST(MicroRsEncode, ACountWithoutAGeneratorWritesNothing) {
    const uint8_t data[3] = {1, 2, 3};
    for (int n : {0, 15, 19}) {
        Bytes ec(20, 0xA5);
        EXPECT_FALSE(MicroRsEncode(n, 3, data, ec.data())) << "n " << n;
        EXPECT_EQ(ec, Bytes(20, 0xA5)) << "n " << n;
    }
}

}  // namespace
}  // namespace qrsym
