// rMQR sizes: the 32 versions with their dimensions, codeword counts, error
// correction blocks and character count widths.
#ifndef QRSYM_RMQR_RMQR_VERSIONS_H
#define QRSYM_RMQR_RMQR_VERSIONS_H

#include <cstdint>

#include "core/segment_rules.h"

namespace qrsym {

constexpr int kRmqrVersionCount = 32;
constexpr int kRmqrMaxHeight = 17;
constexpr int kRmqrMaxWidth = 139;
constexpr int kRmqrMaxModules = kRmqrMaxHeight * kRmqrMaxWidth;
constexpr int kRmqrMaxCodewords = 232;
constexpr int kRmqrMaxDataCodewords = 152;
constexpr int kRmqrMaxAlignmentColumns = 4;

// Levels, as the format information numbers them.
enum : int { RMQR_LEVEL_M = 0, RMQR_LEVEL_H = 1 };

// Data modes; the value is also the 3-bit mode indicator.
enum : int { RMQR_NUMERIC = 1, RMQR_ALPHANUMERIC = 2, RMQR_BYTE = 3, RMQR_KANJI = 4 };

// The shared segment mode id (MODE_*) of a data mode RMQR_NUMERIC .. RMQR_KANJI.
constexpr int RmqrSegmentMode(int mode) {
    constexpr int kSegmentMode[4] = {MODE_NUMERIC, MODE_ALPHANUMERIC, MODE_BYTE, MODE_KANJI};
    return kSegmentMode[mode - RMQR_NUMERIC];
}

// Mode indicators of the headers and the end of the message.
enum : int { RMQR_TERMINATOR = 0, RMQR_FNC1_FIRST = 5, RMQR_FNC1_SECOND = 6, RMQR_ECI = 7 };
constexpr int kRmqrModeBits = 3;

struct RmqrBlocks {
    int16_t nDataCodewords;
    int16_t nBlocks;
};

struct RmqrVersion {
    int8_t nHeight;
    uint8_t nWidth;
    int16_t nCodewords;     // total codewords: data modules / 8
    int8_t nRemainderBits;  // data modules % 8
    RmqrBlocks level[2];    // by RMQR_LEVEL_*
    int8_t countBits[4];    // count indicator widths by mode - 1
};

// By version index (the format information's 5 bits): all R7 sizes by width,
// then R9, R11, R13, R15 and R17. Block counts and data codewords per level;
// every block of a level carries the same number of EC codewords, and when
// the data codewords do not divide evenly the last blocks hold one more.
inline constexpr RmqrVersion rmqrVersions[kRmqrVersionCount] = {
    {7, 43, 13, 0, {{6, 1}, {3, 1}}, {4, 3, 3, 2}},        // R7x43
    {7, 59, 21, 3, {{12, 1}, {7, 1}}, {5, 5, 4, 3}},       // R7x59
    {7, 77, 32, 5, {{20, 1}, {10, 1}}, {6, 5, 5, 4}},      // R7x77
    {7, 99, 44, 6, {{28, 1}, {14, 1}}, {7, 6, 5, 5}},      // R7x99
    {7, 139, 68, 1, {{44, 1}, {24, 2}}, {7, 6, 6, 5}},     // R7x139
    {9, 43, 21, 2, {{12, 1}, {7, 1}}, {5, 5, 4, 3}},       // R9x43
    {9, 59, 33, 3, {{21, 1}, {11, 1}}, {6, 5, 5, 4}},      // R9x59
    {9, 77, 49, 1, {{31, 1}, {17, 2}}, {7, 6, 5, 5}},      // R9x77
    {9, 99, 66, 4, {{42, 1}, {22, 2}}, {7, 6, 6, 5}},      // R9x99
    {9, 139, 99, 5, {{63, 2}, {33, 3}}, {8, 7, 6, 6}},     // R9x139
    {11, 27, 15, 2, {{7, 1}, {5, 1}}, {4, 4, 3, 2}},       // R11x27
    {11, 43, 31, 1, {{19, 1}, {11, 1}}, {6, 5, 5, 4}},     // R11x43
    {11, 59, 47, 0, {{31, 1}, {15, 2}}, {7, 6, 5, 5}},     // R11x59
    {11, 77, 67, 2, {{43, 1}, {23, 2}}, {7, 6, 6, 5}},     // R11x77
    {11, 99, 89, 7, {{57, 2}, {29, 2}}, {8, 7, 6, 6}},     // R11x99
    {11, 139, 132, 6, {{84, 2}, {42, 3}}, {8, 7, 7, 6}},   // R11x139
    {13, 27, 21, 4, {{12, 1}, {7, 1}}, {5, 5, 4, 3}},      // R13x27
    {13, 43, 41, 1, {{27, 1}, {13, 1}}, {6, 6, 5, 5}},     // R13x43
    {13, 59, 60, 6, {{38, 1}, {20, 2}}, {7, 6, 6, 5}},     // R13x59
    {13, 77, 85, 4, {{53, 2}, {29, 2}}, {7, 7, 6, 6}},     // R13x77
    {13, 99, 113, 3, {{73, 2}, {35, 3}}, {8, 7, 7, 6}},    // R13x99
    {13, 139, 166, 0, {{106, 3}, {54, 4}}, {8, 8, 7, 7}},  // R13x139
    {15, 43, 51, 1, {{33, 1}, {15, 2}}, {7, 6, 6, 5}},     // R15x43
    {15, 59, 74, 4, {{48, 1}, {26, 2}}, {7, 7, 6, 5}},     // R15x59
    {15, 77, 103, 6, {{67, 2}, {31, 3}}, {8, 7, 7, 6}},    // R15x77
    {15, 99, 136, 7, {{88, 2}, {48, 4}}, {8, 7, 7, 6}},    // R15x99
    {15, 139, 199, 2, {{127, 3}, {69, 5}}, {9, 8, 7, 7}},  // R15x139
    {17, 43, 61, 1, {{39, 1}, {21, 2}}, {7, 6, 6, 5}},     // R17x43
    {17, 59, 88, 2, {{56, 2}, {28, 2}}, {8, 7, 6, 6}},     // R17x59
    {17, 77, 122, 0, {{78, 2}, {38, 3}}, {8, 7, 7, 6}},    // R17x77
    {17, 99, 160, 3, {{100, 3}, {56, 4}}, {8, 8, 7, 6}},   // R17x99
    {17, 139, 232, 4, {{152, 4}, {76, 6}}, {9, 8, 8, 7}},  // R17x139
};

// EC codewords per block of a version index and level.
inline constexpr int RmqrEcPerBlock(int index, int level) {
    const RmqrVersion& v = rmqrVersions[index];
    return (v.nCodewords - v.level[level].nDataCodewords) / v.level[level].nBlocks;
}

constexpr bool RmqrBlocksDivideEvenly() {
    for (int i = 0; i < kRmqrVersionCount; ++i)
        for (int level = 0; level < 2; ++level) {
            const RmqrVersion& v = rmqrVersions[i];
            const int ec = v.nCodewords - v.level[level].nDataCodewords;
            if (ec % v.level[level].nBlocks != 0) return false;
        }
    return true;
}
static_assert(RmqrBlocksDivideEvenly(), "every block of a level has the same EC count");

// Columns of the alignment pattern centres (and of the interior timing lines)
// of a width; they depend on the width only, and every one is odd.
struct RmqrAlignment {
    int8_t nCount;
    uint8_t column[kRmqrMaxAlignmentColumns];
};

inline constexpr RmqrAlignment RmqrAlignmentOf(int width) {
    switch (width) {
        case 43:
            return {1, {21}};
        case 59:
            return {2, {19, 39}};
        case 77:
            return {2, {25, 51}};
        case 99:
            return {3, {23, 49, 75}};
        case 139:
            return {4, {27, 55, 83, 111}};
        default:
            return {0, {}};
    }
}

// Version index of a height and width, or -1 for a size rMQR does not have.
int RmqrVersionIndex(int height, int width);

}  // namespace qrsym

#endif
