#include "core/reed_solomon.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using qrsym::GeneratorTable;
using qrsym::gfExp;
using qrsym::gfLog;
using qrsym::RsEncoder;

const int kCounts[] = {7,  10, 13, 15, 16, 17, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36,
                       40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62, 64, 66, 68};

// Carry-less multiplication reduced by x^8 + x^4 + x^3 + x^2 + 1, without
// the tables under test.
int SlowMultiply(int a, int b) {
    int product = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1 << i)) product ^= a << i;
    for (int bit = 14; bit >= 8; --bit)
        if (product & (1 << bit)) product ^= 0x11D << (bit - 8);
    return product;
}

int SlowPower(int i) {
    int x = 1;
    for (int j = 0; j < i; ++j) x = SlowMultiply(x, 2);
    return x;
}

// Value at x of the polynomial with coefficients c[0..len-1], highest degree
// first.
int Evaluate(const int* c, int len, int x) {
    int y = 0;
    for (int i = 0; i < len; ++i) y = SlowMultiply(y, x) ^ c[i];
    return y;
}

TEST(GaloisField, PublishedPrefixesAndInverseTables) {
    const int expPrefix[] = {1, 2, 4, 8, 16, 32, 64, 128, 29, 58, 116, 232};
    const int logPrefix[] = {0, 0, 1, 25, 2, 50, 26, 198, 3, 223, 51, 238};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(gfExp[i], expPrefix[i]) << "gfExp[" << i << "]";
        EXPECT_EQ(gfLog[i], logPrefix[i]) << "gfLog[" << i << "]";
    }
    for (int i = 0; i < 255; ++i) {
        EXPECT_EQ(gfExp[i], SlowPower(i)) << "gfExp[" << i << "]";
        EXPECT_EQ(gfLog[gfExp[i]], i) << "gfLog[gfExp[" << i << "]]";
    }
    EXPECT_EQ(gfExp[255], 1);
    EXPECT_EQ(gfLog[0], 0);
}

TEST(GaloisField, MultiplyAgreesWithCarrylessProduct) {
    RsEncoder e;
    qrsym::RsInit(&e);
    EXPECT_EQ(e.nModulus, 255);
    EXPECT_EQ(e.pGenerator, nullptr);
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            ASSERT_EQ(qrsym::GfMultiply(&e, a, b), SlowMultiply(a, b)) << a << " * " << b;
}

TEST(Generators, PublishedCoefficients) {
    const int32_t* g7 = GeneratorTable(7);
    ASSERT_NE(g7, nullptr);
    const int expected7[] = {127, 122, 154, 164, 11, 68, 117};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(g7[i], expected7[i]) << "n = 7, element " << i;

    // Exponent form of g_10.
    const int32_t* g10 = GeneratorTable(10);
    ASSERT_NE(g10, nullptr);
    const int exponents10[] = {251, 67, 46, 61, 118, 70, 64, 94, 32, 45};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(g10[i], gfExp[exponents10[i]]) << "n = 10, element " << i;
}

TEST(Generators, EveryListedCountHasRootsAlphaZeroToNMinusOne) {
    for (int n : kCounts) {
        const int32_t* g = GeneratorTable(n);
        ASSERT_NE(g, nullptr) << "n = " << n;
        std::vector<int> poly(1, 1);
        poly.insert(poly.end(), g, g + n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(Evaluate(poly.data(), n + 1, SlowPower(i)), 0)
                << "n = " << n << ", root a^" << i;
        // a^n is not a root: the polynomial has exactly the n roots it must.
        EXPECT_NE(Evaluate(poly.data(), n + 1, SlowPower(n)), 0) << "n = " << n;
    }
    for (int n : {0, 1, 6, 8, 38, 69, 70}) EXPECT_EQ(GeneratorTable(n), nullptr) << "n = " << n;
}

TEST(Generators, UnlistedCountSelectsSixtyEight) {
    RsEncoder e;
    qrsym::RsInit(&e);
    qrsym::RsSelectGenerator(&e, 38);
    EXPECT_EQ(e.pGenerator, GeneratorTable(68));
    qrsym::RsSelectGenerator(&e, 0);
    EXPECT_EQ(e.pGenerator, GeneratorTable(68));
    qrsym::RsSelectGenerator(&e, 30);
    EXPECT_EQ(e.pGenerator, GeneratorTable(30));
}

struct RemainderCase {
    const char* name;
    std::vector<int> data;
    int n;
    std::vector<int> ec;
};

TEST(RsComputeRemainder, PublishedBlocks) {
    const RemainderCase cases[] = {
        {"1-M",
         {16, 32, 12, 86, 97, 128, 236, 17, 236, 17, 236, 17, 236, 17, 236, 17},
         10,
         {165, 36, 212, 193, 237, 54, 199, 135, 44, 85}},
        {"1-Q",
         {32, 91, 11, 120, 209, 114, 220, 77, 67, 64, 236, 17, 236},
         13,
         {168, 72, 22, 82, 217, 54, 156, 0, 46, 15, 180, 122, 16}},
        {"all zero", std::vector<int>(19, 0), 7, std::vector<int>(7, 0)},
        {"leading zeros", {0, 0, 0, 1}, 7, {127, 122, 154, 164, 11, 68, 117}},
        {"k = 0", {}, 10, std::vector<int>(10, 0)},
    };
    for (const RemainderCase& c : cases) {
        // Stale values behind the data must be overwritten.
        std::vector<int> block = c.data;
        block.resize(c.data.size() + c.n, 0x5A);
        RsEncoder e;
        qrsym::RsInit(&e);
        qrsym::RsComputeRemainder(&e, block.data(), static_cast<int>(c.data.size()), c.n);
        EXPECT_EQ(e.pGenerator, GeneratorTable(c.n)) << c.name;
        EXPECT_EQ(std::vector<int>(block.begin(), block.begin() + c.data.size()), c.data) << c.name;
        EXPECT_EQ(std::vector<int>(block.begin() + c.data.size(), block.end()), c.ec) << c.name;
    }
}

// The data followed by its EC codewords is a multiple of g_n: the codeword
// polynomial vanishes at a^0 .. a^(n-1).
TEST(RsComputeRemainder, CodewordsAreMultiplesOfTheGenerator) {
    std::mt19937 rng(18004);
    for (int n : kCounts) {
        for (int k : {1, 2, 15, 118, 255 - n}) {
            std::vector<int> block(k + n);
            for (int i = 0; i < k; ++i) block[i] = static_cast<int>(rng() & 0xFF);
            RsEncoder e;
            qrsym::RsInit(&e);
            qrsym::RsComputeRemainder(&e, block.data(), k, n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(Evaluate(block.data(), k + n, SlowPower(i)), 0)
                    << "n = " << n << ", k = " << k << ", a^" << i;
        }
    }
}

// Blocks divided side by side give each block's own remainder (a true
// Reed-Solomon remainder of the block alone), for run lengths that fill the
// groups stepped together and leave some over, for every register width and
// for rMQR's and Micro QR's counts; a count without a generator writes
// nothing.
TEST(RsEncodeBlocks, EachBlockOfARunGetsItsOwnRemainder) {
    std::mt19937 rng(2953);
    for (int n : {1, 2, 5, 6, 7, 8, 9, 11, 12, 14, 16, 18, 24, 30, 32, 68}) {
        for (int blocks : {1, 2, 3, 5}) {
            const int k = 20 + n % 7;
            std::vector<uint8_t> data(static_cast<size_t>(k * blocks));
            for (uint8_t& v : data) v = static_cast<uint8_t>(rng());
            std::vector<uint8_t> ec(static_cast<size_t>(n * blocks) + 1, 0xA5);
            ASSERT_TRUE(qrsym::RsEncodeBlocks(data.data(), k, blocks, n, ec.data()));
            for (int b = 0; b < blocks; ++b) {
                // The block divided alone; data and remainder make a codeword
                // with the generator's roots a^0 .. a^(n-1).
                std::vector<uint8_t> one(static_cast<size_t>(n));
                ASSERT_TRUE(qrsym::RsEncodeBlocks(data.data() + b * k, k, 1, n, one.data()));
                std::vector<int> block(data.begin() + b * k, data.begin() + (b + 1) * k);
                block.insert(block.end(), one.begin(), one.end());
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ(Evaluate(block.data(), k + n, SlowPower(i)), 0)
                        << "n = " << n << ", block " << b << ", a^" << i;
                for (int j = 0; j < n; ++j)
                    ASSERT_EQ(ec[static_cast<size_t>(b * n + j)], one[static_cast<size_t>(j)])
                        << "n = " << n << ", blocks = " << blocks << ", block " << b;
            }
            EXPECT_EQ(ec.back(), 0xA5) << "n = " << n << ": written past the last block";
        }
    }
    uint8_t data[4] = {1, 2, 3, 4};
    uint8_t ec[8] = {};
    EXPECT_FALSE(qrsym::RsEncodeBlocks(data, 4, 1, 38, ec));
    for (uint8_t v : ec) EXPECT_EQ(v, 0);
}

// The kinds check their tables at compile time against RsHasGenerator, so it
// must say yes exactly where the division runs.
TEST(RsHasGenerator, AgreesWithTheDivision) {
    for (int n = -1; n <= 70; ++n) {
        const uint8_t data[3] = {7, 7, 7};
        std::vector<uint8_t> ec(static_cast<size_t>(n > 0 ? n : 1));
        EXPECT_EQ(qrsym::RsHasGenerator(n), qrsym::RsEncodeBlocks(data, 3, 1, n, ec.data()))
            << "n = " << n;
    }
}

}  // namespace
