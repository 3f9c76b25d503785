/*
 * Tests the step that turns a QR Code bit stream into the final codeword sequence: terminator, pad
 * codewords, division into blocks, error correction and interleaving. The fixture clears its
 * stream before each test; a test appends bits, runs the assembly through Create and compares the
 * copied result. Expected values come from a worked example, from the Reed-Solomon encoder run on
 * single blocks, or from undoing the interleaving. On success the stream is expected to be emptied
 * and g_nCodewordCount set; a rejected call must leave both as they were, so tests load the count
 * with a marker value first.
 */
#include "qr/ecc/codewords.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/allocation.h"
#include "core/reed_solomon.h"
#include "qr/ecc/version_tables.h"

namespace {

using qrsym::BitString;
using qrsym::g_nCodewordCount;

// The level is an index into "LMQH", so it must be 0 to 3: version 5 with level 2 gives "5-Q".
std::string Name(int v, int level) {
    return std::to_string(v) + "-" + "LMQH"[level];
}

class CodewordsTest : public ::testing::Test {
   protected:
    void SetUp() override { qrsym::BitStringClear(bits_.get()); }

    BitString* bits() { return bits_.get(); }

    void Append(const std::string& text) {
        for (char c : text) qrsym::BitStringAppend(bits(), c == '1' ? 1 : 0, 1);
    }
    void AppendBytes(const std::vector<int>& bytes) {
        for (int b : bytes) qrsym::BitStringAppend(bits(), b, 8);
    }

    // Runs the assembly; returns the codewords (empty on failure) and what it
    // printed.
    std::vector<int> Create(int version, int level, std::string* printed = nullptr) {
        // The assembly reports an oversized stream on standard output, so the capture surrounds
        // just this call and is ended before anything can return.
        testing::internal::CaptureStdout();
        int* out = qrsym::QRCodeCreateCodewords(bits(), version, level);
        std::string text = testing::internal::GetCapturedStdout();
        if (printed != nullptr) *printed = text;
        std::vector<int> result;
        if (out != nullptr) {
            // The array carries no length of its own; g_nCodewordCount holds it, and only after a
            // success, since a failure leaves the previous value there.
            result.assign(out, out + g_nCodewordCount);
            // The caller owns the returned array, so it is released as soon as the vector has its
            // copy.
            qrsym::ReleaseBlock(out);
        }
        return result;
    }

    std::unique_ptr<BitString> bits_ = std::make_unique<BitString>();
};

std::vector<int> Pads(int count) {
    std::vector<int> pads;
    for (int i = 0; i < count; ++i) pads.push_back(i % 2 == 0 ? 236 : 17);
    return pads;
}

std::vector<int> Concat(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(CodewordsTest, NumericExampleVersion1M) {
    // 0001, count 8, then 012 345 67.
    Append(
        "0001"
        "0000001000"
        "0000001100"
        "0101011001"
        "1000011");
    ASSERT_EQ(bits()->nLength, 41);
    g_nCodewordCount = -1;
    std::string printed;
    std::vector<int> cw = Create(1, qrsym::LEVEL_M, &printed);
    // The 41 bits and a 4-bit terminator are filled up to 48, giving the six codewords 16 to 128.
    // Ten pads complete the 16 data codewords of 1-M, and the last ten values are error
    // correction.
    const std::vector<int> expected = {16, 32,  12, 86,  97, 128, 236, 17,  236, 17,  236, 17, 236,
                                       17, 236, 17, 165, 36, 212, 193, 237, 54,  199, 135, 44, 85};
    EXPECT_EQ(cw, expected);
    EXPECT_EQ(g_nCodewordCount, 26);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(bits()->nLength, 0);
}

// Data codewords of version 1-L (19, one block) for streams of every kind of
// ending: exact fill, a short terminator, a terminator that completes a
// codeword, one that spills into the next, and the pad parity.
TEST_F(CodewordsTest, TerminatorFillAndPads) {
    struct Case {
        const char* name;
        int ones;  // stream of this many '1' bits
        std::vector<int> data;
    };
    std::vector<int> full17(17, 255);
    // Up to four '0' bits end the stream, fewer when the room runs out, and further zeros complete
    // the codeword. 138 ones leave 11 in the 18th codeword, which becomes 11000000 = 192; 141
    // leave 11111, so the terminator's fourth zero falls into the 19th codeword, which is then
    // filled to 0.
    const Case cases[] = {
        {"exact fill", 152, std::vector<int>(19, 255)},
        {"1 bit short", 151, Concat(std::vector<int>(18, 255), {254})},
        {"2 bits short", 150, Concat(std::vector<int>(18, 255), {252})},
        {"3 bits short", 149, Concat(std::vector<int>(18, 255), {248})},
        {"4 bits short", 148, Concat(std::vector<int>(18, 255), {240})},
        {"boundary, one codeword of room", 144, Concat(std::vector<int>(18, 255), {0})},
        {"boundary with room", 136, Concat(full17, {0, 236})},
        {"terminator within the codeword", 138, Concat(full17, {192, 236})},
        {"terminator spills over", 141, Concat(full17, {248, 0})},
        {"odd pad run ends with 236", 8, Concat({255, 0}, Pads(17))},
        {"even pad run ends with 17", 16, Concat({255, 255, 0}, Pads(16))},
        {"empty stream", 0, Concat({0}, Pads(18))},
    };
    for (const Case& c : cases) {
        qrsym::BitStringClear(bits());
        Append(std::string(c.ones, '1'));
        std::vector<int> cw = Create(1, qrsym::LEVEL_L);
        ASSERT_EQ(cw.size(), 26u) << c.name;
        EXPECT_EQ(std::vector<int>(cw.begin(), cw.begin() + 19), c.data) << c.name;
        // Version 1-L has a single block, so interleaving changes nothing: the result must be the
        // 19 data codewords followed directly by their 7 error correction codewords.
        std::vector<int> block = c.data;
        block.resize(26);
        qrsym::RsEncoder e;
        qrsym::RsInit(&e);
        qrsym::RsComputeRemainder(&e, block.data(), 19, 7);
        EXPECT_EQ(cw, block) << c.name;
    }
}

TEST_F(CodewordsTest, ReadsFromTheFrontOfAPartlyTakenStream) {
    Append("10101010");
    AppendBytes({1, 2, 3});
    // Taking 8 bits moves the front of the stream, and the assembly must start from there. The
    // remaining 24 bits fill three of the nine data codewords of 1-H, the terminator makes the
    // fourth, and five pads follow.
    EXPECT_EQ(qrsym::BitStringTakeFront(bits(), 8), 0xAA);
    std::vector<int> cw = Create(1, qrsym::LEVEL_H);
    ASSERT_EQ(cw.size(), 26u);
    EXPECT_EQ(std::vector<int>(cw.begin(), cw.begin() + 9), Concat({1, 2, 3, 0}, Pads(5)));
}

// 5-Q: two blocks of 15 data codewords, then two of 16, 18 EC codewords each.
TEST_F(CodewordsTest, InterleavesBlocksInTableOrder) {
    std::vector<int> data(62);
    // Each value equals its position in the stream, so the expected sequence can be written as
    // positions.
    for (int i = 0; i < 62; ++i) data[i] = i;
    AppendBytes(data);
    std::vector<int> cw = Create(5, qrsym::LEVEL_Q);
    ASSERT_EQ(cw.size(), 134u);

    const int start[4] = {0, 15, 30, 46};
    const int length[4] = {15, 15, 16, 16};
    std::vector<int> expected;
    for (int p = 0; p < 15; ++p)
        for (int b = 0; b < 4; ++b) expected.push_back(start[b] + p);
    // Only the two longer blocks have a 16th codeword: 30 + 15 = 45 and 46 + 15 = 61.
    expected.push_back(45);
    expected.push_back(61);
    std::vector<int> ec[4];
    for (int b = 0; b < 4; ++b) {
        ec[b].assign(data.begin() + start[b], data.begin() + start[b] + length[b]);
        ec[b].resize(length[b] + 18);
        qrsym::RsEncoder e;
        qrsym::RsInit(&e);
        qrsym::RsComputeRemainder(&e, ec[b].data(), length[b], 18);
    }
    // The error correction codewords are interleaved in the same way; with 18 in every block no
    // round is short, and 62 + 4 * 18 = 134.
    for (int j = 0; j < 18; ++j)
        for (int b = 0; b < 4; ++b) expected.push_back(ec[b][length[b] + j]);
    EXPECT_EQ(cw, expected);
}

// Evaluates a block (highest degree first) at x in GF(256).
int Evaluate(const std::vector<int>& c, int x) {
    qrsym::RsEncoder e;
    qrsym::RsInit(&e);
    int y = 0;
    // Horner's rule with exclusive or as the addition: for {a, b, c} y becomes a, then a * x ^ b,
    // then (a * x ^ b) * x ^ c.
    for (int v : c) y = qrsym::GfMultiply(&e, y, x) ^ v;
    return y;
}

// Every version and level: the result has the version's total length, the
// data codewords come back from the interleaving in stream order, and every
// block is a Reed-Solomon codeword (its syndromes are zero).
TEST_F(CodewordsTest, EveryVersionAndLevelDeinterleavesToValidBlocks) {
    // The fixed seed repeats the same data in every run, so a failing version and level can be
    // reproduced.
    std::mt19937 rng(40);
    for (int v = 1; v <= 40; ++v) {
        for (int level = 0; level < 4; ++level) {
            const int dataCodewords = qrsym::capacityTable[(v - 1) * 4 + level][2];
            std::vector<int> data(dataCodewords);
            for (int& d : data) d = static_cast<int>(rng() & 0xFF);
            qrsym::BitStringClear(bits());
            AppendBytes(data);
            std::vector<int> cw = Create(v, level);
            ASSERT_EQ(static_cast<int>(cw.size()), qrsym::versionTable[v - 1][5]) << Name(v, level);
            ASSERT_EQ(g_nCodewordCount, qrsym::versionTable[v - 1][5]) << Name(v, level);

            // Block sizes in table order.
            std::vector<int> k, m;
            // A version has up to eight rows here, one for each group of equal blocks of a level:
            // r[4] blocks of r[5] codewords, r[6] of them data. Keeping the row order matters, as
            // the interleaving follows it.
            for (int s = 0; s < qrsym::EcBlockRowCount(v); ++s) {
                const int32_t* r = qrsym::ecBlockTable[(v - 1) * 8 + s];
                if (r[2] != level) continue;
                for (int b = 0; b < r[4]; ++b) {
                    k.push_back(r[6]);
                    m.push_back(r[5] - r[6]);
                }
            }
            const int blocks = static_cast<int>(k.size());
            std::vector<std::vector<int>> blockData(blocks), blockEc(blocks);
            size_t at = 0;
            // Round p takes one codeword from each block that has more than p, so shorter blocks
            // drop out of the last round. The loop ends only if the block sizes in k add up to at
            // least dataCodewords.
            for (int p = 0; at < static_cast<size_t>(dataCodewords); ++p)
                for (int b = 0; b < blocks; ++b)
                    if (k[b] > p) blockData[b].push_back(cw[at++]);
            // Continues at the first codeword after the data, with the same rounds over the error
            // correction counts.
            for (int p = 0; at < cw.size(); ++p)
                for (int b = 0; b < blocks; ++b)
                    if (m[b] > p) blockEc[b].push_back(cw[at++]);

            std::vector<int> joined;
            for (const auto& d : blockData) joined.insert(joined.end(), d.begin(), d.end());
            ASSERT_EQ(joined, data) << Name(v, level);
            for (int b = 0; b < blocks; ++b) {
                std::vector<int> block = Concat(blockData[b], blockEc[b]);
                // The generator's roots are alpha^0 to alpha^(m - 1), so a block with m error
                // correction codewords has m syndromes to check.
                for (int i = 0; i < m[b]; ++i)
                    ASSERT_EQ(Evaluate(block, qrsym::gfExp[i]), 0)
                        << Name(v, level) << " block " << b << " syndrome " << i;
            }
        }
    }
}

TEST_F(CodewordsTest, TooManyCodewordsIsRejected) {
    // 1-L holds 152 data bits; 1 to 7 bits over must fail like 8 or more.
    for (int length : {153, 155, 159, 160, 161, 400}) {
        qrsym::BitStringClear(bits());
        Append(std::string(length, '1'));
        g_nCodewordCount = 1234;
        std::string printed;
        std::vector<int> cw = Create(1, qrsym::LEVEL_L, &printed);
        EXPECT_TRUE(cw.empty()) << length << " bits";
        EXPECT_EQ(printed, "Too many codewords") << length << " bits";
        EXPECT_EQ(g_nCodewordCount, 1234) << length << " bits";
        // A rejected stream keeps its bits.
        EXPECT_EQ(bits()->nLength, length) << length << " bits";
    }
}

TEST_F(CodewordsTest, OverflowedStreamIsRejected) {
    Append("0100");
    // Four bits fit easily into version 40, so only the flag can cause the rejection.
    bits()->bOverflow = true;
    g_nCodewordCount = 1234;
    std::string printed;
    EXPECT_TRUE(Create(40, qrsym::LEVEL_L, &printed).empty());
    EXPECT_EQ(printed, "Too many codewords");
    EXPECT_EQ(g_nCodewordCount, 1234);
}

TEST_F(CodewordsTest, FailedAllocationIsACleanFailure) {
    Append("0100");
    g_nCodewordCount = 1234;
    const long before = qrsym::AllocationCount();
    // Makes the next allocation fail; the countdown goes back to 0 right after the call so that
    // later allocations are unaffected.
    qrsym::SetAllocationFailureCountdown(1);
    std::string printed;
    std::vector<int> cw = Create(10, qrsym::LEVEL_H, &printed);
    qrsym::SetAllocationFailureCountdown(0);
    EXPECT_TRUE(cw.empty());
    // Nothing is printed here, which tells a failed allocation from a stream that is too long.
    EXPECT_EQ(printed, "");
    EXPECT_EQ(g_nCodewordCount, 1234);
    EXPECT_EQ(bits()->nLength, 4);
    // The result array is the only heap block.
    EXPECT_EQ(qrsym::AllocationCount() - before, 1);
}

TEST_F(CodewordsTest, OutOfRangeVersionOrLevelIsRejected) {
    Append("0100");
    // The values lie just outside the ranges 1 to 40 and 0 to 3, which table indexes such as (v -
    // 1) * 4 + level depend on.
    for (int v : {0, 41})
        EXPECT_EQ(qrsym::QRCodeCreateCodewords(bits(), v, 0), nullptr) << "version " << v;
    for (int level : {-1, 4})
        EXPECT_EQ(qrsym::QRCodeCreateCodewords(bits(), 1, level), nullptr) << "level " << level;
}

}  // namespace
