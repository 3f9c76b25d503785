/*
 * Checks the bit string that holds a symbol's stream: appending at the end, taking from either
 * end, packing into bytes, and the fixed capacity. FromText and Held turn text of '0' and '1' into
 * a bit string and back, so most expectations are plain strings. BitStringAppend is first checked
 * against text built bit by bit and then serves as the reference for BitStringWriter. A string is
 * cleared before its first use, and a writer is finished before its string is read. nLength counts
 * the bits still held, and bOverflow records a refused append until the next clear.
 */
#include "base/bit_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using qrsym::BitString;

// Index 0 is the first bit still held, so after a take from the front the text starts at the new
// front.
std::string Held(const BitString& b) {
    std::string s;
    for (int i = 0; i < b.nLength; ++i) s += qrsym::BitStringAt(&b, i) ? '1' : '0';
    return s;
}

// Bits go in one at a time, so the text does not depend on how wider fields are split across
// bytes. Any character other than '1' becomes a 0 bit.
std::unique_ptr<BitString> FromText(const std::string& text) {
    auto b = std::make_unique<BitString>();
    qrsym::BitStringClear(b.get());
    for (char c : text) qrsym::BitStringAppend(b.get(), c == '1', 1);
    return b;
}

// n zero bits, appended 16 at a time.
void AppendZeros(BitString* b, int n) {
    // A count of 40 goes in as 16, 16 and 8; a count of 0 appends nothing.
    for (; n > 0; n -= 16) qrsym::BitStringAppend(b, 0, n < 16 ? n : 16);
}

// Only the low n bits count: 0x1E1 at width 8 drops its ninth bit and leaves 0xE1, 11100001. Width
// 0 adds nothing, whatever the value.
TEST(BitStringAppend, WritesLowBitsMostSignificantFirst) {
    struct Case {
        int value, n;
        const char* expected;
    } cases[] = {{5, 4, "0101"},
                 {0x1E1, 8, "11100001"},
                 {3, 0, ""},
                 {0x7FFFFFFF, 31, "1111111111111111111111111111111"}};
    for (const Case& c : cases) {
        auto b = FromText("");
        qrsym::BitStringAppend(b.get(), c.value, c.n);
        EXPECT_EQ(Held(*b), c.expected) << "value " << c.value << " n " << c.n;
    }
}

// Every width at every alignment, and widths that end exactly at the
// capacity, against the text written bit by bit.
TEST(BitStringAppend, EveryWidthAtEveryPositionUpToTheCapacity) {
    auto b = FromText("");
    std::string want;
    unsigned seed = 1;
    for (int round = 0; round < 4; ++round)
        for (int n = 0; n <= 31; ++n) {
            // Unsigned arithmetic wraps, so the sequence is well defined and the same on every
            // run. Most values have bits set above width n, which the append must not let through.
            seed = seed * 1103515245u + 12345u;
            const int value = static_cast<int>(seed);
            qrsym::BitStringAppend(b.get(), value, n);
            for (int i = n - 1; i >= 0; --i) want += ((unsigned(value) >> i) & 1u) ? '1' : '0';
        }
    EXPECT_EQ(Held(*b), want);
    // The string is filled to tail bits short of the end, so the append finishes exactly on the
    // last bit, which must not count as overflow. 0x5A5 is 10110100101: a tail of 3 leaves 101,
    // and a tail of 12 starts with a 0.
    for (int tail = 1; tail <= 12; ++tail) {
        qrsym::BitStringClear(b.get());
        AppendZeros(b.get(), qrsym::kBitStringCapacity - tail);
        qrsym::BitStringAppend(b.get(), 0x5A5, tail);
        ASSERT_FALSE(b->bOverflow) << "tail " << tail;
        std::string end = Held(*b).substr(qrsym::kBitStringCapacity - tail);
        std::string expected;
        for (int i = tail - 1; i >= 0; --i) expected += ((0x5A5u >> i) & 1u) ? '1' : '0';
        EXPECT_EQ(end, expected) << "tail " << tail;
    }
}

// The word writer after every start alignment, with widths 0..31 and byte
// runs that cross its four-byte stores, against the same fields appended one
// by one.
TEST(BitStringWriter, WritesWhatTheAppendsWriteFromEveryAlignment) {
    for (int lead = 0; lead < 8; ++lead) {
        // Both strings get the same leading ones, so the writer is built on a string that may end
        // in the middle of a byte and must keep those bits.
        auto byAppend = FromText(std::string(static_cast<size_t>(lead), '1'));
        auto byWriter = FromText(std::string(static_cast<size_t>(lead), '1'));
        qrsym::BitStringWriter writer(byWriter.get());
        unsigned seed = 7u + static_cast<unsigned>(lead);
        for (int round = 0; round < 3; ++round)
            for (int n = 0; n <= 31; ++n) {
                seed = seed * 1103515245u + 12345u;
                qrsym::BitStringAppend(byAppend.get(), static_cast<int>(seed), n);
                writer(static_cast<int>(seed), n);
                // Byte runs of every length mod 4, values past 8 bits included.
                const int run[9] = {0x1A5, 0, 255, 0x7F, 0x80, 3, 0x3C3, 1, 0xFE};
                const int length = n % 10;
                // Bytes takes the low 8 bits of each value, so 0x1A5 goes in as 0xA5; the appends
                // below mask to match.
                writer.Bytes(run, length < 9 ? length : 9);
                for (int i = 0; i < length && i < 9; ++i)
                    qrsym::BitStringAppend(byAppend.get(), run[i] & 0xFF, 8);
            }
        // Bits of an unfilled four-byte store may still be pending in the writer, so the string is
        // compared only after this.
        writer.Finish();
        EXPECT_EQ(Held(*byWriter), Held(*byAppend)) << "lead " << lead;
        EXPECT_EQ(byWriter->nLength, byAppend->nLength);
    }
}

// The held bits as bytes, whatever was taken from the front: zero bits fill
// the last byte, also after a bit was taken back from the end.
TEST(BitStringCopyBytes, PacksTheHeldBitsFromAnyFront) {
    const std::string text = "1011001110001111010110011";
    for (int front = 0; front <= 10; ++front) {
        auto b = FromText(text);
        for (int i = 0; i < front; ++i) qrsym::BitStringTakeFront(b.get(), 1);
        // The bit taken back is a 1. With front 3, 21 bits remain and that bit would be the next
        // one in the third byte, so it shows if the copy does not clear the unused bits.
        qrsym::BitStringTakeBack(b.get());
        const std::string held = text.substr(static_cast<size_t>(front), text.size() - front - 1);
        uint8_t out[8];
        std::memset(out, 0xAA, sizeof out);
        qrsym::BitStringCopyBytes(b.get(), out);
        for (size_t k = 0; k < (held.size() + 7) / 8; ++k) {
            int want = 0;
            for (size_t i = 0; i < 8; ++i)
                if (8 * k + i < held.size() && held[8 * k + i] == '1') want |= 0x80 >> i;
            EXPECT_EQ(out[k], want) << "front " << front << " byte " << k;
        }
        // The byte after the last packed one must keep its 0xAA filler, so the copy writes no more
        // than the rounded-up byte count.
        EXPECT_EQ(out[(held.size() + 7) / 8], 0xAA) << "front " << front;
    }
}

// The result is aligned to the high end of a byte. Asking for 4 bits of 1010 gives 10100000, 160,
// with zeros below; asking for 8 when only 101 is left fills the missing bits with ones.
TEST(BitStringTakeFront, TakesCodewordsAndPadsShortTails) {
    auto b = FromText("0100000000011000");
    EXPECT_EQ(qrsym::BitStringTakeFront(b.get(), 8), 64);
    EXPECT_EQ(Held(*b), "00011000");
    EXPECT_EQ(qrsym::BitStringTakeFront(b.get(), 8), 24);
    EXPECT_EQ(b->nLength, 0);

    auto shortTail = FromText("101");
    EXPECT_EQ(qrsym::BitStringTakeFront(shortTail.get(), 8), 191);  // 10111111
    EXPECT_EQ(shortTail->nLength, 0);

    auto half = FromText("10101111");
    EXPECT_EQ(qrsym::BitStringTakeFront(half.get(), 4), 160);
    EXPECT_EQ(Held(*half), "1111");
}

// A 1 comes back as 128 and a 0 as 0. An empty string also gives 0, so a caller must look at
// nLength to tell the two apart.
TEST(BitStringTakeBack, WeighsTheLastBitAsTheHighBitOfAByte) {
    auto b = FromText("0110");
    EXPECT_EQ(qrsym::BitStringTakeBack(b.get()), 0);
    EXPECT_EQ(Held(*b), "011");
    EXPECT_EQ(qrsym::BitStringTakeBack(b.get()), 128);
    EXPECT_EQ(Held(*b), "01");

    auto empty = FromText("");
    EXPECT_EQ(qrsym::BitStringTakeBack(empty.get()), 0);
    EXPECT_EQ(empty->nLength, 0);
}

// Clearing must also undo the move of the front by three bits, or the new byte would not be read
// from its first bit.
TEST(BitStringClear, StartsAfreshAfterTakesAndAppends) {
    auto b = FromText("110011001");
    qrsym::BitStringTakeFront(b.get(), 3);
    qrsym::BitStringClear(b.get());
    qrsym::BitStringAppend(b.get(), 0xA5, 8);
    EXPECT_EQ(b->nLength, 8);
    EXPECT_EQ(Held(*b), "10100101");
}

TEST(BitStringCapacity, AppendPastTheEndLeavesTheStringAndMarksOverflow) {
    auto b = FromText("");
    // The appends of 20 bits land exactly on the end only while the capacity is a multiple of 20:
    // 60000 / 20 is 3000 of them. The assertion below guards this.
    for (int i = 0; i < qrsym::kBitStringCapacity / 20; ++i) qrsym::BitStringAppend(b.get(), 0, 20);
    ASSERT_EQ(b->nLength, qrsym::kBitStringCapacity);
    EXPECT_FALSE(b->bOverflow);
    qrsym::BitStringAppend(b.get(), 1, 1);
    EXPECT_EQ(b->nLength, qrsym::kBitStringCapacity);
    EXPECT_TRUE(b->bOverflow);
    AppendZeros(b.get(), 1);
    EXPECT_EQ(b->nLength, qrsym::kBitStringCapacity);

    // Bits taken from the front do not free room at the end: the capacity is
    // one stream of 60000 bits.
    qrsym::BitStringClear(b.get());
    EXPECT_FALSE(b->bOverflow);
    AppendZeros(b.get(), qrsym::kBitStringCapacity - 3);
    // Three bits are free and four are asked for. The append is refused whole: no part of it is
    // stored and the length stays 59997.
    qrsym::BitStringAppend(b.get(), 5, 4);
    EXPECT_TRUE(b->bOverflow);
    EXPECT_EQ(b->nLength, qrsym::kBitStringCapacity - 3);
}

// BitsToNumber reads the text as a binary number, so 1101 is 8 + 4 + 1. BitsToByte places the
// first character at the high bit, so 1010 is 128 + 32. Its explicit length lets the null in the
// last case be read as a 0 bit.
TEST(BitsToNumberAndByte, ReadBinaryText) {
    EXPECT_EQ(qrsym::BitsToNumber("101"), 5);
    EXPECT_EQ(qrsym::BitsToNumber("1101"), 13);
    EXPECT_EQ(qrsym::BitsToNumber(""), 0);
    EXPECT_EQ(qrsym::BitsToByte("1010", 4), 160);
    EXPECT_EQ(qrsym::BitsToByte("1x1\0", 4), 160);  // anything but '1' counts 0
}

}  // namespace
