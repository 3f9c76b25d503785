// The stages of the rMQR encoder on worked examples: bit stream and data
// codewords, interleaved codewords, format words, function patterns and the
// finished matrix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "rmqr/rmqr_codewords.h"
#include "rmqr/rmqr_encode.h"
#include "rmqr/rmqr_matrix.h"
#include "rmqr/rmqr_stream.h"
#include "rmqr/rmqr_rows.h"

namespace {

using namespace qrsym;
using qrsym_test::Rows;

// Input and expected result of every stage for one symbol, so that a mismatch points to the first
// stage that went wrong.
struct Example {
    const char* name;
    // Measured with strlen, so an example cannot contain a zero byte.
    const char* data;
    int version;  // 0 automatic
    int level;
    int eci;
    // The finished bit stream, with terminator and padding included.
    std::vector<int> dataCodewords;
    // The data and error correction codewords in the order in which they are placed.
    std::vector<int> codewords;
    // 18-bit words, mask included, as RmqrFormatWord returns them for the two format areas.
    int32_t leftFormat;
    int32_t rightFormat;
    std::vector<std::string> matrix;
};

// Example A can be followed by hand. Mode 001 and the 4-bit count 0111 come first, then 012 as
// 0000001100, 345 as 0101011001 and 6 as 0110. These 31 bits begin 0010 1110 0000 0110, which is
// 0x2E 0x06. The terminator and zero bits fill up the five data codewords, so no padding codewords
// follow.
const Example kExamples[] = {
    {"A: numeric 0123456 in R11x27-H",
     "0123456",
     11,
     RMQR_LEVEL_H,
     -1,
     {0x2E, 0x06, 0x2B, 0x2C, 0x00},
     {0x2E, 0x06, 0x2B, 0x2C, 0x00, 0x11, 0x84, 0xBF, 0xBF, 0xAB, 0xE4, 0x50, 0x2E, 0xAF, 0x24},
     0x357B4,
     0x0A77D,
     {"111111101010101010101010111", "100000100110100001110100101", "101110100001001111010011111",
      "101110101111011011110001100", "101110100101110111111001011", "100000101110000100111110010",
      "111111101111111110001011111", "000000001111101011010010001", "111100000010010100111110101",
      "101010100110010100111010001", "111010101010101010101011111"}},
    {"B: numeric 12345 in R7x43-M",
     "12345",
     1,
     RMQR_LEVEL_M,
     -1,
     {0x2A, 0x3D, 0xAD, 0x00, 0xEC, 0x11},
     {0x2A, 0x3D, 0xAD, 0x00, 0xEC, 0x11, 0x40, 0x38, 0x29, 0x3F, 0x91, 0xA1, 0x19},
     0x1FAB2,
     0x20A7B,
     {"1111111010101010101011101010101010101010111", "1000001001011000011110101100110011011000101",
      "1011101010111001000011110000011010111111111", "1011101001100011000100010101111011000010001",
      "1011101000100111111011111010001010010010101", "1000001011111111000110111111001000111010001",
      "1111111010101010101011101010101010101011111"}},
    {"C: alphanumeric HELLO WORLD, automatic size",
     "HELLO WORLD",
     0,
     RMQR_LEVEL_M,
     -1,
     {0x4B, 0x61, 0x6F, 0x1A, 0x2E, 0x5B, 0x89, 0xA8, 0x68, 0xEC, 0x11, 0xEC},
     {0x4B, 0x61, 0x6F, 0x1A, 0x2E, 0x5B, 0x89, 0xA8, 0x68, 0xEC, 0x11,
      0xEC, 0x0A, 0xE1, 0x7B, 0x1B, 0x19, 0x81, 0xC8, 0x20, 0x89},
     0x0F1CA,
     0x30103,
     {"111111101010101010101010111", "100000100001010011001100101", "101110101100110001010101111",
      "101110100110110111100001010", "101110101111101010011101011", "100000100010111111100011010",
      "111111101011000111110100011", "000000000100111011110001100", "111010101010010110110011111",
      "010000011001010010100010001", "100111001011100000001010101", "100001000100000111100010001",
      "111010101010101010101011111"}},
    {"D: 34 bytes in R17x139-H, unequal blocks",
     "Hello, world! rMQR byte mode test.",
     32,
     RMQR_LEVEL_H,
     -1,
     {0x64, 0x49, 0x0C, 0xAD, 0x8D, 0x8D, 0xE5, 0x84, 0x0E, 0xED, 0xEE, 0x4D, 0x8C,
      0x84, 0x24, 0x0E, 0x49, 0xAA, 0x2A, 0x44, 0x0C, 0x4F, 0x2E, 0x8C, 0xA4, 0x0D,
      0xAD, 0xEC, 0x8C, 0xA4, 0x0E, 0x8C, 0xAE, 0x6E, 0x85, 0xC0, 0xEC, 0x11, 0xEC,
      0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11,
      0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC,
      0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11},
     {0x64, 0x8C, 0xA4, 0x11, 0xEC, 0x11, 0x49, 0x84, 0x0D, 0xEC, 0x11, 0xEC, 0x0C, 0x24, 0xAD,
      0x11, 0xEC, 0x11, 0xAD, 0x0E, 0xEC, 0xEC, 0x11, 0xEC, 0x8D, 0x49, 0x8C, 0x11, 0xEC, 0x11,
      0x8D, 0xAA, 0xA4, 0xEC, 0x11, 0xEC, 0xE5, 0x2A, 0x0E, 0x11, 0xEC, 0x11, 0x84, 0x44, 0x8C,
      0xEC, 0x11, 0xEC, 0x0E, 0x0C, 0xAE, 0x11, 0xEC, 0x11, 0xED, 0x4F, 0x6E, 0xEC, 0x11, 0xEC,
      0xEE, 0x2E, 0x85, 0x11, 0xEC, 0x11, 0x4D, 0x8C, 0xC0, 0xEC, 0x11, 0xEC, 0xEC, 0x11, 0xEC,
      0x11, 0xF2, 0xD9, 0x49, 0xB5, 0xA2, 0xB5, 0x0E, 0x1A, 0x3B, 0x6C, 0x6C, 0x6C, 0x70, 0x71,
      0x43, 0xCA, 0x86, 0xCA, 0x2B, 0x29, 0x39, 0xF7, 0x12, 0xF7, 0x11, 0xE1, 0x75, 0x7D, 0x41,
      0x7D, 0xE8, 0x42, 0x3C, 0x7B, 0x1A, 0x7B, 0x9D, 0xF8, 0x3D, 0x71, 0x7F, 0x71, 0x91, 0x10,
      0x26, 0x94, 0xD9, 0x94, 0x39, 0x23, 0xCB, 0x9C, 0x7A, 0x9C, 0xA6, 0xFE, 0x0F, 0x80, 0xF7,
      0x80, 0x11, 0x33, 0x0C, 0xE6, 0x2A, 0xE6, 0x51, 0x1F, 0xDB, 0x5F, 0x63, 0x5F, 0x05, 0xF5,
      0x55, 0x65, 0x37, 0x65, 0xDE, 0xD9, 0x78, 0x40, 0x16, 0x40, 0xC4, 0x31, 0xF1, 0xCE, 0x1F,
      0xCE, 0x40, 0x1E, 0x72, 0xB4, 0xCF, 0xB4, 0xEE, 0x00, 0x29, 0x94, 0x4F, 0x94, 0xB0, 0x65,
      0x90, 0xDE, 0x13, 0xDE, 0x5B, 0xCF, 0x9F, 0x21, 0xE7, 0x21, 0x13, 0x7B, 0xCC, 0x5A, 0x01,
      0x5A, 0x33, 0x74, 0x22, 0x4B, 0x55, 0x4B, 0x06, 0x25, 0x9E, 0x91, 0xB9, 0x91, 0x39, 0x76,
      0xD9, 0xE8, 0xEC, 0xE8, 0xCA, 0xDC, 0x47, 0xB5, 0x1E, 0xB5, 0x31, 0x82, 0x44, 0xD8, 0x58,
      0xD8, 0x9E, 0xC4, 0x40, 0x82, 0x82, 0x82},
     0x20137,
     0x1F1FE,
     {"11111110101010101010101010111010101010101010101010101011101010101010101010101010101110101010"
      "10101010101010101011101010101010101010101010111",
      "10000010110001000110100010101100011110011111011010100010100011001111000000011101111011010110"
      "00111001100011001010101011011110010100101100001",
      "10111010100001100100110101111001011100001111110110110011101000110001101111111010011110010111"
      "00111100110111111111101001110001010111110101011",
      "10111010100101110011101111001110101110100001010011110000011100011101010111010011000011111110"
      "01001010011110000000111010000100000100111001010",
      "10111010010110101001011010111100011001000011010110011011110111010101001110101110010110111101"
      "00011110001001001101010100000110101110001000011",
      "10000010100001000000100001101100110110101001010000011000111000111110100100110100111001010110"
      "00110110100010011110001111100001011000111110100",
      "11111110101110000100101001111000110111100011110110110011011011111111011000011101101100010101"
      "00110011010011101101100011101110010001011011111",
      "00000000000011110011000110000001110111001011011111111110100101110000000011111100101001110000"
      "11110001110011000100111010000011001100001010010",
      "11000011000000001111101011011011110111010100010001000101100100101000100101100110100110010110"
      "01100000010101010001000001101011100000011111011",
      "01000001100011000010000101001101011001110011100001001000010001011011110000000111011010101110"
      "11001000011111000100111110101100110110110101000",
      "10010100100101000000011011011111111100010011011101110011110100111001011011101011111100011111"
      "01011101001010010001110000010001010101110001001",
      "00011111001101101001101001100101101110010101110110110010111000100001000000000011000011111010"
      "10000010101111111000100101010111110000101011010",
      "11000000100110111001100110110001011101100101101000001011001011011011101101101111100100010101"
      "01011100001010101101001110100111011100011011111",
      "00000101100001101100100111101000101010101111010101111000001100010001011100010111001011101011"
      "00111111010000111100000011001111011001011110001",
      "10011101101011001000001000111100110010010100010111110011111111010111011000101001111110111100"
      "01111101000001101111111111101100010010011110101",
      "10011000000111010001110100101101011001001100011100111010110010011000000001111011001010111011"
      "11110010101101000110101010010011011101110110001",
      "11101010101010101010101010111010101010101010101010101011101010101010101010101010101110101010"
      "10101010101010101011101010101010101010101011111"}},
    {"E: three Kanji in R7x43-M",
     "\x93\x5F\xE4\xAA\x93\x5F",
     1,
     RMQR_LEVEL_M,
     -1,
     {0x9B, 0x67, 0xF5, 0x54, 0xD9, 0xF0},
     {0x9B, 0x67, 0xF5, 0x54, 0xD9, 0xF0, 0x4C, 0x47, 0x9D, 0x88, 0x50, 0x13, 0x29},
     0x1FAB2,
     0x20A7B,
     {"1111111010101010101011101010101010101010111", "1000001001011000100010101001010001111000101",
      "1011101010110101110111111001011101111111111", "1011101001100001101010100110100110100010001",
      "1011101000100010000011101101011011110010101", "1000001011111100010110101111011000111010001",
      "1111111010101010101011101010101010101011111"}},
    {"F: ECI 9 and five bytes in R11x43-M",
     "\xA1\xA2\xA3\xA4\xA5",
     12,
     RMQR_LEVEL_M,
     9,
     {0xE1, 0x2C, 0xB4, 0x34, 0x54, 0x74, 0x94, 0xA0, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC,
      0x11, 0xEC, 0x11, 0xEC},
     {0xE1, 0x2C, 0xB4, 0x34, 0x54, 0x74, 0x94, 0xA0, 0xEC, 0x11, 0xEC,
      0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0xC4, 0x20, 0xEB,
      0x4B, 0x41, 0x46, 0x49, 0xFD, 0x98, 0x78, 0x20, 0x7F},
     0x14144,
     0x2B18D,
     {"1111111010101010101011101010101010101010111", "1000001000001001011010111111000111001110101",
      "1011101001011011111111100101111000001000111", "1011101010001101010010000010100001011110110",
      "1011101001000010110001101101101100001010111", "1000001000110000011100011000110111010010110",
      "1111111000101011101001111000001100000011111", "0000000001110101000000111101111010111110001",
      "1101111110101100001111110010011010111110101", "1001101111110111001010101111001111000010001",
      "1110101010101010101011101010101010101011111"}},
};

// Leaves the mode automatic, so the expected codewords also depend on the segments the encoder
// chooses. The request keeps a pointer to the example's data, which the test reads again when it
// rewrites the stream.
RmqrRequest RequestOf(const Example& e) {
    RmqrRequest r;
    RmqrRequestInit(&r);
    r.pData = reinterpret_cast<const uint8_t*>(e.data);
    r.nLength = static_cast<int32_t>(std::strlen(e.data));
    r.nVersion = e.version;
    r.nLevel = e.level;
    // -1 means no ECI header. Example F passes 9, and its first bytes 0xE1 0x2C start with 111 for
    // ECI, 00001001 for the number 9 and 011 for byte mode.
    r.nEci = e.eci;
    return r;
}

// Encodes each example in one call, then repeats the stages one at a time from the segments the
// encoder chose. The separate stages are compared with their own expected values, and the matrix
// is taken from the full run, so both ways are covered.
TEST(RmqrExamples, EveryStage) {
    for (const Example& e : kExamples) {
        SCOPED_TRACE(e.name);
        const RmqrRequest request = RequestOf(e);
        RmqrSymbol symbol;
        RmqrFailure failure;
        // Fatal, since all later steps rely on the size and segments in symbol.
        ASSERT_EQ(RmqrEncode(&request, &symbol, &failure), RMQR_OK);
        const int index = symbol.nIndex;
        // With automatic size there is no requested version to compare; the height and the matrix
        // checks below then show whether the right size was chosen.
        if (e.version != 0) {
            EXPECT_EQ(index, e.version - 1);
        }
        EXPECT_EQ(rmqrVersions[index].nHeight, static_cast<int>(e.matrix.size()));

        // Stream: the segments the encoder chose, written and finished.
        RmqrStream stream;
        // The stream has to be started before the first segment is written, and finished only
        // after the last one. The segments are written in the encoder's order, headers included.
        RmqrStreamStart(&stream);
        // The segments refer to the original bytes, hence request.pData, and the index is passed
        // because the width of the count field depends on the size. In example E the first bits
        // are 100 for Kanji and 11 for a count of 3, followed by 13 bits for 0x935F: less 0x8140
        // that is 0x121F, and 0x12 * 0xC0 + 0x1F = 0xD9F. Together they begin 0x9B 0x67.
        for (int k = 0; k < symbol.nSegmentCount; ++k)
            RmqrWriteSegment(&stream, symbol.segments[k], request.pData, index);
        const int data = rmqrVersions[index].level[e.level].nDataCodewords;
        // Brings the stream to exactly the number of data codewords of this size and level. In
        // example B the digits end after 24 bits at 0xAD. The terminator and zero bits make 0x00,
        // and 0xEC and 0x11 take turns until all six codewords are filled.
        RmqrFinishStream(&stream, data);
        EXPECT_EQ(std::vector<int>(stream.bytes, stream.bytes + data), e.dataCodewords);

        // Large enough for any size; only the first nCodewords entries are compared.
        uint8_t codewords[kRmqrMaxCodewords];
        // Example D shows the interleaving with unequal blocks. Its 76 data codewords form two
        // blocks of 12 and four of 13, starting at 0, 12, 24, 37, 50 and 63. Taking the first of
        // each gives 0x64 0x8C 0xA4 0x11 0xEC 0x11. After twelve rounds only the four longer
        // blocks have a codeword left, 0xEC 0x11 0xEC 0x11, and the error correction codewords
        // follow.
        ASSERT_TRUE(RmqrInterleaveCodewords(stream.bytes, index, e.level, codewords));
        EXPECT_EQ(std::vector<int>(codewords, codewords + rmqrVersions[index].nCodewords),
                  e.codewords);

        // The last argument selects the area: false for the left one, true for the right one.
        EXPECT_EQ(RmqrFormatWord(index, e.level, false), e.leftFormat);
        EXPECT_EQ(RmqrFormatWord(index, e.level, true), e.rightFormat);
        EXPECT_EQ(Rows(symbol.matrix), e.matrix);
    }
}

// Stops between placement and masking, which the full encoder runs in one go. Next to the matrix
// of example B, which has the same data, it shows whether a difference comes from the placement or
// from the mask.
TEST(RmqrExamples, PlacementBeforeTheMask) {
    // R7x43-M "12345" with its data cells not yet masked.
    const std::vector<std::string> unmasked = {
        "1111111010101010101011101010101010101010111",
        "1000001001010110010010100010111101011000101",
        "1011101010111000110011100001101011011111111",
        "1011101001100010110100100100001010100010001",
        "1011101000101001110111110100000100010010101",
        "1000001011110001001010110001000110111010001",
        "1111111010101010101011101010101010101011111",
    };
    // The interleaved codewords of example B, so this test does not depend on the earlier stages.
    const uint8_t codewords[] = {0x2A, 0x3D, 0xAD, 0x00, 0xEC, 0x11, 0x40,
                                 0x38, 0x29, 0x3F, 0x91, 0xA1, 0x19};
    RmqrMatrix m;
    // Must come first: it sets the dimensions and marks the function cells, and the placement goes
    // around those. Index 0 is R7x43.
    RmqrInitMatrix(&m, 0);
    RmqrPlaceCodewords(&m, codewords, 13);
    // Fills the two reserved format areas. The mask leaves them alone, so they already look as
    // they do in example B's matrix.
    RmqrWriteFormatInfo(&m, 0, RMQR_LEVEL_M);
    EXPECT_EQ(Rows(m), unmasked);
}

// Format words of every version index: M left, M right, H left, H right.
const int32_t kFormatWords[kRmqrVersionCount][4] = {
    {0x1FAB2, 0x20A7B, 0x3F367, 0x003AE},  // R7x43
    {0x1E597, 0x2155E, 0x3EC42, 0x01C8B},  // R7x59
    {0x1DBDD, 0x22B14, 0x3D208, 0x022C1},  // R7x77
    {0x1C4F8, 0x23431, 0x3CD2D, 0x03DE4},  // R7x99
    {0x1B86C, 0x248A5, 0x3B1B9, 0x04170},  // R7x139
    {0x1A749, 0x25780, 0x3AE9C, 0x05E55},  // R9x43
    {0x19903, 0x269CA, 0x390D6, 0x0601F},  // R9x59
    {0x18626, 0x276EF, 0x38FF3, 0x07F3A},  // R9x77
    {0x17F0E, 0x28FC7, 0x376DB, 0x08612},  // R9x99
    {0x1602B, 0x290E2, 0x369FE, 0x09937},  // R9x139
    {0x15E61, 0x2AEA8, 0x357B4, 0x0A77D},  // R11x27
    {0x14144, 0x2B18D, 0x34891, 0x0B858},  // R11x43
    {0x13DD0, 0x2CD19, 0x33405, 0x0C4CC},  // R11x59
    {0x122F5, 0x2D23C, 0x32B20, 0x0DBE9},  // R11x77
    {0x11CBF, 0x2EC76, 0x3156A, 0x0E5A3},  // R11x99
    {0x1039A, 0x2F353, 0x30A4F, 0x0FA86},  // R11x139
    {0x0F1CA, 0x30103, 0x2F81F, 0x108D6},  // R13x27
    {0x0EEEF, 0x31E26, 0x2E73A, 0x117F3},  // R13x43
    {0x0D0A5, 0x3206C, 0x2D970, 0x129B9},  // R13x59
    {0x0CF80, 0x33F49, 0x2C655, 0x1369C},  // R13x77
    {0x0B314, 0x343DD, 0x2BAC1, 0x14A08},  // R13x99
    {0x0AC31, 0x35CF8, 0x2A5E4, 0x1552D},  // R13x139
    {0x0927B, 0x362B2, 0x29BAE, 0x16B67},  // R15x43
    {0x08D5E, 0x37D97, 0x2848B, 0x17442},  // R15x59
    {0x07476, 0x384BF, 0x27DA3, 0x18D6A},  // R15x77
    {0x06B53, 0x39B9A, 0x26286, 0x1924F},  // R15x99
    {0x05519, 0x3A5D0, 0x25CCC, 0x1AC05},  // R15x139
    {0x04A3C, 0x3BAF5, 0x243E9, 0x1B320},  // R17x43
    {0x036A8, 0x3C661, 0x23F7D, 0x1CFB4},  // R17x59
    {0x0298D, 0x3D944, 0x22058, 0x1D091},  // R17x77
    {0x017C7, 0x3E70E, 0x21E12, 0x1EEDB},  // R17x99
    {0x008E2, 0x3F82B, 0x20137, 0x1F1FE},  // R17x139
};

// Compares the words for all 32 sizes at both levels and on both sides. The left and right words
// carry the same information under different masks, which allows a quick check of a row: for
// R7x43-M 0x1FAB2 ^ 0x20A7B is 0x3F0C9, and 0x008E2 ^ 0x3F82B for R17x139-M gives the same.
TEST(RmqrFormatWord, AllSixtyFour) {
    for (int i = 0; i < kRmqrVersionCount; ++i) {
        EXPECT_EQ(RmqrFormatWord(i, RMQR_LEVEL_M, false), kFormatWords[i][0]) << "index " << i;
        EXPECT_EQ(RmqrFormatWord(i, RMQR_LEVEL_M, true), kFormatWords[i][1]) << "index " << i;
        EXPECT_EQ(RmqrFormatWord(i, RMQR_LEVEL_H, false), kFormatWords[i][2]) << "index " << i;
        EXPECT_EQ(RmqrFormatWord(i, RMQR_LEVEL_H, true), kFormatWords[i][3]) << "index " << i;
    }
}

// Function pattern maps: '#' dark, 'o' light function module, 'L' / 'R'
// the left / right format areas, '.' data.
struct Map {
    const char* name;
    // The number of rows and the length of the first one also give the size to look up, so all
    // rows must be equally long.
    std::vector<std::string> rows;
};

// Each format area has 18 cells, one for each bit of its word. On the left there are three rows of
// four and two of three. On the right there is one row of six above four rows of three. The maps
// cover the lowest height, the narrow width 27 without an inner alignment column, and the greatest
// height.
const Map kMaps[] = {
    {"R7x43",
     {"#######o#o#o#o#o#o#o###o#o#o#o#o#o#o#o#o###", "#ooooo#oLLLL........#o#............RRRRRRo#",
      "#o###o#oLLLL........###............RRR#####", "#o###o#oLLLL.........o.............RRR#ooo#",
      "#o###o#oLLL.........###............RRR#o#o#", "#ooooo#oLLL.........#o#............RRR#ooo#",
      "#######o#o#o#o#o#o#o###o#o#o#o#o#o#o#o#####"}},
    {"R9x43",
     {"#######o#o#o#o#o#o#o###o#o#o#o#o#o#o#o#o###", "#ooooo#oLLLL........#o#..................o#",
      "#o###o#oLLLL........###...................#", "#o###o#oLLLL.........o.............RRRRRR.o",
      "#o###o#oLLL..........#.............RRR#####", "#ooooo#oLLL..........o.............RRR#ooo#",
      "#######o............###............RRR#o#o#", "oooooooo............#o#............RRR#ooo#",
      "###o#o#o#o#o#o#o#o#o###o#o#o#o#o#o#o#o#####"}},
    {"R11x27",
     {"#######o#o#o#o#o#o#o#o#o###", "#ooooo#oLLLL.............o#", "#o###o#oLLLL..............#",
      "#o###o#oLLLL..............o", "#o###o#oLLL...............#", "#ooooo#oLLL........RRRRRR.o",
      "#######o...........RRR#####", "oooooooo...........RRR#ooo#", "#..................RRR#o#o#",
      "#o.................RRR#ooo#", "###o#o#o#o#o#o#o#o#o#o#####"}},
    {"R17x43",
     {"#######o#o#o#o#o#o#o###o#o#o#o#o#o#o#o#o###", "#ooooo#oLLLL........#o#..................o#",
      "#o###o#oLLLL........###...................#", "#o###o#oLLLL.........o....................o",
      "#o###o#oLLL..........#....................#", "#ooooo#oLLL..........o....................o",
      "#######o.............#....................#", "oooooooo.............o....................o",
      "#....................#....................#", "o....................o....................o",
      "#....................#....................#", "o....................o.............RRRRRR.o",
      "#....................#.............RRR#####", "o....................o.............RRR#ooo#",
      "#...................###............RRR#o#o#", "#o..................#o#............RRR#ooo#",
      "###o#o#o#o#o#o#o#o#o###o#o#o#o#o#o#o#o#####"}},
};

// Turns each freshly initialized matrix into text in the alphabet of the maps and compares all
// rows at once, so a failure prints the whole picture.
TEST(RmqrInitMatrix, FunctionPatternMaps) {
    for (const Map& map : kMaps) {
        SCOPED_TRACE(map.name);
        const int h = static_cast<int>(map.rows.size());
        const int w = static_cast<int>(map.rows[0].size());
        RmqrMatrix m;
        // Looks up the index by height and width, so the maps do not depend on the order of the
        // version table.
        RmqrInitMatrix(&m, RmqrVersionIndex(h, w));
        // The dimensions are checked before the cells, because the cell index below uses the map's
        // width and a different matrix width would read the wrong cells.
        ASSERT_EQ(m.nHeight, h);
        ASSERT_EQ(m.nWidth, w);
        std::vector<std::string> got;
        for (int r = 0; r < h; ++r) {
            std::string row;
            for (int c = 0; c < w; ++c) {
                const uint8_t v = m.cell[r * w + c];
                const char want = map.rows[r][c];
                const bool format = want == 'L' || want == 'R';
                // The cell flags decide between data, dark and light. The map only chooses the
                // letter for a light function cell, because the matrix does not record which light
                // cells belong to a format area. A format cell that is dark or not reserved
                // therefore comes out as '#' or '.' and fails the comparison.
                row += !(v & RMQR_FUNCTION) ? '.' : (v & RMQR_DARK) ? '#' : format ? want : 'o';
            }
            got.push_back(row);
        }
        EXPECT_EQ(got, map.rows);
    }
}

// Ties the function patterns to the version table: the cells left free must hold all codewords,
// data and error correction, plus the remainder bits. R7x43 has 13 codewords and no remainder, so
// 104 of its 301 cells must be free. A pattern drawn one cell too large shows up here for any
// size.
TEST(RmqrInitMatrix, DataCellsHoldEveryCodewordAndTheRemainder) {
    for (int i = 0; i < kRmqrVersionCount; ++i) {
        RmqrMatrix m;
        RmqrInitMatrix(&m, i);
        int data = 0;
        // Cells are stored row by row without gaps, so a single index covers the matrix.
        for (int k = 0; k < m.nHeight * m.nWidth; ++k) data += (m.cell[k] & RMQR_FUNCTION) ? 0 : 1;
        EXPECT_EQ(data, 8 * rmqrVersions[i].nCodewords + rmqrVersions[i].nRemainderBits)
            << "index " << i;
    }
}

// Cells of the first codeword in bit order, and the remainder cells.
TEST(RmqrPlaceCodewords, Landmarks) {
    // An empty first list skips the check of the first codeword, as for R7x59. An empty remainder
    // list is still checked and means that no cell may be left over.
    struct Case {
        int height, width;
        std::vector<std::pair<int, int>> first;      // (row, column), bit 7 first
        std::vector<std::pair<int, int>> remainder;  // in placement order
    };
    // In R7x43 the path starts at (1, 34), just left of the right format area, and runs down that
    // column. In R11x27 it starts at (5, 25), the lowest free cell there, because the finder
    // structure lies below it. It then climbs in pairs and skips (5, 24), a format cell, and (1,
    // 25), part of the corner pattern.
    const Case cases[] = {
        {7, 43, {{1, 34}, {2, 34}, {3, 34}, {4, 34}, {5, 34}, {5, 33}, {5, 32}, {4, 33}}, {}},
        {11,
         27,
         {{5, 25}, {4, 25}, {4, 24}, {3, 25}, {3, 24}, {2, 25}, {2, 24}, {1, 24}},
         {{9, 2}, {8, 1}}},
        {7, 59, {}, {{1, 12}, {4, 11}, {5, 11}}},
    };
    for (const Case& c : cases) {
        const int index = RmqrVersionIndex(c.height, c.width);
        SCOPED_TRACE(index);
        // Sets one bit at a time, so a dark cell at the listed position can only come from that
        // bit. This checks the order of the bits and not just which cells the codeword covers.
        for (int bit = 0; bit < 8 && !c.first.empty(); ++bit) {
            uint8_t codewords[kRmqrMaxCodewords] = {};
            // Bit 0 of the loop is the most significant one, 0x80; bit 7 is 0x01.
            codewords[0] = static_cast<uint8_t>(0x80 >> bit);
            RmqrMatrix m;
            RmqrInitMatrix(&m, index);
            RmqrPlaceCodewords(&m, codewords, rmqrVersions[index].nCodewords);
            const auto [r, col] = c.first[bit];
            // No mask has been applied here, so a dark cell is a placed 1.
            EXPECT_TRUE(m.cell[r * c.width + col] & RMQR_DARK) << "bit " << bit;
        }
        uint8_t ones[kRmqrMaxCodewords];
        // With every codeword bit set, the data cells that stay light are those that received no
        // codeword bit.
        std::memset(ones, 0xFF, sizeof ones);
        RmqrMatrix m;
        RmqrInitMatrix(&m, index);
        RmqrPlaceCodewords(&m, ones, rmqrVersions[index].nCodewords);
        // Collects cells whose value is exactly 0, neither dark nor function. Light function cells
        // carry the function flag and are left out.
        std::vector<std::pair<int, int>> light;
        for (int r = 0; r < c.height; ++r)
            for (int col = 0; col < c.width; ++col)
                if (m.cell[r * c.width + col] == 0) light.emplace_back(r, col);
        std::vector<std::pair<int, int>> want = c.remainder;
        // The scan goes row by row while the list is in placement order: for R11x27 (9, 2) comes
        // before (8, 1) in the list but after it in the scan.
        std::sort(want.begin(), want.end());
        EXPECT_EQ(light, want);
    }
}

}  // namespace
