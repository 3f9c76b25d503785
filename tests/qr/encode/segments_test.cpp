/*
 * Checks the segment encoders by comparing the exact bits they append to a BitString, and the
 * position they return, with expected values written out by hand. Expected bits are binary text
 * grouped by blanks; Strip removes the blanks before the text meets the output of BitText. The
 * table tests give each row a fresh BitString, so an expected string covers the whole output, mode
 * bits included. SaRequest supplies the requests for both the Structured Append and the ECI tests.
 * ECI numbers are also decoded again with ReadStream, which checks the meaning as well as the
 * bits.
 */
#include "qr/encode/segments.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "segment_reader.h"

namespace {

using namespace qrsym;
using qrsym_test::BitText;
using qrsym_test::NewBitString;
using qrsym_test::ValuesOf;

// Drops blanks only, so any other stray character in an expected string stays and makes the
// comparison fail.
std::string Strip(const std::string& spaced) {
    std::string s;
    for (char c : spaced)
        if (c != ' ') s += c;
    return s;
}

// Takes the first and last version of each group (1 to 9, 10 to 26, 27 to 40), so a group limit
// that is off by one shows. Column 0 holds the highest version of the group, not a width; columns
// 1 to 4 are the count widths of numeric, alphanumeric, byte and Kanji, the same numbers
// ReadStream uses.
TEST(CountBits, WidthsOfEveryGroupAndColumn) {
    struct Row {
        int version;
        int widths[5];
    } rows[] = {
        {1, {9, 10, 9, 8, 8}},      {9, {9, 10, 9, 8, 8}},      {10, {26, 12, 11, 16, 10}},
        {26, {26, 12, 11, 16, 10}}, {27, {40, 14, 13, 16, 12}}, {40, {40, 14, 13, 16, 12}},
    };
    for (const Row& r : rows)
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(QRCodeCountBits(r.version, column), r.widths[column])
                << "version " << r.version << " column " << column;
}

TEST(CharacterClasses, NumericAndAlphanumericSetsAndValues) {
    const std::string set = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    for (int c = 0; c < 256; ++c) {
        // The position in the set is also the expected alphanumeric value, so one string checks
        // both membership and value.
        const size_t at = set.find(static_cast<char>(c));
        const bool inSet = c != 0 && at != std::string::npos;
        EXPECT_EQ(IsAlphanumeric(c), inSet) << "value " << c;
        EXPECT_EQ(IsNumeric(c), c >= '0' && c <= '9') << "value " << c;
        if (inSet) {
            EXPECT_EQ(QRCodeAlnumValue(c), static_cast<int>(at)) << "value " << c;
        }
    }
    // Two fixed values guard the set string itself: after ten digits 'S' is 18 letters past 'A',
    // giving 10 + 18 = 28, and the blank follows 36 digits and letters.
    EXPECT_EQ(QRCodeAlnumValue('S'), 28);
    EXPECT_EQ(QRCodeAlnumValue(' '), 36);
    // Values outside a byte must be refused, not cut to their low 8 bits: 0x30 + 256 would then
    // pass as '0', 0x8141 as 'A' and -200 as '8'.
    for (int v : {-1, -200, 256, 0x30 + 256, 0x8141}) {
        EXPECT_FALSE(IsNumeric(v)) << v;
        EXPECT_FALSE(IsAlphanumeric(v)) << v;
    }
}

// Tries both ends of the two ranges, 0x8140 to 0x9FFC and 0xE040 to 0xEBBF, and the values just
// outside them. A plain range check is not enough, as the rows with a low second byte show.
TEST(CharacterClasses, KanjiRangesAndSecondByte) {
    struct Row {
        int value;
        bool kanji;
    } rows[] = {
        {0x8140, true},
        {0x9FFC, true},
        {0xE040, true},
        {0xEBBF, true},
        {0x935F, true},
        {0x813F, false},
        {0x9FFD, false},
        {0xE03F, false},
        {0xEBC0, false},
        {0xA0A1, false},
        // inside the ranges but with a second byte below 0x40: not representable
        {0x8200, false},
        {0x823F, false},
        {0x8240, true},
        {0xE100, false},
        {0x9F3F, false},
        {-1, false},
        {0x41, false},
    };
    for (const Row& r : rows) EXPECT_EQ(IsKanji(r.value), r.kanji) << std::hex << r.value;
}

// Leading zeros add nothing, so "099" is 99. Lengths 0 and 4 lie outside the one to three digits
// of a numeric group and give 0.
TEST(DigitsToNumber, OneToThreeDigits) {
    EXPECT_EQ(DigitsToNumber("7", 1), 7);
    EXPECT_EQ(DigitsToNumber("42", 2), 42);
    EXPECT_EQ(DigitsToNumber("099", 3), 99);
    EXPECT_EQ(DigitsToNumber("999", 3), 999);
    EXPECT_EQ(DigitsToNumber("1234", 4), 0);
    EXPECT_EQ(DigitsToNumber("5", 0), 0);
}

using Encoder = int (*)(const int*, int, int, int, BitString*);

// One encoder call with its expected outcome. The encoder may take up to count values beginning at
// start; result is the index after the last value taken, so a result below start + count means
// that it stopped early.
struct EncoderCase {
    const char* name;
    Encoder encoder;
    std::vector<int> values;
    int start;
    int count;
    int version;
    const char* bits;  // blanks for reading only
    int result;
};

TEST(DataEncoders, BitsAndReturnedPosition) {
    // The count field holds what was really encoded: "12A45" stops at 'A', so the count is 2,
    // followed by 12 in 7 bits. When the first value already fails, the header is still written,
    // with count 0. An alphanumeric pair is first * 45 + second: "AC" is 10 * 45 + 12 = 462. For
    // Kanji, 0x935F - 0x8140 = 0x121F, and 0x12 * 192 + 0x1F = 3487. With FNC1 "A%B" is written as
    // "A%%B": the count is 4 while the returned position is 3, since that counts input values.
    const EncoderCase cases[] = {
        {"numeric 01234567", QRCodeEncodeNumeric, ValuesOf("01234567"), 0, 8, 1,
         "0001 0000001000 0000001100 0101011001 1000011", 8},
        {"numeric stops at A", QRCodeEncodeNumeric, ValuesOf("12A45"), 0, 5, 1,
         "0001 0000000010 0001100", 2},
        {"numeric single digit", QRCodeEncodeNumeric, ValuesOf("x7"), 1, 1, 1,
         "0001 0000000001 0111", 2},
        {"numeric first fails", QRCodeEncodeNumeric, ValuesOf("A1"), 0, 2, 1, "0001 0000000000", 0},
        {"numeric count 0", QRCodeEncodeNumeric, ValuesOf("12"), 0, 0, 1, "0001 0000000000", 0},
        {"numeric from start 2 at v27", QRCodeEncodeNumeric, ValuesOf("ab999"), 2, 3, 27,
         "0001 00000000000011 1111100111", 5},
        {"alnum AC-42", QRCodeEncodeAlphanumeric, ValuesOf("AC-42"), 0, 5, 1,
         "0010 000000101 00111001110 11100111001 000010", 5},
        {"alnum stops at lower case", QRCodeEncodeAlphanumeric, ValuesOf("ABc"), 0, 3, 1,
         "0010 000000010 00111001101", 2},
        {"alnum first fails", QRCodeEncodeAlphanumeric, ValuesOf("a"), 0, 1, 1, "0010 000000000",
         0},
        {"alnum 9 at v9", QRCodeEncodeAlphanumeric, ValuesOf("%%%%%%%%%"), 0, 9, 9,
         "0010 000001001 11011010100 11011010100 11011010100 11011010100 100110", 9},
        {"alnum 9 at v10", QRCodeEncodeAlphanumeric, ValuesOf("%%%%%%%%%"), 0, 9, 10,
         "0010 00000001001 11011010100 11011010100 11011010100 11011010100 100110", 9},
        // Under FNC1 a '%' is written twice and counted so, the pairs running
        // on across it.
        {"alnum FNC1 A%B", QRCodeEncodeAlphanumericFnc1, ValuesOf("A%B"), 0, 3, 1,
         "0010 000000100 00111101000 11010111001", 3},
        {"alnum FNC1 lone %", QRCodeEncodeAlphanumericFnc1, ValuesOf("%a"), 0, 2, 1,
         "0010 000000010 11011010100", 1},
        {"alnum FNC1 without %", QRCodeEncodeAlphanumericFnc1, ValuesOf("AC-42"), 0, 5, 1,
         "0010 000000101 00111001110 11100111001 000010", 5},
        {"byte any class, low 8 bits",
         QRCodeEncodeByte,
         {0x1E1, 'a', 0, 0xFF},
         0,
         4,
         1,
         "0100 00000100 11100001 01100001 00000000 11111111",
         4},
        {"byte takes exactly count", QRCodeEncodeByte, ValuesOf("abc"), 1, 1, 10,
         "0100 0000000000000001 01100010", 2},
        {"byte count 0", QRCodeEncodeByte, ValuesOf("abc"), 0, 0, 1, "0100 00000000", 0},
        {"kanji two values",
         QRCodeEncodeKanji,
         {0x935F, 0xE4AA},
         0,
         2,
         1,
         "1000 00000010 0110110011111 1101010101010",
         2},
        {"kanji ends at 0xA0A1",
         QRCodeEncodeKanji,
         {0x935F, 0xA0A1, 0x935F},
         0,
         3,
         1,
         "1000 00000001 0110110011111",
         1},
        {"kanji ends at 0x8200", QRCodeEncodeKanji, {0x8200, 0x935F}, 0, 2, 1, "1000 00000000", 0},
        {"kanji bounds at v40",
         QRCodeEncodeKanji,
         {0x8140, 0x9FFC, 0xE040, 0xEBBF},
         0,
         4,
         40,
         "1000 000000000100 0000000000000 1011100111100 1011101000000 1111111111111",
         4},
    };
    for (const EncoderCase& c : cases) {
        auto bits = NewBitString();
        const int result = c.encoder(c.values.data(), c.start, c.count, c.version, bits.get());
        EXPECT_EQ(BitText(*bits), Strip(c.bits)) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
    }
}

// The four bits 0101 already held must stay in front: an encoder appends its header and never
// clears the string.
TEST(DataEncoders, AppendAfterExistingBits) {
    auto bits = NewBitString();
    BitStringAppend(bits.get(), 5, 4);
    const std::vector<int> v = ValuesOf("12");
    QRCodeEncodeNumeric(v.data(), 0, 2, 1, bits.get());
    EXPECT_EQ(BitText(*bits), Strip("0101 0001 0000000010 0001100"));
}

// Index and total count from 1 here and are written less 1. Zeroing the whole struct leaves
// bExplicitParity at 0, so the parity is worked out from the values unless a test sets it.
QrRequest SaRequest(int index, int total) {
    QrRequest r;
    std::memset(&r, 0, sizeof r);
    r.bStructuredAppend = 1;
    r.nSaIndex = index;
    r.nSaTotal = total;
    // 0 is an ECI number of its own, so "no ECI" needs -1; the zero left by memset would ask for a
    // header.
    r.nEci = -1;
    return r;
}

// The parity is the exclusive or of the bytes: 0x41 ^ 0x42 = 0x03. A Kanji value adds both of its
// bytes, and zero entries behind the values change nothing.
TEST(StructuredAppend, HeaderAndParity) {
    struct Row {
        const char* name;
        int index, total;
        std::vector<int> values;
        const char* bits;
    } rows[] = {
        {"1 of 4, AB", 1, 4, {0x41, 0x42}, "0011 0000 0011 00000011"},
        {"16 of 16, empty", 16, 16, {}, "0011 1111 1111 00000000"},
        {"kanji array pairs",
         2,
         3,
         {0x935F, 0xE4AA, 0, 0},
         "0011 0001 0010 10000010"},  // 93^5F^E4^AA = 0x82
        {"non-kanji pair gives its second byte",
         1,
         1,
         {0x4100, 0x935F},
         "0011 0000 0000 11001100"},  // 00 ^ (93^5F)
    };
    for (const auto& r : rows) {
        QrRequest req = SaRequest(r.index, r.total);
        // The row without values passes length 0, possibly with a null pointer from data(); its
        // parity is 0.
        auto bits = NewBitString();
        QRCodeEncodeStructuredAppend(&req, bits.get(), r.values.data(),
                                     static_cast<int>(r.values.size()));
        EXPECT_EQ(BitText(*bits), Strip(r.bits)) << r.name;
    }
    // A parity given for the whole sequence replaces the symbol's own.
    QrRequest shared = SaRequest(1, 2);
    // The parity worked out from 0x41 and 0x42 would be 0x03, so 0x5A in the output can only come
    // from the request.
    shared.bExplicitParity = 1;
    shared.nSaParity = 0x5A;
    auto sharedBits = NewBitString();
    const int ab[] = {0x41, 0x42};
    QRCodeEncodeStructuredAppend(&shared, sharedBits.get(), ab, 2);
    EXPECT_EQ(BitText(*sharedBits), Strip("0011 0000 0001 01011010"));

    // Index and total are valid here, so only the cleared flag keeps the header from being
    // written.
    QrRequest off = SaRequest(1, 2);
    off.bStructuredAppend = 0;
    auto bits = NewBitString();
    const int v[] = {1};
    QRCodeEncodeStructuredAppend(&off, bits.get(), v, 1);
    EXPECT_EQ(bits->nLength, 0);
}

// The rows sit on both sides of each width limit: up to 127 the number takes 8 bits, up to 16383
// it takes 16 with prefix 10, and above that 24 with prefix 110.
TEST(Eci, DesignatorWidths) {
    struct Row {
        int eci;
        const char* bits;
    } rows[] = {
        {0, "0111 00000000"},
        {26, "0111 00011010"},
        {127, "0111 01111111"},
        {128, "0111 10 00000010000000"},
        {16383, "0111 10 11111111111111"},
        {16384, "0111 110 000000100000000000000"},
        {999999, "0111 110 011110100001000111111"},
    };
    for (const auto& r : rows) {
        auto bits = NewBitString();
        QRCodeEncodeEciNumber(r.eci, bits.get());
        EXPECT_EQ(BitText(*bits), Strip(r.bits)) << "ECI " << r.eci;
        QrRequest req = SaRequest(1, 1);
        req.nEci = r.eci;
        auto viaRequest = NewBitString();
        QRCodeEncodeEci(&req, viaRequest.get());
        EXPECT_EQ(BitText(*viaRequest), Strip(r.bits)) << "request ECI " << r.eci;
        // An ECI header has no count field, so the version passed to ReadStream does not matter
        // here.
        auto parts = qrsym_test::ReadStream(BitText(*bits), 1);
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].number, r.eci);
    }
    // With -1 not even the mode bits are written.
    QrRequest none = SaRequest(1, 1);
    none.nEci = -1;
    auto bits = NewBitString();
    QRCodeEncodeEci(&none, bits.get());
    EXPECT_EQ(bits->nLength, 0);
}

}  // namespace
