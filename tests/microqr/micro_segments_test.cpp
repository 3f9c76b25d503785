/*
 * Tests the Micro QR bit stream and the segment encoders that write into it. A stream is a text of
 * '0' and '1' characters, so a case starts a fresh guarded buffer, appends to it and compares the
 * text with bits worked out by hand. The character classes the encoders depend on are checked
 * separately, against a plain character list and at the ends of the Kanji ranges.
 */
#include "microqr/micro_segments.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/segment_rules.h"
#include "microqr/micro_versions.h"

namespace qrsym {
namespace {

// A stream buffer with a guard area behind it that no append may touch.
struct GuardedBuffer {
    char bits[kMicroStreamCapacity + 16];
    MicroStream stream;
    GuardedBuffer() {
        // The fill has to precede MicroStreamStart: afterwards it would overwrite the terminator
        // that makes a new stream read as empty.
        std::memset(bits, '#', sizeof(bits));
        MicroStreamStart(&stream, bits);
    }
    // Reads up to the first '\0', so it is right only while the stream stays terminated after each
    // append.
    std::string Text() const { return std::string(stream.szBits); }
    bool GuardIntact() const {
        for (int i = kMicroStreamCapacity; i < kMicroStreamCapacity + 16; ++i)
            if (bits[i] != '#') return false;
        return true;
    }
};

TEST(MicroStream, AppendsBitsMostSignificantFirst) {
    GuardedBuffer b;
    EXPECT_EQ(b.Text(), "");
    MicroStreamAppend(&b.stream, 0x5, 3);
    MicroStreamAppend(&b.stream, 0x1, 4);
    MicroStreamAppendZeros(&b.stream, 2);
    MicroStreamAppendText(&b.stream, "11101100");
    // A width of zero adds nothing even though the value has bits set, and neither does a negative
    // count of zeros: the length stays 3 + 4 + 2 + 8 = 17.
    MicroStreamAppend(&b.stream, 0xFFFF, 0);
    MicroStreamAppendZeros(&b.stream, -3);
    EXPECT_EQ(b.Text(),
              "101000100"
              "11101100");
    EXPECT_EQ(b.stream.nLength, 17);
    EXPECT_FALSE(b.stream.bOverflow);
}

TEST(MicroStream, NeverWritesPastTheBuffer) {
    GuardedBuffer b;
    MicroStreamAppendZeros(&b.stream, kMicroStreamCapacity - 3);
    // Capacity - 3 zeros and these two bits make capacity - 1 characters; the last position
    // belongs to the terminator.
    MicroStreamAppend(&b.stream, 0x3, 2);  // fills the last bit positions
    EXPECT_FALSE(b.stream.bOverflow);
    EXPECT_EQ(b.stream.nLength, kMicroStreamCapacity - 1);
    // One bit too many must set the flag, and the longer appends after it must leave the length
    // and the terminator as they are.
    MicroStreamAppend(&b.stream, 1, 1);
    MicroStreamAppendZeros(&b.stream, 40);
    MicroStreamAppendText(&b.stream, "0000");
    EXPECT_TRUE(b.stream.bOverflow);
    EXPECT_EQ(b.stream.nLength, kMicroStreamCapacity - 1);
    EXPECT_EQ(b.bits[kMicroStreamCapacity - 1], '\0');
    EXPECT_TRUE(b.GuardIntact());
}

TEST(MicroSegments, DataBitsOfEachMode) {
    struct Case {
        const char* name;
        void (*append)(MicroStream*, const char*, int);
        std::string data;
        std::string bits;
    };
    // Three digits take 10 bits, two take 7 and one takes 4: "67" is 1000011. An alphanumeric pair
    // is first * 45 + second in 11 bits, so "AC" gives 10 * 45 + 12 = 462, and a single character
    // takes 6 bits.
    const Case cases[] = {
        {"numeric groups of three", MicroQRAppendNumeric, "012345",
         "0000001100"
         "0101011001"},
        {"numeric final two", MicroQRAppendNumeric, "01234567",
         "0000001100"
         "0101011001"
         "1000011"},
        {"numeric final one", MicroQRAppendNumeric, "9999",
         "1111100111"
         "1001"},
        {"numeric empty", MicroQRAppendNumeric, "", ""},
        {"alphanumeric pairs and single", MicroQRAppendAlphanumeric, "AC-42",
         "00111001110"
         "11100111001"
         "000010"},
        {"alphanumeric signs", MicroQRAppendAlphanumeric, " $%*+-./:",
         // 36*45+37, 38*45+39, 40*45+41, 42*45+43, 44
         "11001111001"
         "11011010101"
         "11100110001"
         "11110001101"
         "101100"},
        {"bytes", MicroQRAppendBytes, "a\xff",
         "01100001"
         "11111111"},
    };
    for (const Case& c : cases) {
        GuardedBuffer b;
        c.append(&b.stream, c.data.c_str(), static_cast<int>(c.data.size()));
        EXPECT_EQ(b.Text(), c.bits) << c.name;
    }
}

TEST(MicroSegments, KanjiValuesAndCount) {
    struct Case {
        const char* name;
        std::string data;
        std::string bits;
        int count;
    };
    // Subtract 0x8140 (0xC140 in the second range), then take high byte * 0xC0 + low byte in 13
    // bits. 0x935F leaves 0x121F, and 18 * 192 + 31 = 3487 = 0x0D9F.
    const Case cases[] = {
        {"first range", "\x93\x5F", "0110110011111", 1},   // 0x0D9F
        {"second range", "\xE4\xAA", "1101010101010", 1},  // 0x1AAA
        {"range ends", "\x81\x40\x9F\xFC\xE0\x40\xEB\xBF",
         "0000000000000"
         "1011100111100"
         "1011101000000"
         "1111111111111",
         4},
        {"odd final byte pairs with zero", "\x93\x5F\x93",
         "0110110011111"
         "0110110000000",
         2},  // 0x9300 - 0x8140 = 0x11C0
    };
    for (const Case& c : cases) {
        GuardedBuffer b;
        int count = MicroQRAppendKanji(&b.stream, c.data.c_str(), static_cast<int>(c.data.size()));
        EXPECT_EQ(b.Text(), c.bits) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
    }
}

TEST(MicroSegments, CharacterClasses) {
    const std::string set = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    for (int c = 0; c < 256; ++c) {
        size_t at = set.find(static_cast<char>(c));
        // The position in set is the expected value: 'A' gives 10 and ':' gives 44.
        int expected = c != 0 && at != std::string::npos ? static_cast<int>(at) : -1;
        EXPECT_EQ(MicroAlphanumericValue(static_cast<unsigned char>(c)), expected) << "byte " << c;
    }
    struct Pair {
        unsigned hi, lo;
        bool kanji;
    };
    // Most pairs sit on a range end or one step beyond it. 0x887F must pass although 0x7F is no
    // Shift JIS trail byte.
    const Pair pairs[] = {
        {0x81, 0x40, true},  {0x81, 0x3F, false}, {0x80, 0xFF, false}, {0x9F, 0xFC, true},
        {0x9F, 0xFD, false}, {0xA0, 0x40, false}, {0xDF, 0xFF, false}, {0xE0, 0x40, true},
        {0xE0, 0x3F, false}, {0xEB, 0xBF, true},  {0xEB, 0xC0, false}, {0x93, 0x5F, true},
        {0x88, 0x7F, true},  {0x41, 0x42, false},
    };
    for (const Pair& p : pairs)
        EXPECT_EQ(IsKanji(static_cast<int>(p.hi << 8 | p.lo)), p.kanji)
            << std::hex << p.hi << " " << p.lo;
}

}  // namespace
}  // namespace qrsym
