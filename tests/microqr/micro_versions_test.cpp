/*
 * Checks the Micro QR version table for inner consistency and the lookups built on it against
 * literal values. The table is indexed from 0 for both version and level, while MicroCapacity and
 * MicroSymbolNumber take both from 1. A combination without a symbol shows as zero data bits in
 * the table and as -1 from the lookups.
 */
#include "microqr/micro_versions.h"

#include <gtest/gtest.h>

namespace qrsym {
namespace {

TEST(MicroVersionTable, BitsFillTheDataModules) {
    // Modules shared by data and error correction bits, for M1 to M4.
    const int dataModules[4] = {36, 80, 132, 192};
    for (int v = 1; v <= 4; ++v) {
        const MicroVersionInfo& info = microVersionTable[v - 1];
        EXPECT_EQ(info.nSize, 9 + 2 * v) << "M" << v;
        EXPECT_EQ(MicroDataModules(v), dataModules[v - 1]) << "M" << v;
        EXPECT_EQ(info.nTerminatorBits, 2 * v + 1) << "M" << v;
        EXPECT_EQ(info.nModeBits, v - 1) << "M" << v;
        for (int level = 0; level < 3; ++level) {
            int d = info.nDataBits[level];
            // Zero data bits mark a level the version does not offer; its error correction count
            // must then be zero as well.
            if (d == 0) {
                EXPECT_EQ(info.nEcCodewords[level], 0) << "M" << v << " level " << level;
                continue;
            }
            EXPECT_EQ(d + 8 * info.nEcCodewords[level], dataModules[v - 1])
                << "M" << v << " level " << level;
            // Error correction comes in whole bytes, so the 36 modules of M1 and 132 of M3 leave a
            // final data codeword of 4 bits, while 80 and 192 divide evenly.
            EXPECT_EQ(info.bHalfFinal, d % 8 == 4) << "M" << v << " level " << level;
            EXPECT_LE((d + 7) / 8, 16) << "M" << v << " level " << level;
            EXPECT_LE(info.nEcCodewords[level], 14) << "M" << v << " level " << level;
        }
    }
}

// Capacities in characters of ISO/IEC 18004 (Kanji in characters here; the
// encoder counts Kanji in bytes); -1 where the version offers no such symbol.
TEST(MicroCapacity, PublishedCapacities) {
    struct Row {
        int version;
        int level;
        int numeric, alphanumeric, byte, kanji;
    };
    const Row rows[] = {
        {1, 1, 5, -1, -1, -1}, {1, 2, -1, -1, -1, -1}, {1, 3, -1, -1, -1, -1},
        {2, 1, 10, 6, -1, -1}, {2, 2, 8, 5, -1, -1},   {2, 3, -1, -1, -1, -1},
        {3, 1, 23, 14, 9, 6},  {3, 2, 18, 11, 7, 4},   {3, 3, -1, -1, -1, -1},
        {4, 1, 35, 21, 15, 9}, {4, 2, 30, 18, 13, 8},  {4, 3, 21, 13, 9, 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("M" + std::to_string(r.version) + " level " + std::to_string(r.level));
        EXPECT_EQ(MicroCapacity(r.version, r.level, MICRO_MODE_NUMERIC), r.numeric);
        EXPECT_EQ(MicroCapacity(r.version, r.level, MICRO_MODE_ALPHANUMERIC), r.alphanumeric);
        EXPECT_EQ(MicroCapacity(r.version, r.level, MICRO_MODE_BYTE), r.byte);
        // Two bytes per Kanji: 6 characters on M3 become 12. The -1 must stay -1 and not be
        // doubled.
        EXPECT_EQ(MicroCapacity(r.version, r.level, MICRO_MODE_KANJI),
                  r.kanji < 0 ? -1 : 2 * r.kanji);
    }
    // One argument at a time is out of range here: version 0 or 5, level 4, mode 4.
    EXPECT_EQ(MicroCapacity(0, 1, MICRO_MODE_NUMERIC), -1);
    EXPECT_EQ(MicroCapacity(5, 1, MICRO_MODE_NUMERIC), -1);
    EXPECT_EQ(MicroCapacity(4, 4, MICRO_MODE_NUMERIC), -1);
    EXPECT_EQ(MicroCapacity(4, 1, 4), -1);
}

TEST(MicroSymbolNumber, VersionsAndLevels) {
    // M1 gives number 0 for each of the levels 1 to 3; from M2 on, a level that is not offered
    // gives -1.
    const int expected[4][3] = {{0, 0, 0}, {1, 2, -1}, {3, 4, -1}, {5, 6, 7}};
    for (int v = 1; v <= 4; ++v)
        for (int level = 1; level <= 3; ++level)
            EXPECT_EQ(MicroSymbolNumber(v, level), expected[v - 1][level - 1])
                << "M" << v << " level " << level;
    EXPECT_EQ(MicroSymbolNumber(4, 4), -1);
    EXPECT_EQ(MicroSymbolNumber(0, 1), -1);
}

}  // namespace
}  // namespace qrsym
